/*
 * Runs the film behind the menu. The view is held black until the ground answers, then the site is
 * built once, and from there each tick does the site's work first and the camera's after it.
 * Digging follows one list of bites through StepIndex, which the pit shot also reads to find its
 * subject. Shots run on ShotTime, and each frame's camera goes to the camera actor and to the
 * active viewport. Sky, fog and level post settings are saved before their first change and put
 * back in EndPlay.
 */
#include "Zorvane/FrontEnd/ZorvAttractDirector.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/FrontEnd/ZorvAttractCamera.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvDrone.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvAttractDirector)

namespace
{
// The post volume the camera's own settings ride in, over the level's.
constexpr const char* CameraPostName = "AttractCamera";
} // namespace

AZorvAttractDirector::AZorvAttractDirector()
{
    PrimaryActorTick.bCanEverTick = true;
    // Ticking after physics lets the shots follow subjects from where this frame's physics left
    // them.
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    bReplicates = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
}

// Returns the first director the world lists, or null when there is no world or no director.
AZorvAttractDirector* AZorvAttractDirector::Find(const UWorld* World)
{
    if (!World)
    {
        return nullptr;
    }
    for (AZorvAttractDirector* Director : TActorRange<AZorvAttractDirector>(World))
    {
        return Director;
    }
    return nullptr;
}

void AZorvAttractDirector::BeginPlay()
{
    AActor::BeginPlay();
    if (UWorld* World = GetWorld())
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        // This place only matters until the first UpdateCamera, which moves the camera to its
        // shot. AlwaysSpawn keeps anything standing there from blocking the spawn.
        Camera = World->SpawnActor<AZorvAttractCamera>(AZorvAttractCamera::StaticClass(), FVector(-4500.0, -2700.0, 200.0), FRotator(),
                                                        Params);
    }
}

void AZorvAttractDirector::EndPlay(EEndPlayReason Reason)
{
    // The viewport's air outlives the menu: the next map starts from the level's own.
    FGameViewport* Viewport = FGameViewport::GetActive();
    // The saved values are only filled by the first ApplyLighting. Without the bLightingFound
    // test, a menu closed before that would overwrite the scene with empty defaults.
    if (Viewport && bLightingFound)
    {
        FRenderScene& Scene = Viewport->GetScene();
        Scene.Sky = SavedSky;
        Scene.Fog = SavedFog;
        for (FRenderPostVolume& Volume : Scene.PostVolumes)
        {
            // SavedLevelPost stays unset if the level's volume was not there when the lighting was
            // first read, and the volume is then left as it is.
            if (Volume.Name == FGameViewport::LevelPostVolumeName && SavedLevelPost)
            {
                Volume.Settings = *SavedLevelPost;
            }
        }
        Scene.PostVolumes.erase(std::remove_if(Scene.PostVolumes.begin(), Scene.PostVolumes.end(),
                                               [](const FRenderPostVolume& V) { return V.Name == CameraPostName; }),
                                Scene.PostVolumes.end());
    }
    AActor::EndPlay(Reason);
}

void AZorvAttractDirector::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    // bReady without bBuilt means BuildSite gave up for lack of a world, site terrain or registry.
    // The camera still runs its shots then, but no digging, feeding or refuelling takes place.
    if (bBuilt || bReady)
    {
        if (bBuilt)
        {
            UpdateSite(DeltaSeconds);
        }
        UpdateCamera(DeltaSeconds);
        return;
    }
    BuildWaitTime += DeltaSeconds;
    // The menu opens on black until the site stands.
    if (AZorvAttractCamera* Cam = Camera.Get())
    {
        // Set again on every waiting tick. The StartCameraFade call at the end of this method
        // takes over from the manual fade.
        Cam->SetManualCameraFade(1.f);
    }
    const UWorld* World = GetWorld();
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const bool bGround = Terrain && Terrain->VoxelWorld;
    if (!bGround || !UZorvContentRegistry::Get(this) || BuildWaitTime <= 0.5f)
    {
        return;
    }
    // Both the pit row and the shaft must answer, since the two are dug from heights traced there.
    // NoGroundDefault lies below NoGround, so a missed trace can't pass the test.
    const bool bGroundReady = ZorvAttract::GroundHeightAt(this, ZorvAttract::PitRow.X, ZorvAttract::PitRow.Y, ZorvAttract::NoGroundDefault) >
                                  ZorvAttract::NoGround &&
                              ZorvAttract::GroundHeightAt(this, ZorvAttract::ShaftPoint.X, ZorvAttract::ShaftPoint.Y,
                                                          ZorvAttract::NoGroundDefault) > ZorvAttract::NoGround;
    // After 15 s the wait is given up and the site is built anyway, so the menu can't stay black
    // for good. Heights without ground then come from fallbacks, such as 0 for the shaft's rim.
    if (!bGroundReady && BuildWaitTime <= 15.f)
    {
        return;
    }
    // The site comes before the first shot because StartShot reads CurrentBite, which needs the
    // bite plan.
    BuildSite();
    StartShot(0);
    bReady = true;
    if (AZorvAttractCamera* Cam = Camera.Get())
    {
        Cam->StartCameraFade(1.f, 0.f, 1.5f, false);
    }
}

