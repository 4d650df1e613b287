// The site map as it ships: where the crew comes into the world.
#include "Engine/World/MapLoader.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/Camp/ZorvSiteOffice.h"
#include "Zorvane/HUD/ZorvTutorialSteps.h"
#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"
#include "Engine/Physics/BoxComponent.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(ZorvSiteMap, EveryNamedPlaceUnderTheSiteIsAChamberThatSpansItsDepth)
{
    FMapData Map;
    FString Error;
    ASSERT_TRUE(FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_Site"), Map, Error)) << Error;
    FMapData TerrainOnly = Map;
    TerrainOnly.Actors.clear();
    for (const FPlacedActor& Actor : Map.Actors)
    {
        if (Actor.ClassPath == "/Script/Zorvane.ZorvSiteTerrain")
        {
            TerrainOnly.Actors.push_back(Actor);
        }
    }
    ASSERT_EQ(TerrainOnly.Actors.size(), 1u);
    FZorvTestSite Site;
    ASSERT_EQ(FMapLoader::PlaceActors(Site.World, TerrainOnly), 1);
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(Site.World);
    ASSERT_NE(Terrain, nullptr);
    const FZorvTerrainConfig& Config = Terrain->Config;
    // 0 m is the lowest natural ground; each place is named after its depth below it.
    const float Zero = ZorvGroundQueries::FindLowestSurface(Config);
    struct FPlace
    {
        const char* Tag;
        float DepthM;
        FVector Visit; // where ZorvVisit puts a worker
    };
    const FPlace Places[] = {
        {"PumpRoom", 7.f, {-2600, -1550, -700}},      {"OldAdit", 18.f, {-2150, 900, -1720}},     {"SurveyStation3", 30.f, {1450, 1300, -3000}},
        {"Grotto", 70.f, {-2700, 2000, -7200}},       {"OldCage", 120.f, {900, -1300, -12300}},   {"LowdownCamp", 225.f, {-900, -2000, -22550}},
        {"ThePour", 280.f, {2600, -2200, -28050}},    {"TheFloor", 300.f, {2100, -1800, -30100}}, {"BlackSite", 450.f, {-2900, 1300, -45050}},
        {"Marjorie", 600.f, {0, 200, -59500}},
    };
    for (const FPlace& Place : Places)
    {
        const FZorvChamber* Found = nullptr;
        for (const FZorvChamber& Chamber : Config.Chambers)
        {
            Found = Chamber.Tag == FName(Place.Tag) ? &Chamber : Found;
        }
        ASSERT_NE(Found, nullptr) << Place.Tag;
        const double TopM = (Zero - (Found->Center.Z + Found->HalfExtents.Z)) / 100.0;
        const double BottomM = (Zero - (Found->Center.Z - Found->HalfExtents.Z)) / 100.0;
        EXPECT_LE(TopM, Place.DepthM) << Place.Tag;
        EXPECT_GE(BottomM, Place.DepthM) << Place.Tag;
        const FVector D = Place.Visit - Found->Center;
        EXPECT_TRUE(std::fabs(D.X) < Found->HalfExtents.X && std::fabs(D.Y) < Found->HalfExtents.Y && std::fabs(D.Z) < Found->HalfExtents.Z)
            << Place.Tag << " does not hold its visit spot";
    }
}

namespace
{
/// The last actor of the map with that name, or none.
const FPlacedActor* FindPlaced(const FMapData& Map, const char* Name)
{
    const FPlacedActor* Found = nullptr;
    for (const FPlacedActor& Actor : Map.Actors)
    {
        Found = Actor.Name == Name ? &Actor : Found;
    }
    return Found;
}
} // namespace

TEST(ZorvSiteMap, TheSiteOfficeStandsRoundItsDoorWithThePosterOnItsWall)
{
    FMapData Map;
    FString Error;
    ASSERT_TRUE(FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_Site"), Map, Error)) << Error;
    const FPlacedActor* DoorEntry = FindPlaced(Map, "OfficeDoor_Camp");
    const FPlacedActor* OfficeEntry = FindPlaced(Map, "SiteOffice_Camp");
    const FPlacedActor* PosterEntry = FindPlaced(Map, "SafetyPoster_Camp");
    ASSERT_NE(DoorEntry, nullptr);
    ASSERT_NE(OfficeEntry, nullptr);
    ASSERT_NE(PosterEntry, nullptr);

    FZorvTestSite Site;
    const AZorvOfficeDoor* Door =
        Site.World->SpawnActor<AZorvOfficeDoor>(DoorEntry->Transform.GetLocation(), DoorEntry->Transform.Rotator());
    const AZorvSiteOffice* Office =
        Site.World->SpawnActor<AZorvSiteOffice>(OfficeEntry->Transform.GetLocation(), OfficeEntry->Transform.Rotator());
    ASSERT_NE(Door, nullptr);
    ASSERT_NE(Office, nullptr);
    // The building's origin is the door's office point, turned as the door is, and the door's
    // hinge stands on the office floor.
    const FTransform Frame = Door->GetOfficePoint();
    EXPECT_LT(FVector::Dist(Frame.GetLocation(), Office->GetActorLocation()), 0.1);
    EXPECT_NEAR(Office->GetActorRotation().Yaw, Door->GetActorRotation().Yaw, 0.01);
    EXPECT_LT(FVector::Dist(Frame.InverseTransformPosition(Door->GetActorLocation()), ZorvSiteOffice::DoorHinge()), 0.1);
    // Every solid of the plan stops workers, and the office is the camp's.
    int32 Solid = 0;
    for (const ZorvSiteOffice::FPiece& Piece : ZorvSiteOffice::Pieces())
    {
        Solid += Piece.bCollides ? 1 : 0;
    }
    EXPECT_EQ(int32(Office->Solids.size()), Solid);
    for (const auto& Box : Office->Solids)
    {
        EXPECT_EQ(Box->GetCollisionProfileName(), FName("BlockAll"));
    }
    EXPECT_TRUE(Office->ActorHasTag("CampOffice"));
    // The clock-in poster hangs on the board, facing into the room, inside the office.
    const FVector PosterAt = PosterEntry->Transform.GetLocation();
    EXPECT_LT(FVector::Dist(Frame.InverseTransformPosition(PosterAt), ZorvSiteOffice::PosterSpot()), 0.5);
    EXPECT_TRUE(Door->IsInsideOffice(PosterAt));
    const FVector Facing = PosterEntry->Transform.Rotator().RotateVector(FVector(1.0, 0.0, 0.0));
    EXPECT_GT(Frame.InverseTransformVectorNoScale(Facing).X, 0.99);

    const FPlacedActor* Counter = FindPlaced(Map, "Terminal_Catalog");
    const FPlacedActor* Hatch = FindPlaced(Map, "Dispenser_Camp");
    ASSERT_TRUE(Counter && Hatch);
    // The office's frame is the camp's middle, where a worker with no start is winched back.
    EXPECT_LT(FVector::Dist(OfficeEntry->Transform.GetLocation(), FVector(-4600.0, 0.0, 0.0)), 0.01);
    // The counter (its own camp art) and the hatch 1.55 m along the +y wall, both facing into
    // the room, clear of the front doorway.
    const FVector CounterAt = Counter->Transform.GetLocation();
    const FVector HatchAt = Hatch->Transform.GetLocation();
    EXPECT_TRUE(Door->IsInsideOffice(CounterAt));
    EXPECT_TRUE(Door->IsInsideOffice(HatchAt));
    EXPECT_NEAR(FVector::Dist(CounterAt, HatchAt), 155.2, 0.1);
    EXPECT_NEAR(Counter->Transform.Rotator().Yaw, -90.0, 0.01);
    EXPECT_NEAR(Hatch->Transform.Rotator().Yaw, -90.0, 0.01);
    EXPECT_NE(Counter->PropertiesJson.find("/Game/Zorvane/Art/Camp/SM_Camp_CatalogCounter.SM_Camp_CatalogCounter"), FString::npos);
    for (const FVector& At : {CounterAt, HatchAt})
    {
        EXPECT_GT(std::fabs(At.Y), 250.0) << "the doorway and the crew's walk to the board stay clear";
    }
}

TEST(ZorvSiteMap, TheTutorialSendsTheCrewToTheCounterWhereItStands)
{
    // GEAR UP is the step that sends a new worker to buy: its words must lead to the counter
    // and its hatch as the map places them.
    const FZorvTutorialStepText& GearUp = ZorvTutorial::StepText(4);
    EXPECT_STREQ(GearUp.Title, "GEAR UP");
    EXPECT_STREQ(GearUp.Text, "[E] at the Equipment Supply terminal inside the office, by the door. Orders roll out beside it.");
    FMapData Map;
    FString Error;
    ASSERT_TRUE(FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_Site"), Map, Error)) << Error;
    const FPlacedActor* DoorEntry = FindPlaced(Map, "OfficeDoor_Camp");
    const FPlacedActor* Counter = FindPlaced(Map, "Terminal_Catalog");
    const FPlacedActor* Hatch = FindPlaced(Map, "Dispenser_Camp");
    ASSERT_TRUE(DoorEntry && Counter && Hatch);
    FZorvTestSite Site;
    const AZorvOfficeDoor* Door =
        Site.World->SpawnActor<AZorvOfficeDoor>(DoorEntry->Transform.GetLocation(), DoorEntry->Transform.Rotator());
    ASSERT_NE(Door, nullptr);
    const FTransform Frame = Door->GetOfficePoint();
    // The counter and its hatch stand inside, in the front half of the room, the door's half
    // (+x leads out of the front door), nearer the door than the locked back doors.
    const FVector BackDoors = Frame.TransformPosition(FVector(ZorvSiteOffice::BackInner, 0.0, ZorvSiteOffice::FloorTop));
    for (const FPlacedActor* Entry : {Counter, Hatch})
    {
        const FVector At = Entry->Transform.GetLocation();
        EXPECT_TRUE(Door->IsInsideOffice(At)) << Entry->Name;
        EXPECT_GT(Frame.InverseTransformPosition(At).X, 0.5 * (ZorvSiteOffice::BackInner + ZorvSiteOffice::FrontInner)) << Entry->Name;
        EXPECT_LT(FVector::Dist2D(At, Door->GetActorLocation()), FVector::Dist2D(At, BackDoors)) << Entry->Name << " by the door";
    }
    EXPECT_LT(FVector::Dist(Counter->Transform.GetLocation(), Hatch->Transform.GetLocation()), 400.0) << "the dispenser beside it";
}
