/*
 * Checks how debris pieces and clods are spawned, moved and removed, and how a terrain edit sets
 * them off. A test builds its own FZorvFXTestWorld, calls a spawn method on W.FX and steps the
 * clock with Run, then reads DebrisPool, the instance counts of DebrisISM and ClodISM, or
 * SoundHistory. Plain debris, flying clods and pour clods share the one pool. The terrain tests go
 * in through the terrain's delegate instead of a spawn call, so they need a frame for the hook
 * first.
 */
#include "ZorvFXTestWorld.h"

#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/SceneComponent.h"

#include <gtest/gtest.h>

namespace
{
AActor* SpawnTarget(UWorld* World, const FVector& At)
{
    AActor* Actor = World->SpawnActor<AActor>();
    USceneComponent* Root = NewObject<USceneComponent>(Actor, FName("Root"));
    // The root is set before the move, because an actor's location is that of its root component.
    Actor->SetRootComponent(Root);
    Root->RegisterComponent();
    Actor->SetActorLocation(At);
    return Actor;
}

TEST(ZorvFXDebrisTest, PoolNeverGrowsPast600)
{
    FZorvFXTestWorld W;
    W.FX->SpawnDebris(FVector::ZeroVector, FVector(0, 0, 1), FLinearColor::White, 595, 300.0f, 1.0f);
    EXPECT_EQ(W.FX->DebrisPool.size(), 595u);
    // Of these 10 only 5 still fit: 595 + 5 = 600.
    W.FX->SpawnDebris(FVector::ZeroVector, FVector(0, 0, 1), FLinearColor::White, 10, 300.0f, 1.0f);
    EXPECT_EQ(W.FX->DebrisPool.size(), 600u);
    AActor* Target = SpawnTarget(W.World, FVector(100, 0, 0));
    // Flying and pour clods come out of the same pool, so with 600 pieces in it neither call adds
    // one.
    W.FX->SpawnFlyingClod(FVector::ZeroVector, Target, FLinearColor::White, 10.0f);
    W.FX->SpawnPourClods(Target, FVector::ZeroVector, FLinearColor::White, 5, 0.2f, 0.3f, 0.3f);
    EXPECT_EQ(W.FX->DebrisPool.size(), 600u);
}

TEST(ZorvFXDebrisTest, PlainDebrisFallsShrinksAndIsGoneWithItsLife)
{
    FZorvFXTestWorld W;
    W.FX->SpawnDebris(FVector(0, 0, 500), FVector(0, 0, 1), FLinearColor(0.3f, 0.2f, 0.1f, 1.0f), 20, 300.0f, 1.0f);
    ASSERT_EQ(W.FX->DebrisPool.size(), 20u);
    for (const FZorvDebrisPiece& Piece : W.FX->DebrisPool)
    {
        EXPECT_GE(Piece.Life, 0.6f);
        EXPECT_LE(Piece.Life, 1.3f);
        EXPECT_EQ(Piece.Progress, -1.0f);
    }
    W.Run(0.1f);
    ASSERT_NE(W.FX->DebrisISM.Get(), nullptr);
    EXPECT_EQ(W.FX->DebrisISM->GetInstanceCount(), 20);
    // The first two colour channels are compared as a ratio, 0.3 / 0.2 = 1.5, so a common
    // brightness factor on a piece does not upset the check.
    EXPECT_NEAR(W.FX->DebrisISM->GetCustomDataValue(0, 0) / W.FX->DebrisISM->GetCustomDataValue(0, 1), 1.5f, 1e-4f);
    // 0.1 + 1.3 = 1.4 s in all, past the longest life of 1.3 s.
    W.Run(1.3f, 13);
    EXPECT_TRUE(W.FX->DebrisPool.empty());
    EXPECT_EQ(W.FX->DebrisISM->GetInstanceCount(), 0);
}

TEST(ZorvFXDebrisTest, PourClodsLeaveInAThinningStream)
{
    FZorvFXTestWorld W;
    AActor* Worker = SpawnTarget(W.World, FVector(0, 0, 100));
    W.FX->SpawnPourClods(Worker, FVector(200, 0, 0), FLinearColor::White, 1, 0.24f, 0.3f, 0.28f);
    ASSERT_EQ(W.FX->DebrisPool.size(), 1u);
    // A lone clod leaves at the first delay of 0.24 s, with up to 0.03 s of scatter on top.
    EXPECT_GE(W.FX->DebrisPool[0].Delay, 0.24f);
    EXPECT_LE(W.FX->DebrisPool[0].Delay, 0.27f);
    W.FX->DebrisPool.clear();
    W.FX->SpawnPourClods(Worker, FVector(200, 0, 0), FLinearColor::White, 14, 0.24f, 0.3f, 0.28f);
    ASSERT_EQ(W.FX->DebrisPool.size(), 14u);
    // The last of the 14 leaves once the whole spread has passed: 0.24 + 0.3 = 0.54 s, again with
    // up to 0.03 s of scatter.
    EXPECT_GE(W.FX->DebrisPool.back().Delay, 0.54f);
    EXPECT_LE(W.FX->DebrisPool.back().Delay, 0.57f);
    EXPECT_EQ(W.FX->CountPourClods(), 14);
    // Waiting clods are not drawn; all have landed (and gone) after the last delay and flight.
    W.Run(0.1f);
    // At 0.1 s even the earliest delay, 0.24 s, has not run out.
    EXPECT_EQ(W.FX->ClodISM->GetInstanceCount(), 0);
    W.Run(1.0f, 30);
    EXPECT_EQ(W.FX->CountPourClods(), 0);
}

TEST(ZorvFXDebrisTest, APourClodWhoseWorkerLeftVanishes)
{
    FZorvFXTestWorld W;
    AActor* Worker = SpawnTarget(W.World, FVector(0, 0, 100));
    W.FX->SpawnPourClods(Worker, FVector(200, 0, 0), FLinearColor::White, 3, 0.2f, 0.1f, 0.3f);
    // The worker goes before the first delay of 0.2 s is over, so the clods lose it while they
    // still wait.
    Worker->Destroy();
    W.Run(0.35f, 7);
    // The last clod is not due to leave before 0.2 + 0.1 = 0.3 s. At 0.35 s it is gone for want of
    // its worker, not because it has landed.
    EXPECT_EQ(W.FX->CountPourClods(), 0);
}

TEST(ZorvFXDebrisTest, ClodsLandingTogetherMakeOnePlop)
{
    FZorvFXTestWorld W;
    AActor* Barrow = SpawnTarget(W.World, FVector(150, 0, 0));
    W.FX->SpawnFlyingClod(FVector::ZeroVector, Barrow, FLinearColor::White, 10.0f);
    W.FX->SpawnFlyingClod(FVector(0, 20, 0), Barrow, FLinearColor::White, 10.0f);
    W.Run(0.2f);
    EXPECT_EQ(W.FX->ClodISM->GetInstanceCount(), 2);
    // This is one single frame, so both clods reach the barrow in the same tick and their landings
    // have to be merged into one sound.
    W.Run(0.2f);
    EXPECT_TRUE(W.FX->DebrisPool.empty());
    int32 Plops = 0;
    for (const FZorvSoundRecord& Record : W.FX->SoundHistory)
    {
        Plops += Str::StartsWith(Record.Name, "SFX_Plop_") ? 1 : 0;
    }
    EXPECT_EQ(Plops, 1);
}

TEST(ZorvFXDebrisTest, AClodWhoseTargetIsGoneMakesNoSound)
{
    FZorvFXTestWorld W;
    AActor* Barrow = SpawnTarget(W.World, FVector(150, 0, 0));
    W.FX->SpawnFlyingClod(FVector::ZeroVector, Barrow, FLinearColor::White, 10.0f);
    W.Run(0.1f);
    Barrow->Destroy();
    W.Run(0.1f);
    // After the same 0.2 s over the same distance, the clods of the test above are still in the
    // air. An empty pool here means the clod was dropped, not that it landed.
    EXPECT_TRUE(W.FX->DebrisPool.empty());
    EXPECT_TRUE(W.FX->SoundHistory.empty());
}
} // namespace