// --- The builder ---

void AZorvAttractDirector::CutAt(const FVector& WorldPoint, const FVector& HalfExtents, float Power, uint8 Tier, uint8 ToolClass, uint8 NoiseCm,
                                 bool bAdd, FZorvOpResult* OutResult)
{
    // Applies one axis-aligned box to the terrain, taking material out or, with bAdd, putting it
    // in. Without a terrain nothing happens and OutResult keeps what the caller put there.
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    FZorvOp Op;
    Op.Mode = bAdd ? EZorvOpMode::Add : EZorvOpMode::Subtract;
    // The operation works in the terrain's own space, so the world point is converted. HalfExtents
    // are passed on unconverted, in cm.
    Op.Center = Terrain->GetActorTransform().InverseTransformPosition(WorldPoint);
    Op.Radius = 30.f;
    Op.Shape = EZorvOpShape::Box;
    Op.HalfExtents = HalfExtents;
    Op.Yaw = 0;
    Op.NoiseCm = NoiseCm;
    Op.Strength = 254.f;
    Op.Power = Power;
    Op.Tier = Tier;
    Op.ToolClass = ToolClass;
    std::fill(std::begin(Op.AffinityQ), std::end(Op.AffinityQ), uint8(100));
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);
    if (OutResult)
    {
        *OutResult = Result;
    }
}

