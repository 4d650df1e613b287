#pragma once
// The meshes and materials of the small effects: the stone chip and the earth clod the debris
// pool draws ("SM_Stone_A", "SM_Clod_A", both about 100 cm across before scaling), the debris
// material that takes each piece's colour, and the translucent gas of a gas cloud.

#include "Engine/Render/RenderMesh.h"

namespace ZorvEffectMeshes
{
/// An angular chip of stone: a coarse ball with its corners pushed in and out.
FRenderMeshSection MakeStoneChip();
/// A lump of earth: a rounder ball with soft bumps.
FRenderMeshSection MakeClod();
/// A smooth ball 100 cm across.
FRenderMeshSection MakeSphere();
} // namespace ZorvEffectMeshes
