/*
 * Checks how the player's settings are loaded, pulled into range, saved and applied, using a
 * temporary configuration and a fake screen. The first Get reads the stored keys and later calls
 * reuse that record, so a test writes its keys, command line and desktop before Get, or resets the
 * record to have them read again. Apply passes the values on to the engine's settings and also
 * runs the first-launch set-up of the video mode. The fixture puts back the shared state after
 * each test.
 */
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include "Engine/Render/GameViewport.h"
#include "Engine/Render/RendererStart.h"

using ZorvSettingsTest::FSettingsFixture;

// Adds nothing to the fixture. It only gives these tests a suite name of their own.
class ZorvUserSettingsTest : public FSettingsFixture
{
};

TEST_F(ZorvUserSettingsTest, AnEmptySectionGivesTheDefaultsAndTheDesktopsRenderScale)
{
    // Has to come before the first Get, because the default render scale is worked out from the
    // desktop.
    UseScreen({5120, 2880});
    const FZorvUserSettings& S = FZorvUserSettings::Get();
    EXPECT_TRUE(S.bLoaded);
    EXPECT_FLOAT_EQ(S.MouseSensitivity, 1.0f);
    EXPECT_FALSE(S.InvertY);
    EXPECT_FLOAT_EQ(S.FieldOfView, 95.f);
    EXPECT_EQ(S.Quality, 3);
    EXPECT_EQ(S.GrassLevel, 2);
    EXPECT_FLOAT_EQ(S.MasterVolume, 1.0f);
    EXPECT_EQ(S.HudWidth, 1);
    EXPECT_TRUE(S.PauseOnFocusLoss);
    // The desktop has 2880 rows against the 2160 of 4K, and 2160 / 2880 = 0.75.
    EXPECT_EQ(S.RenderScale, 75);
}

TEST_F(ZorvUserSettingsTest, DefaultRenderScaleKeepsAboutAsManyPixelsAsAt4K)
{
    struct FCase
    {
        FIntPoint Size;
        int32 Scale;
    };
    // The limit is 3840 x 2160 = 8,294,400 px plus 2 %, about 8,460,288. Above it the scale is the
    // square root of the pixel ratio, rounded down to a multiple of 5: 8,461,121 px gives 99.0 and
    // so 95. The result never drops below 50, although 15360 x 8640 would come to 25. An empty
    // size gives 100.
    const FCase Cases[] = {
        {{1920, 1080}, 100}, {{3840, 2160}, 100}, {{3918, 2159}, 100}, // 8,459,962 px: within the 2 %
        {{3919, 2159}, 95},                                            // 8,461,121 px: just above
        {{5120, 2880}, 75},  {{7680, 4320}, 50},  {{15360, 8640}, 50}, {{0, 0}, 100},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvSettings::DefaultRenderScale(C.Size), C.Scale) << C.Size.X << "x" << C.Size.Y;
    }
}

// A plain TEST under another suite name, as the function needs no fixture and GoogleTest refuses
// to mix TEST and TEST_F in one suite.
TEST(ZorvSettings, AFieldOfViewSetFor16By9KeepsItsVerticalViewOnOtherScreens)
{
    struct FCase
    {
        float Set;
        FIntPoint Size;
        float Horizontal;
    };
    // The tangent of half the angle is scaled by the screen's aspect over 16:9. For 2560 x 1080
    // that is tan(47.5°) x 1.3333 = 1.455, whose angle doubled is 111.0. Only the ratio counts, so
    // 320 x 180 changes nothing, and an empty size returns the angle as set.
    const FCase Cases[] = {
        {95.f, {1920, 1080}, 95.f},     {95.f, {320, 180}, 95.f},     {95.f, {2560, 1080}, 111.0025f},
        {95.f, {1080, 1080}, 63.0883f}, {75.f, {3440, 1440}, 91.7542f}, {95.f, {0, 0}, 95.f},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_NEAR(ZorvSettings::HorizontalFovFor(C.Set, C.Size), C.Horizontal, 0.001f) << C.Size.X << "x" << C.Size.Y;
    }
}

