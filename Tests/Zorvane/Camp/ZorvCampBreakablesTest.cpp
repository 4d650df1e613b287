// The crates, barrels and boulders a new site starts with: where the seed puts them, that they
// stand on the site's ground and never on a roof, that a save keeps those still standing (with
// the hits they have left) and never brings back a broken one, and that a joined client sees
// them.

#include "ZorvTerrain/ZorvGroundFixtures.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Camp/ZorvCamp.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using ZorvCamp::FBreakableSpot;

/// Level ground wide enough to hold the camp and the meadow spots: x -6000 to 1200, y -3000
/// to 1200, top at height 0.
FZorvTerrainConfig CampGroundConfig()
{
    FZorvTerrainConfig Config = ZorvGroundFixtures::MakeFlatTestConfig();
    // Going by the range given above, a voxel is 25 cm: -240 to 48 in X is -6000 to 1200 cm, and
    // -120 to 48 in Y is -3000 to 1200.
    Config.SiteMinVoxel = FIntVector(-240, -120, -16);
    Config.SiteMaxVoxel = FIntVector(48, 48, 16);
    // The flat rectangle overshoots the site on all four sides (-7000 against -6000, 2000 against
    // 1200), so no spot near an edge lands on uneven ground.
    Config.FlatArea = FBox2D(FVector2D(-7000, -4000), FVector2D(2000, 2000));
    return Config;
}
} // namespace

// The camp's ground under one name on every peer.
class AZorvCampBreakablesTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvCampBreakablesTerrain, AZorvTerrainActor, Zorvane)
public:
    void PrepareGeneration() override
    {
        // Config and palette are set inside the class, so a host and a client that each spawn it
        // generate the same ground from the same numbers.
        Config = CampGroundConfig();
        Palette = ZorvGroundFixtures::MakeTestPalette();
    }
};
ZCLASS_IMPL(AZorvCampBreakablesTerrain)

namespace
{
AZorvTerrainActor* PlaceCampTerrain(UWorld* World)
{
    FActorSpawnParameters Params;
    Params.Name = FName("Terrain");
    // Construction is held back until FinishSpawning below, which completes the actor at the
    // origin, so site coordinates and world coordinates agree.
    Params.bDeferConstruction = true;
    AZorvTerrainActor* Terrain = Cast<AZorvTerrainActor>(World->SpawnActor(AZorvCampBreakablesTerrain::StaticClass(), nullptr, Params));
    Terrain->FinishSpawning(FTransform::Identity);
    return Terrain;
}

struct FCampGround : FZorvSaveTestSite
{
    FCampGround() : FZorvSaveTestSite(false)
    {
        World->BeginPlay();
        Terrain = PlaceCampTerrain(World);
        // The ground's collision is built over the first frames.
        for (int32 I = 0; I < 3; ++I)
        {
            World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
    }

    // Height of the ground under a point, found by a vertical trace. It reports the first thing
    // hit from above, so a slab over the point would be measured instead of the ground.
    double GroundZ(double X, double Y) const
    {
        FHitResult Hit;
        FCollisionQueryParams Params(FName("CampBreakablesTestGround"), false, 0);
        // Callers probe straight through a breakable's own centre, so all breakables are ignored;
        // otherwise the trace would stop on the prop's top.
        for (AZorvBreakable* Breakable : TActorRange<AZorvBreakable>(World))
        {
            Params.AddIgnoredActor(uint64(Breakable->GetUniqueID()) + 1);
        }
        // A miss fails the test but does not stop it; the returned height is then just what the
        // hit result holds.
        EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000), FVector(X, Y, -3000), ECC_WorldStatic, Params));
        return Hit.ImpactPoint.Z;
    }

    // Both filters matter: an actor on its way out, or one already broken, may still turn up in
    // the world's actor range and must not count as standing.
    TArray<AZorvBreakable*> Standing() const
    {
        TArray<AZorvBreakable*> Found;
        for (AZorvBreakable* Breakable : TActorRange<AZorvBreakable>(World))
        {
            if (!Breakable->IsActorBeingDestroyed() && !Breakable->bBroken)
            {
                Found.push_back(Breakable);
            }
        }
        return Found;
    }
};

// The bottom of a breakable's box over the ground: 1 cm up for a prop, a fifth of its height
// sunk for a boulder.
double ExpectedClearance(const AZorvBreakable& Breakable)
{
    const double Half = Breakable.Body->GetScaledBoxExtent().Z;
    // The case is picked by whether the kind simulates. A simulated kind gives 1 whatever its
    // size; for the others a half height of 50 gives -10, meaning the bottom lies 10 cm under the
    // surface.
    return AZorvBreakable::KindInfo(Breakable.Kind).bSimulates ? 1.0 : -0.2 * Half;
}

