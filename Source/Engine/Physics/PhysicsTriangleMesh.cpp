#include "Engine/Physics/PhysicsTriangleMesh.h"

#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsTriangleMeshData.h"

namespace
{
template <typename VectorType>
TSharedPtr<FPhysicsTriangleMesh> BuildFrom(const TArray<VectorType>& Positions, const TArray<int32>& Indices,
                                           TUniquePtr<FPhysicsTriangleMeshData> (*Make)())
{
    auto Data = Make();
    const int32 NumVerts = static_cast<int32>(Positions.size());
    Data->Vertices.reserve(Positions.size() * 3);
    for (const VectorType& P : Positions)
    {
        Data->Vertices.push_back(static_cast<float>(P.X * PhysicsUnits::CmToM));
        Data->Vertices.push_back(static_cast<float>(P.Y * PhysicsUnits::CmToM));
        Data->Vertices.push_back(static_cast<float>(P.Z * PhysicsUnits::CmToM));
        Data->Bounds += FVector(P.X, P.Y, P.Z);
    }
    int32 Dropped = 0;
    Data->Indices.reserve(Indices.size());
    const size_t NumCorners = Indices.size() - Indices.size() % 3;
    for (size_t i = 0; i < NumCorners; i += 3)
    {
        const int32 A = Indices[i], B = Indices[i + 1], C = Indices[i + 2];
        if (A < 0 || B < 0 || C < 0 || A >= NumVerts || B >= NumVerts || C >= NumVerts)
        {
            ++Dropped;
            continue;
        }
        const FVector PA(Positions[A].X, Positions[A].Y, Positions[A].Z);
        const FVector PB(Positions[B].X, Positions[B].Y, Positions[B].Z);
        const FVector PC(Positions[C].X, Positions[C].Y, Positions[C].Z);
        // Slivers of no area give the solver no normal to push along; skipping them is safe.
        if (((PB - PA) ^ (PC - PA)).SizeSquared() < 1e-8)
        {
            continue;
        }
        Data->Indices.push_back(A);
        Data->Indices.push_back(B);
        Data->Indices.push_back(C);
    }
    if (Dropped > 0)
    {
        UE_LOG(LogPhysics, Warning, "Triangle mesh collider: dropped %d triangles with a corner index out of range (%d vertices).",
               Dropped, NumVerts);
    }
    if (Data->Indices.empty())
    {
        return nullptr;
    }
    Data->Finish();
    return std::make_shared<FPhysicsTriangleMesh>(std::move(Data));
}

TUniquePtr<FPhysicsTriangleMeshData> MakeData()
{
    return std::make_unique<FPhysicsTriangleMeshData>();
}
} // namespace

void FPhysicsTriangleMeshData::Finish()
{
    IndexedMesh.m_numTriangles = static_cast<int>(Indices.size() / 3);
    IndexedMesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(Indices.data());
    IndexedMesh.m_triangleIndexStride = 3 * sizeof(int32);
    IndexedMesh.m_numVertices = static_cast<int>(Vertices.size() / 3);
    IndexedMesh.m_vertexBase = reinterpret_cast<const unsigned char*>(Vertices.data());
    IndexedMesh.m_vertexStride = 3 * sizeof(float);
    IndexedMesh.m_indexType = PHY_INTEGER;
    IndexedMesh.m_vertexType = PHY_FLOAT;
    MeshInterface = std::make_unique<btTriangleIndexVertexArray>();
    MeshInterface->addIndexedMesh(IndexedMesh, PHY_INTEGER);
    Shape = std::make_unique<btBvhTriangleMeshShape>(MeshInterface.get(), true, true);
}

FPhysicsTriangleMeshData::~FPhysicsTriangleMeshData() = default;

TSharedPtr<FPhysicsTriangleMesh> FPhysicsTriangleMesh::Build(const TArray<FVector>& PositionsCm, const TArray<int32>& Indices)
{
    return BuildFrom(PositionsCm, Indices, &MakeData);
}

TSharedPtr<FPhysicsTriangleMesh> FPhysicsTriangleMesh::Build(const TArray<FVector3f>& PositionsCm, const TArray<int32>& Indices)
{
    return BuildFrom(PositionsCm, Indices, &MakeData);
}

FPhysicsTriangleMesh::FPhysicsTriangleMesh(TUniquePtr<FPhysicsTriangleMeshData> InData) : Data(std::move(InData)) {}

FPhysicsTriangleMesh::~FPhysicsTriangleMesh() = default;

int32 FPhysicsTriangleMesh::GetNumTriangles() const
{
    return static_cast<int32>(Data->Indices.size() / 3);
}

FBox FPhysicsTriangleMesh::GetLocalBounds() const
{
    return Data->Bounds;
}
