// Groundwork is replicated as edits like every dig: a mixed run of scoops, fills, rake pulls and
// thumps must leave two worlds bit-identical, and a world restored from a save must stay in step.

#include "Engine/Automation/AutomationTest.h"
#include "Engine/Core/RandomStream.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainGroundworkDeterminismTest, "Zorvane.Terrain.Groundwork.Deterministic",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

namespace
{
// Draws everything from one seeded stream, so the same Count and Seed give the same list. The
// order of the draws is part of the result: adding, removing or swapping one changes the ops after
// it.
TArray<FZorvOp> MakeMixedOps(int32 Count, int32 Seed)
{
    using namespace ZorvTerrainTests;
    FRandomStream Stream(Seed);
    TArray<FZorvOp> Ops;
    for (int32 I = 0; I < Count; ++I)
    {
        const double Y = 600.0 * Stream.GetFraction() - 300.0;
        const double X = 600.0 * Stream.GetFraction() - 300.0;
        const float Kind = Stream.GetFraction();
        // The thresholds are cumulative: about 45% scoops, 10% fills, 25% rake pulls and 20%
        // thumps. A Kind of 0.6 fails the first two tests and becomes a rake pull.
        if (Kind < 0.45f)
        {
            // Yaw is a full turn in 256 steps held in one byte: a fraction of 0.5 gives 128, and a
            // fraction below 1 cannot exceed 255.
            const uint8 Yaw = uint8(std::trunc(256.0f * Stream.GetFraction()));
            Ops.push_back(MakeScoopOp(FVector(X, Y, 0), Yaw));
        }
        else if (Kind < 0.55f)
        {
            FZorvOp Fill;
            Fill.Mode = EZorvOpMode::Add;
            Fill.Shape = EZorvOpShape::Sphere;
            Fill.Center = FVector(X, Y, 0);
            // Radius runs from 20 to 50 cm.
            Fill.Radius = 20.0f + 30.0f * Stream.GetFraction();
            Fill.Strength = 48.0f;
            Fill.Power = 40.0f;
            Fill.Tier = 1;
            Ops.push_back(Fill);
        }
        else if (Kind < 0.8f)
        {
            Ops.push_back(MakeRakeOp(FVector(X, Y, 0)));
        }
        else
        {
            const uint8 Yaw = uint8(std::trunc(256.0f * Stream.GetFraction()));
            // Puts the thump's centre between 30 cm below and 10 cm above height 0, so pads are
            // pressed at differing levels.
            const double Z = 40.0 * Stream.GetFraction() - 30.0;
            Ops.push_back(MakeThumpOp(FVector(X, Y, Z), 60.0f, Yaw));
        }
    }
    return Ops;
}
} // namespace

bool FZorvTerrainGroundworkDeterminismTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    const TArray<FZorvOp> Ops = MakeMixedOps(160, 31);
    TUniquePtr<FZorvVoxelWorld> A = MakeWorld(MakeFlatTestConfig());
    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeFlatTestConfig());
    double MovedA = 0.0, MovedB = 0.0, SpoilA = 0.0, SpoilB = 0.0;
    for (const FZorvOp& Op : Ops)
    {
        const FZorvOpResult Result = A->ApplyOp(Op);
        // Cut and fill are added rather than netted, so earth that only shifts from one spot to
        // another still counts as moved.
        MovedA += Result.CutLitres + Result.FillLitres;
        SpoilA += Result.TotalLitres;
    }
    for (const FZorvOp& Op : Ops)
    {
        const FZorvOpResult Result = B->ApplyOp(Op);
        MovedB += Result.CutLitres + Result.FillLitres;
        SpoilB += Result.TotalLitres;
    }
    AddInfof("%d ops: groundwork moved %.1f L, flatten spoil + digs %.1f L", int32(Ops.size()), MovedA, SpoilA);
    TestTrue(TEXT("Groundwork moved earth"), MovedA > 10.0);
    TestHashEqual(*this, TEXT("Same hash"), A->ComputeHash(), B->ComputeHash());
    // Exact comparison of doubles is meant here: both sums add the same values in the same order,
    // so even rounding must agree, and a difference in the last bit means the worlds have
    // diverged.
    TestTrue(TEXT("Same litres moved, to the last bit"), MovedA == MovedB);
    TestTrue(TEXT("Same spoil, to the last bit"), SpoilA == SpoilB);

    TArray<uint8> Blob;
    TestTrue(TEXT("Raked world saves"), A->SaveBlob(Blob));
    // C starts from the same config as A and receives the edits only through the blob, never by
    // replaying the ops.
    TUniquePtr<FZorvVoxelWorld> C = MakeWorld(MakeFlatTestConfig());
    TestTrue(TEXT("Raked world loads"), C->LoadBlob(Blob));
    // Raking both worlds afterwards shows that the restored voxels also behave alike under a
    // further edit, not just that they loaded.
    A->ApplyOp(MakeRakeOp(FVector(10, -20, 0)));
    C->ApplyOp(MakeRakeOp(FVector(10, -20, 0)));
    TestHashEqual(*this, TEXT("Same hash after load + rake"), C->ComputeHash(), A->ComputeHash());
    return true;
}
