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

// Every vertex of Coarse is one of Full's, with its normal, UV and colour; and no gap and no
// flipped triangle: every edge is met once each way (one triangle on each side of it, wound
// alike), but for the open edges of the innermost and outermost rings, which are counted.
void ExpectFullVerticesWithoutGaps(const FZorvBackdropMesh& Full, const FZorvBackdropMesh& Coarse, int32& OutOpenEdges)
{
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
    OutOpenEdges = 0;
    for (const auto& [Edge, Count] : Edges)
    {
        EXPECT_EQ(Count, 1) << Edge.first << "-" << Edge.second;
        if (!Edges.count({Edge.second, Edge.first}))
        {
            ++OutOpenEdges;
            EXPECT_TRUE(OnRim(Edge.first) && OnRim(Edge.second)) << Edge.first << "-" << Edge.second;
        }
    }
    // Wound as the full ring: seen from above every triangle turns the way its first does.
    const auto Turn = [](const FZorvBackdropMesh& Mesh, size_t T) {
        const FVector& A = Mesh.Vertices[size_t(Mesh.Triangles[T])];
        const FVector& B = Mesh.Vertices[size_t(Mesh.Triangles[T + 1])];
        const FVector& C = Mesh.Vertices[size_t(Mesh.Triangles[T + 2])];
        return (C.X - A.X) * (B.Y - A.Y) - (C.Y - A.Y) * (B.X - A.X);
    };
    const bool bFullTurn = Turn(Full, 0) > 0.0;
    for (size_t T = 0; T < Coarse.Triangles.size(); T += 3)
    {
        ASSERT_EQ(Turn(Coarse, T) > 0.0, bFullTurn) << T / 3;
    }
}

std::set<std::tuple<double, double, double>> VerticesOf(const FZorvBackdropMesh& Mesh)
{
    std::set<std::tuple<double, double, double>> Out;
    for (const FVector& V : Mesh.Vertices)
    {
        Out.insert(Key(V));
    }
    return Out;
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
    // The same ring as the one MEDIUM has always drawn.
    EXPECT_EQ(Coarse.Triangles.size(), size_t(3 * 46752));
    EXPECT_EQ(Coarse.Hash(), Land.BuildCoarseLandRing(Full, FZorvBackdropLand::CoarseShape).Hash());

    int32 Open = 0;
    ExpectFullVerticesWithoutGaps(Full, Coarse, Open);
    // The two rims: the innermost ring whole (384 edges) and the outermost one every fourth
    // vertex around (96).
    EXPECT_EQ(Open, 384 + 96);

    // Next to the site the coarse ring is the full one: every full vertex within 1.5 m is kept.
    const auto CoarseAt = VerticesOf(Coarse);
    for (const FVector& V : Full.Vertices)
    {
        if (DistanceToSite(V) < FZorvBackdropLand::CoarseExactWithinCm)
        {
            ASSERT_TRUE(CoarseAt.count(Key(V))) << V.X << " " << V.Y;
        }
    }
}

TEST(ZorvBackdropCoarseRing, TheCoarsestKeepsTheSitesEdgeAndTheHorizonInUnderNineThousandTriangles)
{
    const FZorvBackdropLand Land = MakeLand();
    const FZorvBackdropMesh Full = Land.BuildLandRing();
    const FZorvBackdropMesh Coarse = Land.BuildCoarseLandRing(Full);
    const FZorvBackdropMesh Coarsest = Land.BuildCoarseLandRing(Full, FZorvBackdropLand::CoarsestShape);
    // Under 9,000 triangles, a fifth of the coarse ring's.
    EXPECT_LE(Coarsest.Triangles.size(), size_t(3 * 9000));
    EXPECT_LT(Coarsest.Triangles.size() * 5, Coarse.Triangles.size());

    int32 Open = 0;
    ExpectFullVerticesWithoutGaps(Full, Coarsest, Open);
    EXPECT_EQ(Open, 384 + 96);

    // It spans the same band: the full ring's innermost ring (tucked under the site's edge), its
    // first ring out of the site, both whole, and its outermost ring at the horizon, every
    // fourth vertex of it.
    const int32 N = 384;
    const auto CoarsestAt = VerticesOf(Coarsest);
    int32 FirstOut = -1;
    for (int32 Ring = 0; Ring < 190 && FirstOut < 0; ++Ring)
    {
        for (int32 J = 0; J < N; ++J)
        {
            if (DistanceToSite(Full.Vertices[size_t(Ring * N + J)]) > 0.f)
            {
                FirstOut = Ring;
                break;
            }
        }
    }
    ASSERT_GT(FirstOut, 0);
    for (int32 J = 0; J < N; ++J)
    {
        EXPECT_TRUE(CoarsestAt.count(Key(Full.Vertices[size_t(J)]))) << J;
        EXPECT_TRUE(CoarsestAt.count(Key(Full.Vertices[size_t(FirstOut * N + J)]))) << J;
        EXPECT_EQ(CoarsestAt.count(Key(Full.Vertices[size_t(189 * N + J)])), J % 4 == 0 ? 1u : 0u) << J;
    }
}

TEST(ZorvBackdropCoarseRing, ARingOfAnotherLayoutComesBackAsItIs)
{
    FZorvBackdropSettings Small;
    Small.AngularSegments = 32;
    Small.Rings = 12;
    const FZorvBackdropMesh Other = MakeLand().BuildLandRing();
    EXPECT_EQ(MakeLand(Small).BuildCoarseLandRing(Other).Hash(), Other.Hash());
}
