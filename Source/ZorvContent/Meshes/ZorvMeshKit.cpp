/*
 * Turns simple shapes into positions, normals, colours and triangle indices appended to the
 * caller's render section, and wraps mesh and material builders as content registrations. Boxes,
 * beams, tubs and ladders come down to AddHexahedron and then AddQuad; domes and discs call
 * AddQuad directly, while a rod is built as an upright frustum in a scratch section and turned
 * into place. The shapes only append, offsetting their indices by the vertex count they find, so
 * one section can hold many of them in whatever order they are added. SectionAsset hands a fresh
 * section to a builder and makes it section 0 of a new mesh.
 */
#include "ZorvContent/Meshes/ZorvMeshKit.h"

#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
FRenderVec3 ToRender(const FVector& V)
{
    // The shape maths stays in double and is narrowed to float only here, on its way into the
    // section.
    return FRenderVec3{float(V.X), float(V.Y), float(V.Z)};
}

// One flat quad (a, b, c, d in order round its edge) facing away from Inside.
void AddQuad(FRenderMeshSection& S, const FVector& A, const FVector& B, const FVector& C, const FVector& D, const FVector& Inside,
             const FLinearColor& Color, TArray<int32>* VertexBones, int32 Bone)
{
    FVector N = FVector::CrossProduct(B - A, C - A);
    // The first three corners span no area when two of them coincide or all lie on one line, so
    // the normal is then taken from the other triangle, A, C, D.
    if (N.IsNearlyZero(1e-9))
    {
        N = FVector::CrossProduct(C - A, D - A);
    }
    N = N.GetSafeNormal();
    const FVector Mid = (A + B + C + D) * 0.25;
    // Callers need not care which way round they list the corners as far as the normal goes: if it
    // points towards Inside, it is reversed. Inside must therefore lie behind the face, not in its
    // plane.
    if (FVector::DotProduct(N, Mid - Inside) < 0.0)
    {
        N = -N;
    }
    // Taken before the corners are pushed, because the six indices below count from it.
    const uint32 Base = uint32(S.Positions.size());
    // The four corners are not shared with neighbouring quads, so each face keeps one flat normal
    // and edges stay hard; a box costs 24 vertices.
    for (const FVector* P : {&A, &B, &C, &D})
    {
        S.Positions.push_back(ToRender(*P));
        S.Normals.push_back(ToRender(N));
        S.Colors.push_back(FRenderColor{Color.R, Color.G, Color.B, Color.A});
        // One bone entry per vertex keeps this list parallel to Positions. Domes and discs pass
        // null, so adding one to a section whose bones are being tracked leaves the list short.
        if (VertexBones)
        {
            VertexBones->push_back(Bone);
        }
    }
    S.Triangles.insert(S.Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
}
} // namespace

// C holds the bottom four corners in order round the edge, then the top four in the same order, so
// that C[I + 4] stands over C[I]. The side faces are picked by these positions; another order
// would give crossed faces.
void ZorvMeshKit::AddHexahedron(FRenderMeshSection& S, const FVector (&C)[8], const FLinearColor& Color, TArray<int32>* VertexBones, int32 Bone)
{
    // The mean of the corners lies within any convex solid, which lets AddQuad turn all six
    // normals outwards even when the shape is tapered or slanted.
    FVector Inside = FVector::ZeroVector;
    for (const FVector& P : C)
    {
        Inside += P / 8.0;
    }
    AddQuad(S, C[0], C[1], C[2], C[3], Inside, Color, VertexBones, Bone); // bottom
    AddQuad(S, C[4], C[5], C[6], C[7], Inside, Color, VertexBones, Bone); // top
    AddQuad(S, C[0], C[1], C[5], C[4], Inside, Color, VertexBones, Bone); // -y
    AddQuad(S, C[1], C[2], C[6], C[5], Inside, Color, VertexBones, Bone); // +x
    AddQuad(S, C[2], C[3], C[7], C[6], Inside, Color, VertexBones, Bone); // +y
    AddQuad(S, C[3], C[0], C[4], C[7], Inside, Color, VertexBones, Bone); // -x
}

