// The camp scenarios: "campsave" leaves a fresh site the way an old camp left its ground (loaner
// work lights on their old spots, one light a player moved, a stocked parts bin where the old
// terminal stood, a shift under way) and saves it as "CampOld"; "campsavecheck", the next process
// on that save, finds the loaners gone back to the stores, the moved light kept, the bin in the
// storage zone with its stock and the office open with the shift running. "campv2" walks a new
// site's camp: the office with its art and lights, the crew's starts, the counter and its
// stockroom hatch, the door, the poster, the yard plan and the catalog's camp gear; it buys at the
// counter and watches the orders come down the chute, brings the company parts bin with a
// furnace, and ends with a tour of pictures.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/PlayerStart.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/Comedy/ZorvCampPoster.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestGate.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTestCamp
{
/// The office's origin on every site.
const FVector OfficeOrigin(-4600.0, 0.0, 0.0);
// Ground-plane centimetres. Both the old-save check and the furnace step expect the parts bin
// here, within the 50 cm that IsAtSpot allows.
const FVector2D StorageSpot(-5450.0, -1350.0);
// Must stay equal to the last entry of the Lights list in SaveOldCamp: one process places the
// light there and the next one looks for it at this spot.
const FVector2D MovedLightSpot(-2600.0, 900.0);

/// Inside the office box (metres from its origin, bounds excluded).
bool IsInOffice(const FVector& P)
{
    // Centimetres become metres here. With the origin at X -4600 the box runs from X -5130 to
    // -4310, so a point at X -4300 (3.0 m) is already outside it, although IsInFootprint still
    // counts it.
    const FVector D = (P - OfficeOrigin) * 0.01;
    return D.X > -5.3 && D.X < 2.9 && std::fabs(D.Y) < 4.5 && D.Z > -1.0 && D.Z < 6.0;
}

/// Inside the office's footprint on the ground plane.
bool IsInFootprint(const FVector& P)
{
    // Reaches further along +X than the office box (4.8 m against 2.9 m, so up to X -4120) and
    // ignores height. It serves to prove that something stands clear of the building, where the
    // tighter box would let through things right at its front.
    const FVector D = (P - OfficeOrigin) * 0.01;
    return D.X > -5.4 && D.X < 4.8 && std::fabs(D.Y) < 4.6;
}

// Height is ignored because the spots carry none; exactly 50 cm away no longer counts.
bool IsAtSpot(const FVector& P, const FVector2D& Spot) { return FVector::Dist2D(P, FVector(Spot.X, Spot.Y, 0.0)) < 50.0; }

// A missing actor, or one without a root, reads as the world origin. That point lies 46 m from the
// office origin along X, so an IsInOffice test on a missing actor fails instead of passing by
// accident.
FVector LocationOf(const AActor* Actor) { return Actor && Actor->GetRootComponent() ? Actor->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector; }

// Distance along the ground only, which is why ChuteEnd can return a point with its height set to
// zero.
double GroundDistance(const FVector& A, const FVector& B) { return FVector::Dist2D(A, B); }

/// The ground under Point as the old camp stood on it; Point itself when nothing is there.
FVector OldCampGround(const UWorld* World, const FVector& Point)
{
    // The probe runs from 15 m above Point to 15 m below it.
    const TOptional<FVector> Hit = ZorvAutoTest::ProbeGround(World, FName("CampOld"), ZorvAutoTest::EZorvProbeQuery::StaticChannel,
                                                             ZorvAutoTest::EZorvProbeIgnore::Nothing, Point + FVector(0, 0, 1500), Point - FVector(0, 0, 1500));
    // Only the height comes from the hit; X and Y stay exactly as asked, so the spot tests after
    // loading can compare against the same numbers.
    return Hit ? FVector(Point.X, Point.Y, Hit->Z) : Point;
}

// Spawns the kit ToolId on the probed ground, with no rotation. The callers cast the result to the
// class they expect, so a failed spawn and a wrong class both show up as null there.
AZorvPlaceable* PlaceOnOldGround(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point)
{
    return ZorvAutoTest::SpawnKitAt(World, Registry, ToolId, FTransform(OldCampGround(World, Point)));
}

// Counts the actors of class T that the world's actor range yields at this moment; actors spawned
// or destroyed later need a new call.
template <typename T> int32 CountOf(UWorld* World)
{
    int32 Count = 0;
    for (T* Actor : TActorRange<T>(World))
    {
        (void)Actor;
        ++Count;
    }
    return Count;
}

// Text has to match the wording of the game's own log line, so rewording such a line in the game
// means changing the check that looks for it.
bool FeedSays(const AZorvGameState* GameState, FStringView Text) { return ZorvAutoTestGate::LogHasLine(GameState, Text); }

/// Moves the pawn so that its camera lands on Eye.
void PlaceEye(AZorvCharacter* Pawn, const FVector& Eye)
{
    // Without a camera there is no offset to measure, so the pawn stays where it is.
    if (!Pawn || !Pawn->Camera)
    {
        return;
    }
    // The offset is measured afresh on each call. If the camera sits 70 cm above the actor's
    // location, an Eye at height 175 puts the actor at 105. The move is not swept, so walls
    // between the old and the new place do not stop it.
    const FVector Offset = Pawn->Camera->GetComponentLocation() - Pawn->GetActorLocation();
    Pawn->SetActorLocation(Eye - Offset, false, nullptr, ETeleportType::TeleportPhysics);
}

// Clears the speed the pawn already has. Switching gravity off only stops new fall speed from
// building up, so the steps that hang the pawn in the air for a picture call this as well.
void StopPawn(AZorvCharacter* Pawn)
{
    if (UCharacterMovementComponent* Move = Pawn ? Pawn->GetCharacterMovement() : nullptr)
    {
        Move->Velocity = FVector::ZeroVector;
    }
}

// Returns the first day-night actor the range yields, or null when the world has none; callers
// must handle null.
AZorvDayNight* FirstDayNight(UWorld* World)
{
    for (AZorvDayNight* Sky : TActorRange<AZorvDayNight>(World))
    {
        return Sky;
    }
    return nullptr;
}

// Terminals of other kinds are skipped. Null means no catalog terminal exists, and the checks that
// use the result then fail rather than crash.
AZorvTerminal* FindCounter(UWorld* World)
{
    for (AZorvTerminal* Terminal : TActorRange<AZorvTerminal>(World))
    {
        if (Terminal->Kind == EZorvTerminalKind::Catalog)
        {
            return Terminal;
        }
    }
    return nullptr;
}

/// Buys ToolId at the counter for the pawn; the item actor the purchase brought, or none.
AZorvItemActor* BuyAtCounter(UWorld* World, AZorvTerminal* Counter, const UZorvContentRegistry* Registry, AZorvCharacter* Pawn, FName ToolId,
                             FText& OutAnswer)
{
    // The set of items before the purchase is what identifies the new one: the item is found by
    // comparing the world before and after, not through anything Purchase returns.
    TSet<const AZorvItemActor*> Before;
    for (const AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        Before.insert(Item);
    }
    // The tests run left to right, so Purchase is reached only with a counter, a registry and a
    // pawn. When one of them is missing, OutAnswer keeps what the caller put in it.
    if (!Counter || !Registry || !Pawn || !Counter->Purchase(Registry->FindTool(ToolId), Pawn, OutAnswer))
    {
        return nullptr;
    }
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        // The first item not in the earlier set is taken as the bought one. This holds because
        // both walks happen within one call, with only the purchase between them.
        if (!Before.count(Item))
        {
            return Item;
        }
    }
    return nullptr;
}

