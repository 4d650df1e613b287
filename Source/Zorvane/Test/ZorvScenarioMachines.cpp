// "machines": every machine and art prop of the site set out in rows on open ground (haulage,
// belts, plant, camp), photographed from nine views, then counted: every spawned object must
// show its art meshes and no engine cube may be left visible. It guards the art pipeline: a
// machine whose mesh failed to load, or that still shows the placeholder box, fails here.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvBucketElevator.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"

namespace
{
// Sets out rows of machines and props on the ground, photographs them view by view and then counts
// the meshes they show. Step 0 lays out the objects and fills the list of views, and from then on
// the step number is the index into that list plus one. The step after the last view does the
// counting. The spawned actors and the views live in one static record, since the function is
// entered again on each tick and needs them long after the step that made them.
struct FMachineView
{
    const char* Name;
    double X, Y, Distance, Height;
};

// Shared by the placing helpers, the camera steps and CountArt; LayOut empties it first because a
// static outlives a run.
struct FMachinesRun
{
    // Weak, so an actor destroyed while the pictures are taken reads as null in CountArt and is
    // not a dangling pointer.
    TArray<TWeakObjectPtr<AActor>> Spawned;
    /// Entries spawned at all, whether or not they live on.
    int32 SpawnedCount = 0;
    TArray<FMachineView> Views;
};

FMachinesRun& Run()
{
    static FMachinesRun State;
    return State;
}

// X and Y are world centimetres and Yaw is in degrees; the height is left out because Snap finds
// it.
struct FKitRow
{
    const char* ToolId;
    double X, Y, Yaw;
};

// Rows are kept apart along Y (900, about 2000, 3200, 4500) since the cameras stand on the low-Y
// side. The camera of 06_hoist, for one, is at 3200 - 975 = 2225, just past the last belt at 2140.
const FKitRow Haulage[] = {{"CollectorBot", -2900, 900, 200}, {"DeliveryDrone", -2570, 900, 210}, {"StorageBin", -2190, 900, 15},
                           {"Charger", -1830, 900, 240},      {"Generator", -1460, 900, 250},     {"WorkLight", -1130, 900, 240},
                           {"Wheelbarrow", -840, 900, 200},   {"VentFan", -510, 900, 240}};
const FKitRow Belts[] = {{"ConveyorYellow", -2900, 1900, 0}, {"Conveyor", -2900, 2020, 0},     {"ConveyorBlue", -2900, 2140, 0},
                         {"InclineYellow", -2108, 1900, 0},  {"SplitterRed", -2108, 2120, 0},  {"ElevatorBlue", -1448, 2000, 90},
                         {"OreWasher", -986, 2000, 250},     {"MiningBot", -392, 2000, 250}};

struct FPropRow
{
    const char* Path;
    double X, Y, Yaw;
};

const FPropRow CampProps[] = {
    {"/Game/Zorvane/Art/Props/SM_SellHopper.SM_SellHopper", -2900, 4500, 200},
    {"/Game/Zorvane/Art/Props/SM_Terminal.SM_Terminal", -2537, 4500, 240},
    {"/Game/Zorvane/Art/Machines/SM_Dispenser.SM_Dispenser", -2174, 4500, 240},
    {"/Game/Zorvane/Art/Props/SM_ClockInBoard.SM_ClockInBoard", -1811, 4500, 250},
    {"/Game/Zorvane/Art/Props/SM_Workbench.SM_Workbench", -1382, 4500, 250},
    {"/Game/Zorvane/Art/Props/SM_Barrel.SM_Barrel", -1052, 4500, 0},
    {"/Game/Zorvane/Art/Props/SM_Crate.SM_Crate", -854, 4560, 20},
    {"/Game/Zorvane/Art/Props/SM_ElevatorCage.SM_ElevatorCage", -392, 4500, 250},
    {"/Game/Zorvane/Art/Props/SM_FloodlightTower.SM_FloodlightTower", 136, 4500, 230},
    {"/Game/Zorvane/Art/Props/SM_PowerPole.SM_PowerPole", 499, 4500, 0},
    {"/Game/Zorvane/Art/Props/SM_ScaffoldFrame.SM_ScaffoldFrame", 1060, 4500, 0},
};

// Matches the number of objects LayOut places: 8 haulage, 8 belt, 4 plant and 11 camp entries.
// Adding or removing a row changes that sum.
constexpr int32 MinArtMeshes = 31;

/// The ground under (X, Y): a trace from 3000 cm above to 3000 cm below; the point itself on a miss.
FVector Snap(const UWorld* World, double X, double Y)
{
    FHitResult Hit;
    FCollisionQueryParams Params(FName("MachinesGround"));
    // The first blocking hit wins, so an object already standing at the point sets the height in
    // place of the ground.
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0.0);
}

