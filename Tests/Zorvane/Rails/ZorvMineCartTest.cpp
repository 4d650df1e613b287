#include "Zorvane/Rails/ZorvMineCart.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "ZorvRailTestSite.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Rails/ZorvCartYard.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"

#include "Zorvane/Processing/ZorvGenerator.h"

#include <gtest/gtest.h>

namespace
{
/// A bin that takes anything, as much as it is offered.
class AZorvCartTestBin : public AActor, public IZorvBulkContainer
{
    ZCLASS(AZorvCartTestBin, AActor, Zorvane)
public:
    AZorvCartTestBin() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
    float AddBulk(UZorvResourceDef*, float Litres, IZorvWorker*) override
    {
        const float Taken = std::min(Litres, RoomLitres);
        RoomLitres -= Taken;
        HeldLitres += Taken;
        return Taken;
    }
    bool CanAcceptBulk(UZorvResourceDef*) const override { return RoomLitres > 0.f; }
    FText GetBulkDescription() const override { return FText(); }
    float RoomLitres = 1e9f;
    float HeldLitres = 0.f;
};

/// A level rail of LengthCm from the origin along +X, with an empty cart on it at AtCm, its brake off.
AZorvMineCart* LevelCart(FRailSite& Site, float LengthCm, float AtCm, AZorvRail** OutRail = nullptr)
{
    AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(LengthCm, 0, 0));
    if (OutRail)
    {
        *OutRail = Rail;
    }
    AZorvMineCart* Cart = Site.Cart(Rail, AtCm);
    Cart->Release();
    return Cart;
}

UZorvResourceDef* Soil(FRailSite& Site)
{
    UZorvResourceDef* Def = NewObject<UZorvResourceDef>(Site.Registry);
    Def->ResourceId = FName("Soil");
    Def->DisplayName = FText::FromString("Soil");
    return Def;
}

/// Steps until the cart stands (or Seconds run out); the distance it covered.
float RollOut(FRailSite& Site, AZorvMineCart* Cart, double Seconds)
{
    const float From = Cart->Distance;
    for (double T = 0.0; T < Seconds && (T == 0.0 || std::fabs(Cart->Speed) > 0.f); T += 1.0 / 60.0)
    {
        Site.Step(1.0 / 60.0);
    }
    return Cart->Distance - From;
}
} // namespace

ZCLASS_IMPL(AZorvCartTestBin)

TEST(ZorvMineCart, AnEmptyCartWithoutItsBrakeHoldsOnTwoDegreesAndRollsOnThree)
{
    for (const double Degrees : {2.0, 3.0})
    {
        FRailSite Site(0.0, false);
        const double R = Degrees * UE_DOUBLE_PI / 180.0;
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(2000 * std::cos(R), 0, 2000 * std::sin(R)));
        AZorvMineCart* Cart = Site.Cart(Rail, 1000.f);
        ASSERT_EQ(Cart->Segment.Get(), Rail);
        Cart->Release();
        // The cart's own update rate.
        Site.Step(3.0, 1.0 / 30.0);
        if (Degrees < 2.5)
        {
            EXPECT_EQ(Cart->Speed, 0.f);
            EXPECT_NEAR(Cart->Distance, 1000.f, 0.01f);
        }
        else
        {
            // G = 51.3 against 11.74 of rolling resistance: downhill, towards the rail's start.
            EXPECT_LT(Cart->Speed, -50.f);
            EXPECT_LT(Cart->Distance, 950.f);
        }
    }
}

TEST(ZorvMineCart, APushOnLevelTrackRollsAboutTwentyMetresEmptyAndTwentySevenFull)
{
    // Air drag 0.0001 v^2 on top of rolling resistance a0: d = 5000 ln(1 + 0.0001 v^2 / a0).
    struct FCase
    {
        float Litres;
        float Expected;
    };
    for (const FCase& Case : {FCase{0.f, 1993.f}, FCase{300.f, 2754.f}})
    {
        FRailSite Site;
        AZorvMineCart* Cart = LevelCart(Site, 4000.f, 500.f);
        if (Case.Litres > 0.f)
        {
            ASSERT_EQ(Cart->AddBulk(Soil(Site), Case.Litres, nullptr), Case.Litres);
        }
        Cart->ResnapToTrack(1);
        EXPECT_EQ(Cart->Speed, 240.f);
        EXPECT_EQ(Cart->Direction, 1);
        EXPECT_NEAR(RollOut(Site, Cart, 60.0), Case.Expected, 0.01f * Case.Expected) << Case.Litres;
        EXPECT_EQ(Cart->StatusText, "Stopped - E to push");
    }
}

