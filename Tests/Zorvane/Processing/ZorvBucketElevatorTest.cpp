/*
 * Sets up bucket elevators in small rail sites and checks their fitting, their chain and what they
 * carry. Material enters the boot through AddBulk, rides up in the chain's buckets and is tipped
 * into whatever container stands at the head. Litres that find no room there stay in their bucket
 * and hold the chain. The kit has to be set before an elevator finishes spawning, because the
 * fitting reads its lift and rate. Time passes only through the site's Step, so checks without it
 * see the elevator at rest.
 */
#include "Zorvane/Processing/ZorvBucketElevator.h"

#include "Engine/Object/Class.h"
#include "ZorvLiftTestSite.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"

#include <gtest/gtest.h>

namespace
{
/// A container that takes at most RoomLitres in all.
class AZorvElevatorTestBin : public AActor, public IZorvBulkContainer
{
    ZCLASS(AZorvElevatorTestBin, AActor, Zorvane)
public:
    AZorvElevatorTestBin() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
    // Takes what fits and returns that amount, which tells the giver how much it still holds.
    // RoomLitres is the room left, so a test can reopen a full bin by raising it.
    float AddBulk(UZorvResourceDef*, float Litres, IZorvWorker*) override
    {
        const float Taken = std::min(Litres, RoomLitres);
        RoomLitres -= Taken;
        HeldLitres += Taken;
        return Taken;
    }
    // True for any room at all, even less than one bucket, so a bucket can be tipped in part.
    bool CanAcceptBulk(UZorvResourceDef*) const override { return RoomLitres > 0.f; }
    float RoomLitres = 1e9f;
    float HeldLitres = 0.f;
};

/// An elevator of the kit put down at At, already fitted (its BeginPlay fits it).
AZorvBucketElevator* Elevator(FRailSite& Site, UZorvToolDef* Kit, const FVector& At = FVector::ZeroVector)
{
    // Spawning is deferred so that SourceTool is in place when BeginPlay fits the elevator.
    AZorvBucketElevator* E = Site.World->SpawnActorDeferred<AZorvBucketElevator>(AZorvBucketElevator::StaticClass(), FTransform(At));
    E->SourceTool = Kit;
    E->FinishSpawning(FTransform(At));
    return E;
}

UZorvToolDef* Kit(FRailSite& Site, float MaxLiftCm, float Rate = 15.f)
{
    UZorvToolDef* K = Site.AddTool(FName("ElevatorYellow"));
    K->BeltMaxLiftCm = MaxLiftCm;
    K->BeltLitresPerSec = Rate;
    K->Tier = 1;
    return K;
}
} // namespace

ZCLASS_IMPL(AZorvElevatorTestBin)

TEST(ZorvBucketElevator, SectionsKeepToTheKitsLiftAndSetTheChain)
{
    FRailSite Site;
    AZorvBucketElevator* E = Elevator(Site, Kit(Site, 1000.f));
    // A section is 200 cm high, so 1000 cm of lift allow five.
    EXPECT_EQ(E->GetMaxSections(), 5);
    struct FCase
    {
        int32 Asked, Sections, PerSide;
        float LoopCm;
    };
    // Requests are held between 1 and the kit's maximum: 9 becomes 5 and 0 becomes 1. A side holds
    // 5 x sections - 2 buckets, and the loop is both sides at 40 cm a bucket, so two sections give
    // 2 x 8 x 40 = 640 cm.
    for (const FCase& Case : {FCase{9, 5, 23, 1840.f}, FCase{0, 1, 3, 240.f}, FCase{2, 2, 8, 640.f}})
    {
        E->SetNumSections(Case.Asked);
        EXPECT_EQ(E->NumSections, Case.Sections) << Case.Asked;
        EXPECT_EQ(AZorvBucketElevator::BucketsPerSide(E->NumSections), Case.PerSide);
        // The fill array covers both sides and has to be resized with the sections.
        EXPECT_EQ(E->BucketFill.size(), size_t(2 * Case.PerSide));
        EXPECT_FLOAT_EQ(E->GetLoopCm(), Case.LoopCm);
    }
    EXPECT_EQ(2 * AZorvBucketElevator::BucketsPerSide(10), 96);
    // 15 litres a second run the chain at 80 cm/s: a 40 cm step, one 7.5 litre bucket, every 0.5 s.
    struct FRate
    {
        float Rate, Speed;
    };
    for (const FRate& R : {FRate{15.f, 80.f}, FRate{30.f, 160.f}})
    {
        FRailSite Other;
        EXPECT_FLOAT_EQ(Elevator(Other, Kit(Other, 2000.f, R.Rate))->GetChainSpeedCmPerSec(), R.Speed);
    }
}

