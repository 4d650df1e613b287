#include "RenderTestUtil.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/RendererStart.h"
#include "Engine/World/HUD.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"

namespace
{
// A HUD with one red button at (40, 30), 80 x 40 pixels, that writes down what reaches it.
class ARenderTestHUD : public AHUD
{
    ZCLASS(ARenderTestHUD, AHUD, Engine)
public:
    TArray<FString> Heard;
    bool bDrawButton = true;

    void DrawHUD() override
    {
        if (!bDrawButton)
        {
            return;
        }
        Canvas->DrawRect(40, 30, 80, 40, {1, 0, 0, 1});
        AddHitBox(FVector2D(40, 30), FVector2D(80, 40), FName("P_Resume"), true, 0);
    }
    void NotifyHitBoxClick(FName Box) override { Heard.push_back("click " + Box.ToString()); }
    void NotifyHitBoxRelease(FName Box) override { Heard.push_back("release " + Box.ToString()); }
    void NotifyHitBoxBeginCursorOver(FName Box) override { Heard.push_back("over " + Box.ToString()); }
    void NotifyHitBoxEndCursorOver(FName Box) override { Heard.push_back("out " + Box.ToString()); }
};
ZCLASS_IMPL(ARenderTestHUD)

// A world of the test's own, ended and freed with everything in it when the test is done.
struct FOwnWorld
{
    UWorld* World;
    explicit FOwnWorld(const char* Name)
        : World(UWorld::CreateWorld(nullptr, FName(Name)))
    {
    }
    ~FOwnWorld()
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
};

// A viewport over a renderer of its own, of Width x Height in that mode.
TUniquePtr<FGameViewport> OwnViewport(ERenderMode Mode, int32 Width, int32 Height)
{
    FRenderSettings Settings;
    Settings.Mode = Mode;
    Settings.Width = Width;
    Settings.Height = Height;
    return FGameViewport::Create(Settings);
}

} // namespace

TEST(GameViewport, HudDrawsOnTheFrameAndItsHitBoxesHearTheMouse)
{
    FString Reason;
    IRenderer* Shared = RenderTest::Offscreen(Reason);
    // The viewport needs its own renderer; the null one still draws HUDs and routes clicks.
    TUniquePtr<FGameViewport> Viewport = OwnViewport(Shared ? ERenderMode::Offscreen : ERenderMode::Null, 320, 180);
    const FOwnWorld Own("L_ViewportTest");
    UWorld* World = Own.World;
    ARenderTestHUD* HUD = World->SpawnActor<ARenderTestHUD>(FVector(0, 0, 0), FRotator(0, 0, 0));
    ASSERT_TRUE(HUD);
    Viewport->GetScene().bDrawSky = false;
    Viewport->Draw(World);
    EXPECT_EQ(HUD->Canvas, nullptr) << "the canvas is only set while the HUD draws";
    if (TOptional<FImage> Frame = Viewport->GetRenderer().ReadLastFrame())
    {
        EXPECT_GT(Frame->At(60, 50)[0], 200);
        EXPECT_LT(Frame->At(10, 10)[0], 40);
    }

    FInputDeviceState Device;
    Device.SetMousePosition(50, 40);
    Device.InputKey(EKeys::LeftMouseButton, true);
    Viewport->RouteMouse(World, Device);
    Device.EndTick();
    Device.InputKey(EKeys::LeftMouseButton, false);
    Device.SetMousePosition(300, 150);
    Viewport->RouteMouse(World, Device);
    const TArray<FString> Want = {"over P_Resume", "click P_Resume", "out P_Resume", "release P_Resume"};
    EXPECT_EQ(HUD->Heard, Want);

    // A frame without the button clears its hit box: a click there reaches nothing.
    HUD->Heard.clear();
    HUD->bDrawButton = false;
    Viewport->Draw(World);
    Device.SetMousePosition(50, 40);
    Device.InputKey(EKeys::LeftMouseButton, true);
    Viewport->RouteMouse(World, Device);
    EXPECT_TRUE(HUD->Heard.empty());

    // Offscreen frames can be thinned out; a screenshot request is always served. Only a
    // rendered frame adds to the time spent drawing.
    if (Viewport->GetRenderer().GetMode() == ERenderMode::Offscreen)
    {
        Viewport->OffscreenFrameInterval = 3;
        int32 Rendered = 0;
        for (int32 I = 0; I < 6; ++I)
        {
            const double DrawnBefore = Viewport->GetRenderer().GetDrawSeconds();
            const bool bRendered = Viewport->Draw(World);
            Rendered += bRendered ? 1 : 0;
            if (bRendered)
            {
                EXPECT_GT(Viewport->GetRenderer().GetDrawSeconds(), DrawnBefore) << "frame " << I;
            }
            else
            {
                EXPECT_EQ(Viewport->GetRenderer().GetDrawSeconds(), DrawnBefore) << "frame " << I;
            }
        }
        EXPECT_EQ(Rendered, 2);
        EXPECT_TRUE(Viewport->Draw(World)); // the seventh frame is a rendered one again
        TOptional<FImage> Captured;
        Viewport->GetRenderer().RequestHalvedCapture([&](FImage&& Pixels) { Captured = std::move(Pixels); });
        EXPECT_TRUE(Viewport->Draw(World));
        // The next frame is a skipped one: the capture's read-back comes in without a frame
        // drawn only to wait for it.
        const double DrawnBeforeReadBack = Viewport->GetRenderer().GetDrawSeconds();
        EXPECT_FALSE(Viewport->Draw(World));
        EXPECT_TRUE(Captured.has_value());
        EXPECT_FALSE(Viewport->GetRenderer().HasPendingCaptureRequest());
        EXPECT_EQ(Viewport->GetRenderer().GetDrawSeconds(), DrawnBeforeReadBack);
        Viewport->OffscreenFrameInterval = 1;
    }

    // With the interface hidden (the thumbnail frame) the HUD is not asked to draw.
    HUD->bDrawButton = true;
    Viewport->Draw(World);
    EXPECT_EQ(HUD->GetHitBoxes().GetBoxes().size(), 1u);
    Viewport->bDrawHUD = false;
    Viewport->Draw(World);
    EXPECT_TRUE(HUD->GetHitBoxes().GetBoxes().empty());
}