void AZorvAttractDirector::BuildSite()
{
    UWorld* World = GetWorld();
    AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(World));
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    // Leaves before bBuilt is set, so UpdateSite never runs on a site that has no plan or belts.
    if (!World || !Site || !Registry)
    {
        return;
    }
    bBuilt = true;
    Site->bRockfallsEnabled = false;
    if (AZorvGameState* State = Cast<AZorvGameState>(World->GetGameState()))
    {
        State->bRelaxed = true;
    }
    const ZorvAttract::FGroundAt Ground = ZorvAttract::GroundOf(this);

    // The plan is made before the first cut, so its depths are measured from untouched ground and
    // not from the floor of an earlier bite.
    ExcavationSteps = ZorvAttract::BuildBitePlan(Ground);
    const int32 Opening = std::min<int32>(ZorvAttract::OpeningBites, int32(ExcavationSteps.size()));
    for (int32 Bite = 0; Bite < Opening; ++Bite)
    {
        CutBite(Bite, false);
    }
    // StepIndex is the next bite to dig. With the full plan of 640 it starts at 96, the first bite
    // of terrace 2 in the first pit.
    StepIndex = Opening;

    // A 2 m square shaft about 14 m deep, dug in slabs from the rim down.
    ShaftTopZ = Ground(ZorvAttract::ShaftPoint.X, ZorvAttract::ShaftPoint.Y, 0.f);
    // Sixteen slabs, each 120 cm high and 90 cm below the last, so neighbours overlap by 30 cm and
    // leave no floor between them. The first reaches from 10 cm above the rim to 110 cm below it,
    // the last ends 1460 cm down.
    for (int32 Down = 0; Down <= 1350; Down += 90)
    {
        CutAt(FVector(ZorvAttract::ShaftPoint.X, ZorvAttract::ShaftPoint.Y, ShaftTopZ - 50.0 - Down), FVector(100.0, 100.0, 60.0), 2000.f, 99,
              6, 4, false, nullptr);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        UPointLightComponent* Lamp = NewObject<UPointLightComponent>(this, FName(Str::Printf("ShaftLamp%d", I)));
        Lamp->SetupAttachment(GetRootComponent());
        Lamp->RegisterComponent();
        // One lamp per corner, 30 cm in from the walls, at 200, 550, 900 and 1250 cm below the
        // rim. The 650 cm radius is larger than the 350 cm step, so their light overlaps all the
        // way down.
        Lamp->SetWorldLocation(FVector(ZorvAttract::ShaftPoint.X + (I % 2 == 0 ? -70.0 : 70.0), ZorvAttract::ShaftPoint.Y + (I < 2 ? -70.0 : 70.0),
                                       ShaftTopZ - (200.0 + 350.0 * I)));
        Lamp->SetIntensityUnits(ELightUnits::Lumens);
        Lamp->SetIntensity(7000.f);
        Lamp->SetAttenuationRadius(650.f);
        Lamp->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 199, 133)));
        ShaftLamps.push_back(Lamp);
    }

    SpawnKit(FName("WorkLight"), FVector(ZorvAttract::ShaftPoint.X - 200.0, ZorvAttract::ShaftPoint.Y - 160.0, 0.0), 40.f);
    SpawnKit(FName("WorkLight"), FVector(ZorvAttract::ShaftPoint.X + 190.0, ZorvAttract::ShaftPoint.Y + 170.0, 0.0), 220.f);
    Generator = Cast<AZorvGenerator>(SpawnKit(FName("Generator"), FVector(-2250.0, 1700.0, 0.0), 0.f));
    // Counts down so that Belts.front() is the piece with the highest x, -2400, which is the one
    // UpdateSite feeds. The others follow every 200 cm down to x = -3400, all turned 180 degrees
    // to face -x. If a piece can't be spawned it is skipped and the next one moves up in the list.
    for (int32 N = 5; N >= 0; --N)
    {
        if (AZorvConveyor* Belt =
                Cast<AZorvConveyor>(SpawnKit(FName("Conveyor"), FVector(ZorvAttract::BeltLine.X + 300.0 + 200.0 * N, ZorvAttract::BeltLine.Y, 0.0), 180.f)))
        {
            Belts.push_back(Belt);
        }
    }
    BeltCount = int32(Belts.size());
    Miners += SpawnKit(FName("MiningBot"), FVector(-950.0, 1250.0, 0.0), 90.f) ? 1 : 0;
    // The order here is the order in which materials ride the belt. An id the registry doesn't
    // know is left out of the cycle.
    for (const char* Id : {"Clay", "Coal", "IronOre", "Sand", "CopperOre", "Soil"})
    {
        if (UZorvResourceDef* Resource = Registry->FindResource(FName(Id)))
        {
            BeltMaterials.push_back(Resource);
        }
    }
    SpawnKit(FName("StorageBin"), FVector(-1900.0, -680.0, 0.0), 15.f);
    for (const FVector& At : {FVector(-2450.0, -250.0, 0.0), FVector(-1300.0, -520.0, 0.0), FVector(-1000.0, 80.0, 0.0)})
    {
        CollectorBots += SpawnKit(FName("CollectorBot"), At, Random.FRandRange(0.f, 360.f)) ? 1 : 0;
    }
    Drones += SpawnKit(FName("DeliveryDrone"), FVector(-2120.0, -700.0, 0.0), 0.f) ? 1 : 0;
    if (UZorvResourceDef* Soil = Registry->FindResource(FName("Soil")))
    {
        // Five piles 170 cm apart, from x = -2050 to -1370, start the heap along y = -290. CutBite
        // drops its spoil around the same line, so digging adds to it.
        for (int32 J = 0; J < 5; ++J)
        {
            const double X = ZorvAttract::PitRow.X - 350.0 + 170.0 * J;
            const double Y = ZorvAttract::PitRow.Y - 490.0;
            AZorvPileActor::SpawnOrTopUp(World, Soil, 60.f, FVector(X, Y, Ground(X, Y, 0.f) + 30.0));
        }
    }
    SpawnVehicle(AZorvExcavator::StaticClass(), FName("Excavator"), FVector(-700.0, -380.0, 0.0), 200.f);
    if (AZorvVehicle* Dumper = SpawnVehicle(AZorvVehicle::StaticClass(), FName("Dumper"), FVector(-420.0, -860.0, 0.0), 150.f))
    {
        if (UZorvResourceDef* Clay = Registry->FindResource(FName("Clay")))
        {
            Dumper->AddBulk(Clay, 900.f, nullptr);
        }
    }
    UE_LOG(LogZorvane, Log, "Attract site built: %d bots, %d drone, %d belts, %d miner, pit plan %d bites (%d dug)", CollectorBots, Drones,
           BeltCount, Miners, int32(ExcavationSteps.size()), StepIndex);
}