TEST(ZorvMineCart, TheEndOfTheLineBouncesAFastCartStopsASlowOneAndTipsTheLoad)
{
    struct FCase
    {
        float Arrive;
        float After;
        int32 Bumps;
        bool bTips;
    };
    // Bounced back at 30 % above 120 cm/s; stopped and unloaded above 30; just stopped below.
    for (const FCase& Case : {FCase{150.f, -45.f, 1, true}, FCase{100.f, 0.f, 0, true}, FCase{20.f, 0.f, 0, false}})
    {
        FRailSite Site;
        AZorvRail* Rail = nullptr;
        AZorvMineCart* Cart = LevelCart(Site, 600.f, 599.f, &Rail);
        AZorvCartTestBin* Bin = Site.World->SpawnActor<AZorvCartTestBin>(AZorvCartTestBin::StaticClass(), FTransform(FVector(700, 0, 20)));
        Cart->AddBulk(Soil(Site), 120.f, nullptr);
        Cart->Distance = 599.9f;
        Cart->Speed = Case.Arrive;
        Site.Step(1.0 / 60.0);
        EXPECT_NEAR(Cart->Speed, Case.After, 0.5f) << Case.Arrive;
        EXPECT_EQ(Cart->BumpCount, Case.Bumps);
        EXPECT_EQ(Bin->HeldLitres, Case.bTips ? 120.f : 0.f) << Case.Arrive;
        EXPECT_EQ(Cart->LoadLitres, Case.bTips ? 0.f : 120.f);
        if (Case.bTips && Case.After == 0.f)
        {
            EXPECT_EQ(Cart->StatusText, "Unloaded at the end of the line");
        }
    }
}

TEST(ZorvMineCart, TippingItsLoadAtEitherEndShowsTheTubTippedOverThatEndForATimeAndKeepsItUprightWithNothingToTake)
{
    struct FCase
    {
        float From, Speed;
        bool bBin;
        int32 Sign;
        const char* Look;
    };
    // A 6 m line; a bin 1 m beyond its end or its start, or none.
    const FCase Cases[] = {{599.9f, 100.f, true, 1, "SM_MineCartTipped"},
                           {0.1f, -100.f, true, -1, "SM_MineCartTippedBack"},
                           {599.9f, 100.f, false, 0, "SM_MineCartBody"}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Look);
        FRailSite Site;
        AZorvMineCart* Cart = LevelCart(Site, 600.f, Case.From);
        if (Case.bBin)
        {
            Site.World->SpawnActor<AZorvCartTestBin>(AZorvCartTestBin::StaticClass(), FTransform(FVector(Case.Sign > 0 ? 700 : -100, 0, 20)));
        }
        Cart->AddBulk(Soil(Site), 120.f, nullptr);
        Cart->Distance = Case.From;
        Cart->Speed = Case.Speed;
        Site.Step(1.0 / 60.0);
        EXPECT_EQ(Cart->TipSign, Case.Sign);
        EXPECT_EQ(Cart->LoadLitres, Case.bBin ? 0.f : 120.f);
        EXPECT_EQ(Cart->LoadMesh->IsVisible(), !Case.bBin) << "the heap shows only in an upright tub";
        if (UStaticMesh* Look = AZorvPlaceable::LoadPropMesh(Case.Look))
        {
            EXPECT_EQ(Cart->Mesh->GetStaticMesh(), Look);
        }
        Site.Step(AZorvMineCart::TipShowSeconds - 0.1);
        EXPECT_EQ(Cart->TipSign, Case.Sign) << "still tipped just before the time is up";
        Site.Step(0.2);
        EXPECT_EQ(Cart->TipSign, 0) << "upright again";
        if (UStaticMesh* Upright = AZorvPlaceable::LoadPropMesh("SM_MineCartBody"))
        {
            EXPECT_EQ(Cart->Mesh->GetStaticMesh(), Upright);
        }
    }
}

