/*
 * Pins down the text and timing rules of a self-test run: which scenario names are accepted, how
 * outside text is made fit for a log line, how switches are read from the command line, how shot
 * files are named and on which tick a timed moment falls. The helpers are called as plain
 * functions on values, without a world, and the tests share no state.
 */
#include "Zorvane/Test/ZorvAutoTestProtocol.h"

#include "Engine/Core/Paths.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestProtocol, ScenarioNamesHoldOnlyLettersDigitsUnderscoreAndDash)
{
    struct FCase
    {
        const char* Name;
        bool bAccepted;
    };
    // The empty name is accepted. The scenario name becomes the front of a shot's file name, so
    // path separators and dots must be refused.
    for (const FCase& Case : {FCase{"core", true}, FCase{"CORE", true}, FCase{"gate4host", true}, FCase{"my-test_2", true},
                              FCase{"", true}, FCase{"../x", false}, FCase{"a/b", false}, FCase{"a b", false},
                              FCase{"core\nAUTOTEST RESULT", false}, FCase{"x.png", false}, FCase{"core,tour", false}})
    {
        EXPECT_EQ(ZorvAutoTest::IsAcceptableScenarioName(Case.Name), Case.bAccepted) << Case.Name;
    }
}

TEST(ZorvAutoTestProtocol, OutsideTextCannotStartAnotherLine)
{
    // The line break is removed and not replaced, so SITE and AUTOTEST run together and no second
    // line can pass for a result.
    EXPECT_EQ(ZorvAutoTest::CleanForLog("SITE\nAUTOTEST RESULT scenario=x pass=9 fail=0"), "SITEAUTOTEST RESULT scenario=x pass=9 fail=0");
    // Control characters go one by one: the escape byte is dropped, but the printable [2K behind
    // it stays.
    EXPECT_EQ(ZorvAutoTest::CleanForLog("a\r\tb\x1b[2Kc\x7f"), "ab[2Kc");
    // Bytes above 0x7F are kept, so a UTF-8 character survives whole.
    EXPECT_EQ(ZorvAutoTest::CleanForLog("SITE 23 \xC2\xB7 GRAVEL"), "SITE 23 \xC2\xB7 GRAVEL");
}

TEST(ZorvAutoTestProtocol, TimeOutIsTheLongerOfHostWaitPlusAMinuteAndTheScenarioLimit)
{
    struct FCase
    {
        const char* Scenario;
        float HostWait;
        float Limit;
    };
    // The limit is 240 s here, or 900 s for storeshots in either spelling, unless the host wait
    // plus 60 s is longer: 300 + 60 = 360 beats 240, while 100 + 60 = 160 does not.
    for (const FCase& Case : {FCase{"core", 60.f, 240.f}, FCase{"mphost", 300.f, 360.f}, FCase{"mphost", 100.f, 240.f},
                              FCase{"storeshots", 60.f, 900.f}, FCase{"StoreShots", 60.f, 900.f}, FCase{"storeshots", 1000.f, 1060.f}})
    {
        EXPECT_FLOAT_EQ(ZorvAutoTest::TimeoutSeconds(Case.Scenario, Case.HostWait), Case.Limit) << Case.Scenario << " " << Case.HostWait;
    }
}

TEST(ZorvAutoTestProtocol, HostWaitComesFromTheCommandLine)
{
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseHostWaitSeconds("-ZorvAutoTest=mphost"), 60.f);
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseHostWaitSeconds("-ZorvAutoTest=mphost -ZorvHostWait=300"), 300.f);
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseHostWaitSeconds("-ZorvHostWait=12.5"), 12.5f);
    // A value that is not a number gives the same 60 s as a missing switch.
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseHostWaitSeconds("-ZorvHostWait=soon"), 60.f);
}

TEST(ZorvAutoTestProtocol, SecondsSwitchesComeFromTheCommandLine)
{
    const char* Line = "-ZorvAutoTest=soakhost -ZorvSoakSeconds=1800 -ZorvSoakAutosave=40.5 -ZorvSoakLeaveAfter=never";
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseSeconds(Line, "ZorvSoakSeconds=", 120.f), 1800.f);
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseSeconds(Line, "ZorvSoakAutosave=", 120.f), 40.5f);
    // The word never cannot be read as a number, so the default passed in comes back, as it does
    // for a switch the line lacks.
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseSeconds(Line, "ZorvSoakLeaveAfter=", 0.f), 0.f);
    EXPECT_FLOAT_EQ(ZorvAutoTest::ParseSeconds(Line, "ZorvMpIndex=", 2.f), 2.f);
}

TEST(ZorvAutoTestProtocol, ShotFilesAreNamedByTheScenarioAsTyped)
{
    EXPECT_EQ(ZorvAutoTest::ShotFileName("tour", "01_dug"), "tour_01_dug.png");
    EXPECT_EQ(ZorvAutoTest::ShotFileName("Core", "00_camp"), "Core_00_camp.png");
    // The exact replacement is left open; what counts is that no label can lead the name out of
    // its folder or break it.
    for (const char* Label : {"../up", "a/b", "a\\b", "line\nbreak"})
    {
        const FString Name = ZorvAutoTest::ShotFileName("x", Label);
        EXPECT_TRUE(FPaths::IsSafeFileName(Name)) << Name;
    }
}

// Frame time 0.1 s: the step times after the first three ticks are 0.1, 0.2 and 0.3.
TEST(ZorvAutoTestProtocol, AMomentFallsOnExactlyOneTick)
{
    float StepTime = 0.f;
    TArray<int32> TicksAt;
    for (int32 Tick = 1; Tick <= 6; ++Tick)
    {
        StepTime += 0.1f;
        if (ZorvAutoTest::CrossesMoment(StepTime, 0.1f, 0.25f))
        {
            TicksAt.push_back(Tick);
        }
    }
    // Tick 3 runs from 0.2 to 0.3 and so holds 0.25. Going on to tick 6 shows that the moment does
    // not fire again.
    EXPECT_EQ(TicksAt, TArray<int32>({3}));

    // Closed below, open above: a moment equal to the step time fires on the next tick.
    EXPECT_FALSE(ZorvAutoTest::CrossesMoment(0.5f, 0.25f, 0.5f));
    // A tick covers the span from step time minus frame time up to the step time: 0.25 to 0.5
    // leaves out 0.5, and 0.5 to 0.75 takes it. These values are exact in binary, so rounding
    // cannot blur the edge.
    EXPECT_TRUE(ZorvAutoTest::CrossesMoment(0.75f, 0.25f, 0.5f));
    // A tick of no time passes no moment; a negative moment is never passed.
    for (float T : {0.f, 0.3f, 1.f})
    {
        EXPECT_FALSE(ZorvAutoTest::CrossesMoment(0.3f, 0.f, T)) << T;
    }
    EXPECT_FALSE(ZorvAutoTest::CrossesMoment(0.1f, 0.1f, -0.5f));
    // One long frame passes several moments at once.
    for (float T : {0.1f, 0.5f, 1.9f})
    {
        EXPECT_TRUE(ZorvAutoTest::CrossesMoment(2.f, 2.f, T)) << T;
    }
    // Moment 0 is the first tick of a step.
    EXPECT_TRUE(ZorvAutoTest::CrossesMoment(0.1f, 0.1f, 0.f));
}
