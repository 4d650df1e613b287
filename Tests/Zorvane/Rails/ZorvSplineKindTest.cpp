/*
 * Pins the default line rules and what each kind does with them and with a tool. The values are
 * written out as numbers, so a changed default shows up here before it alters the length, slope or
 * price of laid track.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Rails/ZorvLineRules.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Processing/ZorvBeltKind.h"

#include <gtest/gtest.h>

TEST(ZorvSplineKind, AFreshRecordIsAPlainTwoWayLineAndTheBaseKindDoesNothing)
{
    const FZorvLineRules Plain;
    EXPECT_EQ(Plain.MinLengthCm, 150.f);
    EXPECT_EQ(Plain.MaxLengthCm, 4000.f);
    EXPECT_EQ(Plain.MinRadiusCm, 400.f);
    EXPECT_EQ(Plain.MaxGradeDeg, 30.f);
    EXPECT_EQ(Plain.CostPerMetreCents, 400);
    EXPECT_EQ(Plain.KnotSpacingCm, 200.f);
    EXPECT_EQ(Plain.EndClearanceCm, 150.f);
    EXPECT_EQ(Plain.MergeDropCm, 35.f);
    EXPECT_EQ(Plain.BranchOffsetCm, 65.f);
    EXPECT_EQ(Plain.BranchDropCm, 30.f);
    EXPECT_FALSE(Plain.bOnLegs);
    EXPECT_FALSE(Plain.bOneWay);
    // One check for three fields: the sum is zero when all of them are, provided none is negative.
    EXPECT_EQ(Plain.DeckHeightCm + Plain.MaxLegCm + Plain.MaxSpanCm, 0.f);

    FZorvTestSite Site;
    UZorvToolDef* Rail = Site.AddTool("Rail");
    UZorvSplineKind* Base = NewObject<UZorvSplineKind>();
    FZorvLineRules Rules;
    // 7 differs from the default 150, so a base kind that reset the record would be noticed.
    Rules.MinLengthCm = 7.f;
    Base->GetRules(Rail, Rules);
    EXPECT_EQ(Rules.MinLengthCm, 7.f) << "the base changes nothing in the record";
    // An arbitrary mark: a refused upgrade must leave the caller's cost untouched.
    int64 Cost = 5;
    FText Why;
    EXPECT_FALSE(Base->AcceptsTool(Rail));
    EXPECT_EQ(Base->GetSegmentClass(), nullptr);
    EXPECT_EQ(Base->GetSegmentClassFor(Rail), nullptr);
    // Unlike the refusals around it, this default is a yes, so a kind that must not be cut at a
    // branch has to override it.
    EXPECT_TRUE(Base->SplitsAtBranch());
    EXPECT_EQ(Base->GetPieceMesh(), nullptr);
    EXPECT_FALSE(Base->CanUpgradeInPlace(nullptr, Rail, Cost));
    EXPECT_EQ(Cost, 5);
    EXPECT_FALSE(Base->UpgradeInPlace(nullptr, Rail, nullptr, Why));
    EXPECT_EQ(Base->MakeJoint(Site.World, FVector::ZeroVector, Rail, nullptr, 0.f, nullptr, false), nullptr);
}

TEST(ZorvSplineKind, TheTrackKindTakesTheTrackKitAndResetsItsRules)
{
    FZorvTestSite Site;
    UZorvTrackKind* Track = NewObject<UZorvTrackKind>();
    EXPECT_TRUE(Track->AcceptsTool(Site.AddTool("Rail")));
    EXPECT_FALSE(Track->AcceptsTool(Site.AddTool("Conveyor")));
    EXPECT_FALSE(Track->AcceptsTool(nullptr));
    EXPECT_FALSE(NewObject<UZorvBeltKind>()->AcceptsTool(Site.AddTool("Rail")));
    // The segment class does not depend on the kit, so a null tool still gives a rail.
    EXPECT_EQ(Track->GetSegmentClassFor(nullptr), AZorvRail::StaticClass());
    FZorvLineRules Rules;
    // A leftover from another kind, as when one record is reused; GetRules must overwrite it.
    Rules.MaxLengthCm = 1.f;
    Track->GetRules(nullptr, Rules);
    EXPECT_EQ(Rules.MaxLengthCm, 4000.f) << "reset to the defaults first";
    EXPECT_EQ(Rules.Noun.ToString(), "track");
    EXPECT_EQ(Rules.Title, "TRACK KIT  -  $4 a metre, billed as you lay it");
    EXPECT_EQ(Rules.SteepAdvice.ToString(), "dig a gentler ramp");
    EXPECT_EQ(Rules.BranchHint, "branch off this track (a switch goes in)");
    EXPECT_EQ(Rules.CostPerMetreCents, 400);
}
