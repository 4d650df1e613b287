#include "Engine/Render/GameViewport.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/StartTimes.h"
#include "Engine/Render/RendererStart.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

FGameViewport::FGameViewport(TUniquePtr<IRenderer> InRenderer)
    : Renderer(std::move(InRenderer))
{
    SetSiteAtmosphere(Scene);
}

FGameViewport::FGameViewport(TUniquePtr<FRendererStart> InStart)
    : Start(std::move(InStart))
{
    SetSiteAtmosphere(Scene);
}

FGameViewport::~FGameViewport() = default;

void FGameViewport::TakeRenderer()
{
    if (Renderer || !Start)
    {
        return;
    }
    Renderer = Start->Take();
    Start.reset();
    if (!Renderer)
    {
        // A window whose programs could not be built (logged by the start): nothing is drawn.
        FRenderSettings None;
        None.Mode = ERenderMode::Null;
        FString Unused;
        Renderer = IRenderer::Create(None, Unused);
    }
    TArray<TFunction<void()>> Waiting = std::move(WaitingForRenderer);
    WaitingForRenderer.clear();
    for (TFunction<void()>& Action : Waiting)
    {
        Action();
    }
}

void FGameViewport::WhenRendererReady(TFunction<void()> Action)
{
    if (Renderer)
    {
        Action();
        return;
    }
    WaitingForRenderer.push_back(std::move(Action));
}

bool FGameViewport::IsWindow() const { return Renderer ? Renderer->GetMode() == ERenderMode::Window : Start && Start->IsWindow(); }

FIntPoint FGameViewport::GetFrameSize() const
{
    if (Renderer)
    {
        return {Renderer->GetWidth(), Renderer->GetHeight()};
    }
    return Start ? Start->GetFrameSize() : FIntPoint(0, 0);
}

FIntPoint FGameViewport::GetDesktopSize() const
{
    if (Renderer)
    {
        return Renderer->GetDesktopSize();
    }
    return Start ? Start->GetDesktopSize() : FIntPoint(0, 0);
}

namespace
{
// "ViewFrom X Y Z Pitch Yaw" (cm, degrees) draws the world from that point; "ViewFrom" alone
// returns to the player's view. Anything but five finite numbers is refused.
void ViewFrom(const TArray<FString>& Args)
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return;
    }
    if (Args.empty())
    {
        Viewport->ViewOverride.reset();
        return;
    }
    float V[5] = {};
    bool bValid = Args.size() == 5;
    for (size_t I = 0; bValid && I < 5; ++I)
    {
        char* End = nullptr;
        V[I] = std::strtof(Args[I].c_str(), &End);
        bValid = End && *End == '\0' && std::isfinite(V[I]) && std::fabs(V[I]) < 1e7f;
    }
    if (!bValid)
    {
        UE_LOG(LogRender, Warning, "ViewFrom: expected X Y Z Pitch Yaw (cm, degrees); view unchanged.");
        return;
    }
    Viewport->ViewOverride = FRenderCamera::FromRotation({V[0], V[1], V[2]}, V[3], V[4], Viewport->FieldOfViewDeg);
}

// The frame's video values as the console and the game's settings reach them.
TAutoConsoleVariable<float> CVarScreenPercentage("r.ScreenPercentage", 100.0f,
                                                 "The share of the frame's width and height the scene is drawn at, 10 to 100; the picture "
                                                 "is then scaled up to the frame.");
TAutoConsoleVariable<int32> CVarAntiAliasingMethod("r.AntiAliasingMethod", 0,
                                                   "4: the upscaler (a scene drawn below full size is scaled up with sharp edges); "
                                                   "anything else: the edge smoothing chosen at start, scaled up plainly.");

TAutoConsoleVariable<int32> CVarQuality("r.Quality", 3,
                                        "The overall quality level the scene is drawn at: 0 LOW, 1 MEDIUM (both for machines "
                                        "without a GPU: fewer pixels lit, cheaper shading and shadows), 2 HIGH, 3 EPIC.");

TAutoConsoleVariable<int32> CVarLogFrameStats("r.LogFrameStats", 0,
                                              "N above 0: every Nth drawn frame logs what it drew (primitives, triangles, draw calls, "
                                              "shadow cascades); 0: nothing is logged.");

void LogFrameStats(const FRenderFrameStats& S, uint64 Frame)
{
    UE_LOG(LogRender, Log,
           "Frame %llu: %d primitives drawn, %d culled, %d ground cells hidden, %d at coarser detail; %d triangles in %d draw calls; "
           "shadows: %d cascades drawn, %d casters, %d triangles in %d draw calls; %d batches built; %d canvas triangles",
           static_cast<unsigned long long>(Frame), S.PrimitivesDrawn, S.PrimitivesCulled, S.PrimitivesOccluded, S.LodPrimitives,
           S.TrianglesDrawn, S.DrawCalls, S.ShadowMapsDrawn, S.ShadowCasters, S.ShadowTriangles, S.ShadowDrawCalls, S.BatchesBuilt,
           S.CanvasTriangles);
}

void ApplyVSync(IConsoleVariable* Variable)
{
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        // The value it has when the renderer comes, for a renderer still being made.
        Viewport->WhenRendererReady([Viewport, Variable] { Viewport->GetRenderer().SetVSync(Variable->GetInt() != 0); });
    }
}

IConsoleVariable* RegisterVSync()
{
    IConsoleVariable* Variable =
        IConsoleManager::Get().RegisterConsoleVariable("r.VSync", 1, "1: frames wait for the display's refresh; 0: they do not.");
    if (Variable)
    {
        Variable->SetOnChangedCallback(FConsoleVariableDelegate::CreateStatic(&ApplyVSync));
    }
    return Variable;
}
const IConsoleVariable* const GVSyncVariable = RegisterVSync();