// --- "campsave" and "campsavecheck" ---

void SaveOldCamp(AZorvAutoTest& Runner, UWorld* World, AZorvGameState* GameState, const UZorvContentRegistry* Registry)
{
    // Five old free spots and, last, the moved light. One spot appears twice and counts as two
    // lights, which is how the total of six comes about. The zero heights are only the middle of
    // the ground probe.
    const FVector Lights[] = {{-3900, 1100, 0}, {-3900, -1300, 0}, {-4300, 200, 0}, {-4300, 200, 0}, {-5450, -1050, 0}, {-2600, 900, 0}};
    int32 Placed = 0;
    for (const FVector& Spot : Lights)
    {
        // A spawn that fails or brings another class adds nothing, so Placed falls short of 6 and
        // the save below is not attempted.
        Placed += Cast<AZorvWorkLight>(PlaceOnOldGround(World, Registry, FName("WorkLight"), Spot)) ? 1 : 0;
    }
    AZorvPartsBin* Bin = Cast<AZorvPartsBin>(PlaceOnOldGround(World, Registry, FName("PartsBin"), FVector(-4300, 150, 0)));
    UZorvResourceDef* Ingot = Registry->FindResource(FName("IronIngot"));
    // Stays 0 when the bin or the ingot definition is missing. The later process expects exactly
    // 5, so the two numbers belong together.
    const int32 Ingots = Bin && Ingot ? Bin->AddStock(Ingot, 5) : 0;
    // Makes sure at least a minute of the shift has passed, so that the save is taken mid-shift.
    // With a shift of 900 s, 900 s left becomes 840 s, while 500 s left stays 500 s.
    GameState->ShiftSecondsRemaining = std::min(GameState->ShiftSecondsRemaining, GameState->ShiftLengthSeconds - 60.f);
    AZorvGameMode* GameMode = World->GetAuthGameMode<AZorvGameMode>();
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("CampOld");
    // Collects each precondition of the save, including the game mode and slot that the next
    // statement dereferences.
    const bool bPrepared = Placed == 6 && Bin && Ingots == 5 && GameMode && Slot;
    // SaveWorld runs only when bPrepared is true; the short circuit keeps a half-built camp from
    // being written and protects the use of GameMode and *Slot.
    Runner.Check(bPrepared && GameMode->SaveWorld(*Slot, true, false),
                 Str::Printf("saved slot CampOld the way the old camp left it: %d work lights (5 on old free spots, 1 moved), a parts bin with %d iron "
                             "ingots where the old terminal stood",
                             Placed, Ingots));
}