TEST(ZorvBucketElevator, ALedgeBehindItGivesItsSections)
{
    // One section's spout is at 155 cm, too low for a 200 cm ledge, so two are fitted. At 250 cm a
    // third is added although two would put the spout at 355, so the fit keeps some clearance
    // above the ledge. With no ledge the minimum of one stays.
    struct FCase
    {
        double LedgeCm;
        int32 Sections;
    };
    for (const FCase& Case : {FCase{200.0, 2}, FCase{250.0, 3}, FCase{0.0, 1}})
    {
        FRailSite Site;
        if (Case.LedgeCm > 0.0)
        {
            // The step's face 50 cm behind the elevator, its top LedgeCm up.
            Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(-50.0 - AZorvTestGroundSlab::HalfWidthCm, 0, Case.LedgeCm - AZorvTestGroundSlab::HalfThicknessCm),
                                                        FRotator());
        }
        // Put down 30 cm up on purpose, to show that fitting also lowers it to the floor.
        AZorvBucketElevator* E = Elevator(Site, Kit(Site, 2000.f), FVector(0, 0, 30));
        EXPECT_EQ(E->NumSections, Case.Sections) << Case.LedgeCm;
        EXPECT_NEAR(E->GetActorLocation().Z, 0.0, 1.0) << "it stands on the floor";
        EXPECT_NEAR(E->GetSpoutLocation().Z, 200.0 * Case.Sections - 45.0, 1.0);
    }
}

TEST(ZorvBucketElevator, AHeadThatTakesPartOfABucketBlocksTheChainAndLosesNothing)
{
    FRailSite Site;
    ZorvLiftTest::Generator(Site, FVector(300, 300, 0));
    AZorvBucketElevator* E = Elevator(Site, Kit(Site, 2000.f));
    ASSERT_EQ(E->NumSections, 1);
    AZorvElevatorTestBin* Bin = Site.World->SpawnActor<AZorvElevatorTestBin>(AZorvElevatorTestBin::StaticClass(), FTransform(FVector(-95, 0, 0)));
    // Less than one 7.5 litre bucket, so the first tip can only be partial.
    Bin->RoomLitres = 3.f;
    UZorvResourceDef* Soil = Site.AddResource(FName("Soil"));
    EXPECT_FLOAT_EQ(E->AddBulk(Soil, 7.5f, nullptr), 7.5f);
    // Four seconds at 80 cm/s would be 320 cm, more than the 240 cm loop of one section, so the
    // loaded bucket has time to reach the head.
    Site.Step(4.0);
    ASSERT_TRUE(E->bPowered);
    EXPECT_TRUE(E->bBlocked);
    EXPECT_FLOAT_EQ(Bin->HeldLitres, 3.f);
    EXPECT_FLOAT_EQ(E->LitresLifted, 3.f);
    EXPECT_NEAR(E->GetLitresInBuckets(), 4.5f, 1e-4f);
    // A bucket's fill is stored as a byte, with 255 for a full 7.5 litres: 4.5 / 7.5 x 255 = 153.
    EXPECT_NE(std::find(E->BucketFill.begin(), E->BucketFill.end(), uint8(153)), E->BucketFill.end()) << "4.5 litres are fill byte 153";
    EXPECT_NE(E->GetBulkDescription().ToString().find("BLOCKED - nothing at the head has room"), FString::npos);
    EXPECT_FALSE(E->CanPickUp(nullptr)) << "its buckets still hold material";
    const float Chain = E->ChainCm;
    Site.Step(1.0);
    EXPECT_EQ(E->ChainCm, Chain) << "the chain stands while blocked";
    Bin->RoomLitres = 100.f;
    // No reset is needed: once the bin has room, the held 4.5 litres follow the first 3 and the
    // chain is free again.
    Site.Step(1.0);
    EXPECT_FALSE(E->bBlocked);
    EXPECT_FLOAT_EQ(Bin->HeldLitres, 7.5f);
    EXPECT_TRUE(E->CanPickUp(nullptr));
}

