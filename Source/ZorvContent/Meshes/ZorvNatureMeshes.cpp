// The backdrop's land scenery: boulders, a cliff chunk, bushes, river stones, the site's
// boundary fence with its posts, and the wet-stone material of stones in the river.

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMaterial.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/Meshes/ZorvNatureKit.h"
#include "ZorvContent/ZorvContentModule.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using ZorvNatureKit::Jitter;

TSharedPtr<FRenderMesh> Finish(FRenderMeshSection&& Section)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// A mesh of whole lumps alone: each is a closed shell wound outward, and where two grow into
// each other the inner faces of one lie inside the other, so no back face ever shows.
TSharedPtr<FRenderMesh> FinishLumps(FRenderMeshSection&& Section)
{
    TSharedPtr<FRenderMesh> Mesh = Finish(std::move(Section));
    Mesh->bClosed = true;
    return Mesh;
}

// A weathered boulder: one big lump with a smaller one grown into its side; moss on top.
TSharedPtr<FRenderMesh> MakeBoulder(uint32 Seed, const FVector& Radii, const FLinearColor& Rock)
{
    FRenderMeshSection S;
    const FLinearColor Moss(0.22f, 0.28f, 0.14f, 1.f);
    const FLinearColor Top(Rock.R * 0.5f + Moss.R * 0.5f, Rock.G * 0.5f + Moss.G * 0.5f, Rock.B * 0.5f + Moss.B * 0.5f, 1.f);
    ZorvNatureKit::AddLump(S, FVector(0, 0, Radii.Z * 0.55), Radii, 9, 6, Seed, 0.22f, Rock, -0.45f, &Top);
    ZorvNatureKit::AddLump(S, FVector(Radii.X * 0.55, Radii.Y * 0.3, Radii.Z * 0.3), Radii * 0.5, 7, 4, Seed + 5u, 0.25f, Rock, -0.5f);
    return FinishLumps(std::move(S));
}

// A chunk of cliff: a tall, angular block of layered rock with a broken top.
TSharedPtr<FRenderMesh> MakeCliffChunk()
{
    FRenderMeshSection S;
    const FLinearColor Rock(0.40f, 0.38f, 0.35f, 1.f), Band(0.33f, 0.31f, 0.29f, 1.f);
    for (int32 Layer = 0; Layer < 4; ++Layer)
    {
        const double Z = 60.0 + Layer * 100.0;
        const double Shrink = 1.0 - 0.12 * Layer;
        ZorvNatureKit::AddLump(S, FVector(15.0 * Jitter(7u, uint32(Layer)) - 7.0, 15.0 * Jitter(8u, uint32(Layer)) - 7.0, Z),
                               FVector(190.0 * Shrink, 140.0 * Shrink, 70.0), 6, 3, 200u + uint32(Layer), 0.12f, Layer % 2 ? Band : Rock, -0.7f);
    }
    ZorvNatureKit::AddLump(S, FVector(30, -20, 420), FVector(90, 70, 60), 5, 3, 210u, 0.3f, Rock, -0.6f);
    return Finish(std::move(S));
}

// A bush: a mound of leafy green lumps over a few dark stems.
TSharedPtr<FRenderMesh> MakeBush(uint32 Seed, int32 Lumps, double Size, const FLinearColor& Leaf)
{
    FRenderMeshSection S;
    for (int32 I = 0; I < 3; ++I)
    {
        const double A = I * 2.1;
        ZorvNatureKit::AddTube(S, {FVector(0, 0, 0), FVector(Size * 0.3 * std::cos(A), Size * 0.3 * std::sin(A), Size * 0.6)}, 3.0, 0.5, 4,
                               FLinearColor(0.2f, 0.14f, 0.09f, 1.f));
    }
    for (int32 I = 0; I < Lumps; ++I)
    {
        const double A = I * 2.39996, R = Size * 0.45 * std::sqrt((I + 0.5) / Lumps);
        const double Z = Size * (0.45 + 0.35 * Jitter(Seed, uint32(I)));
        const double L = Size * (0.32 + 0.12 * Jitter(Seed + 1, uint32(I)));
        const float Shade = 0.8f + 0.35f * Jitter(Seed + 2, uint32(I));
        ZorvNatureKit::AddLump(S, FVector(R * std::cos(A), R * std::sin(A), Z), FVector(L, L, L * 0.8), 7, 4, Seed + uint32(I) * 7u, 0.3f,
                               FLinearColor(Leaf.R * Shade, Leaf.G * Shade, Leaf.B * Shade, 1.f));
    }
    return Finish(std::move(S));
}

