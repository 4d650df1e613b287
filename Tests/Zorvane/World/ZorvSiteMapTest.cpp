// The site map as it ships: where the crew comes into the world.
#include "Engine/World/MapLoader.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/World/ZorvOfficeDoor.h"

#include <gtest/gtest.h>

TEST(ZorvSiteMap, TheCrewStartsInTheOfficeWhereTheRecallBeaconAndTheBlackoutTakeThem)
{
    FMapData Map;
    FString Error;
    ASSERT_TRUE(FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_Site"), Map, Error)) << Error;
    TArray<FVector> Starts;
    const FPlacedActor* DoorEntry = nullptr;
    for (const FPlacedActor& Actor : Map.Actors)
    {
        if (Actor.ClassPath == "/Script/Engine.PlayerStart")
        {
            Starts.push_back(Actor.Transform.GetLocation());
        }
        if (Actor.ClassPath == "/Script/Zorvane.ZorvOfficeDoor")
        {
            DoorEntry = &Actor;
        }
    }
    ASSERT_NE(DoorEntry, nullptr);

    FZorvTestSite Site;
    const AZorvOfficeDoor* Door =
        Site.World->SpawnActor<AZorvOfficeDoor>(DoorEntry->Transform.GetLocation(), DoorEntry->Transform.Rotator());
    ASSERT_NE(Door, nullptr);
    // One start for each of the four employees, all inside the office at the camp, whose middle
    // (-4600, 0) is where a worker with no start to go to is winched back.
    EXPECT_EQ(Starts.size(), 4u);
    for (const FVector& Start : Starts)
    {
        EXPECT_TRUE(Door->IsInsideOffice(Start)) << Start.X << ", " << Start.Y << ", " << Start.Z;
        EXPECT_LT(FVector::Dist2D(Start, FVector(-4600.0, 0.0, 0.0)), 500.0) << Start.X << ", " << Start.Y;
    }
}