#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace
{
/// Tells the terrain's listeners of a 30 cm dig at Center (terrain-local) that removed 10 l.
void BroadcastDig(AZorvTerrainActor* Terrain, const FVector& Center)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Center = Center;
    Op.Radius = 30.0f;
    FZorvOpResult Result;
    Result.LitresByMaterial.Add(0, 10.0);
    Result.TotalLitres = 10.0;
    // Just the delegate is fired and no ground is cut, so what follows comes from the listeners'
    // handling of Op and Result.
    Terrain->OnOpAppliedDelegate.Broadcast(Op, Result);
}

TEST(ZorvFXTerrainHookTest, AnAppliedEditSoundsAndThrowsDebrisHere)
{
    FZorvFXTestWorld W;
    AZorvTerrainActor* Terrain = W.World->SpawnActor<AZorvTerrainActor>(FVector(1000, 0, 0), FRotator::ZeroRotator);
    ASSERT_NE(Terrain, nullptr);
    // The terrain was spawned after BeginPlay. The hook has to be in place before the dig, since a
    // broadcast made earlier would not reach the subsystem.
    W.Run(0.016f);
    ASSERT_TRUE(W.FX->bTerrainHooked);
    BroadcastDig(Terrain, FVector(0, 0, -100));
    EXPECT_EQ(W.FX->DebrisPool.size(), 8u);
    ASSERT_EQ(W.FX->SoundHistory.size(), 1u);
    EXPECT_TRUE(Str::StartsWith(W.FX->SoundHistory[0].Name, "SFX_DigSoil_"));
    for (const FZorvDebrisPiece& Piece : W.FX->DebrisPool)
    {
        EXPECT_NEAR(Piece.Position.X, 1000.0, 8.01); // the edit's centre in the world
    }
}