TEST_F(ZorvUserSettingsTest, StoredValuesArePulledIntoRange)
{
    struct FCase
    {
        const char* Key;
        const char* Stored;
        float Loaded;
    };
    // Render scales are rounded down to a step and not to the nearest one: 73 becomes 70, not 75.
    const FCase Cases[] = {
        {"FieldOfView", "200", 115}, {"FieldOfView", "10", 75},    {"RenderScale", "73", 70},    {"RenderScale", "52", 50},
        {"RenderScale", "140", 100}, {"Quality", "-4", 0},         {"Quality", "9", 3},          {"GrassLevel", "5", 2},
        {"MouseSensitivity", "9", 2.5f}, {"MouseSensitivity", "0", 0.25f}, {"MasterVolume", "-1", 0}, {"HudWidth", "7", 2},
    };
    for (const FCase& C : Cases)
    {
        // Clears the key of the row before, so that each row loads one stored value among
        // defaults.
        Config.RemoveSection(ZorvSettings::Section, GGameUserSettingsIni);
        SetKey(C.Key, C.Stored);
        // Without this, Get would return the record loaded for the previous row.
        FZorvUserSettings::ResetForTests();
        const FZorvUserSettings& S = FZorvUserSettings::Get();
        // Values and Keys are matched by position. A new setting needs a place in both and a
        // higher loop bound, or its rows compare nothing.
        const float Values[] = {S.FieldOfView, float(S.RenderScale), float(S.Quality), float(S.GrassLevel), S.MouseSensitivity,
                                S.MasterVolume, float(S.HudWidth)};
        const FStringView Keys[] = {"FieldOfView", "RenderScale", "Quality", "GrassLevel", "MouseSensitivity", "MasterVolume", "HudWidth"};
        for (int32 I = 0; I < 7; ++I)
        {
            if (Keys[I] == C.Key)
            {
                EXPECT_FLOAT_EQ(Values[I], C.Loaded) << C.Key << "=" << C.Stored;
            }
        }
    }
}

TEST_F(ZorvUserSettingsTest, ADamagedValueFallsBackToItsDefault)
{
    SetKey("FieldOfView", "wide");
    SetKey("InvertY", "perhaps");
    // Number parsers commonly accept "nan", and clamping with comparisons may let it through, so
    // it gets a check of its own.
    SetKey("MasterVolume", "nan");
    SetKey("Quality", "1");
    const FZorvUserSettings& S = FZorvUserSettings::Get();
    EXPECT_FLOAT_EQ(S.FieldOfView, 95.f);
    EXPECT_FALSE(S.InvertY);
    EXPECT_FLOAT_EQ(S.MasterVolume, 1.f);
    // The fallback works key by key: a good value next to damaged ones is still used.
    EXPECT_EQ(S.Quality, 1);
}

TEST_F(ZorvUserSettingsTest, SaveIsRefusedInASelfTestWithoutItsOwnSavedFolder)
{
    struct FCase
    {
        const char* Line;
        bool bWrites;
    };
    // Option names are matched whatever their case. Either -SavedDirSuffix or -saved= gives a
    // self-test its own folder, while the similar -savedir= does not count.
    const FCase Cases[] = {
        {"", true},
        {"-ZorvAutoTest=video", false},
        {"-zorvautotest=video -SavedDirSuffix=T1", true},
        {"-saveddirsuffix=T1", true},
        {"-ZorvAutoTest=charedit -saved=/tmp/zorv-run/Saved", true},
        {"-ZorvAutoTest=charedit -savedir=/tmp/x", false},
    };
    for (const FCase& C : Cases)
    {
        Config.RemoveSection(ZorvSettings::Section, GGameUserSettingsIni);
        SetLine(C.Line);
        // A record made directly and not through Get, so nothing is loaded from the configuration
        // first.
        FZorvUserSettings S;
        S.FieldOfView = 105;
        EXPECT_EQ(S.Save(), C.bWrites) << C.Line;
        // The return value alone isn't enough: a refused save must leave no key behind either.
        EXPECT_EQ(HasKey(ZorvSettings::Section, "FieldOfView"), C.bWrites) << C.Line;
    }
}

