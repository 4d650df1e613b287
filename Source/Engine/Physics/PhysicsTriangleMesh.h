#pragma once
// FPhysicsTriangleMesh: a cooked triangle-mesh collider (the ground of a terrain chunk, the
// collision of a procedural mesh section). Cooking builds the bounding-volume tree, about 1.7 us a
// triangle, so it is meant to run on a worker: Build touches no scene and may run on any thread.
// The finished mesh is handed to FPhysicsScene::SetBodyShape on the game thread, where the swap
// costs a few hundredths of a millisecond; until then the body keeps its old collider.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"

class FPhysicsTriangleMeshData;

class FPhysicsTriangleMesh
{
public:
    /// Cooks a mesh from positions (cm, in the body's local space) and triangle corner indices
    /// (three per triangle). Triangles with an index out of range or no area are dropped (with
    /// one warning per call); a trailing incomplete triangle is ignored. The triangles keep
    /// their order and exact corner positions; corners at equal positions share one vertex. Returns null when no
    /// triangle remains, which means "no collision here". Any thread.
    static TSharedPtr<FPhysicsTriangleMesh> Build(const TArray<FVector>& PositionsCm, const TArray<int32>& Indices);
    static TSharedPtr<FPhysicsTriangleMesh> Build(const TArray<FVector3f>& PositionsCm, const TArray<int32>& Indices);

    /// A collider made of copies of Part, each placed by one of Places (cm, in the body's local
    /// space): the same triangles as Build of the copies' gathered triangles would keep, but the
    /// copies share the part's vertices, corners and tree, so a copy costs a few hundred bytes
    /// instead of its triangles. A copy scaled to nothing on an axis keeps its own triangles,
    /// as Build keeps them. Null when no triangle remains or Part is null. Any thread.
    static TSharedPtr<FPhysicsTriangleMesh> BuildPlacedCopies(TSharedPtr<const FPhysicsTriangleMesh> Part, const TArray<FTransform>& Places);
    /// Wraps finished library data; used by Build.
    explicit FPhysicsTriangleMesh(TUniquePtr<FPhysicsTriangleMeshData> InData);
    ~FPhysicsTriangleMesh();
    FPhysicsTriangleMesh(const FPhysicsTriangleMesh&) = delete;
    FPhysicsTriangleMesh& operator=(const FPhysicsTriangleMesh&) = delete;

    int32 GetNumTriangles() const;
    /// Vertices the collider keeps: one for each distinct corner position its triangles use (a
    /// collider of placed copies counts the part's once a copy).
    int32 GetNumVertices() const;
    /// Bytes of the vertex and corner-index copy the collider keeps (the library's tree not
    /// counted): 12 a vertex, and 6 a triangle (12 when there are more than 65536 vertices). A
    /// collider of placed copies keeps only its flattened copies' own.
    int64 GetGeometryBytes() const;
    /// Local bounds, cm.
    FBox GetLocalBounds() const;

    /// The library's shape; for the physics scene only.
    FPhysicsTriangleMeshData& GetData() const { return *Data; }

private:
    TUniquePtr<FPhysicsTriangleMeshData> Data;
};
