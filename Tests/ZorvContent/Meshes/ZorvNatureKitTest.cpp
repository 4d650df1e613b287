// The nature kit's lump: a closed solid whose every facet is made once, so the stones, clods and
// bushes built from it draw no triangle twice.

#include "Engine/Render/ClosedSurface.h"
#include "ZorvContent/Meshes/ZorvNatureKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace
{
// A triangle as its three corner places in a fixed order, whichever way it is wound.
std::array<std::array<float, 3>, 3> CornerSet(const FRenderMeshSection& S, int32 T)
{
    std::array<std::array<float, 3>, 3> Corners;
    for (int32 I = 0; I < 3; ++I)
    {
        const FRenderVec3& P = S.Positions[S.Triangles[size_t(3 * T + I)]];
        Corners[size_t(I)] = {P.X, P.Y, P.Z};
    }
    std::sort(Corners.begin(), Corners.end());
    return Corners;
}
} // namespace

TEST(ZorvNatureKit, ALumpMakesEachFacetOnceAndClosesFacingOut)
{
    struct FCase
    {
        int32 Segments, Rings;
        float FlatBelow;
    };
    // Each pole meets its ring in one fan: Segments triangles at each pole, two for each
    // quad of the rings between.
    const FCase Cases[] = {{4, 2, -1.f}, {5, 3, -0.5f}, {6, 3, -1.f}, {9, 6, -0.45f}};
    for (const FCase& Case : Cases)
    {
        FRenderMeshSection S;
        ZorvNatureKit::AddLump(S, FVector(10, -20, 30), FVector(40, 30, 25), Case.Segments, Case.Rings, 7u, 0.2f,
                               FLinearColor(0.5f, 0.4f, 0.3f, 1.f), Case.FlatBelow);
        EXPECT_EQ(S.NumTriangles(), Case.Segments * (2 * Case.Rings - 2)) << Case.Segments << " x " << Case.Rings;
        std::set<std::array<std::array<float, 3>, 3>> Seen;
        for (int32 T = 0; T < S.NumTriangles(); ++T)
        {
            EXPECT_TRUE(Seen.insert(CornerSet(S, T)).second) << "triangle " << T << " repeats another, " << Case.Segments << " x " << Case.Rings;
        }
        TArray<uint32> Triangles = S.Triangles;
        TArray<ClosedSurface::FPiece> Pieces;
        EXPECT_TRUE(ClosedSurface::Wind(S, Triangles, Pieces)) << Case.Segments << " x " << Case.Rings;
        EXPECT_EQ(Pieces.size(), 1u);
    }
}
