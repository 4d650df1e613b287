/*
 * Checks how story beats reach the radio and how acts advance. Beats and acts are added to the
 * site's registry, TickStory or QueueShiftBeat puts matching beats in RadioQueue, and Tick moves
 * them one at a time to RadioLog once RadioCooldown has run out. A story beat counts as played
 * through its Story unlock, which is granted on air and not when it is queued. The tests open the
 * shift report before ticking, so that the shift clock stands still while the radio keeps running.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"

#include <gtest/gtest.h>

namespace
{
// Returns the registered beat so that a test can set further fields, such as the depth or act
// range, in the same statement. Beats added without a SortOrder share the value 0.
UZorvStoryBeatDef* AddBeat(FZorvTestSite& Site, FName Id, EZorvBeatTrigger Trigger, const FString& Message, int32 SortOrder = 0)
{
    UZorvStoryBeatDef* Beat = NewObject<UZorvStoryBeatDef>(Site.Registry);
    Beat->BeatId = Id;
    Beat->Trigger = Trigger;
    Beat->Message = FText::FromString(Message);
    Beat->SortOrder = SortOrder;
    Site.Registry->StoryBeats.push_back(Beat);
    return Beat;
}

// The act goes to the end of the list, so its index there is the order of adding and not the act
// number.
UZorvActDef* AddAct(FZorvTestSite& Site, int32 Act, float StartDepthM, const FString& Title)
{
    UZorvActDef* Def = NewObject<UZorvActDef>(Site.Registry);
    Def->Act = Act;
    Def->StartDepthM = StartDepthM;
    Def->Title = FText::FromString(Title);
    Site.Registry->Acts.push_back(Def);
    return Def;
}

FString Caption(int32 Characters)
{
    // The gap depends on the length of the caption and not on its words, so filler is enough.
    return FString(static_cast<size_t>(Characters), 'x');
}
} // namespace

TEST(ZorvStory, RadioGapsFollowTheBacklogAndTheCaptionLength)
{
    FZorvTestSite Site;
    Site.GS->bShiftReportOpen = true; // hold the clock
    Site.GS->RadioCooldown = 0.f;
    for (int32 Index = 0; Index < 5; ++Index)
    {
        Site.GS->QueueRadioLine(EZorvRadioSpeaker::Duruda, Caption(44));
    }
    Site.GS->QueueRadioLine(EZorvRadioSpeaker::Duruda, Caption(300));
    // An empty line is dropped: seven lines are offered, but only six gaps are expected and the
    // queue ends empty.
    Site.GS->QueueRadioLine(EZorvRadioSpeaker::Duruda, "");

    // Each step ticks exactly the last gap; the expected cooldown is the next gap.
    const float Gaps[] = {2.5f, 2.5f, 5.f, 5.f, 5.f, 11.f};
    float Wait = 0.01f;
    for (size_t Index = 0; Index < std::size(Gaps); ++Index)
    {
        Site.GS->Tick(Wait);
        ASSERT_EQ(Site.GS->RadioLog.size(), Index + 1);
        EXPECT_FLOAT_EQ(Site.GS->RadioCooldown, Gaps[Index]) << Index;
        // Stops 0.01 seconds short of the gap. The 0.02 second tick that follows then clearly
        // crosses it, so the test does not depend on floats meeting exactly.
        Site.GS->Tick(Gaps[Index] - 0.01f);
        EXPECT_EQ(Site.GS->RadioLog.size(), Index + 1) << "a line went on air before its gap ran out";
        Wait = 0.02f;
    }
    EXPECT_TRUE(Site.GS->RadioQueue.empty());
    EXPECT_EQ(Site.GS->RadioLog.front().Speaker, "DURUDA - SITE DISPATCH");
    EXPECT_FALSE(Site.GS->RadioLog.front().bUnknown);

    // A shortened run scales every gap.
    Site.GS->RadioGapScale = 0.25f;
    Site.GS->QueueRadioLine(EZorvRadioSpeaker::Band3, Caption(44), "Hum");
    Site.GS->Tick(11.f);
    // A quarter of the 5 seconds that a 44 character caption gets with nothing waiting.
    EXPECT_FLOAT_EQ(Site.GS->RadioCooldown, 1.25f);
    EXPECT_TRUE(Site.GS->RadioLog.back().bUnknown);
    EXPECT_EQ(Site.GS->RadioLog.back().Speaker, "BAND 3 - ???");
    EXPECT_EQ(Site.GS->RadioLog.back().BeatId, FName("Hum"));
}

TEST(ZorvStory, DepthBeatsFireAtTheirDepthOrArePassedSilently)
{
    struct FCase
    {
        float DeepestM;
        bool bQueued, bPlayed;
    };
    // The beat is set for 10 m and fires from exactly there. At 40 m it is still queued, but at 45
    // m it is too far behind: it is marked played without being heard.
    const FCase Cases[] = {{9.99f, false, false}, {10.f, true, false}, {40.f, true, false}, {45.f, false, true}};
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        AddBeat(Site, "Ten", EZorvBeatTrigger::Depth, "Ten metres on day {day}.")->DepthM = 10.f;
        Site.GS->DeepestM = C.DeepestM;
        Site.GS->TickStory();
        EXPECT_EQ(Site.GS->RadioQueue.size(), C.bQueued ? 1u : 0u) << C.DeepestM;
        EXPECT_EQ(Site.GS->IsUnlocked("Story.Ten"), C.bPlayed) << C.DeepestM;
        if (C.bQueued)
        {
            // The day placeholder is already filled in while the line waits in the queue.
            EXPECT_EQ(Site.GS->RadioQueue[0].Text, "Ten metres on day 1.");
            // Waiting in the queue, it is not queued twice; on air it is marked played.
            Site.GS->TickStory();
            EXPECT_EQ(Site.GS->RadioQueue.size(), 1u);
            // Clears the wait so that the next tick puts the line on air.
            Site.GS->RadioCooldown = 0.f;
            Site.GS->bShiftReportOpen = true;
            Site.GS->Tick(0.01f);
            EXPECT_TRUE(Site.GS->IsUnlocked("Story.Ten"));
            ASSERT_EQ(Site.GS->RadioLog.size(), 1u);
            EXPECT_EQ(Site.GS->RadioLog[0].BeatId, FName("Ten"));
            EXPECT_EQ(Site.GS->RadioLog[0].Speaker, "DAVOZEZU DISPATCH");
        }
    }
}

TEST(ZorvStory, ActRangesAndLegacyFlagsHoldBeatsBack)
{
    FZorvTestSite Site;
    AddBeat(Site, "Early", EZorvBeatTrigger::Always, "early")->MaxAct = 2;
    AddBeat(Site, "Late", EZorvBeatTrigger::Always, "late")->MinAct = 3;
    AddBeat(Site, "Renamed", EZorvBeatTrigger::Always, "renamed")->LegacyIds = {"OldName"};
    // The old name's unlock counts for the renamed beat, so a site that has heard it does not hear
    // it again. Early is held back by its highest act and Late is let through by its lowest, which
    // includes act 3 itself.
    Site.GS->GrantUnlock("Story.OldName");
    Site.GS->CurrentAct = 3;
    Site.GS->TickStory();
    ASSERT_EQ(Site.GS->RadioQueue.size(), 1u);
    EXPECT_EQ(Site.GS->RadioQueue[0].Text, "late");
}

TEST(ZorvStory, ShiftBeatsRotateWithTheDay)
{
    FZorvTestSite Site;
    AddBeat(Site, "MorningA", EZorvBeatTrigger::ShiftStart, "A");
    AddBeat(Site, "MorningB", EZorvBeatTrigger::ShiftStart, "B");
    // The two beats alternate by day: day 1 takes A, day 2 B, and day 3 starts over with A
    // although it was queued before.
    const char* Expected[] = {"A", "B", "A"};
    for (int32 Day = 1; Day <= 3; ++Day)
    {
        Site.GS->Day = Day;
        EXPECT_TRUE(Site.GS->QueueShiftBeat(EZorvBeatTrigger::ShiftStart));
        EXPECT_EQ(Site.GS->RadioQueue.back().Text, Expected[Day - 1]) << Day;
    }
    // No beat has this trigger, so nothing is queued and the call reports it.
    EXPECT_FALSE(Site.GS->QueueShiftBeat(EZorvBeatTrigger::ShiftEnd));
    Site.GS->TickStory();
    EXPECT_EQ(Site.GS->RadioQueue.size(), 3u) << "shift beats never fire from the story check";
}

TEST(ZorvStory, ActsAdvanceToTheDeepestStartThatHolds)
{
    FZorvTestSite Site;
    AddAct(Site, 1, 0.f, "Topsoil");
    AddAct(Site, 2, 15.f, "The Clay");
    AddAct(Site, 3, 40.f, "Dark Water");
    // Its start depth of 0 m is long passed, but the order it waits for is not done, so the
    // highest act number must not win.
    AddAct(Site, 4, 0.f, "Ordered")->StartAfterOrder = "NeverDone";
    Site.GS->DeepestM = 41.f;
    Site.GS->TickStory();
    EXPECT_EQ(Site.GS->CurrentAct, 3);
    EXPECT_TRUE(Site.Heard("ACT 3: Dark Water"));
    // Act 2 is skipped without its own announcement: 41 m lies past both starts, and only the act
    // reached is posted.
    EXPECT_EQ(Site.Messages.size(), 1u);
    EXPECT_GE(Site.GS->ActChangedAt, 0.0);

    Site.Registry->Acts[0]->Milestones = {{7.f, FText::FromString("Pump Room")}, {50.f, FText::FromString("Sump")}};
    Site.Registry->Acts[2]->Milestones = {{45.f, FText::FromString("Gallery")}};
    // At 41 m the 7 m milestone is behind, and 45 m comes before 50 m. Past the last one, at 60 m,
    // the text is empty.
    EXPECT_EQ(Site.GS->NextMilestoneText(), "Next: 45 m - Gallery");
    Site.GS->DeepestM = 60.f;
    EXPECT_EQ(Site.GS->NextMilestoneText(), "");
}
