// The ground's decoration without a world: grass cells, the counter draws, the dug-distance
// grid, grass and scatter placement, and the wall dressing of synthetic chunk meshes.

#include "Engine/Render/RenderMesh.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Site/ZorvCounterDraw.h"
#include "Zorvane/Site/ZorvDressing.h"
#include "Zorvane/Site/ZorvGroundScatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(ZorvGroundScatter, ChunksMapToTheirGrassCell)
{
    // A cell is two chunks wide, and the division rounds down: -1 gives -1 and -3 gives -2.
    // Cutting towards zero would put chunk -1 into cell 0 and make that cell three chunks wide.
    // The chunk's Z plays no part.
    const struct
    {
        FIntVector Chunk;
        FIntPoint Cell;
    } Cases[] = {{{3, -1, 0}, {1, -1}}, {{-1, 0, 5}, {-1, 0}}, {{0, 0, -2}, {0, 0}}, {{-2, -3, 1}, {-1, -2}}, {{5, 4, 0}, {2, 2}}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZorvGroundScatter::CellOfChunk(Case.Chunk), Case.Cell) << Case.Chunk.X << "," << Case.Chunk.Y;
    }
    EXPECT_FLOAT_EQ(ZorvGroundScatter::Margin(10.f), 60.f);
    EXPECT_FLOAT_EQ(ZorvGroundScatter::Margin(100.f), 135.f);
}

TEST(ZorvGroundScatter, CounterDrawsAndStochasticCounts)
{
    // The hash of 1: 0x1 ^ 0 = 1; x 0x7FEB352D; ^ >> 15; x 0x846CA68B; ^ >> 16.
    uint32 V = 1u;
    // The hash is worked out step by step in uint32, where the products wrap modulo 2^32, so a
    // changed shift or factor in Mix shows up here.
    V ^= V >> 16;
    V *= 0x7FEB352Du;
    V ^= V >> 15;
    V *= 0x846CA68Bu;
    V ^= V >> 16;
    EXPECT_EQ(ZorvCounterDraw::Mix(1u), V);
    EXPECT_FLOAT_EQ(ZorvCounterDraw::Fraction(0u), 0.f);
    uint32 State = 7u;
    // The count is returned and the state moves on through the reference. A whole number such as 3
    // has no fraction to decide, yet it uses up a draw too, so later draws from the same state do
    // not shift with the count.
    EXPECT_EQ(ZorvCounterDraw::StochasticCount(3.f, State), 3);
    EXPECT_EQ(State, 8u) << "a count always takes one draw";
    State = 7u;
    EXPECT_EQ(ZorvCounterDraw::StochasticCount(0.f, State), 0);
    EXPECT_EQ(State, 8u);
    // 2.5 gives 2 or 3, and about half and half over many states.
    int32 Threes = 0;
    // The fraction 0.5 is the chance of a third piece. The states are plain consecutive numbers,
    // so an even split also shows that neighbouring states draw independently enough; the
    // tolerance allows 900 to 1100 threes.
    for (uint32 S = 0; S < 2000; ++S)
    {
        uint32 T = S;
        const int32 N = ZorvCounterDraw::StochasticCount(2.5f, T);
        ASSERT_TRUE(N == 2 || N == 3);
        Threes += N == 3;
    }
    EXPECT_NEAR(Threes / 2000.0, 0.5, 0.05);
}

TEST(ZorvGroundScatter, DugGridKeepsGrassAwayFromDugGround)
{
    // The grid covers 10 by 10 m and answers only inside that area: a point outside is not near
    // dug ground, however large the radius. It therefore has to span the ground that is to be
    // asked about.
    FZorvDugGrid Grid(FVector2D(0, 0), FVector2D(1000, 1000), 60.f);
    EXPECT_FALSE(Grid.IsNearDug(500, 500, 1000.f)) << "no dug vertex: never near";
    Grid.AddDugVertex(500, 500);
    EXPECT_TRUE(Grid.IsNearDug(505, 505, 20.f));
    EXPECT_TRUE(Grid.IsNearDug(520, 505, 30.f)) << "the square centre (530, 510) lies 31.6 cm off";
    EXPECT_FALSE(Grid.IsNearDug(600, 500, 20.f));
    EXPECT_FALSE(Grid.IsNearDug(-50, 500, 1e6f)) << "outside the grid";
}