// Runs in the process that loaded the save. It changes nothing and only compares the loaded world
// with what SaveOldCamp left. GameState must not be null; StepCamp waits for it before calling.
void CheckOldCamp(AZorvAutoTest& Runner, UWorld* World, const AZorvGameState* GameState)
{
    int32 Lights = 0;
    bool bMovedKept = false;
    for (const AZorvWorkLight* Light : TActorRange<AZorvWorkLight>(World))
    {
        ++Lights;
        // Overwritten for each light, so it describes the last one visited. It means something
        // only together with the Lights == 1 test below.
        bMovedKept = IsAtSpot(LocationOf(Light), MovedLightSpot);
    }
    const bool bSaid = FeedSays(GameState, "loaner work lights");
    Runner.Check(Lights == 1 && bMovedKept && bSaid,
                 Str::Printf("ZORV-34 an old save loads with the free camp lights gone back to the stores (and the log says so: %d), the crew's own light "
                             "kept (%d light(s) left)",
                             bSaid ? 1 : 0, Lights));
    int32 Bins = 0, Ingots = 0;
    FVector BinAt = FVector::ZeroVector;
    for (const AZorvPartsBin* Bin : TActorRange<AZorvPartsBin>(World))
    {
        ++Bins;
        // Stock is summed over all bins, so ingots split between two bins would still add up to 5;
        // the separate Bins == 1 test rules that case out.
        Ingots += Bin->CountOf(FName("IronIngot"));
        BinAt = LocationOf(Bin);
    }
    Runner.Check(Bins == 1 && Ingots == 5 && IsAtSpot(BinAt, StorageSpot),
                 Str::Printf("ZORV-34 the old save's parts bin moved out of the office to the storage zone, stock and all (%d bin at %.0f, %.0f, %d iron ingots)",
                             Bins, BinAt.X, BinAt.Y, Ingots));
    const AZorvOfficeDoor* Door = AZorvOfficeDoor::Find(World);
    // The door state and the game state's gate flag are tested separately, so the check fails when
    // either still says shut. The message prints -1 when there is no door.
    Runner.Check(Door && Door->DoorState == EZorvOfficeDoorState::Quiet && !GameState->bShiftGateShut,
                 Str::Printf("ZORV-35 a site saved mid-shift loads with the office door open and the shift running (state %d)", Door ? int32(Door->DoorState) : -1));
}

// --- "campv2" ---

struct FTourShot
{
    // Becomes part of the picture's file name, with "_ultra" added in an ultra run, so names must
    // differ from one another.
    const char* Name;
    // Centimetres, measured from the office origin when bFromOffice is set and from the world
    // origin otherwise. The same base applies to Look.
    FVector Camera;
    FVector Look;
    bool bFromOffice;
    // Degrees; 0 means the view angle the pawn had before the tour started.
    float FieldOfView;
    // Hour handed to the sky as its fixed hour, with fractions: 10.5 is half past ten.
    float Hour;
    // True holds the door at yaw 0, false at its full OpenYaw; there is no swing in the pictures.
    bool bDoorShut;
    // Shows the HUD and also picks inventory slot 0 instead of 3.
    bool bHud;
    // Marks the shots that an ultra run takes; it skips the others.
    bool bUltra;
};

// The order matters for time: a shot whose hour differs from that of the entry before it waits 6 s
// instead of 4. As listed, that is the first shot, the dusk shot and the one after dusk.
const FTourShot Tour[] = {
    {"01_approach", {-2950, -150, 175}, {-4520, 0, 235}, false, 62.f, 10.5f, false, false, true},
    {"02_interior_from_spawn", {-90, 0, 178}, {300, 0, 152}, true, 82.f, 10.5f, true, false, true},
    {"03_interior_door_open", {-90, 30, 178}, {300, 10, 150}, true, 82.f, 10.5f, false, false, false},
    {"04_counter", {210, -45, 178}, {-270, -20, 168}, true, 70.f, 10.5f, false, false, false},
    {"05_clock_board", {-35, -150, 178}, {175, -430, 190}, true, 76.f, 10.5f, false, false, false},
    {"06_stockroom_hatch", {35, -100, 175}, {-260, -255, 112}, true, 74.f, 10.5f, false, false, false},
    {"07_dispatch_and_coffee", {-70, 130, 178}, {100, 430, 135}, true, 80.f, 10.5f, false, false, false},
    {"08_veranda", {-3900, 520, 175}, {-4330, -40, 230}, false, 70.f, 10.5f, false, false, false},
    {"09_yard_zones", {-3250, -2950, 1550}, {-5000, 150, 0}, false, 68.f, 10.5f, false, false, false},
    {"10_storage_zone", {-4750, -950, 200}, {-5800, -1600, 90}, false, 72.f, 10.5f, false, false, false},
    {"11_rest_zone", {-5250, 300, 230}, {-6000, 1220, 60}, false, 72.f, 10.5f, false, false, false},
    {"12_dusk", {-2950, -150, 175}, {-4520, 0, 235}, false, 62.f, 19.6f, false, false, true},
    {"13_ingame_ui", {-30, 100, 178}, {280, -20, 145}, true, 0.f, 10.5f, false, true, false},
};
// Steps 0 to 2 are the layout checks, the counter and the furnaces. A new step before the tour has
// to raise this number, since the table index is the step minus it.
constexpr int32 FirstTourStep = 3;
// Taken from the table, so added shots extend the run by themselves. With 13 entries the tour
// covers steps 3 to 15 and step 16 ends the run.
constexpr int32 TourSteps = int32(std::size(Tour));

// What one tick of "campv2" must remember for later ticks, since each tick enters the step
// functions anew.
struct FCampV2State
{
    // Where the pawn stood on the scenario's first tick, before any step moved it.
    FVector StartPoint = FVector::ZeroVector;
    // Location of the shovel right after the purchase, before it had time to move; the later check
    // measures drop and travel against it.
    FVector ShovelStart = FVector::ZeroVector;
    // Weak, because the world owns the items: if one is destroyed before its check, Get gives null
    // and the check fails cleanly.
    TWeakObjectPtr<AZorvItemActor> Shovel;
    TWeakObjectPtr<AZorvItemActor> Tripod;
    // View angle read at the end of step 0, before the tour changes it; used for shots with an
    // angle of 0 and put back at the end.
    float SavedFieldOfView = 90.f;
    bool bStartKept = false;
};

