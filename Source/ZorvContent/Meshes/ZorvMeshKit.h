#pragma once
// Small solids for the content builders: boxes, tapered boxes and rings of quads, written
// into a mesh section with flat normals and a vertex colour, optionally bound to a bone.
// Deterministic: the same calls give the same mesh on every machine.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Render/RenderMaterial.h"
#include "Engine/Render/RenderMesh.h"
#include "ZorvContent/ZorvContentModule.h"

#include <functional>

namespace ZorvMeshKit
{
/// One convex six-sided solid from its eight corners, ordered bottom (z-) face first:
/// (-x-y, +x-y, +x+y, -x+y) then the top face in the same order.
void AddHexahedron(FRenderMeshSection& Section, const FVector (&Corners)[8], const FLinearColor& Color, TArray<int32>* VertexBones = nullptr,
                   int32 Bone = 0);
/// An axis-aligned box around Center with half extents Extent.
void AddBox(FRenderMeshSection& Section, const FVector& Center, const FVector& Extent, const FLinearColor& Color,
            TArray<int32>* VertexBones = nullptr, int32 Bone = 0);
/// A box whose top face is scaled by TopScale (x and y) about the centre line: limbs that taper.
void AddTaperedBox(FRenderMeshSection& Section, const FVector& Center, const FVector& Extent, float TopScale, const FLinearColor& Color,
                   TArray<int32>* VertexBones = nullptr, int32 Bone = 0);
/// A dome: Rings rings of Segments quads from a base circle of Radius at BaseZ up to a cap,
/// Height high, squashed by YScale along y. Closed at the top.
void AddDome(FRenderMeshSection& Section, const FVector& Center, double Radius, double Height, double YScale, int32 Segments, int32 Rings,
             const FLinearColor& Color);
/// A flat disc of Segments sides (both faces) at Center, Radius by Radius x YScale, Thickness tall.
void AddDisc(FRenderMeshSection& Section, const FVector& Center, double Radius, double YScale, double Thickness, int32 Segments,
             const FLinearColor& Color);
/// A frustum along z from radius R0 at Center to R1 at Center + Height (R1 0: a cone), with caps.
void AddFrustum(FRenderMeshSection& Section, const FVector& Center, double R0, double R1, double Height, int32 Segments,
                const FLinearColor& Color);
/// A square beam Half cm thick from A to B.
void AddBeam(FRenderMeshSection& Section, const FVector& A, const FVector& B, double Half, const FLinearColor& Color);
/// A round bar of Segments sides from A to B, radius R0 at A and R1 at B, capped; nothing when
/// A and B meet.
void AddRod(FRenderMeshSection& Section, const FVector& A, const FVector& B, double R0, double R1, const FLinearColor& Color,
            int32 Segments = 10);
/// An open tub standing on its floor at Base: the floor Bottom (half x, half y) wide, the walls
/// flaring out to Top (half x, half y) at Height, Wall thick.
void AddOpenTub(FRenderMeshSection& Section, const FVector& Base, const FVector& Bottom, const FVector& Top, double Height, double Wall,
                const FLinearColor& Color);
/// A ring of Segments beams round Centre in the plane of the unit axes U and V, Radius across.
void AddBeamRing(FRenderMeshSection& Section, const FVector& Centre, const FVector& U, const FVector& V, double Radius, double Half,
                 int32 Segments, const FLinearColor& Color);
/// Registers the static mesh asset at Path, built by Make the first time it is loaded.
FZorvContentRegistration MeshAsset(const char* Path, std::function<TSharedPtr<FRenderMesh>()> Make);
/// The same for a mesh of one section that Build fills.
FZorvContentRegistration SectionAsset(const char* Path, std::function<void(FRenderMeshSection&)> Build);
/// Registers the material asset at Path: its shader, "Color" and "Roughness", and when Key is
/// given that scalar ("EmissiveScale", "Opacity") set to Scalar; with bScalarPerInstance each
/// instance scales it by its own first custom float.
FZorvContentRegistration MaterialAsset(const char* Path, EMaterialShader Shader, FRenderColor Color, float Roughness,
                                       const char* Key = nullptr, float Scalar = 0.f, bool bScalarPerInstance = false);

/// A straight ladder standing on its origin, across y: two stiles either side of y = 0 and
/// rungs from FirstRung up every Pitch cm. The defaults are the aluminium ladder's frame, which
/// the ladder actor's climbing volume is sized for; other ladder kinds keep its spacing.
struct FLadderFrame
{
    double HalfSpan = 22.0;       ///< y of each stile's centre line
    double Height = 300.0;
    double StileHalfX = 3.0;      ///< a stile's half depth (x) and half width (y)
    double StileHalfY = 2.0;
    double RungHalf = 1.8;        ///< a rung's half thickness (x and z)
    double RungHalfLength = 20.0;
    double FirstRung = 25.0;
    double Pitch = 30.0;
};
void AddLadderFrame(FRenderMeshSection& Section, const FLadderFrame& Frame, const FLinearColor& StileColor, const FLinearColor& RungColor);
/// Appends Source to Section turned by Rotation about the origin, then moved by Offset.
void AppendTransformed(FRenderMeshSection& Section, const FRenderMeshSection& Source, const FQuat& Rotation, const FVector& Offset);
} // namespace ZorvMeshKit