// A flat 4 m triangle of solid ground: grass grows at the density asked for, and not beside a
// dug vertex; two samplings give the same clumps.
TEST(ZorvGroundScatter, GrassOnFlatGroundAndNotBesideDugGround)
{
    // The corners run counter-clockwise seen from above, in keeping with the upward normal. The
    // legs of 4 m give an area of 8 square metres.
    const FZorvGrowingTriangle Tri{FVector(0, 0, 0), FVector(400, 0, 0), FVector(0, 400, 0), FVector(0, 0, 1)};
    const float Half[3] = {12.f, 12.f, 12.f};
    // Runs the whole path for one triangle. SampleTriangle offers the points whose probe finds
    // solid ground, and PlaceClump then picks one of three clumps or refuses the point near dug
    // ground. The state handed over with a point feeds PlaceClump's draws, so the same point gets
    // the same clump again.
    auto Grow = [&](const FZorvDugGrid& Dug, bool bSolid) {
        TArray<FTransform> Clumps;
        ZorvGroundScatter::SampleTriangle(
            Tri, 50.f, 0u, 42, [bSolid](const FVector&) { return bSolid; },
            [&](const FVector& P, uint32 State) {
                int32 Clump = 0;
                FTransform T;
                if (ZorvGroundScatter::PlaceClump(P, Tri.N, State, FVector2D(0, 0), Dug, Half, Clump, T))
                {
                    EXPECT_TRUE(Clump >= 0 && Clump < 3);
                    Clumps.push_back(T);
                }
            });
        return Clumps;
    };
    // The grid reaches 1 m past the triangle on each side, so no point of the triangle falls
    // outside it, where dug ground would not be noticed.
    const FZorvDugGrid Undug(FVector2D(-100, -100), FVector2D(500, 500), 60.f);
    const TArray<FTransform> A = Grow(Undug, true), B = Grow(Undug, true);
    // 8 m^2 at 4 a square metre: about 32 (squares along the edge count by their point).
    EXPECT_GT(A.size(), 20u);
    EXPECT_LT(A.size(), 45u);
    ASSERT_EQ(A.size(), B.size());
    for (size_t I = 0; I < A.size(); ++I)
    {
        // The tolerance of 0 asks for identical positions, not just close ones.
        EXPECT_TRUE(A[I].GetTranslation().Equals(B[I].GetTranslation(), 0.0));
        EXPECT_NEAR(A[I].GetTranslation().Z, -2.0, 1e-6) << "sunk 2 cm along the normal";
    }
    EXPECT_TRUE(Grow(Undug, false).empty()) << "a probe into air drops every point";

    FZorvDugGrid Dug(FVector2D(-100, -100), FVector2D(500, 500), 60.f);
    // Dug vertices every 20 cm over the whole grid leave no point of the triangle more than about
    // 14 cm from one, so refusing them all is the right answer.
    for (double X = -100; X <= 500; X += 20)
    {
        for (double Y = -100; Y <= 500; Y += 20)
        {
            Dug.AddDugVertex(X, Y);
        }
    }
    EXPECT_TRUE(Grow(Dug, true).empty()) << "no grass beside dug ground";
}