// The beam is square in section, 2 * Half across, with its end faces cut square at A and B.
void ZorvMeshKit::AddBeam(FRenderMeshSection& S, const FVector& A, const FVector& B, double Half, const FLinearColor& Color)
{
    const FVector D = (B - A).GetSafeNormal();
    // A cross product with z vanishes for an upright beam, so steep directions use x as the
    // reference instead. For a beam along +x, U comes out along y and V along z.
    const FVector Ref = std::fabs(D.Z) < 0.9 ? FVector(0, 0, 1) : FVector(1, 0, 0);
    const FVector U = FVector::CrossProduct(Ref, D).GetSafeNormal() * Half;
    const FVector V = FVector::CrossProduct(D, U.GetSafeNormal()) * Half;
    const FVector C[8] = {A - U - V, A + U - V, A + U + V, A - U + V, B - U - V, B + U - V, B + U + V, B - U + V};
    AddHexahedron(S, C, Color);
}

// The circle lies in the plane of U and V, which need to be perpendicular unit vectors for Radius
// to hold. The beams are chords: only their ends touch the circle. With radius 42 and 24 segments
// the middle of each beam runs about 41.6 from the centre.
void ZorvMeshKit::AddBeamRing(FRenderMeshSection& S, const FVector& Centre, const FVector& U, const FVector& V, double Radius, double Half,
                              int32 Segments, const FLinearColor& Color)
{
    const double Pi = 3.14159265358979;
    for (int32 I = 0; I < Segments; ++I)
    {
        const double A0 = 2.0 * Pi * I / Segments, A1 = 2.0 * Pi * (I + 1) / Segments;
        AddBeam(S, Centre + (U * std::cos(A0) + V * std::sin(A0)) * Radius, Centre + (U * std::cos(A1) + V * std::sin(A1)) * Radius, Half, Color);
    }
}

void ZorvMeshKit::AddBox(FRenderMeshSection& S, const FVector& Center, const FVector& E, const FLinearColor& Color, TArray<int32>* VertexBones,
                         int32 Bone)
{
    AddTaperedBox(S, Center, E, 1.f, Color, VertexBones, Bone);
}

// E is the half size at the bottom, and TopScale multiplies only x and y at the top. A half width
// of 13.5 with a scale of 2.2 opens to 29.7, which is how a funnel is made; a scale below 1
// narrows upwards.
void ZorvMeshKit::AddTaperedBox(FRenderMeshSection& S, const FVector& Center, const FVector& E, float TopScale, const FLinearColor& Color,
                                TArray<int32>* VertexBones, int32 Bone)
{
    const double T = TopScale;
    const FVector C[8] = {Center + FVector(-E.X, -E.Y, -E.Z),         Center + FVector(E.X, -E.Y, -E.Z),
                          Center + FVector(E.X, E.Y, -E.Z),           Center + FVector(-E.X, E.Y, -E.Z),
                          Center + FVector(-E.X * T, -E.Y * T, E.Z),  Center + FVector(E.X * T, -E.Y * T, E.Z),
                          Center + FVector(E.X * T, E.Y * T, E.Z),    Center + FVector(-E.X * T, E.Y * T, E.Z)};
    AddHexahedron(S, C, Color, VertexBones, Bone);
}

void ZorvMeshKit::AddDome(FRenderMeshSection& S, const FVector& Center, double Radius, double Height, double YScale, int32 Segments, int32 Rings,
                          const FLinearColor& Color)
{
    auto At = [&](int32 Ring, int32 Seg) {
        const double Phi = (double(Ring) / double(Rings)) * (UE_PI * 0.5);
        // The modulo brings the last segment back to exactly the same points as the first, so
        // rounding cannot open a seam. At the tip a quad's two upper corners meet, leaving in
        // effect a triangle.
        const double Theta = (double(Seg % Segments) / double(Segments)) * 2.0 * UE_PI;
        const double R = Radius * std::cos(Phi);
        return Center + FVector(R * std::cos(Theta), R * std::sin(Theta) * YScale, Height * std::sin(Phi));
    };
    const FVector Inside = Center + FVector(0, 0, Height * 0.3);
    for (int32 Ring = 0; Ring < Rings; ++Ring)
    {
        for (int32 Seg = 0; Seg < Segments; ++Seg)
        {
            AddQuad(S, At(Ring, Seg), At(Ring, Seg + 1), At(Ring + 1, Seg + 1), At(Ring + 1, Seg), Inside, Color, nullptr, 0);
        }
    }
}

