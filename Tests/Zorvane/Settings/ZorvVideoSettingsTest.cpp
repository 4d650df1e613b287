/*
 * These tests drive the video settings through a draft and a running state. CaptureCurrent fills
 * the draft (WindowMode and Resolution), the step calls change it, and ApplyPending makes it run
 * at once but on trial. The trial ends through Keep, Revert, a Tick past the deadline or the exit
 * hook, with time set by hand so no test waits. Modes are 0 fullscreen, 1 borderless and 2
 * windowed. Later tests go below the draft, to the engine settings, the console variables and the
 * stored config keys.
 */
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Engine.h"

using ZorvSettingsTest::FSettingsFixture;

class ZorvVideoSettingsTest : public FSettingsFixture
{
protected:
    // The object comes from Get() and outlives a single call, so a test that needs known draft
    // values calls CaptureCurrent or sets the fields itself.
    FZorvVideoSettings& Video()
    {
        FZorvVideoSettings& V = FZorvVideoSettings::Get();
        V.bFirstLaunchChecked = true;
        return V;
    }
};

TEST_F(ZorvVideoSettingsTest, TheWindowModeCyclesBorderlessFullscreenWindowed)
{
    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    // The expected sequence holds only from borderless, so a different start ends the test here.
    ASSERT_EQ(V.WindowMode, 1);
    // A forward step lowers the number and wraps from 0 to 2; a backward step from 1 therefore
    // gives 2.
    const int32 Forward[] = {0, 2, 1};
    for (int32 Expected : Forward)
    {
        V.StepWindowMode(1);
        EXPECT_EQ(V.WindowMode, Expected);
    }
    V.StepWindowMode(-1);
    EXPECT_EQ(V.WindowMode, 2);
}

TEST_F(ZorvVideoSettingsTest, WindowedOnA1440pDesktopPicksTheLargestSizeSmallerBothWays)
{
    UseScreen({2560, 1440});
    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    V.WindowMode = 0;
    // A size that is neither the desktop's nor the expected one, so the step into windowed mode
    // has to choose 1920 x 1080 itself. 2560 x 1080 is larger in area but as wide as the desktop,
    // so it doesn't qualify.
    V.Resolution = {1366, 768};
    V.StepWindowMode(1);
    EXPECT_EQ(V.WindowMode, 2);
    EXPECT_EQ(V.Resolution, FIntPoint(1920, 1080));

    // Borderless always takes the desktop.
    V.StepWindowMode(1);
    EXPECT_EQ(V.Resolution, FIntPoint(2560, 1440));
}

TEST_F(ZorvVideoSettingsTest, ResolutionChoicesAreFilteredSortedAndSteppedFromTheNearest)
{
    UseScreen({2560, 1440});
    const TArray<FIntPoint> Windowed = FZorvVideoSettings::ListResolutions(2);
    // Sorted by width, then height. The desktop's own size may be picked by hand here, although
    // the automatic choice for a window passes over it.
    const TArray<FIntPoint> Expected = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1080}, {2560, 1440}};
    EXPECT_EQ(Windowed, Expected);
    EXPECT_EQ(FZorvVideoSettings::ListResolutions(1), TArray<FIntPoint>{FIntPoint(2560, 1440)});

    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    V.WindowMode = 2;
    V.Resolution = {1700, 950}; // nearest is 1600 x 900
    // The step counts from the nearest entry instead of stopping on it: 1700 x 950 counts as 1600
    // x 900, and one further is 1920 x 1080.
    V.StepResolution(1);
    EXPECT_EQ(V.Resolution, FIntPoint(1920, 1080));
    V.Resolution = {1280, 720};
    // The smallest size is the end of the list, so stepping down stays there.
    V.StepResolution(-1);
    EXPECT_EQ(V.Resolution, FIntPoint(1280, 720));
}

