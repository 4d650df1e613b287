/*
 * Steps a small rail site through time to check how a cargo cage travels between its two stops and
 * what becomes of a cart or a worker in its way. One helper spawns a cage and then applies a
 * settings text for its stops; the other puts a cart on the cage's own short rail. Waits are
 * tested just before and just after the moment they end, so the lengths of the steps within a test
 * add up and matter. The last test makes the worker check for a mine cart on a plain rail.
 */
#include "Zorvane/Processing/ZorvCargoLift.h"

#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "ZorvLiftTestSite.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Rails/ZorvLiftRail.h"

#include <gtest/gtest.h>

namespace
{
/// A cage standing at Z with its stops restored from a saved text.
AZorvCargoLift* CageWithStops(FRailSite& Site, float Z, float Bottom, float Top, bool bUp)
{
    AZorvCargoLift* Cage = Site.World->SpawnActor<AZorvCargoLift>(AZorvCargoLift::StaticClass(), FTransform(FVector(0, 0, Z)));
    // The text goes in after the spawn, so it replaces the stops the cage took when it was placed.
    // For stops 0 and 1200 with the cage sent down it reads lbot=0.0;ltop=1200.0;lup=0.
    Cage->ApplySettings(ZorvLiftTest::ParseSettings(Str::Printf("lbot=%.1f;ltop=%.1f;lup=%d", Bottom, Top, bUp ? 1 : 0)));
    return Cage;
}

// Puts a cart in the middle of the cage's 200 cm rail stub; SetTrackPosition ties it to the stub
// at 100 cm. With zero litres the cart stays empty and no material is made.
AZorvMineCart* CartAboard(FRailSite& Site, AZorvCargoLift* Cage, float Litres)
{
    AZorvLiftRail* Stub = Cage->RailStub.Get();
    AZorvMineCart* Cart = Site.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Stub->GetTrackSurfaceAtDistance(100.f)));
    Cart->SetTrackPosition(Stub, 100.f);
    if (Litres > 0.f)
    {
        UZorvResourceDef* Soil = NewObject<UZorvResourceDef>(Site.Registry);
        Soil->ResourceId = FName("Soil");
        Cart->AddBulk(Soil, Litres, nullptr);
    }
    return Cart;
}
} // namespace

TEST(ZorvCargoLift, PlacedTwelveMetresDownItsTopStopIs1205CentimetresUp)
{
    FRailSite Site(0.0, false);
    const FTransform Frame;
    AZorvTerrainActor* Terrain = Site.World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, Frame);
    Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig(false);
    Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
    Terrain->FinishSpawning(Frame);
    ASSERT_NEAR(Terrain->GetDepthBelowSurfaceM(FVector(0, 0, -1200)), 12.f, 0.01f);
    AZorvCargoLift* Cage = Site.World->SpawnActor<AZorvCargoLift>(AZorvCargoLift::StaticClass(), FTransform(FVector(0, 0, -1200)));
    EXPECT_NEAR(Cage->TopZ - Cage->BottomZ, 1205.f, 1.f);
    EXPECT_EQ(Cage->GetPromptText(nullptr).ToString(), "Mine Cage (12 m shaft)  [E] send it UP");
    ASSERT_NE(Cage->RailStub.Get(), nullptr);
    EXPECT_NEAR(Cage->RailStub->GetLength(), 200.f, 0.5f);
    // Sent up by hand it covers 220 cm a second: the 12 m take about 5.5 s.
    FRailTestWorker Worker;
    Cage->Interact(&Worker);
    // 1205 cm at 220 cm/s take 5.48 s: after 5.3 s the cage has covered about 1166 cm, and 0.3 s
    // more is enough to arrive.
    Site.Step(5.3);
    EXPECT_FALSE(Cage->IsAtStop());
    Site.Step(0.3);
    EXPECT_TRUE(Cage->IsAtStop());
    EXPECT_EQ(Cage->GetPromptText(nullptr).ToString(), "Mine Cage (12 m shaft)  [E] send it DOWN");
}

TEST(ZorvCargoLift, ALoadedCartRisesAfterTwoAndAHalfSecondsAndAnEmptyOneStays)
{
    for (const float Litres : {0.f, 1.f})
    {
        FRailSite Site(0.0, false);
        AZorvCargoLift* Cage = CageWithStops(Site, 0.f, 0.f, 1200.f, false);
        AZorvMineCart* Cart = CartAboard(Site, Cage, Litres);
        ASSERT_TRUE(Cart->bOnCage);
        const double Riding = Cart->GetActorLocation().Z - Cage->GetActorLocation().Z;
        // 2.4 s and then 2.6 s in all lie on either side of the 2.5 s wait. After another second a
        // loaded cage has been moving for about 1.1 s, roughly 240 cm, well past the 100 cm asked
        // for.
        Site.Step(2.4);
        EXPECT_TRUE(Cage->bCartAboard);
        EXPECT_FALSE(Cage->bGoingUp) << Litres;
        Site.Step(0.2);
        EXPECT_EQ(Cage->bGoingUp, Litres > 0.f) << Litres;
        Site.Step(1.0);
        EXPECT_EQ(Cage->GetActorLocation().Z > 100.0, Litres > 0.f) << Litres;
        EXPECT_NEAR(Cart->GetActorLocation().Z - Cage->GetActorLocation().Z, Riding, 0.5) << "the cart rides along";
    }
}

