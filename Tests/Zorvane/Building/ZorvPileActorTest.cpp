/*
 * Spills litres into a fresh site and follows them as they become piles or loose items, come to
 * rest, are taken from and are shovelled away. SpawnOrTopUp is the entry point for nearly all of
 * it, and the litres found in the world afterwards are compared with what went in. Bulk resources
 * become piles of up to 120 litres, while discrete ones become items in whole pieces. The two
 * helpers below read the world anew on each call, so they can be used again after each step.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/SceneComponent.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
// Piles already marked for destruction are left out, so an emptied pile is not counted before it
// is gone. The result keeps the order of the actor range, and tests that look at the first, last
// or 600th pile lean on that order being the spawn order.
TArray<AZorvPileActor*> Piles(UWorld* World)
{
    TArray<AZorvPileActor*> Out;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        if (IsValid(Pile) && !Pile->IsActorBeingDestroyed())
        {
            Out.push_back(Pile);
        }
    }
    return Out;
}

double TotalLitres(UWorld* World)
{
    // The sum is a double, so adding up 84 float amounts brings in next to no rounding error of
    // its own.
    double Sum = 0.0;
    for (AZorvPileActor* Pile : Piles(World))
    {
        Sum += Pile->Litres;
    }
    return Sum;
}
} // namespace

TEST(ZorvPileActor, SpillsArePlannedIntoPilesAndNoLitreIsLost)
{
    struct FCase
    {
        float Litres;
        bool bScatter;
        int32 Piles;
        float FirstLitres;
        float LastLitres;
    };
    // An even split gives 151 / 8 = 18.875 litres a pile. Without scatter the piles are filled in
    // turn, so 300 becomes 120, 120 and 60. In the last case 60 * 120 = 7200 leaves 2800, which is
    // 23 full piles and one of 40, and 60 + 24 = 84.
    const FCase Cases[] = {
        {100.f, true, 2, 50.f, 50.f},
        {151.f, true, 8, 18.875f, 18.875f},
        {300.f, false, 3, 120.f, 60.f},
        // 60 piles of 120 in the call; the 2800 litres left over are laid at rest in more piles.
        {10000.f, true, 84, 120.f, 40.f},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        UZorvResourceDef* Dirt = Site.AddResource("Dirt");
        const FVector At(100, 200, 300);
        // No pointer for the leftover is passed here, so the call has to place all the litres
        // itself. The next test passes one and gets the rest reported instead.
        AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, C.Litres, At, C.bScatter);
        const TArray<AZorvPileActor*> Made = Piles(Site.World);
        ASSERT_EQ(int32(Made.size()), C.Piles) << C.Litres;
        EXPECT_NEAR(Made.front()->Litres, C.FirstLitres, 1e-3f) << C.Litres;
        EXPECT_NEAR(Made.back()->Litres, C.LastLitres, 1e-3f) << C.Litres;
        EXPECT_NEAR(TotalLitres(Site.World), C.Litres, 0.01) << C.Litres << " litres conserved";
        if (!C.bScatter)
        {
            for (AZorvPileActor* Pile : Made)
            {
                EXPECT_TRUE(Pile->bResting);
                EXPECT_EQ(Pile->GetActorLocation(), At);
            }
        }
    }
}

TEST(ZorvPileActor, OneCallStopsAtSixtyPilesAndTellsTheCallerWhatIsLeft)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvResourceDef* Dirt = Site.AddResource("Dirt");
    // A spill can't leave a negative amount, so the -1 shows whether the call wrote its answer:
    // 10000 - 60 * 120 = 2800.
    float Left = -1.f;
    EXPECT_NE(AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 10000.f, FVector(0, 0, 50), true, 0, FVector::ZeroVector, &Left), nullptr);
    EXPECT_EQ(int32(Piles(Site.World).size()), 60);
    EXPECT_NEAR(Left, 2800.f, 0.01f);
    // Nothing, no resource and a client spawn nothing.
    EXPECT_EQ(AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 0.01f, FVector::ZeroVector), nullptr);
    EXPECT_EQ(AZorvPileActor::SpawnOrTopUp(Site.World, nullptr, 50.f, FVector::ZeroVector), nullptr);
    // The resource is the valid one from the first site, so the null result comes from the world
    // being a client and not from a missing resource.
    FZorvTestSite Client(NM_Client);
    EXPECT_EQ(AZorvPileActor::SpawnOrTopUp(Client.World, Dirt, 50.f, FVector::ZeroVector), nullptr);
}

TEST(ZorvPileActor, TheSamePointAndAmountScatterTheSameWay)
{
    // The two runs use separate worlds and are compared exactly, without a tolerance. Scatter that
    // drew on a random state carried over from the first run would fail here.
    TArray<FVector> Places[2];
    TArray<FVector> Speeds[2];
    for (int32 Run = 0; Run < 2; ++Run)
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        UZorvResourceDef* Dirt = Site.AddResource("Dirt");
        AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 200.f, FVector(-3700, 700, 20), true, 0, FVector(1, 1, 5));
        for (AZorvPileActor* Pile : Piles(Site.World))
        {
            Places[Run].push_back(Pile->GetActorLocation());
            Speeds[Run].push_back(Pile->Ball->GetPhysicsLinearVelocity());
        }
    }
    ASSERT_EQ(Places[0].size(), 8u);
    EXPECT_EQ(Places[0], Places[1]);
    EXPECT_EQ(Speeds[0], Speeds[1]);
    for (const FVector& At : Places[0])
    {
        // Scattered piles start at most 14 cm from the spill point along x and along y.
        EXPECT_LE(std::abs(At.X + 3700.0), 14.0);
        EXPECT_LE(std::abs(At.Y - 700.0), 14.0);
    }
}

TEST(ZorvPileActor, ACrowdedSiteTopsUpANearbyPileFirst)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvResourceDef* Dirt = Site.AddResource("Dirt");
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    // The clay piles stand 30 cm apart from x = 5000 on, well away from the dirt. They only bring
    // the count to 599, so that the dirt pile makes it 600.
    for (int32 I = 0; I < 599; ++I)
    {
        AZorvPileActor::SpawnOrTopUp(Site.World, Clay, 10.f, FVector(5000.0 + 30.0 * I, 0, 0), false);
    }
    AZorvPileActor* Near = AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 100.f, FVector(0, 0, 0), false);
    ASSERT_EQ(AZorvPileActor::CountPiles(Site.World), 600);
    // Near holds 100 and takes 20 to reach its 120 litres. The other 30 are scattered as two new
    // piles of 15, so the count still goes past 600 when a nearby pile can't take everything.
    AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 50.f, FVector(100, 0, 0), true);
    EXPECT_FLOAT_EQ(Near->Litres, 120.f);
    const TArray<AZorvPileActor*> All = Piles(Site.World);
    ASSERT_EQ(All.size(), 602u);
    EXPECT_FLOAT_EQ(All[600]->Litres, 15.f);
    EXPECT_FLOAT_EQ(All[601]->Litres, 15.f);
}

TEST(ZorvPileActor, DiscreteSpillsAreWholePiecesAndJoinANearbyItem)
{
    struct FCase
    {
        float Litres;
        int32 Pieces;
    };
    // Pieces are rounded to the nearest whole with a floor of one: 1.4 gives 1, 1.5 gives 2, and
    // 0.02 still gives 1 rather than 0.
    for (const FCase& C : {FCase{0.02f, 1}, FCase{0.4f, 1}, FCase{1.4f, 1}, FCase{1.5f, 2}, FCase{2.6f, 3}, FCase{7.49f, 7}})
    {
        EXPECT_EQ(AZorvPileActor::WholePiecesFor(C.Litres), C.Pieces) << C.Litres;
    }

    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvResourceDef* Gem = Site.AddResource("Gem");
    Gem->Form = EZorvResourceForm::Discrete;
    // SpawnOrTopUp answers null for a discrete resource even when it made an item, so the items
    // have to be found by walking the world. The list is a snapshot and is taken again after each
    // spill.
    const auto Loose = [&Site]()
    {
        TArray<AZorvItemActor*> Items;
        for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(Site.World))
        {
            Items.push_back(Item);
        }
        return Items;
    };
    // A crumb of a spill is still one piece, 15 cm above the point.
    EXPECT_EQ(AZorvPileActor::SpawnOrTopUp(Site.World, Gem, 0.4f, FVector(0, 0, 0)), nullptr);
    TArray<AZorvItemActor*> Items = Loose();
    ASSERT_EQ(Items.size(), 1u);
    EXPECT_FLOAT_EQ(Items[0]->Item.Amount, 1.f);
    EXPECT_NEAR(Items[0]->GetActorLocation().Z, 15.0, 0.01);
    // A spill within 60 cm joins it as whole pieces: 1 + round(2.4) = 3, never 3.4.
    AZorvPileActor::SpawnOrTopUp(Site.World, Gem, 2.4f, FVector(30, 0, 0));
    Items = Loose();
    ASSERT_EQ(Items.size(), 1u);
    EXPECT_FLOAT_EQ(Items[0]->Item.Amount, 3.f);
    // Farther off it makes its own item.
    AZorvPileActor::SpawnOrTopUp(Site.World, Gem, 1.7f, FVector(500, 0, 0));
    Items = Loose();
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_FLOAT_EQ(Items[1]->Item.Amount, 2.f);
    EXPECT_EQ(AZorvPileActor::CountPiles(Site.World), 0);
    EXPECT_EQ(AZorvPileActor::SpawnOrTopUp(Site.World, Gem, 0.01f, FVector(0, 0, 0)), nullptr);
    EXPECT_EQ(Loose().size(), 2u) << "0.01 L or less is nothing";
}

TEST(ZorvPileActor, APileRestsWhenStillOrAfterFifteenSecondsAwake)
{
    // A pile rests by one of two routes: about 0.9 seconds of stillness, or about 15 seconds awake
    // whatever it is doing. Each case drives one of them.
    struct FCase
    {
        bool bFalls;
        float RestsAfter;
        // Woken again every tick (a worker digging beside it): its time awake runs on.
        bool bStirred = false;
        // Its ball kicked up and down at 20 cm/s by turns (a clod wedged in a heap), going
        // nowhere: still all the same.
        bool bJitters = false;
    };
    for (const FCase& C : {FCase{false, 0.9f}, FCase{true, 15.1f}, FCase{false, 15.1f, true}, FCase{false, 0.9f, false, true}})
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        UZorvResourceDef* Dirt = Site.AddResource("Dirt");
        AZorvPileActor* Pile = AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 20.f, FVector(0, 0, 100000), false);
        ASSERT_NE(Pile, nullptr);
        // With gravity off the ball hangs where it was laid and counts as still. With gravity on
        // it keeps falling from its great height, so only the limit on time awake can bring it to
        // rest.
        Pile->Ball->SetEnableGravity(C.bFalls);
        EXPECT_EQ(Pile->NetDormancy, DORM_DormantAll) << "an unscattered pile rests at once, quiet on the wire";
        // The pile was laid at rest, so without this the loop below would not run at all and Time
        // would stay 0.
        Pile->Wake();
        EXPECT_FALSE(Pile->bResting);
        EXPECT_EQ(Pile->NetDormancy, DORM_Awake);
        float Time = 0.f;
        // The 20 second limit ends the loop if the pile never rests, and the checks after it then
        // fail instead of the test hanging.
        while (!Pile->bResting && Time < 20.f)
        {
            if (C.bStirred)
            {
                // Waking a pile that is already awake must not restart its 15 second count. If it
                // did, this case would run into the 20 second limit.
                Pile->Wake();
            }
            if (C.bJitters)
            {
                // Adding 0.5 before the cast turns the summed float time back into a tick number:
                // 0.3 gives 3.5, then 3, which is odd, so the ball goes down. The kicks cancel out
                // in pairs, so the ball has speed but gets nowhere.
                Pile->Ball->SetPhysicsLinearVelocity(FVector(0.0, 0.0, int32(Time * 10.f + 0.5f) % 2 == 0 ? 20.0 : -20.0));
            }
            Site.World->Tick(LEVELTICK_All, 0.1f);
            Time += 0.1f;
        }
        EXPECT_TRUE(Pile->bResting);
        EXPECT_NEAR(Time, C.RestsAfter, 0.15f) << C.bFalls << C.bStirred << C.bJitters;
        EXPECT_FALSE(Pile->Ball->IsSimulatingPhysics());
        EXPECT_EQ(Pile->NetDormancy, DORM_DormantAll);
    }
}

TEST(ZorvPileActor, TakingLeavesAPileOnlyWhileMoreThanAHairRemains)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvResourceDef* Dirt = Site.AddResource("Dirt");
    UZorvResourceDef* Clay = Site.AddResource("Clay");
    AZorvPileActor* Pile = AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 30.f, FVector::ZeroVector);
    // A pile holds one resource, so clay offered to dirt is refused and the answer is 0 litres
    // taken.
    EXPECT_EQ(Pile->AddBulk(Clay, 5.f, nullptr), 0.f);
    EXPECT_EQ(Pile->GetPromptText(nullptr).ToString(), "Loose Dirt - 3 clods. Bucket it [2] and hold [LMB]  [LMB with a bucket: scoop it up]");
    UZorvResourceDef* Got = nullptr;
    // TakeBulk returns the litres it gave and writes their resource into Got. Here 30 - 29.94
    // leaves 0.06, just enough for the pile to stay, and the next 0.01 brings it to 0.05, where it
    // goes.
    EXPECT_FLOAT_EQ(Pile->TakeBulk(Got, 29.94f, nullptr), 29.94f);
    EXPECT_EQ(Got, Dirt);
    EXPECT_FALSE(Pile->IsActorBeingDestroyed()) << "0.06 litres stay";
    Pile->TakeBulk(Got, 0.01f, nullptr);
    EXPECT_TRUE(Pile->IsActorBeingDestroyed()) << "0.05 litres go";
}

// A skip that takes at most Room litres of anything.
class AZorvPileTestSkip : public AActor, public IZorvBulkContainer
{
    ZCLASS(AZorvPileTestSkip, AActor, Zorvane)
public:
    // The root component gives the skip a position in the world, which the search for a near
    // container needs.
    AZorvPileTestSkip() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
    // Returns only what fitted, and the caller has to deal with the rest. Offered 12 with room for
    // 5, it returns 5 and leaves 7 to the shovel.
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker*) override
    {
        const float Took = std::min(Litres, Room);
        Room -= Took;
        Held += Took;
        Last = Resource;
        return Took;
    }
    // This stays true even with no room left, so a refusal shows only in what AddBulk returns.
    bool CanAcceptBulk(UZorvResourceDef*) const override { return true; }
    FText GetBulkDescription() const override { return FText(); }
    float Room = 1000.f;
    float Held = 0.f;
    UZorvResourceDef* Last = nullptr;
};
ZCLASS_IMPL(AZorvPileTestSkip)

TEST(ZorvPileActor, AShovelMovesAPileIntoTheNearestContainerAndDropsWhatItRefuses)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvResourceDef* Dirt = Site.AddResource("Dirt");
    UZorvToolDef* Shovel = Site.AddTool("Tool.Shovel");
    Shovel->ToolClass = EZorvToolClass::Shovel;
    Shovel->LitresPerUse = 12.f;
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
    AZorvPileActor* Pile = AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 100.f, FVector(100, 0, 0), false);
    ASSERT_NE(Pile, nullptr);
    FHitResult Hit;
    Hit.ImpactPoint = FVector(100, 0, 0);

    // Nothing to shovel into: a stroke at the pile is no shovelling.
    EXPECT_FALSE(Worker->HasShovelTargetNear(Pile));
    // This skip is 300 cm from the pile but 400 from the worker, and it is still out of reach. The
    // distance is therefore measured from the worker and not from the pile.
    AZorvPileTestSkip* Far = Site.World->SpawnActor<AZorvPileTestSkip>(nullptr, FVector(400, 0, 0), FRotator());
    EXPECT_FALSE(Worker->HasShovelTargetNear(Pile)) << "350 cm or more away";
    AZorvPileTestSkip* Skip = Site.World->SpawnActor<AZorvPileTestSkip>(nullptr, FVector(0, 300, 0), FRotator());
    ASSERT_TRUE(Worker->HasShovelTargetNear(Pile));

    // One stroke moves LitresPerUse, so 12 of the 100 litres leave the pile and 88 stay in the
    // world. All of it goes to the skip in reach.
    Worker->ShovelPile(*Shovel, Pile, Hit);
    EXPECT_FLOAT_EQ(Skip->Held, 12.f);
    EXPECT_EQ(Skip->Last, Dirt);
    EXPECT_FLOAT_EQ(Far->Held, 0.f);
    EXPECT_NEAR(TotalLitres(Site.World), 88.0, 1e-3);

    // A skip with room for 5: the other 7 fall back as piles, no litre lost.
    Skip->Room = 5.f;
    // The stroke takes 12 from the pile's 88 and leaves 76. The 7 that don't fit come back as
    // piles, so the world holds 76 + 7 = 83 and the skip 12 + 5 = 17.
    Worker->ShovelPile(*Shovel, Pile, Hit);
    EXPECT_FLOAT_EQ(Skip->Held, 17.f);
    EXPECT_NEAR(TotalLitres(Site.World), 83.0, 1e-3);
}