FCampV2State& CampV2()
{
    // A function static, so there is one state per process, and it keeps its values between ticks.
    static FCampV2State State;
    return State;
}

bool IsUltra()
{
    // Read once, so the choice cannot change in the middle of a tour.
    static const bool bUltra = FParse::Param(FCommandLine::Get(), "ZorvCampUltra");
    return bUltra;
}

void SetShowHud(AZorvPlayerController* Controller, bool bShow)
{
    if (AHUD* Hud = Controller ? Controller->GetHUD() : nullptr)
    {
        Hud->bShowHUD = bShow;
    }
}

void SetFixedHour(UWorld* World, float Hour)
{
    if (AZorvDayNight* Sky = FirstDayNight(World))
    {
        Sky->FixedHour = Hour;
    }
}

// A point 80 cm in front of the dispenser along its forward direction, with height zero, for use
// with GroundDistance only. Without a dispenser it is the world origin, far enough away that the
// distance limits of the checks fail.
FVector ChuteEnd(const AZorvDispenser* Dispenser)
{
    if (!Dispenser)
    {
        return FVector::ZeroVector;
    }
    const FVector End = LocationOf(Dispenser) + Dispenser->GetActorForwardVector() * 80.0;
    return FVector(End.X, End.Y, 0.0);
}

void CheckOffice(AZorvAutoTest& Runner, UWorld* World)
{
    int32 Pieces = 0, Art = 0, Lights = 0;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // Only actors carrying this tag count as parts of the office; other meshes and lamps in
        // the world are left out.
        if (!Actor->ActorHasTag(FName("CampOffice")))
        {
            continue;
        }
        const UPointLightComponent* Light = Actor->FindComponentByClass<UPointLightComponent>();
        const UStaticMeshComponent* Piece = Actor->FindComponentByClass<UStaticMeshComponent>();
        // An actor counts as a light only when it has no mesh and its light is lit. One with both
        // a mesh and a light counts as a piece, and an unlit light without a mesh counts as
        // neither.
        if (Light && !Piece && Light->Intensity > 0.f)
        {
            ++Lights;
        }
        else if (Piece)
        {
            ++Pieces;
            const UStaticMesh* Mesh = Piece->GetStaticMesh();
            // Art is recognised by the mesh name's prefix, ignoring case, so a piece with a
            // differently named mesh counts as a piece but not as art.
            Art += Mesh && Str::StartsWith(Mesh->GetName(), "SM_Camp", ESearchCase::IgnoreCase) ? 1 : 0;
        }
    }
    Runner.Check(Pieces >= 8 && Art >= 8 && Lights >= 6, Str::Printf("the site office is built: %d pieces, %d with camp v2 art, %d lights", Pieces, Art, Lights));
}

