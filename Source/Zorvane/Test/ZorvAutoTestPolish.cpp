// "polish": the first shift of a new site as a new worker meets it, checking the touches that
// make the camp feel finished: the one camp hopper at full price, the camp's sounds, Kevin's
// first-theft delay, the safety poster's clock-in stamp, the shovel knocking clods loose at the
// claim, the bucket vacuuming them, the pour at the hopper, a whole barrow tipped in one go with
// Kevin turning up to watch; then the catalog opening on something the crew can buy and the
// Hopper Sideboards upgrading the same hopper, the dispenser's hatch flap, a catalog page's parts
// line, the shift target met mid-shift, Last Call, the whistle and the daily site report,
// Kevin's first theft, and Duruda's radio lines for the firsts.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineTypes.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestFeel.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
/// The scenario's scratch record for the whole process.
struct FPolish
{
    // The actors are held weakly, so one destroyed between two steps reads as null and the step
    // that needs it can report that.
    TWeakObjectPtr<AZorvSellHopper> Hopper;
    TWeakObjectPtr<AZorvWheelbarrow> Barrow;
    TWeakObjectPtr<AActor> Find;
    // The company's balance in cents just before a sale; the pay is the later balance minus this.
    int64 MoneyMark = 0;
    // Shared by several steps with two meanings: in PourAndBarrow the litres the shift had
    // delivered before the barrow was tipped, in ShiftEnd and KevinTheft the step time at which
    // the awaited event was seen. A value of 0 or less means not seen yet, so it has to go back to
    // -1 before a step uses it as a time.
    float Mark = -1.f;
};

FPolish& Polish()
{
    static FPolish State;
    return State;
}

// Converts litres to clods for checks and messages: a 300 L barrow is 25 clods.
constexpr float ClodLitres = 12.f;
/// The step after the last one: the run finishes there.
constexpr int32 EndStep = 12;
} // namespace

namespace ZorvAutoTestPolish
{
/// (X, Y, ground height): world-static from 2000 cm down to -3000, ignoring the pawn.
FVector PolishGroundZ(const UWorld* World, const AActor* Pawn, double X, double Y)
{
    FCollisionQueryParams Params{FName("PolishGround")};
    if (Pawn)
    {
        // The pawn's own body must not be taken for the ground. The ignore list is given the
        // unique id plus one, which is therefore at least 1; the poster trace in ClockIn uses the
        // same form.
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    // The trace starts high above the site, so it returns the topmost static surface, which under
    // a roof is the roof. Use PolishFloorZ where something may be overhead.
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 2000), FVector(X, Y, -3000), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0);
}

/// The first surface from 150 cm over (X, Y, Z) down to 500 cm under it; the point itself when
/// there is none.
FVector PolishFloorZ(const UWorld* World, const AActor* Pawn, double X, double Y, double Z)
{
    // Starting only 150 cm above Z keeps a ceiling higher than that out of the result, which is
    // why the spots before the terminal and the dispenser are found this way.
    FCollisionQueryParams Params{FName("PolishFloor")};
    if (Pawn)
    {
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, Z + 150), FVector(X, Y, Z - 500), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, Z);
}

