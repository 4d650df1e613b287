#pragma once
// ZorvDressing: what dresses freshly dug ground. Turf lips along a cut rim, pebbles (slabs in
// shale), rock knuckles standing out of rock, roots hanging out of shallow earth walls and clods
// in the hollows of the floor, placed on a chunk mesh's dug triangles from a hash of each
// triangle's place and the site seed, so every machine builds the same pieces. Pure; safe from
// any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"

class UZorvGeoMaterial;
struct FRenderMeshSection;

/// What one geological material contributes to the dressing.
struct FZorvDressingProfile
{
    /// Pieces per square metre of suitable surface, before the dressing density.
    float PebbleDensity = 0.f;
    float KnuckleDensity = 0.f;
    float RootDensity = 0.f;
    float ClodDensity = 0.f;
    /// The material's pebbles are flat slabs.
    bool bSlabs = false;
    FLinearColor Tint = FLinearColor(0.3f, 0.25f, 0.2f, 1.f);
};

/// One dressing piece: its mesh slot, transform and position in the terrain's frame, colour.
struct FZorvDressingPiece
{
    int32 Slot = 0;
    FTransform Transform;
    FLinearColor Colour = FLinearColor(1.f, 1.f, 1.f, 1.f);
};

/// What the dressing of one chunk reads.
struct FZorvDressingInput
{
    /// The chunk's mesh (positions relative to the chunk), or null.
    const FRenderMeshSection* Section = nullptr;
    /// The chunk's origin in the terrain's frame (chunk coordinate x 800 cm).
    FVector ChunkOrigin = FVector::ZeroVector;
    /// Profiles of the chunk's four look slots, and whether each is the site's surface material.
    FZorvDressingProfile Profiles[4];
    bool bSurfaceSlot[4] = {false, false, false, false};
    /// The site seed's salt (seed x 0x9E3779B1 + 0x5BD1E995).
    uint32 Salt = 0;
    float Density = 1.f;
};

namespace ZorvDressing
{
/// Slots of the ten dressing meshes.
inline constexpr int32 NumSlots = 10;
/// The most pieces one chunk gets.
inline constexpr int32 MaxPiecesPerChunk = 400;
/// The most pieces that fall as debris in one rebuild of a chunk.
inline constexpr int32 MaxFallingPerBuild = 24;
/// Names of the ten meshes in slot order.
extern const char* const MeshNames[NumSlots];

/// The profile of a geological material; no material: no densities, a dull brown tint.
FZorvDressingProfile MakeProfile(const UZorvGeoMaterial* Material);
/// The rotation of a piece lying on a surface of normal N: a spin about z, a tilt about y, a
/// tilt about x (each draw in [0, 1), tilts up to MaxTiltDeg either way), then z turned onto N.
FQuat SurfaceRotation(const FVector& N, float Spin, float TiltX, float TiltY, float MaxTiltDeg);
/// The rotation whose local axes are X, Y and Z (orthonormal, right-handed).
FQuat FromAxes(const FVector& X, const FVector& Y, const FVector& Z);
/// The seed salt of a site seed.
constexpr uint32 SaltOf(int32 Seed) { return uint32(Seed) * 0x9E3779B1u + 0x5BD1E995u; }
/// The pieces of one chunk, appended to OutPieces in the order made; at most 400. Nothing when
/// no vertex was dug (dug weight above 0.3).
void BuildPieces(const FZorvDressingInput& Input, TArray<FZorvDressingPiece>& OutPieces);
/// A position rounded to whole centimetres (halves up) on each axis.
FIntVector RoundCm(const FVector& P);
} // namespace ZorvDressing