// Judges the untouched new site, so it must run before the later steps: these buy gear, spawn
// furnaces and bring a parts bin, which would spoil the counts taken here.
void CheckLayout(AZorvAutoTest& Runner, UWorld* World, AZorvGameState* GameState, const UZorvContentRegistry* Registry, AZorvTerminal* Counter)
{
    FCampV2State& S = CampV2();
    GameState->bRelaxed = true;
    CheckOffice(Runner, World);

    int32 Starts = 0, StartsInside = 0;
    for (const APlayerStart* Start : TActorRange<APlayerStart>(World))
    {
        ++Starts;
        StartsInside += IsInOffice(LocationOf(Start)) ? 1 : 0;
    }
    // StartPoint is the position kept from the first tick; the pawn may have moved during the
    // seconds this step waited.
    Runner.Check(Starts == 4 && StartsInside == 4 && IsInOffice(S.StartPoint),
                 Str::Printf("the crew's %d starts are inside the office (%d), and so was this employee at the start (%.0f, %.0f)", Starts, StartsInside,
                             S.StartPoint.X, S.StartPoint.Y));

    const UStaticMeshComponent* CounterMesh = Counter ? Counter->FindComponentByClass<UStaticMeshComponent>() : nullptr;
    const UStaticMesh* CounterArt = CounterMesh ? CounterMesh->GetStaticMesh() : nullptr;
    const FString CounterName = CounterArt ? CounterArt->GetName() : FString("none");
    // The sign component must exist but hold no mesh: that is how the check tells the office
    // counter from a terminal with its kiosk sign.
    Runner.Check(Counter && IsInOffice(LocationOf(Counter)) && Str::EqualsIgnoreCase(CounterName, "SM_Camp_CatalogCounter") && Counter->SignPlate &&
                     !Counter->SignPlate->GetStaticMesh(),
                 Str::Printf("the catalog terminal is the office counter (%s, no kiosk sign)", CounterName.c_str()));

    const AZorvDispenser* Dispenser = Counter ? AZorvDispenser::FindNearest(World, LocationOf(Counter), 1200.f) : nullptr;
    // Without a dispenser the distance is -100, printed as -1.0 m. That value would pass the 400
    // cm limit, which is why the check tests the dispenser pointer first.
    const double HatchCm = Dispenser ? FVector::Dist(LocationOf(Counter), LocationOf(Dispenser)) : -100.0;
    Runner.Check(Dispenser && Dispenser->bBuiltIn && IsInOffice(LocationOf(Dispenser)) && HatchCm < 400.0,
                 Str::Printf("orders come out of the stockroom hatch beside the counter (built-in dispenser %.1f m away)", HatchCm / 100.0));

    const AZorvOfficeDoor* Door = AZorvOfficeDoor::Find(World);
    // Any state other than Shut counts as open here, unlike the check in CheckOldCamp, which asks
    // for Quiet.
    const bool bOpen = Door && Door->DoorState != EZorvOfficeDoorState::Shut;
    // The door's location is its hinge, at the edge of the office box. Moving the point 20 cm
    // towards the room before the test accepts a hinge up to 3.1 m from the origin, where the box
    // alone ends at 2.9 m.
    Runner.Check(Door && Door->GetIsReplicated() && bOpen && Door->ActorHasTag(FName("CampOfficeDoor")) && IsInOffice(LocationOf(Door) - FVector(20, 0, 0)),
                 Str::Printf("the front door is the replicated AZorvOfficeDoor on the hinge (open: %d; the gate runs with -ZorvGate)", Door ? (bOpen ? 1 : 0) : -1));

    FCollisionQueryParams Doorway{FName("CampDoorway")};
    FCollisionQueryParams PosterView{FName("CampPoster")};
    // Workers stand in the office during this check; leaving each of them out keeps a body in the
    // way from being reported as a blocked door or a hidden poster.
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        Doorway.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
        PosterView.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
    }
    FHitResult Blocked;
    // Sweeps a capsule from the office origin 5 m along +X, out through the front. Centred at
    // height 115 with a half height of 86, it spans 29 to 201 cm, so the floor and low sills under
    // 29 cm do not count as blocking.
    const bool bBlocked = World->SweepSingleByChannel(Blocked, OfficeOrigin + FVector(0, 0, 115), OfficeOrigin + FVector(500, 0, 115), FQuat::Identity, ECC_Pawn,
                                                      FCollisionShape::MakeCapsule(36.0, 86.0), Doorway);
    const FString BlockedBy = bBlocked && Blocked.GetActor() ? Str::Printf(" (blocked by %s)", Blocked.GetActor()->GetName().c_str()) : FString();
    Runner.Check(Door && !bBlocked, Str::Printf("the door is there and the doorway is open from the spawn to the steps%s", BlockedBy.c_str()));

    const AZorvLoreNote* Poster = nullptr;
    for (const AZorvLoreNote* Note : TActorRange<AZorvLoreNote>(World))
    {
        if (Note->NoteId == FName("SafetyPoster"))
        {
            Poster = Note;
            break;
        }
    }
    bool bReadable = false;
    if (Poster)
    {
        const FVector L = LocationOf(Poster);
        const FVector F = Poster->GetActorForwardVector();
        FHitResult Seen;
        // The line starts 160 cm in front of the poster and 10 cm above its location and ends 10
        // cm behind it. The first thing hit must be the poster itself, so a wall or furniture in
        // front of it, or a poster facing the wall, fails.
        bReadable = World->LineTraceSingleByChannel(Seen, L + F * 160.0 + FVector(0, 0, 10), L - F * 10.0, ECC_Visibility, PosterView) &&
                    Seen.GetActor() == Poster;
    }
    Runner.Check(Poster && IsInOffice(LocationOf(Poster)) && bReadable, "the clock-in poster is inside by the door, and an employee in the room can read it");

    const int32 Bins = CountOf<AZorvPartsBin>(World);
    const int32 WorkLights = CountOf<AZorvWorkLight>(World);
    Runner.Check(Bins == 0 && WorkLights == 0, Str::Printf("ZORV-34 no free gear lying about at a new site (%d parts bins, %d work lights)", Bins, WorkLights));

    const UZorvToolDef* Light = Registry->FindTool(FName("WorkLight"));
    const UZorvToolDef* StorageBin = Registry->FindTool(FName("StorageBin"));
    const UZorvToolDef* Generator = Registry->FindTool(FName("Generator"));
    // Prices are in cents, so the work light may cost from $0.01 to $50.00. Only the work light
    // must be unlocked already; the bin and the generator just have to be in the catalog.
    Runner.Check(Light && Light->bInCatalog && GameState->IsToolUnlocked(Light) && Light->PriceCents >= 1 && Light->PriceCents <= 5000 && StorageBin &&
                     StorageBin->bInCatalog && Generator && Generator->bInCatalog,
                 Str::Printf("ZORV-34 the catalog sells the work light from day 1 ($%.2f), and the storage bin and generator later",
                             Light ? double(Light->PriceCents) * 0.01 : -1.0));

    int32 Lockers = 0, LockersInside = 0;
    for (const AZorvLocker* Locker : TActorRange<AZorvLocker>(World))
    {
        ++Lockers;
        LockersInside += IsInOffice(LocationOf(Locker)) ? 1 : 0;
    }
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(World);
    // Starts true only with a director, then each of the three objects can turn it false by being
    // absent or by standing on the office's footprint.
    bool bBoardsOutside = Director != nullptr;
    if (Director)
    {
        for (const AActor* Outside : {Director->Sign.Get(), Director->PlaqueBoard.Get(), Director->Dumpster.Get()})
        {
            bBoardsOutside = bBoardsOutside && Outside && !IsInFootprint(LocationOf(Outside));
        }
    }
    const int32 Posters = CountOf<AZorvCampPoster>(World);
    Runner.Check(Lockers == 1 && LockersInside == 1 && bBoardsOutside && Posters == 0,
                 Str::Printf("the yard follows the plan: the crew locker inside (%d/%d), the boards and Kevin's dumpster outside, %d free-standing posters",
                             LockersInside, Lockers, Posters));
}