// Matches on X and Y only, since a planned spot has no height here. The result points into Spots,
// so the array must outlive it unchanged; callers also compare it by address to tell which spot
// matched. Null means nothing was planned within 1 cm.
const FBreakableSpot* SpotNear(const TArray<FBreakableSpot>& Spots, const FVector& At)
{
    for (const FBreakableSpot& Spot : Spots)
    {
        if (std::hypot(Spot.X - At.X, Spot.Y - At.Y) < 1.0)
        {
            return &Spot;
        }
    }
    return nullptr;
}
} // namespace

TEST(ZorvCampBreakables, TheSeedMovesEachSpotAFewCentimetresOffItsBasePointAndTurnsIt)
{
    // Two crates and a barrel past the office's back corner, two boulders at the meadow's edge.
    const struct
    {
        // The order is part of the check: index 0 is a crate and index 2 the barrel, and the tests
        // below pick spots and placed actors by those indices.
        EZorvBreakableKind Kind;
        double X, Y;
    } Bases[] = {
        {EZorvBreakableKind::Crate, -5480, 940},      {EZorvBreakableKind::Crate, -5370, 1010},   {EZorvBreakableKind::Barrel, -5560, 820},
        {EZorvBreakableKind::Boulder, -3100, -2700}, {EZorvBreakableKind::Boulder, 900, -2300},
    };
    for (const int32 Seed : {1, 1337, 987654})
    {
        const TArray<FBreakableSpot> Spots = ZorvCamp::PlanBreakables(Seed);
        // Fatal on purpose, as the loop below indexes Bases by the plan's size.
        ASSERT_EQ(Spots.size(), std::size(Bases));
        for (size_t I = 0; I < Spots.size(); ++I)
        {
            EXPECT_EQ(Spots[I].Kind, Bases[I].Kind);
            EXPECT_LE(std::fabs(Spots[I].X - Bases[I].X), ZorvCamp::BreakableStrayCm);
            EXPECT_LE(std::fabs(Spots[I].Y - Bases[I].Y), ZorvCamp::BreakableStrayCm);
            EXPECT_GE(Spots[I].Yaw, 0.f);
            EXPECT_LT(Spots[I].Yaw, 360.f);
        }
        // Planning twice with one seed must agree exactly, not just closely, so the plan may
        // depend on nothing but the seed.
        const TArray<FBreakableSpot> Again = ZorvCamp::PlanBreakables(Seed);
        for (size_t I = 0; I < Spots.size(); ++I)
        {
            EXPECT_EQ(Again[I].X, Spots[I].X);
            EXPECT_EQ(Again[I].Y, Spots[I].Y);
            EXPECT_EQ(Again[I].Yaw, Spots[I].Yaw);
        }
    }
    EXPECT_NE(ZorvCamp::PlanBreakables(1)[0].X, ZorvCamp::PlanBreakables(2)[0].X);
}

TEST(ZorvCampBreakables, ANewSiteStandsThemOnItsGroundAtTheirSpotsAndNoneUnderARoof)
{
    {
        // No ground yet: nothing is placed, and the caller tries again later.
        FZorvSaveTestSite Bare(false);
        Bare.World->BeginPlay();
        EXPECT_FALSE(ZorvCamp::PlaceBreakables(Bare.World, 1337));
        EXPECT_EQ(Bare.Count<AZorvBreakable>(), 0);
    }
    FCampGround Site;
    // A slab over the barrel's spot stands for a roof: the barrel is left out.
    const TArray<FBreakableSpot> Spots = ZorvCamp::PlanBreakables(1337);
    // The slab must stand before placing starts, as the roof check happens then. It is shifted so
    // that its +X edge ends 60 cm beyond the barrel: with the barrel on its base X of -5560 the
    // edge is at -5500, short of the nearest crate's base at -5480.
    Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(Spots[2].X - AZorvTestGroundSlab::HalfWidthCm + 60.0, Spots[2].Y, 300.0),
                                                FRotator::ZeroRotator);
    TArray<AZorvBreakable*> Placed;
    // Leaving out a roofed spot still counts as success; false is for a site that cannot be filled
    // yet.
    ASSERT_TRUE(ZorvCamp::PlaceBreakables(Site.World, 1337, &Placed));
    ASSERT_EQ(Placed.size(), 4u);
    EXPECT_EQ(Site.Count<AZorvBreakable>(), 4);
    int32 Crates = 0;
    int32 Boulders = 0;
    for (AZorvBreakable* Breakable : Placed)
    {
        const FVector At = Breakable->GetActorLocation();
        const FBreakableSpot* Spot = SpotNear(Spots, At);
        ASSERT_NE(Spot, nullptr) << At.X << ", " << At.Y;
        EXPECT_NE(Spot, &Spots[2]);
        EXPECT_EQ(Breakable->Kind, Spot->Kind);
        // The plan gives yaw from 0 up to 360, while the actor's is compared in the -180 to 180
        // range, so a planned 270 has to match -90.
        EXPECT_NEAR(Breakable->GetActorRotation().Yaw, FRotator::NormalizeAxis(Spot->Yaw), 0.01);
        const double Bottom = At.Z - Breakable->Body->GetScaledBoxExtent().Z;
        // No frame has run since placing, so a loose prop has not yet dropped its 1 cm and the
        // starting clearance can still be measured.
        EXPECT_NEAR(Bottom - Site.GroundZ(At.X, At.Y), ExpectedClearance(*Breakable), 1.0);
        Crates += Breakable->Kind == EZorvBreakableKind::Crate;
        Boulders += Breakable->Kind == EZorvBreakableKind::Boulder;
    }
    // With four placed in all, two crates and two boulders leave no room for the barrel.
    EXPECT_EQ(Crates, 2);
    EXPECT_EQ(Boulders, 2);
}

