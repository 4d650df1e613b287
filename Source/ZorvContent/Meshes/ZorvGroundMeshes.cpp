// The small things of the site's ground: three grass clumps, the ground scatter (pebbles, rock
// knuckles, flat stones, twigs, a pine cone, ferns, mushrooms, a tall tuft, clover) and the
// dressing of dug walls (clods, roots, a turf lip), with the two materials they wear. Pebbles,
// knuckles and clods are pale so that the tint of the ground they lie on colours them.

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMaterial.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/Meshes/ZorvNatureKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>
#include <functional>

namespace
{
using ZorvNatureKit::Jitter;
constexpr double Pi = 3.14159265358979;

// Takes the section by rvalue, so each builder moves its geometry in and must not touch it
// afterwards. Every mesh built here has this one section, at index 0.
TSharedPtr<FRenderMesh> Finish(FRenderMeshSection&& Section)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// A clump of Blades blades, Height tall on average, spread over Radius.
TSharedPtr<FRenderMesh> MakeGrassClump(uint32 Seed, int32 Blades, double Height, double Radius, const FLinearColor& Foot, const FLinearColor& Tip,
                                       bool bSeedHeads)
{
    FRenderMeshSection S;
    for (int32 B = 0; B < Blades; ++B)
    {
        // Each blade owns one slice of the circle and Jitter only shifts it inside that slice, so
        // a clump has no large bald side. With 12 blades a slice is 30 degrees.
        const double A = 2.0 * Pi * (B + Jitter(Seed, uint32(B))) / Blades;
        // The square root spreads the blades evenly over the disc's area; a plain factor would
        // crowd them at the centre. A Jitter of 0.25 with Radius 11 gives 5.5, not 2.75. Each
        // property reads Jitter at its own offset from Seed, so that a blade's height does not
        // simply follow its angle or distance.
        const double R = Radius * std::sqrt(Jitter(Seed + 1, uint32(B)));
        // The foot starts 1 cm below the ground plane, which hides the blade's lower edge on
        // slightly uneven ground.
        const FVector Base(R * std::cos(A), R * std::sin(A), -1.0);
        // For Jitter between 0 and 1 the factor runs from 0.65 to 1.25, so a Height of 26 gives
        // blades of 16.9 to 32.5.
        const double H = Height * (0.65 + 0.6 * Jitter(Seed + 2, uint32(B)));
        // Blades lean outwards, away from the clump's centre, and in proportion to their own
        // height: the tip moves by 0.2 to 0.55 of H.
        const FVector Lean = FVector(std::cos(A), std::sin(A), 0.0) * (H * (0.2 + 0.35 * Jitter(Seed + 3, uint32(B))));
        // One factor for all three channels varies the brightness from blade to blade and leaves
        // the hue alone.
        const float Shade = 0.85f + 0.3f * Jitter(Seed + 4, uint32(B));
        const FLinearColor T(Tip.R * Shade, Tip.G * Shade, Tip.B * Shade, 1.f);
        ZorvNatureKit::AddBlade(S, Base, A + Pi * 0.5, H, 2.6 + 1.4 * Jitter(Seed + 5, uint32(B)), Lean, Foot, T);
        // Every fifth blade carries a head, counting from blade 0: a clump of 12 has three (0, 5
        // and 10), one of 10 has two.
        if (bSeedHeads && B % 5 == 0)
        {
            // A seed head: a short pale spike on the blade's tip.
            ZorvNatureKit::AddBlade(S, Base + Lean + FVector(0, 0, H - 1.0), A, 4.0, 1.8, Lean * 0.08, FLinearColor(0.5f, 0.45f, 0.26f, 1.f),
                                    FLinearColor(0.66f, 0.6f, 0.36f, 1.f));
        }
    }
    return Finish(std::move(S));
}

// A pale stone of about Radius cm, its bed a little flat.
TSharedPtr<FRenderMesh> MakeStone(uint32 Seed, const FVector& Radii, int32 Segments, int32 Rings, float Rough, const FLinearColor& Color,
                                  float FlatBelow)
{
    FRenderMeshSection S;
    // The lump is centred on the origin, so its lower part lies below the ground plane and the
    // stone looks bedded in. Shape depends only on the arguments: a new Seed gives a new stone,
    // the same one repeats it.
    ZorvNatureKit::AddLump(S, FVector::ZeroVector, Radii, Segments, Rings, Seed, Rough, Color, FlatBelow);
    return Finish(std::move(S));
}

// A fallen twig, Length long, with one side shoot.
TSharedPtr<FRenderMesh> MakeTwig(uint32 Seed, double Length)
{
    FRenderMeshSection S;
    const FLinearColor Bark(0.09f, 0.06f, 0.035f, 1.f);
    TArray<FVector> Path;
    for (int32 I = 0; I <= 4; ++I)
    {
        const double T = I / 4.0;
        // The twig is centred on x = 0: a Length of 28 puts the five points at -14, -7, 0, 7 and
        // 14. They wander up to 1.5 cm sideways, and the middle is raised from 0.6 to 1.0.
        Path.push_back(FVector((T - 0.5) * Length, (Jitter(Seed, uint32(I)) - 0.5) * 3.0, 0.6 + 0.4 * std::sin(T * Pi)));
    }
    ZorvNatureKit::AddTube(S, Path, 0.8, 0.45, 5, Bark);
    // The middle point of the path, so the shoot starts on the twig's own line. It relies on the
    // loop above having made at least three points.
    const FVector Fork = Path[2];
    // Index 9 lies outside the 0 to 4 used for the bends, so the shoot's side is drawn separately
    // from them.
    const double Side = Jitter(Seed, 9) < 0.5 ? -1.0 : 1.0;
    ZorvNatureKit::AddTube(S, {Fork, Fork + FVector(Length * 0.18, Side * Length * 0.2, 0.4)}, 0.5, 0.4, 4, Bark);
    return Finish(std::move(S));
}

// A pine cone lying on its side: rows of scales round a long core.
TSharedPtr<FRenderMesh> MakePineCone()
{
    FRenderMeshSection S;
    // Centre height 2.4 against a radius of 2.5 lets the cone sink about 0.1 into the ground
    // instead of hovering.
    ZorvNatureKit::AddLump(S, FVector(0, 0, 2.4), FVector(4.8, 2.5, 2.5), 8, 6, 31u, 0.28f, FLinearColor(0.36f, 0.22f, 0.11f, 1.f));
    for (int32 I = 0; I < 10; ++I)
    {
        // X steps from -3.6 to 3.6, inside the core's half length of 4.8. The turn of 2.4 radians,
        // about 137.5 degrees, winds the scales in a spiral so that neighbours do not line up.
        const double X = -3.6 + 0.8 * I, A = I * 2.4;
        ZorvNatureKit::AddLump(S, FVector(X, 2.2 * std::cos(A), 2.4 + 2.2 * std::sin(A)), FVector(0.9, 0.9, 0.9), 4, 2, 40u + uint32(I), 0.2f,
                               FLinearColor(0.45f, 0.29f, 0.15f, 1.f));
    }
    return Finish(std::move(S));
}

// A fern: Fronds arching fronds, each a stalk of paired leaflets.
TSharedPtr<FRenderMesh> MakeFern(uint32 Seed, int32 Fronds, double Length)
{
    FRenderMeshSection S;
    const FLinearColor Green(0.13f, 0.30f, 0.08f, 1.f);
    for (int32 F = 0; F < Fronds; ++F)
    {
        // The shift is at most 0.3 of a slice, so fronds look irregular yet stay apart: with 7 of
        // them the slice is about 51 degrees and the shift about 15.
        const double A = 2.0 * Pi * (F + 0.3 * Jitter(Seed, uint32(F))) / Fronds;
        // Side is Out turned a quarter turn in the ground plane; both have unit length, so they
        // can be scaled directly by lengths.
        const FVector Out(std::cos(A), std::sin(A), 0.0), Side(-std::sin(A), std::cos(A), 0.0);
        const double L = Length * (0.75 + 0.4 * Jitter(Seed + 1, uint32(F)));
        TArray<FVector> Stalk;
        for (int32 I = 0; I <= 4; ++I)
        {
            const double T = I / 4.0;
            // The height climbs, then droops: as shares of L it is 0, 0.11, 0.16, 0.16 and 0.10
            // over the five points. A frond 42 long rises to about 7 and ends at 4.2.
            Stalk.push_back(Out * (L * T) + FVector(0, 0, L * (0.55 * T - 0.45 * T * T)));
        }
        // Three of the five points and three sides are enough for so thin a stalk and keep the
        // triangle count low.
        ZorvNatureKit::AddTube(S, {Stalk[0], Stalk[2], Stalk[4]}, 0.35, 0.5, 3, FLinearColor(0.18f, 0.26f, 0.08f, 1.f));
        // Visits points 1 and 3 only, giving two pairs of leaflets per frond.
        for (int32 I = 1; I < 4; I += 2)
        {
            // Leaflets shorten towards the tip: 0.24 of L at point 1 and 0.12 at point 3.
            const double Leaflet = L * 0.3 * (1.0 - 0.2 * I);
            for (const double Sign : {-1.0, 1.0})
            {
                // Half a part of Out swings each leaflet about 27 degrees towards the tip. Side
                // and Out are perpendicular, so the sum is never zero and can be normalised.
                const FVector Dir = (Side * Sign + Out * 0.5).GetSafeNormal();
                ZorvNatureKit::AddLeaf(S, Stalk[size_t(I)], Dir, FVector::CrossProduct(FVector(0, 0, 1), Dir).GetSafeNormal(), Leaflet, Leaflet * 0.35,
                                       Leaflet * 0.3, Green);
            }
        }
        // One leaf closes the frond: from point 3 it runs 0.25 of L along Out, as far out as the
        // stalk's end.
        ZorvNatureKit::AddLeaf(S, Stalk[3], Out, Side, L * 0.25, L * 0.08, L * 0.1, Green);
    }
    return Finish(std::move(S));
}

// Three or four small mushrooms standing together: pale stems under brown caps.
TSharedPtr<FRenderMesh> MakeMushrooms()
{
    FRenderMeshSection S;
    const FVector Spots[4] = {FVector(0, 0, 0), FVector(4.5, 2.0, 0), FVector(-2.5, 4.0, 0), FVector(1.5, -4.0, 0)};
    // Paired with Spots by index; a further mushroom needs an entry in both arrays and a higher
    // loop bound.
    const double Heights[4] = {8.0, 5.5, 6.5, 4.0};
    for (int32 I = 0; I < 4; ++I)
    {
        // The offset grows with I, so each stem tilts its own way: x runs from -0.9 to 0.9, y from
        // -0.5 to 0.4.
        const FVector Top = Spots[I] + FVector(0.6 * (I - 1.5), 0.3 * I - 0.5, Heights[I]);
        ZorvNatureKit::AddTube(S, {Spots[I], Top}, 0.9, 0.8, 5, FLinearColor(0.85f, 0.80f, 0.70f, 1.f));
        // Taller mushrooms get wider caps: height 8 gives a radius of 4.6, height 4 gives 3.2.
        const double Cap = 1.8 + 0.35 * Heights[I];
        ZorvNatureKit::AddLump(S, Top, FVector(Cap, Cap, Cap * 0.55), 8, 3, 70u + uint32(I), 0.08f, FLinearColor(0.45f, 0.26f, 0.12f, 1.f), -0.1f);
    }
    return Finish(std::move(S));
}

// Clover: little stems, each with three round leaves.
TSharedPtr<FRenderMesh> MakeClover()
{
    FRenderMeshSection S;
    const FLinearColor Leaf(0.16f, 0.36f, 0.10f, 1.f);
    for (int32 I = 0; I < 6; ++I)
    {
        // The same 2.4 radian turn as the pine cone's, here with a square root on the distance,
        // fills the patch evenly without rows. Distances run from about 2.9 to 9.6, so no two
        // plants share a spot.
        const double A = I * 2.4, R = 10.0 * std::sqrt((I + 0.5) / 6.0);
        // The point where the three leaves of a plant meet, 3.5 to 6 above the ground for Jitter
        // between 0 and 1.
        const FVector Stem(R * std::cos(A), R * std::sin(A), 3.5 + 2.5 * Jitter(5u, uint32(I)));
        for (int32 K = 0; K < 3; ++K)
        {
            // Leaves stand 120 degrees apart. Starting from A turns each plant differently from
            // its neighbour.
            const double B = A + K * 2.0 * Pi / 3.0;
            const FVector Dir(std::cos(B), std::sin(B), 0.0);
            ZorvNatureKit::AddLeaf(S, Stem, Dir, FVector(-Dir.Y, Dir.X, 0.0), 3.0, 3.2, 0.5, Leaf);
        }
    }
    return Finish(std::move(S));
}

// A root end hanging out of an earth wall: out along +x, then down.
TSharedPtr<FRenderMesh> MakeRoot(bool bForked)
{
    FRenderMeshSection S;
    const FLinearColor Root(0.12f, 0.075f, 0.045f, 1.f);
    // The first point lies at x = -2, behind the wall's face at x = 0, so the root's open end
    // stays hidden in the earth. The tip hangs 21 below it and 13 out.
    TArray<FVector> Path = {FVector(-2, 0, 0), FVector(4, 0.5, -1.5), FVector(9, -0.5, -6), FVector(12, 1.0, -13), FVector(13, 0.0, -21)};
    ZorvNatureKit::AddTube(S, Path, 1.3, 0.25, 5, Root);
    if (bForked)
    {
        // Both side roots start on points of the main path, so they stay attached if that path is
        // reshaped.
        ZorvNatureKit::AddTube(S, {Path[1], FVector(7, 5, -3), FVector(9, 8, -10)}, 0.7, 0.3, 4, Root);
        ZorvNatureKit::AddTube(S, {Path[2], FVector(11, -4, -8), FVector(12, -6, -15)}, 0.5, 0.3, 4, Root);
    }
    return Finish(std::move(S));
}

// A lip of turf where the rim was cut: a sod slab reaching out along +x over the edge, soil
// below and grass on top.
TSharedPtr<FRenderMesh> MakeTurfLip()
{
    FRenderMeshSection S;
    const FLinearColor Soil(0.20f, 0.13f, 0.08f, 1.f), Grass(0.20f, 0.34f, 0.10f, 1.f);
    // Spans x from -10 to 38 before roughness: the back 10 overlap the ground behind the rim, the
    // rest hangs over the edge. The top reaches 1.5 above the rim, covering the cut.
    ZorvNatureKit::AddLump(S, FVector(14, 0, -5), FVector(24, 20, 6.5), 8, 4, 91u, 0.18f, Soil, -1.f, &Grass);
    for (int32 B = 0; B < 10; ++B)
    {
        const FVector Base(2.0 + 30.0 * Jitter(92u, uint32(B)), -16.0 + 32.0 * Jitter(93u, uint32(B)), 0.5);
        // Headings vary, but the lean is the same +x for all blades, so the grass droops over the
        // edge.
        ZorvNatureKit::AddBlade(S, Base, Jitter(94u, uint32(B)) * Pi, 6.0 + 5.0 * Jitter(95u, uint32(B)), 2.5, FVector(4.0, 0, 0),
                                FLinearColor(0.12f, 0.2f, 0.06f, 1.f), FLinearColor(0.3f, 0.46f, 0.14f, 1.f));
    }
    return Finish(std::move(S));
}

using ZorvMeshKit::MeshAsset;

FZorvContentRegistration MaterialAsset(const char* Path, float Roughness)
{
    // Path and Roughness are captured by value because the lambda can run after this function has
    // returned; the FString copy shadows the pointer parameter.
    return FZorvContentRegistration(Path, [Path = FString(Path), Roughness](UObject* Package, FName Name) -> UObject* {
        auto Material = std::make_shared<FRenderMaterial>(Path, EMaterialShader::VertexColor);
        Material->SetVectorParameterValue("Color", FRenderColor{1.f, 1.f, 1.f, 1.f});
        Material->SetScalarParameterValue("Roughness", Roughness);
        return UMaterialInterface::Create(Package, Name, std::move(Material));
    });
}

using ZorvMeshColours::Pale;

// Macros, not constants, because the compiler joins adjacent string literals: the folder and the
// asset name become one path. The closing slash is part of that.
#define ZORV_FOLIAGE "/Game/Zorvane/Art/Foliage/"
#define ZORV_DRESSING "/Game/Zorvane/Art/Dressing/"
#define ZORV_GROUND "/Game/Zorvane/Art/Ground/"

// These namespace-scope objects are constructed during static initialisation. Each passes on a
// function that builds the mesh, not a finished mesh.
const FZorvContentRegistration GClumpA = MeshAsset(ZORV_FOLIAGE "SM_GrassClump_A", [] {
    return MakeGrassClump(1u, 12, 26.0, 11.0, FLinearColor(0.07f, 0.14f, 0.04f, 1.f), FLinearColor(0.27f, 0.45f, 0.12f, 1.f), false);
});
const FZorvContentRegistration GClumpB = MeshAsset(ZORV_FOLIAGE "SM_GrassClump_B", [] {
    return MakeGrassClump(2u, 14, 20.0, 13.0, FLinearColor(0.16f, 0.16f, 0.06f, 1.f), FLinearColor(0.55f, 0.50f, 0.24f, 1.f), false);
});
const FZorvContentRegistration GClumpC = MeshAsset(ZORV_FOLIAGE "SM_GrassClump_C", [] {
    return MakeGrassClump(3u, 12, 38.0, 10.0, FLinearColor(0.05f, 0.12f, 0.04f, 1.f), FLinearColor(0.20f, 0.38f, 0.12f, 1.f), true);
});

const FZorvContentRegistration GPebbleA = MeshAsset(ZORV_DRESSING "SM_Pebble_A", [] { return MakeStone(11u, FVector(2.2, 1.8, 1.3), 5, 3, 0.18f, Pale, -0.5f); });
const FZorvContentRegistration GPebbleB = MeshAsset(ZORV_DRESSING "SM_Pebble_B", [] { return MakeStone(12u, FVector(2.0, 2.0, 1.6), 5, 3, 0.25f, Pale, -0.4f); });
const FZorvContentRegistration GPebbleC = MeshAsset(ZORV_DRESSING "SM_Pebble_C", [] { return MakeStone(13u, FVector(2.6, 1.5, 1.0), 5, 3, 0.15f, Pale, -0.6f); });
const FZorvContentRegistration GKnuckleA =
    MeshAsset(ZORV_DRESSING "SM_RockKnuckle_A", [] { return MakeStone(21u, FVector(11.0, 9.0, 8.0), 7, 4, 0.3f, Pale, -0.3f); });
const FZorvContentRegistration GKnuckleB =
    MeshAsset(ZORV_DRESSING "SM_RockKnuckle_B", [] { return MakeStone(22u, FVector(9.0, 12.0, 10.0), 6, 4, 0.35f, Pale, -0.2f); });
// Clods use the stone builder with more roughness, 0.35 and 0.4 against 0.25 at most for the
// pebbles, which makes them look crumbly.
const FZorvContentRegistration GClodA = MeshAsset(ZORV_DRESSING "SM_Clod_A", [] { return MakeStone(31u, FVector(3.6, 3.0, 2.6), 6, 4, 0.35f, Pale, -0.5f); });
const FZorvContentRegistration GClodB = MeshAsset(ZORV_DRESSING "SM_Clod_B", [] { return MakeStone(32u, FVector(4.4, 3.2, 2.4), 5, 3, 0.4f, Pale, -0.4f); });
const FZorvContentRegistration GRootA = MeshAsset(ZORV_DRESSING "SM_Root_A", [] { return MakeRoot(false); });
// Has the same main root as SM_Root_A, with the two side roots added.
const FZorvContentRegistration GRootB = MeshAsset(ZORV_DRESSING "SM_Root_B", [] { return MakeRoot(true); });
const FZorvContentRegistration GTurfLip = MeshAsset(ZORV_DRESSING "SM_TurfLip_A", &MakeTurfLip);

// Flat stones carry their own greys and browns in the vertices instead of Pale.
const FZorvContentRegistration GFlatStoneA = MeshAsset(ZORV_GROUND "SM_FlatStone_A",
                                                       [] { return MakeStone(41u, FVector(14, 10, 3.5), 7, 3, 0.15f, FLinearColor(0.42f, 0.40f, 0.36f, 1.f), -0.4f); });
const FZorvContentRegistration GFlatStoneB = MeshAsset(ZORV_GROUND "SM_FlatStone_B",
                                                       [] { return MakeStone(42u, FVector(11, 11, 3.0), 6, 3, 0.2f, FLinearColor(0.48f, 0.44f, 0.38f, 1.f), -0.4f); });
const FZorvContentRegistration GFlatStoneC = MeshAsset(ZORV_GROUND "SM_FlatStone_C",
                                                       [] { return MakeStone(43u, FVector(16, 8, 4.0), 8, 3, 0.12f, FLinearColor(0.36f, 0.35f, 0.33f, 1.f), -0.4f); });
const FZorvContentRegistration GTwigA = MeshAsset(ZORV_GROUND "SM_Twig_A", [] { return MakeTwig(51u, 28.0); });
const FZorvContentRegistration GTwigB = MeshAsset(ZORV_GROUND "SM_Twig_B", [] { return MakeTwig(52u, 22.0); });
const FZorvContentRegistration GTwigC = MeshAsset(ZORV_GROUND "SM_Twig_C", [] { return MakeTwig(53u, 34.0); });
const FZorvContentRegistration GPineCone = MeshAsset(ZORV_GROUND "SM_PineCone", &MakePineCone);
const FZorvContentRegistration GFernA = MeshAsset(ZORV_GROUND "SM_Fern_A", [] { return MakeFern(61u, 7, 42.0); });
const FZorvContentRegistration GFernB = MeshAsset(ZORV_GROUND "SM_Fern_B", [] { return MakeFern(62u, 5, 55.0); });
const FZorvContentRegistration GMushrooms = MeshAsset(ZORV_GROUND "SM_Mushroom_Cluster", &MakeMushrooms);
// Seed heads on blades 0 and 5; the small radius of 7 under a height of 58 keeps the tuft narrow
// and upright.
const FZorvContentRegistration GTallTuft = MeshAsset(ZORV_GROUND "SM_GrassTuft_Tall", [] {
    return MakeGrassClump(71u, 10, 58.0, 7.0, FLinearColor(0.08f, 0.14f, 0.05f, 1.f), FLinearColor(0.40f, 0.48f, 0.18f, 1.f), true);
});
const FZorvContentRegistration GClover = MeshAsset(ZORV_GROUND "SM_Clover_Patch", &MakeClover);

// The two materials differ only in path and roughness: the plant one, at 0.75, is slightly
// glossier.
const FZorvContentRegistration GDressingMaterial = MaterialAsset(ZORV_DRESSING "M_Dressing", 0.9f);
const FZorvContentRegistration GDressingPlantMaterial = MaterialAsset(ZORV_DRESSING "M_DressingPlant", 0.75f);
} // namespace
