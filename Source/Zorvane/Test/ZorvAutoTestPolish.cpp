// "polish": the first shift of a new site as a new worker meets it, checking the touches that
// make the camp feel finished. Built so far: the one camp hopper at full price, the camp's
// sounds, Kevin's first-theft delay, the safety poster's clock-in stamp, the shovel knocking
// clods loose at the claim, the bucket vacuuming them, the pour at the hopper, a whole barrow
// tipped in one go and Kevin turning up to watch. The catalog, dispenser and end-of-shift steps
// follow these; until they stand the run ends after the barrow.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineTypes.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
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
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
/// The scenario's scratch record for the whole process.
struct FPolish
{
    TWeakObjectPtr<AZorvSellHopper> Hopper;
    TWeakObjectPtr<AZorvWheelbarrow> Barrow;
    int64 MoneyMark = 0;
    float Mark = -1.f;
};

FPolish& Polish()
{
    static FPolish State;
    return State;
}

constexpr float ClodLitres = 12.f;
/// The step after the last built one: the run finishes there.
constexpr int32 EndStep = 6;
} // namespace

namespace ZorvAutoTestPolish
{
/// (X, Y, ground height): world-static from 2000 cm down to -3000, ignoring the pawn.
FVector PolishGroundZ(const UWorld* World, const AActor* Pawn, double X, double Y)
{
    FCollisionQueryParams Params{FName("PolishGround")};
    if (Pawn)
    {
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 2000), FVector(X, Y, -3000), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0);
}

/// Stands the pawn 100 cm over Point and turns its view to Target.
void PlacePawnAndFace(AZorvCharacter* Pawn, const FVector& Point, const FVector& Target)
{
    Pawn->GetCharacterMovement()->Velocity = FVector::ZeroVector;
    Pawn->SetActorLocation(Point + FVector(0, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
    AZorvAutoTest::LookAt(Pawn, Target);
}

/// How many variants of Cue the sound subsystem has loaded.
int32 SoundCount(const UZorvFXSubsystem* Fx, EZorvSfx Cue)
{
    const auto Found = Fx ? Fx->CueTable.find(Cue) : decltype(Fx->CueTable)::const_iterator();
    return Fx && Found != Fx->CueTable.end() ? int32(Found->second.size()) : 0;
}
} // namespace ZorvAutoTestPolish

namespace
{
using namespace ZorvAutoTestPolish;

double Flat(const FVector& A, const FVector& B) { return FVector::Dist2D(A, B); }

void CampHopper(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvTerrainActor* Terrain)
{
    FPolish& S = Polish();
    int32 Count = 0;
    for (AZorvSellHopper* Each : TActorRange<AZorvSellHopper>(World))
    {
        Count += 1;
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
    R.Check(Count == 1 && D > 2000.0,
            Str::Printf("one hopper on the site, at camp (%d; %.0f m from the dig): no Claim Hopper by the claim", Count, D / 100.0));
    R.Check(Hopper->GetTier() == 1 && std::fabs(Hopper->PriceMultiplier - 1.f) < 1e-8f && std::fabs(Hopper->BufferCapacityLitres - 400.f) < 1e-8f,
            Str::Printf("it starts at tier 1, full price: \"%s\"", Hopper->GetBulkDescription().ToString().c_str()));
    if (const UZorvFXSubsystem* Fx = UZorvFXSubsystem::Get(World))
    {
        static const char* Names[] = {"Dispense", "Vacuum", "Plop", "Clink", "ShiftWhistle", "LastCallSiren", "ClockStamp", "HopperGulp", "ChuteCreak"};
        FString Missing;
        for (int32 I = 0; I < 9; ++I)
        {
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
    PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, H.X - 420, H.Y - 160), H + FVector(0, 0, 90));
    R.NextStep();
}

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

void Shovel(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvTerrainActor* Terrain, bool bEntry)
{
    const FVector C = ZorvAutoTestFeel::ClaimCentre(Terrain);
    const double GroundC = PolishGroundZ(World, Pawn, C.X, C.Y).Z;
    if (bEntry)
    {
        PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, C.X + 170, C.Y + 40), FVector(C.X, C.Y, GroundC - 20));
        Pawn->Inventory->SetActiveSlot(0);
    }
    if (R.AtTime(0.5f))
    {
        Pawn->OnPrimaryStarted();
    }
    if (R.After(0.5f))
    {
        const float T = R.StepTime;
        AZorvAutoTest::LookAt(Pawn, FVector(C.X + 40 * std::sin(1.7 * T), C.Y + 40 * std::cos(1.3 * T), GroundC - 30));
    }
    if (R.After(6.5f))
    {
        Pawn->OnPrimaryCompleted();
        int32 N = 0;
        for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            const FVector At = Pile->GetRootComponent() ? Pile->GetRootComponent()->GetComponentLocation() : Pile->GetActorLocation();
            N += FVector::DistSquared2D(At, C) < 160000.0 ? 1 : 0;
        }
        R.Check(N > 3, Str::Printf("the shovel knocked %d clods loose at the claim", N));
        R.Shot("02_clods");
        Pawn->Inventory->SetActiveSlot(1);
        R.NextStep();
    }
}