TEST(GameViewport, TheConsoleChoosesTheRenderScaleAndTheUpscalerAndVerticalSync)
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Null;
    TUniquePtr<FGameViewport> Viewport = FGameViewport::Create(Settings);
    IConsoleManager& Console = IConsoleManager::Get();
    IConsoleVariable* Percentage = Console.FindConsoleVariable("r.ScreenPercentage");
    IConsoleVariable* Method = Console.FindConsoleVariable("r.AntiAliasingMethod");
    ASSERT_TRUE(Percentage && Method && Console.FindConsoleVariable("r.VSync"));
    // What the scene is drawn at for what was typed: out-of-range values are held to 10..100.
    const struct
    {
        const char* Scale;
        const char* Method;
        float Drawn;
        bool bSharp;
    } Cases[] = {{"90", "4", 90.f, true}, {"50", "1", 50.f, false}, {"3", "4", 10.f, true}, {"250", "0", 100.f, false}};
    for (const auto& C : Cases)
    {
        ASSERT_TRUE(Percentage->Set(C.Scale, ECVF_SetByConsole));
        ASSERT_TRUE(Method->Set(C.Method, ECVF_SetByConsole));
        Viewport->Draw(nullptr);
        EXPECT_FLOAT_EQ(Viewport->GetScene().ScreenPercentage, C.Drawn) << C.Scale;
        EXPECT_EQ(Viewport->GetScene().bSharpUpscale, C.bSharp) << C.Method;
    }
    Percentage->Set(Percentage->GetDefaultString().c_str(), ECVF_SetByConsole);
    Method->Set(Method->GetDefaultString().c_str(), ECVF_SetByConsole);
    // Vertical sync follows its value on the active viewport (the null frame accepts it).
    FGameViewport* const Previous = FGameViewport::GetActive();
    FGameViewport::SetActive(Viewport.get());
    EXPECT_TRUE(Console.ProcessConsoleCommand("r.VSync 0"));
    EXPECT_EQ(Console.FindConsoleVariable("r.VSync")->GetInt(), 0);
    EXPECT_TRUE(Console.ProcessConsoleCommand("r.VSync 1"));
    FGameViewport::SetActive(Previous);
}

