#pragma once
// Shapes of natural things for the content builders: lumpy stones and clods, blades and leaves,
// bent tubes for twigs and roots. Every jitter comes from a hash of the seed and the vertex's
// place, so the same call gives the same mesh on every machine.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Render/RenderMesh.h"

namespace ZorvNatureKit
{
/// A fraction in [0, 1) from a seed and an index; pure.
float Jitter(uint32 Seed, uint32 Index);
/// A lumpy closed solid around Center with radii Radii, Segments round and Rings high, each
/// corner pushed out or in by up to Rough of its radius; faceted (flat normals). Below
/// FlatBelow (a fraction -1..1 of the z radius) the shape is cut flat, like a stone's bed.
void AddLump(FRenderMeshSection& Section, const FVector& Center, const FVector& Radii, int32 Segments, int32 Rings, uint32 Seed, float Rough,
             const FLinearColor& Color, float FlatBelow = -1.f, const FLinearColor* TopColor = nullptr);
/// A blade from Base leaning along Lean (horizontal cm at the tip) up to Height, Width wide at
/// its foot and pointed at the tip. Foot and tip colours blend upwards.
void AddBlade(FRenderMeshSection& Section, const FVector& Base, double Yaw, double Height, double Width, const FVector& Lean,
              const FLinearColor& Foot, const FLinearColor& Tip);
/// A tube through the points of Path (at least two), Radius at the first tapering to
/// Radius x EndScale at the last, Segments round; open ends capped by a point.
void AddTube(FRenderMeshSection& Section, const TArray<FVector>& Path, double Radius, double EndScale, int32 Segments, const FLinearColor& Color);
/// A flat leaf: an oval of Length by Width from Base along the direction Dir (unit), lying in
/// the plane of Dir and Side, curving down by Droop at its tip.
void AddLeaf(FRenderMeshSection& Section, const FVector& Base, const FVector& Dir, const FVector& Side, double Length, double Width, double Droop,
             const FLinearColor& Color);
} // namespace ZorvNatureKit
