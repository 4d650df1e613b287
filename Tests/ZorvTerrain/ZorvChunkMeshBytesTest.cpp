#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvChamber.h"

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

void AddMesh(FByteHash& Hash, const FZorvChunkMeshData& Mesh)
{
    Hash.AddArray(Mesh.Positions);
    Hash.AddArray(Mesh.Normals);
    Hash.AddArray(Mesh.Colors);
    Hash.AddArray(Mesh.UV0);
    Hash.AddArray(Mesh.UV1);
    Hash.AddArray(Mesh.UV2);
    Hash.AddArray(Mesh.Triangles);
    Hash.Add(Mesh.Look, sizeof(Mesh.Look));
    Hash.Add(&Mesh.RemappedVoxels, sizeof(Mesh.RemappedVoxels));
}

uint64 HashMesh(const FZorvChunkMeshData& Mesh)
{
    FByteHash Hash;
    AddMesh(Hash, Mesh);
    return Hash.Value;
}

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
                AddMesh(Hash, Mesh);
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

// Meshing a world's chunk skips the geology of deep ground and open air the mesher cannot see.
// Its meshes must be those of the full gather byte for byte: on a fresh site, where a cut goes
// down to deep ground that is not stored (cells whose neighbourhood weighs nothing take the
// densest corner's material), and around a lined cave on a site with a top layer.
TEST(ZorvChunkMeshBytes, MeshingAWorldsChunkGivesTheFullGathersMesh)
{
    const FZorvTerrainConfig CaveSite = MakeCaveTestConfig();
    struct FCase
    {
        const char* Name;
        FZorvTerrainConfig Config;
        bool bCutToDeepGround;
    };
    const FCase Cases[] = {
        {"fresh site", MakeTestConfig(), false},
        {"cut to deep ground", MakeTestConfig(), true},
        {"cave and top layer", CaveSite, false},
    };
    int32 ShortGathers = 0;
    for (const FCase& Case : Cases)
    {
        TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Case.Config);
        if (Case.bCutToDeepGround)
        {
            TArray<FIntVector> Site;
            World->CollectSiteChunks(Site);
            for (const FIntVector& C : Site)
            {
                World->GetOrCreateChunk(C);
            }
            ASSERT_EQ(World->FindChunk(FIntVector(0, 0, -2)), nullptr) << "deep ground stays unstored";
            // The lowest two layers of half a chunk dug out to open air, right above deep ground,
            // under a slab of the deep ground's own stratum (counted for the look, so that it has
            // a slot of its own).
            FZorvVoxelChunk* Chunk = World->GetOrCreateChunk(FIntVector(0, 0, -1));
            for (int32 Z = 0; Z < 4; ++Z)
                for (int32 Y = 0; Y < 32; ++Y)
                    for (int32 X = 0; X < 16; ++X)
                    {
                        Chunk->Density.Set(FZorvVoxelChunk::LocalIndex(X, Y, Z), Z < 2 ? -127 : 60);
                        Chunk->Material.Set(FZorvVoxelChunk::LocalIndex(X, Y, Z), Z < 2 ? 0 : 3);
                    }
            Chunk->bModified = true;
        }
        FZorvMeshContext Context;
        Context.Generator = &World->Generator;
        Context.Palette = &World->Palette;
        Context.SurfaceMaterial = Case.Config.SurfaceMaterial;
        Context.WetBands = {{3.8f, 4.3f}, {7.5f, 9.5f}};
        for (int32 CZ = -3; CZ <= 1; ++CZ)
            for (int32 CY = -1; CY <= 1; ++CY)
                for (int32 CX = -1; CX <= 1; ++CX)
                {
                    Context.ChunkCoord = FIntVector(CX, CY, CZ);
                    TArray<int8> Density, ShortDensity;
                    TArray<uint8> Material, ShortMaterial;
                    TArray<float> Surface;
                    World->GatherMeshBlock(Context.ChunkCoord, Density, Material);
                    ZorvTerrain::GatherBlockForMeshing(*World, Context.ChunkCoord, ShortDensity, ShortMaterial, Surface);
                    EXPECT_EQ(ShortDensity, Density) << Case.Name;
                    ShortGathers += ShortMaterial != Material;
                    FZorvChunkMeshData Full, Short, FromTable;
                    ZorvTerrain::MeshChunk(Density, Material, Context, Full);
                    ZorvTerrain::MeshWorldChunk(*World, Context, ShortDensity, ShortMaterial, Short);
                    ZorvTerrain::GatherBlockForMeshing(*World, Context.ChunkCoord, ShortDensity, ShortMaterial, Surface);
                    ZorvTerrain::MeshChunk(ShortDensity, ShortMaterial, Context, Surface, FromTable);
                    EXPECT_EQ(HashMesh(Short), HashMesh(Full)) << Case.Name << " chunk " << CX << " " << CY << " " << CZ;
                    EXPECT_EQ(HashMesh(FromTable), HashMesh(Full)) << Case.Name << " chunk " << CX << " " << CY << " " << CZ;
                }
    }
    EXPECT_GT(ShortGathers, 0) << "some gathers left deep ground's geology out";
}
