#pragma once
// Terrain-like meshes for the physics tests and benchmarks: a grid of quads over a height
// function, two triangles a quad, wound so that faces point up.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"

struct FTestGridMesh
{
    TArray<FVector> Positions;
    TArray<int32> Indices;
};

/// Cells x Cells quads of CellCm, starting at Origin, heights from Height(x, y) (cm).
template <typename F>
FTestGridMesh MakeGridMesh(int32 Cells, double CellCm, const FVector& Origin, F&& Height)
{
    FTestGridMesh M;
    const int32 N = Cells + 1;
    for (int32 y = 0; y < N; ++y)
    {
        for (int32 x = 0; x < N; ++x)
        {
            const double Wx = Origin.X + x * CellCm, Wy = Origin.Y + y * CellCm;
            M.Positions.emplace_back(Wx, Wy, Origin.Z + Height(Wx, Wy));
        }
    }
    for (int32 y = 0; y < Cells; ++y)
    {
        for (int32 x = 0; x < Cells; ++x)
        {
            const int32 A = y * N + x, B = A + 1, C = A + N, D = C + 1;
            M.Indices.insert(M.Indices.end(), {A, B, D, A, D, C});
        }
    }
    return M;
}

inline TSharedPtr<FPhysicsTriangleMesh> BuildFlatGround(int32 Cells, double CellCm, const FVector& Origin)
{
    FTestGridMesh M = MakeGridMesh(Cells, CellCm, Origin, [](double, double) { return 0.0; });
    return FPhysicsTriangleMesh::Build(M.Positions, M.Indices);
}
