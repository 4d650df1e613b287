// "setpieces": every underground set piece is dressed with modelled props and a practical lamp,
// the story notes down there are modelled and the big ones stand in a worker's way, fourteen
// fixed camera spots are open air and photographed, and the visit command puts a worker in
// open air beside each set piece.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetPieces.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cfloat>
#include <limits>

namespace
{
// The two spellings of one set piece: Name completes the actor tag, Visit is the argument of the
// console command. BlackSite gives the tag "SetPiece.BlackSite" and the command "ZorvVisit
// blacksite".
struct FSetPiece
{
    const char* Name;
    const char* Visit;
};

constexpr FSetPiece SetPieces[] = {{"Pump", "pump"},   {"Adit", "adit"}, {"Station", "station"}, {"Grotto", "grotto"},       {"Cage", "cage"},
                                   {"Lowdown", "lowdown"}, {"Pour", "pour"}, {"Floor", "floor"},     {"BlackSite", "blacksite"}, {"Marjorie", "marjorie"}};
constexpr int32 NumSetPieces = int32(sizeof(SetPieces) / sizeof(SetPieces[0]));

// Eye and Target are world positions in cm. Name is both the name of the screenshot and the start
// of the open-air check's message.
struct FCameraSpot
{
    const char* Name;
    FVector Eye;
    FVector Target;
};

const FCameraSpot CameraSpots[] = {
    {"01_pump_room", FVector(-2650, -1500, -660), FVector(-1980, -1760, -770)},
    {"02_adit", FVector(-2180, 905, -1700), FVector(-1000, 880, -1770)},
    {"03_station", FVector(1520, 1250, -2990), FVector(2250, 1680, -3110)},
    {"04_station_desk", FVector(2150, 1320, -2990), FVector(1600, 1800, -3090)},
    {"05_grotto", FVector(-2900, 1650, -7200), FVector(-2000, 2350, -7380)},
    // The old cage's room floor lies at -12450 on this site: the spot stands 70 cm above it.
    {"06_old_cage", FVector(690, -1070, -12380), FVector(900, -1300, -12330)},
    {"07_lowdown", FVector(-900, -2000, -22550), FVector(-1800, -2550, -22700)},
    {"08_lowdown_table", FVector(-1450, -2250, -22600), FVector(-1750, -2560, -22700)},
    {"09_pour", FVector(2250, -1850, -27990), FVector(3100, -2250, -28030)},
    {"10_floor", FVector(2050, -1750, -30250), FVector(2900, -2350, -30380)},
    {"11_black_site", FVector(-2750, 1350, -45080), FVector(-1800, 2100, -45190)},
    {"12_black_site_lab", FVector(-1700, 1750, -45100), FVector(-2350, 1062, -45210)},
    {"13_marjorie", FVector(100, 300, -59780), FVector(1700, 800, -59450)},
    {"14_harold", FVector(1000, 150, -59800), FVector(300, 1250, -59930)},
};
constexpr int32 NumCameraSpots = int32(sizeof(CameraSpots) / sizeof(CameraSpots[0]));
// Step 0 waits and runs the world-wide checks, steps 1 to 14 are the camera spots, steps 15 to 24
// the visits, and step 25 finishes. These bounds come from fourteen spots and ten set pieces.
constexpr int32 FirstVisitStep = NumCameraSpots + 1;
constexpr int32 LastStep = FirstVisitStep + NumSetPieces;

FName PieceTag(const FSetPiece& Piece) { return FName(Str::Printf("SetPiece.%s", Piece.Name)); }

// One light that is visible and brighter than zero is enough; hidden or zero-intensity lights on
// the same actor are passed over.
bool HasLitLamp(const AActor& Actor)
{
    TArray<UPointLightComponent*> Lamps;
    Actor.GetComponents(Lamps);
    return std::any_of(Lamps.begin(), Lamps.end(), [](const UPointLightComponent* L) { return L && L->IsVisible() && L->Intensity > 0.f; });
}

// Walks all actors once per set piece and folds the results into a single check, so one bare set
// piece fails it. The summary lists the counts of every piece, which shows the one at fault.
void CheckDressing(AZorvAutoTest& R, UWorld* World)
{
    FString Summary;
    int32 Dressed = 0;
    for (const FSetPiece& Piece : SetPieces)
    {
        const FName Tag = PieceTag(Piece);
        int32 Props = 0, Modelled = 0, Lights = 0;
        for (AActor* Actor : TActorRange<AActor>(World))
        {
            if (std::find(Actor->Tags.begin(), Actor->Tags.end(), Tag) == Actor->Tags.end())
            {
                continue;
            }
            // Actors are counted, not components: an actor with several meshes is one prop. A lamp
            // with a mesh of its own counts both as a prop and as a light.
            if (const UStaticMeshComponent* Mesh = Actor->FindComponentByClass<UStaticMeshComponent>())
            {
                Props += 1;
                Modelled += Mesh->GetStaticMesh() ? 1 : 0;
            }
            Lights += HasLitLamp(*Actor) ? 1 : 0;
        }
        Summary += Str::Printf("%s%s %d/%d props, %d lights", Summary.empty() ? "" : "; ", Piece.Name, Modelled, Props, Lights);
        // Dressed takes at least three props, a mesh on each of them and one lit lamp. Five props
        // of which four have a mesh read "4/5 props" and fail.
        Dressed += Props > 2 && Modelled == Props && Lights > 0 ? 1 : 0;
    }
    R.Check(Dressed == NumSetPieces,
            Str::Printf("every set piece is dressed with v2 props and a practical light (%d/%d): %s", Dressed, NumSetPieces, Summary.c_str()));
}

void CheckNotes(AZorvAutoTest& R, UWorld* World)
{
    int32 Notes = 0, Modelled = 0, Big = 0, Blocking = 0;
    FString Unmodelled;
    // Tags are compared whole, so this bare tag is distinct from the per-piece "SetPiece.Pump"
    // kind. A note without it is left out of both checks.
    const FName SetPieceTag("SetPiece");
    for (AZorvLoreNote* Note : TActorRange<AZorvLoreNote>(World))
    {
        if (std::find(Note->Tags.begin(), Note->Tags.end(), SetPieceTag) == Note->Tags.end())
        {
            continue;
        }
        Notes += 1;
        const UStaticMeshComponent* Mesh = Note->Mesh.Get();
        const UStaticMesh* Shown = Mesh ? Mesh->GetStaticMesh() : nullptr;
        // A note showing no mesh, or the plain mesh named "Cube", counts as unmodelled, and its id
        // goes into the check's message.
        if (Shown && Shown->GetName() != "Cube")
        {
            Modelled += 1;
        }
        else
        {
            Unmodelled += Note->NoteId.ToString() + " ";
        }
        if (Shown && Shown->GetRenderMesh())
        {
            FRenderVec3 Min, Max;
            Shown->GetRenderMesh()->GetLocalBounds(Min, Max);
            // Half the diagonal of the mesh's local box, scaled per axis. A 60 x 60 x 20 cm mesh
            // at scale 1 gives (30, 30, 10), a length of about 43.6, and so counts as big; a 30 cm
            // cube gives about 26 and does not.
            const FVector Half = FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z) * 0.5 * Mesh->GetComponentScale();
            if (Half.Size() > 30.0)
            {
                Big += 1;
                // A worker is stopped by the note's collision box, which is fitted to its mesh.
                Blocking += Note->Body && Note->Body->GetCollisionResponseToChannel(ECC_Pawn) == ECR_Block ? 1 : 0;
            }
        }
    }
    // The minimum counts, at least 16 notes and 5 big ones, keep the equalities from passing on a
    // world where nothing was found.
    R.Check(Notes > 15 && Modelled == Notes, Str::Printf("every set piece story note is a modelled prop (%d of %d) %s", Modelled, Notes, Unmodelled.c_str()));
    R.Check(Big > 4 && Blocking == Big,
            Str::Printf("the big notes (whiteboard, vending machine, badge board, posts, stash) block players (%d of %d)", Blocking, Big));
}

