#include "Engine/Render/RenderScene.h"

FRenderCamera FRenderCamera::FromRotation(const FRenderVec3& Location, float PitchDeg, float YawDeg, float FovDeg)
{
    const FRenderMatrix R = FRenderMatrix::Rotation(PitchDeg, YawDeg, 0);
    FRenderCamera Camera;
    Camera.Location = Location;
    Camera.Forward = R.TransformVector({1, 0, 0});
    Camera.Up = R.TransformVector({0, 0, 1});
    Camera.HorizontalFovDeg = FovDeg;
    return Camera;
}
