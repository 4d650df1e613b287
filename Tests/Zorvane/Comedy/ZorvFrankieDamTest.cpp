// Frankie's stick dam: the director finds the level's actor tagged "FrankieDam", rests it on the
// terrain under it past anything else in the way, and grants "Frankie.Dam" once a worker comes
// within 10 m; a level without a dam is searched three times and then left alone.

#include "../Blasting/ZorvBlastTestSite.h"

#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include <gtest/gtest.h>

namespace
{
AActor* SpawnDam(UWorld* World, const FVector& At)
{
    AActor* Dam = World->SpawnActor<AZorvTestGroundSlab>(At, FRotator::ZeroRotator);
    // Only its tag makes it the dam; its own box must not be the floor it settles on.
    Dam->Tags.push_back(FName("FrankieDam"));
    return Dam;
}
} // namespace

TEST(ZorvFrankieDam, SettlesOnTheTerrainPastAPropAndIsFoundFromTenMetres)
{
    FZorvBlastTestSite Site(FVector::ZeroVector, 1);
    UWorld* World = Site.Site.World;
    World->BeginPlay();
    // A slab standing in the way, its top at 150 cm, and the dam hanging above it at 400 cm.
    World->SpawnActor<AZorvTestGroundSlab>(FVector(300, 0, 100), FRotator::ZeroRotator);
    AActor* Dam = SpawnDam(World, FVector(300, 0, 400));
    Site.Workers[0]->SetActorLocation(FVector(-1200, 0, 93));
    AZorvComedyDirector* Director = World->SpawnActor<AZorvComedyDirector>();
    ASSERT_NE(Director, nullptr);
    Director->TickFrankieDam(2.1f);
    EXPECT_EQ(Director->FrankieDam.Get(), Dam);
    EXPECT_TRUE(Director->bDamSettled);
    EXPECT_NEAR(Dam->GetActorLocation().Z, -4.0, 1.0);
    // Ann stands 15 m off: not found yet.
    EXPECT_FALSE(Site.Site.GS->IsUnlocked(FName("Frankie.Dam")));
    Site.Workers[0]->SetActorLocation(FVector(-600, 0, 93));
    Director->TickFrankieDam(1.0f);
    EXPECT_FALSE(Site.Site.GS->IsUnlocked(FName("Frankie.Dam"))) << "the check runs every 2 s";
    Director->TickFrankieDam(1.1f);
    EXPECT_TRUE(Site.Site.GS->IsUnlocked(FName("Frankie.Dam")));
    // Settled once: moving it does not send it back to the floor.
    Dam->SetActorLocation(FVector(300, 0, 300));
    Director->TickFrankieDam(2.1f);
    EXPECT_NEAR(Dam->GetActorLocation().Z, 300.0, 0.5);
}

TEST(ZorvFrankieDam, ALevelWithoutADamIsSearchedThreeTimes)
{
    FZorvBlastTestSite Site;
    UWorld* World = Site.Site.World;
    World->BeginPlay();
    AZorvComedyDirector* Director = World->SpawnActor<AZorvComedyDirector>();
    ASSERT_NE(Director, nullptr);
    Director->TickFrankieDam(2.1f);
    EXPECT_EQ(Director->DamSearches, 1);
    // The next search waits 20 s.
    Director->TickFrankieDam(19.0f);
    EXPECT_EQ(Director->DamSearches, 1);
    for (int32 I = 0; I < 4; ++I)
    {
        Director->TickFrankieDam(20.1f);
    }
    EXPECT_EQ(Director->DamSearches, 3);
    SpawnDam(World, FVector(0, 0, 200));
    Director->TickFrankieDam(20.1f);
    EXPECT_EQ(Director->FrankieDam.Get(), nullptr);
}
