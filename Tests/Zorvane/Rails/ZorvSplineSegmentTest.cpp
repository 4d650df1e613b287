#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

#include <gtest/gtest.h>

namespace
{
// A worker that only listens.
class FListeningWorker : public IZorvWorker
{
public:
    UZorvInventoryComponent* GetHotbar() const override { return nullptr; }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }
    TArray<FString> Lines;
};

template <typename T = AZorvSplineSegment> T* Spawn(FZorvTestSite& Site, const FVector& At, float Yaw = 0.f)
{
    return Site.World->SpawnActor<T>(T::StaticClass(), FTransform(FRotator(0.0, Yaw, 0.0), At));
}
} // namespace

TEST(ZorvSplineSegment, AStraightTwoMetreSegmentHasThirteenSamplesAndItsSettingsText)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvSplineSegment* Segment = Spawn(Site, FVector(100, 50, 0));
    // Placed without knots, a segment lays its default straight 2 m.
    ASSERT_EQ(Segment->Knots.size(), 2u);
    ASSERT_EQ(Segment->SampleDistances.size(), 13u);
    ASSERT_EQ(Segment->SampleParams.size(), 13u);
    EXPECT_NEAR(Segment->GetLength(), 200.f, 1e-3f);
    // A Hermite span whose tangents equal its chord runs at an even speed: 12 even chords.
    for (size_t K = 0; K < 13; ++K)
    {
        EXPECT_NEAR(Segment->SampleDistances[K], 200.f * float(K) / 12.f, 1e-3f) << K;
        EXPECT_NEAR(Segment->SampleParams[K], float(K) / 12.f, 1e-6f) << K;
    }
    TArray<float> KnotDistances;
    Segment->GetKnotDistances(KnotDistances);
    ASSERT_EQ(KnotDistances.size(), 2u);
    EXPECT_EQ(KnotDistances[0], 0.f);
    EXPECT_NEAR(KnotDistances[1], 200.f, 1e-3f);
    EXPECT_EQ(Segment->CaptureSettings(), "cpm=400;tk=0.0,0.0,0.0,200.0,0.0,0.0|200.0,0.0,0.0,200.0,0.0,0.0");

    // Parameters at distances: none before the start, the last knot at and past the end.
    struct FCase
    {
        float Distance, Param;
    };
    for (const FCase& Case : {FCase{0.f, 0.f}, FCase{-30.f, 0.f}, FCase{50.f, 0.25f}, FCase{200.f, 1.f}, FCase{900.f, 1.f}})
    {
        EXPECT_NEAR(Segment->GetParamAtDistance(Case.Distance), Case.Param, 1e-5f) << Case.Distance;
    }
    EXPECT_NEAR(Segment->GetLocationAtDistance(50.f).X, 150.0, 1e-3);
    EXPECT_NEAR(Segment->GetLocationAtDistance(50.f).Y, 50.0, 1e-3);
    float Along = -1.f;
    // The nearest sample (83.3 cm along) and then 17 points over its two neighbouring
    // intervals, 2.08 cm apart: the best of them lies 79.17 cm along, 0.83 cm short of 80.
    EXPECT_NEAR(Segment->FindClosestDistance(FVector(180, 90, 0), Along), 40.00868f, 1e-4f);
    EXPECT_NEAR(Along, 79.16667f, 1e-3f);
    EXPECT_NEAR(Segment->MinTurnRadius(), 1e9f, 1.f) << "a straight line never curves";
}

TEST(ZorvSplineSegment, QueriesAreDefinedWithoutKnotsAndAZeroSpanNeverDividesByZero)
{
    FZorvTestSite Site;
    AZorvSplineSegment* Empty = Spawn(Site, FVector(0, 0, 0));
    ASSERT_TRUE(Empty->Knots.empty()) << "the world has not begun play";
    float Along = 5.f;
    EXPECT_EQ(Empty->GetLength(), 0.f);
    EXPECT_EQ(Empty->GetParamAtDistance(10.f), 0.f);
    EXPECT_EQ(Empty->FindClosestDistance(FVector(1, 2, 3), Along), 3.4028235e38f);
    EXPECT_EQ(Along, 0.f);
    EXPECT_EQ(Empty->GetLocalTangentAtParam(0.5f), FVector(1, 0, 0));
    TArray<FZorvLineEnd> Ends;
    Empty->GetFreeEnds(Ends, nullptr);
    EXPECT_TRUE(Ends.empty());

    // Three knots, the last two in one place: the second span adds nothing, and a distance
    // inside the first span still finds its parameter.
    Empty->Knots = {{FVector(0, 0, 0), FVector(100, 0, 0)}, {FVector(100, 0, 0), FVector(0, 0, 0)}, {FVector(100, 0, 0), FVector(0, 0, 0)}};
    Empty->OnRep_Knots();
    ASSERT_EQ(Empty->SampleDistances.size(), 25u);
    EXPECT_EQ(Empty->SampleDistances[12], Empty->SampleDistances[24]);
    EXPECT_EQ(Empty->GetParamAtDistance(Empty->GetLength()), 2.f);
    const float Mid = Empty->GetParamAtDistance(Empty->GetLength() * 0.5f);
    EXPECT_GT(Mid, 0.f);
    EXPECT_LT(Mid, 1.f);
}