// Plays step 1 over several seconds: buy the shovel on the first tick, judge where it came to rest
// at 4.2 s, buy the tripod at 4.4 s, then clear both away. Each action hangs on StepTime, so their
// order is set by the times.
void StepCounter(AZorvAutoTest& Runner, UWorld* World, AZorvGameState* GameState, const UZorvContentRegistry* Registry, AZorvCharacter* Pawn,
                 AZorvTerminal* Counter)
{
    FCampV2State& S = CampV2();
    const AZorvDispenser* Dispenser = Counter ? AZorvDispenser::FindNearest(World, LocationOf(Counter), 1200.f) : nullptr;
    const FVector C = ChuteEnd(Dispenser);
    // True on the step's first tick only: StepTime then equals that tick's delta. With ticks of
    // 0.016 s it is 0.016 - 0.016 = 0 first, then 0.032 - 0.016, which is above 0.
    if (Runner.StepTime - Runner.LastDeltaSeconds <= 0.f)
    {
        // Comes before the purchases so that neither of them depends on what the site's account
        // held.
        GameState->AddMoney(20000, "Test");
        PlaceEye(Pawn, OfficeOrigin + FVector(35, -100, 175));
        // With gravity off and the speed cleared the pawn hangs where PlaceEye put it, so the
        // camera stays at the chosen point for the pictures.
        ZorvAutoTest::SetGravityScale(Pawn, 0.f);
        StopPawn(Pawn);
        Pawn->Inventory->SetActiveSlot(3);
        FText Answer;
        AZorvItemActor* Shovel = BuyAtCounter(World, Counter, Registry, Pawn, FName("Shovel"), Answer);
        S.Shovel = Shovel;
        // Must be read now, in the tick of the purchase; a moment later the shovel is already
        // falling and the drop could not be measured.
        S.ShovelStart = LocationOf(Shovel);
        const double FromHatch = Shovel && Dispenser ? FVector::Dist(Dispenser->SpawnPoint->GetComponentLocation(), S.ShovelStart) : -1.0;
        Runner.Check(Shovel && Dispenser && FromHatch < 140.0 && IsInOffice(S.ShovelStart),
                     Str::Printf("bought a shovel at the counter: it comes out of the stockroom hatch onto the chute (%.0f cm from the hatch; \"%s\")", FromHatch,
                                 Answer.ToString().c_str()));
    }
    // Repeated on each tick of the step so that the view stays on the hatch for both pictures.
    AZorvAutoTest::LookAt(Pawn, OfficeOrigin + FVector(-260, -255, 112));
    if (Runner.AtTime(0.45f))
    {
        Runner.Shot("06b_order_down_the_chute");
    }
    // The wait gives the shovel time to drop and run down the chute before it is judged.
    if (Runner.AtTime(4.2f))
    {
        const AZorvItemActor* Shovel = S.Shovel.Get();
        const FVector At = LocationOf(Shovel);
        // N is the distance to the chute's end now and N0 the one at purchase. N below N0 shows
        // that the shovel travelled the right way, and N below 140 that it got near the stop.
        const double N = GroundDistance(At, C), N0 = GroundDistance(S.ShovelStart, C);
        const double Drop = S.ShovelStart.Z - At.Z;
        // Height above the dispenser's own location. Without a dispenser it comes to 0, which
        // fails the 30 cm limit; a shovel that fell past the chute to the floor is meant to fail
        // it too.
        const float Up = float(At.Z - (Dispenser ? LocationOf(Dispenser).Z : At.Z));
        const double RoomX = (At.X - OfficeOrigin.X) * 0.01;
        const UPrimitiveComponent* Body = Shovel ? Cast<UPrimitiveComponent>(Shovel->GetRootComponent()) : nullptr;
        // Only printed to help explain a failure; the check does not depend on it. It reads -1
        // when the item has no primitive root.
        const double Speed = Body ? Body->GetPhysicsLinearVelocity().Size() : -1.0;
        Runner.Check(Shovel && IsInOffice(At) && RoomX > -2.5 && Drop > 0.0 && N < N0 && N < 140.0 && Up > 30.f,
                     Str::Printf("the shovel dropped out of the hatch onto the roller chute and ran down to the stop (dropped %.0f cm, %.0f -> %.0f cm from "
                                 "the chute's end, %.0f cm up on the chute, room x %.2f m, %.0f cm/s)",
                                 Drop, N0, N, Up, RoomX, Speed));
    }
    // Later than the shovel's check at 4.2 s, so the tripod cannot push the shovel before it has
    // been judged.
    if (Runner.AtTime(4.4f))
    {
        FText Answer;
        AZorvItemActor* Tripod = BuyAtCounter(World, Counter, Registry, Pawn, FName("WorkLight"), Answer);
        S.Tripod = Tripod;
        const double D = Tripod ? GroundDistance(C, LocationOf(Tripod)) : -1.0;
        const bool bSaid = FeedSays(GameState, "too big for the hatch");
        // The tripod must stand within 160 cm of the chute's end with a roll under 1 degree. D is
        // -1 without a tripod, so the pointer is tested first.
        Runner.Check(Tripod && IsInOffice(LocationOf(Tripod)) && D < 160.0 && std::fabs(Tripod->GetActorRotation().Roll) < 1.0 && bSaid,
                     Str::Printf("a tripod work light is too big for the hatch: it stands at the end of the chute (%.0f cm away) and the log says Rozo carried "
                                 "it round (%d)",
                                 D, bSaid ? 1 : 0));
    }
    if (Runner.AtTime(5.8f))
    {
        Runner.Shot("06c_orders_delivered");
    }
    if (Runner.PastTime(6.4f))
    {
        // Clears the chute before the tour photographs the hatch. Either pointer may be null if
        // its purchase failed or the item is already gone.
        for (AZorvItemActor* Bought : {S.Shovel.Get(), S.Tripod.Get()})
        {
            if (Bought)
            {
                Bought->Destroy();
            }
        }
        Runner.NextStep();
    }
}

