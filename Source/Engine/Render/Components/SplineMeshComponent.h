#pragma once
// USplineMeshComponent: a static mesh bent along one cubic Hermite span: the mesh's X extent is
// laid along the curve from (StartPos, StartTangent) to (EndPos, EndTangent), in the
// component's frame, with its Z axis kept toward the up direction and its Y and Z scaled by
// CrossScale. Laid lines (track, belts) draw one of these a span. The bent copy is made when
// the renderer asks for it after a change. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Render/Components/StaticMeshComponent.h"

class USplineMeshComponent : public UStaticMeshComponent
{
    ZCLASS(USplineMeshComponent, UStaticMeshComponent, Engine)
public:
    USplineMeshComponent();

    void SetStartAndEnd(const FVector& InStartPos, const FVector& InStartTangent, const FVector& InEndPos, const FVector& InEndTangent);
    void SetSplineUpDir(const FVector& InUpDir);
    void SetCrossScale(const FVector2D& InScale);
    const FVector& GetStartPosition() const { return StartPos; }
    const FVector& GetEndPosition() const { return EndPos; }
    /// The curve's point at U (0 ... 1) in the component's frame.
    FVector GetPointAt(double U) const;

    /// The static mesh bent along the span.
    TSharedPtr<FRenderMesh> GetRenderMesh() const override;

private:
    FVector StartPos = FVector::ZeroVector;
    FVector StartTangent = FVector(100.0, 0.0, 0.0);
    FVector EndPos = FVector(100.0, 0.0, 0.0);
    FVector EndTangent = FVector(100.0, 0.0, 0.0);
    FVector UpDir = FVector(0.0, 0.0, 1.0);
    FVector2D CrossScale = FVector2D(1.0, 1.0);
    mutable TSharedPtr<FRenderMesh> Bent;
    mutable const FRenderMesh* BentFrom = nullptr;
    mutable uint64 BentRevision = 0;
    mutable bool bDirty = true;
};
