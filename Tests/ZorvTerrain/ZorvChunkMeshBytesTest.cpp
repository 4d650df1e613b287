#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZorvGroundFixtures;

// The bytes of every mesh of the test site's surface, undug and after three hundred digs and
// fills, summed up as one FNV-1a hash each: whatever the mesher caches or computes side by side,
// each vertex must come out exactly as before, or peers and saved pictures would drift apart.

namespace
{
struct FByteHash
{
    uint64 Value = 1469598103934665603ull;
    void Add(const void* Data, size_t Size)
    {
        const uint8* Bytes = static_cast<const uint8*>(Data);
        for (size_t I = 0; I < Size; ++I)
        {
            Value = (Value ^ Bytes[I]) * 1099511628211ull;
        }
    }
    template <typename T>
    void AddArray(const TArray<T>& Array)
    {
        const uint64 Size = Array.size();
        Add(&Size, sizeof(Size));
        Add(Array.data(), Array.size() * sizeof(T));
    }
};

uint64 HashSiteMeshes(const FZorvVoxelWorld& World, int32& OutChunks)
{
    FZorvMeshContext Context;
    Context.Generator = &World.Generator;
    Context.Palette = &World.Palette;
    Context.SurfaceMaterial = World.Config.SurfaceMaterial;
    Context.WetBands = {{3.8f, 4.3f}, {17.5f, 18.5f}, {0.4f, 0.9f}};
    FByteHash Hash;
    TArray<int8> Density;
    TArray<uint8> Material;
    OutChunks = 0;
    for (int32 CZ = -2; CZ <= 0; ++CZ)
    {
        for (int32 CY = -9; CY <= 8; ++CY)
        {
            for (int32 CX = -9; CX <= 8; ++CX)
            {
                Context.ChunkCoord = FIntVector(CX, CY, CZ);
                FZorvChunkMeshData Mesh;
                ZorvTerrain::MeshWorldChunk(World, Context, Density, Material, Mesh);
                Hash.AddArray(Mesh.Positions);
                Hash.AddArray(Mesh.Normals);
                Hash.AddArray(Mesh.Colors);
                Hash.AddArray(Mesh.UV0);
                Hash.AddArray(Mesh.UV1);
                Hash.AddArray(Mesh.UV2);
                Hash.AddArray(Mesh.Triangles);
                Hash.Add(Mesh.Look, sizeof(Mesh.Look));
                Hash.Add(&Mesh.RemappedVoxels, sizeof(Mesh.RemappedVoxels));
                ++OutChunks;
            }
        }
    }
    return Hash.Value;
}
} // namespace

TEST(ZorvChunkMeshBytes, TheSitesMeshesKeepTheirBytesUndugAndDug)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    int32 Chunks = 0;
    const uint64 Undug = HashSiteMeshes(*World, Chunks);
    for (const FZorvOp& Op : MakeRandomOps(300, 19))
    {
        World->ApplyOp(Op);
    }
    int32 DugChunks = 0;
    const uint64 Dug = HashSiteMeshes(*World, DugChunks);
    EXPECT_EQ(Chunks + DugChunks, 1944);
    EXPECT_EQ(Undug, 0x41b0c119022236f0ull) << std::hex << "0x" << Undug;
    EXPECT_EQ(Dug, 0x8a39edcdbd9a45efull) << std::hex << "0x" << Dug;
}
