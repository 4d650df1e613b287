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

TEST(PhysicsTriangleMesh, PlacedCopiesAnswerAsTheirGatheredTrianglesAndShareThePartsGeometry)
{
    // A tilted square, placed turned, stretched, mirrored and once flattened to nothing.
    const TArray<FVector> PartPositions = {FVector(0, 0, 0), FVector(100, 0, 0), FVector(100, 100, 50), FVector(0, 100, 50)};
    const TArray<int32> PartIndices = {0, 1, 2, 0, 2, 3};
    const TArray<FTransform> Places = {
        FTransform(FVector(0, 0, 0)),
        FTransform(FQuat(FVector(0, 0, 1), double(UE_HALF_PI)), FVector(300, 0, 20), FVector(1, 1, 1)),
        FTransform(FQuat(FVector(1, 0, 0), 0.3), FVector(0, 300, -10), FVector(2, 0.5, 1.5)),
        FTransform(FQuat::Identity, FVector(300, 300, 0), FVector(1, 0, 1)),
        FTransform(FQuat::Identity, FVector(600, 600, 0), FVector(-1, 1, 1)),
    };
    TArray<FVector> Gathered;
    TArray<int32> GatheredIndices;
    for (const FTransform& Place : Places)
    {
        const int32 Base = int32(Gathered.size());
        for (const FVector& P : PartPositions)
        {
            Gathered.push_back(Place.TransformPosition(P));
        }
        for (const int32 Index : PartIndices)
        {
            GatheredIndices.push_back(Base + Index);
        }
    }
    const TSharedPtr<FPhysicsTriangleMesh> Merged = FPhysicsTriangleMesh::Build(Gathered, GatheredIndices);
    const TSharedPtr<const FPhysicsTriangleMesh> Part = FPhysicsTriangleMesh::Build(PartPositions, PartIndices);
    const TSharedPtr<FPhysicsTriangleMesh> Copies = FPhysicsTriangleMesh::BuildPlacedCopies(Part, Places);
    ASSERT_TRUE(Merged && Part && Copies);

    // The copy flattened in Y still stands as a wall, as its gathered triangles do.
    EXPECT_EQ(Merged->GetNumTriangles(), 10);
    EXPECT_EQ(Copies->GetNumTriangles(), 10);
    EXPECT_EQ(Copies->GetNumVertices(), 20);
    // The copies keep no geometry of their own but the flattened one's: the part's serves.
    EXPECT_EQ(Part->GetGeometryBytes(), 4 * 12 + 2 * 6);
    EXPECT_EQ(Copies->GetGeometryBytes(), Part->GetGeometryBytes());
    EXPECT_EQ(Merged->GetGeometryBytes(), 5 * Part->GetGeometryBytes());
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        EXPECT_NEAR(Copies->GetLocalBounds().Min[Axis], Merged->GetLocalBounds().Min[Axis], 1e-3) << Axis;
        EXPECT_NEAR(Copies->GetLocalBounds().Max[Axis], Merged->GetLocalBounds().Max[Axis], 1e-3) << Axis;
    }

    FPhysicsScene MergedScene, CopiesScene;
    AddStaticMesh(MergedScene, Merged);
    AddStaticMesh(CopiesScene, Copies);
    int32 Hits = 0;
    for (double X = -250; X <= 750; X += 23)
    {
        for (double Y = -150; Y <= 750; Y += 29)
        {
            const double Want = HitZ(MergedScene, X, Y);
            EXPECT_NEAR(HitZ(CopiesScene, X, Y), Want, 1e-2) << X << ", " << Y;
            Hits += Want > -1e8;
        }
    }
    EXPECT_GT(Hits, 40);

    // A ball swept down meets both at the same height.
    const FCollisionShape Ball = FCollisionShape::MakeSphere(10);
    for (const FVector& At : {FVector(50, 50, 300), FVector(250, 60, 300), FVector(100, 320, 300), FVector(550, 650, 300)})
    {
        FPhysicsHit MergedHit, CopiesHit;
        ASSERT_TRUE(MergedScene.SweepSingleByChannel(MergedHit, At, At - FVector(0, 0, 600), FQuat::Identity, ECC_WorldStatic, Ball));
        ASSERT_TRUE(CopiesScene.SweepSingleByChannel(CopiesHit, At, At - FVector(0, 0, 600), FQuat::Identity, ECC_WorldStatic, Ball));
        EXPECT_NEAR(CopiesHit.Location.Z, MergedHit.Location.Z, 1e-2) << At.X << ", " << At.Y;
    }
    // The wall of the flattened copy (y = 300, x 300 ... 400, z 0 ... 50) stops a ray along Y.
    for (FPhysicsScene* Scene : {&MergedScene, &CopiesScene})
    {
        FPhysicsHit WallHit;
        ASSERT_TRUE(Scene->LineTraceSingleByChannel(WallHit, FVector(350, 250, 25), FVector(350, 290, 25) + FVector(0, 60, 0),
                                                    ECC_WorldStatic, FCollisionQueryParams(FName("Probe"), false, 0)));
        EXPECT_NEAR(WallHit.ImpactPoint.Y, 300.0, 1e-2);
    }
    EXPECT_EQ(FPhysicsTriangleMesh::BuildPlacedCopies(Part, {}), nullptr);
    EXPECT_EQ(FPhysicsTriangleMesh::BuildPlacedCopies(nullptr, Places), nullptr);
}
