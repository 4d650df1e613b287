#include "ZorvGroundFixtures.h"
#include "ZorvPlainChunkMesher.h"

#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Public/ZorvChamber.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZorvGroundFixtures;

// The mesher shares corner samples, edge crossings and neighbourhood sums between cells and adds
// them up many cells side by side. Its meshes must be those of the plain mesher to the byte,
// wherever that sharing meets an edge: chunk borders, cut chambers, fresh digs and fills, rows
// where several look materials and the surface material meet, and wild blocks of every density.

namespace
{
template <typename T>
void ExpectSameArray(const TArray<T>& Fast, const TArray<T>& Plain, const char* Name, const std::string& Where)
{
    ASSERT_EQ(Fast.size(), Plain.size()) << Name << " of " << Where;
    for (size_t I = 0; I < Fast.size(); ++I)
    {
        if (std::memcmp(&Fast[I], &Plain[I], sizeof(T)) != 0)
        {
            ADD_FAILURE() << Name << " " << I << " of " << Where << " differs";
            return;
        }
    }
}

void ExpectSameMesh(const FZorvChunkMeshData& Fast, const FZorvChunkMeshData& Plain, const std::string& Where)
{
    ExpectSameArray(Fast.Positions, Plain.Positions, "position", Where);
    ExpectSameArray(Fast.Normals, Plain.Normals, "normal", Where);
    ExpectSameArray(Fast.Colors, Plain.Colors, "colour", Where);
    ExpectSameArray(Fast.UV0, Plain.UV0, "UV0", Where);
    ExpectSameArray(Fast.UV1, Plain.UV1, "UV1", Where);
    ExpectSameArray(Fast.UV2, Plain.UV2, "UV2", Where);
    ExpectSameArray(Fast.Triangles, Plain.Triangles, "index", Where);
    EXPECT_EQ(std::memcmp(Fast.Look, Plain.Look, sizeof(Fast.Look)), 0) << "look of " << Where;
    EXPECT_EQ(Fast.RemappedVoxels, Plain.RemappedVoxels) << Where;
}

// The cave site with a plain room beside its cave.
FZorvTerrainConfig CaveConfig()
{
    FZorvTerrainConfig Config = MakeCaveTestConfig();
    FZorvChamber Room;
    Room.Center = FVector(-600, -500, -500);
    Room.HalfExtents = FVector(200, 300, 150);
    Room.LiningMaterial = 5;
    Room.Tag = FName("Room");
    Config.Chambers.push_back(Room);
    return Config;
}

// Meshes a block both ways the mesher can add up neighbourhoods (four cells at a time, and eight
// where the processor has 256-bit vectors) and holds each to the plain mesher.
void ExpectPlainMeshBothWays(const TArray<int8>& Density, const TArray<uint8>& Material, const FZorvMeshContext& Context,
                             const std::string& Where, FZorvChunkMeshData& OutPlain)
{
    ZorvTerrainTests::PlainMeshChunk(Density, Material, Context, OutPlain);
    for (const bool bWide : {false, true})
    {
        ZorvTerrain::SetMeshWideLanesAllowed(bWide);
        FZorvChunkMeshData Fast;
        ZorvTerrain::MeshChunk(Density, Material, Context, Fast);
        ExpectSameMesh(Fast, OutPlain, Where + (ZorvTerrain::AreMeshWideLanesUsed() ? ", eight wide" : ", four wide"));
    }
    ZorvTerrain::SetMeshWideLanesAllowed(true);
}

// A small deterministic stream for the wild blocks.
struct FWildStream
{
    uint32 State;
    uint32 Next()
    {
        State = State * 1664525u + 1013904223u;
        return State >> 8;
    }
};
} // namespace

