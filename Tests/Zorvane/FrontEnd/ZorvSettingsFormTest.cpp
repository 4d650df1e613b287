/*
 * Clicks the settings form by id and draws it into a recorded frame, then checks the changed
 * settings, the drawn texts and the ids offered for clicking. User settings, video settings and
 * the form's active tab are shared by the whole process, so the fixture resets the tab around each
 * test. A change of window mode goes through three stages: it is chosen, applied, and then kept or
 * reverted before a countdown ends. While that countdown runs, the slip's buttons take over from
 * the video rows.
 */
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/UI/ZorvUITestSupport.h"

#include <algorithm>

using ZorvSettingsTest::FSettingsFixture;

class ZorvSettingsFormTest : public FSettingsFixture
{
protected:
    void SetUp() override
    {
        FSettingsFixture::SetUp();
        // These are static and would carry over from the test before. A test that draws or
        // switches tabs counts on starting at the general tab, which is 0.
        ZorvSettingsForm::ActiveTab = 0;
        ZorvSettingsForm::LastDrawTime = 0;
        FZorvVideoSettings::Get().bFirstLaunchChecked = true;
    }
    void TearDown() override
    {
        ZorvSettingsForm::ActiveTab = 0;
        FSettingsFixture::TearDown();
    }

    // The result says whether the form claims the id, not whether anything changed: "V_Mode" is
    // answered with true and ignored.
    static bool Click(FStringView Id) { return ZorvSettingsForm::HandleClick(Id, nullptr); }

    static TArray<FString> Texts(const ZorvUITest::FFrame& Frame)
    {
        TArray<FString> Out;
        for (const FZorvDrawRecord& R : Frame.Of(EZorvDrawKind::Text))
        {
            Out.push_back(R.Text);
        }
        return Out;
    }
    // Compares whole texts, so a search for "7." is not satisfied by "70%".
    static bool Has(const TArray<FString>& Texts, FStringView Text) { return std::find(Texts.begin(), Texts.end(), Text) != Texts.end(); }

    // Starts a keep countdown by applying fullscreen.
    static void ApplyFullscreen()
    {
        FZorvVideoSettings& V = FZorvVideoSettings::Get();
        // Taken over first, so that the step starts from the mode in force. One step on from
        // borderless is fullscreen, which is mode 0.
        V.CaptureCurrent();
        V.StepWindowMode(1);
        V.ApplyPending();
        // A failed ASSERT leaves only this helper and not the test that called it, so the checks
        // there would still run.
        ASSERT_TRUE(V.IsKeepPending());
    }
};

TEST_F(ZorvSettingsFormTest, RowHeightsFollowTheFormHeightWithinFiftyToSixty)
{
    // 560 lies between the limits and shows the computed height. 400 and 700 fall outside and are
    // held at 50 and 60.
    EXPECT_NEAR(ZorvSettingsForm::RowHeight(560), 59.76f, 0.005f);
    EXPECT_FLOAT_EQ(ZorvSettingsForm::RowHeight(400), 50.f);
    EXPECT_FLOAT_EQ(ZorvSettingsForm::RowHeight(700), 60.f);
}

