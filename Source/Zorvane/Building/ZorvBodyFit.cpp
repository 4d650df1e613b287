/*
 * Sizes a collision box from the bounds of the mesh on show, or from a fallback size when there is
 * no mesh or render data.
 */
#include "Zorvane/Building/ZorvBodyFit.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderMesh.h"

#include <algorithm>
#include <cmath>

namespace ZorvBodyFit
{
void FitBoxToMesh(UBoxComponent& Box, const UStaticMeshComponent* Look, const FVector& FallbackSizeCm)
{
    const UStaticMesh* Shown = Look ? Look->GetStaticMesh() : nullptr;
    const FVector Scale = Look ? Look->GetRelativeScale3D() : FVector::OneVector;
    if (!Shown || !Shown->GetRenderMesh())
    {
        Box.SetRelativeLocation(FVector::ZeroVector);
        // Extents are half sizes: a 100 cm fallback gives 50.
        Box.SetBoxExtent(FallbackSizeCm * 0.5);
        return;
    }
    FRenderVec3 Min, Max;
    Shown->GetRenderMesh()->GetLocalBounds(Min, Max);
    const FVector Lo(Min.X, Min.Y, Min.Z);
    const FVector Hi(Max.X, Max.Y, Max.Z);
    Box.SetRelativeLocation((Lo + Hi) * 0.5);
    const FVector Half = (Hi - Lo) * 0.5;
    // The absolute value keeps mirrored meshes positive: half size 40 at scale -0.5 gives 20. Flat
    // meshes still get an extent of 1.
    Box.SetBoxExtent(FVector(std::max(Half.X * std::abs(Scale.X), 1.0), std::max(Half.Y * std::abs(Scale.Y), 1.0),
                             std::max(Half.Z * std::abs(Scale.Z), 1.0)));
}
} // namespace ZorvBodyFit