/// Stands the pawn 100 cm over Point and turns its view to Target.
void PlacePawnAndFace(AZorvCharacter* Pawn, const FVector& Point, const FVector& Target)
{
    // Speed left over from the previous step would carry the pawn off its new spot, so it is
    // cleared before the move.
    Pawn->GetCharacterMovement()->Velocity = FVector::ZeroVector;
    Pawn->SetActorLocation(Point + FVector(0, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
    // The view is turned after the move because the direction depends on where the pawn now
    // stands.
    AZorvAutoTest::LookAt(Pawn, Target);
}

/// How many variants of Cue the sound subsystem has loaded.
int32 SoundCount(const UZorvFXSubsystem* Fx, EZorvSfx Cue)
{
    // Without a subsystem Found is a default iterator that must not be compared or read; the test
    // of Fx on the next line comes first for that reason.
    const auto Found = Fx ? Fx->CueTable.find(Cue) : decltype(Fx->CueTable)::const_iterator();
    return Fx && Found != Fx->CueTable.end() ? int32(Found->second.size()) : 0;
}
} // namespace ZorvAutoTestPolish

namespace
{
using namespace ZorvAutoTestPolish;

double Flat(const FVector& A, const FVector& B) { return FVector::Dist2D(A, B); }

// Finds the hopper that the later steps work with, and checks its starting state, the loaded
// sounds and the theft delay. The hopper is stored in the scratch record, and the run ends here
// without one because the pour, the upgrade and the shift target depend on it.
void CampHopper(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvTerrainActor* Terrain)
{
    FPolish& S = Polish();
    int32 Count = 0;
    for (AZorvSellHopper* Each : TActorRange<AZorvSellHopper>(World))
    {
        Count += 1;
        // The loop goes on counting after the first hopper is stored, so a second one on the site
        // fails the check below.
        if (!S.Hopper.IsValid())
        {
            S.Hopper = Each;
        }
    }
    AZorvSellHopper* Hopper = S.Hopper.Get();
    if (!Hopper)
    {
        R.Check(false, "the camp hopper");
        R.Finish();
        return;
    }
    const FVector H = Hopper->GetActorLocation();
    const double D = Flat(H, ZorvAutoTestFeel::ClaimCentre(Terrain));
    // Distances are in centimetres: the hopper has to stand more than 20 m from the claim's
    // centre, measured on the flat.
    R.Check(Count == 1 && D > 2000.0,
            Str::Printf("one hopper on the site, at camp (%d; %.0f m from the dig): no Claim Hopper by the claim", Count, D / 100.0));
    // The tolerance is smaller than the gap between neighbouring floats near 1 and 400, so only
    // the exact values pass.
    R.Check(Hopper->GetTier() == 1 && std::fabs(Hopper->PriceMultiplier - 1.f) < 1e-8f && std::fabs(Hopper->BufferCapacityLitres - 400.f) < 1e-8f,
            Str::Printf("it starts at tier 1, full price: \"%s\"", Hopper->GetBulkDescription().ToString().c_str()));
    // With no sound subsystem the sound check is skipped and does not count as a failure.
    if (const UZorvFXSubsystem* Fx = UZorvFXSubsystem::Get(World))
    {
        static const char* Names[] = {"Dispense", "Vacuum", "Plop", "Clink", "ShiftWhistle", "LastCallSiren", "ClockStamp", "HopperGulp", "ChuteCreak"};
        FString Missing;
        for (int32 I = 0; I < 9; ++I)
        {
            // Names[I] labels the cue with the value 13 + I, so the list must follow the order of
            // the enumerators 13 to 21; otherwise a missing sound is reported under another cue's
            // name.
            if (SoundCount(Fx, EZorvSfx(13 + I)) == 0)
            {
                Missing += (Missing.empty() ? "" : ", ") + FString(Names[I]);
            }
        }
        const int32 Vacuum = SoundCount(Fx, EZorvSfx::Vacuum), Plop = SoundCount(Fx, EZorvSfx::Plop);
        R.Check(Missing.empty() && Vacuum == 2 && Plop == 3,
                Str::Printf("the polish sounds load (vacuum x%d, plop x%d, clink x%d)%s", Vacuum, Plop, SoundCount(Fx, EZorvSfx::Clink),
                            Missing.empty() ? "" : (" - missing " + Missing).c_str()));
    }
    const float Delay = FZorvKevinTunables::Get().FirstTheftDelay;
    R.Check(Delay <= 180.f, Str::Printf("Kevin's first theft can come %.0f s into a site (was 240)", Delay));
    // Leaves the pawn about 4.5 m from the hopper and facing it, the view that step 1 photographs.
    PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, H.X - 420, H.Y - 160), H + FVector(0, 0, 90));
    R.NextStep();
}

// Stands the pawn before the safety poster, uses it and checks the stamp and the unlock it brings.
// A missing poster fails one check and the run goes on, since the later steps do not use it.
void ClockIn(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvGameState* GameState, bool bEntry)
{
    AZorvLoreNote* Poster = nullptr;
    for (AZorvLoreNote* Note : TActorRange<AZorvLoreNote>(World))
    {
        if (Note->NoteId == FName("SafetyPoster"))
        {
            Poster = Note;
            break;
        }
    }
    if (!Poster)
    {
        R.Check(false, "the safety poster on the clock-in board");
        R.NextStep();
        return;
    }
    const FVector P = Poster->GetActorLocation();
    if (bEntry)
    {
        const FVector Q = P + Poster->GetActorForwardVector() * 150.0;
        FHitResult Hit;
        FCollisionQueryParams Params{FName("PolishPosterFloor")};
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
        // The trace begins at the poster's own height, so a roof over the board is not mistaken
        // for the floor. If nothing lies within 500 cm below, the ground search from above takes
        // over.
        const FVector Stand = World->LineTraceSingleByChannel(Hit, FVector(Q.X, Q.Y, P.Z), FVector(Q.X, Q.Y, P.Z - 500), ECC_WorldStatic, Params)
                                  ? FVector(Hit.ImpactPoint)
                                  : PolishGroundZ(World, Pawn, Q.X, Q.Y);
        PlacePawnAndFace(Pawn, Stand, P + FVector(0, 0, 10));
    }
    if (R.AtTime(0.6f))
    {
        Poster->Interact(Pawn);
    }
    if (R.AtTime(1.5f))
    {
        // Only the beginning of the stamp is compared, so whatever follows "CLOCKED IN" may vary.
        R.Check(Str::StartsWith(Pawn->Stamp, "CLOCKED IN", ESearchCase::IgnoreCase) && GameState->IsUnlocked(FName("Read.SafetyPoster")),
                Str::Printf("clocking in stamps the card: \"%s\" on \"%s\"", Pawn->Stamp.c_str(), Pawn->NoteTitle.c_str()));
        R.Shot("01_clocked_in");
    }
    if (R.After(2.f))
    {
        Pawn->NoteShownAt = -100.0;
        R.NextStep();
    }
}