// Places a kit by its tool id, standing on the ground. Returns null when the tool, its class or
// the world is missing, and callers count or skip on that, so one absent kit doesn't stop the
// build.
AZorvPlaceable* AZorvAttractDirector::SpawnKit(FName ToolId, const FVector& Point, float YawDeg)
{
    UWorld* World = GetWorld();
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    UZorvToolDef* Tool = Registry ? Registry->FindTool(ToolId) : nullptr;
    UClass* Class = Tool ? UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass) : nullptr;
    if (!World || !Class || !Class->IsChildOf(AActor::StaticClass()))
    {
        UE_LOG(LogZorvane, Warning, "Attract: no placeable kit \"%s\"; that piece is left out.", ToolId.ToString().c_str());
        return nullptr;
    }
    // Point.Z is only the fallback height, used when the trace finds no ground.
    const FVector At(Point.X, Point.Y, ZorvAttract::GroundHeightAt(this, Point.X, Point.Y, float(Point.Z)));
    const FTransform Transform(FRotator(0.0, YawDeg, 0.0), At);
    // Spawning is deferred so that SourceTool and bJustPlaced are set before FinishSpawning lets
    // the actor begin play.
    AActor* Spawned = World->SpawnActorDeferred<AActor>(Class, Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    AZorvPlaceable* Placeable = Cast<AZorvPlaceable>(Spawned);
    if (!Placeable)
    {
        if (Spawned)
        {
            // An actor of some other class is finished before it is destroyed, so that no
            // half-spawned actor stays in the world.
            Spawned->FinishSpawning(Transform);
            Spawned->Destroy();
        }
        return nullptr;
    }
    Placeable->SourceTool = Tool;
    Placeable->bJustPlaced = true;
    Placeable->FinishSpawning(Transform);
    return Placeable;
}