// The same boulder as seen from 25 m and more: its big lump alone, in a third of the triangles.
TSharedPtr<FRenderMesh> MakeFarBoulder(uint32 Seed, const FVector& Radii, const FLinearColor& Rock)
{
    FRenderMeshSection S;
    const FLinearColor Moss(0.22f, 0.28f, 0.14f, 1.f);
    const FLinearColor Top(Rock.R * 0.5f + Moss.R * 0.5f, Rock.G * 0.5f + Moss.G * 0.5f, Rock.B * 0.5f + Moss.B * 0.5f, 1.f);
    ZorvNatureKit::AddLump(S, FVector(0, 0, Radii.Z * 0.55), Radii, 7, 4, Seed, 0.22f, Rock, -0.45f, &Top);
    return FinishLumps(std::move(S));
}

// One of the far bush's three big lumps, grown to cover the smaller ones round it.
struct FFarBushLump
{
    FVector Centre, Radii;
    float Shade = 1.f;
};
FFarBushLump FarBushLump(uint32 Seed, double Size, int32 I)
{
    const double A = I * 2.39996, R = Size * 0.3 * std::sqrt((I + 0.5) / 3.0);
    const double L = Size * (0.32 + 0.12 * Jitter(Seed + 1, uint32(I))) * 1.3;
    return {FVector(R * std::cos(A), R * std::sin(A), Size * (0.45 + 0.35 * Jitter(Seed, uint32(I)))), FVector(L, L, L * 0.8),
            0.8f + 0.35f * Jitter(Seed + 2, uint32(I))};
}

// The same bush as seen from 25 m and more, where its stems are hidden and its lumps run
// together: its three biggest lumps, grown to cover the rest, in coarser facets.
TSharedPtr<FRenderMesh> MakeFarBush(uint32 Seed, int32 Lumps, double Size, const FLinearColor& Leaf)
{
    FRenderMeshSection S;
    for (int32 I = 0; I < 3 && I < Lumps; ++I)
    {
        const FFarBushLump Lump = FarBushLump(Seed, Size, I);
        ZorvNatureKit::AddLump(S, Lump.Centre, Lump.Radii, 6, 3, Seed + uint32(I) * 7u, 0.3f,
                               FLinearColor(Leaf.R * Lump.Shade, Leaf.G * Lump.Shade, Leaf.B * Lump.Shade, 1.f));
    }
    return FinishLumps(std::move(S));
}

// The same bush as seen from 60 m and more, a few pixels across: one lump filling the far
// bush's box, in the mean shade of its three lumps, a third of its triangles.
TSharedPtr<FRenderMesh> MakeDistantBush(uint32 Seed, int32 Lumps, double Size, const FLinearColor& Leaf)
{
    FRenderVec3 Min, Max;
    MakeFarBush(Seed, Lumps, Size, Leaf)->GetLocalBounds(Min, Max);
    float Shade = 0.f;
    const int32 Count = std::clamp(Lumps, 1, 3);
    for (int32 I = 0; I < Count; ++I)
    {
        Shade += FarBushLump(Seed, Size, I).Shade / float(Count);
    }
    // Six facets round and three bands high, the widest ring reaches cos 30 degrees of the
    // radii: so grown, the lump's outline meets the box's sides.
    const double Ring = std::sqrt(3.0) * 0.5;
    const FVector Centre((Min.X + Max.X) * 0.5, (Min.Y + Max.Y) * 0.5, (Min.Z + Max.Z) * 0.5);
    const FVector Radii((Max.X - Min.X) * 0.5 / Ring, (Max.Y - Min.Y) * 0.5 / Ring, (Max.Z - Min.Z) * 0.5);
    FRenderMeshSection S;
    ZorvNatureKit::AddLump(S, Centre, Radii, 6, 3, Seed, 0.15f, FLinearColor(Leaf.R * Shade, Leaf.G * Shade, Leaf.B * Shade, 1.f));
    return FinishLumps(std::move(S));
}