// Digs at the claim's centre for about six seconds, then counts the loose piles around it. It
// leaves the bucket in hand for Vacuum, which works with whatever item is active.
void Shovel(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvTerrainActor* Terrain, bool bEntry)
{
    const FVector C = ZorvAutoTestFeel::ClaimCentre(Terrain);
    // Measured afresh on each call, so the aim follows the surface when digging lowers it.
    const double GroundC = PolishGroundZ(World, Pawn, C.X, C.Y).Z;
    if (bEntry)
    {
        PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, C.X + 170, C.Y + 40), FVector(C.X, C.Y, GroundC - 20));
        Pawn->Inventory->SetActiveSlot(0);
    }
    if (R.AtTime(0.5f))
    {
        // The primary action is held from here until OnPrimaryCompleted at 6.5 s; leaving out the
        // release would carry the digging into the next step.
        Pawn->OnPrimaryStarted();
    }
    if (R.After(0.5f))
    {
        const float T = R.StepTime;
        // The aim wanders up to 40 cm from the centre on each axis. The two rates differ, so the
        // path does not simply repeat one circle, and the shovel meets fresh ground.
        AZorvAutoTest::LookAt(Pawn, FVector(C.X + 40 * std::sin(1.7 * T), C.Y + 40 * std::cos(1.3 * T), GroundC - 30));
    }
    if (R.After(6.5f))
    {
        Pawn->OnPrimaryCompleted();
        int32 N = 0;
        for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            const FVector At = Pile->GetRootComponent() ? Pile->GetRootComponent()->GetComponentLocation() : Pile->GetActorLocation();
            // 160000 is 400 cm squared: piles within 4 m of the claim's centre on the flat are
            // counted, and comparing squares saves a root per pile. At least four are needed to
            // pass.
            N += FVector::DistSquared2D(At, C) < 160000.0 ? 1 : 0;
        }
        R.Check(N > 3, Str::Printf("the shovel knocked %d clods loose at the claim", N));
        R.Shot("02_clods");
        // Slot 1 has to hold a container, which Vacuum checks when it is done.
        Pawn->Inventory->SetActiveSlot(1);
        R.NextStep();
    }
}

// Holds the bucket's primary action from 0.4 s to 4 s while aiming at the nearest pile, then
// judges the result by the litres in the active item.
void Vacuum(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World)
{
    // The nearest pile is looked up again on each call because the one aimed at may have been
    // swallowed since. Once no pile is left the view stays where it was.
    const AZorvPileActor* Nearest = nullptr;
    double Best = 0.0;
    for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        const double D = FVector::DistSquared(Pile->GetActorLocation(), Pawn->GetActorLocation());
        if (!Nearest || D < Best)
        {
            Nearest = Pile;
            Best = D;
        }
    }
    if (Nearest)
    {
        AZorvAutoTest::LookAt(Pawn, Nearest->GetActorLocation() + FVector(0, 0, 8));
    }
    if (R.AtTime(0.4f))
    {
        Pawn->OnPrimaryStarted();
    }
    if (R.AtTime(1.2f))
    {
        R.Shot("03_vacuum");
    }
    if (R.After(4.f))
    {
        Pawn->OnPrimaryCompleted();
        const FZorvItemInstance& Item = Pawn->Inventory->GetActiveItem();
        // Part of a clod does not count: 50 L gives 4 clods, and less than 12 L gives 0 and fails
        // the check.
        const int32 Clods = int32(std::floor(Item.Amount / ClodLitres));
        R.Check(Item.Tool && Item.Tool->ToolClass == EZorvToolClass::Container && Clods > 0,
                Str::Printf("the bucket slurped up %d clods (%.0f L)", Clods, Item.Amount));
        R.NextStep();
    }
}

