// "scaffold": the Scaffold Kit end to end in a freshly dug shaft. The worker aims at the shaft
// floor and sees the green base-jack preview, places it with the primary action, adds a second
// jack, two 2 m poles and a ladder between them as free holograms, hammers every bolt (the
// parts are billed as they go in), climbs the ladder, loosens the ladder and takes it down for
// its full refund, and finds that the ground under a jack cannot be dug.

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvBuild.h"
#include "Zorvane/Building/ZorvBuilderComponent.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace
{
using K = EZorvScafPiece;

const FVector SitePoint(-1200.0, -980.0, 0.0);

struct FScaffoldRun
{
    double GroundZ = 0.0;
    double FloorZ = 0.0;
    int32 StructureId = 0;
    int64 Baseline = 0;
    double StartFeet = 0.0;
    TArray<TWeakObjectPtr<AZorvScaffoldPiece>> Tower;
};

FScaffoldRun& Run()
{
    static FScaffoldRun State;
    return State;
}

void Teleport(AZorvCharacter* Character, const FVector& Location)
{
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
    Character->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
}

double FeetZ(const AZorvCharacter* Character) { return Character->GetActorLocation().Z - double(AZorvCharacter::CapsuleHalfHeightCm); }

bool Place(FZorvScenarioContext& C, K Type, FIntVector Cell, uint8 Rot)
{
    FText Why;
    AZorvScaffoldPiece* Piece = C.Character->Builder->TryPlacePiece(uint8(Type), Run().StructureId, Cell, Rot, FVector::ZeroVector, 0.f, Why);
    if (!Piece)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST scaffold: could not place %s at %d,%d,%d r%d: %s",
               ZorvScaffold::GetPieceDef(Type).GetDisplayName().ToString().c_str(), Cell.X, Cell.Y, Cell.Z, int32(Rot), Why.ToString().c_str());
        return false;
    }
    Run().Tower.push_back(Piece);
    return true;
}

AZorvScaffoldPiece* Ladder()
{
    for (const TWeakObjectPtr<AZorvScaffoldPiece>& P : Run().Tower)
    {
        if (P.Get() && P.Get()->Type == K::Ladder)
        {
            return P.Get();
        }
    }
    return nullptr;
}
} // namespace