// A viewport over a renderer still being made lets the game tick through it: it knows its frame
// without waiting, what needs the renderer (vertical sync, the player's video settings) waits
// for it, in order, and the renderer is handed over by the first frame, which is the frame a
// viewport made over a finished renderer draws.
TEST(GameViewport, AViewportOverARendererStillBeingMadeTicksWithoutItAndHandsItOverForTheFirstFrame)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = 320;
    Settings.Height = 180;
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_ViewportStartTest"));
    struct FEnd
    {
        UWorld* World;
        FGameViewport* Previous = FGameViewport::GetActive();
        ~FEnd()
        {
            FGameViewport::SetActive(Previous);
            World->EndWorld(EEndPlayReason::Quit, true);
            FObjectTable::Get().PurgeGarbage();
        }
    } EndAtExit{World};
    ASSERT_TRUE(World->SpawnActor<ARenderTestHUD>(FVector(0, 0, 0), FRotator(0, 0, 0)));

    TUniquePtr<FGameViewport> Early = std::make_unique<FGameViewport>(std::make_unique<FRendererStart>(Settings));
    FGameViewport::SetActive(Early.get());
    EXPECT_FALSE(Early->HasRenderer());
    EXPECT_FALSE(Early->IsWindow());
    EXPECT_EQ(Early->GetFrameSize(), FIntPoint(320, 180));
    EXPECT_EQ(Early->GetDesktopSize(), FIntPoint(320, 180)) << "an offscreen frame's virtual desktop";
    TArray<FString> Ran;
    Early->WhenRendererReady([&Ran, &Early] { Ran.push_back(Early->HasRenderer() ? "settings with a renderer" : "settings without one"); });
    EXPECT_TRUE(IConsoleManager::Get().ProcessConsoleCommand("r.VSync 0"));
    Early->WhenRendererReady([&Ran] { Ran.push_back("second"); });
    EXPECT_FALSE(Early->HasRenderer()) << "nothing so far needed the renderer";
    EXPECT_TRUE(Ran.empty());

    Early->GetScene().bDrawSky = false;
    EXPECT_TRUE(Early->Draw(World));
    ASSERT_TRUE(Early->HasRenderer());
    EXPECT_EQ(Ran, (TArray<FString>{"settings with a renderer", "second"}));
    Early->WhenRendererReady([&Ran] { Ran.push_back("at once"); });
    EXPECT_EQ(Ran.back(), "at once");
    EXPECT_EQ(Early->GetRenderer().GetMode(), ERenderMode::Offscreen);
    const FImage Got = *Early->GetRenderer().ReadLastFrame();
    EXPECT_TRUE(IConsoleManager::Get().ProcessConsoleCommand("r.VSync 1"));
    FGameViewport::SetActive(EndAtExit.Previous);
    Early.reset();

    TUniquePtr<FGameViewport> Made = FGameViewport::Create(Settings);
    Made->GetScene().bDrawSky = false;
    EXPECT_TRUE(Made->Draw(World));
    const FImage Expected = *Made->GetRenderer().ReadLastFrame();
    ASSERT_EQ(Got.Width, Expected.Width);
    EXPECT_TRUE(Got.Pixels == Expected.Pixels) << "the same first frame as a viewport over a finished renderer";
    EXPECT_GT(Got.At(60, 50)[0], 200) << "the HUD's button is drawn";
}

TEST(GameViewport, FramesSkippedOffscreenCountTowardsLettingGoOfWhatIsGone)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    TUniquePtr<FGameViewport> Viewport = OwnViewport(ERenderMode::Offscreen, 160, 90);
    const FOwnWorld Own("L_ViewportCollectTest");
    UWorld* World = Own.World;
    AActor* Pile = World->SpawnActor<AActor>(FVector(300, 0, 0), FRotator(0, 0, 0));
    ASSERT_TRUE(Pile);
    UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>(Pile, nullptr, FName("PileMesh"));
    Pile->SetRootComponent(Mesh);
    Mesh->RegisterComponent();
    Mesh->CreateMeshSection(0, {{0, -100, -100}, {0, 100, -100}, {0, 100, 100}, {0, -100, 100}}, {0, 1, 2, 0, 2, 3}, {}, {}, {}, {}, false);
    // A host that draws a frame only when a save asks for its picture: one frame in 61.
    Viewport->OffscreenFrameInterval = 61;
    ASSERT_TRUE(Viewport->Draw(World));
    const int32 HeldWithPile = Viewport->GetRenderer().GetLastFrameStats().MeshesHeld;
    ASSERT_GE(HeldWithPile, 1);
    // The pile is hauled off; the minute of frames that follows draws nothing.
    Pile->Destroy();
    World->CleanupDestroyedActors();
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        ASSERT_FALSE(Viewport->Draw(World)) << "frame " << Frame;
    }
    ASSERT_TRUE(Viewport->Draw(World));
    EXPECT_EQ(Viewport->GetRenderer().GetLastFrameStats().MeshesHeld, HeldWithPile - 1) << "the pile's copy is let go";
}
