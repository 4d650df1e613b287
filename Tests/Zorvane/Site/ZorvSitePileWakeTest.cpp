// A dig on the site wakes the resting piles its changed ground can move, and those lying on
// them, and leaves a pile on untouched ground beside it at rest.

#include "Zorvane/Core/ZorvTestSiteTerrain.h"

#include "Engine/Physics/SphereComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Processing/ZorvMiningBot.h"

#include <gtest/gtest.h>

TEST(ZorvSiteTerrain, ADigWakesThePilesOnTheGroundItChangedAndThoseLyingOnThem)
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = SpawnFlatSiteTerrain(Site);
    UZorvResourceDef* Dirt = Site.AddResource("Dirt");
    ASSERT_TRUE(Terrain->VoxelWorld);

    // Piles of 20 litres laid at rest on the ground: one over the bite, one on top of that one,
    // and one 100 cm off on ground the bite does not move (within the 152 cm a bite of 32 cm used
    // to wake round itself, and among the voxels it eased), and one lying on that one.
    const double Ball = 0.738 * AZorvPileActor::RadiusForLitres(20.f);
    const auto Lay = [&](const FVector& At) { return AZorvPileActor::SpawnOrTopUp(Site.World, Dirt, 20.f, At, false); };
    AZorvPileActor* OnTheBite = Lay(FVector(0, 0, 500 + Ball));
    AZorvPileActor* OnThatOne = Lay(FVector(0, 0, 500 + 3.0 * Ball + 1.0));
    AZorvPileActor* Beside = Lay(FVector(100, 0, 500 + Ball));
    AZorvPileActor* OnTheOneBeside = Lay(FVector(100, 0, 500 + 3.0 * Ball + 1.0));
    ASSERT_TRUE(OnTheBite && OnThatOne && Beside && OnTheOneBeside);
    for (const AZorvPileActor* Pile : {OnTheBite, OnThatOne, Beside, OnTheOneBeside})
    {
        ASSERT_TRUE(Pile->bResting);
    }

    // The drill rig's bite at the surface under the first pile.
    FZorvOp Bite = AZorvMiningBot::BiteOp(FVector(0, 0, 0), 55.f, 2);
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Bite);
    ASSERT_GT(Result.TotalLitres, 0.05);

    EXPECT_FALSE(OnTheBite->bResting) << "its ground was cut";
    EXPECT_TRUE(OnTheBite->Ball->IsSimulatingPhysics());
    EXPECT_FALSE(OnThatOne->bResting) << "it lies on one that falls";
    EXPECT_TRUE(Beside->bResting) << "its ground is as it was";
    EXPECT_FALSE(Beside->Ball->IsSimulatingPhysics());
    EXPECT_TRUE(OnTheOneBeside->bResting);
}