// A river stone, rounded by the water.
TSharedPtr<FRenderMesh> MakeStone(uint32 Seed, const FVector& Radii, const FLinearColor& Color)
{
    FRenderMeshSection S;
    ZorvNatureKit::AddLump(S, FVector(0, 0, Radii.Z * 0.5), Radii, 8, 5, Seed, 0.1f, Color, -0.5f);
    return FinishLumps(std::move(S));
}

// The same stone as seen from 15 m and more, where it is a few pixels across: five facets
// round and three bands high, under half of the triangles, so the hundreds along the river cost
// the rasteriser a block each instead of several.
TSharedPtr<FRenderMesh> MakeFarStone(uint32 Seed, const FVector& Radii, const FLinearColor& Color)
{
    FRenderMeshSection S;
    ZorvNatureKit::AddLump(S, FVector(0, 0, Radii.Z * 0.5), Radii, 5, 3, Seed, 0.1f, Color, -0.5f);
    return FinishLumps(std::move(S));
}

// The same stone as seen from 60 m and more, where it is a handful of pixels: four facets round
// and two bands high, about half the far stone's triangles.
TSharedPtr<FRenderMesh> MakeDistantStone(uint32 Seed, const FVector& Radii, const FLinearColor& Color)
{
    FRenderMeshSection S;
    ZorvNatureKit::AddLump(S, FVector(0, 0, Radii.Z * 0.5), Radii, 4, 2, Seed, 0.1f, Color, -0.5f);
    return FinishLumps(std::move(S));
}

// One 2 m length of rail fence along +x from its own post at the origin: two split rails.
TSharedPtr<FRenderMesh> MakeFenceSegment()
{
    FRenderMeshSection S;
    const FLinearColor Wood(0.36f, 0.27f, 0.18f, 1.f), Grey(0.42f, 0.37f, 0.30f, 1.f);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 60), FVector(6, 6, 60), Wood);
    ZorvMeshKit::AddBox(S, FVector(100, 0, 95), FVector(100, 3, 5), Grey);
    ZorvMeshKit::AddBox(S, FVector(100, 0, 50), FVector(100, 3, 5), Grey);
    return Finish(std::move(S));
}

// A fence post with a pointed cap, standing where a run of fence ends.
TSharedPtr<FRenderMesh> MakeFencePost()
{
    FRenderMeshSection S;
    const FLinearColor Wood(0.36f, 0.27f, 0.18f, 1.f);
    ZorvMeshKit::AddBox(S, FVector(0, 0, 62), FVector(7, 7, 62), Wood);
    ZorvMeshKit::AddTaperedBox(S, FVector(0, 0, 129), FVector(7, 7, 5), 0.2f, Wood);
    return Finish(std::move(S));
}

using ZorvMeshKit::MeshAsset;

// Stone in running water: darker and glossy.
UObject* BuildWetRock(UObject* Package, FName Name)
{
    auto Material = std::make_shared<FRenderMaterial>("/Game/Zorvane/Terrain/M_NatureRockWet", EMaterialShader::VertexColor);
    Material->SetVectorParameterValue("Color", FRenderColor{0.55f, 0.56f, 0.58f, 1.f});
    Material->SetScalarParameterValue("Roughness", 0.25f);
    return UMaterialInterface::Create(Package, Name, std::move(Material));
}

#define ZORV_NATURE "/Game/Zorvane/Art/Nature/"
const FZorvContentRegistration GBoulderA =
    MeshAsset(ZORV_NATURE "SM_Boulder_A", [] { return MakeBoulder(301u, FVector(80, 65, 55), FLinearColor(0.42f, 0.41f, 0.39f, 1.f)); });
const FZorvContentRegistration GBoulderB =
    MeshAsset(ZORV_NATURE "SM_Boulder_B", [] { return MakeBoulder(302u, FVector(60, 70, 70), FLinearColor(0.47f, 0.44f, 0.40f, 1.f)); });
const FZorvContentRegistration GBoulderC =
    MeshAsset(ZORV_NATURE "SM_Boulder_C", [] { return MakeBoulder(303u, FVector(100, 55, 40), FLinearColor(0.38f, 0.37f, 0.36f, 1.f)); });
