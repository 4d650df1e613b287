/*
 * Narrows double-precision values to float, component by component, and builds the two compound
 * results: a matrix from a transform, and a camera's direction vectors from its rotation. The
 * functions keep no state.
 */
#include "Engine/Render/RenderConversions.h"

namespace RenderConvert
{
FRenderVec3 ToRender(const FVector& V)
{
    return {float(V.X), float(V.Y), float(V.Z)};
}

FRenderVec3 ToRender(const FVector3f& V)
{
    return {V.X, V.Y, V.Z};
}

FRenderVec2 ToRender(const FVector2D& V)
{
    return {float(V.X), float(V.Y)};
}

FRenderColor ToRender(const FLinearColor& C)
{
    return {C.R, C.G, C.B, C.A};
}

FRenderMatrix ToRender(const FTransform& T)
{
    const FQuat& Q = T.GetRotation();
    const FVector& S = T.GetScale3D();
    // Each column is where a local axis lands after scaling and then rotating. With scale (2, 1,
    // 1) and a quarter turn carrying X onto Y, the first column is (0, 2, 0).
    const FVector Axes[3] = {Q.RotateVector(FVector(S.X, 0, 0)), Q.RotateVector(FVector(0, S.Y, 0)),
                             Q.RotateVector(FVector(0, 0, S.Z))};
    FRenderMatrix M;
    for (int32 Col = 0; Col < 3; ++Col)
    {
        M.At(0, Col) = float(Axes[Col].X);
        M.At(1, Col) = float(Axes[Col].Y);
        M.At(2, Col) = float(Axes[Col].Z);
    }
    const FVector& L = T.GetTranslation();
    // Translation fills the fourth column; the bottom row is never written and keeps the default
    // matrix's values.
    M.At(0, 3) = float(L.X);
    M.At(1, 3) = float(L.Y);
    M.At(2, 3) = float(L.Z);
    return M;
}

FRenderCamera MakeCamera(const FVector& Location, const FRotator& Rotation, float HorizontalFovDeg)
{
    const FRenderMatrix R = FRenderMatrix::Rotation(float(Rotation.Pitch), float(Rotation.Yaw), float(Rotation.Roll));
    FRenderCamera Camera;
    Camera.Location = ToRender(Location);
    Camera.Forward = R.TransformVector({1, 0, 0});
    Camera.Up = R.TransformVector({0, 0, 1});
    Camera.HorizontalFovDeg = HorizontalFovDeg;
    return Camera;
}
} // namespace RenderConvert