TEST_F(ZorvSettingsFormTest, EveryStepIsHeldInItsRange)
{
    // Before sets the starting value, the click moves it, and Field reads it back as a float so
    // that whole numbers and fractions share one comparison.
    struct FCase
    {
        const char* Id;
        TFunction<void(FZorvUserSettings&)> Before;
        TFunction<float(const FZorvUserSettings&)> Field;
        float After;
    };
    auto Sens = [](const FZorvUserSettings& S) { return S.MouseSensitivity; };
    auto Fov = [](const FZorvUserSettings& S) { return S.FieldOfView; };
    auto Quality = [](const FZorvUserSettings& S) { return float(S.Quality); };
    auto Grass = [](const FZorvUserSettings& S) { return float(S.GrassLevel); };
    auto Vol = [](const FZorvUserSettings& S) { return S.MasterVolume; };
    auto Scale = [](const FZorvUserSettings& S) { return float(S.RenderScale); };
    auto Hud = [](const FZorvUserSettings& S) { return float(S.HudWidth); };
    // Most starting values sit at or near a limit. Sensitivity moves by 0.1, so 2.45 would reach
    // 2.55 and is held at 2.5, and 0.3 would reach 0.2 and is held at 0.25. A quality of 7,
    // outside the range, comes back to 3. The HUD width is the exception: it goes round, from 2 up
    // to 0 and from 0 down to 2.
    const FCase Cases[] = {
        {"S_Sens+", [](FZorvUserSettings& S) { S.MouseSensitivity = 2.45f; }, Sens, 2.5f},
        {"S_Sens-", [](FZorvUserSettings& S) { S.MouseSensitivity = 0.3f; }, Sens, 0.25f},
        {"s_sens+", [](FZorvUserSettings& S) { S.MouseSensitivity = 1.0f; }, Sens, 1.1f},
        {"S_Fov+", [](FZorvUserSettings& S) { S.FieldOfView = 115; }, Fov, 115},
        {"S_Fov-", [](FZorvUserSettings& S) { S.FieldOfView = 95; }, Fov, 90},
        {"S_Q+", [](FZorvUserSettings& S) { S.Quality = 7; }, Quality, 3},
        {"S_Q-", [](FZorvUserSettings& S) { S.Quality = 0; }, Quality, 0},
        {"S_Grass+", [](FZorvUserSettings& S) { S.GrassLevel = 2; }, Grass, 2},
        {"S_Grass-", [](FZorvUserSettings& S) { S.GrassLevel = 2; }, Grass, 1},
        {"S_Vol+", [](FZorvUserSettings& S) { S.MasterVolume = 0.95f; }, Vol, 1.f},
        {"S_Vol-", [](FZorvUserSettings& S) { S.MasterVolume = 0.5f; }, Vol, 0.4f},
        {"V_Scale-", [](FZorvUserSettings& S) { S.RenderScale = 50; }, Scale, 50},
        {"V_Scale+", [](FZorvUserSettings& S) { S.RenderScale = 95; }, Scale, 100},
        {"V_Hud+", [](FZorvUserSettings& S) { S.HudWidth = 2; }, Hud, 0},
        {"V_Hud-", [](FZorvUserSettings& S) { S.HudWidth = 0; }, Hud, 2},
    };
    for (const FCase& C : Cases)
    {
        FZorvUserSettings& S = FZorvUserSettings::Get();
        C.Before(S);
        EXPECT_TRUE(Click(C.Id)) << C.Id;
        EXPECT_NEAR(C.Field(FZorvUserSettings::Get()), C.After, 1e-5f) << C.Id;
    }
    FZorvUserSettings& S = FZorvUserSettings::Get();
    const bool bInvert = S.InvertY;
    const bool bPause = S.PauseOnFocusLoss;
    // Switches have no range, so plus and minus both just flip them. They are compared with the
    // values read before, whatever those were.
    EXPECT_TRUE(Click("S_Inv-"));
    EXPECT_TRUE(Click("V_Pause+"));
    EXPECT_NE(S.InvertY, bInvert);
    EXPECT_NE(S.PauseOnFocusLoss, bPause);

    // Each change is saved at once.
    float Stored = 0;
    // Reads the config rather than the settings object. The 0.4 was left by "S_Vol-", the last
    // volume case in the table, so a new volume case after it changes the number expected here.
    EXPECT_TRUE(Config.GetFloat(ZorvSettings::Section, "MasterVolume", Stored, GGameUserSettingsIni));
    EXPECT_NEAR(Stored, 0.4f, 1e-5f);
}

TEST_F(ZorvSettingsFormTest, IdsOfOthersAnswerFalse)
{
    EXPECT_FALSE(Click("S_Slot2+"));  // the front end's site rows
    EXPECT_FALSE(Click("S_Sens"));    // no sign
    EXPECT_FALSE(Click("P_Back"));
    EXPECT_TRUE(Click("V_Mode"));     // a video id without a sign: ignored, but the form's
    // Tab ids only set the active tab, 1 for video and 0 for general, again ignoring case.
    EXPECT_TRUE(Click("ST_Video"));
    EXPECT_EQ(ZorvSettingsForm::ActiveTab, 1);
    EXPECT_TRUE(Click("st_general"));
    EXPECT_EQ(ZorvSettingsForm::ActiveTab, 0);
}