// Plays three scenes on one step clock: the bucket poured at the hopper, a full barrow spawned and
// tipped, and Kevin's appearance. The times build on each other, since the bucket's pay is read
// before the barrow's marks are taken, and the handles must be held before the tip.
void PourAndBarrow(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, AZorvGameState* GameState, const UZorvContentRegistry* Registry,
                   AZorvKevin* Kevin, bool bEntry)
{
    FPolish& S = Polish();
    const AZorvSellHopper* Hopper = S.Hopper.Get();
    if (!Hopper)
    {
        R.Check(false, "camp hopper gone");
        R.Finish();
        return;
    }
    const FVector H = Hopper->GetActorLocation();
    if (bEntry)
    {
        PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, H.X, H.Y - 190), H + FVector(0, 0, 60));
        // Taken before the pour, so the difference read at 2.5 s is what the bucket earned.
        S.MoneyMark = GameState->BalanceCents;
    }
    if (R.AtTime(0.5f))
    {
        const FString Prompt = Pawn->FocusPrompt.ToString();
        R.Check(Str::Contains(Prompt, "Delivery Hopper", ESearchCase::IgnoreCase) && Str::Contains(Prompt, "clods", ESearchCase::IgnoreCase),
                Str::Printf("the pour prompt counts clods and names the hopper: \"%s\"", Prompt.c_str()));
        // The release follows a tenth of a second later, so this is a short press, unlike the long
        // holds of the shovel and the vacuum.
        Pawn->OnPrimaryStarted();
    }
    if (R.AtTime(0.6f))
    {
        Pawn->OnPrimaryCompleted();
    }
    if (R.AtTime(1.1f))
    {
        R.Shot("04_camp_pour");
    }
    // Fetched again from the weak pointer on each call, because the barrow is spawned in one call
    // and pushed, tipped and checked in later ones.
    AZorvWheelbarrow* Barrow = S.Barrow.Get();
    if (R.AtTime(2.5f))
    {
        const int64 Paid = GameState->BalanceCents - S.MoneyMark;
        R.Check(Paid > 0 && GameState->IsUnlocked(FName("First.Delivery")),
                Str::Printf("the camp hopper paid $%.2f for the bucket (full price)", double(Paid) / 100.0));
        UZorvToolDef* Kit = Registry->FindTool(FName("Wheelbarrow"));
        // The barrow stands 250 cm from the hopper along Y and is turned by 90 degrees, so that it
        // faces the hopper; the pawn is then put at 390 cm, behind the handles.
        const FVector G = PolishGroundZ(World, Pawn, H.X + 40, H.Y - 250);
        const FTransform At(FRotator(0, 90, 0), G + FVector(0, 0, 50));
        Barrow = World->SpawnActorDeferred<AZorvWheelbarrow>(AZorvWheelbarrow::StaticClass(), At, nullptr, nullptr,
                                                             ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (Barrow)
        {
            // The spawn is deferred so that the tool and the placed flag are set before
            // FinishSpawning completes the actor; set afterwards, they would come too late for its
            // start-up code.
            Barrow->SourceTool = Kit;
            Barrow->bJustPlaced = true;
            Barrow->FinishSpawning(At);
        }
        S.Barrow = Barrow;
        PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, H.X + 40, H.Y - 390), FVector(H.X, H.Y, H.Z + 40));
        if (Barrow)
        {
            Barrow->AddBulk(Registry->FindResource(FName("Clay")), 300.f, Pawn);
        }
        // Both marks are taken anew here, after the bucket has been paid for, so that the sums at
        // 6 s cover the barrow alone.
        S.MoneyMark = GameState->BalanceCents;
        S.Mark = GameState->ShiftHopperLitres;
    }
    if (Barrow && R.AtTime(3.0f))
    {
        R.Check(Barrow->StartPushing(Pawn), "[E] takes the barrow's handles");
    }
    if (Barrow && R.AtTime(3.6f))
    {
        Barrow->TipOut(Pawn);
    }
    if (R.AtTime(4.0f))
    {
        R.Shot("04b_barrow_tip");
    }
    if (R.AtTime(6.0f))
    {
        const int64 Paid = GameState->BalanceCents - S.MoneyMark;
        const float Tipped = GameState->ShiftHopperLitres - S.Mark;
        // 299 instead of 300 leaves a litre for rounding. Barrow is tested before its litres are
        // read, so a failed spawn shows up as a failed check.
        R.Check(Paid > 0 && Barrow && Barrow->Litres <= 0.f && Tipped >= 299.f && GameState->IsUnlocked(FName("First.BarrowTipped")),
                Str::Printf("the whole barrow (%.0f L) went into the hopper in one tip, paying as it goes ($%.2f so far)", Tipped, double(Paid) / 100.0));
        // The litres are done with; the record goes back to "not seen" for the steps that keep a
        // time in it.
        S.Mark = -1.f;
        if (Barrow)
        {
            // The handles are let go before the pawn is moved over to Kevin below.
            Barrow->StopPushing(true);
        }
        const double Distance = Kevin ? FVector::Dist(Kevin->GetActorLocation(), Pawn->GetActorLocation()) : -100.0;
        // 490000 is 700 cm squared, so Kevin has to be within 7 m and in his sighting mode.
        // Without Kevin the distance is -100, which the message prints as -1.0 m.
        const bool bNear = Kevin && Kevin->Mode == EZorvKevinMode::Sighting && Distance * Distance < 490000.0;
        R.Check(bNear && GameState->IsUnlocked(FName("Kevin.Cameo.Barrow")),
                Str::Printf("Kevin turns up to watch the first barrow tipped into the hopper (%.1f m away)", Distance / 100.0));
        if (Kevin)
        {
            const FVector K = Kevin->GetActorLocation();
            FVector U = Pawn->GetActorLocation() - K;
            // U points from Kevin to the pawn, so the new spot lies up to 380 cm from him on the
            // side the pawn came from. If both stand at one point there is no direction to
            // normalise, and U stays zero.
            U = U.SizeSquared() < 1e-16 ? FVector::ZeroVector : U.GetSafeNormal();
            PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, K.X + 380 * U.X, K.Y + 380 * U.Y), K);
        }
    }
    if (Kevin && R.AtTime(6.2f))
    {
        // Aims once more just before the picture, in case Kevin has moved since the pawn was
        // placed.
        AZorvAutoTest::LookAt(Pawn, Kevin->GetActorLocation());
    }
    if (R.AtTime(6.4f))
    {
        R.Shot("05_kevin_cameo");
    }
    if (R.After(6.6f))
    {
        R.NextStep();
    }
}

AZorvTerminal* CatalogTerminal(UWorld* World)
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

/// Where the pawn stands before a terminal: the first surface 160 cm in front of it.
FVector FloorBefore(const UWorld* World, const AActor* Pawn, const AActor* Terminal, double Out)
{
    // Out is the distance in centimetres along the terminal's forward direction. The height passed
    // on is the terminal's own, so the search stays on its floor.
    const FVector T = Terminal->GetActorLocation();
    const FVector F = Terminal->GetActorForwardVector();
    return PolishFloorZ(World, Pawn, T.X + Out * F.X, T.Y + Out * F.Y, T.Z);
}

/// Selects Tool's row on the catalog page, the first row when the page does not list it. The HUD
/// keeps its selection by tool, so the row a re-sort moves stays selected.
void SelectRow(AZorvHUD* Hud, const UZorvToolDef* Tool);