void Vacuum(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World)
{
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
        const int32 Clods = int32(std::floor(Item.Amount / ClodLitres));
        R.Check(Item.Tool && Item.Tool->ToolClass == EZorvToolClass::Container && Clods > 0,
                Str::Printf("the bucket slurped up %d clods (%.0f L)", Clods, Item.Amount));
        R.NextStep();
    }
}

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
        S.MoneyMark = GameState->BalanceCents;
    }
    if (R.AtTime(0.5f))
    {
        const FString Prompt = Pawn->FocusPrompt.ToString();
        R.Check(Str::Contains(Prompt, "Delivery Hopper", ESearchCase::IgnoreCase) && Str::Contains(Prompt, "clods", ESearchCase::IgnoreCase),
                Str::Printf("the pour prompt counts clods and names the hopper: \"%s\"", Prompt.c_str()));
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
    AZorvWheelbarrow* Barrow = S.Barrow.Get();
    if (R.AtTime(2.5f))
    {
        const int64 Paid = GameState->BalanceCents - S.MoneyMark;
        R.Check(Paid > 0 && GameState->IsUnlocked(FName("First.Delivery")),
                Str::Printf("the camp hopper paid $%.2f for the bucket (full price)", double(Paid) / 100.0));
        UZorvToolDef* Kit = Registry->FindTool(FName("Wheelbarrow"));
        const FVector G = PolishGroundZ(World, Pawn, H.X + 40, H.Y - 250);
        const FTransform At(FRotator(0, 90, 0), G + FVector(0, 0, 50));
        Barrow = World->SpawnActorDeferred<AZorvWheelbarrow>(AZorvWheelbarrow::StaticClass(), At, nullptr, nullptr,
                                                             ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (Barrow)
        {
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
        R.Check(Paid > 0 && Barrow && Barrow->Litres <= 0.f && Tipped >= 299.f && GameState->IsUnlocked(FName("First.BarrowTipped")),
                Str::Printf("the whole barrow (%.0f L) went into the hopper in one tip, paying as it goes ($%.2f so far)", Tipped, double(Paid) / 100.0));
        S.Mark = -1.f;
        if (Barrow)
        {
            Barrow->StopPushing(true);
        }
        const double Distance = Kevin ? FVector::Dist(Kevin->GetActorLocation(), Pawn->GetActorLocation()) : -100.0;
        const bool bNear = Kevin && Kevin->Mode == EZorvKevinMode::Sighting && Distance * Distance < 490000.0;
        R.Check(bNear && GameState->IsUnlocked(FName("Kevin.Cameo.Barrow")),
                Str::Printf("Kevin turns up to watch the first barrow tipped into the hopper (%.1f m away)", Distance / 100.0));
        if (Kevin)
        {
            const FVector K = Kevin->GetActorLocation();
            FVector U = Pawn->GetActorLocation() - K;
            U = U.SizeSquared() < 1e-16 ? FVector::ZeroVector : U.GetSafeNormal();
            PlacePawnAndFace(Pawn, PolishGroundZ(World, Pawn, K.X + 380 * U.X, K.Y + 380 * U.Y), K);
        }
    }
    if (Kevin && R.AtTime(6.2f))
    {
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
} // namespace

bool AZorvAutoTest::StepPolish(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    (void)Controller;
    if (!Str::EqualsIgnoreCase(Scenario, "polish"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    AZorvKevin* Kevin = Director ? Cast<AZorvKevin>(Director->Kevin.Get()) : nullptr;
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    switch (Step)
    {
    case 0:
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
    default:
        static_assert(EndStep == 6, "the run ends after the last built step");
        Finish();
        break;
    }
    return true;
}