TEST_F(ZorvSettingsFormTest, VideoIdsAreSwallowedWhileAChangeWaitsToBeKept)
{
    ApplyFullscreen();
    FZorvVideoSettings& V = FZorvVideoSettings::Get();
    // Noted after the change was applied, so the comparisons below show what the swallowed clicks
    // did and not what applying did.
    const FIntPoint Pending = V.Resolution;
    const int32 Scale = FZorvUserSettings::Get().RenderScale;
    EXPECT_TRUE(Click("V_Res+"));
    EXPECT_TRUE(Click("V_Mode-"));
    EXPECT_TRUE(Click("V_Scale-"));
    EXPECT_TRUE(Click("V_Apply"));
    EXPECT_EQ(V.Resolution, Pending);
    EXPECT_EQ(V.WindowMode, 0);
    EXPECT_EQ(FZorvUserSettings::Get().RenderScale, Scale);
    EXPECT_TRUE(V.IsKeepPending());

    // The slip's own ids still work during the countdown. Keeping ends it and fullscreen stays in
    // force.
    EXPECT_TRUE(Click("VC_Keep"));
    EXPECT_FALSE(V.IsKeepPending());
    EXPECT_EQ(FZorvVideoSettings::GetWindowMode(), 0);
}

TEST_F(ZorvSettingsFormTest, TheSlipCountsWholeSecondsUp)
{
    // Set before the change is applied, because the 15 s run from that moment.
    FZorvVideoSettings::SetTimeForTests(100.0);
    ApplyFullscreen();
    struct FCase
    {
        double Now;
        const char* Line;
    };
    // Part seconds count as whole ones. At 100.8 there are 14.2 s left, shown as 15, and at 114.8
    // the last 0.2 s show as 1, so the slip doesn't read 0 while there is still time to answer.
    const FCase Cases[] = {{100.8, "FULLSCREEN, 1920 x 1080.  Going back in 15 s."}, {114.8, "FULLSCREEN, 1920 x 1080.  Going back in 1 s."}};
    for (const FCase& C : Cases)
    {
        FZorvVideoSettings::SetTimeForTests(C.Now);
        ZorvUITest::FFrame Frame;
        ZorvSettingsForm::DrawKeepSlip(Frame.Ui, 70, {}, {});
        const TArray<FString> Drawn = Texts(Frame);
        EXPECT_TRUE(Has(Drawn, "KEEP THESE SETTINGS?"));
        EXPECT_TRUE(Has(Drawn, C.Line)) << C.Now;
    }
    EXPECT_EQ(ZorvSettingsForm::KeepSecondsShown(14.2f), 15);
    EXPECT_EQ(ZorvSettingsForm::KeepSecondsShown(0.2f), 1);

    Click("VC_Revert");
    ZorvUITest::FFrame After;
    // With the change reverted nothing is pending, and the same call must draw nothing at all.
    ZorvSettingsForm::DrawKeepSlip(After.Ui, 70, {}, {});
    EXPECT_TRUE(After.Log.Records.empty());
}

TEST_F(ZorvSettingsFormTest, TheSlipAloneRegistersWhileTheCountdownRuns)
{
    ApplyFullscreen();
    TArray<FString> Registered;
    auto Register = [&](const FString& Id, float, float, float, float) { Registered.push_back(Id); };
    ZorvUITest::FFrame Frame;
    ZorvSettingsForm::DrawKeepSlip(Frame.Ui, 70, Register, {});
    // The whole list is compared, so an extra id or another order fails as well.
    EXPECT_EQ(Registered, (TArray<FString>{"VC_Keep", "VC_Revert"}));
}