double NearestTagged(UWorld* World, const FVector& From, FName Tag)
{
    // With no actor of that tag this huge value is returned, so a caller's distance limit fails
    // instead of passing on an empty search.
    double Nearest = std::numeric_limits<float>::max();
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        if (std::find(Actor->Tags.begin(), Actor->Tags.end(), Tag) != Actor->Tags.end())
        {
            Nearest = std::min(Nearest, FVector::Dist(From, Actor->GetActorLocation()));
        }
    }
    return Nearest;
}


} // namespace

namespace ZorvAutoTestSetPieces
{
bool IsOpenAirAt(const AZorvTerrainActor& Terrain, const FVector& WorldPoint)
{
    // Without voxel data the answer is "not open", which makes the callers' checks fail.
    if (!Terrain.VoxelWorld)
    {
        return false;
    }
    // The voxel grid lies in the terrain actor's own space, so the world point is brought there
    // before each axis is turned into an index.
    const FVector Local = Terrain.GetActorTransform().InverseTransformPosition(WorldPoint);
    return !Terrain.VoxelWorld->IsSolid(ZorvAutoTest::VoxelIndexOf(Local.X), ZorvAutoTest::VoxelIndexOf(Local.Y), ZorvAutoTest::VoxelIndexOf(Local.Z));
}
} // namespace ZorvAutoTestSetPieces

