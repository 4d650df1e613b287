#include "Zorvane/Site/ZorvBackdropLand.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

namespace
{
// A gently rolling stand-in for the generator's surface, with a step a voxel high every few
// metres as the real ground has.
float Rolling(int32 X, int32 Y)
{
    return 30.f * std::sin(X * 0.01f) + 20.f * std::cos(Y * 0.013f) + 25.f * float((X / 40) % 2);
}

FZorvBackdropLand MakeLand(FZorvBackdropSettings Settings = {})
{
    return FZorvBackdropLand(Settings, -6400.f, 6400.f, -6400.f, 6400.f, &Rolling);
}

std::tuple<double, double, double> Key(const FVector& V)
{
    return {V.X, V.Y, V.Z};
}

float DistanceToSite(const FVector& V)
{
    const float DX = std::max(float(std::fabs(V.X)) - 6400.f, 0.f), DY = std::max(float(std::fabs(V.Y)) - 6400.f, 0.f);
    return std::sqrt(DX * DX + DY * DY);
}
} // namespace

TEST(ZorvBackdropCoarseRing, IsTheFullRingsOwnVerticesInFarFewerTrianglesWithoutGaps)
{
    const FZorvBackdropLand Land = MakeLand();
    const FZorvBackdropMesh Full = Land.BuildLandRing();
    const FZorvBackdropMesh Coarse = Land.BuildCoarseLandRing(Full);
    ASSERT_EQ(Full.Triangles.size(), size_t(6 * 384 * 189));
    // Under two fifths of the full ring's triangles.
    EXPECT_LT(Coarse.Triangles.size() * 5, Full.Triangles.size() * 2);
    EXPECT_GT(Coarse.Triangles.size(), 0u);

    // Every coarse vertex is a full one, with its normal, UV and colour.
    std::map<std::tuple<double, double, double>, size_t> FullAt;
    for (size_t V = 0; V < Full.Vertices.size(); ++V)
    {
        FullAt[Key(Full.Vertices[V])] = V;
    }
    ASSERT_EQ(Coarse.Vertices.size(), Coarse.Colors.size());
    for (size_t V = 0; V < Coarse.Vertices.size(); ++V)
    {
        const auto Found = FullAt.find(Key(Coarse.Vertices[V]));
        ASSERT_NE(Found, FullAt.end()) << V;
        EXPECT_EQ(Coarse.Normals[V], Full.Normals[Found->second]);
        EXPECT_EQ(Coarse.UV0[V], Full.UV0[Found->second]);
        EXPECT_EQ(Coarse.Colors[V], Full.Colors[Found->second]);
    }

    // Next to the site the coarse ring is the full one: every full vertex within 5 m is kept.
    std::set<std::tuple<double, double, double>> CoarseAt;
    for (const FVector& V : Coarse.Vertices)
    {
        CoarseAt.insert(Key(V));
    }
    for (const FVector& V : Full.Vertices)
    {
        if (DistanceToSite(V) < FZorvBackdropLand::CoarseExactWithinCm)
        {
            ASSERT_TRUE(CoarseAt.count(Key(V))) << V.X << " " << V.Y;
        }
    }

    // No gap and no flipped triangle: every edge is met once each way (one triangle on each side
    // of it, wound alike), but for the open edges of the innermost and outermost rings.
    std::map<std::pair<int32, int32>, int32> Edges;
    for (size_t T = 0; T < Coarse.Triangles.size(); T += 3)
    {
        for (int32 K = 0; K < 3; ++K)
        {
            ++Edges[{Coarse.Triangles[T + size_t(K)], Coarse.Triangles[T + size_t((K + 1) % 3)]}];
        }
    }
    const double Inner = Full.Vertices[0].Size(), Outer = Full.Vertices.back().Size();
    auto OnRim = [&](int32 V) {
        const double L = FVector(Coarse.Vertices[size_t(V)].X, Coarse.Vertices[size_t(V)].Y, 0.0).Size();
        return L < Inner * 1.5 || L > Outer * 0.9;
    };
    int32 Open = 0;
    for (const auto& [Edge, Count] : Edges)
    {
        EXPECT_EQ(Count, 1) << Edge.first << "-" << Edge.second;
        if (!Edges.count({Edge.second, Edge.first}))
        {
            ++Open;
            EXPECT_TRUE(OnRim(Edge.first) && OnRim(Edge.second)) << Edge.first << "-" << Edge.second;
        }
    }
    // The two rims: the innermost ring whole (384 edges) and the outermost one every fourth
    // vertex around (96).
    EXPECT_EQ(Open, 384 + 96);
    // Wound as the full ring: the first triangle is the full ring's first.
    EXPECT_EQ(Coarse.Vertices[size_t(Coarse.Triangles[0])], Full.Vertices[size_t(Full.Triangles[0])]);
    EXPECT_EQ(Coarse.Vertices[size_t(Coarse.Triangles[1])], Full.Vertices[size_t(Full.Triangles[1])]);
    EXPECT_EQ(Coarse.Vertices[size_t(Coarse.Triangles[2])], Full.Vertices[size_t(Full.Triangles[2])]);
}

TEST(ZorvBackdropCoarseRing, ARingOfAnotherLayoutComesBackAsItIs)
{
    FZorvBackdropSettings Small;
    Small.AngularSegments = 32;
    Small.Rings = 12;
    const FZorvBackdropMesh Other = MakeLand().BuildLandRing();
    EXPECT_EQ(MakeLand(Small).BuildCoarseLandRing(Other).Hash(), Other.Hash());
}