namespace
{
// Adds nothing to its base; it gives the save tests a suite name of their own.
class ZorvCampBreakablesSave : public FZorvSaveFolderTest
{
};
} // namespace

TEST_F(ZorvCampBreakablesSave, ASaveKeepsThoseStandingWithTheirHitsLeftAndABrokenOneStaysGone)
{
    TArray<FVector> Kept;
    {
        // The first site lives only in this scope. Past it, just the saved slot and the copied
        // positions in Kept remain, so the restored site cannot borrow live actors.
        FCampGround Site;
        TArray<AZorvBreakable*> Placed;
        ASSERT_TRUE(ZorvCamp::PlaceBreakables(Site.World, 1337, &Placed));
        ASSERT_EQ(Placed.size(), 5u);
        // The first crate takes a knock (one of its two hits), the barrel breaks.
        Placed[0]->DealDamage(1.f, Placed[0]->GetActorLocation(), 100.f, nullptr);
        // A crate starts with 2 hits, so one point of damage leaves 1, a value that neither a
        // fresh crate nor a broken one would show.
        ASSERT_FLOAT_EQ(Placed[0]->Health, 1.f);
        Placed[2]->Break(Placed[2]->GetActorLocation(), 100.f);
        ASSERT_TRUE(Placed[2]->bBroken);
        for (AZorvBreakable* Breakable : Placed)
        {
            if (!Breakable->bBroken)
            {
                // Filled in placing order, which puts the knocked crate first; the check after the
                // restore relies on that.
                Kept.push_back(Breakable->GetActorLocation());
            }
        }
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("props"), Fields.Get(), false, false));
    }

    // PlaceBreakables is not called on this site, so whatever stands in it came from the save.
    FCampGround Fresh;
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("props"), Fields.Get()));
    const TArray<AZorvBreakable*> Back = Fresh.Standing();
    ASSERT_EQ(Back.size(), 4u);
    int32 Barrels = 0;
    for (AZorvBreakable* Breakable : Back)
    {
        const FVector At = Breakable->GetActorLocation();
        const auto Was = std::find_if(Kept.begin(), Kept.end(), [&](const FVector& K) { return FVector::Dist(K, At) < 2.0; });
        EXPECT_NE(Was, Kept.end()) << At.X << ", " << At.Y << ", " << At.Z;
        // Only the match for the first kept position is the knocked crate, expected at 1 hit; the
        // other three must return with their kind's full hits.
        const bool bKnocked = Was == Kept.begin();
        EXPECT_FLOAT_EQ(Breakable->Health, bKnocked ? 1.f : AZorvBreakable::KindInfo(Breakable->Kind).Hits);
        Barrels += Breakable->Kind == EZorvBreakableKind::Barrel;
    }
    EXPECT_EQ(Barrels, 0);
}

