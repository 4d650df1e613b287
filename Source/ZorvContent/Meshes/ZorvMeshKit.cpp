#include "ZorvContent/Meshes/ZorvMeshKit.h"

#include <cmath>

namespace
{
FRenderVec3 ToRender(const FVector& V)
{
    return FRenderVec3{float(V.X), float(V.Y), float(V.Z)};
}

// One flat quad (a, b, c, d in order round its edge) facing away from Inside.
void AddQuad(FRenderMeshSection& S, const FVector& A, const FVector& B, const FVector& C, const FVector& D, const FVector& Inside,
             const FLinearColor& Color, TArray<int32>* VertexBones, int32 Bone)
{
    FVector N = FVector::CrossProduct(B - A, C - A);
    if (N.IsNearlyZero(1e-9))
    {
        N = FVector::CrossProduct(C - A, D - A);
    }
    N = N.GetSafeNormal();
    const FVector Mid = (A + B + C + D) * 0.25;
    if (FVector::DotProduct(N, Mid - Inside) < 0.0)
    {
        N = -N;
    }
    const uint32 Base = uint32(S.Positions.size());
    for (const FVector* P : {&A, &B, &C, &D})
    {
        S.Positions.push_back(ToRender(*P));
        S.Normals.push_back(ToRender(N));
        S.Colors.push_back(FRenderColor{Color.R, Color.G, Color.B, Color.A});
        if (VertexBones)
        {
            VertexBones->push_back(Bone);
        }
    }
    S.Triangles.insert(S.Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
}
} // namespace

void ZorvMeshKit::AddHexahedron(FRenderMeshSection& S, const FVector (&C)[8], const FLinearColor& Color, TArray<int32>* VertexBones, int32 Bone)
{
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

void ZorvMeshKit::AddBox(FRenderMeshSection& S, const FVector& Center, const FVector& E, const FLinearColor& Color, TArray<int32>* VertexBones,
                         int32 Bone)
{
    AddTaperedBox(S, Center, E, 1.f, Color, VertexBones, Bone);
}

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
    const FVector Up(0, 0, Thickness * 0.5);
    for (int32 Seg = 0; Seg < Segments; ++Seg)
    {
        const double A0 = double(Seg) / double(Segments) * 2.0 * UE_PI;
        const double A1 = double(Seg + 1) / double(Segments) * 2.0 * UE_PI;
        const FVector P0 = Center + FVector(Radius * std::cos(A0), Radius * std::sin(A0) * YScale, 0);
        const FVector P1 = Center + FVector(Radius * std::cos(A1), Radius * std::sin(A1) * YScale, 0);
        // Top, bottom and rim of one wedge.
        AddQuad(S, Center + Up, P0 + Up, P1 + Up, Center + Up, Center - Up * 4.0, Color, nullptr, 0);
        AddQuad(S, Center - Up, P1 - Up, P0 - Up, Center - Up, Center + Up * 4.0, Color, nullptr, 0);
        AddQuad(S, P0 - Up, P1 - Up, P1 + Up, P0 + Up, Center, Color, nullptr, 0);
    }
}
