// The builder on a worker holding the Scaffold Kit: the host's refusals, its rate and reach
// limits, the wheel and the rotate key, the snap search over a built structure and the yaw of
// a kit put down.

#include "../Core/ZorvTestSite.h"

#include "Engine/World/World.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using K = EZorvScafPiece;

AZorvScaffoldPiece* Spawn(UWorld* World, K Type, FIntVector Cell, uint8 BoltState)
{
    const FZorvScafFrame Frame;
    const FTransform At(ZorvScaffold::CellToWorld(Frame, Cell));
    AZorvScaffoldPiece* P = World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), At);
    P->StructureId = 1;
    P->Type = Type;
    P->Cell = Cell;
    P->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(Type).BoltCount), BoltState);
    P->FinishSpawning(At);
    return P;
}

struct FBuilderSite : FZorvTestSite
{
    AZorvCharacter* Worker = nullptr;
    UZorvBuilderComponent* Builder = nullptr;
    FBuilderSite()
    {
        World->BeginPlay();
        Worker = World->SpawnActor<AZorvCharacter>(FVector(-200, 0, 100), FRotator());
        Builder = UZorvBuilderComponent::Of(Worker);
        Worker->Inventory->AddItem(FZorvItemInstance::MakeTool(AddTool(FName("ScaffoldKit"))));
        Worker->Inventory->SetActiveSlot(0);
    }
    FString Refusal(uint8 Type, int32 Structure)
    {
        FText Why;
        EXPECT_EQ(Builder->TryPlacePiece(Type, Structure, FIntVector(0, 0, 0), 0, FVector(-200, 0, 0), 0.f, Why), nullptr);
        return Why.ToString();
    }
};
} // namespace

TEST(ZorvBuilder, TheHostRefusesWithItsOwnReasons)
{
    FBuilderSite Site;
    ASSERT_TRUE(Site.Builder->IsHoldingBuildTool());
    EXPECT_EQ(Site.Refusal(11, 0), "That isn't a scaffold piece.");
    EXPECT_EQ(Site.Refusal(255, 1), "That isn't a scaffold piece.");
    EXPECT_EQ(Site.Refusal(uint8(K::Pole), 0), "Start a tower with a base jack.");
    EXPECT_EQ(Site.Refusal(uint8(K::Pole), 7), "That structure is gone.");
    Site.Worker->Inventory->SetActiveSlot(1);
    EXPECT_FALSE(Site.Builder->IsHoldingBuildTool());
    EXPECT_EQ(Site.Refusal(uint8(K::BaseJack), 0), "Hold the Scaffold Kit.");
}

TEST(ZorvBuilder, BoltHitsKeepToTheRateAndReach)
{
    FBuilderSite Site;
    Spawn(Site.World, K::BaseJack, {0, 0, 0}, 3);
    AZorvScaffoldPiece* Pole = Spawn(Site.World, K::Pole, {0, 0, 0}, 0);
    AZorvScaffoldPiece* Far = Spawn(Site.World, K::BaseJack, {40, 0, 0}, 0);
    Site.GS->BalanceCents = 1000;
    EXPECT_FALSE(Site.Builder->HitBolt(Far, 0, false));
    // A stroke out of reach is spent all the same: the next waits its 0.2 s.
    EXPECT_FALSE(Site.Builder->HitBolt(Pole, 0, false));
    EXPECT_EQ(Pole->Bolts[0], 0);
    Site.World->Tick(LEVELTICK_All, 0.25f);
    EXPECT_TRUE(Site.Builder->HitBolt(Pole, 0, false));
    // The same moment again: dropped, and the bolt keeps its state.
    EXPECT_FALSE(Site.Builder->HitBolt(Pole, 0, false));
    EXPECT_EQ(Pole->Bolts[0], 1);
    EXPECT_EQ(Far->Bolts[0], 0);
    EXPECT_EQ(Site.GS->BalanceCents, 800);
}