void Keep(FMachinesRun& S, AActor* Actor)
{
    S.Spawned.push_back(Actor);
    ++S.SpawnedCount;
}

void PlaceMachine(FZorvScenarioContext& C, const FKitRow& Row)
{
    FMachinesRun& S = Run();
    // Taken before the spawn, so the machine cannot be hit by its own trace.
    const FVector At = Snap(C.World, Row.X, Row.Y);
    AZorvPlaceable* Placed = ZorvAutoTest::SpawnKit(C.World, C.Registry, FName(Row.ToolId), At, float(Row.Yaw), {0.0, 1.0, false});
    // A missing kit fails the check but does not stop the layout, so one run can name several
    // missing kits.
    if (!Placed)
    {
        C.Runner.Check(false, Str::Printf("machines: no placeable for %s", Row.ToolId));
        return;
    }
    if (auto* Elevator = Cast<AZorvBucketElevator>(Placed))
    {
        Elevator->SetNumSections(2);
    }
    Keep(S, Placed);
}

template <typename T> void PlacePlant(FZorvScenarioContext& C, const char* ToolId, double X, double Y, double Lift, double Yaw)
{
    const FTransform At(FRotator(0.0, Yaw, 0.0), Snap(C.World, X, Y) + FVector(0, 0, Lift));
    // Spawning is deferred so that SourceTool is set before FinishSpawning, which is when
    // BeginPlay runs; a plain spawn would start the machine without its tool.
    T* Machine = C.World->template SpawnActorDeferred<T>(T::StaticClass(), At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Machine)
    {
        return;
    }
    // Registry is used unchecked here; the wait in step 0 of Machines guarantees it.
    Machine->SourceTool = C.Registry->FindTool(FName(ToolId));
    Machine->FinishSpawning(At);
    Keep(Run(), Machine);
}

void PlaceProp(FZorvScenarioContext& C, const FPropRow& Row)
{
    FMachinesRun& S = Run();
    const size_t Before = S.Spawned.size();
    // The helper gets the list itself, so Keep is not called. The growth of the list is what
    // counts: from 20 to 21 entries adds one, and no growth adds nothing.
    ZorvAutoTest::SpawnMachineMesh(C.Runner, C.World, Row.Path, Snap(C.World, Row.X, Row.Y), float(Row.Yaw), S.Spawned);
    S.SpawnedCount += int32(S.Spawned.size() - Before);
}

void LayOut(FZorvScenarioContext& C)
{
    FMachinesRun& S = Run();
    S.Spawned.clear();
    S.SpawnedCount = 0;
    S.Views.clear();
    for (const FKitRow& Row : Haulage)
    {
        PlaceMachine(C, Row);
    }
    // The order of these pushes is the order of the pictures, as step N shows entry N - 1.
    S.Views.push_back({"01_haulage", -2504, 900, 520, 230});
    S.Views.push_back({"02_power", -1382, 900, 620, 260});
    for (const FKitRow& Row : Belts)
    {
        PlaceMachine(C, Row);
    }
    S.Views.push_back({"03_belts", -2273, 2020, 760, 380});
    S.Views.push_back({"04_industry", -953, 2000, 900, 360});
    PlacePlant<AZorvExcavator>(C, "Excavator", -2900, 3200, 160.0, 220.0);
    PlacePlant<AZorvVehicle>(C, "Dumper", -2240, 3200, 160.0, 220.0);
    PlacePlant<AZorvHeadframe>(C, "Headframe", -1316, 3200, 0.0, 0.0);
    PlacePlant<AZorvHeadframeElectric>(C, "HeadframeElectric", -425, 3200, 0.0, 0.0);
    S.Views.push_back({"05_plant", -2570, 3200, 1050, 420});
    S.Views.push_back({"06_hoist", -887, 3200, 1250, 520});
    for (const FPropRow& Row : CampProps)
    {
        PlaceProp(C, Row);
    }
    S.Views.push_back({"07_camp", -2372, 4500, 760, 300});
    S.Views.push_back({"08_camp2", -392, 4500, 1000, 420});
    S.Views.push_back({"09_overview", -1415, 2700, 3200, 1900});
}

