// The save blob carries the dug ground through saves and joins: it must restore the exact
// voxels, keep restored worlds in step with the original, and refuse damaged bytes without
// touching the world.

#include "Engine/Automation/AutomationTest.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainSaveRoundTripTest, "Zorvane.Terrain.SaveRoundTrip",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

bool FZorvTerrainSaveRoundTripTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    TUniquePtr<FZorvVoxelWorld> A = MakeWorld(MakeTestConfig());
    for (const FZorvOp& Op : MakeRandomOps(300, 7))
    {
        A->ApplyOp(Op);
    }
    TArray<uint8> Blob;
    A->SaveBlob(Blob);
    TestTrue(TEXT("Save produced bytes"), Blob.size() > 16);

    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeTestConfig());
    TestTrue(TEXT("Load succeeded"), B->LoadBlob(Blob));
    TestHashEqual(*this, TEXT("Hash equal after round trip"), B->ComputeHash(), A->ComputeHash());

    for (const FZorvOp& Op : MakeRandomOps(100, 8))
    {
        A->ApplyOp(Op);
        B->ApplyOp(Op);
    }
    TestHashEqual(*this, TEXT("Hash equal after more ops"), B->ComputeHash(), A->ComputeHash());

    // Both damaged blobs are refused by the blob's own validation. The engine's inflater reports
    // a broken stream by its return value and logs nothing, so that is the only line expected.
    AddExpectedError(TEXT("Terrain blob failed validation"), EAutomationExpectedMessageFlags::Contains, 0);

    const uint32 HashBefore = B->ComputeHash();
    TArray<uint8> Corrupt = Blob;
    if (!Corrupt.empty())
    {
        Corrupt[Corrupt.size() / 2] ^= 0x5A;
    }
    TestFalse(TEXT("Corrupt blob rejected"), B->LoadBlob(Corrupt));
    TestHashEqual(*this, TEXT("World unchanged by rejected load"), B->ComputeHash(), HashBefore);

    const TArray<uint8> Truncated(Blob.begin(), Blob.begin() + ptrdiff_t(Blob.size() / 3));
    TestFalse(TEXT("Truncated blob rejected"), B->LoadBlob(Truncated));

    AddInfof("Save: %d modified chunks -> %d bytes", A->CountModifiedChunks(), int32(Blob.size()));
    return true;
}