// Works like SpawnKit, but the class comes from the caller and the tool is only looked up for
// SourceTool. A missing registry therefore leaves SourceTool null and the vehicle still appears.
AZorvVehicle* AZorvAttractDirector::SpawnVehicle(UClass* Class, FName ToolId, const FVector& Point, float YawDeg)
{
    UWorld* World = GetWorld();
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    if (!World || !Class)
    {
        return nullptr;
    }
    // Starts 60 cm above the traced ground, so the vehicle settles onto it and doesn't begin
    // inside it.
    const FTransform Transform(FRotator(0.0, YawDeg, 0.0),
                               FVector(Point.X, Point.Y, ZorvAttract::GroundHeightAt(this, Point.X, Point.Y, float(Point.Z)) + 60.0));
    AActor* Spawned = World->SpawnActorDeferred<AActor>(Class, Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    AZorvVehicle* Vehicle = Cast<AZorvVehicle>(Spawned);
    if (!Vehicle)
    {
        if (Spawned)
        {
            Spawned->FinishSpawning(Transform);
            Spawned->Destroy();
        }
        return nullptr;
    }
    Vehicle->SourceTool = Registry ? Registry->FindTool(ToolId) : nullptr;
    Vehicle->FinishSpawning(Transform);
    return Vehicle;
}

void AZorvAttractDirector::CutBite(int32 Bite, bool bWithSpoil)
{
    // A bite outside the plan is ignored, which also covers an empty plan.
    if (Bite < 0 || Bite >= int32(ExcavationSteps.size()) || !AZorvTerrainActor::FindTerrainActor(GetWorld()))
    {
        return;
    }
    const FVector At = ExcavationSteps[size_t(Bite)];
    FZorvOpResult Result;
    // The box is 116.6 cm wide and 84.8 cm high, against bites 110 cm apart and terraces 80 cm
    // deep. The small overlap keeps thin walls and skins from standing between bites.
    CutAt(At, FVector(58.3, 58.3, 42.4), 400.f, 9, 6, 6, false, &Result);
    // A bite that frees nothing, such as one in air, is not counted and leaves no spoil.
    if (Result.TotalLitres <= 0.0)
    {
        return;
    }
    BitesDug += 1;
    LitresDug += float(Result.TotalLitres);
    if (!bWithSpoil)
    {
        return;
    }
    // A small share of the bite lands on the heap beside the pits: enough to see it grow.
    FZorvOpResult Spoil;
    for (const FZorvLitresByMaterial::FEntry& Entry : Result.LitresByMaterial)
    {
        // 1.5 percent of each material is kept, so 1000 litres dug put 15 on the heap in the same
        // mix.
        Spoil.LitresByMaterial.Add(Entry.first, Entry.second * 0.015);
    }
    // The total is summed again from the scaled entries so that it agrees with them.
    Spoil.TotalLitres = Spoil.LitresByMaterial.Sum();
    // The spoil follows the bite along x within 60 cm, so the heap lengthens as digging moves from
    // pit to pit.
    const double X = At.X + Random.FRandRange(-60.f, 60.f);
    const double Y = ZorvAttract::PitRow.Y - 490.0 + Random.FRandRange(-40.f, 40.f);
    ZorvGeology::SpillDugMaterial(this, Spoil, FVector(X, Y, ZorvAttract::GroundHeightAt(this, X, Y, 0.f) + 40.0), false, true);
}

FVector AZorvAttractDirector::CurrentBite() const
{
    if (ExcavationSteps.empty())
    {
        return FVector(ZorvAttract::PitRow.X, ZorvAttract::PitRow.Y, 0.0);
    }
    // StepIndex equals the plan's size once the last bite is dug, and stays there while the pit
    // shot holds off the backfill. The clamp then gives the last bite.
    return ExcavationSteps[size_t(std::clamp(StepIndex, 0, int32(ExcavationSteps.size()) - 1))];
}

// --- Site work ---

void AZorvAttractDirector::BackfillPits()
{
    // The plan must not be empty here; UpdateSite checks that before it calls.
    const FVector First = ExcavationSteps.front();
    for (int32 Pit = 0; Pit < ZorvAttract::PitCount; ++Pit)
    {
        // The first bite lies 40 cm under the ground, so adding 40 gives ground level again. The
        // fill's centre is 320 cm below that and its half height 330, so it reaches from 10 cm
        // above the ground to 650 cm below. All four pits use the first pit's height. Boxes 1012
        // cm wide at 880 cm spacing overlap by 132 cm.
        const FVector At(ZorvAttract::PitRow.X + ZorvAttract::PitSpacingCm * Pit, ZorvAttract::PitRow.Y, First.Z + 40.0 - 320.0);
        CutAt(At, FVector(506.0, 396.0, 330.0), 1000.f, 99, 9, 0, true, nullptr);
    }
    const int32 Again = std::min<int32>(ZorvAttract::OpeningBites, int32(ExcavationSteps.size()));
    for (int32 Bite = 0; Bite < Again; ++Bite)
    {
        CutBite(Bite, false);
    }
    StepIndex = Again;
    Backfills += 1;
    UE_LOG(LogZorvane, Verbose, "Attract: pits backfilled, digging again");
}

void AZorvAttractDirector::UpdateSite(float DeltaSeconds)
{
    const bool bPitShot = ShotIndex == int32(ZorvAttract::EZorvAttractShot::Pit);
    StepTimer -= DeltaSeconds;
    // The timer is set afresh and not added to, so a long frame digs one bite and not a burst.
    // StepIndex moves on even when the bite frees nothing, so the plan can't stall.
    if (StepTimer <= 0.f && StepIndex < int32(ExcavationSteps.size()))
    {
        StepTimer = bPitShot ? 0.45f : 0.9f;
        CutBite(StepIndex, true);
        StepIndex += 1;
    }
    // The refill waits until the pit shot is over, because the pits would otherwise fill up in
    // view of the camera.
    if (!ExcavationSteps.empty() && StepIndex >= int32(ExcavationSteps.size()) && !bPitShot &&
        Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(GetWorld())))
    {
        BackfillPits();
    }
    FeedTimer -= DeltaSeconds;
    AZorvConveyor* First = Belts.empty() ? nullptr : Belts.front().Get();
    if (FeedTimer <= 0.f && First && !BeltMaterials.empty())
    {
        FeedTimer = 0.55f;
        // Each material gets three loads in a row: with all six found, loads 0 to 2 are clay, 3 to
        // 5 coal, and load 18 is clay again. A full belt doesn't advance FeedCount, so the same
        // load is tried again 0.55 s later.
        UZorvResourceDef* Material = BeltMaterials[size_t((FeedCount / 3) % int32(BeltMaterials.size()))].Get();
        if (First->CanAcceptBulk(Material))
        {
            FedLitres += First->AddBulk(Material, 12.f, nullptr);
            FeedCount += 1;
        }
    }
    RefuelTimer -= DeltaSeconds;
    if (RefuelTimer <= 0.f && Generator)
    {
        RefuelTimer = 5.f;
        // Filled to the top every 5 s, so the generator's tank doesn't depend on anyone refuelling
        // it.
        Generator->FuelKWh = Generator->MaxFuelKWh;
    }
}