TEST_F(ZorvVideoSettingsTest, TheFrameCapStepsThroughItsTableWithoutWrapping)
{
    struct FCase
    {
        float Current;
        int32 Direction;
        int32 Next;
    };
    // 0, meaning no cap, is the last entry, after 240. A value outside the table, such as 75, is
    // treated like that last entry: one step back gives 240, not 60.
    const FCase Cases[] = {{240, 1, 0}, {0, 1, 0}, {30, -1, 30}, {75, -1, 240}, {60, 1, 90}, {0, -1, 240}, {144, -1, 120}};
    // The engine loop paces itself by the cap the step leaves.
    UEngine* Engine = NewObject<UEngine>(nullptr, "FrameCapEngine");
    UEngine* const Running = GEngine;
    GEngine = Engine;
    for (const FCase& C : Cases)
    {
        // StepFrameCap is static and works on the running cap, not the draft, so the start value
        // goes straight into the engine settings.
        FZorvEngineUserSettings::Get()->SetFrameRateLimit(C.Current);
        FZorvVideoSettings::StepFrameCap(C.Direction);
        EXPECT_EQ(FZorvVideoSettings::GetFrameCap(), C.Next) << C.Current << " " << C.Direction;
        EXPECT_EQ(Engine->MaxFramesPerSecond, float(C.Next)) << C.Current << " " << C.Direction;
    }
    // The global is put back before the temporary engine is marked as garbage, so later tests
    // don't reach a retired object through it.
    GEngine = Running;
    Engine->MarkAsGarbage();
}

TEST_F(ZorvVideoSettingsTest, AnAppliedModeRevertsByItselfAfterFifteenSeconds)
{
    // The clock is set before applying because the deadline is counted from that moment: 100 + 15
    // = 115.
    FZorvVideoSettings::SetTimeForTests(100.0);
    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    V.StepWindowMode(1); // fullscreen
    ASSERT_TRUE(V.HasUnappliedChanges());
    V.ApplyPending();
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 0);
    EXPECT_FLOAT_EQ(V.KeepSecondsLeft(), 15.f);

    FZorvVideoSettings::SetTimeForTests(114.9);
    V.Tick();
    EXPECT_TRUE(V.IsKeepPending());
    // The limit is inclusive: at 114.9 the mode still stands, at exactly 115.0 the next Tick takes
    // it back.
    FZorvVideoSettings::SetTimeForTests(115.0);
    V.Tick();
    EXPECT_FALSE(V.IsKeepPending());
    EXPECT_EQ(V.RevertCount, 1);
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 1);
    EXPECT_FLOAT_EQ(V.KeepSecondsLeft(), 0.f);
}

TEST_F(ZorvVideoSettingsTest, KeepWithinTheCountdownStaysAndIsSaved)
{
    FZorvVideoSettings::SetTimeForTests(10.0);
    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    V.StepWindowMode(-1); // windowed
    V.ApplyPending();
    FZorvVideoSettings::SetTimeForTests(20.0);
    V.Keep();
    EXPECT_FALSE(V.IsKeepPending());
    EXPECT_EQ(V.RevertCount, 0);
    // The deadline was 10 + 15 = 25, so a countdown still alive after Keep would revert on this
    // Tick.
    FZorvVideoSettings::SetTimeForTests(40.0);
    V.Tick();
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 2);
    // Starts at a value that is no mode, so the 2 below must have come from the config.
    int32 Stored = -1;
    EXPECT_TRUE(Config.GetInt("Engine.Video", "FullscreenMode", Stored, GGameUserSettingsIni));
    EXPECT_EQ(Stored, 2);
}

TEST_F(ZorvVideoSettingsTest, ApplyingWhatRunsStartsNoCountdownAndASecondApplyKeepsTheFirstTarget)
{
    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    V.ApplyPending();
    EXPECT_FALSE(V.IsKeepPending());

    V.StepWindowMode(1); // fullscreen
    V.ApplyPending();
    V.StepWindowMode(1); // windowed
    // The first trial is still open here. The way back remains borderless, the last confirmed
    // mode, and not the unconfirmed fullscreen, so a single Revert undoes both applies.
    V.ApplyPending();
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 2);
    V.Revert();
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 1);
    EXPECT_EQ(V.RevertCount, 1);
}