void ZorvMeshKit::AddDisc(FRenderMeshSection& S, const FVector& Center, double Radius, double YScale, double Thickness, int32 Segments,
                          const FLinearColor& Color)
{
    // The disc is centred on Center in height too, half its thickness above and half below, unlike
    // the dome and frustum, which rise from Center.
    const FVector Up(0, 0, Thickness * 0.5);
    for (int32 Seg = 0; Seg < Segments; ++Seg)
    {
        const double A0 = double(Seg) / double(Segments) * 2.0 * UE_PI;
        const double A1 = double(Seg + 1) / double(Segments) * 2.0 * UE_PI;
        const FVector P0 = Center + FVector(Radius * std::cos(A0), Radius * std::sin(A0) * YScale, 0);
        const FVector P1 = Center + FVector(Radius * std::cos(A1), Radius * std::sin(A1) * YScale, 0);
        // Top, bottom and rim of one wedge.
        AddQuad(S, Center + Up, P0 + Up, P1 + Up, Center + Up, Center - Up * 4.0, Color, nullptr, 0);
        // Repeating the centre as the fourth corner makes the quad a single wedge. The Inside
        // point is set well beyond the opposite face, so the normal clearly points down.
        AddQuad(S, Center - Up, P1 - Up, P0 - Up, Center - Up, Center + Up * 4.0, Color, nullptr, 0);
        AddQuad(S, P0 - Up, P1 - Up, P1 + Up, P0 + Up, Center, Color, nullptr, 0);
    }
}