TEST(ZorvBucketElevator, TheSettingsTextKeepsSectionsLiftedAndBootWithWhatRidesInTheBuckets)
{
    FString Saved;
    {
        FRailSite Site;
        AZorvBucketElevator* E = Elevator(Site, Kit(Site, 2000.f));
        E->SetNumSections(3);
        UZorvResourceDef* Soil = Site.AddResource(FName("Soil"));
        E->AddBulk(Soil, 47.5f, nullptr);
        // Loaded by hand, without a Step, so exactly one bucket of 7.5 litres leaves the boot and
        // the chain stays put.
        E->LoadBucket(0);
        E->LitresLifted = 12.f;
        EXPECT_FLOAT_EQ(E->GetBootLitres(), 40.f);
        Saved = E->CaptureSettings();
        // The saved boot is 40 + 7.5 litres: what rides in the buckets is counted back in, or it
        // would be lost on saving.
        EXPECT_NE(Saved.find("sections=3;lifted=12.0;boot=Soil:47.50"), FString::npos) << Saved;
    }
    FRailSite Site;
    // Soil has to be known to the new site before the settings are applied, since ids that it
    // cannot find are dropped.
    Site.AddResource(FName("Soil"));
    AZorvBucketElevator* E = Elevator(Site, Kit(Site, 2000.f));
    E->ApplySettings(ZorvLiftTest::ParseSettings(Saved + ",Unobtainium:5.00"));
    EXPECT_EQ(E->NumSections, 3);
    EXPECT_FLOAT_EQ(E->LitresLifted, 12.f);
    ASSERT_EQ(E->Boot.size(), 1u) << "unknown ids are skipped";
    EXPECT_FLOAT_EQ(E->Boot[0].Litres, 47.5f);
    // All of it comes back in the boot, and the buckets start empty.
    EXPECT_FLOAT_EQ(E->GetLitresInBuckets(), 0.f);
}

TEST(ZorvBucketElevator, TheBootHoldsSixHundredLitresAndCountsThemInClods)
{
    FRailSite Site;
    AZorvBucketElevator* E = Elevator(Site, Kit(Site, 2000.f));
    UZorvResourceDef* Soil = Site.AddResource(FName("Soil"));
    EXPECT_FLOAT_EQ(E->AddBulk(Soil, 5.f, nullptr), 5.f);
    // A clod is 600 / 50 = 12 litres, yet 5 litres already show as 1, so a boot with a little in
    // it does not read as empty.
    EXPECT_NE(E->GetBulkDescription().ToString().find("Boot 1/50 clods"), FString::npos) << E->GetBulkDescription().ToString();
    // Of 700 litres only the 600 - 5 that still fit are taken, and the return value says so.
    EXPECT_FLOAT_EQ(E->AddBulk(Soil, 700.f, nullptr), 595.f);
    EXPECT_FLOAT_EQ(E->AddBulk(Soil, 10.f, nullptr), 0.f) << "a full boot takes nothing";
    EXPECT_FALSE(E->CanAcceptBulk(Soil));
    EXPECT_NE(E->GetBulkDescription().ToString().find("Boot 50/50 clods"), FString::npos);
}