namespace ZorvScenarios
{
void Scaffold(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    FScaffoldRun& S = Run();
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::Get(C.World);
    UZorvBuilderComponent* Builder = Pawn->Builder.Get();
    switch (Runner.Step)
    {
    case 0:
        // Dig a 4 m square shaft 5 m deep and put the kit in hand.
        if (Runner.PastTime(4.0f) && C.IsTerrainReady() && C.GameState && Sub && Builder)
        {
            S.GroundZ = ZorvAutoTest::BackfillGroundZ(C.World, Pawn, SitePoint);
            S.FloorZ = S.GroundZ - 500.0;
            ZorvAutoTest::CarveBox(C.Terrain, FVector(SitePoint.X - 200, SitePoint.Y - 200, S.FloorZ), FVector(SitePoint.X + 200, SitePoint.Y + 200, S.GroundZ + 150));
            UZorvToolDef* Kit = C.Registry ? C.Registry->FindTool(FName("ScaffoldKit")) : nullptr;
            Runner.Check(Kit != nullptr, "the Scaffold Kit is in the catalogue");
            if (Kit)
            {
                Pawn->Inventory->AddItem(FZorvItemInstance::MakeTool(Kit));
                for (int32 Slot = 0; Slot < 8; ++Slot)
                {
                    if (Pawn->Inventory->GetSlot(Slot).Tool.Get() == Kit)
                    {
                        Pawn->Inventory->SetActiveSlot(Slot);
                        break;
                    }
                }
            }
            C.GameState->BalanceCents = 5000;
            Runner.NextStep();
        }
        break;
    case 1:
        if (C.bFirstTickOfStep)
        {
            Teleport(Pawn, FVector(SitePoint.X - 150.0, SitePoint.Y - 60.0, S.FloorZ + 100.0));
        }
        AZorvAutoTest::LookAt(Pawn, FVector(SitePoint.X, SitePoint.Y, S.FloorZ));
        if (Runner.AtTime(3.0f))
        {
            Runner.Check(Builder->IsHoldingBuildTool(), "the Scaffold Kit counts as a build tool");
            const bool bGreen = Builder->Candidate.bValid && Builder->Candidate.StructureId == 0 &&
                                Builder->Candidate.Entry.Type == K::BaseJack && Builder->Candidate.Check.State == EZorvScafCheckState::Ready;
            Runner.Check(bGreen, "a green base-jack preview on the shaft floor");
            Runner.Shot("00_ghost");
            S.Baseline = C.GameState->BalanceCents;
            Builder->OnPrimary();
        }
        if (Runner.PastTime(3.5f))
        {
            const TArray<AZorvScaffoldPiece*> Pieces = Sub->GetPieces();
            Runner.Check(Pieces.size() == 1 && Pieces[0]->Type == K::BaseJack, "the primary action placed a base jack hologram");
            if (!Pieces.empty())
            {
                S.StructureId = Pieces[0]->StructureId;
                S.Tower.push_back(Pieces[0]);
            }
            Runner.Check(C.GameState->BalanceCents == S.Baseline, "holograms are free");
            Runner.NextStep();
        }
        break;
    case 2:
    {
        const bool bAll = Place(C, K::BaseJack, {0, 2, 0}, 0) && Place(C, K::Pole, {0, 0, 0}, 0) && Place(C, K::Pole, {0, 2, 0}, 0) &&
                          Place(C, K::Ladder, {0, 0, 0}, 1);
        Runner.Check(bAll && S.Tower.size() == 5, "jacks, poles and a ladder placed as holograms");
        Runner.NextStep();
        break;
    }
    case 3:
    {
        // Hammer the first loose bolt of the first unfinished piece, as fast as the host allows.
        AZorvScaffoldPiece* Next = nullptr;
        for (const TWeakObjectPtr<AZorvScaffoldPiece>& P : S.Tower)
        {
            if (P.Get() && !P.Get()->AreAllBoltsTight())
            {
                Next = P.Get();
                break;
            }
        }
        AZorvAutoTest::LookAt(Pawn, FVector(SitePoint.X, SitePoint.Y, S.FloorZ + 100.0));
        if (Next)
        {
            const auto Loose = std::find_if(Next->Bolts.begin(), Next->Bolts.end(), [](uint8 B) { return B < 3; });
            Builder->HitBolt(Next, int32(Loose - Next->Bolts.begin()), false);
        }
        if (!Next || Runner.PastTime(30.0f))
        {
            Runner.Check(!Next, "every piece bolted tight");
            Runner.Check(S.Baseline - C.GameState->BalanceCents == 800, "the parts billed: $8");
            Runner.NextStep();
        }
        break;
    }
    case 4:
        // A look at the bolted tower from the shaft's corner, a new jack's ghost beside it.
        if (C.bFirstTickOfStep)
        {
            Teleport(Pawn, FVector(SitePoint.X + 170.0, SitePoint.Y - 170.0, S.FloorZ + 100.0));
        }
        AZorvAutoTest::LookAt(Pawn, FVector(SitePoint.X + 100.0, SitePoint.Y - 80.0, S.FloorZ));
        if (Runner.AtTime(1.5f))
        {
            Runner.Check(Builder->Candidate.bValid && Builder->Candidate.StructureId == S.StructureId, "a ghost jack widens the tower");
            Runner.Shot("01_tower");
        }
        if (Runner.PastTime(2.0f))
        {
            Runner.NextStep();
        }
        break;
    case 5:
    {
        // Step onto the ladder's climbing side, facing it, and push forward.
        AZorvScaffoldPiece* L = Ladder();
        if (!L)
        {
            Runner.Check(false, "the ladder stands");
            Runner.NextStep();
            break;
        }
        const FVector Volume = L->ClimbVolume->GetComponentLocation();
        const FVector Rungs = L->GetActorLocation() + L->GetActorForwardVector() * 50.0;
        if (C.bFirstTickOfStep)
        {
            Teleport(Pawn, FVector(Volume.X, Volume.Y, S.FloorZ + 100.0));
        }
        if (Runner.AtTime(0.3f))
        {
            S.StartFeet = FeetZ(Pawn);
        }
        if (!Runner.PastTime(0.3f))
        {
            break;
        }
        Pawn->GetController()->SetControlRotation(FRotator(0.0, ZorvAutoTest::LookRotation(Pawn->GetActorLocation(), FVector(Rungs.X, Rungs.Y, Pawn->GetActorLocation().Z)).Yaw, 0.0));
        Pawn->AddMovementInput(Pawn->GetActorForwardVector(), 1.f);
        if (Runner.PastTime(1.6f))
        {
            Runner.Check(FeetZ(Pawn) - S.StartFeet > 80.0, Str::Printf("climbed the ladder (%.0f cm)", FeetZ(Pawn) - S.StartFeet));
            Teleport(Pawn, FVector(SitePoint.X - 150.0, SitePoint.Y - 60.0, S.FloorZ + 100.0));
            Runner.NextStep();
        }
        break;
    }
    case 6:
    {
        AZorvScaffoldPiece* L = Ladder();
        AZorvAutoTest::LookAt(Pawn, FVector(SitePoint.X, SitePoint.Y, S.FloorZ + 100.0));
        if (L && L->CountStartedBolts() > 0)
        {
            const auto Started = std::find_if(L->Bolts.begin(), L->Bolts.end(), [](uint8 B) { return B != 0; });
            Builder->HitBolt(L, int32(Started - L->Bolts.begin()), true);
            break;
        }
        if (L)
        {
            S.Baseline = C.GameState->BalanceCents;
            Runner.Check(Builder->RemovePiece(L), "the loosened ladder comes down");
            Runner.Check(C.GameState->BalanceCents - S.Baseline == 200, "the ladder's $2 refunded");
        }
        Runner.Check(Sub->GetPieces().size() == 4, "four pieces stand");
        // The ground under the first jack is guarded.
        FZorvOp Dig;
        Dig.Shape = EZorvOpShape::Sphere;
        Dig.Radius = 40.f;
        const AZorvScaffoldPiece* Jack = S.Tower.empty() ? nullptr : S.Tower[0].Get();
        if (Jack)
        {
            Dig.Center = C.Terrain->GetActorTransform().InverseTransformPosition(Jack->GetActorLocation() - FVector(0, 0, 40));
        }
        FText Why;
        Runner.Check(Jack && ZorvDigGuard::IsBlocked(C.World, C.Terrain, Dig, &Why), "digging under a bolted base jack is refused");
        Runner.NextStep();
        break;
    }
    default:
        if (Runner.AtTime(0.5f))
        {
            Runner.Shot("02_after");
        }
        if (Runner.PastTime(1.0f))
        {
            Runner.Finish();
        }
        break;
    }
}
} // namespace ZorvScenarios
