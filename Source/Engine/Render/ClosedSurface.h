#pragma once
// Whether a mesh section's surface closes round solid pieces, facing out all round: such a
// piece seen from outside shows only its faces turned towards the eye, every face turned away
// lying behind one of them, so the renderer may cull the turned-away faces of a two-sided
// material (about half a box's pixels) and draw the same picture. Plain functions; any thread.

#include "Engine/Render/RenderMesh.h"

namespace ClosedSurface
{
/// The local bounds of one closed piece of a surface (cm).
struct FPiece
{
    FRenderVec3 Min, Max;
};

/// Whether Section's surface, its corners joined where their places are the same, is a set of
/// closed pieces each enclosing a positive volume with its normals pointing out. If so, rewinds
/// Triangles (the section's own or a reordering of them) so that every triangle is a front face
/// (counter-clockwise on screen in the world's left-handed frame) seen from the side its
/// corners' normals point to, and fills OutPieces with each piece's bounds. Otherwise (an open
/// sheet, a seam that does not meet, normals along a triangle's plane or into the solid) leaves
/// Triangles as they are, empties OutPieces and returns false.
bool Wind(const FRenderMeshSection& Section, TArray<uint32>& Triangles, TArray<FPiece>& OutPieces);
} // namespace ClosedSurface
