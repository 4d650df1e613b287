#pragma once
// USplineMeshComponent: a static mesh bent along one cubic Hermite span: the mesh's X extent is
// laid along the curve from (StartPos, StartTangent) to (EndPos, EndTangent), in the
// component's frame, with its Z axis kept toward the up direction and its Y and Z scaled by
// CrossScale. Laid lines (track, belts) draw one of these a span. The renderer bends the mesh
// itself, drawing all pieces of one mesh and material in one instanced call; the bent copy on
// the CPU is made only when asked for after a change. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderScene.h"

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

    /// The static mesh bent along the span, on the CPU (what a renderer without the instanced
    /// bend would draw, and what tests measure).
    TSharedPtr<FRenderMesh> GetRenderMesh() const override;
    /// The static mesh unbent, as the instanced draw bends it on the GPU.
    TSharedPtr<FRenderMesh> GetSourceRenderMesh() const;
    /// This piece as one bent copy of the static mesh: the renderer draws every piece of one mesh
    /// and material in one call, bending each along its own span (the same bend as
    /// GetRenderMesh). Remade only after the span, the mesh or the component's place changes.
    TSharedPtr<const TArray<FRenderInstance>> GetRenderInstances() const;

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
    mutable TSharedPtr<const TArray<FRenderInstance>> Instance;
    mutable const FRenderMesh* InstanceFrom = nullptr;
    mutable uint64 InstanceRevision = 0;
    mutable FRenderMatrix InstanceFrame;
    mutable bool bInstanceDirty = true;
};
