/*
 * Turns a few shape parameters into flat-faced, coloured triangles appended to the caller's mesh
 * section. Each shape works out its corner points first and hands them three at a time to AddTri,
 * the one place here that writes to the section. Nothing is kept between calls, so several shapes
 * can go into one section in turn. Only AddLump draws on Jitter; the other shapes follow from
 * their arguments alone.
 */
#include "ZorvContent/Meshes/ZorvNatureKit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979;

FRenderVec3 R3(const FVector& V) { return FRenderVec3{float(V.X), float(V.Y), float(V.Z)}; }
FRenderColor RC(const FLinearColor& C) { return FRenderColor{C.R, C.G, C.B, C.A}; }

// One flat-shaded triangle.
void AddTri(FRenderMeshSection& S, const FVector& A, const FVector& B, const FVector& C, const FLinearColor& CA, const FLinearColor& CB,
            const FLinearColor& CC)
{
    // The order A, B, C decides which way the face looks, so every caller must keep its winding
    // consistent.
    FVector N = FVector::CrossProduct(B - A, C - A).GetSafeNormal();
    // A triangle without area has no direction of its own; pointing it up keeps a zero normal out
    // of the mesh.
    if (N.IsNearlyZero(1e-9))
    {
        N = FVector(0, 0, 1);
    }
    // Indices start from the vertices already present, which lets shapes share a section. Corners
    // are never shared between triangles, since each face needs its own normal.
    const uint32 Base = uint32(S.Positions.size());
    const FVector* P[3] = {&A, &B, &C};
    const FLinearColor* K[3] = {&CA, &CB, &CC};
    for (int32 I = 0; I < 3; ++I)
    {
        S.Positions.push_back(R3(*P[I]));
        S.Normals.push_back(R3(N));
        S.Colors.push_back(RC(*K[I]));
    }
    S.Triangles.insert(S.Triangles.end(), {Base, Base + 1, Base + 2});
}

FLinearColor Mix(const FLinearColor& A, const FLinearColor& B, float T)
{
    return FLinearColor(A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T, A.A + (B.A - A.A) * T);
}
} // namespace