TEST_F(ZorvUserSettingsTest, SavedValuesComeBackAfterARestart)
{
    FZorvUserSettings& S = FZorvUserSettings::Get();
    S.MasterVolume = 0.4f;
    S.FieldOfView = 110;
    S.HudWidth = 0;
    ASSERT_TRUE(S.Save());
    // Both the configuration's copy and the settings record have to go, or the values could come
    // back from memory without ever having reached the file.
    Config.Unload(GGameUserSettingsIni);
    FZorvUserSettings::ResetForTests();
    const FZorvUserSettings& Again = FZorvUserSettings::Get();
    EXPECT_FLOAT_EQ(Again.MasterVolume, 0.4f);
    EXPECT_FLOAT_EQ(Again.FieldOfView, 110.f);
    EXPECT_EQ(Again.HudWidth, 0);
}

TEST_F(ZorvUserSettingsTest, FirstLaunchGoesBorderlessAtTheDesktopAndWritesTheDefaultsOnce)
{
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    Screen->Desktop = {2560, 1440};
    // Starts windowed (2) at a size unlike the desktop, so the change to borderless can be seen.
    Engine->SetFullscreenMode(2);
    Engine->SetScreenResolution({1280, 720});
    FZorvUserSettings::Get().Apply(nullptr);

    FZorvVideoSettings& Video = FZorvVideoSettings::Get();
    EXPECT_TRUE(Video.bFirstLaunch);
    EXPECT_EQ(Engine->GetFullscreenMode(), 1);
    EXPECT_EQ(Engine->GetScreenResolution(), FIntPoint(2560, 1440));
    bool bConfigured = false;
    EXPECT_TRUE(Config.GetBool(ZorvSettings::Section, "VideoConfigured", bConfigured, GGameUserSettingsIni) && bConfigured);
    EXPECT_TRUE(HasKey(ZorvSettings::Section, "PauseOnFocusLoss"));
    EXPECT_EQ(Screen->ModePushes, 1);

    // A later run finds it configured: the mode the player kept is shown, nothing is rewritten.
    Engine->SetFullscreenMode(2);
    Engine->SetScreenResolution({1600, 900});
    // The settings record is not reset and still holds 95. If the second Apply wrote the settings
    // again, this 80 would be lost.
    Config.SetFloat(ZorvSettings::Section, "FieldOfView", 80, GGameUserSettingsIni);
    FZorvVideoSettings::ResetForTests();
    FZorvUserSettings::Get().Apply(nullptr);
    EXPECT_FALSE(FZorvVideoSettings::Get().bFirstLaunch);
    EXPECT_EQ(Engine->GetFullscreenMode(), 2);
    // The count runs on from the first launch, so each of the two runs showed its mode exactly
    // once.
    EXPECT_EQ(Screen->ModePushes, 2);
    EXPECT_EQ(Screen->LastPushed, FIntPoint(1600, 900));
    FString Fov;
    Config.GetString(ZorvSettings::Section, "FieldOfView", Fov, GGameUserSettingsIni);
    EXPECT_EQ(Fov, "80");
}