// Returns -1 for a tool the page does not list; callers use that both as a test and, through
// SelectRow, as the cue to fall back to the first row.
int32 RowOf(const AZorvHUD* Hud, const UZorvToolDef* Tool)
{
    for (int32 I = 0; I < int32(Hud->CatalogRows.size()); ++I)
    {
        if (Hud->CatalogRows[size_t(I)].Get() == Tool)
        {
            return I;
        }
    }
    return -1;
}

void SelectRow(AZorvHUD* Hud, const UZorvToolDef* Tool)
{
    // The index and the tool's id are set together, since the HUD follows the id when rows move. A
    // tool that is not listed turns -1 into row 0, and on an empty page the id is cleared without
    // touching the rows.
    Hud->CatalogSelection = std::max(0, RowOf(Hud, Tool));
    const UZorvToolDef* Shown = Hud->CatalogRows.empty() ? nullptr : Hud->CatalogRows[size_t(Hud->CatalogSelection)].Get();
    Hud->CatalogSelectedTool = Shown ? Shown->ToolId : FName();
}

// One match of one text in one line is enough. The whole log is searched, so a line spoken during
// an earlier step counts as well.
bool RadioSaid(const AZorvGameState* GameState, std::initializer_list<const char*> Texts)
{
    for (const FZorvRadioLogEntry& Line : GameState->RadioLog)
    {
        for (const char* Text : Texts)
        {
            if (Str::Contains(Line.Message, Text, ESearchCase::IgnoreCase))
            {
                return true;
            }
        }
    }
    return false;
}

float FlapAngle(const AZorvDispenser* Dispenser)
{
    // The absolute pitch makes the test independent of the way the hinge turns; without a
    // dispenser or a hinge the angle reads 0.
    return Dispenser && Dispenser->FlapHinge ? float(std::fabs(Dispenser->FlapHinge->GetRelativeRotation().Pitch)) : 0.f;
}

// Opens the catalog, checks its first page, then buys the hopper upgrade and checks it on the
// hopper CampHopper stored. The terminal is left open at the end, because Dispenser places its
// order through it.
void Catalog(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* PC, UWorld* World, AZorvGameState* GameState,
             const UZorvContentRegistry* Registry, AZorvHUD* Hud, bool bEntry)
{
    AZorvTerminal* T = CatalogTerminal(World);
    UZorvToolDef* Card = Registry->FindTool(FName("UpgHopper1"));
    if (!T || !Hud || !Card)
    {
        R.Check(false, "terminal, HUD and the Hopper Sideboards card");
        R.Finish();
        return;
    }
    if (bEntry)
    {
        // Completing these orders unlocks the upgrade checked later, and the added money is there
        // for the purchase; without either the step could not buy it.
        for (const char* Order : {"Q01", "Q02", "Q03", "Q05"})
        {
            GameState->ForceCompleteOrder(FName(Order));
        }
        GameState->AddMoney(50000, "AutoTest");
        PlacePawnAndFace(Pawn, FloorBefore(World, Pawn, T, 160.0), T->GetActorLocation() + FVector(0, 0, 130));
        PC->OpenTerminal(T);
        // Tab and row are set to the first ones, so the check at 0.8 s looks at the page a worker
        // would see on opening.
        Hud->CatalogCategory = 0;
        Hud->CatalogSelection = 0;
    }
    if (R.AtTime(0.8f))
    {
        const UZorvToolDef* First = Hud->CatalogRows.empty() ? nullptr : Hud->CatalogRows[0].Get();
        R.Check(First && GameState->IsToolUnlocked(First),
                Str::Printf("the catalog opens on something you can buy (%s), not a locked page", First ? First->DisplayName.ToString().c_str() : "nothing"));
        R.Shot("06_catalog_first_page");
        // Category 0 stays selected when no tab is called "Upgrades"; the row check at 1.8 s then
        // shows whether the card was listed.
        Hud->CatalogCategory = 0;
        for (int32 I = 0; I < int32(Hud->CatalogCategories.size()); ++I)
        {
            if (Str::EqualsIgnoreCase(Hud->CatalogCategories[size_t(I)], "Upgrades"))
            {
                Hud->CatalogCategory = I;
            }
        }
    }
    if (R.AtTime(1.2f))
    {
        // Done some time after the tab change, because RowOf searches the rows the HUD holds at
        // that moment, and they have to be those of the new tab.
        SelectRow(Hud, Card);
    }
    if (R.AtTime(1.8f))
    {
        R.Check(RowOf(Hud, Card) >= 0 && GameState->IsToolUnlocked(Card),
                Str::Printf("the Upgrades tab offers the Hopper Sideboards (unlocks with Q02): \"%s\"", Card->Description.ToString().c_str()));
        R.Shot("07_catalog_hopper_sideboards");
        PC->PurchaseFromOpenTerminal(Card);
    }
    if (R.AtTime(2.6f))
    {
        // Read from the stored weak pointer and not searched for again, so an upgrade that
        // replaced the hopper with a new actor would fail here.
        const AZorvSellHopper* Hopper = Polish().Hopper.Get();
        const int32 Tier = Hopper ? Hopper->GetTier() : 0;
        const float Capacity = Hopper ? Hopper->BufferCapacityLitres : 0.f;
        R.Check(GameState->IsUnlocked(FName("Upgrade.Hopper1")) && Hopper && Tier == 2 && std::fabs(Capacity - 900.f) < 1e-8f,
                Str::Printf("Hopper Sideboards: the same camp hopper is tier %d, holds %.0f L: \"%s\"", Tier, Capacity,
                            Hopper ? Hopper->GetBulkDescription().ToString().c_str() : ""));
    }
    if (R.After(3.f))
    {
        R.NextStep();
    }
}