namespace ZorvNatureKit
{
float Jitter(uint32 Seed, uint32 Index)
{
    // Unsigned arithmetic wraps by definition, so overflow here is part of the hash. Changing any
    // constant reshapes every lump.
    uint32 V = Seed * 0x9E3779B1u ^ (Index + 0x7F4A7C15u) * 0x85EBCA77u;
    V ^= V >> 16;
    V *= 0x7FEB352Du;
    V ^= V >> 15;
    V *= 0x846CA68Bu;
    V ^= V >> 16;
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216 and never rounds
    // up to 1.
    return float(V & 0xFFFFFFu) / 16777216.f;
}

void AddLump(FRenderMeshSection& S, const FVector& Center, const FVector& Radii, int32 Segments, int32 Rings, uint32 Seed, float Rough,
             const FLinearColor& Color, float FlatBelow, const FLinearColor* TopColor)
{
    Segments = std::max(Segments, 3);
    Rings = std::max(Rings, 2);
    // Corner grid: ring 0 is the bottom pole, ring Rings the top pole.
    TArray<FVector> Grid(size_t((Rings + 1) * Segments));
    TArray<FLinearColor> Shade(Grid.size());
    for (int32 R = 0; R <= Rings; ++R)
    {
        const double Phi = Pi * (double(R) / Rings - 0.5);
        for (int32 G = 0; G < Segments; ++G)
        {
            // Odd rings are turned by half a step, so corners stagger: with 8 segments they sit
            // 22.5 degrees round from those of even rings.
            const double Theta = 2.0 * Pi * (G + (R % 2) * 0.5) / Segments;
            const bool bPole = R == 0 || R == Rings;
            // All corners of a pole share one key, hence one push and one shade; with separate
            // keys the pole would split into points at different heights.
            const uint32 Key = bPole ? uint32(R * 1000) : uint32(R * Segments + G);
            const double Push = 1.0 + Rough * (2.0 * Jitter(Seed, Key) - 1.0);
            double Z = std::sin(Phi) * Push;
            // Only the height is clamped, x and y stay. With FlatBelow -0.5, a corner at -0.8
            // rises to -0.5, half the z radius below Center.
            Z = std::max(Z, double(FlatBelow));
            const double Ring = bPole ? 0.0 : std::cos(Phi) * Push;
            const FVector P(Center.X + Radii.X * Ring * std::cos(Theta), Center.Y + Radii.Y * Ring * std::sin(Theta), Center.Z + Radii.Z * Z);
            Grid[size_t(R * Segments + G)] = P;
            // Shifting the seed keeps brightness, 0.88 to 1.12, independent of the push.
            const float Light = 0.88f + 0.24f * Jitter(Seed + 17u, Key);
            const FLinearColor Base = TopColor ? Mix(Color, *TopColor, float(std::clamp(0.5 * (std::sin(Phi) + 1.0), 0.0, 1.0))) : Color;
            Shade[size_t(R * Segments + G)] = FLinearColor(Base.R * Light, Base.G * Light, Base.B * Light, Base.A);
        }
    }
    for (int32 R = 0; R < Rings; ++R)
    {
        for (int32 G = 0; G < Segments; ++G)
        {
            const size_t A = size_t(R * Segments + G), B = size_t(R * Segments + (G + 1) % Segments);
            const size_t C = size_t((R + 1) * Segments + G), D = size_t((R + 1) * Segments + (G + 1) % Segments);
            // Outward winding: bottom to top, counter-clockwise seen from outside.
            if (R > 0)
            {
                AddTri(S, Grid[A], Grid[B], Grid[D], Shade[A], Shade[B], Shade[D]);
            }
            // Each pole's ring meets one point: one fan of triangles there, not two.
            if (R + 1 < Rings)
            {
                AddTri(S, Grid[A], Grid[D], Grid[C], Shade[A], Shade[D], Shade[C]);
            }
        }
    }
}

void AddBlade(FRenderMeshSection& S, const FVector& Base, double Yaw, double Height, double Width, const FVector& Lean, const FLinearColor& Foot,
              const FLinearColor& Tip)
{
    // One tapering triangle: grass is drawn by the thousand, so a blade stays cheap.
    const FVector Side(std::cos(Yaw) * Width * 0.5, std::sin(Yaw) * Width * 0.5, 0.0);
    const FVector Top = Base + Lean + FVector(0, 0, Height);
    AddTri(S, Base - Side, Base + Side, Top, Foot, Foot, Tip);
}

void AddTube(FRenderMeshSection& S, const TArray<FVector>& Path, double Radius, double EndScale, int32 Segments, const FLinearColor& Color)
{
    // The taper below divides by the number of points less one, so a single point must not get
    // through.
    if (Path.size() < 2)
    {
        return;
    }
    Segments = std::max(Segments, 3);
    TArray<TArray<FVector>> Rings;
    for (size_t I = 0; I < Path.size(); ++I)
    {
        // An inner point takes its direction from both neighbours, so the ring there sits across
        // the bend; the end points use their single neighbour.
        const FVector Along = (Path[std::min(I + 1, Path.size() - 1)] - Path[I > 0 ? I - 1 : 0]).GetSafeNormal();
        FVector U = FVector::CrossProduct(Along, FVector(0, 0, 1));
        // Along a nearly vertical path the cross product with z vanishes, so the x axis stands in
        // for it.
        if (U.SizeSquared() < 1e-6)
        {
            U = FVector::CrossProduct(Along, FVector(1, 0, 0));
        }
        U = U.GetSafeNormal();
        const FVector V = FVector::CrossProduct(Along, U);
        // The taper goes by point index, not distance: three points with Radius 3 and EndScale 0.5
        // give radii 3, 2.25 and 1.5, however they are spaced.
        const double T = double(I) / double(Path.size() - 1);
        const double R = Radius * (1.0 + (EndScale - 1.0) * T);
        TArray<FVector> Ring;
        for (int32 G = 0; G < Segments; ++G)
        {
            const double A = 2.0 * Pi * G / Segments;
            Ring.push_back(Path[I] + U * (R * std::cos(A)) + V * (R * std::sin(A)));
        }
        Rings.push_back(std::move(Ring));
    }
    const FLinearColor Dark(Color.R * 0.85f, Color.G * 0.85f, Color.B * 0.85f, Color.A);
    for (size_t I = 0; I + 1 < Rings.size(); ++I)
    {
        for (int32 G = 0; G < Segments; ++G)
        {
            const int32 H = (G + 1) % Segments;
            const FLinearColor& K = G % 2 ? Dark : Color;
            AddTri(S, Rings[I][size_t(G)], Rings[I][size_t(H)], Rings[I + 1][size_t(H)], K, K, K);
            AddTri(S, Rings[I][size_t(G)], Rings[I + 1][size_t(H)], Rings[I + 1][size_t(G)], K, K, K);
        }
    }
    for (int32 End = 0; End < 2; ++End)
    {
        const TArray<FVector>& Ring = End == 0 ? Rings.front() : Rings.back();
        const FVector Tip = End == 0 ? Path.front() : Path.back();
        for (int32 G = 0; G < Segments; ++G)
        {
            AddTri(S, Tip, Ring[size_t((G + 1) % Segments)], Ring[size_t(G)], Dark, Dark, Dark);
        }
    }
}

void AddLeaf(FRenderMeshSection& S, const FVector& Base, const FVector& Dir, const FVector& Side, double Length, double Width, double Droop,
             const FLinearColor& Color)
{
    constexpr int32 Steps = 2;
    // Both edges start at Base, so the first triangle of the first step has no area and takes
    // AddTri's upward normal.
    FVector PrevL = Base, PrevR = Base;
    const FLinearColor Light(Color.R * 1.15f, Color.G * 1.15f, Color.B * 1.1f, Color.A);
    for (int32 I = 1; I <= Steps; ++I)
    {
        const double T = double(I) / Steps;
        // Full width is reached halfway. Stopping at 0.999 leaves the tip about 0.003 of Width
        // across instead of closing it.
        const double Half = Width * 0.5 * std::sin(Pi * std::min(T, 0.999));
        // Droop grows with the square of the distance: a Droop of 8 lowers the middle by 2 and the
        // tip by 8.
        const FVector Centre = Base + Dir * (Length * T) - FVector(0, 0, Droop * T * T);
        const FVector L = Centre - Side * Half, R = Centre + Side * Half;
        const FLinearColor& K = I % 2 ? Color : Light;
        // The front looks along Side cross Dir, so negating Side turns the leaf over.
        AddTri(S, PrevL, PrevR, R, K, K, K);
        AddTri(S, PrevL, R, L, K, K, K);
        PrevL = L;
        PrevR = R;
    }
}
} // namespace ZorvNatureKit