// Step 2: spawns two furnaces in one tick and looks for the parts bin after each, then removes
// everything it brought so that the tour shows the yard without it.
void StepFurnaces(AZorvAutoTest& Runner, UWorld* World, const AZorvGameState* GameState, const UZorvContentRegistry* Registry, AZorvCharacter* Pawn)
{
    if (Runner.StepTime - Runner.LastDeltaSeconds <= 0.f)
    {
        AZorvPlaceable* Smelter = ZorvAutoTest::SpawnKit(World, Registry, FName("Smelter"), FVector(-2600, -1700, 0), 0.f);
        int32 Bins = 0, Outside = 0;
        FVector BinAt = FVector::ZeroVector;
        // This count must sit between the two spawns: it shows that the first furnace alone
        // brought the bin. The count after the kiln then shows that no second one followed.
        for (const AZorvPartsBin* Bin : TActorRange<AZorvPartsBin>(World))
        {
            ++Bins;
            BinAt = LocationOf(Bin);
            Outside += IsInFootprint(BinAt) ? 0 : 1;
        }
        AZorvPlaceable* Kiln = ZorvAutoTest::SpawnKit(World, Registry, FName("GlassKiln"), FVector(-2600, -2300, 0), 0.f);
        const int32 After = CountOf<AZorvPartsBin>(World);
        const bool bSaid = FeedSays(GameState, "Company Parts Bin");
        Runner.Check(Smelter && Kiln && Bins == 1 && Outside == 1 && After == 1 && IsAtSpot(BinAt, StorageSpot) && bSaid,
                     Str::Printf("ZORV-34 the first furnace brings the parts bin to the storage zone (%d bin at %.0f, %.0f; still %d after a second furnace; the "
                                 "log says so: %d)",
                                 Bins, BinAt.X, BinAt.Y, After, bSaid ? 1 : 0));
        for (AActor* Gone : {static_cast<AActor*>(Smelter), static_cast<AActor*>(Kiln)})
        {
            if (Gone)
            {
                Gone->Destroy();
            }
        }
        // Only bins brought by the smelter and kiln can be here, since the layout check wanted
        // none before; they would otherwise show in the storage zone picture.
        for (AZorvPartsBin* Bin : TActorRange<AZorvPartsBin>(World))
        {
            Bin->Destroy();
        }
    }
    if (Runner.PastTime(0.5f))
    {
        // Sets gravity off again before the tour, whose cameras hang at heights up to 1550 cm.
        ZorvAutoTest::SetGravityScale(Pawn, 0.f);
        Runner.NextStep();
    }
}

// Plays one table entry per step: set the scene on the first tick, hold the view, take the
// picture, move on.
void StepTour(AZorvAutoTest& Runner, UWorld* World, AZorvCharacter* Pawn, AZorvPlayerController* Controller)
{
    FCampV2State& S = CampV2();
    // Relies on PlayCampV2 calling this only for steps from FirstTourStep up to the table's end;
    // any other step would index outside the table.
    const int32 Index = Runner.Step - FirstTourStep;
    const FTourShot& Shot = Tour[Index];
    // A skipped shot costs one tick. Nothing of its scene is set up, because this comes before the
    // first-tick block.
    if (IsUltra() && !Shot.bUltra)
    {
        Runner.NextStep();
        return;
    }
    const FVector Base = Shot.bFromOffice ? OfficeOrigin : FVector::ZeroVector;
    AZorvOfficeDoor* Door = AZorvOfficeDoor::Find(World);
    if (Runner.StepTime - Runner.LastDeltaSeconds <= 0.f)
    {
        SetFixedHour(World, Shot.Hour);
        if (Door)
        {
            // The yaw has to be set before ApplyHingeYaw puts it on the hinge, and the freeze
            // keeps the door there while the picture waits. It stays frozen between shots until
            // EndCampV2 releases it.
            Door->CurrentYaw = Shot.bDoorShut ? 0.f : Door->OpenYaw;
            Door->bFreezeSwing = true;
            Door->ApplyHingeYaw();
        }
        SetShowHud(Controller, Shot.bHud);
        Pawn->Inventory->SetActiveSlot(Shot.bHud ? 0 : 3);
        StopPawn(Pawn);
        PlaceEye(Pawn, Base + Shot.Camera);
        // An angle of 0 in the table falls back to the saved one, so the picture with the HUD uses
        // the pawn's own view.
        Pawn->CameraFieldOfViewDeg = Shot.FieldOfView > 0.f ? Shot.FieldOfView : S.SavedFieldOfView;
    }
    AZorvAutoTest::LookAt(Pawn, Base + Shot.Look);
    // The first test also guards the second: index 0 has no entry before it to read.
    const bool bNewLight = Index == 0 || Tour[Index - 1].Hour != Shot.Hour;
    // Seconds before the picture. A new hour gets 2 s more for the changed light to settle.
    const float T = bNewLight ? 6.f : 4.f;
    if (Runner.AtTime(T))
    {
        Runner.Shot(Str::Printf("%s%s", Shot.Name, IsUltra() ? "_ultra" : ""));
    }
    // The picture is taken from the next rendered frame, so the scene must stand a little longer;
    // moving on in the same tick could show the next shot's camera instead.
    if (Runner.PastTime(T + 0.6f))
    {
        Runner.NextStep();
    }
}