// Called again and again while the scenario runs. False means another scenario is selected; true
// means this one has handled the tick, even when it only waited.
bool AZorvAutoTest::StepSetPieces(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    if (!Str::EqualsIgnoreCase(Scenario, "setpieces"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvTerrainActor* Terrain = World ? AZorvTerrainActor::FindTerrainActor(World) : nullptr;
    // Waits without touching LastSeenStep, so a step's entry work is still due when the missing
    // object turns up.
    if (!Character || !Controller || !World)
    {
        return true;
    }
    // Refilled on each tick so that the air supply cannot run out during the long stay
    // underground.
    Character->Air = Character->AirMax;
    // True on the first tick of a step. LastSeenStep is updated before the step's work, so a
    // NextStep() later in this tick leaves the two unequal and the next tick counts as an entry.
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    if (Step == 0)
    {
        if (!After(4.f) || !ZorvAutoTest::ReadyForTour(World, Character, Controller))
        {
            return true;
        }
        CheckDressing(*this, World);
        CheckNotes(*this, World);
        NextStep();
        return true;
    }
    if (Step <= NumCameraSpots)
    {
        const FCameraSpot& Spot = CameraSpots[Step - 1];
        if (bEntry)
        {
            if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
            {
                // Speed left over from before the teleport would carry the character off the spot.
                Move->Velocity = FVector::ZeroVector;
            }
            Character->SetActorLocation(Spot.Eye, false, nullptr, ETeleportType::TeleportPhysics);
            LookAt(Character, Spot.Target);
        }
        if (AtTime(1.f))
        {
            // Tests the listed eye point, not where the character is now. A missing terrain fails
            // the check before it can be dereferenced.
            Check(Terrain && ZorvAutoTestSetPieces::IsOpenAirAt(*Terrain, Spot.Eye), Str::Printf("%s: the camera spot is open air", Spot.Name));
        }
        if (AtTime(4.5f))
        {
            Shot(Spot.Name);
        }
        // Leaves half a second after the shot was asked for, so the next teleport does not come in
        // the same tick.
        if (After(5.f))
        {
            NextStep();
        }
        return true;
    }
    if (Step < LastStep)
    {
        const FSetPiece& Piece = SetPieces[Step - FirstVisitStep];
        if (bEntry)
        {
            // Normal gravity comes first, so the character can drop to the floor in the 1.5 s
            // before its position is judged.
            ZorvAutoTest::SetGravityScale(Character, 1.f);
            Controller->ConsoleCommand(Str::Printf("ZorvVisit %s", Piece.Visit), true);
        }
        if (AtTime(1.5f))
        {
            const FVector At = Character->GetActorLocation();
            const double Nearest = NearestTagged(World, At, PieceTag(Piece));
            const float Depth = ZorvDepth::GetActorDepthBelowSurfaceM(Character);
            // The probe is 40 cm above the character's location, and the nearest actor with this
            // piece's own tag must be within 15 m. Props of a neighbouring set piece do not count.
            Check(Terrain && ZorvAutoTestSetPieces::IsOpenAirAt(*Terrain, At + FVector(0, 0, 40)) && Nearest < 1500.0,
                  Str::Printf("ZorvVisit %s lands in open air beside its set piece (nearest prop %.0f cm, depth %.0f m)", Piece.Visit, Nearest, Depth));
        }
        if (After(2.f))
        {
            NextStep();
        }
        return true;
    }
    // Reached at LastStep: gravity and the HUD are set back to normal before the run ends.
    ZorvAutoTest::SetGravityScale(Character, 1.f);
    ZorvAutoTest::ShowHud(Controller, true);
    Finish();
    return true;
}
