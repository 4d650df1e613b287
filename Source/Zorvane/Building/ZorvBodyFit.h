#pragma once
// Fitting a collision box to the mesh it stands for: the box takes the mesh's local bounds,
// scaled as the mesh component is, so a worker bumps into the piece where it is drawn.

#include "Engine/Core/Math/Vector.h"

class UBoxComponent;
class UStaticMeshComponent;

namespace ZorvBodyFit
{
/// Centres Box on Look's mesh bounds and gives it their half size times Look's relative scale
/// (at least 1 cm a side); without a mesh, a box of FallbackSizeCm at the origin.
void FitBoxToMesh(UBoxComponent& Box, const UStaticMeshComponent* Look, const FVector& FallbackSizeCm);
} // namespace ZorvBodyFit