// A square wall (normal +x) of 1 m triangles made from a quad grid, every vertex with the
// given dug weight, depth, ridge and all weight in look slot 0.
FRenderMeshSection Wall(int32 Quads, float Dug, float Depth, float Ridge, const FVector& Normal)
{
    FRenderMeshSection S;
    for (int32 J = 0; J <= Quads; ++J)
    {
        for (int32 I = 0; I <= Quads; ++I)
        {
            const float U = float(I) * 100.f, V = float(J) * 100.f;
            // An upward normal lays the grid flat as a floor; otherwise it stands in the plane x =
            // 0. U and V are in centimetres, 100 to a quad.
            if (Normal.Z > 0.5)
            {
                S.Positions.push_back({U, V, 0.f});
            }
            else
            {
                S.Positions.push_back({0.f, U, V});
            }
            S.Normals.push_back({float(Normal.X), float(Normal.Y), float(Normal.Z)});
            S.UV[0].push_back({0.f, 0.f});
            // The channel order matters: ridge comes before the dug weight in UV 1, and the depth
            // is the first value of UV 2. BuildPieces gets these values only through the mesh.
            S.UV[1].push_back({Ridge, Dug});
            S.UV[2].push_back({Depth, 0.f});
            S.Colors.push_back({1.f, 0.f, 0.f, 0.f});
        }
    }
    // A row has one vertex more than it has quads. With 4 quads a row is 5 long, so the quad at I
    // = 1, J = 2 starts at vertex 11 and gives the triangles 11, 12, 17 and 11, 17, 16. Both run
    // counter-clockwise seen from the side the normal points to, for the wall and for the floor.
    const uint32 Row = uint32(Quads + 1);
    for (int32 J = 0; J < Quads; ++J)
    {
        for (int32 I = 0; I < Quads; ++I)
        {
            const uint32 A = uint32(J) * Row + uint32(I);
            S.Triangles.insert(S.Triangles.end(), {A, A + 1, A + Row + 1, A, A + Row + 1, A + Row});
        }
    }
    return S;
}

TEST(ZorvDressing, ProfilesFollowTheMaterial)
{
    auto Make = [](const char* Id, EZorvMaterialClass Class) {
        UZorvGeoMaterial* M = NewObject<UZorvGeoMaterial>();
        M->MaterialId = FName(Id);
        M->MaterialClass = Class;
        M->BaseColor = FLinearColor(0.5f, 0.5f, 0.5f, 1.f);
        return M;
    };
    // Turf and Mudstuff share a class but not their numbers: Mudstuff has no roots and fewer clods
    // and pebbles. A profile therefore depends on the id as well as on the class.
    const struct
    {
        const char* Id;
        EZorvMaterialClass Class;
        float Pebbles, Knuckles, Roots, Clods;
        bool bSlabs;
    } Cases[] = {
        {"Turf", EZorvMaterialClass::Loose, 2.f, 0.f, 3.f, 14.f, false},     {"topsoil", EZorvMaterialClass::Soft, 0.5f, 0.f, 3.f, 6.f, false},
        {"Shale", EZorvMaterialClass::Rock, 4.f, 0.f, 0.f, 4.f, true},       {"Granite", EZorvMaterialClass::Hard, 0.f, 0.4f, 0.f, 1.5f, false},
        {"Oddstone", EZorvMaterialClass::Special, 0.3f, 0.5f, 0.f, 1.5f, false}, {"Mudstuff", EZorvMaterialClass::Loose, 0.5f, 0.f, 0.f, 6.f, false},
    };
    for (const auto& Case : Cases)
    {
        const FZorvDressingProfile P = ZorvDressing::MakeProfile(Make(Case.Id, Case.Class));
        EXPECT_FLOAT_EQ(P.PebbleDensity, Case.Pebbles) << Case.Id;
        EXPECT_FLOAT_EQ(P.KnuckleDensity, Case.Knuckles) << Case.Id;
        EXPECT_FLOAT_EQ(P.RootDensity, Case.Roots) << Case.Id;
        EXPECT_FLOAT_EQ(P.ClodDensity, Case.Clods) << Case.Id;
        EXPECT_EQ(P.bSlabs, Case.bSlabs) << Case.Id;
    }
    // Grey 0.5: luminance 0.5, tint 0.375 with alpha 0.75; turf is dark brown.
    const FZorvDressingProfile Grey = ZorvDressing::MakeProfile(Make("Granite", EZorvMaterialClass::Hard));
    EXPECT_NEAR(Grey.Tint.R, 0.375f, 1e-5f);
    EXPECT_NEAR(Grey.Tint.A, 0.75f, 1e-6f);
    // Make gives the turf the same grey as the granite, so 0.085 shows that its tint does not come
    // from the base colour.
    EXPECT_FLOAT_EQ(ZorvDressing::MakeProfile(Make("Turf", EZorvMaterialClass::Loose)).Tint.R, 0.085f);
    // A null material still gives a profile, one whose densities add up to 0, so a slot without a
    // material adds no pieces.
    const FZorvDressingProfile None = ZorvDressing::MakeProfile(nullptr);
    EXPECT_FLOAT_EQ(None.PebbleDensity + None.KnuckleDensity + None.RootDensity + None.ClodDensity, 0.f);
}