TEST(ZorvMineCart, TheCartHoldsThreeHundredLitresOfOneResource)
{
    FRailSite Site;
    AZorvMineCart* Cart = LevelCart(Site, 400.f, 200.f);
    UZorvResourceDef* Dirt = Soil(Site);
    UZorvResourceDef* Ore = Soil(Site);
    EXPECT_EQ(Cart->GetBulkDescription().ToString(), "Mine cart (empty, holds 25 clods)");
    EXPECT_EQ(Cart->AddBulk(Dirt, 150.f, nullptr), 150.f);
    // 150 / 12 = 12.5, rounded half up.
    EXPECT_EQ(Cart->GetBulkDescription().ToString(), "Mine cart: 13/25 clods of Soil");
    EXPECT_FALSE(Cart->CanAcceptBulk(Ore));
    EXPECT_EQ(Cart->AddBulk(Dirt, 500.f, nullptr), 150.f) << "300 at most";
    EXPECT_FALSE(Cart->CanAcceptBulk(Dirt));
    UZorvResourceDef* Out = nullptr;
    EXPECT_NEAR(Cart->TakeBulk(Out, 299.995f, nullptr), 299.995f, 1e-4f);
    EXPECT_EQ(Out, Dirt);
    EXPECT_EQ(Cart->LoadLitres, 0.f);
    EXPECT_EQ(Cart->LoadResource.Get(), nullptr);
    EXPECT_TRUE(Cart->CanAcceptBulk(Ore));
    EXPECT_EQ(Cart->AddBulk(Dirt, std::numeric_limits<float>::quiet_NaN(), nullptr), 0.f) << "a broken amount changes nothing";
}

TEST(ZorvMineCart, TheSettingsTextKeepsTheBrakeAndTheMotion)
{
    FRailSite Site;
    AZorvMineCart* Parked = LevelCart(Site, 800.f, 200.f);
    Parked->bBrake = true;
    EXPECT_EQ(Parked->CaptureSettings(), "cvel=0.0,0.0,0.0;cmot=0.000,0.000,0.000;cbrake=1;chold=0;cwork=0");
    Parked->ApplySettings({{"cvel", "-120.0,0.0,0.0"}, {"cmot", "-1.000,0.000,0.000"}, {"cbrake", "0"}, {"cwork", "1"}});
    EXPECT_FALSE(Parked->bBrake);
    EXPECT_TRUE(Parked->bWorkSwitches);
    EXPECT_EQ(Parked->Speed, -120.f);
    EXPECT_EQ(Parked->ShuttleDir, -1);
    FVector V;
    EXPECT_FALSE(AZorvMineCart::ParseVector3("1,2", V));
    EXPECT_EQ(V, FVector::ZeroVector);
    EXPECT_TRUE(AZorvMineCart::ParseVector3("1,,2,3", V));
    EXPECT_EQ(V, FVector(1, 2, 3));
}

TEST(ZorvMineCart, APushGoesAwayFromThePusherAndABrakeStopsARollingCart)
{
    FRailSite Site;
    AZorvMineCart* Cart = LevelCart(Site, 2000.f, 1000.f);
    Cart->bBrake = true;
    // Without a pusher the push goes towards the rail's end.
    Cart->Interact(nullptr);
    EXPECT_EQ(Cart->Speed, 240.f);
    EXPECT_FALSE(Cart->bBrake);
    Site.Step(0.1);
    EXPECT_EQ(Cart->GetPromptText(nullptr).ToString(), "Mine cart (empty, holds 25 clods) - Rolling  [E] brake");
    // [E] on a rolling cart puts the brake on; it stops in about 0.4 s.
    Cart->Interact(nullptr);
    EXPECT_TRUE(Cart->bBrake);
    Site.Step(0.45);
    EXPECT_EQ(Cart->Speed, 0.f);
    EXPECT_EQ(Cart->StatusText, "Parked, brake on - E to push");
}