FAutoConsoleCommand ViewFromCommand("ViewFrom", "ViewFrom X Y Z Pitch Yaw: draws the world from there (cm, degrees); alone: the player's view again.",
                                    TFunction<void(const TArray<FString>&)>(&ViewFrom));
} // namespace

void FGameViewport::SetSiteAtmosphere(FRenderScene& Out)
{
    // A light haze in the sky's colour over the valley: the land ring and the river stay clear
    // out to a few hundred metres, the hills beyond soften, and the land's end at the horizon
    // (2.6 km out) dissolves into the sky behind it.
    Out.Fog.bEnabled = true;
    Out.Fog.bMatchSky = true;
    Out.Fog.Density = 0.000004f;
    Out.Fog.HeightFalloff = 0.0002f;
    Out.Fog.StartDistanceCm = 0.0f;
    Out.Fog.EndDistanceCm = 260000.0f;
    // Daylight over the site: a warm sun at mid height and a bright sky.
    Out.Sun.Direction = {0.6f, 0.42f, -0.68f};
    Out.Sun.Intensity = 2.1f;
    Out.Sky.AmbientIntensity = 0.8f;
    // The level's own unbound post volume, plain until the game grades it.
    if (!PostProcess::Find(Out.PostVolumes, LevelPostVolumeName))
    {
        FRenderPostVolume Level;
        Level.Name = LevelPostVolumeName;
        Out.PostVolumes.push_back(std::move(Level));
    }
}

TUniquePtr<FGameViewport> FGameViewport::Create(const FRenderSettings& Settings)
{
    return std::make_unique<FGameViewport>(IRenderer::CreateWithFallback(Settings));
}

bool FGameViewport::Draw(UWorld* World)
{
    TakeRenderer();
    const bool bSkipRender = Renderer->GetMode() == ERenderMode::Offscreen && OffscreenFrameInterval > 1 &&
                             (FrameNumber++ % uint64(OffscreenFrameInterval)) != 0 && !Renderer->HasCaptureRequestToStart();
    if (bSkipRender && Renderer->HasPendingCaptureRequest())
    {
        // A picture taken while frames are skipped is read back now rather than over the next
        // frames, which would each be drawn only to see whether the read-back had come in.
        Renderer->FinishCaptureReadBacks();
    }
    if (!bSkipRender)
    {
        const float Percentage = CVarScreenPercentage.GetValueOnGameThread();
        Scene.ScreenPercentage = std::isfinite(Percentage) ? std::clamp(Percentage, 10.0f, 100.0f) : 100.0f;
        Scene.bSharpUpscale = CVarAntiAliasingMethod.GetValueOnGameThread() == 4;
        Scene.Quality = std::clamp(CVarQuality.GetValueOnGameThread(), 0, 3);
        if (ViewOverride)
        {
            Scene.Camera = *ViewOverride; // what the gatherer stamps as seen is this view's
        }
        {
            FScopedStartSpan Span("scene gathered");
            FWorldSceneGatherer::Gather(World, Scene, !ViewOverride.has_value(), FieldOfViewDeg);
        }
        if (ViewOverride)
        {
            Scene.Camera = *ViewOverride;
        }
        // Second cameras first, so the HUD drawn below shows this frame's pictures.
        FWorldSceneGatherer::RenderCaptures(World, *Renderer);
    }
    Canvas.Reset(Renderer->GetWidth(), Renderer->GetHeight());
    if (World)
    {
        FScopedStartSpan Span("HUD drawn");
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
            AHUD::OnPostRender.Broadcast(HUD);
            HUD->Canvas = nullptr;
        }
    }
    if (bSkipRender)
    {
        Renderer->SkipFrame();
        return false;
    }
    // What the HUD paints over whole (a letterbox's bars) need not be lit behind it.
    Scene.CoveredTopRows = Canvas.GetCoveredTopRows();
    Scene.CoveredBottomRows = Canvas.GetCoveredBottomRows();
    Renderer->RenderFrame(Scene, &Canvas);
    const int32 LogEvery = CVarLogFrameStats.GetValueOnGameThread();
    if (LogEvery > 0 && ++FramesDrawn % uint64(LogEvery) == 0)
    {
        LogFrameStats(Renderer->GetLastFrameStats(), FramesDrawn);
    }
    return true;
}

FPlatformEvents FGameViewport::PumpEvents(FInputDeviceState& Device)
{
    // A window still being opened by the renderer's start has nothing to read yet, and the
    // windowing system is that thread's until it is open.
    if (!IsWindow() || (!Renderer && Start && !Start->IsWindowOpened()))
    {
        return {};
    }
    if (!Bridge)
    {
        Bridge = std::make_unique<FSdlInputBridge>();
    }
    FPlatformEvents Events = Bridge->Pump(Device);
    for (const FString& Text : Events.TextInput)
    {
        Device.InputText(Text);
    }
    return Events;
}

void FGameViewport::SetRelativeMouseMode(bool bEnabled)
{
    if (!IsWindow())
    {
        return;
    }
    // Asked first: a window still being opened is waited for, as SDL is that thread's until then.
    void* const Window = Renderer ? Renderer->GetNativeWindow() : Start->GetNativeWindow();
    if (!Bridge)
    {
        Bridge = std::make_unique<FSdlInputBridge>();
    }
    Bridge->SetRelativeMouseMode(Window, bEnabled);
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