// --- Shots ---

void AZorvAttractDirector::StartShot(int32 Shot)
{
    // Starts a shot from time 0 and picks its subject. The camera itself doesn't move until
    // UpdateCamera places it.
    ShotIndex = Shot;
    ShotTime = 0.f;
    ShotSubject = nullptr;
    const UWorld* World = GetWorld();
    if (Shot == int32(ZorvAttract::EZorvAttractShot::Collector) && World)
    {
        // A bot on its way to a pile or loading makes the better picture; else the nearest.
        double Best = -1e30;
        for (AZorvCollectorBot* Bot : TActorRange<AZorvCollectorBot>(World))
        {
            // Drones also turn up in a search for collector bots, and they have a shot of their
            // own.
            if (Cast<AZorvDrone>(Bot))
            {
                continue;
            }
            const bool bAtWork = Bot->State == EZorvBotState::ToPile || Bot->State == EZorvBotState::Loading;
            // Being at work is worth 20 m of distance. A loading bot 25 m from the pit row scores
            // -500 and loses to an idle one at 4 m with -400, but at 15 m it scores 500 and wins.
            const double Score = (bAtWork ? 2000.0 : 0.0) - FVector::Dist2D(Bot->GetActorLocation(), ZorvAttract::PitRow);
            if (Score > Best)
            {
                Best = Score;
                ShotSubject = Bot;
            }
        }
        ShotDirection = FVector(-0.55, -0.83, 0.0).GetSafeNormal();
    }
    if (Shot == int32(ZorvAttract::EZorvAttractShot::Drone) && World)
    {
        for (AZorvDrone* Drone : TActorRange<AZorvDrone>(World))
        {
            ShotSubject = Drone;
            break;
        }
    }
    if (AActor* Subject = ShotSubject.Get())
    {
        // The smoothed point jumps to the new subject, so the shot doesn't open with a sweep from
        // the last one's. PitPoint is set below for the same reason.
        SubjectPoint = Subject->GetActorLocation();
    }
    PitPoint = CurrentBite();
    AZorvAttractCamera* Cam = Camera.Get();
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
    if (Cam && FX)
    {
        // The cut's knock: the effects keep it to a record in the menu world, never a sound.
        FX->PlaySfx(EZorvSfx::DigRock, Cam->GetActorLocation() + Cam->GetActorRotation().Vector() * 300.0, 0.25f);
    }
}

void AZorvAttractDirector::JumpToShot(int32 Shot, bool bWithFade)
{
    if (AZorvAttractCamera* Cam = Camera.Get())
    {
        if (bWithFade)
        {
            Cam->StartCameraFade(1.f, 0.f, 0.35f, false);
        }
        else
        {
            Cam->StopCameraFade();
        }
    }
    // Drops a fade-out the cycle may have begun, so the new shot can start its own when it ends.
    bFading = false;
    StartShot(std::clamp(Shot, 0, ZorvAttract::ShotCount - 1));
}