TEST(ZorvSplineSegment, EndsWithin29CmLinkAndAt30CmStayFree)
{
    struct FCase
    {
        double Gap;
        bool bLinked;
    };
    for (const FCase& Case : {FCase{29.0, true}, FCase{30.0, false}})
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        AZorvRail* First = Spawn<AZorvRail>(Site, FVector(0, 0, 0));
        AZorvRail* Second = Spawn<AZorvRail>(Site, FVector(200.0 + Case.Gap, 0, 0));
        TArray<FZorvLineLink> Links;
        First->GetLinksAtEnd(true, Links);
        TArray<FZorvLineEnd> Ends;
        First->GetFreeEnds(Ends, nullptr);
        ASSERT_EQ(Links.size(), Case.bLinked ? 1u : 0u) << Case.Gap;
        if (Case.bLinked)
        {
            EXPECT_EQ(Links[0].Segment.Get(), Second);
            EXPECT_FALSE(Links[0].bAtEnd);
        }
        // The start is always free; the end only without the neighbour.
        ASSERT_EQ(Ends.size(), Case.bLinked ? 1u : 2u) << Case.Gap;
        EXPECT_FALSE(Ends[0].bAtEnd);
        EXPECT_NEAR(Ends[0].Dir.X, -1.0, 1e-6) << "an end's direction points out of the line";
        // A plain segment is not a rail: it never links to one.
        AZorvSplineSegment* Plain = Spawn(Site, FVector(-229, 0, 0));
        Plain->GetLinksAtEnd(true, Links);
        EXPECT_TRUE(Links.empty());
    }
}

TEST(ZorvSplineSegment, TakeUpRefundsTheValueAndShowsWholeDollars)
{
    struct FCase
    {
        float Length;
        int64 CentsPerMetre, Value;
        const char* Message;
    };
    for (const FCase& Case : {FCase{250.f, 400, 1000, "Took it up: $10 refunded."}, FCase{100.f, 1999, 1999, "Took it up: $19 refunded."}})
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        Site.GS->BalanceCents = 500;
        AZorvSplineSegment* Segment = Spawn(Site, FVector(0, 0, 0));
        Segment->CostPerMetreCents = Case.CentsPerMetre;
        Segment->MakeStraight(Case.Length);
        EXPECT_EQ(Segment->GetValueCents(), Case.Value);
        FListeningWorker Worker;
        FText Why;
        ASSERT_TRUE(Segment->TakeUp(nullptr, &Worker, Why));
        EXPECT_TRUE(Segment->IsActorBeingDestroyed());
        EXPECT_EQ(Site.GS->BalanceCents, 500 + Case.Value);
        ASSERT_EQ(Worker.Lines.size(), 1u);
        EXPECT_EQ(Worker.Lines[0], Case.Message);
    }
}

TEST(ZorvSplineSegment, SettingsTextRestoresKnotsAndPriceAndIgnoresBrokenText)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvSplineSegment* Laid = Spawn(Site, FVector(300, -40, 12), 30.f);
    // World knots land in the local frame rounded to one decimal.
    Laid->SetKnotsWorld({FVector(300, -40, 12), FVector(300.0 + 173.205, 60, 12), FVector(500, 200, 40)},
                        {FVector(173.205, 100, 0), FVector(150, 150, 10)});
    ASSERT_EQ(Laid->Knots.size(), 3u);
    EXPECT_EQ(Laid->Knots[0].P, FVector(0, 0, 0));
    EXPECT_NEAR(Laid->Knots[1].P.X, 200.0, 1e-4);
    EXPECT_NEAR(Laid->Knots[1].P.Y, 0.0, 1e-4);
    // A missing tangent is (1, 0, 0) in the world: (0.866, -0.5, 0) locally, kept as 0.9, -0.5.
    EXPECT_NEAR(Laid->Knots[2].T.X, 0.9, 1e-6);
    EXPECT_NEAR(Laid->Knots[2].T.Y, -0.5, 1e-6);
    Laid->CostPerMetreCents = 650;
    const FString Text = Laid->CaptureSettings();

    AZorvSplineSegment* Loaded = Spawn(Site, FVector(300, -40, 12), 30.f);
    TMap<FString, FString> Settings;
    Settings["cpm"] = "650";
    Settings["tk"] = Text.substr(Text.find("tk=") + 3);
    Loaded->ApplyLineSettings(Settings);
    EXPECT_EQ(Loaded->CostPerMetreCents, 650);
    EXPECT_EQ(Loaded->CaptureSettings(), Text);
    ASSERT_EQ(Loaded->Knots.size(), 3u);
    for (size_t K = 0; K < 3; ++K)
    {
        EXPECT_NEAR(FVector::Dist(Loaded->Knots[K].P, Laid->Knots[K].P), 0.0, 1e-4) << K;
        EXPECT_NEAR(FVector::Dist(Loaded->Knots[K].T, Laid->Knots[K].T), 0.0, 1e-4) << K;
    }

    // One well-formed knot is not a line: the knots stay as they were.
    Settings["tk"] = "1,2,3,4,5,6|7,8,9|";
    EXPECT_FALSE(Loaded->ApplyLineSettings(Settings));
    EXPECT_EQ(Loaded->CaptureSettings(), Text);
    // Nor is a knot that is no number.
    Settings["tk"] = "1,2,3,4,5,6|nan,8,9,1,0,0";
    EXPECT_FALSE(Loaded->ApplyLineSettings(Settings));
    EXPECT_EQ(Loaded->CaptureSettings(), Text);
}