TEST(ZorvDressing, SurfaceRotationAndFrames)
{
    // Centred draws give no tilt and no spin: the rotation only turns z onto the normal.
    const FVector N = FVector(1, 0, 1).GetSafeNormal();
    // The first draw is the spin and the next two are the tilts, with 0.5 as the middle of their
    // range. Spin 0 and tilts of 0.5 leave only the turn onto the normal.
    EXPECT_TRUE(ZorvDressing::SurfaceRotation(N, 0.f, 0.5f, 0.5f, 15.f).GetAxisZ().Equals(N, 1e-9));
    // A spin draw of 0.25 is a quarter turn about the normal, which takes the x axis to y.
    EXPECT_TRUE(ZorvDressing::SurfaceRotation(FVector(0, 0, 1), 0.25f, 0.5f, 0.5f, 15.f).GetAxisX().Equals(FVector(0, 1, 0), 1e-9));
    // The largest tilt about x: z leans 15 degrees towards -y.
    const FVector Tilted = ZorvDressing::SurfaceRotation(FVector(0, 0, 1), 0.f, 1.f, 0.5f, 15.f).GetAxisZ();
    EXPECT_NEAR(std::acos(Tilted.Z) * 180.0 / 3.14159265358979, 15.0, 1e-6);
    // The three axes must be of unit length, at right angles and right-handed, as a quaternion
    // cannot hold a mirrored frame. Here x cross y gives (0, 0, 1), a quarter turn about z.
    const FQuat Frame = ZorvDressing::FromAxes(FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
    EXPECT_TRUE(Frame.GetAxisX().Equals(FVector(0, 1, 0), 1e-9));
    EXPECT_TRUE(Frame.GetAxisY().Equals(FVector(-1, 0, 0), 1e-9));
}

TEST(ZorvDressing, PiecesOnlyOnDugGroundCappedAndRepeatable)
{
    FZorvDressingInput Input;
    Input.Salt = ZorvDressing::SaltOf(42);
    // Wall puts all its weight in look slot 0, so marking this slot makes the whole mesh surface
    // material, which the turf lips of the rim case need.
    Input.bSurfaceSlot[0] = true;
    // The densities are written by hand, so this test does not depend on the numbers in
    // MakeProfile.
    for (FZorvDressingProfile& P : Input.Profiles)
    {
        P.PebbleDensity = 2.f;
        P.RootDensity = 3.f;
        P.ClodDensity = 14.f;
    }
    TArray<FZorvDressingPiece> Pieces;

    const FRenderMeshSection Undug = Wall(4, 0.f, 0.05f, 0.f, FVector(1, 0, 0));
    // Input holds only a pointer to the section, so the mesh has to live until BuildPieces has
    // returned.
    Input.Section = &Undug;
    ZorvDressing::BuildPieces(Input, Pieces);
    EXPECT_TRUE(Pieces.empty()) << "ground as generated gets nothing";

    // Half-dug rim (dug 0.45): turf lips only.
    const FRenderMeshSection Rim = Wall(4, 0.45f, 0.05f, 0.f, FVector(1, 0, 0));
    Input.Section = &Rim;
    ZorvDressing::BuildPieces(Input, Pieces);
    ASSERT_FALSE(Pieces.empty());
    for (const FZorvDressingPiece& Piece : Pieces)
    {
        // Slot 9 holds the turf lips; below, 3 stands for clods and 5 and 6 for roots.
        EXPECT_EQ(Piece.Slot, 9);
    }

    // A freshly dug earth wall 0.5 m down: no turf lips (deeper than 0.1 m) but roots and
    // pebbles; the same mesh gives the same pieces.
    const FRenderMeshSection Earth = Wall(4, 1.f, 0.5f, 0.f, FVector(1, 0, 0));
    Input.Section = &Earth;
    TArray<FZorvDressingPiece> First, Second;
    ZorvDressing::BuildPieces(Input, First);
    ZorvDressing::BuildPieces(Input, Second);
    ASSERT_FALSE(First.empty());
    ASSERT_EQ(First.size(), Second.size());
    bool bRoots = false;
    for (size_t I = 0; I < First.size(); ++I)
    {
        EXPECT_NE(First[I].Slot, 9);
        EXPECT_NE(First[I].Slot, 3) << "clods lie only on floors";
        bRoots = bRoots || First[I].Slot == 5 || First[I].Slot == 6;
        EXPECT_TRUE(First[I].Transform.GetTranslation().Equals(Second[I].Transform.GetTranslation(), 0.0));
    }
    EXPECT_TRUE(bRoots);

    // A big dug floor in a hollow at high density: never more than 400 pieces.
    const FRenderMeshSection Floor = Wall(12, 1.f, 0.3f, -0.5f, FVector(0, 0, 1));
    // Twelve by twelve quads make 144 square metres, and a density of 20 asks for far more than
    // the cap allows. Equality with the cap therefore shows that it is reached, not merely kept.
    Input.Section = &Floor;
    Input.Density = 20.f;
    // The rim's pieces are still in the array and have to go, so that the count covers the floor
    // alone.
    Pieces.clear();
    ZorvDressing::BuildPieces(Input, Pieces);
    EXPECT_EQ(int32(Pieces.size()), ZorvDressing::MaxPiecesPerChunk);
}
} // namespace