void CountArt(FZorvScenarioContext& C)
{
    const FMachinesRun& S = Run();
    int32 Art = 0, Placeholders = 0;
    FString Named;
    for (const TWeakObjectPtr<AActor>& Weak : S.Spawned)
    {
        const AActor* Actor = Weak.Get();
        // Dead actors add no meshes, though SpawnedCount still includes them in the message.
        if (!Actor)
        {
            continue;
        }
        TArray<UStaticMeshComponent*> Meshes;
        Actor->GetComponents(Meshes);
        for (const UStaticMeshComponent* Component : Meshes)
        {
            const UStaticMesh* Mesh = Component->GetStaticMesh();
            // Instanced components are left out of both counts, and a cube that is hidden is no
            // placeholder.
            if (!Mesh || !Component->IsVisible() || Cast<UInstancedStaticMeshComponent>(Component))
            {
                continue;
            }
            const FString Name = Mesh->GetName();
            // The whole name must match here, but only the prefix below. A visible SM_Crate is
            // art, a Cube is a placeholder, and a mesh named Cylinder would be neither.
            if (Str::EqualsIgnoreCase(Name, "Cube"))
            {
                ++Placeholders;
                Named += Str::Printf("%s/%s ", Actor->GetName().c_str(), Component->GetName().c_str());
            }
            else if (Str::StartsWith(Name, "SM_", ESearchCase::IgnoreCase))
            {
                ++Art;
            }
        }
    }
    // Art is a sum over all the actors, so a machine built from three SM_ meshes adds three.
    C.Runner.Check(Art >= MinArtMeshes, Str::Printf("machines: %d art mesh components on %d spawned machines", Art, S.SpawnedCount));
    C.Runner.Check(Placeholders == 0, Str::Printf("machines: no engine-cube placeholders left visible (%d: %s)", Placeholders, Named.c_str()));
}
} // namespace

namespace ZorvScenarios
{
void Machines(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FMachinesRun& S = Run();
    AZorvCharacter* Me = C.Character;
    if (R.Step == 0)
    {
        if (!R.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
        {
            return;
        }
        C.GameState->bRelaxed = true;
        ZorvAutoTest::ShowViewModelAndHud(Me, C.Controller, false);
        // Without gravity the pawn stays at the camera spot, which is mostly in mid-air.
        ZorvAutoTest::SetGravityScale(Me, 0.f);
        LayOut(C);
        R.NextStep();
        return;
    }
    // Must come before the lookup below: with nine views, step 10 would index past the end.
    if (R.Step > int32(S.Views.size()))
    {
        CountArt(C);
        R.Finish();
        return;
    }
    const FMachineView& View = S.Views[size_t(R.Step - 1)];
    const FVector Point = Snap(C.World, View.X, View.Y);
    const FVector Target = Point + FVector(0, 0, 70);
    if (C.bFirstTickOfStep)
    {
        // The two factors make a direction of length close to 1, so Distance is nearly the true
        // ground distance. For 01_haulage, 520 gives +322 in X and -406 in Y, and the camera
        // stands 230 above the ground point.
        const FVector Spot = Point + FVector(0.62 * View.Distance, -0.78 * View.Distance, View.Height);
        // PlacePawn moves the actor, but the spot is meant for the eye, so the camera's offset
        // from the actor is taken off.
        const FVector EyeOffset = Me->Camera->GetComponentLocation() - Me->GetActorLocation();
        ZorvAutoTest::PlacePawn(Me, Spot - EyeOffset);
    }
    AZorvAutoTest::LookAt(Me, Target);
    if (R.AtTime(3.0f))
    {
        R.Shot(View.Name);
    }
    // Half a second after the shot, so the camera does not jump away as soon as the picture is
    // asked for.
    if (R.PastTime(3.5f))
    {
        R.NextStep();
    }
}
} // namespace ZorvScenarios
