// Frankie's mode script run against a made-up world in quarter-second frames: a whole gift
// visit with its timings, the standoff at the dumpster, a worker's thanks while he walks, and
// what he does when he cannot get on, seen and unseen.

#include "Zorvane/Critters/ZorvFrankieModeScript.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace
{
using EMode = EZorvFrankieMode;
using ECue = EZorvFrankieCue;

// What a visit left behind, as pairs of time and event in the order they came, so a whole visit
// can be compared with a written list in one check.
struct FRun
{
    TArray<std::pair<double, EMode>> Modes;
    TArray<std::pair<double, ECue>> Cues;
};

// Steps the script from Now = 0.25 until he goes away or 30 s pass; World gives the senses.
FRun RunVisit(FZorvFrankieModeScript& Script, const std::function<FZorvFrankieSenses(EMode, double)>& World)
{
    FRun Out;
    // The starting mode is entered at time 0, so the list is never empty and back() below is valid
    // from the first frame.
    Out.Modes.push_back({0.0, Script.GetMode()});
    // 120 frames of 0.25 s are the 30 s limit, which also ends a visit in which he never goes
    // away.
    for (int32 K = 1; K <= 120; ++K)
    {
        // Quarter seconds are exact in binary, which is why the tests can compare these times with
        // == and need no tolerance.
        const double Now = K * 0.25;
        // The senses are asked for with the mode he had before this step, so a world that answers
        // by mode sees a change one frame later.
        const TArray<ECue> Cues = Script.Step(Now, 0.25f, World(Script.GetMode(), Now));
        for (ECue Cue : Cues)
        {
            Out.Cues.push_back({Now, Cue});
        }
        // Compared once a frame after the step: if a step changed mode twice, only the last would
        // be listed.
        if (Script.GetMode() != Out.Modes.back().second)
        {
            Out.Modes.push_back({Now, Script.GetMode()});
        }
        // GoAway ends the run only as the last cue of its frame. The mode was noted above, so a
        // change in that same frame is kept.
        if (!Cues.empty() && Cues.back() == ECue::GoAway)
        {
            break;
        }
    }
    return Out;
}

TEST(ZorvFrankieModeScript, GiftVisitRunsItsTimings)
{
    FZorvFrankieModeScript Script;
    Script.SetMode(EMode::Arrive, 0.0, 0.f);
    // He reaches the drop spot at 2 s; the crew looks away at 10 s, while he walks off.
    const FRun R = RunVisit(Script, [](EMode Mode, double Now) {
        FZorvFrankieSenses S;
        // Tied to Arrive, so that he does not count as arrived again in the later modes.
        S.bArrived = Mode == EMode::Arrive && Now >= 2.0;
        S.bSeen = Now < 10.0;
        return S;
    });
    // Greet lasts 2.25 s, Gift 1.5 s and Gnaw 3.25 s here. Times are those of frames: a limit that
    // falls between two frames shows at the later one.
    const TArray<std::pair<double, EMode>> Modes = {
        {0.0, EMode::Arrive}, {2.0, EMode::Greet}, {4.25, EMode::Gift}, {5.75, EMode::Gnaw}, {9.0, EMode::Leave}};
    EXPECT_EQ(R.Modes, Modes);
    // Gnaws come 1.5 s apart; the next would fall at 9.0, when he already leaves. He goes away 2 s
    // into Leave, a second after the crew looked away.
    const TArray<std::pair<double, ECue>> Cues = {{2.5, ECue::TailSlap},    {3.25, ECue::Sorry}, {3.25, ECue::Greeting},
                                                  {5.0, ECue::DeliverGift}, {6.0, ECue::Gnaw},   {7.5, ECue::Gnaw},
                                                  {11.0, ECue::GoAway}};
    EXPECT_EQ(R.Cues, Cues);
    EXPECT_EQ(Script.GetGreetingCount(), 1);
}

TEST(ZorvFrankieModeScript, StandoffTakesTheLootThenDelivers)
{
    for (const bool bGotLoot : {true, false})
    {
        FZorvFrankieModeScript Script;
        Script.SetMode(EMode::ToDumpster, 0.0, 0.f);
        const FRun R = RunVisit(Script, [&](EMode Mode, double Now) {
            FZorvFrankieSenses S;
            S.bArrived = Mode == EMode::ToDumpster && Now >= 1.0;
            // True from the 4.75 frame on, just after the TakeLoot cue at 4.5, as if the cue had
            // put the loot in his mouth.
            S.bCarrying = bGotLoot && Now > 4.5;
            return S;
        });
        // Guards the indexing below, which would read past the end if he had changed mode fewer
        // than twice.
        ASSERT_GE(R.Modes.size(), 3u);
        EXPECT_EQ(R.Modes[1], std::make_pair(1.0, EMode::Standoff));
        EXPECT_EQ(R.Modes[2], std::make_pair(5.25, bGotLoot ? EMode::Deliver : EMode::Leave));
        // The same list with and without loot: the outcome changes only where he goes at 5.25.
        // Neither run has a GoAway, so both last the full 30 s and must stay silent after 4.5.
        const TArray<std::pair<double, ECue>> Cues = {{1.0, ECue::StandoffCheck}, {1.5, ECue::TailSlap},
                                                      {2.25, ECue::Sorry},        {2.25, ECue::StandoffLine},
                                                      {4.0, ECue::ClunkLid},      {4.5, ECue::TakeLoot}};
        EXPECT_EQ(R.Cues, Cues);
    }
}

TEST(ZorvFrankieModeScript, ThanksWhileWalkingTurnsHimWithoutASorry)
{
    FZorvFrankieModeScript Script;
    Script.SetMode(EMode::Gift, 0.0, 1.4f);
    EXPECT_FALSE(Script.Interrupt(0.5)); // busy with the gift: a line, no turn
    EXPECT_EQ(Script.GetMode(), EMode::Gift);

    Script.SetMode(EMode::Leave, 0.0, 0.f);
    // Read after SetMode, so that only the changes made by the thanks are counted.
    const uint8 Seq = Script.GetModeSeq();
    ASSERT_TRUE(Script.Interrupt(0.0));
    EXPECT_EQ(Script.GetAfterGreet(), EMode::Leave);
    const FRun R = RunVisit(Script, [](EMode, double) { return FZorvFrankieSenses{}; });
    // Interrupt has already switched him, so the run opens in Greet. It lasts the usual 2.25 s and
    // then returns to the mode he was taken from.
    const TArray<std::pair<double, EMode>> Modes = {{0.0, EMode::Greet}, {2.25, EMode::Leave}};
    EXPECT_EQ(R.Modes, Modes);
    const TArray<std::pair<double, ECue>> Cues = {{0.5, ECue::TailSlap}};
    EXPECT_EQ(R.Cues, Cues);
    EXPECT_EQ(Script.GetGreetingCount(), 0);
    // Two changes, into Greet and back to Leave. The cast keeps the difference right when the
    // 8-bit counter wraps: from 255 to 1 is -254 as an int, but 2 as uint8.
    EXPECT_EQ(static_cast<uint8>(Script.GetModeSeq() - Seq), 2);
}

TEST(ZorvFrankieModeScript, StuckHeShortcutsUnseenAndSaysSoWhenSeen)
{
    struct FCase
    {
        EMode Mode;
        double Now;
        float Stuck, DropDistance;
        bool bSeen;
        TArray<ECue> Expected;
    };
    // Every mode starts at 0, so Now is also the time spent in it. The rows bracket the limits:
    // ToDumpster is quiet at 24 s and cuts short at 26, while Deliver at 20 s does so from 800 cm
    // away but not from 600. An empty list means he must give no cue at all.
    const FCase Cases[] = {
        {EMode::Arrive, 5.0, 2.f, 0.f, false, {}},
        {EMode::Arrive, 5.0, 4.f, 0.f, true, {}},
        {EMode::Arrive, 5.0, 7.f, 0.f, true, {ECue::BoxedIn}},
        {EMode::Arrive, 5.0, 4.f, 0.f, false, {ECue::Shortcut}},
        {EMode::Arrive, 46.0, 0.f, 0.f, false, {ECue::Shortcut}},
        {EMode::ToDumpster, 26.0, 0.f, 0.f, false, {ECue::Shortcut}},
        {EMode::ToDumpster, 24.0, 0.f, 0.f, false, {}},
        {EMode::Deliver, 20.0, 0.f, 600.f, false, {}},
        {EMode::Deliver, 20.0, 0.f, 800.f, false, {ECue::Shortcut}},
        {EMode::Deliver, 9.0, 0.f, 5000.f, false, {}},
        {EMode::Deliver, 41.0, 0.f, 100.f, false, {ECue::Shortcut}},
        {EMode::Deliver, 5.0, 4.f, 100.f, false, {ECue::Shortcut}},
    };
    for (const FCase& C : Cases)
    {
        FZorvFrankieModeScript Script;
        Script.SetMode(C.Mode, 0.0, 0.f);
        FZorvFrankieSenses S;
        S.StuckSeconds = C.Stuck;
        S.DropSpotDistance = C.DropDistance;
        S.bSeen = C.bSeen;
        EXPECT_EQ(Script.Step(C.Now, 0.25f, S), C.Expected) << static_cast<int>(C.Mode) << " at " << C.Now;
        // A shortcut or a complaint is only a cue; the mode stays as it was.
        EXPECT_EQ(Script.GetMode(), C.Mode);
    }
    FZorvFrankieModeScript Script;
    // Emerge goes on to the mode stored here once he has arrived, so he can come out straight into
    // the walk to the dumpster.
    Script.SetAfterEmerge(EMode::ToDumpster);
    Script.SetMode(EMode::Emerge, 0.0, 0.f);
    FZorvFrankieSenses Out;
    Out.bArrived = true;
    Script.Step(1.0, 0.25f, Out);
    EXPECT_EQ(Script.GetMode(), EMode::ToDumpster);
}
} // namespace
