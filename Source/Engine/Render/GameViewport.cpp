#include "Engine/Render/GameViewport.h"

#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"

FGameViewport::FGameViewport(TUniquePtr<IRenderer> InRenderer)
    : Renderer(std::move(InRenderer))
{
}

TUniquePtr<FGameViewport> FGameViewport::Create(const FRenderSettings& Settings)
{
    return std::make_unique<FGameViewport>(IRenderer::CreateWithFallback(Settings));
}

bool FGameViewport::Draw(UWorld* World)
{
    const bool bSkipRender = Renderer->GetMode() == ERenderMode::Offscreen && OffscreenFrameInterval > 1 &&
                             (FrameNumber++ % uint64(OffscreenFrameInterval)) != 0 && !Renderer->HasPendingCaptureRequest();
    if (!bSkipRender)
    {
        FWorldSceneGatherer::Gather(World, Scene, true, FieldOfViewDeg);
    }
    Canvas.Reset(Renderer->GetWidth(), Renderer->GetHeight());
    if (World)
    {
        for (TActorIterator<AHUD> It(World); It; ++It)
        {
            AHUD* HUD = *It;
            if (!bDrawHUD)
            {
                // Boxes of an earlier frame must not stay clickable while nothing shows them.
                HUD->GetHitBoxes().Clear();
                continue;
            }
            HUD->Canvas = &Canvas;
            HUD->PostRender();
            HUD->Canvas = nullptr;
        }
    }
    if (bSkipRender)
    {
        return false;
    }
    Renderer->RenderFrame(Scene, &Canvas);
    return true;
}

FPlatformEvents FGameViewport::PumpEvents(FInputDeviceState& Device)
{
    if (Renderer->GetMode() != ERenderMode::Window)
    {
        return {};
    }
    if (!Bridge)
    {
        Bridge = std::make_unique<FSdlInputBridge>();
    }
    return Bridge->Pump(Device);
}

void FGameViewport::SetRelativeMouseMode(bool bEnabled)
{
    if (Renderer->GetMode() != ERenderMode::Window)
    {
        return;
    }
    if (!Bridge)
    {
        Bridge = std::make_unique<FSdlInputBridge>();
    }
    Bridge->SetRelativeMouseMode(Renderer->GetNativeWindow(), bEnabled);
}

void FGameViewport::RouteMouse(UWorld* World, const FInputDeviceState& Device)
{
    if (!World)
    {
        return;
    }
    float X = -1, Y = -1;
    Device.GetMousePosition(X, Y);
    const bool bDown = Device.IsKeyDown(EKeys::LeftMouseButton);
    const bool bPressed = Device.WasKeyPressedThisTick(EKeys::LeftMouseButton);
    const bool bReleased = (bLeftWasDown || bPressed) && !bDown;
    bLeftWasDown = bDown;
    for (TActorIterator<AHUD> It(World); It; ++It)
    {
        AHUD* HUD = *It;
        TArray<FString> Entered, Left;
        HUD->GetHitBoxes().UpdateHover(X, Y, Entered, Left);
        for (const FString& Name : Left)
        {
            HUD->NotifyHitBoxEndCursorOver(FName(Name));
        }
        for (const FString& Name : Entered)
        {
            HUD->NotifyHitBoxBeginCursorOver(FName(Name));
        }
        if (bPressed && X >= 0 && Y >= 0)
        {
            for (const FString& Name : HUD->GetHitBoxes().RouteClick(X, Y))
            {
                PressedBoxes.push_back({HUD, Name});
                HUD->NotifyHitBoxClick(FName(Name));
            }
        }
    }
    if (bReleased)
    {
        TArray<TPair<TWeakObjectPtr<AHUD>, FString>> Pressed = std::move(PressedBoxes);
        PressedBoxes.clear();
        for (auto& [HUD, Name] : Pressed)
        {
            if (AHUD* Live = HUD.Get())
            {
                Live->NotifyHitBoxRelease(FName(Name));
            }
        }
    }
}
