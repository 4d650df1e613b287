/*
 * Builds one valid triangle and checks the section that comes out, then swaps one faulty stream at
 * a time into the same input and expects a refusal.
 */
#include "Engine/Render/MeshSectionBuilder.h"

#include <gtest/gtest.h>

TEST(MeshSectionBuilder, CopiesStreamsAndRefusesInconsistentData)
{
    const TArray<FVector> Positions = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    const TArray<FVector> Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const TArray<FVector2D> UV0 = {{0, 0}, {1, 0}, {0, 1}};
    const TArray<FVector2D> Short = {{0, 0}};
    const TArray<FColor> Colors = {FColor(255, 0, 0), FColor(0, 255, 0), FColor(0, 0, 255, 128)};
    const TArray<int32> Good = {0, 1, 2};
    // Three positions allow indices 0 to 2, so 3 is the first one past the end.
    const TArray<int32> OutOfRange = {0, 1, 3};
    const TArray<int32> Negative = {0, -1, 2};
    const TArray<int32> NotTriangles = {0, 1};

    FMeshSectionInput In;
    In.Positions = &Positions;
    In.Triangles = &Good;
    In.Normals = &Normals;
    In.UV[0] = &UV0;
    In.Colors = &Colors;
    FRenderMeshSection S;
    ASSERT_TRUE(FMeshSectionBuilder::Build(In, S, "Test"));
    EXPECT_TRUE(S.IsConsistent());
    EXPECT_EQ(S.NumTriangles(), 1);
    EXPECT_FLOAT_EQ(S.Positions[1].X, 100);
    EXPECT_FLOAT_EQ(S.UV[0][2].Y, 1);
    EXPECT_TRUE(S.UV[1].empty());
    EXPECT_FLOAT_EQ(S.Colors[2].B, 1);
    // Bytes become floats by dividing by 255, so an alpha of 128 gives about 0.502.
    EXPECT_NEAR(S.Colors[2].A, 128.0f / 255.0f, 1e-6f);

    struct FBad
    {
        const TArray<int32>* Triangles;
        const TArray<FVector2D>* UV1;
    };
    // The last case keeps the good indices, so only its single UV for three positions can cause
    // the refusal.
    for (const FBad& Bad : {FBad{&OutOfRange, nullptr}, FBad{&Negative, nullptr}, FBad{&NotTriangles, nullptr}, FBad{&Good, &Short}})
    {
        FMeshSectionInput B = In;
        B.Triangles = Bad.Triangles;
        B.UV[1] = Bad.UV1;
        EXPECT_FALSE(FMeshSectionBuilder::Build(B, S, "Test"));
        // On the first pass S still holds the good triangle, so a refusal must clear the output,
        // not merely leave it alone.
        EXPECT_TRUE(S.Positions.empty());
    }
}
