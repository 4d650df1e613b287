#pragma once
// From the engine's double-precision math types to the renderer's float ones, at the point
// where world data becomes frame data (components filling FRenderScene).

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Render/RenderScene.h"

namespace RenderConvert
{
FRenderVec3 ToRender(const FVector& V);
FRenderVec3 ToRender(const FVector3f& V);
FRenderVec2 ToRender(const FVector2D& V);
FRenderColor ToRender(const FLinearColor& C);
/// Local-to-world matrix of a transform: scale, then rotation, then translation.
FRenderMatrix ToRender(const FTransform& T);
/// A camera at Location looking along Rotation (pitch and yaw; roll turns the up vector).
FRenderCamera MakeCamera(const FVector& Location, const FRotator& Rotation, float HorizontalFovDeg);
} // namespace RenderConvert
