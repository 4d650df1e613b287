#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "PhysicsTestMeshes.h"

#include <gtest/gtest.h>

namespace
{
FPhysicsBodyHandle AddStaticMesh(FPhysicsScene& Scene, TSharedPtr<FPhysicsTriangleMesh> Mesh)
{
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(std::move(Mesh));
    EXPECT_TRUE(FCollisionProfile::Get().GetProfileSettings(FName("BlockAll"), D.Collision));
    D.bStatic = true;
    D.Owner.ActorId = 1;
    return Scene.CreateBody(D);
}

// Z of the first hit straight down through (X, Y), or -1e9 for none.
double HitZ(FPhysicsScene& Scene, double X, double Y)
{
    FPhysicsHit Hit;
    if (!Scene.LineTraceSingleByChannel(Hit, FVector(X, Y, 500), FVector(X, Y, -500), ECC_WorldStatic,
                                        FCollisionQueryParams(FName("Probe"), false, 0)))
    {
        return -1e9;
    }
    return Hit.ImpactPoint.Z;
}
} // namespace

TEST(PhysicsTriangleMesh, CornersAtOnePlaceShareAVertexAndUnusedVerticesAreLeftOut)
{
    struct FCase
    {
        const char* Name;
        TArray<FVector> Positions;
        TArray<int32> Indices;
        int32 Vertices;
        int64 Bytes;
    };
    const FVector A(0, 0, 0), B(100, 0, 0), C(100, 100, 0), D(0, 100, 0);
    const FCase Cases[] = {
        // A square as two flat faces, a vertex a corner, with one vertex nothing uses: 4 kept.
        {"flat faces", {A, B, C, A, C, D, FVector(900, 900, 900)}, {0, 1, 2, 3, 4, 5}, 4, 4 * 12 + 2 * 6},
        // Already shared corners stay as they are.
        {"shared", {A, B, C, D}, {0, 1, 2, 0, 2, 3}, 4, 4 * 12 + 2 * 6},
        // 1 mm apart is another vertex.
        {"near", {A, B, C, FVector(0.1, 0, 0), C, D}, {0, 1, 2, 3, 4, 5}, 5, 5 * 12 + 2 * 6},
        // A sliver's corners are not kept for it.
        {"sliver", {A, B, C, FVector(50, 50, 0)}, {0, 1, 2, 0, 3, 2}, 3, 3 * 12 + 1 * 6},
    };
    for (const FCase& Case : Cases)
    {
        const TSharedPtr<FPhysicsTriangleMesh> Mesh = FPhysicsTriangleMesh::Build(Case.Positions, Case.Indices);
        ASSERT_TRUE(Mesh != nullptr) << Case.Name;
        EXPECT_EQ(Mesh->GetNumVertices(), Case.Vertices) << Case.Name;
        EXPECT_EQ(Mesh->GetGeometryBytes(), Case.Bytes) << Case.Name;
    }

    // The flat-faced square still answers at both faces; the unused far vertex does not count
    // in the collision but still bounds the mesh as before.
    FPhysicsScene Scene;
    const FCase& Flat = Cases[0];
    const TSharedPtr<FPhysicsTriangleMesh> Mesh = FPhysicsTriangleMesh::Build(Flat.Positions, Flat.Indices);
    EXPECT_EQ(Mesh->GetLocalBounds().Max.Z, 900.0);
    AddStaticMesh(Scene, Mesh);
    EXPECT_NEAR(HitZ(Scene, 75, 25), 0.0, 1e-3);
    EXPECT_NEAR(HitZ(Scene, 25, 75), 0.0, 1e-3);
    EXPECT_EQ(HitZ(Scene, 150, 50), -1e9);
}

TEST(PhysicsTriangleMesh, CornersPastSixteenBitsStillReachTheirVertices)
{
    // 255 cells a side is 65536 vertices (every index fits in 16 bits); 256 is 66049. The rows
    // at the far edge (the highest indices) stand 40 cm up from x = 240 cm on, so a wrong index
    // would put the far cell's ground at 0.
    struct FCase
    {
        int32 Cells;
        int64 Bytes;
    };
    for (const FCase& Case : {FCase{255, 65536 * 12 + 255 * 255 * 2 * 6}, FCase{256, 66049 * 12 + 256 * 256 * 2 * 12}})
    {
        const double Far = Case.Cells * 1.0;
        FTestGridMesh Grid = MakeGridMesh(Case.Cells, 1.0, FVector::ZeroVector,
                                          [Far](double X, double Y) { return X >= 240.0 && Y >= Far - 1.0 ? 40.0 : 0.0; });
        const TSharedPtr<FPhysicsTriangleMesh> Mesh = FPhysicsTriangleMesh::Build(Grid.Positions, Grid.Indices);
        ASSERT_TRUE(Mesh != nullptr);
        EXPECT_EQ(Mesh->GetNumVertices(), (Case.Cells + 1) * (Case.Cells + 1));
        EXPECT_EQ(Mesh->GetGeometryBytes(), Case.Bytes) << Case.Cells;
        FPhysicsScene Scene;
        AddStaticMesh(Scene, Mesh);
        EXPECT_NEAR(HitZ(Scene, 245.5, Far - 0.5), 40.0, 1e-3) << Case.Cells;
        EXPECT_NEAR(HitZ(Scene, 10.5, Far - 0.5), 0.0, 1e-3) << Case.Cells;
        EXPECT_NEAR(HitZ(Scene, 245.5, 10.5), 0.0, 1e-3) << Case.Cells;
    }
}
