#pragma once
// The library side of a cooked triangle mesh and the unit conversion the scene uses inside.
// Private to the physics sources: include only from Engine/Physics/*.cpp.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box.h"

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
    /// Builds the shape over Vertices and Indices, which must not change afterwards.
    void Finish();

    /// Metres, three floats a vertex.
    TArray<float> Vertices;
    TArray<int32> Indices;
    FBox Bounds;
    btIndexedMesh IndexedMesh;
    TUniquePtr<btTriangleIndexVertexArray> MeshInterface;
    TUniquePtr<btBvhTriangleMeshShape> Shape;
};