// The menu's start applies the settings while its renderer is still being made beside it: the
// first launch waits for the renderer (it must know what draws and show the mode on it), then,
// for frames that go to no window, is the ordinary one: borderless at the desktop, EPIC.
TEST_F(ZorvUserSettingsTest, AFirstLaunchBesideARendererStillBeingMadeWaitsForItAndFramesWithoutAWindowGoBorderless)
{
    FRenderSettings Frame;
    Frame.Mode = ERenderMode::Null;
    FGameViewport Viewport(std::make_unique<FRendererStart>(Frame));
    // The viewport is a local object, so the earlier one has to be made active again before this
    // test returns. An ASSERT in between could return early and leave a dangling pointer.
    FGameViewport* const Previous = FGameViewport::GetActive();
    FGameViewport::SetActive(&Viewport);
    Screen->Desktop = {2560, 1440};
    // The renderer is still being made, so this call leaves the first launch pending: no flag, no
    // key and no mode shown.
    FZorvUserSettings::Get().Apply(nullptr);
    FZorvVideoSettings& Video = FZorvVideoSettings::Get();
    EXPECT_FALSE(Video.bFirstLaunch);
    EXPECT_FALSE(HasKey(ZorvSettings::Section, "VideoConfigured"));
    EXPECT_EQ(Screen->ModePushes, 0);

    // Taking the finished renderer is what lets the waiting first launch run. No second Apply is
    // needed.
    Viewport.TakeRenderer();
    EXPECT_TRUE(Video.bFirstLaunch);
    FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get();
    EXPECT_EQ(Engine->GetFullscreenMode(), 1);
    EXPECT_EQ(Engine->GetScreenResolution(), FIntPoint(2560, 1440));
    EXPECT_EQ(Engine->GetOverallScalabilityLevel(), 3);
    EXPECT_EQ(FZorvUserSettings::Get().Quality, 3);
    EXPECT_EQ(Screen->ModePushes, 1);
    EXPECT_TRUE(HasKey(ZorvSettings::Section, "VideoConfigured"));
    FGameViewport::SetActive(Previous);
}

TEST_F(ZorvUserSettingsTest, ASelfTestSkipsTheFirstLaunchSetup)
{
    SetLine("-ZorvAutoTest=video");
    FZorvUserSettings::Get().Apply(nullptr);
    EXPECT_FALSE(FZorvVideoSettings::Get().bFirstLaunch);
    // With the key unwritten, a later ordinary run still counts as the first launch.
    EXPECT_FALSE(HasKey(ZorvSettings::Section, "VideoConfigured"));
    EXPECT_EQ(Screen->ModePushes, 0);
}

TEST_F(ZorvUserSettingsTest, ApplySetsQualityAndRenderScaleOnTheEngine)
{
    FZorvUserSettings& S = FZorvUserSettings::Get();
    S.Quality = 1;
    S.RenderScale = 70;
    S.Apply(nullptr);
    EXPECT_EQ(FZorvEngineUserSettings::Get()->GetOverallScalabilityLevel(), 1);
    EXPECT_FLOAT_EQ(FZorvEngineUserSettings::Get()->GetResolutionScale(), 70.f);

    // A self-test leaves the render scale alone.
    SetLine("-ZorvAutoTest=video");
    S.RenderScale = 50;
    S.Apply(nullptr);
    // The 70 from the first Apply stays, although the record now says 50.
    EXPECT_FLOAT_EQ(FZorvEngineUserSettings::Get()->GetResolutionScale(), 70.f);
}

TEST_F(ZorvUserSettingsTest, Captions)
{
    EXPECT_EQ(ZorvSettings::WindowModeText(0), "FULLSCREEN");
    EXPECT_EQ(ZorvSettings::WindowModeText(1), "BORDERLESS");
    EXPECT_EQ(ZorvSettings::WindowModeText(2), "WINDOWED");
    // Unknown numbers get a fallback, and it differs: window modes fall back to the middle choice,
    // HUD widths to the last.
    EXPECT_EQ(ZorvSettings::WindowModeText(7), "BORDERLESS");
    EXPECT_EQ(ZorvSettings::HudWidthText(0), "FULL");
    EXPECT_EQ(ZorvSettings::HudWidthText(1), "21:9");
    EXPECT_EQ(ZorvSettings::HudWidthText(5), "16:9");
}