TEST_F(ZorvCampBreakablesSave, DamagedSavedBreakablesComeBackWithinTheirKindAndHits)
{
    FCampGround Site;
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    // Each record gets its own X, 200 cm from the next, so that the results can be told apart by
    // position.
    auto Add = [&](uint8 Kind, double X, float Health) {
        FZorvSavedBreakable Saved;
        Saved.Kind = Kind;
        Saved.Transform.SetLocation(FVector(X, 0, 40));
        Saved.Health = Health;
        Record->Breakables.push_back(Saved);
    };
    Add(0, -5000, 9.f);                 // more hits than a crate has
    Add(1, -4800, -3.f);                // none left, yet not broken
    Add(7, -4600, 2.f);                 // a kind past the last reads as a boulder
    Add(0, -4400, std::nanf(""));       // unreadable hits: a fresh crate
    Record->Breakables.push_back({});   // no place to stand: left out
    // The entry is otherwise a default one; the NaN in X alone must be enough to drop it, leaving
    // four of the five.
    Record->Breakables.back().Transform.SetLocation(FVector(std::nan(""), 0, 0));
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Site.World, Site.GS, Site.Registry, TestSlot("bad"), *Record, Fields.Get()));
    TArray<AZorvBreakable*> Back = Site.Standing();
    ASSERT_EQ(Back.size(), 4u);
    // Sorting by X brings back the order of the Add calls, so the checks do not depend on the
    // order in which actors are spawned or listed.
    std::sort(Back.begin(), Back.end(), [](const AZorvBreakable* A, const AZorvBreakable* B) { return A->GetActorLocation().X < B->GetActorLocation().X; });
    EXPECT_EQ(Back[0]->Kind, EZorvBreakableKind::Crate);
    // Hits are capped at the kind's full count: 9 becomes 2.
    EXPECT_FLOAT_EQ(Back[0]->Health, 2.f);
    EXPECT_EQ(Back[1]->Kind, EZorvBreakableKind::Barrel);
    // The lower bound is above zero: -3 becomes 0.5, so the barrel stands but has less than one
    // hit left.
    EXPECT_FLOAT_EQ(Back[1]->Health, 0.5f);
    EXPECT_EQ(Back[2]->Kind, EZorvBreakableKind::Boulder);
    // Only the kind was out of range here, so the 2 saved hits are kept.
    EXPECT_FLOAT_EQ(Back[2]->Health, 2.f);
    EXPECT_EQ(Back[3]->Kind, EZorvBreakableKind::Crate);
    EXPECT_FLOAT_EQ(Back[3]->Health, 2.f);
    Record->MarkAsGarbage();
}

TEST(ZorvCampBreakablesNet, AJoinedClientSeesTheSitesBreakablesWhereTheHostHasThem)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_CampPropsHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_CampPropsHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    PlaceCampTerrain(HostWorld);
    auto Site = std::make_unique<FNetTestSite>(HostWorld);
    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_CampPropsClient"), NM_Client);
    ClientWorld->BeginPlay();
    // The client builds its own ground from the same class and under the same actor name as the
    // host's.
    PlaceCampTerrain(ClientWorld);
    ASSERT_TRUE(Site->JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    // The host places them once its ground is in; a client never places its own.
    TArray<AZorvBreakable*> Placed;
    // Placing is retried in the loop condition, with one frame pumped after each refusal, for at
    // most 120 frames or 4 seconds. If the ground never arrives, the size check below fails.
    for (int32 Frame = 0; Frame < 120 && !ZorvCamp::PlaceBreakables(HostWorld, 1337, &Placed); ++Frame)
    {
        Site->Pump(1, 1.f / 30.f);
    }
    ASSERT_EQ(Placed.size(), 5u);
    EXPECT_FALSE(ZorvCamp::PlaceBreakables(ClientWorld, 1337));
    // Sixty frames, or 2 seconds, let the actors reach the client and their positions catch up.
    Site->Pump(60, 1.f / 30.f);

    int32 Seen = 0;
    for (AZorvBreakable* Copy : TActorRange<AZorvBreakable>(ClientWorld))
    {
        ++Seen;
        const auto Host = std::find_if(Placed.begin(), Placed.end(), [&](const AZorvBreakable* H) {
            // The 5 cm allows for small differences between the peers, yet cannot confuse two
            // props: even the two crates' base points are about 130 cm apart.
            return FVector::Dist(H->GetActorLocation(), Copy->GetActorLocation()) < 5.0;
        });
        ASSERT_NE(Host, Placed.end()) << Copy->GetActorLocation().X << ", " << Copy->GetActorLocation().Y;
        EXPECT_EQ(Copy->Kind, (*Host)->Kind);
        EXPECT_FLOAT_EQ(Copy->Health, (*Host)->Health);
    }
    // The loop only proves that each copy has a host counterpart; the count catches breakables
    // that never arrived.
    EXPECT_EQ(Seen, 5);
    Site.reset();
    FObjectTable::Get().PurgeGarbage();
}
