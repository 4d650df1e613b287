// Two worlds built from the same fixtures and given the same edits must end bit-identical:
// server and clients only ever exchange the edits, never the voxels they produce.

#include "Engine/Automation/AutomationTest.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainDeterminismTest, "Zorvane.Terrain.OpsAreDeterministic",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

bool FZorvTerrainDeterminismTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    const TArray<FZorvOp> Ops = MakeRandomOps(500, 99);
    TUniquePtr<FZorvVoxelWorld> A = MakeWorld(MakeTestConfig());
    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeTestConfig());
    double LitresA = 0.0;
    double LitresB = 0.0;
    for (const FZorvOp& Op : Ops)
    {
        LitresA += A->ApplyOp(Op).TotalLitres;
    }
    for (const FZorvOp& Op : Ops)
    {
        LitresB += B->ApplyOp(Op).TotalLitres;
    }
    TestTrue(TEXT("Some chunks modified"), A->CountModifiedChunks() > 0);
    TestEqual(TEXT("Same modified chunk count"), A->CountModifiedChunks(), B->CountModifiedChunks());
    TestHashEqual(*this, TEXT("Same hash after 500 ops"), A->ComputeHash(), B->ComputeHash());
    TestTrue(TEXT("Same litres"), std::fabs(LitresA - LitresB) < 0.0001);
    return true;
}
