/*
 * Bends a static mesh along one cubic Hermite span, with the mesh's X axis running along the curve
 * and Y and Z forming its cross-section. GetRenderMesh does this per vertex on the CPU, while
 * GetRenderInstances describes the bend as one instance carrying the curve's parameters and the
 * straight mesh's bounds. Each result is cached under its own dirty flag, so the setters raise
 * both.
 */
#include "Engine/Render/Components/SplineMeshComponent.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/RenderMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZCLASS_IMPL(USplineMeshComponent)

namespace
{
// At U 0 this is P0 and at U 1 it is P1; halfway it is half of each point plus T0/8 minus T1/8.
FVector Hermite(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double U)
{
    const double U2 = U * U, U3 = U2 * U;
    return P0 * (2 * U3 - 3 * U2 + 1) + T0 * (U3 - 2 * U2 + U) + P1 * (-2 * U3 + 3 * U2) + T1 * (U3 - U2);
}

// The derivative of Hermite in U, equal to T0 at the start and T1 at the end.
FVector HermiteSlope(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double U)
{
    return P0 * (6 * U * U - 6 * U) + T0 * (3 * U * U - 4 * U + 1) + P1 * (6 * U - 6 * U * U) + T1 * (3 * U * U - 2 * U);
}

FRenderVec3 ToRender(const FVector& V) { return {float(V.X), float(V.Y), float(V.Z)}; }
} // namespace

USplineMeshComponent::USplineMeshComponent() = default;

void USplineMeshComponent::SetStartAndEnd(const FVector& InStartPos, const FVector& InStartTangent, const FVector& InEndPos,
                                          const FVector& InEndTangent)
{
    StartPos = InStartPos;
    StartTangent = InStartTangent;
    EndPos = InEndPos;
    EndTangent = InEndTangent;
    bDirty = true;
    bInstanceDirty = true;
}

void USplineMeshComponent::SetSplineUpDir(const FVector& InUpDir)
{
    UpDir = InUpDir.GetSafeNormal(1e-8, FVector(0.0, 0.0, 1.0));
    bDirty = true;
    bInstanceDirty = true;
}

void USplineMeshComponent::SetCrossScale(const FVector2D& InScale)
{
    CrossScale = InScale;
    bDirty = true;
    bInstanceDirty = true;
}

FVector USplineMeshComponent::GetPointAt(double U) const { return Hermite(StartPos, StartTangent, EndPos, EndTangent, U); }

TSharedPtr<FRenderMesh> USplineMeshComponent::GetRenderMesh() const
{
    const TSharedPtr<FRenderMesh> Source = UStaticMeshComponent::GetRenderMesh();
    if (!Source)
    {
        return nullptr;
    }
    // Besides the setters' flag, the pointer catches a swapped mesh and the revision one edited in
    // place. Moving the component doesn't matter, as the bent vertices are in component space.
    if (Bent && !bDirty && BentFrom == Source.get() && BentRevision == Source->GetRevision())
    {
        return Bent;
    }
    // The mesh's X extent runs from the span's start (U = 0) to its end (U = 1).
    float MinX = std::numeric_limits<float>::max(), MaxX = -std::numeric_limits<float>::max();
    for (const FRenderMeshSection& Section : Source->Sections)
    {
        for (const FRenderVec3& P : Section.Positions)
        {
            MinX = std::min(MinX, P.X);
            MaxX = std::max(MaxX, P.X);
        }
    }
    // The floor keeps the division below valid for a mesh that is flat along X.
    const float SpanX = std::max(MaxX - MinX, 1e-3f);
    if (!Bent)
    {
        Bent = std::make_shared<FRenderMesh>();
    }
    Bent->Sections = Source->Sections;
    for (FRenderMeshSection& Section : Bent->Sections)
    {
        for (size_t I = 0; I < Section.Positions.size(); ++I)
        {
            const FRenderVec3 P = Section.Positions[I];
            // For a mesh reaching from X -50 to 50, a vertex at 0 gets U 0.5.
            const double U = std::clamp(double(P.X - MinX) / SpanX, 0.0, 1.0);
            const FVector Forward = HermiteSlope(StartPos, StartTangent, EndPos, EndTangent, U).GetSafeNormal(1e-8, FVector(1.0, 0.0, 0.0));
            // With the curve along X and UpDir along Z, Right is Y and Up is Z. Where the curve
            // runs parallel to UpDir the cross product vanishes and Right falls back to +Y.
            FVector Right = FVector::CrossProduct(UpDir, Forward).GetSafeNormal(1e-8, FVector(0.0, 1.0, 0.0));
            const FVector Up = FVector::CrossProduct(Forward, Right);
            const FVector At = GetPointAt(U) + Right * (double(P.Y) * CrossScale.X) + Up * (double(P.Z) * CrossScale.Y);
            Section.Positions[I] = ToRender(At);
            if (I < Section.Normals.size())
            {
                const FRenderVec3 N = Section.Normals[I];
                // Normals divide by the scale that positions multiply by, which keeps them
                // perpendicular to a stretched cross-section; the floor avoids dividing by zero.
                const FVector Turned = Forward * double(N.X) + Right * (double(N.Y) / std::max(CrossScale.X, 1e-3)) +
                                       Up * (double(N.Z) / std::max(CrossScale.Y, 1e-3));
                Section.Normals[I] = ToRender(Turned.GetSafeNormal(1e-8, Up));
            }
        }
    }
    Bent->MarkChanged();
    BentFrom = Source.get();
    BentRevision = Source->GetRevision();
    bDirty = false;
    return Bent;
}

TSharedPtr<FRenderMesh> USplineMeshComponent::GetSourceRenderMesh() const { return UStaticMeshComponent::GetRenderMesh(); }

TSharedPtr<const TArray<FRenderInstance>> USplineMeshComponent::GetRenderInstances() const
{
    const TSharedPtr<FRenderMesh> Source = UStaticMeshComponent::GetRenderMesh();
    if (!Source)
    {
        return nullptr;
    }
    const FRenderMatrix Frame = RenderConvert::ToRender(GetComponentTransform());
    // The instance carries the world matrix, so moving the component also rebuilds it.
    if (Instance && !bInstanceDirty && InstanceFrom == Source.get() && InstanceRevision == Source->GetRevision() &&
        std::equal(std::begin(Frame.M), std::end(Frame.M), std::begin(InstanceFrame.M)))
    {
        return Instance;
    }
    FRenderVec3 Min, Max;
    Source->GetRevisionBounds(Min, Max);
    auto List = std::make_shared<TArray<FRenderInstance>>(1);
    FRenderInstance& Piece = List->front();
    Piece.LocalToWorld = Frame;
    Piece.SetBend(ToRender(StartPos), ToRender(StartTangent), ToRender(EndPos), ToRender(EndTangent), ToRender(UpDir), float(CrossScale.X),
                  float(CrossScale.Y), Min, Max);
    // Replaced by a new list, not edited, so a holder of the earlier one keeps consistent data.
    Instance = std::move(List);
    InstanceFrom = Source.get();
    InstanceRevision = Source->GetRevision();
    InstanceFrame = Frame;
    bInstanceDirty = false;
    return Instance;
}