TEST(ZorvMineCart, TwoCartsMeetingHeadOnTradeSpeedsOnceAFrameInEachWorld)
{
    // Two worlds in one process, as a host and its clients in the tests: each frame of each
    // world runs its own collision pass, whichever world ticked first.
    FRailSite First;
    FRailSite Second;
    TArray<std::pair<AZorvMineCart*, AZorvMineCart*>> Pairs;
    for (FRailSite* Site : {&First, &Second})
    {
        AZorvRail* Rail = nullptr;
        AZorvMineCart* A = LevelCart(*Site, 2000.f, 900.f, &Rail);
        AZorvMineCart* B = Site->Cart(Rail, 1050.f);
        B->Release();
        A->Speed = 200.f;
        B->Speed = -200.f;
        Pairs.push_back({A, B});
    }
    First.Step(1.0 / 60.0);
    Second.Step(1.0 / 60.0);
    for (const auto& [A, B] : Pairs)
    {
        // Closing speed 400: each takes 0.6 x 400 along its own way, then a frame of rolling
        // resistance.
        EXPECT_NEAR(A->Speed, -40.f, 0.5f);
        EXPECT_NEAR(B->Speed, 40.f, 0.5f);
        EXPECT_EQ(A->CartHitCount, 1);
        EXPECT_EQ(B->CartHitCount, 1);
    }
    // Once a frame: a second claim in the same frame of a world is refused.
    UZorvCartYard* Yard = UZorvCartYard::Get(First.World);
    ASSERT_NE(Yard, nullptr);
    EXPECT_FALSE(Yard->ClaimCollisionPass());
}

TEST(ZorvMineCart, APoweredCartShuttlesToTheEndAndThrowsTheSwitchWhenItWorksThem)
{
    FRailSite Site;
    AZorvRail* Trunk = Site.Rail(FVector(-400, 0, 0), FVector(0, 0, 0));
    AZorvRail* Main = Site.Rail(FVector(0, 0, 0), FVector(400, 0, 0));
    Site.Rail(FVector(0, 0, 0), FVector(400 * std::cos(UE_DOUBLE_PI / 6), 400 * std::sin(UE_DOUBLE_PI / 6), 0));
    AZorvTrackSwitch* Switch = ZorvRails::SpawnSwitchAtJunction(Site.World, FVector(0, 0, 0), nullptr);
    ASSERT_NE(Switch, nullptr);
    AZorvMineCart* Cart = Site.Cart(Trunk, 200.f);
    // The site's power network keeps the cart's power: a fuelled generator stands beside the line.
    AZorvGenerator* Generator = Site.World->SpawnActor<AZorvGenerator>(AZorvGenerator::StaticClass(), FTransform(FVector(-200, 300, 0)));
    ASSERT_NE(Generator, nullptr);
    Generator->FuelKWh = 100.f;
    Cart->bPowered = true;
    Cart->bWorkSwitches = true;
    // It waits 4 s, then sets off towards the end; passing the trunk's end it throws the lever.
    Site.Step(4.1);
    EXPECT_EQ(Cart->ShuttleDir, 1);
    Site.Step(2.5);
    EXPECT_EQ(Switch->ThrowCount, 1);
    EXPECT_NE(Cart->Segment.Get(), Trunk);
    EXPECT_NE(Cart->Segment.Get(), Main) << "the thrown lever sends it onto the branch";
    EXPECT_EQ(Cart->StatusText, "Powered - shuttling");
}

TEST(ZorvMineCart, OneStepHandsOverEightTimesAtMostAndGoesOnTheNextTick)
{
    FRailSite Site;
    TArray<AZorvRail*> Rails;
    for (int32 I = 0; I < 12; ++I)
    {
        Rails.push_back(Site.Rail(FVector(100.0 * I, 0, 0), FVector(100.0 * (I + 1), 0, 0)));
    }
    AZorvMineCart* Cart = Site.Cart(Rails[0], 50.f);
    ASSERT_EQ(Cart->Segment.Get(), Rails[0]);
    Cart->Release();
    Cart->Speed = 1000.f;
    // A whole second in one step: about 10 m, past nine joints; the ninth waits for the next tick.
    Cart->MoveAlongTrack(1.f);
    EXPECT_EQ(Cart->Segment.Get(), Rails[8]);
    EXPECT_GT(Cart->Distance, Rails[8]->GetLength());
    Cart->MoveAlongTrack(0.f);
    EXPECT_EQ(Cart->Segment.Get(), Rails[9]);
    EXPECT_GE(Cart->Distance, 0.f);
    EXPECT_LE(Cart->Distance, Rails[9]->GetLength());
}