// Buys a pickaxe through the terminal Catalog left open and watches the dispenser's flap open and
// close. The dispenser is the one nearest the terminal within 1200 cm.
void Dispenser(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* PC, UWorld* World, const AZorvGameState* GameState,
               const UZorvContentRegistry* Registry)
{
    const AZorvTerminal* T = CatalogTerminal(World);
    AZorvDispenser* D = T ? AZorvDispenser::FindNearest(World, T->GetActorLocation(), 1200.f) : nullptr;
    UZorvToolDef* Pick = Registry->FindTool(FName("Pickaxe"));
    if (!D || !Pick)
    {
        R.Check(false, Str::Printf("the dispenser beside the catalog (%s)", D ? "found" : "missing: rebuild the map"));
        // The terminal is still open from the previous step, so the game's input has to be given
        // back on this early way out too.
        PC->RestoreGameInput();
        R.NextStep();
        return;
    }
    if (R.AtTime(0.3f))
    {
        // The purchase must come before RestoreGameInput, since it goes through the open terminal.
        PC->PurchaseFromOpenTerminal(Pick);
        PC->RestoreGameInput();
        const FVector At = D->GetActorLocation(), F = D->GetActorForwardVector(), Right = D->GetActorRightVector();
        PlacePawnAndFace(Pawn, PolishFloorZ(World, Pawn, At.X + 240 * F.X + 110 * Right.X, At.Y + 240 * F.Y + 110 * Right.Y, At.Z), At + FVector(0, 0, 120));
    }
    // 0.32 s after the purchase, while the flap should still be up. The second look at 2.8 s comes
    // 2.5 s after it and allows up to 12 degrees of remaining swing.
    if (R.AtTime(0.62f))
    {
        R.Check(FlapAngle(D) > 40.f, Str::Printf("the dispenser's hatch flap swings open as the order drops (%.0f deg)", FlapAngle(D)));
        R.Shot("08_dispenser_flap");
    }
    if (R.AtTime(2.8f))
    {
        R.Check(FlapAngle(D) < 12.f, Str::Printf("and bangs shut behind it (%.0f deg)", FlapAngle(D)));
        R.Check(GameState->IsUnlocked(FName("First.Purchase")) && GameState->IsUnlocked(FName("Bought.Pickaxe")),
                "the first order out of the hatch is logged (First.Purchase: Duruda's ka-chunk line)");
    }
    if (R.After(3.f))
    {
        R.NextStep();
    }
}

// Unlocks the mattock, opens the catalog again and checks that its page is selected and its parts
// text names iron ingots. It closes the terminal itself, as ShiftEnd works out on the site.
void PartsLine(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* PC, UWorld* World, AZorvGameState* GameState,
               const UZorvContentRegistry* Registry, AZorvHUD* Hud, bool bEntry)
{
    const UZorvToolDef* Mattock = Registry->FindTool(FName("TungstenMattock"));
    AZorvTerminal* T = CatalogTerminal(World);
    if (!Mattock || !T || !Hud)
    {
        R.Check(false, "Tungsten Mattock and the terminal");
        R.NextStep();
        return;
    }
    if (bEntry)
    {
        GameState->GrantUnlock(FName("Tool.TungstenMattock"));
        PlacePawnAndFace(Pawn, FloorBefore(World, Pawn, T, 160.0), T->GetActorLocation() + FVector(0, 0, 130));
        PC->OpenTerminal(T);
        Hud->CatalogCategory = 0;
    }
    if (R.AtTime(0.5f))
    {
        SelectRow(Hud, Mattock);
    }
    if (R.AtTime(1.2f))
    {
        const FString Parts = AZorvPartsBin::PartCostText(World, Mattock->PartCosts, true);
        const int32 Row = Hud->CatalogSelection;
        // SelectRow falls back to the first row for an unlisted tool, so the row's content is
        // compared as well; the range test guards against an empty page.
        const bool bRow = Row >= 0 && Row < int32(Hud->CatalogRows.size()) && Hud->CatalogRows[size_t(Row)].Get() == Mattock;
        R.Check(bRow && Str::Contains(Parts, "Iron Ingot", ESearchCase::IgnoreCase),
                Str::Printf("the catalog page for the Tungsten Mattock carries its parts line: \"+ PARTS: %s\"", Parts.c_str()));
        R.Shot("09_catalog_parts");
    }
    if (R.After(1.6f))
    {
        PC->RestoreGameInput();
        R.NextStep();
    }
}

