// Neighbouring chunks are meshed separately on worker threads; their meshes must meet exactly,
// in position and in the shading channels, or a trench across a chunk border shows a crack.

#include "Engine/Automation/AutomationTest.h"
#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>
#include <tuple>

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainSeamTest, "Zorvane.Terrain.MeshIsSeamless",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

namespace
{
using FPositionKey = std::tuple<int64, int64, int64>;

// Mixes the running hash into each further coordinate, so the order of the coordinates matters.
// Collisions cost only time, since the map still compares whole keys.
struct FPositionKeyHash
{
    size_t operator()(const FPositionKey& Key) const
    {
        uint64 H = uint64(std::get<0>(Key)) * 0x9E3779B97F4A7C15ull;
        H ^= uint64(std::get<1>(Key)) * 0xC2B2AE3D27D4EB4Full + (H << 6) + (H >> 2);
        H ^= uint64(std::get<2>(Key)) * 0x165667B19E3779F9ull + (H << 6) + (H >> 2);
        return size_t(H);
    }
};

// World position rounded to a tenth of a centimetre.
FPositionKey KeyOf(const FVector& WorldPos)
{
    // Adding a half and taking the floor rounds negative values the same way as positive ones,
    // whereas a plain cast would cut towards zero: -12.34 becomes -123.
    auto Round = [](double V) { return int64(std::floor(10.0 * V + 0.5)); };
    return {Round(WorldPos.X), Round(WorldPos.Y), Round(WorldPos.Z)};
}

// A chunk is 800 cm along each edge, so chunk (-1, 0, -1) starts at (-800, 0, -800).
FVector ChunkOrigin(const FIntVector& Coord) { return FVector(800.0 * Coord.X, 800.0 * Coord.Y, 800.0 * Coord.Z); }

// Meshes a single chunk directly on the calling thread: GatherMeshBlock supplies the voxel block
// and MeshChunk turns it into vertices relative to the chunk's origin. Context points into World,
// which must therefore stay alive during the call.
FZorvChunkMeshData MeshOneChunk(const FZorvVoxelWorld& World, const FIntVector& Coord)
{
    FZorvMeshContext Context;
    Context.Generator = &World.Generator;
    Context.Palette = &World.Palette;
    Context.ChunkCoord = Coord;
    Context.SurfaceMaterial = 0;
    TArray<int8> Density;
    TArray<uint8> Material;
    World.GatherMeshBlock(Coord, Density, Material);
    FZorvChunkMeshData Mesh;
    ZorvTerrain::MeshChunk(Density, Material, Context, Mesh);
    return Mesh;
}
} // namespace

bool FZorvTerrainSeamTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // Digs 21 overlapping spheres of 80 cm radius, 40 cm apart, from X = -400 to 400. The trench
    // crosses the border at X = 0 while staying within the Y and Z span of the two chunks meshed
    // below.
    for (int32 I = -10; I <= 10; ++I)
    {
        FZorvOp Dig = MakeToolDigOp(FVector(40.0 * I, 100, -150), 80.0f, 100.0f);
        Dig.Strength = 254.0f;
        World->ApplyOp(Dig);
    }

    // These two chunks share the plane X = 0: the left one covers -800 to 0, the right one 0 to
    // 800.
    const FIntVector LeftCoord(-1, 0, -1);
    const FIntVector RightCoord(0, 0, -1);
    const FZorvChunkMeshData Left = MeshOneChunk(*World, LeftCoord);
    const FZorvChunkMeshData Right = MeshOneChunk(*World, RightCoord);
    TestTrue(TEXT("Left chunk has triangles"), !Left.Triangles.empty());
    TestTrue(TEXT("Right chunk has triangles"), !Right.Triangles.empty());

    // The right mesh's vertices that lie left of the border (its apron) by world position.
    TMap<FPositionKey, int32, FPositionKeyHash> RightByKey;
    const FVector RightOrigin = ChunkOrigin(RightCoord);
    for (int32 V = 0; V < int32(Right.Positions.size()); ++V)
    {
        // Vertices are relative to their own chunk, so both meshes have to be moved into world
        // space before their positions can be compared.
        const FVector WorldPos = RightOrigin + Right.Positions[size_t(V)];
        if (WorldPos.X < 0.0)
        {
            // The index is kept with the key so that the shading data of the matching vertex can
            // be looked up later. If two vertices round to the same key, the first one stays.
            RightByKey.emplace(KeyOf(WorldPos), V);
        }
    }

    int32 Checked = 0;
    int32 Missing = 0;
    int32 LookDiffers = 0;
    const FVector LeftOrigin = ChunkOrigin(LeftCoord);
    for (int32 V = 0; V < int32(Left.Positions.size()); ++V)
    {
        const FVector WorldPos = LeftOrigin + Left.Positions[size_t(V)];
        // Only the last 25 cm before the border is compared; vertices further left belong to the
        // left mesh's interior and need no partner.
        if (WorldPos.X < -25.0 || WorldPos.X >= 0.0)
        {
            continue;
        }
        ++Checked;
        const auto Found = RightByKey.find(KeyOf(WorldPos));
        if (Found == RightByKey.end())
        {
            // A vertex without a partner counts as missing only, as there is nothing to compare
            // its shading data with.
            ++Missing;
            continue;
        }
        const FVector2D& L = Left.UV1[size_t(V)];
        const FVector2D& R = Right.UV1[size_t(Found->second)];
        // Positions match by rounded key, but the shading channels get a tolerance of 0.01 per
        // component.
        if (std::fabs(L.X - R.X) > 0.01 || std::fabs(L.Y - R.Y) > 0.01)
        {
            ++LookDiffers;
        }
    }
    AddInfof("Border vertices checked %d, missing %d, look data differs %d", Checked, Missing, LookDiffers);
    // Without this, a band with no vertices would give zero missing and zero differing, and the
    // two checks below would pass having compared nothing.
    TestTrue(TEXT("Border vertices exist"), Checked > 0);
    TestEqual(TEXT("No seam: border vertices match"), Missing, 0);
    TestEqual(TEXT("No shading seam: border look data matches"), LookDiffers, 0);
    return true;
}