TEST(ZorvBuilder, CellsAtTheEndsOfTheIntRangeAreOutOfReach)
{
    FBuilderSite Site;
    for (const FIntVector Cell : {FIntVector(INT32_MIN, 0, 0), FIntVector(0, INT32_MIN, 0), FIntVector(0, 0, INT32_MIN), FIntVector(INT32_MAX, 0, 0),
                                  FIntVector(100001, 0, 0)})
    {
        FText Why;
        EXPECT_EQ(Site.Builder->TryPlacePiece(uint8(K::BaseJack), 0, Cell, 0, FVector(-200, 0, 0), 0.f, Why), nullptr);
        EXPECT_EQ(Why.ToString(), "Out of reach.") << Cell.X << " " << Cell.Y << " " << Cell.Z;
    }
}

TEST(ZorvBuilder, WheelAndRotateKey)
{
    FBuilderSite Site;
    UZorvBuilderComponent& B = *Site.Builder;
    EXPECT_TRUE(B.CyclePiece(-1));
    EXPECT_EQ(B.SelectedPiece, K::WallTie);
    EXPECT_TRUE(B.CyclePiece(+1));
    EXPECT_EQ(B.SelectedPiece, K::BaseJack);
    EXPECT_TRUE(B.OnRotate());
    EXPECT_EQ(B.PieceRot, 1);
    // While a new tower's first jack is shown, R turns the tower in 15 degree steps.
    B.Candidate.bValid = 1;
    B.Candidate.StructureId = 0;
    TArray<int32> Turns;
    for (int32 I = 0; I < 7; ++I)
    {
        B.OnRotate();
        Turns.push_back(B.TowerTurn * 15);
    }
    EXPECT_EQ(Turns, (TArray<int32>{15, 30, 45, 60, 75, 0, 15}));
    B.Candidate.StructureId = 1;
    B.OnRotate();
    EXPECT_EQ(B.PieceRot, 2);
    Site.Worker->Inventory->SetActiveSlot(1);
    EXPECT_FALSE(B.CyclePiece(1));
    EXPECT_FALSE(B.OnRotate());
}

TEST(ZorvBuilder, SnapSearchFindsTheTopOfThePole)
{
    FBuilderSite Site;
    Spawn(Site.World, K::BaseJack, {0, 0, 0}, 3);
    Spawn(Site.World, K::Pole, {0, 0, 0}, 3);
    UZorvBuilderComponent& B = *Site.Builder;
    B.SelectedPiece = K::Pole;
    const FVector Start(-300, 0, 150);
    B.FindSnapCandidates(Start, (FVector(0, 0, 300) - Start).GetSafeNormal(), nullptr);
    ASSERT_TRUE(B.Candidate.bValid);
    EXPECT_EQ(B.Candidate.StructureId, 1);
    EXPECT_EQ(B.Candidate.Entry.Cell, FIntVector(0, 0, 4));
    EXPECT_EQ(B.Candidate.Check.State, EZorvScafCheckState::Ready);
    // Aimed at the pole's own place, the blocked spot still shows, red, when nothing is better.
    B.SelectedPiece = K::PoleShort;
    B.FindSnapCandidates(Start, (FVector(0, 0, 50) - Start).GetSafeNormal(), nullptr);
    ASSERT_TRUE(B.Candidate.bValid);
    EXPECT_EQ(B.Candidate.Entry.Cell, FIntVector(0, 0, 0));
    EXPECT_EQ(B.Candidate.Check.State, EZorvScafCheckState::Blocked);
    EXPECT_EQ(B.Candidate.Check.Reason.ToString(), "Something's in the way");
}

TEST(ZorvBuilder, PlacedKitsFaceTheWorker)
{
    struct FCase
    {
        double View;
        double Placed;
    } Cases[] = {{0.0, 180.0}, {10.0, 195.0}, {7.4, 180.0}, {7.5, 195.0}, {-90.0, 90.0}};
    for (const FCase& C : Cases)
    {
        EXPECT_DOUBLE_EQ(UZorvBuilderComponent::PlacedYaw(C.View), C.Placed) << C.View;
    }
}
