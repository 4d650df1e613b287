#include "Engine/Physics/ContactShareChooser.h"

#include <gtest/gtest.h>

namespace
{
/// Runs Steps steps of 1000 pairs, each way costing what Cost says at that step (seconds a
/// pair), and returns how many of them were shared out.
template <typename FCost>
int32 SharedSteps(FContactShareChooser& Chooser, int32 Steps, FCost&& Cost)
{
    int32 Shared = 0;
    for (int32 Step = 0; Step < Steps; ++Step)
    {
        const bool bShare = Chooser.ShouldShare();
        Shared += bShare ? 1 : 0;
        Chooser.Report(bShare, 1000.0 * Cost(bShare, Step), 1000);
    }
    return Shared;
}
} // namespace

TEST(ContactShareChooser, TriesBothWaysThenKeepsTheCheaperAndLooksAtTheOtherNowAndThen)
{
    // Sharing first, then alone once; then the cheaper way, the other one step in 120.
    struct FCase
    {
        const char* Name;
        double SharedCost, AloneCost;
        int32 Expected;
    };
    const FCase Cases[] = {
        {"sharing is cheaper", 0.2e-6, 0.4e-6, 1 + 598 - 4},
        {"alone is cheaper", 3e-6, 0.4e-6, 1 + 4},
    };
    for (const FCase& Case : Cases)
    {
        FContactShareChooser Chooser;
        EXPECT_EQ(SharedSteps(Chooser, 600, [&](bool bShared, int32) { return bShared ? Case.SharedCost : Case.AloneCost; }), Case.Expected)
            << Case.Name;
    }
}

TEST(ContactShareChooser, AMachineThatGetsBusyStopsTheSharingWithinAFewStepsAndAQuietOneStartsItAgain)
{
    // Sharing costs half of running alone until step 300, when the workers start to be held up
    // (ten times the cost), and from step 900 it is cheap again.
    FContactShareChooser Chooser;
    const auto Cost = [](bool bShared, int32 Step) { return bShared ? (Step >= 300 && Step < 900 ? 4e-6 : 0.2e-6) : 0.4e-6; };
    EXPECT_GE(SharedSteps(Chooser, 300, Cost), 290);
    // Busy: a few more shared steps while the mean catches up, then one in 120.
    const int32 WhileBusy = SharedSteps(Chooser, 600, [&](bool bShared, int32 Step) { return Cost(bShared, Step + 300); });
    EXPECT_GE(WhileBusy, 1);
    EXPECT_LE(WhileBusy, 12);
    EXPECT_GT(Chooser.GetSecondsPerPair(true), Chooser.GetSecondsPerPair(false));
    // Quiet again: the next look at sharing finds it cheap and it is kept.
    EXPECT_GE(SharedSteps(Chooser, 600, [&](bool bShared, int32 Step) { return Cost(bShared, Step + 900); }), 450);
}