namespace
{
struct FCandidate
{
    int32 Triangle;
    FVector Point;
    uint32 State;
    // The comparison is exact, because both ways of sampling must agree to the last bit and not
    // just closely.
    bool operator==(const FCandidate& O) const { return Triangle == O.Triangle && Point == O.Point && State == O.State; }
};

// Rolling ground of 25 cm squares (two triangles each, alternating their diagonal) over an
// area straddling the origin, then a few loose triangles over it: overlapping, sliver thin and
// lying on the shared edges of the ground's own.
TArray<FZorvGrowingTriangle> RollingGround(uint32 Seed)
{
    TArray<FZorvGrowingTriangle> Triangles;
    // The height depends only on the seed and the corner's whole-number coordinates, so
    // neighbouring squares get the same value at a shared corner and the ground has no cracks.
    const auto Height = [Seed](int32 X, int32 Y) {
        return 30.0 * std::sin(0.21 * X + 0.1 * Seed) + 18.0 * std::cos(0.17 * Y - 0.3 * Seed) + 5.0 * ZorvCounterDraw::Fraction(uint32(X * 31 + Y * 977) + Seed);
    };
    // The seed shifts the area against the origin: seed 42 starts at (-30, -20) and seed 9 at
    // (-32, -18). Each area holds 56 by 48 squares, or 5376 triangles.
    const int32 X0 = -30 - int32(Seed % 7), Y0 = -22 + int32(Seed % 5);
    for (int32 Y = Y0; Y < Y0 + 48; ++Y)
    {
        for (int32 X = X0; X < X0 + 56; ++X)
        {
            const FVector P00(X * 25.0, Y * 25.0, Height(X, Y)), P10((X + 1) * 25.0, Y * 25.0, Height(X + 1, Y));
            const FVector P01(X * 25.0, (Y + 1) * 25.0, Height(X, Y + 1)), P11((X + 1) * 25.0, (Y + 1) * 25.0, Height(X + 1, Y + 1));
            // For a negative odd sum the remainder is -1, not 1, so the test is against 0; the
            // diagonals then alternate on both sides of the origin.
            if ((X + Y) % 2 == 0)
            {
                Triangles.push_back({P00, P10, P11, FVector(0, 0, 1)});
                Triangles.push_back({P00, P11, P01, FVector(0, 0, 1)});
            }
            else
            {
                Triangles.push_back({P00, P10, P01, FVector(0, 0, 1)});
                Triangles.push_back({P10, P11, P01, FVector(0, 0, 1)});
            }
        }
    }
    uint32 Draw = Seed * 747796405u + 2891336453u;
    const auto Next = [&Draw](double Lo, double Hi) {
        // The state wraps modulo 2^32, and its upper 24 bits make a fraction below 1, so Hi itself
        // is not reached. A fixed seed gives the same sequence in each run.
        Draw = Draw * 1664525u + 1013904223u;
        return Lo + (Hi - Lo) * double(Draw >> 8) / double(1u << 24);
    };
    for (int32 I = 0; I < 40; ++I)
    {
        const FVector A(Next(-700, 600), Next(-500, 600), Next(-50, 50));
        Triangles.push_back({A, A + FVector(Next(-300, 300), Next(-300, 300), 5), A + FVector(Next(-300, 300), Next(-5, 5), -5), FVector(0, 0, 1)});
    }
    // A sliver and a triangle with no area seen from above.
    Triangles.push_back({FVector(-100, 0, 0), FVector(400, 0.5, 0), FVector(-100, 1, 0), FVector(0, 0, 1)});
    // The corners lie on one line, so dividing by the area seen from above would be a division by
    // zero.
    Triangles.push_back({FVector(0, 0, 0), FVector(100, 100, 10), FVector(200, 200, 20), FVector(0, 0, 1)});
    return Triangles;
}

TEST(ZorvGroundScatter, TheBinnedSurfaceSamplesAsTriangleAfterTriangle)
{
    // Some probes fail, so dropped candidates must stay dropped.
    const auto IsSolid = [](const FVector& P) { return ZorvCounterDraw::Fraction(uint32(std::floor(P.X / 7.0)) * 2654435761u ^ uint32(std::floor(P.Y / 7.0))) > 0.1f; };
    int32 Compared = 0;
    for (const uint32 Seed : {1u, 9u, 42u})
    {
        const TArray<FZorvGrowingTriangle> Triangles = RollingGround(Seed);
        // The surface is built once for a seed and then sampled with 15 pairs of spacing and salt,
        // so a sampling that left something behind in it would disturb the later ones.
        const FZorvGrowingSurface Surface(Triangles);
        // The spacings run from 7 cm, well below the 25 cm squares, to about 15.8 m, more than the
        // 14 by 12 m of ground, so one triangle may hold many points or none.
        for (const float Spacing : {50.f, 79.05694f, 150.755f, 1581.1388f, 7.f})
        {
            for (const uint32 Salt : {0u, ZorvGroundScatter::KindSalt(3), ZorvGroundScatter::KindSalt(16)})
            {
                TArray<FCandidate> Expected, Got;
                // This is the reference: each triangle sampled alone, in index order. The binned
                // surface must give the same candidates in the same order, since the arrays are
                // compared element by element.
                for (int32 Index = 0; Index < int32(Triangles.size()); ++Index)
                {
                    ZorvGroundScatter::SampleTriangle(Triangles[size_t(Index)], Spacing, Salt, int32(Seed), IsSolid,
                                                      [&](const FVector& P, uint32 State) { Expected.push_back({Index, P, State}); });
                }
                Surface.Sample(Spacing, Salt, int32(Seed), IsSolid, [&](int32 Index, const FVector& P, uint32 State) { Got.push_back({Index, P, State}); });
                ASSERT_EQ(Got.size(), Expected.size()) << "seed " << Seed << " spacing " << Spacing;
                EXPECT_TRUE(Got == Expected) << "seed " << Seed << " spacing " << Spacing;
                Compared += int32(Expected.size());
            }
        }
    }
    // Two empty lists would compare equal as well, so this makes sure that the loops had real
    // candidates to compare.
    EXPECT_GT(Compared, 10000);
    // No triangles, or no spacing, give no candidates.
    int32 None = 0;
    FZorvGrowingSurface(TArray<FZorvGrowingTriangle>()).Sample(50.f, 0u, 1, IsSolid, [&](int32, const FVector&, uint32) { ++None; });
    // A spacing of 0 would mean squares without width, so it has to end before a point is looked
    // for.
    FZorvGrowingSurface(RollingGround(3)).Sample(0.f, 0u, 1, IsSolid, [&](int32, const FVector&, uint32) { ++None; });
    EXPECT_EQ(None, 0);
}
} // namespace