TEST_F(ZorvVideoSettingsTest, AnUnconfirmedModeIsNotWhatTheEngineKeepsAtExit)
{
    FZorvVideoSettings& V = Video();
    V.CaptureCurrent();
    V.StepWindowMode(1);
    V.ApplyPending();
    FZorvVideoSettings::RevertUnconfirmedOnExit();
    EXPECT_FALSE(V.IsKeepPending());
    // Read from the engine settings themselves, since these must hold the confirmed mode when the
    // program ends.
    EXPECT_EQ(FZorvEngineUserSettings::Get()->GetFullscreenMode(), 1);
}

TEST_F(ZorvVideoSettingsTest, WithoutEngineVideoSettingsTheQueriesGiveTheirFallbacks)
{
    FZorvEngineUserSettings::InstallForTests(nullptr);
    FZorvVideoSettings& V = Video();
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 1);
    EXPECT_EQ(FZorvVideoSettings::GetResolution(), FIntPoint(1920, 1080));
    EXPECT_EQ(FZorvVideoSettings::GetFrameCap(), 0);
    EXPECT_FALSE(FZorvVideoSettings::IsVSync());
    EXPECT_EQ(ZorvSettings::GetDesktopResolution(), FIntPoint(1920, 1080));
    // The draft can still be stepped without engine settings, but applying it starts no countdown.
    V.StepWindowMode(1);
    EXPECT_EQ(V.WindowMode, 0);
    V.ApplyPending();
    EXPECT_FALSE(V.IsKeepPending());
}

namespace
{
float ConsoleFloat(const char* Name)
{
    const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
    // None of the expected values is negative, so a missing variable fails the comparison instead
    // of passing as 0.
    return Variable ? Variable->GetFloat() : -1.f;
}
} // namespace

TEST_F(ZorvVideoSettingsTest, TheEngineConsoleReadsBackSyncCapScaleAndTheUpscaler)
{
    // The ordinary engine settings, not the test screen: vertical sync goes through the console.
    FZorvEngineUserSettings::InstallForTests(std::make_unique<FZorvEngineUserSettings>());
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    struct FCase
    {
        bool bVSync;
        float Cap;
        float Scale;
    };
    for (const FCase& C : {FCase{false, 60.f, 90.f}, FCase{true, 0.f, 100.f}, FCase{true, 144.f, 50.f}})
    {
        Engine->SetVSyncEnabled(C.bVSync);
        Engine->SetFrameRateLimit(C.Cap);
        Engine->SetResolutionScale(C.Scale);
        Engine->ApplyNonResolutionSettings();
        EXPECT_FLOAT_EQ(ConsoleFloat("r.VSync"), C.bVSync ? 1.f : 0.f);
        EXPECT_FLOAT_EQ(ConsoleFloat("t.MaxFPS"), C.Cap);
        EXPECT_FLOAT_EQ(ConsoleFloat("r.ScreenPercentage"), C.Scale);
        // Expected to be the same in all three cases, whatever the sync, cap and scale.
        EXPECT_FLOAT_EQ(ConsoleFloat("r.AntiAliasingMethod"), 4.f);
    }
}