const FZorvContentRegistration GFarBoulderA =
    MeshAsset(ZORV_NATURE "SM_Boulder_A_Far", [] { return MakeFarBoulder(301u, FVector(80, 65, 55), FLinearColor(0.42f, 0.41f, 0.39f, 1.f)); });
const FZorvContentRegistration GFarBoulderB =
    MeshAsset(ZORV_NATURE "SM_Boulder_B_Far", [] { return MakeFarBoulder(302u, FVector(60, 70, 70), FLinearColor(0.47f, 0.44f, 0.40f, 1.f)); });
const FZorvContentRegistration GFarBoulderC =
    MeshAsset(ZORV_NATURE "SM_Boulder_C_Far", [] { return MakeFarBoulder(303u, FVector(100, 55, 40), FLinearColor(0.38f, 0.37f, 0.36f, 1.f)); });
const FZorvContentRegistration GCliff = MeshAsset(ZORV_NATURE "SM_CliffChunk_A", &MakeCliffChunk);
const FZorvContentRegistration GStoneA =
    MeshAsset(ZORV_NATURE "SM_Stone_A", [] { return MakeStone(311u, FVector(24, 18, 12), FLinearColor(0.50f, 0.48f, 0.45f, 1.f)); });
const FZorvContentRegistration GStoneB =
    MeshAsset(ZORV_NATURE "SM_Stone_B", [] { return MakeStone(312u, FVector(18, 20, 15), FLinearColor(0.44f, 0.43f, 0.42f, 1.f)); });
const FZorvContentRegistration GFarStoneA =
    MeshAsset(ZORV_NATURE "SM_Stone_A_Far", [] { return MakeFarStone(311u, FVector(24, 18, 12), FLinearColor(0.50f, 0.48f, 0.45f, 1.f)); });
const FZorvContentRegistration GFarStoneB =
    MeshAsset(ZORV_NATURE "SM_Stone_B_Far", [] { return MakeFarStone(312u, FVector(18, 20, 15), FLinearColor(0.44f, 0.43f, 0.42f, 1.f)); });
const FZorvContentRegistration GDistantStoneA =
    MeshAsset(ZORV_NATURE "SM_Stone_A_Distant", [] { return MakeDistantStone(311u, FVector(24, 18, 12), FLinearColor(0.50f, 0.48f, 0.45f, 1.f)); });
const FZorvContentRegistration GDistantStoneB =
    MeshAsset(ZORV_NATURE "SM_Stone_B_Distant", [] { return MakeDistantStone(312u, FVector(18, 20, 15), FLinearColor(0.44f, 0.43f, 0.42f, 1.f)); });
const FZorvContentRegistration GBushA =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Bush_A", [] { return MakeBush(321u, 7, 110.0, FLinearColor(0.12f, 0.26f, 0.08f, 1.f)); });
const FZorvContentRegistration GBushB =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Bush_B", [] { return MakeBush(322u, 5, 80.0, FLinearColor(0.20f, 0.30f, 0.10f, 1.f)); });
const FZorvContentRegistration GFarBushA =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Bush_A_Far", [] { return MakeFarBush(321u, 7, 110.0, FLinearColor(0.12f, 0.26f, 0.08f, 1.f)); });
const FZorvContentRegistration GFarBushB =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Bush_B_Far", [] { return MakeFarBush(322u, 5, 80.0, FLinearColor(0.20f, 0.30f, 0.10f, 1.f)); });
const FZorvContentRegistration GDistantBushA =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Bush_A_Distant", [] { return MakeDistantBush(321u, 7, 110.0, FLinearColor(0.12f, 0.26f, 0.08f, 1.f)); });
const FZorvContentRegistration GDistantBushB =
    MeshAsset("/Game/Zorvane/Art/Foliage/SM_Bush_B_Distant", [] { return MakeDistantBush(322u, 5, 80.0, FLinearColor(0.20f, 0.30f, 0.10f, 1.f)); });
const FZorvContentRegistration GFenceSegment = MeshAsset("/Game/Zorvane/Art/Props/SM_FenceSegment", &MakeFenceSegment);
const FZorvContentRegistration GFencePost = MeshAsset("/Game/Zorvane/Art/Props/SM_FencePost", &MakeFencePost);
const FZorvContentRegistration GWetRock("/Game/Zorvane/Terrain/M_NatureRockWet", &BuildWetRock);
} // namespace