// Stands on Center and rises H along +z, from radius R0 to R1. Each of the N slices has its own
// side and cap vertices, so the sides are flat facets and the rims stay sharp.
void ZorvMeshKit::AddFrustum(FRenderMeshSection& L, const FVector& Center, double R0, double R1, double H, int32 N, const FLinearColor& C)
{
    const FRenderColor Col{C.R, C.G, C.B, C.A};
    // The side normal leans up when the shape narrows upwards and down when it widens: R0 = 2, R1
    // = 8, H = 10 gives -0.6. The floor on H avoids a division by zero.
    const double Slope = (R0 - R1) / std::max(H, 1e-3);
    auto Push = [&](const FVector& V, const FVector& Normal) {
        L.Positions.push_back(ToRender(V + Center));
        L.Normals.push_back(ToRender(Normal));
        L.Colors.push_back(Col);
    };
    for (int32 I = 0; I < N; ++I)
    {
        const double A0 = 2 * UE_DOUBLE_PI * I / N;
        const double A1 = 2 * UE_DOUBLE_PI * (I + 1) / N;
        const double Mid = (A0 + A1) * 0.5;
        const FVector Side = FVector(std::cos(Mid), std::sin(Mid), Slope).GetSafeNormal();
        const uint32 Base = uint32(L.Positions.size());
        Push(FVector(R0 * std::cos(A0), R0 * std::sin(A0), 0), Side);
        Push(FVector(R0 * std::cos(A1), R0 * std::sin(A1), 0), Side);
        Push(FVector(R1 * std::cos(A1), R1 * std::sin(A1), H), Side);
        Push(FVector(R1 * std::cos(A0), R1 * std::sin(A0), H), Side);
        L.Triangles.insert(L.Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
        for (int32 Cap = 0; Cap < 2; ++Cap)
        {
            const double Z = Cap == 0 ? 0.0 : H;
            const double Rad = Cap == 0 ? R0 : R1;
            // A radius of zero makes a point, which needs no cap.
            if (Rad <= 0.0)
            {
                continue;
            }
            const uint32 CB = uint32(L.Positions.size());
            const FVector Up(0, 0, Cap == 0 ? -1 : 1);
            Push(FVector(0, 0, Z), Up);
            Push(FVector(Rad * std::cos(A0), Rad * std::sin(A0), Z), Up);
            Push(FVector(Rad * std::cos(A1), Rad * std::sin(A1), Z), Up);
            if (Cap == 0)
            {
                // Swapping the last two corners makes the bottom triangle wind to match its
                // downward normal.
                L.Triangles.insert(L.Triangles.end(), {CB, CB + 2, CB + 1});
            }
            else
            {
                L.Triangles.insert(L.Triangles.end(), {CB, CB + 1, CB + 2});
            }
        }
    }
}

// Rotates about Local's origin first, then shifts by At; normals are only rotated. Local must be a
// different section from S, since S grows while Local is being read.
void ZorvMeshKit::AppendTransformed(FRenderMeshSection& S, const FRenderMeshSection& Local, const FQuat& Q, const FVector& At)
{
    const uint32 Base = uint32(S.Positions.size());
    for (size_t I = 0; I < Local.Positions.size(); ++I)
    {
        const FRenderVec3& P = Local.Positions[I];
        S.Positions.push_back(ToRender(Q.RotateVector(FVector(P.X, P.Y, P.Z)) + At));
        // Missing normals become straight up and missing colours white, so the vertex arrays gain
        // the same number of entries.
        const FRenderVec3 N = I < Local.Normals.size() ? Local.Normals[I] : FRenderVec3{0, 0, 1};
        S.Normals.push_back(ToRender(Q.RotateVector(FVector(N.X, N.Y, N.Z))));
        S.Colors.push_back(I < Local.Colors.size() ? Local.Colors[I] : FRenderColor{1, 1, 1, 1});
    }
    for (uint32 T : Local.Triangles)
    {
        S.Triangles.push_back(Base + T);
    }
}

// Make is kept inside the registration's callback and runs when that is called with a package and
// a name, not in this function.
FZorvContentRegistration ZorvMeshKit::MeshAsset(const char* Path, std::function<TSharedPtr<FRenderMesh>()> Make)
{
    return FZorvContentRegistration(Path, [Make = std::move(Make)](UObject* Package, FName Name) -> UObject* {
        return UStaticMesh::Create(Package, Name, Make());
    });
}

FZorvContentRegistration ZorvMeshKit::SectionAsset(const char* Path, std::function<void(FRenderMeshSection&)> Build)
{
    return MeshAsset(Path, [Build = std::move(Build)] {
        FRenderMeshSection S;
        Build(S);
        auto Mesh = std::make_shared<FRenderMesh>();
        Mesh->SetSection(0, std::move(S));
        return Mesh;
    });
}

FZorvContentRegistration ZorvMeshKit::MaterialAsset(const char* Path, EMaterialShader Shader, FRenderColor Color, float Roughness,
                                                    const char* Key, float Scalar, bool bScalarPerInstance)
{
    // Path and Key are copied into strings because the callback may run after the caller's
    // character pointers have gone.
    return FZorvContentRegistration(Path,
                                    [Path = FString(Path), Shader, Color, Roughness, Key = FString(Key ? Key : ""), Scalar,
                                     bScalarPerInstance](UObject* Package, FName Name) -> UObject*
                                    {
                                        auto Material = std::make_shared<FRenderMaterial>(Path, Shader);
                                        Material->SetVectorParameterValue("Color", Color);
                                        Material->SetScalarParameterValue("Roughness", Roughness);
                                        // Without a key there is no parameter to set, so Scalar
                                        // and bScalarPerInstance are both ignored.
                                        if (!Key.empty())
                                        {
                                            Material->SetScalarParameterValue(Key, Scalar);
                                            if (bScalarPerInstance)
                                            {
                                                Material->InstanceDataScalars.push_back({Key, 0});
                                            }
                                        }
                                        return UMaterialInterface::Create(Package, Name, std::move(Material));
                                    });
}

// The stiles stand on z = 0 at either side in y, and the rung length is set separately from their
// spacing.
void ZorvMeshKit::AddLadderFrame(FRenderMeshSection& S, const FLadderFrame& F, const FLinearColor& StileColor, const FLinearColor& RungColor)
{
    for (double Y : {-F.HalfSpan, F.HalfSpan})
    {
        AddBox(S, FVector(0, Y, 0.5 * F.Height), FVector(F.StileHalfX, F.StileHalfY, 0.5 * F.Height), StileColor);
    }
    // Pitch must be above zero or the loop cannot end. A rung level with the top is left out:
    // first rung 30, pitch 30 and height 120 give rungs at 30, 60 and 90.
    for (double Z = F.FirstRung; Z < F.Height; Z += F.Pitch)
    {
        AddBox(S, FVector(0, 0, Z), FVector(F.RungHalf, F.RungHalfLength, F.RungHalf), RungColor);
    }
}

// R0 is the radius at A and R1 at B. The frustum is built upright at the origin, then the rotation
// taking +z to the rod's direction is applied and its base moved to A.
void ZorvMeshKit::AddRod(FRenderMeshSection& S, const FVector& A, const FVector& B, double R0, double R1, const FLinearColor& C, int32 Segments)
{
    const FVector D = B - A;
    const double Length = D.Size();
    // Coincident ends give no direction, and the division by Length below would fail, so nothing
    // is added.
    if (Length <= 0.0)
    {
        return;
    }
    FRenderMeshSection L;
    AddFrustum(L, FVector::ZeroVector, R0, R1, Length, Segments, C);
    AppendTransformed(S, L, FQuat::FindBetweenNormals(FVector(0, 0, 1), D / Length), A);
}

void ZorvMeshKit::AddOpenTub(FRenderMeshSection& S, const FVector& Base, const FVector& Bottom, const FVector& Top, double Height, double Wall,
                             const FLinearColor& C)
{
    AddBox(S, Base + FVector(0, 0, 0.5 * Wall), FVector(Bottom.X, Bottom.Y, 0.5 * Wall), C);
    for (const double Side : {-1.0, 1.0})
    {
        // The long walls (across y), then the end walls (across x).
        const double Yb = Side * Bottom.Y, Yt = Side * Top.Y, Yw = Side * Wall;
        // Taking min and max keeps the corners running from low y to high y on both sides, as
        // AddHexahedron's order expects. For a half width of 5 and a wall of 0.6 the bottom spans
        // -5 to -4.4 on one side and 4.4 to 5 on the other.
        const FVector LongWall[8] = {
            Base + FVector(-Bottom.X, std::min(Yb, Yb - Yw), 0), Base + FVector(Bottom.X, std::min(Yb, Yb - Yw), 0),
            Base + FVector(Bottom.X, std::max(Yb, Yb - Yw), 0),  Base + FVector(-Bottom.X, std::max(Yb, Yb - Yw), 0),
            Base + FVector(-Top.X, std::min(Yt, Yt - Yw), Height), Base + FVector(Top.X, std::min(Yt, Yt - Yw), Height),
            Base + FVector(Top.X, std::max(Yt, Yt - Yw), Height),  Base + FVector(-Top.X, std::max(Yt, Yt - Yw), Height)};
        AddHexahedron(S, LongWall, C);
        const double Xb = Side * Bottom.X, Xt = Side * Top.X, Xw = Side * Wall;
        // The end walls run the full width in y and so overlap the long walls at the corners,
        // leaving no gap there.
        const FVector EndWall[8] = {
            Base + FVector(std::min(Xb, Xb - Xw), -Bottom.Y, 0), Base + FVector(std::max(Xb, Xb - Xw), -Bottom.Y, 0),
            Base + FVector(std::max(Xb, Xb - Xw), Bottom.Y, 0),  Base + FVector(std::min(Xb, Xb - Xw), Bottom.Y, 0),
            Base + FVector(std::min(Xt, Xt - Xw), -Top.Y, Height), Base + FVector(std::max(Xt, Xt - Xw), -Top.Y, Height),
            Base + FVector(std::max(Xt, Xt - Xw), Top.Y, Height),  Base + FVector(std::min(Xt, Xt - Xw), Top.Y, Height)};
        AddHexahedron(S, EndWall, C);
    }
}