TEST_F(ZorvSettingsFormTest, TheVideoTabNumbersItsRowsAroundTheApplyRow)
{
    ZorvSettingsForm::ActiveTab = 1;
    TArray<FString> Registered;
    auto Register = [&](const FString& Id, float, float, float, float) { Registered.push_back(Id); };
    ZorvUITest::FFrame Frame;
    ZorvSettingsForm::Draw(Frame.Ui, 100, 100, 1000, 560, 1, Register, {});
    const TArray<FString> Drawn = Texts(Frame);
    // The numbering leaves out 3 and goes on with 4, so the gap checked below is intended.
    for (const char* Number : {"1.", "2.", "4.", "5.", "6.", "7.", "8."})
    {
        EXPECT_TRUE(Has(Drawn, Number)) << Number;
    }
    EXPECT_FALSE(Has(Drawn, "3."));
    EXPECT_TRUE(Has(Drawn, "Borderless always uses the desktop's resolution."));
    EXPECT_TRUE(Has(Drawn, "Now: borderless, 1920 x 1080."));
    // Borderless greys the resolution steppers and APPLY has nothing to apply.
    EXPECT_EQ(std::count(Registered.begin(), Registered.end(), "V_Res+"), 0);
    EXPECT_EQ(std::count(Registered.begin(), Registered.end(), "V_Apply"), 0);
    EXPECT_EQ(std::count(Registered.begin(), Registered.end(), "V_Mode+"), 1);

    // Choosing fullscreen enables APPLY with its red instruction.
    Click("V_Mode+");
    // Register adds to the same list on each drawing. Emptied here, it holds only the ids of the
    // second one.
    Registered.clear();
    ZorvUITest::FFrame Again;
    ZorvSettingsForm::Draw(Again.Ui, 100, 100, 1000, 560, 1, Register, {});
    EXPECT_TRUE(Has(Texts(Again), "Mode and resolution change on APPLY; 15 s to keep them."));
    EXPECT_EQ(std::count(Registered.begin(), Registered.end(), "V_Apply"), 1);
}

TEST_F(ZorvSettingsFormTest, TheGeneralTabShowsTheValuesAndNobodySignedIn)
{
    FZorvUserSettings& S = FZorvUserSettings::Get();
    S.MouseSensitivity = 1.25f;
    S.MasterVolume = 0.7f;
    S.Quality = 1;
    ZorvUITest::FFrame Frame;
    ZorvSettingsForm::Draw(Frame.Ui, 100, 100, 1000, 560, 1, {}, {});
    const TArray<FString> Drawn = Texts(Frame);
    // Three values are set above and shown in their own form: 1.25 as it is, 0.7 as "70%" and
    // quality 1 as "MEDIUM". "NO", "95" and "FULL" come from settings this test leaves untouched,
    // so other defaults would change them.
    for (const char* Text : {"1.25", "NO", "95", "MEDIUM", "FULL", "70%", "NOT SIGNED IN", "7."})
    {
        EXPECT_TRUE(Has(Drawn, Text)) << Text;
    }
}

TEST_F(ZorvSettingsFormTest, Hints)
{
    // 75 percent of 2560 x 1440 is 1920 x 1080. At 100 there is nothing to upscale, so the
    // sentence is a different one.
    EXPECT_EQ(ZorvSettingsForm::RenderScaleHint(75, 2560, 1440), "Draws 1920 x 1080, TSR upscales to 2560 x 1440.");
    EXPECT_EQ(ZorvSettingsForm::RenderScaleHint(100, 2560, 1440), "Every pixel drawn: 2560 x 1440.");
    // 3440 x 1440 is about 2.39 to 1, wider than 16:9, so the choice makes a difference there.
    // 1920 x 1080 is exactly 16:9, and the same choice 1 gets the sentence that the whole screen
    // is used anyway.
    EXPECT_EQ(ZorvSettingsForm::HudWidthHint(1, 3440, 1440), "The HUD and menus use the whole width.");
    EXPECT_EQ(ZorvSettingsForm::HudWidthHint(2, 3440, 1440), "The HUD and menus sit in the middle; the scene still fills the screen.");
    EXPECT_EQ(ZorvSettingsForm::HudWidthHint(1, 1920, 1080), "Your screen is 16:9 or narrower: the HUD uses all of it.");
}