void AZorvAttractDirector::UpdateCamera(float DeltaSeconds)
{
    AZorvAttractCamera* Cam = Camera.Get();
    if (!Cam)
    {
        return;
    }
    UWorld* World = GetWorld();
    AZorvMenuController* Menu = World ? World->GetFirstPlayerController<AZorvMenuController>() : nullptr;
    if (Menu && Menu->ViewTarget.Get() != Cam)
    {
        // Checked every frame, so the film takes the view back if something else has changed the
        // target.
        Menu->ViewTarget = Cam;
    }
    ZorvAttract::FZorvShotCamera Shot;
    float Blend = 0.f;
    if (AActor* Figure = PreviewTarget.Get())
    {
        // Closes 3 x DeltaSeconds of the gap per frame: at 0.1 s a gap of 1 shrinks by 0.3. The
        // clamp stops frames longer than a third of a second from overshooting.
        const float Step = std::clamp(3.f * DeltaSeconds, 0.f, 1.f) * (PreviewZoom - PreviewZoomShown);
        if (std::abs(PreviewZoom - PreviewZoomShown) >= 0.0001f)
        {
            PreviewZoomShown += Step;
        }
        Shot = ZorvAttract::ComputePreviewShot(Figure->GetActorLocation(), PreviewZoomShown);
        // The shaft shot may have left these on, and the figure is filmed in surface light.
        // ShotTime stands still meanwhile, so the film goes on from the same moment afterwards.
        Cam->PostProcessSettings.bOverride_AutoExposureMinBrightness = false;
        Cam->PostProcessSettings.bOverride_AutoExposureSpeedUp = false;
        Cam->PostProcessSettings.bOverride_AutoExposureSpeedDown = false;
    }
    else
    {
        if (!bFreezeShots)
        {
            ShotTime += DeltaSeconds;
        }
        const float Length = ZorvAttract::ShotLengthSeconds(ShotIndex);
        // Chosen once, before ShotsShown goes up, so the fade-out and the cut below agree on the
        // same shot.
        const int32 Next = ZorvAttract::NextShot(ShotIndex, ShotsShown, bTitleMode);
        if (!bFreezeShots && ZorvAttract::CutsThroughBlack(Next) && !bFading && ShotTime > Length - 0.25f)
        {
            bFading = true;
            // An 8 s shot starts to darken after 7.75 s. The hold keeps the view black until the
            // cut, and bFading keeps the fade from starting over on each frame.
            Cam->StartCameraFade(0.f, 1.f, 0.25f, true);
        }
        if (!bFreezeShots && ShotTime >= Length)
        {
            // Remembered before the flag is cleared: only a cut that went to black fades in again,
            // and the others are hard cuts.
            const bool bWasFading = bFading;
            ShotsShown += 1;
            bFading = false;
            StartShot(Next);
            if (bWasFading)
            {
                Cam->StartCameraFade(1.f, 0.f, 0.25f, false);
            }
        }
        ZorvAttract::FZorvShotInputs In;
        In.Ground = ZorvAttract::GroundOf(this);
        AActor* Subject = ShotSubject.Get();
        In.bHasSubject = Subject != nullptr;
        // If the subject is destroyed in mid-shot, its target becomes the smoothed point itself,
        // so the camera comes to rest there and doesn't swing away.
        In.SubjectLocation = Subject ? Subject->GetActorLocation() : SubjectPoint;
        In.SubjectHeading = ShotDirection;
        In.CurrentBite = CurrentBite();
        In.ShaftGround = ShaftTopZ;
        In.DeltaSeconds = DeltaSeconds;
        Shot = ZorvAttract::ComputeShot(ShotIndex, ShotTime, In, SubjectPoint, PitPoint);
        const bool bShaft = ShotIndex == int32(ZorvAttract::EZorvAttractShot::Shaft);
        // True once the camera is more than 50 cm below the rim. Only then do the exposure values
        // below override the level's.
        const bool bDeep = bShaft && (ShaftTopZ - Shot.Location.Z) / 100.0 > 0.5;
        Cam->PostProcessSettings.bOverride_AutoExposureMinBrightness = bDeep;
        Cam->PostProcessSettings.bOverride_AutoExposureSpeedUp = bDeep;
        Cam->PostProcessSettings.bOverride_AutoExposureSpeedDown = bDeep;
        Cam->PostProcessSettings.AutoExposureMinBrightness = -1.5f;
        Cam->PostProcessSettings.AutoExposureSpeedUp = 8.f;
        Cam->PostProcessSettings.AutoExposureSpeedDown = 8.f;
        bDeepExposure = bDeep;
        Blend = ZorvAttract::LightingBlend(ShotIndex, ShaftTopZ, float(Shot.Location.Z));
    }
    ApplyLighting(Blend);
    PlaceCamera(Shot);
}