TEST(ZorvChunkMesherPlain, WorldChunksMeshAsThePlainMesherDoes)
{
    struct FCase
    {
        const char* Name;
        FZorvTerrainConfig Config;
        int32 RandomOps;
        FIntVector MinChunk;
        FIntVector MaxChunk;
    };
    FZorvTerrainConfig TopLayer = MakeTestConfig();
    TopLayer.SurfaceMaterial = 2;
    const FCase Cases[] = {
        {"undug surface", MakeTestConfig(), 0, FIntVector(-1, -1, -1), FIntVector(0, 0, 0)},
        {"dug and filled", MakeTestConfig(), 300, FIntVector(-1, -1, -1), FIntVector(0, 0, 0)},
        {"dug top layer", TopLayer, 300, FIntVector(-1, -1, -1), FIntVector(0, 0, 0)},
        {"caves", CaveConfig(), 0, FIntVector(-2, -2, -2), FIntVector(0, 0, -1)},
        {"dug caves", CaveConfig(), 200, FIntVector(-1, -1, -2), FIntVector(0, 0, -1)},
    };
    int32 Vertices = 0;
    int32 FreshVertices = 0;
    int32 WetVertices = 0;
    for (const FCase& Case : Cases)
    {
        TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Case.Config);
        for (const FZorvOp& Op : MakeRandomOps(Case.RandomOps, 23))
        {
            World->ApplyOp(Op);
        }
        FZorvMeshContext Context;
        Context.Generator = &World->Generator;
        Context.Palette = &World->Palette;
        Context.SurfaceMaterial = Case.Config.SurfaceMaterial;
        Context.WetBands = {{0.4f, 0.9f}, {3.8f, 4.3f}};
        for (int32 Z = Case.MinChunk.Z; Z <= Case.MaxChunk.Z; ++Z)
            for (int32 Y = Case.MinChunk.Y; Y <= Case.MaxChunk.Y; ++Y)
                for (int32 X = Case.MinChunk.X; X <= Case.MaxChunk.X; ++X)
                {
                    Context.ChunkCoord = FIntVector(X, Y, Z);
                    TArray<int8> Density;
                    TArray<uint8> Material;
                    World->GatherMeshBlock(Context.ChunkCoord, Density, Material);
                    FZorvChunkMeshData Plain;
                    ExpectPlainMeshBothWays(Density, Material, Context,
                                            std::string(Case.Name) + " chunk " + std::to_string(X) + " " +
                                                std::to_string(Y) + " " + std::to_string(Z),
                                            Plain);
                    Vertices += int32(Plain.Positions.size());
                    for (size_t I = 0; I < Plain.UV1.size(); ++I)
                    {
                        FreshVertices += Plain.UV1[I].Y > 0.0;
                        WetVertices += Plain.UV2[I].Y > 0.0;
                    }
                }
    }
    // The cases reach what they are meant to: many vertices, freshly dug ones and wet ones.
    EXPECT_GT(Vertices, 20000);
    EXPECT_GT(FreshVertices, 1000);
    EXPECT_GT(WetVertices, 10);
}

// Blocks the ground never makes: every density from -128 to 127 and up to seven materials side
// by side, with and without a palette and a top-layer material, so that every look slot, every
// mix of slots around a cell and every corner mask occur.
TEST(ZorvChunkMesherPlain, WildBlocksMeshAsThePlainMesherDoes)
{
    TArray<FZorvVoxelMaterialInfo> Palette(256);
    for (int32 M = 1; M <= 7; ++M)
    {
        Palette[size_t(M)].Hardness = 7.0f * float(M);
        Palette[size_t(M)].MaterialClass = uint8(M % 3);
    }
    struct FCase
    {
        const char* Name;
        uint32 Seed;
        int32 DensitySpread; // densities from -Spread to Spread - 1 around a sloped surface
        int32 Materials;
        bool bPalette;
        uint8 SurfaceMaterial;
        // Half the block the top-layer material with a few voxels of material 6, which shares its
        // look slot; the other half materials 1, 2 and 4.
        bool bHalves = false;
    };
    const FCase Cases[] = {
        {"noise", 1, 128, 7, true, 3},
        {"slope of two materials", 2, 20, 2, true, 1},
        {"slope of five", 3, 40, 5, true, 2},
        {"no palette", 4, 60, 7, false, 0},
        {"air and one material", 5, 90, 1, true, 1},
        {"top layer sharing its slot", 6, 30, 0, true, 3, true},
    };
    int32 Vertices = 0;
    for (const FCase& Case : Cases)
    {
        FWildStream Stream{Case.Seed};
        TArray<int8> Density(ZorvTerrain::MeshBlockSize);
        TArray<uint8> Material(ZorvTerrain::MeshBlockSize);
        for (int32 Z = -2; Z <= 33; ++Z)
            for (int32 Y = -2; Y <= 33; ++Y)
                for (int32 X = -2; X <= 33; ++X)
                {
                    const int32 Slope = (12 - Z) * 32 + X + Y / 2;
                    const int32 Noise = int32(Stream.Next() % uint32(2 * Case.DensitySpread)) - Case.DensitySpread;
                    const int32 I = ZorvTerrain::MeshBlockIndex(X, Y, Z);
                    Density[size_t(I)] = int8(std::clamp(Case.DensitySpread >= 128 ? Noise : Slope + Noise, -128, 127));
                    const uint32 Pick = Stream.Next();
                    const uint8 OtherHalf[3] = {1, 2, 4};
                    Material[size_t(I)] = !Case.bHalves ? uint8(Pick % uint32(Case.Materials + 1))
                                          : X < 16      ? uint8(Pick % 8 == 0 ? 6 : Case.SurfaceMaterial)
                                                        : OtherHalf[Pick % 3];
                }
        FZorvMeshContext Context;
        Context.Palette = Case.bPalette ? &Palette : nullptr;
        Context.SurfaceMaterial = Case.SurfaceMaterial;
        FZorvChunkMeshData Plain;
        ExpectPlainMeshBothWays(Density, Material, Context, Case.Name, Plain);
        Vertices += int32(Plain.Positions.size());
    }
    EXPECT_GT(Vertices, 30000);
}