// Undoes what the steps left behind (frozen door, view angle, gravity, HUD, fixed hour) before
// ending the run. Finish comes last and moves Step to 1000, so this is not reached again.
void EndCampV2(AZorvAutoTest& Runner, UWorld* World, AZorvCharacter* Pawn, AZorvPlayerController* Controller)
{
    if (AZorvOfficeDoor* Door = AZorvOfficeDoor::Find(World))
    {
        Door->bFreezeSwing = false;
    }
    Pawn->CameraFieldOfViewDeg = CampV2().SavedFieldOfView;
    ZorvAutoTest::SetGravityScale(Pawn, 1.f);
    SetShowHud(Controller, true);
    SetFixedHour(World, -1.f);
    Runner.Finish();
}

void PlayCampV2(AZorvAutoTest& Runner, AZorvCharacter* Pawn, AZorvPlayerController* Controller)
{
    UWorld* World = Runner.GetWorld();
    AZorvGameState* GameState = World->GetGameState<AZorvGameState>();
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&Runner);
    FCampV2State& S = CampV2();
    // Refilled on each tick, so the worker cannot run out of air during a run that takes over a
    // minute.
    Pawn->Air = Pawn->AirMax;
    AZorvTerminal* Counter = FindCounter(World);
    if (Runner.Step == 0)
    {
        // Only the first tick may store the start; step 0 repeats for at least 4 s, and a later
        // position could differ from where the employee really spawned.
        if (!S.bStartKept)
        {
            S.bStartKept = true;
            S.StartPoint = Pawn->GetActorLocation();
        }
        const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
        // Holds step 0 until 4 s have passed and the terrain, game state and registry exist.
        // Nothing here gives up waiting; the runner's own time-out does that.
        if (!Runner.PastTime(4.f) || !Terrain || !Terrain->VoxelWorld || !GameState || !Registry)
        {
            return;
        }
        CheckLayout(Runner, World, GameState, Registry, Counter);
        SetFixedHour(World, 10.5f);
        // Must be read before the tour, which overwrites the pawn's view angle with each shot's.
        S.SavedFieldOfView = Pawn->CameraFieldOfViewDeg;
        Runner.NextStep();
        return;
    }
    // Both pointers are looked up anew on each tick, so the wait in step 0 does not cover the
    // later steps; a tick without them is simply skipped.
    if (!GameState || !Registry)
    {
        return;
    }
    if (Runner.Step == 1)
    {
        StepCounter(Runner, World, GameState, Registry, Pawn, Counter);
    }
    else if (Runner.Step == 2)
    {
        StepFurnaces(Runner, World, GameState, Registry, Pawn);
    }
    else if (Runner.Step < FirstTourStep + TourSteps)
    {
        StepTour(Runner, World, Pawn, Controller);
    }
    else
    {
        EndCampV2(Runner, World, Pawn, Controller);
    }
}
} // namespace ZorvAutoTestCamp

// Answers true for its three names even on a tick where it only waits, so the caller knows the
// scenario is taken. "campv2" runs through numbered steps, while the two save scenarios do all
// their work in one tick and finish.
bool AZorvAutoTest::StepCamp(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    using namespace ZorvAutoTestCamp;
    const bool bSave = Str::EqualsIgnoreCase(Scenario, "campsave");
    const bool bCheck = Str::EqualsIgnoreCase(Scenario, "campsavecheck");
    if (!bSave && !bCheck && !Str::EqualsIgnoreCase(Scenario, "campv2"))
    {
        return false;
    }
    // The name is ours but there is no worker yet: the tick is claimed and nothing is done.
    if (!Character)
    {
        return true;
    }
    if (!bSave && !bCheck)
    {
        PlayCampV2(*this, Character, Controller);
        return true;
    }
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    // The save scenarios never leave step 0, so StepTime counts from the start of the run. Saving
    // or checking sooner could meet a site whose terrain is not there yet.
    if (StepTime < 4.f || !Terrain || !Terrain->VoxelWorld || !GameState || !Registry)
    {
        return true;
    }
    if (bSave)
    {
        SaveOldCamp(*this, World, GameState, Registry);
    }
    else
    {
        CheckOldCamp(*this, World, GameState);
    }
    // Ends the run in the same tick as the work; otherwise the next tick would save or check a
    // second time and double the counted checks.
    Finish();
    return true;
}
