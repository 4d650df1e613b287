/*
 * Holds the renderer's float matrices to the engine's rotator and transform types, which serve as
 * the reference, both when converted and when built from the same parts. The inverse and the
 * camera's view-projection are then checked against values worked out by hand.
 */
#include "Engine/Render/RenderConversions.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const FRenderVec3& A, const FVector& B, float Tolerance = 1e-3f)
{
    EXPECT_NEAR(A.X, B.X, Tolerance);
    EXPECT_NEAR(A.Y, B.Y, Tolerance);
    EXPECT_NEAR(A.Z, B.Z, Tolerance);
}
} // namespace

TEST(RenderMath, RotationAndTransformsAgreeWithTheEngineTypes)
{
    // Single-axis turns come before mixed ones: a wrong sign shows in the first kind, a wrong
    // order of turns only in the second.
    const FRotator Rotations[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {-20, 135, 10}, {80, -70, -35}};
    const FVector Point(120, -45, 33);
    for (const FRotator& R : Rotations)
    {
        const FRenderMatrix M = FRenderMatrix::Rotation(float(R.Pitch), float(R.Yaw), float(R.Roll));
        ExpectNear(M.TransformVector(RenderConvert::ToRender(Point)), R.RotateVector(Point));

        // The scale differs on each axis, so scaling after the rotation instead of before it would
        // give another point.
        const FTransform T(R, FVector(10, 20, -30), FVector(2, 0.5, 3));
        ExpectNear(RenderConvert::ToRender(T).TransformPoint(RenderConvert::ToRender(Point)), T.TransformPosition(Point));
        const FRenderMatrix Placed = FRenderMatrix::Transform({10, 20, -30}, float(R.Pitch), float(R.Yaw), float(R.Roll), {2, 0.5f, 3});
        ExpectNear(Placed.TransformPoint(RenderConvert::ToRender(Point)), T.TransformPosition(Point));
    }
}

TEST(RenderMath, InverseUndoesAndCameraLooksAlongItsRotation)
{
    const FRenderMatrix M = FRenderMatrix::Transform({5, -7, 9}, 10, 20, 30, {2, 3, 4});
    const FRenderVec3 P{1, 2, 3};
    const FRenderVec3 Back = M.Inverse().TransformPoint(M.TransformPoint(P));
    EXPECT_NEAR(Back.X, 1, 1e-4f);
    EXPECT_NEAR(Back.Y, 2, 1e-4f);
    EXPECT_NEAR(Back.Z, 3, 1e-4f);

    const FRenderCamera Camera = RenderConvert::MakeCamera(FVector(0, 0, 100), FRotator(0, 90, 0), 90);
    EXPECT_NEAR(Camera.Forward.Y, 1, 1e-5f);
    // A point straight ahead lands on the middle of the view; one to the camera's right lands right.
    const FRenderMatrix VP = FRenderMatrix::PerspectiveHorizontal(90, 16.0f / 9, 1, 1000) *
                             FRenderMatrix::LookAlong(Camera.Location, Camera.Forward, Camera.Up);
    const FRenderVec3 Ahead = VP.TransformPoint({0, 500, 100});
    EXPECT_NEAR(Ahead.X, 0, 1e-4f);
    EXPECT_NEAR(Ahead.Y, 0, 1e-4f);
    // With a 90 degree horizontal view the half-width 500 cm ahead is 500 cm, so 100 cm to the
    // side lands at about 100 / 500 = 0.2.
    EXPECT_GT(VP.TransformPoint({-100, 500, 100}).X, 0.1f) << "looking along +Y, -X is to the right";
}
