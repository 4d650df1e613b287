#pragma once
// The meshes and materials of the small effects: the stone chip and the earth clod the debris
// pool draws ("SM_Stone_A", "SM_Clod_A", both about 100 cm across before scaling), the debris
// material that takes each piece's colour, the translucent gas of a gas cloud, and a blast's
// billowing puffs ("SM_BlastPuff", 100 cm across) with the glowing fire and the see-through
// smoke they are drawn in.

#include "Engine/Render/RenderMesh.h"

namespace ZorvEffectMeshes
{
/// An icosahedron split Levels times, its points on the unit sphere.
void MakeIcosphere(int32 Levels, TArray<FRenderVec3>& Points, TArray<uint32>& Triangles);
/// A flat-shaded section of the triangles (each triangle its own corners), in one colour.
FRenderMeshSection Faceted(const TArray<FRenderVec3>& Points, const TArray<uint32>& Triangles, const FRenderColor& Color);
/// A lump of earth: a rounder ball with soft bumps.
FRenderMeshSection MakeClod();
/// A billow about 100 cm across: a ball with a few broad lobes, soft-shaded, white on the
/// lobes' crowns and greyer in the folds between them.
FRenderMeshSection MakeBillow();
/// A smooth ball 100 cm across.
FRenderMeshSection MakeSphere();
} // namespace ZorvEffectMeshes