TEST(ZorvFXTerrainHookTest, AnEditOnATurnedTerrainAwayFromItsOriginThrowsItsDebrisWhereItWasMade)
{
    FZorvFXTestWorld W;
    // A terrain put at (1000, -600, 200) and turned a quarter left: local (40, 30, -100) is
    // world (1000 - 30, -600 + 40, 200 - 100).
    AZorvTerrainActor* Terrain = W.World->SpawnActor<AZorvTerrainActor>(FVector(1000, -600, 200), FRotator(0, 90, 0));
    ASSERT_NE(Terrain, nullptr);
    W.Run(0.016f);
    const FVector Expected(970, -560, 100);
    BroadcastDig(Terrain, FVector(40, 30, -100));
    ASSERT_EQ(W.FX->DebrisPool.size(), 8u);
    for (const FZorvDebrisPiece& Piece : W.FX->DebrisPool)
    {
        // Each axis allows 8 cm of scatter around the centre, plus 0.01 for rounding.
        EXPECT_NEAR(Piece.Position.X, Expected.X, 8.01);
        EXPECT_NEAR(Piece.Position.Y, Expected.Y, 8.01);
        EXPECT_NEAR(Piece.Position.Z, Expected.Z, 8.01);
    }
}
} // namespace

#include "Zorvane/FX/ZorvClodCatcher.h"

// A catcher holding its bucket 50 cm above its root.
class AFXTestCatcher : public AActor, public IZorvClodCatcher
{
    ZCLASS(AFXTestCatcher, AActor, Zorvane)
public:
    FVector GetClodCatchPoint() const override { return GetActorLocation() + FVector(0, 0, 50); }
    void OnClodCaught() override { ++Caught; }
    int32 Caught = 0;
};
ZCLASS_IMPL(AFXTestCatcher)

namespace
{
TEST(ZorvFXDebrisTest, ACatcherTakesTheClodAtItsCatchPointAndFeelsIt)
{
    FZorvFXTestWorld W;
    AFXTestCatcher* Catcher = W.World->SpawnActor<AFXTestCatcher>();
    USceneComponent* Root = NewObject<USceneComponent>(Catcher, FName("Root"));
    Catcher->SetRootComponent(Root);
    Root->RegisterComponent();
    Catcher->SetActorLocation(FVector(200, 0, 0));
    // A target that implements IZorvClodCatcher is aimed at by its catch point, not its location:
    // 50 cm above (200, 0, 0).
    EXPECT_EQ(W.FX->TargetPointOf(Catcher), FVector(200, 0, 50));
    W.FX->SpawnFlyingClod(FVector::ZeroVector, Catcher, FLinearColor::White, 10.0f);
    W.Run(0.19f);
    // Halfway through the flight a clod is three quarters of the way there, and above the line.
    EXPECT_NEAR(W.FX->DebrisPool[0].Position.X, 150.0, 2.0);
    // The straight line to the catch point is at 0.75 * 50 = 37.5 there, so more height shows that
    // the clod flies in an arc.
    EXPECT_GT(W.FX->DebrisPool[0].Position.Z, 37.5);
    W.Run(0.2f);
    EXPECT_EQ(Catcher->Caught, 1);
}
} // namespace