void AZorvAttractDirector::PlaceCamera(const ZorvAttract::FZorvShotCamera& Shot)
{
    AZorvAttractCamera* Cam = Camera.Get();
    Cam->SetActorLocationAndRotation(Shot.Location, (Shot.LookAt - Shot.Location).Rotation());
    Cam->CurrentFocalLength = Shot.FocalLengthMm;
    Cam->CurrentAperture = Shot.Aperture;
    Cam->ManualFocusDistance = Shot.FocusDistanceCm;
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return;
    }
    Viewport->FieldOfViewDeg = Cam->GetHorizontalFovDeg();
    TArray<FRenderPostVolume>& Volumes = Viewport->GetScene().PostVolumes;
    auto Own = std::find_if(Volumes.begin(), Volumes.end(), [](const FRenderPostVolume& V) { return V.Name == CameraPostName; });
    if (Own == Volumes.end())
    {
        FRenderPostVolume Volume;
        Volume.Name = CameraPostName;
        Volume.Priority = 100.f;
        Volumes.push_back(Volume);
        // push_back may move the array's storage, which makes the old iterator invalid, so it is
        // taken again.
        Own = Volumes.end() - 1;
    }
    Own->Settings = Cam->PostProcessSettings;
    Own->BlendWeight = Cam->PostProcessBlendWeight;
}

// --- Lighting ---

void AZorvAttractDirector::ApplyLighting(float Blend)
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return;
    }
    FRenderScene& Scene = Viewport->GetScene();
    FRenderPostVolume* Level = nullptr;
    for (FRenderPostVolume& Volume : Scene.PostVolumes)
    {
        if (Volume.Name == FGameViewport::LevelPostVolumeName)
        {
            Level = &Volume;
            break;
        }
    }
    // Runs once, before anything is changed. Later blends scale these base values and not the
    // current ones, so repeated calls don't dim the scene further.
    if (!bLightingFound)
    {
        bLightingFound = true;
        SavedSky = Scene.Sky;
        SavedFog = Scene.Fog;
        BaseSkyIntensity = Scene.Sky.AmbientIntensity;
        BaseFogDensity = Scene.Fog.Density;
        bBaseFogEnabled = Scene.Fog.bEnabled;
        if (Level)
        {
            SavedLevelPost = Level->Settings;
        }
    }
    // LastBlend is the last blend applied, so a slow drift adds up and takes effect once it passes
    // 0.002.
    if (std::abs(Blend - LastBlend) <= 0.002f)
    {
        return;
    }
    const bool bWasDeep = LastBlend > 0.6f;
    LastBlend = Blend;
    const float A = std::clamp(2.f * Blend, 0.f, 1.f);
    // The smoothstep runs at twice the blend, so the sky's light is gone by 0.5. At the 1/6 used
    // outside the shaft, A is 1/3 and about 74 percent remains, while the fog keeps 5/6 of its
    // density.
    Scene.Sky.AmbientIntensity = Blend < 0.98f ? (1.f - A * A * (3.f - 2.f * A)) * BaseSkyIntensity : 0.f;
    Scene.Fog.Density = (1.f - Blend) * BaseFogDensity;
    Scene.Fog.bEnabled = bBaseFogEnabled && Blend < 0.95f;
    if (Level)
    {
        Level->Settings.bOverride_AutoExposureBias = true;
        Level->Settings.AutoExposureBias = 0.3f - 0.5f * Blend;
        const bool bDeep = Blend > 0.6f;
        // The method is written when the blend crosses 0.6 or when nothing has set it yet, not on
        // every change of the blend.
        if (bDeep != bWasDeep || !Level->Settings.bOverride_DynamicGlobalIlluminationMethod)
        {
            Level->Settings.bOverride_DynamicGlobalIlluminationMethod = true;
            Level->Settings.DynamicGlobalIlluminationMethod =
                bDeep ? EDynamicGlobalIlluminationMethod::None : EDynamicGlobalIlluminationMethod::Lumen;
        }
    }
}