TEST_F(ZorvVideoSettingsTest, AnOffscreenFrameTakesTheChosenModeOnItsVirtualDesktop)
{
    // A frame without a display (here the null one) started at 2560 x 1080: that is the desktop.
    FRenderSettings Frame;
    Frame.Mode = ERenderMode::Null;
    Frame.Width = 2560;
    Frame.Height = 1080;
    FGameViewport Viewport(IRenderer::CreateWithFallback(Frame));
    FGameViewport* const Previous = FGameViewport::GetActive();
    FGameViewport::SetActive(&Viewport);
    SetLine("-resx=2560 -resy=1080");
    FZorvEngineUserSettings::InstallForTests(std::make_unique<FZorvEngineUserSettings>());
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    EXPECT_EQ(ZorvSettings::GetDesktopResolution(), FIntPoint(2560, 1080));

    // The size on the command line is the desktop's, not the window's: a window keeps its size.
    Engine->SetFullscreenMode(2);
    Engine->SetScreenResolution({1600, 900});
    // Even with true passed and -resx/-resy set, the window gets 1600 x 900.
    Engine->ApplyResolutionSettings(true);
    EXPECT_EQ(FZorvVideoSettings::GetViewportSize(), FIntPoint(1600, 900));
    EXPECT_EQ(Viewport.GetRenderer().GetWindowMode(), EWindowMode::Windowed);
    // Borderless covers the desktop; fullscreen takes the size asked for.
    Engine->SetFullscreenMode(1);
    // The stored size is still 1600 x 900; borderless ignores it.
    Engine->ApplyResolutionSettings(false);
    EXPECT_EQ(FZorvVideoSettings::GetViewportSize(), FIntPoint(2560, 1080));
    EXPECT_EQ(Viewport.GetRenderer().GetWindowMode(), EWindowMode::Borderless);
    Engine->SetFullscreenMode(0);
    Engine->SetScreenResolution({1280, 720});
    Engine->ApplyResolutionSettings(false);
    EXPECT_EQ(FZorvVideoSettings::GetViewportSize(), FIntPoint(1280, 720));
    EXPECT_EQ(Viewport.GetRenderer().GetWindowMode(), EWindowMode::Fullscreen);
    // Viewport is a local, so the active pointer must stop referring to it before the scope ends.
    FGameViewport::SetActive(Previous);
}

TEST_F(ZorvVideoSettingsTest, TheFrameCapReachesTheLoopThroughItsConsoleValue)
{
    UEngine* Engine = NewObject<UEngine>(nullptr, "FrameLimitEngine");
    UEngine* const Running = GEngine;
    GEngine = Engine;
    IConsoleVariable* Limit = IConsoleManager::Get().FindConsoleVariable("t.MaxFPS");
    ASSERT_NE(Limit, nullptr);
    // Negative or excessive input paces as 0, no cap, instead of being clamped to the nearest
    // limit.
    const struct
    {
        const char* Typed;
        float Paced;
    } Cases[] = {{"45", 45.f}, {"0", 0.f}, {"5000", 0.f}, {"-3", 0.f}, {"120", 120.f}};
    for (const auto& C : Cases)
    {
        // Setting the variable is enough to change the engine's pacing; no settings object is
        // applied in between.
        Limit->Set(C.Typed, ECVF_SetByGameSetting);
        EXPECT_FLOAT_EQ(Engine->MaxFramesPerSecond, C.Paced) << C.Typed;
    }
    GEngine = Running;
    Engine->MarkAsGarbage();
}

TEST_F(ZorvVideoSettingsTest, SettingsFromAnEarlierBuildAreReadAndRewrittenUnderTheNewNames)
{
    Config.SetInt("Engine.Video", "WindowMode", 2, GGameUserSettingsIni);
    Config.SetInt("Engine.Video", "ResolutionX", 1600, GGameUserSettingsIni);
    Config.SetInt("Engine.Video", "ResolutionY", 900, GGameUserSettingsIni);
    // A fresh object, so the values checked after LoadSettings come from the old keys written
    // above.
    FZorvEngineUserSettings::InstallForTests(std::make_unique<FZorvEngineUserSettings>());
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    Engine->LoadSettings();
    EXPECT_EQ(Engine->GetFullscreenMode(), 2);
    EXPECT_EQ(Engine->GetScreenResolution(), FIntPoint(1600, 900));
    ASSERT_TRUE(Engine->SaveSettings());
    int32 Value = 0;
    EXPECT_TRUE(Config.GetInt("Engine.Video", "FullscreenMode", Value, GGameUserSettingsIni));
    EXPECT_EQ(Value, 2);
    EXPECT_TRUE(Config.GetInt("Engine.Video", "ResolutionSizeX", Value, GGameUserSettingsIni));
    EXPECT_EQ(Value, 1600);
    // Saving also removes the old keys, so stale values can't compete with the new names on a
    // later load.
    EXPECT_FALSE(HasKey("Engine.Video", "WindowMode"));
    EXPECT_FALSE(HasKey("Engine.Video", "ResolutionX"));
}