TEST(ZorvCargoLift, AtTheTopTheCartIsPushedOffAfterOneAndAHalfSecondsOntoTheRailThatMeetsTheStub)
{
    for (const bool bRail : {true, false})
    {
        FRailSite Site(0.0, false);
        AZorvCargoLift* Cage = CageWithStops(Site, 600.f, 0.f, 600.f, true);
        // The rail starts 100 cm from the cage's centre, where it meets the stub. Without it there
        // is nothing to roll onto and the cart has to stay aboard.
        AZorvRail* Onward = bRail ? Site.Rail(FVector(100, 0, 615.2), FVector(500, 0, 615.2)) : nullptr;
        AZorvMineCart* Cart = CartAboard(Site, Cage, 50.f);
        Site.Step(1.4);
        EXPECT_TRUE(Cart->bOnCage);
        Site.Step(0.2);
        EXPECT_EQ(Cart->bOnCage, !bRail) << bRail;
        Site.Step(1.5);
        // The trailing test of Onward matters in the case without a rail: there a cart with no
        // segment would equal the null Onward and look as if it had rolled off.
        EXPECT_EQ(Cart->Segment.Get() == Onward && Onward, bRail) << "it rolled off onto the rail";
        EXPECT_EQ(Cage->bCartAboard, !bRail);
    }
}

TEST(ZorvCargoLift, ASavedTextWithoutBothStopsLeavesThemAsPlacedAndEReversesAtOnce)
{
    FRailSite Site(0.0, false);
    AZorvCargoLift* Cage = CageWithStops(Site, 0.f, 0.f, 800.f, false);
    // ltop is absent, so the whole text is ignored: the bottom stays at 0 instead of 300, and
    // lup=1 does not turn the cage either.
    Cage->ApplySettings(ZorvLiftTest::ParseSettings("lbot=300;lup=1"));
    EXPECT_EQ(Cage->BottomZ, 0.f);
    EXPECT_FALSE(Cage->bGoingUp);
    EXPECT_EQ(Cage->CaptureSettings(), "lbot=0.0;ltop=800.0;lup=0");
    FRailTestWorker Worker;
    Cage->Interact(&Worker);
    // Had this call been taken, it would have turned the cage back down. A second later the same
    // call does reverse it in mid-shaft.
    Cage->Interact(&Worker);
    EXPECT_TRUE(Cage->bGoingUp) << "a second call at once is refused and changes nothing";
    Site.Step(1.0);
    const double Climbed = Cage->GetActorLocation().Z;
    EXPECT_NEAR(Climbed, 220.0, 5.0);
    Cage->Interact(&Worker);
    EXPECT_FALSE(Cage->bGoingUp);
    Site.Step(0.5);
    EXPECT_LT(Cage->GetActorLocation().Z, Climbed);
}

TEST(ZorvCargoLift, NothingMovesThroughAWorkerTheCageShovesHimAsideOrStops)
{
    // In the open the worker under the coming cage is shoved out from under it; in a shaft just
    // wider than the cage he cannot go anywhere and the cage stops above him.
    for (const bool bWalls : {false, true})
    {
        FRailSite Site;
        if (bWalls)
        {
            ZorvLiftTest::Wall(Site, -110.0);
            ZorvLiftTest::Wall(Site, 110.0);
            ZorvLiftTest::Wall(Site, -110.0, true);
            ZorvLiftTest::Wall(Site, 110.0, true);
        }
        AZorvCharacter* Worker = ZorvLiftTest::Worker(Site, 20.0, 10.0);
        AZorvCargoLift* Cage = CageWithStops(Site, 400.f, 0.f, 400.f, true);
        FRailTestWorker Hand;
        Cage->Interact(&Hand);
        Site.Step(3.0);
        const FVector W = Worker->GetActorLocation();
        const double CageZ = Cage->GetActorLocation().Z;
        if (bWalls)
        {
            EXPECT_GT(CageZ - 10.0, W.Z + 80.0) << "the cage floor stops above the worker's head";
        }
        else
        {
            EXPECT_NEAR(CageZ, 0.0, 1.0);
            // Leaving along one axis is enough, hence the larger offset: a worker at (130, 0) is
            // clear, one at (90, 90) is still under a corner though about 127 cm from the centre.
            EXPECT_GE(std::max(std::fabs(W.X), std::fabs(W.Y)), 100.0 + 30.0) << "out from under the floor";
        }
    }
}

TEST(ZorvMineCartWorker, NothingMovesThroughAWorkerTheCartShovesHimAsideOrStops)
{
    // On open ground the worker on the track is shoved aside; between two walls he has no room
    // and the cart stops short of him.
    for (const bool bWalls : {false, true})
    {
        FRailSite Site;
        if (bWalls)
        {
            ZorvLiftTest::Wall(Site, -95.0);
            ZorvLiftTest::Wall(Site, 95.0);
        }
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(1200, 0, 0));
        AZorvMineCart* Cart = Site.Cart(Rail, 200.f);
        AZorvCharacter* Worker = ZorvLiftTest::Worker(Site, 600.0, 5.0);
        Cart->PushFrom(1, nullptr);
        Site.Step(3.0);
        const FVector W = Worker->GetActorLocation();
        const double Front = Cart->GetActorLocation().X + 0.5 * Cart->BoxSizeCm.X;
        if (bWalls)
        {
            EXPECT_LT(Front, W.X - 25.0) << "the cart stops short of the worker";
            // A gap alone could also mean a cart still on its way; the near-zero speed shows that
            // it has come to rest.
            EXPECT_LT(std::fabs(Cart->Speed), 1.f);
        }
        else
        {
            EXPECT_GT(Front, W.X + 100.0) << "the cart went on past";
            EXPECT_GE(std::fabs(W.Y), 0.5 * Cart->BoxSizeCm.Y + 30.0) << "the worker was shoved clear of its path";
        }
    }
}
