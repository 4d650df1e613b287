#pragma once
// Mesh data the renderer draws: static meshes built by the content builders and procedural
// mesh sections (terrain chunks). Plain CPU data; the renderer uploads a mesh the first frame
// it sees it and again whenever its revision changes. Game thread writes, the renderer reads.

#include "Engine/Render/RenderMath.h"

/// One section: its own vertex streams and triangle list, drawn with the material of its slot.
struct FRenderMeshSection
{
    TArray<FRenderVec3> Positions;  ///< cm, in the mesh's local frame
    TArray<uint32> Triangles;       ///< three indices per triangle
    TArray<FRenderVec3> Normals;    ///< unit; empty: flat normals are not made, (0,0,1) is used
    TArray<FRenderVec2> UV[4];      ///< up to four texture coordinate channels; empty: zero
    TArray<FRenderColor> Colors;    ///< per-vertex linear colour; empty: white
    bool bVisible = true;

    int32 NumTriangles() const { return int32(Triangles.size() / 3); }
    /// True when every stream is empty or matches the position count and every index is in range.
    bool IsConsistent() const;
};

/// A room a mesh's piece walls in together with the pieces placed beside it (the mesh's local
/// frame, cm): seen from a camera inside Inside, nothing lying wholly outside it can show except
/// through one of the Openings, boxes through its walls (a doorway and its frame), so the
/// renderer leaves the rest out. Only true while those pieces are all drawn; the content that
/// declares a room builds them together.
struct FRenderRoom
{
    FRenderVec3 InsideMin, InsideMax;
    struct FOpening
    {
        FRenderVec3 Min, Max;
    };
    TArray<FOpening> Openings;
};

/// A mesh: a list of sections. Share it between primitives with TSharedPtr; call MarkChanged
/// after editing sections so the renderer uploads it again.
class FRenderMesh
{
public:
    FRenderMesh();

    TArray<FRenderMeshSection> Sections;
    /// The room this mesh's piece walls in, if any.
    TSharedPtr<const FRenderRoom> Room;
    /// The surface encloses its inside (or hides every opening inside itself or underground),
    /// each triangle's corners turning counter-clockwise about its outward normal by the
    /// right-hand rule, as the content kits build them: no face turned from the viewer can ever
    /// be seen, and the renderer leaves those out before their pixels, whatever the material's
    /// sides. Off: a two-sided material draws both faces.
    bool bClosed = false;

    /// Process-unique id, fixed for the mesh's life.
    uint64 GetId() const { return Id; }
    /// Bumped by MarkChanged; the renderer re-uploads when it differs from what it holds.
    uint64 GetRevision() const { return Revision; }
    void MarkChanged();

    /// Replaces (or adds) section Index, growing the list with empty sections as needed.
    void SetSection(int32 Index, FRenderMeshSection Section);
    void ClearSections();

    /// Local bounds of all sections (Min > Max when empty).
    void GetLocalBounds(FRenderVec3& OutMin, FRenderVec3& OutMax) const;
    /// The same bounds, worked out once per revision (the renderer asks every frame of every
    /// mesh in the scene, most of them to cull it).
    void GetRevisionBounds(FRenderVec3& OutMin, FRenderVec3& OutMax) const;
    int32 NumTriangles() const;

private:
    uint64 Id;
    uint64 Revision = 1;
    mutable uint64 BoundsRevision = 0;
    mutable FRenderVec3 BoundsMin, BoundsMax;
};
