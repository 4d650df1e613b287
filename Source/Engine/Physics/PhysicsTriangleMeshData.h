#pragma once
// The library side of a cooked triangle mesh and the unit conversion the scene uses inside.
// Private to the physics sources: include only from Engine/Physics/*.cpp.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

namespace PhysicsUnits
{
/// The simulation runs in metres (its tolerances are tuned for bodies of about a metre).
inline constexpr double CmToM = 0.01;
inline constexpr double MToCm = 100.0;
} // namespace PhysicsUnits

class FPhysicsTriangleMeshData
{
public:
    ~FPhysicsTriangleMeshData();
    /// Builds the shape over Vertices and the indices, which must not change afterwards.
    void Finish();
    int32 GetNumTriangles() const
    {
        if (Part)
        {
            int32 Triangles = Part->GetNumTriangles() * static_cast<int32>(Copies.size());
            for (const TSharedPtr<FPhysicsTriangleMesh>& Flat : FlatCopies)
            {
                Triangles += Flat->GetNumTriangles();
            }
            return Triangles;
        }
        return static_cast<int32>((ShortIndices.empty() ? Indices.size() : ShortIndices.size()) / 3);
    }
    /// What the scene collides with: the tree over the triangles, or the placed copies.
    btCollisionShape* GetShape() const
    {
        return Placed ? static_cast<btCollisionShape*>(Placed.get()) : static_cast<btCollisionShape*>(Shape.get());
    }

    /// Metres, three floats a vertex.
    TArray<float> Vertices;
    /// Three corners a triangle: ShortIndices when every vertex index fits in 16 bits, else Indices.
    TArray<int32> Indices;
    TArray<uint16> ShortIndices;
    FBox Bounds;
    btIndexedMesh IndexedMesh;
    TUniquePtr<btTriangleIndexVertexArray> MeshInterface;
    TUniquePtr<btBvhTriangleMeshShape> Shape;
    /// A collider of placed copies (FPhysicsTriangleMesh::BuildPlacedCopies): the part whose
    /// vertices, corners and tree every copy shares, each copy's scaled view of the part's tree,
    /// and the compound that places the copies; a copy flattened on an axis has its own
    /// triangles cooked (FlatCopies). The fields above stay empty then.
    TSharedPtr<const FPhysicsTriangleMesh> Part;
    TArray<TUniquePtr<btScaledBvhTriangleMeshShape>> Copies;
    TArray<TSharedPtr<FPhysicsTriangleMesh>> FlatCopies;
    TUniquePtr<btCompoundShape> Placed;
};