// Drives the shift to its end by hand: fills the hopper up to the target, shortens the clock until
// Last Call fires, then shortens it again for the whistle and the report. What follows Last Call
// is timed from the moment it was seen, not from the start of the step.
void ShiftEnd(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, AZorvGameState* GameState, const UZorvContentRegistry* Registry, bool bEntry)
{
    FPolish& S = Polish();
    AZorvSellHopper* Hopper = S.Hopper.Get();
    if (bEntry)
    {
        S.Mark = -1.f;
        if (Hopper)
        {
            const FVector H = Hopper->GetActorLocation();
            PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, H.X - 420, H.Y), H + FVector(0, 0, 80));
        }
    }
    if (R.AtTime(0.5f) && Hopper && GameState->ShiftTargetLitres > 0.f)
    {
        UZorvResourceDef* Soil = Registry->FindResource(FName("Soil"));
        // One clod more than is missing, so rounding cannot leave the target just short. With a
        // target of 1200 L and 500 L delivered, Left is 712 and goes in as 300, 300 and 112 if the
        // hopper takes it whole.
        float Left = GameState->ShiftTargetLitres - GameState->ShiftHopperLitres + ClodLitres;
        for (int32 I = 0; I < 60 && Left > 0.f; ++I)
        {
            const float Taken = Hopper->AddBulk(Soil, std::min(Left, 300.f), Pawn);
            // Emptying the buffer after each load makes room for the next one; a full buffer would
            // otherwise limit what AddBulk can take.
            Hopper->BufferedLitres = 0.f;
            // Counting at least 1 L per round keeps Left falling even when the hopper takes
            // nothing, and the limit of 60 rounds ends the loop in any case.
            Left -= std::max(Taken, 1.f);
        }
    }
    if (R.AtTime(1.2f))
    {
        const bool bDuruda = RadioSaid(GameState, {"Shift target met", "That's the target", "Target's in the hopper"});
        R.Check(GameState->ShiftTargetLitres <= GameState->ShiftHopperLitres && GameState->IsUnlocked(FName("First.TargetMet")) && bDuruda,
                Str::Printf("the target is met mid-shift and Duruda says so (%.0f / %.0f clods)", GameState->ShiftHopperLitres / ClodLitres,
                            GameState->ShiftTargetLitres / ClodLitres));
        // Leaves a twenty-fourth of the shift and half a second on the clock: 50.5 s for a shift
        // of 1200 s. The step then waits for bLastCallFired.
        GameState->ShiftSecondsRemaining = GameState->ShiftLengthSeconds / 24.f + 0.5f;
    }
    if (R.After(2.2f) && S.Mark <= 0.f && GameState->bLastCallFired)
    {
        // Stored once, as the test above needs Mark to be unset; storing it again on later calls
        // would push the times below ahead of the clock for good.
        S.Mark = R.StepTime;
    }
    const float L = S.Mark;
    if (L > 0.f)
    {
        const double Now = World->GetTimeSeconds();
        if (R.AtTime(L + 0.4f))
        {
            // The time limit makes sure the call was made just now and is not an old one still on
            // record.
            R.Check(GameState->LastSiteCall == int32(EZorvSfx::LastCallSiren) && Now - GameState->SiteCallAt < 2.0, "Last Call: the siren sounds site-wide");
            R.Shot("10_last_call");
        }
        if (R.AtTime(L + 1.0f))
        {
            // Ends the shift almost at once; the whistle and the report have 2.5 s to come before
            // they are checked.
            GameState->ShiftSecondsRemaining = 0.05f;
        }
        if (R.AtTime(L + 3.5f))
        {
            R.Check(GameState->bShiftReportOpen && GameState->LastSiteCall == int32(EZorvSfx::ShiftWhistle),
                    "the whistle blows and the DAILY SITE REPORT opens");
            R.Check(GameState->LastShiftReport.bTargetMet && Str::Contains(GameState->LastTargetResult, "clods", ESearchCase::IgnoreCase),
                    Str::Printf("the report settles the target in clods: \"%s\"", GameState->LastTargetResult.c_str()));
            R.Shot("11_site_report");
        }
        if (R.AtTime(L + 4.5f))
        {
            // The report is confirmed before moving on, so that it is not still open when Kevin's
            // step begins.
            GameState->ConfirmShiftReport();
            R.NextStep();
        }
    }
    else if (R.After(20.f))
    {
        // Reached only while Last Call has not been seen: after 20 s the step fails and moves on,
        // so the run does not hang here.
        R.Check(false, "Last Call never came");
        R.NextStep();
    }
}

// Lays out a bone fragment near the camp, turns the crew's back on it and waits for Kevin to take
// it. The moment of the theft is stored in Mark, and the picture and the check follow at fixed
// delays after it.
void KevinTheft(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvGameState* GameState, const UZorvContentRegistry* Registry,
                AZorvKevin* Kevin, bool bEntry)
{
    FPolish& S = Polish();
    if (!Kevin)
    {
        R.Check(false, "Kevin");
        R.NextStep();
        return;
    }
    if (bEntry)
    {
        S.Mark = -1.f;
        // Kevin only goes for what lies about the camp, so the find lies 9 m off the camp's
        // centre on both axes, where the claim's own corner would be out of his reach.
        const FVector P = PolishGroundZ(World, Pawn, AZorvKevin::CampCentreX - 900, AZorvKevin::CampCentreY - 900);
        // The pawn stands 520 cm from the find along X, the distance the closing message gives as
        // 5 m.
        PlacePawnAndFace(Pawn, FVector(P.X + 520, P.Y, P.Z), P);
        S.Find = AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeResource(Registry->FindResource(FName("BoneFragment")), 1.f),
                                           P + FVector(0, 0, 30), FVector::ZeroVector);
        // Clears the next theft time and this shift's theft flag, so that neither holds Kevin back
        // during the wait.
        Kevin->NextTheftAt = 0.0;
        Kevin->bStoleThisShift = false;
        const FVector K = Kevin->GetActorLocation();
        UE_LOG(LogZorvane, Log, "AUTOTEST polish: Kevin at X=%.3f Y=%.3f Z=%.3f (mode %d, shown %d), the find at X=%.3f Y=%.3f Z=%.3f", K.X, K.Y, K.Z,
               int32(Kevin->Mode), int32(Kevin->bShown), P.X, P.Y, P.Z);
    }
    const bool bCarrying = !Kevin->Carried.IsEmpty();
    if (const AActor* Find = S.Find.Get())
    {
        // Until Kevin shows himself the pawn looks along +X, straight away from the find; after
        // that it watches the find. Once the item actor is gone, the branch below follows Kevin.
        AZorvAutoTest::LookAt(Pawn, Kevin->bShown || bCarrying || S.Mark > 0.f ? Find->GetActorLocation()
                                                                                 : Pawn->GetActorLocation() + FVector(600, 0, 40));
    }
    else
    {
        AZorvAutoTest::LookAt(Pawn, Kevin->GetActorLocation());
    }
    // Either sign is enough, a raised theft count or something in his hands, and the first moment
    // is kept because Mark is no longer unset afterwards.
    if (S.Mark <= 0.f && (Kevin->Thefts > 0 || bCarrying))
    {
        S.Mark = R.StepTime;
    }
    const float Seen = S.Mark;
    if (Seen > 0.f)
    {
        if (R.AtTime(Seen + 0.3f))
        {
            R.Shot("12_kevin_steals");
        }
        if (R.AtTime(Seen + 6.f))
        {
            R.Check(GameState->IsUnlocked(FName("Kevin.Stole")),
                    Str::Printf("Kevin took the bone fragment 5 m from the crew after %.0f s alone (his first heist: 4 m, 15 s)", Seen));
            R.NextStep();
        }
    }
    else if (R.After(45.f))
    {
        // Gives up after 45 s without a theft and logs Kevin's mode, which helps to tell what he
        // was doing.
        R.Check(false, Str::Printf("Kevin never went for the find (mode %d)", int32(Kevin->Mode)));
        R.NextStep();
    }
}

// Looks back over the radio log for lines the barrow, the purchase and the upgrade should have set
// off in earlier steps, so it has to run after them. It finishes in a single call.
void DurudaFirsts(AZorvAutoTest& R, const AZorvGameState* GameState)
{
    R.Check(RadioSaid(GameState, {"A whole barrow in one go"}), "Duruda on the first barrow tipped into the hopper");
    R.Check(RadioSaid(GameState, {"ka-chunk"}), "Duruda's ka-chunk line for the first order out of the dispenser");
    R.Check(RadioSaid(GameState, {"Company upgrade installed"}), "Duruda on the first company upgrade");
    R.NextStep();
}
} // namespace

// Runs one slice of the scenario per call and picks the function for the current step. The return
// value says whether this scenario was the one asked for, whatever the checks found.
bool AZorvAutoTest::StepPolish(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    if (!Str::EqualsIgnoreCase(Scenario, "polish"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    // Kevin and the HUD may be null here; the steps that use them test for that themselves.
    AZorvKevin* Kevin = Director ? Cast<AZorvKevin>(Director->Kevin.Get()) : nullptr;
    AZorvHUD* Hud = Controller ? Cast<AZorvHUD>(Controller->GetHUD()) : nullptr;
    // True on the first call of a step only, which is when the steps place the pawn and set their
    // marks. It must be worked out before LastSeenStep is updated, and NextStep inside a step
    // makes it true again on the next call.
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    switch (Step)
    {
    case 0:
        // Holds the run until the terrain, its voxels, the game state and the registry exist.
        // Later steps use the state and the registry without testing them, so this condition must
        // not be loosened.
        if (After(4.f) && Terrain && Terrain->VoxelWorld && GameState && Registry)
        {
            CampHopper(*this, Character, World, Terrain);
        }
        break;
    case 1:
        if (AtTime(1.2f))
        {
            Shot("00_camp_hopper");
        }
        if (After(1.6f))
        {
            NextStep();
        }
        break;
    case 2:
        ClockIn(*this, Character, World, GameState, bEntry);
        break;
    case 3:
        Shovel(*this, Character, World, Terrain, bEntry);
        break;
    case 4:
        Vacuum(*this, Character, World);
        break;
    case 5:
        PourAndBarrow(*this, Character, World, GameState, Registry, Kevin, bEntry);
        break;
    case 6:
        Catalog(*this, Character, Controller, World, GameState, Registry, Hud, bEntry);
        break;
    case 7:
        Dispenser(*this, Character, Controller, World, GameState, Registry);
        break;
    case 8:
        PartsLine(*this, Character, Controller, World, GameState, Registry, Hud, bEntry);
        break;
    case 9:
        ShiftEnd(*this, Character, World, GameState, Registry, bEntry);
        break;
    case 10:
        KevinTheft(*this, Character, World, GameState, Registry, Kevin, bEntry);
        break;
    case 11:
        DurudaFirsts(*this, GameState);
        break;
    default:
        // Ties EndStep to the cases 0 to 11 at compile time; whoever adds a step has to change the
        // constant and this line together.
        static_assert(EndStep == 12, "the run ends after the last step");
        Finish();
        break;
    }
    return true;
}
