/*
 * Checks the depth map renderer against results worked out separately. Small surveys made with
 * Cell go through ZorvDepthMap::Render, which fills an info record and, when asked, hands back the
 * pixels; single pixels are then found with the hand-made projection in FHandView. The choice of
 * the main hole is compared with PlainMainHole, a slow version of the same rule. Shade, hatch,
 * grid step and blending are tested on their own. Fixed surveys from RollingPit and RandomCells
 * are rendered and hashed, so that even a small change in the picture shows.
 */
#include "Zorvane/HUD/ZorvDepthMap.h"

#include "Engine/Image/Image.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/RenderTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace
{
// Heights are centimetres with up as positive, so a hole has a negative Bottom. A Top below
// Surface leaves a roof over the cell, and a Bottom below Baseline marks the column as dug today.
FZorvSurveyCell Cell(int32 X, int32 Y, float Surface, float Top, float Bottom, float Baseline)
{
    FZorvSurveyCell C;
    C.CellX = X, C.CellY = Y, C.SurfaceCm = Surface, C.DrawnTopCm = Top, C.BottomCm = Bottom, C.StartBottomCm = Baseline;
    return C;
}

/// The fitted view worked out by hand for one 50 cm cell at (0, 0) from 0 down to -1 m at
/// 400 x 300: padded box u -2.25..1.75, v -1.75..2.25, k = 3, projected width 8 x cos 30,
/// height 5.25 (qy -2 at the box corner to 3.25 at the cell's bottom corner).
struct FHandView
{
    // The scale is the smaller of the width fit, 358 / 6.93 = 51.67, and the height fit, 279 /
    // 5.25 = 53.14. Width decides here, and OffY splits the height left over. The drawing area
    // starts 36 pixels from the left and 15 from the top.
    double S = std::min(358.0 / (8 * 0.8660254), 279.0 / 5.25);
    double OffX = (358.0 - 8 * 0.8660254 * S) / 2 + 36 - (-4.5 * 0.8660254) * S;
    double OffY = (279.0 - 5.25 * S) / 2 + 15 - (-2.0) * S;
    // Cell (0, 0) covers u -0.5 to 0 and v 0 to 0.5, so u runs against the cell's x. floor gives
    // the pixel that holds the point. H is stretched by k = 3 and subtracted because screen y
    // grows downwards.
    int32 PX(double U, double V) const { return int32(std::floor(OffX + (U - V) * 0.8660254 * S)); }
    int32 PY(double U, double V, double H) const { return int32(std::floor(OffY + ((U + V) * 0.5 - 3 * H) * S)); }
};

/// The gathering exactly as the rule reads: passes over every cell until one adds nothing.
TArray<int32> PlainMainHole(const TArray<FZorvSurveyCell>& Cells, int32 Gap)
{
    TArray<int32> Out;
    if (Cells.empty())
        return Out;
    int32 Seed = 0;
    // The seed is the deepest cell. The strict comparison keeps the first of equals, a rule
    // MainHole has to share for the random comparison to hold.
    for (int32 I = 1; I < int32(Cells.size()); ++I)
        if (Cells[I].BottomCm < Cells[Seed].BottomCm)
            Seed = I;
    TArray<uint8> Taken(Cells.size(), 0);
    Taken[Seed] = 1;
    int32 MinX = Cells[Seed].CellX, MaxX = MinX, MinY = Cells[Seed].CellY, MaxY = MinY;
    // Growing the box can bring cells within reach that an earlier pass rejected, so passes repeat
    // until nothing is added. Each repeat follows a pass that took at least one cell, so the loop
    // ends.
    for (bool bAdded = true; bAdded;)
    {
        bAdded = false;
        for (size_t I = 0; I < Cells.size(); ++I)
            if (!Taken[I] && Cells[I].CellX >= MinX - Gap && Cells[I].CellX <= MaxX + Gap && Cells[I].CellY >= MinY - Gap && Cells[I].CellY <= MaxY + Gap)
            {
                Taken[I] = 1, bAdded = true;
                MinX = std::min(MinX, Cells[I].CellX), MaxX = std::max(MaxX, Cells[I].CellX);
                MinY = std::min(MinY, Cells[I].CellY), MaxY = std::max(MaxY, Cells[I].CellY);
            }
    }
    for (int32 I = 0; I < int32(Cells.size()); ++I)
        if (Taken[I])
            Out.push_back(I);
    return Out;
}

FColor PixelAt(const TArray<FColor>& Pixels, int32 Width, int32 X, int32 Y)
{
    return Pixels[size_t(Y) * Width + X];
}
} // namespace

TEST(ZorvDepthMap, DepthShadeFollowsTheRamp)
{
    struct FCase
    {
        float T;
        FColor Expected;
    };
    const FCase Cases[] = {
        {-1.f, FColor(221, 232, 245)}, {0.f, FColor(221, 232, 245)}, {0.125f, FColor(190, 210, 236)}, {0.45f, FColor(108, 145, 200)},
        {0.75f, FColor(47, 82, 150)},  {1.f, FColor(23, 42, 94)},    {3.f, FColor(23, 42, 94)},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(ZorvHUD::DepthShade(C.T), C.Expected) << C.T;
}

TEST(ZorvDepthMap, HatchRepeatsEveryTwelvePixelsAlongTheDiagonal)
{
    const FLinearColor Face(0.1f, 0.2f, 0.3f, 1.f);
    struct FCase
    {
        int32 X, Y;
        int32 Kind; // 0 stripe, 1 stripe edge, 2 face
    };
    const FCase Cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 2, 1}, {4, 0, 2}, {11, 0, 2}, {7, 5, 0}, {10, 5, 1}, {100, 25, 2}, {100, 20, 0}};
    // (X + Y) mod 12 decides: 0 to 2 is stripe, 3 its edge, the rest face. So (10, 5) gives 15 mod
    // 12 = 3, an edge, and (100, 25) gives 5, the face.
    for (const FCase& C : Cases)
    {
        // The last argument dims stripe and edge, as in 245 / 255 x 0.5, but the face comes back
        // as given.
        const FLinearColor Got = ZorvDepthMap::HatchColor(C.X, C.Y, Face, 0.5f);
        if (C.Kind == 0)
            EXPECT_NEAR(Got.R, 245 / 255.f * 0.5f, 1e-5) << C.X << "," << C.Y;
        else if (C.Kind == 1)
            EXPECT_NEAR(Got.R, 168 / 255.f * 0.5f, 1e-5) << C.X << "," << C.Y;
        else
            EXPECT_EQ(Got.R, Face.R) << C.X << "," << C.Y;
    }
}

TEST(ZorvDepthMap, NoCellsShowsOnlyTheGlassSheet)
{
    FZorvDepthMapInfo Info;
    // Stand for leftovers of an earlier call: Render has to overwrite them even when there is
    // nothing to draw.
    Info.ShownCells = 9;
    Info.Labels.push_back({});
    TArray<FColor> Pixels;
    const TSharedPtr<FRenderTexture> Texture = ZorvDepthMap::Render({}, 50.f, 0.f, 400, 300, Info, &Pixels);
    ASSERT_TRUE(Texture);
    EXPECT_EQ(Texture->GetWidth(), 400);
    EXPECT_TRUE(Info.bEmpty);
    EXPECT_EQ(Info.ShownCells, 0);
    EXPECT_EQ(Info.MaxDepthM, 0.f);
    EXPECT_EQ(Info.ScaleDepthM, 1.f);
    EXPECT_EQ(Info.HeightScale, 1.f);
    EXPECT_TRUE(Info.Labels.empty());
    ASSERT_EQ(Pixels.size(), size_t(400 * 300));

    // A 7.2 m square sheet at 55 % of the fitted size: projected 14.4 cos 30 by 7.2 metres.
    const double S = std::min(358.0 / (14.4 * 0.8660254), 279.0 / 7.2) * 0.55;
    const double OffX = (358.0 - 14.4 * 0.8660254 * S) / 2 + 36 + 7.2 * 0.8660254 * S;
    const double OffY = (279.0 - 7.2 * S) / 2 + 15 + 3.6 * S;
    int32 Mismatch = 0, Inside = 0;
    for (int32 Y = 0; Y < 300; ++Y)
        for (int32 X = 0; X < 400; ++X)
        {
            // The projection is undone for the pixel's centre: A is u + v and B is u - v, so u and
            // v are half their sum and half their difference. A pixel belongs to the sheet when
            // both lie within 3.6 m of the middle.
            const double A = (Y + 0.5 - OffY) / (0.5 * S), B = (X + 0.5 - OffX) / (0.8660254 * S);
            const double U = (A + B) / 2, V = (A - B) / 2;
            const bool bIn = std::abs(U) <= 3.6 && std::abs(V) <= 3.6;
            Inside += bIn;
            Mismatch += bIn != (PixelAt(Pixels, 400, X, Y).A != 0);
        }
    // About 11,000 pixels should lie inside; the lower bound makes sure that the mismatch count is
    // not taken over an empty sheet.
    EXPECT_GT(Inside, 5000);
    EXPECT_LE(Mismatch, 4); // centres exactly on the sheet's edge may round either way
}

TEST(ZorvDepthMap, OneCellIsDrawnInsideAFourMetreSheet)
{
    const TArray<FZorvSurveyCell> Cells = {Cell(0, 0, 0.f, 0.f, -100.f, -100.f)};
    FZorvDepthMapInfo Info;
    // Render adds its pixels behind what the array already holds, as the size check shows; the red
    // entry is then removed so that PixelAt's indices fit.
    TArray<FColor> Pixels = {FColor::Red};
    ASSERT_TRUE(ZorvDepthMap::Render(Cells, 50.f, 0.f, 400, 300, Info, &Pixels));
    ASSERT_EQ(Pixels.size(), size_t(1 + 400 * 300));
    Pixels.erase(Pixels.begin());
    EXPECT_FALSE(Info.bEmpty);
    EXPECT_EQ(Info.ShownCells, 1);
    EXPECT_EQ(Info.MaxDepthM, 1.f);
    EXPECT_EQ(Info.ScaleDepthM, 1.f);
    EXPECT_FLOAT_EQ(Info.HeightScale, 3.f); // 0.6 x 8 / 1, clamped
    EXPECT_EQ(Info.DugTodayCells, 0);

    const FHandView View;
    // The top face at the rim takes the colour of its bottom, 1 m down: the end of the ramp.
    EXPECT_EQ(PixelAt(Pixels, 400, View.PX(-0.25, 0.25), View.PY(-0.25, 0.25, 0)), FColor(23, 42, 94));
    // The low-x side 45 cm down: the ramp at 0.45 shaded by 0.84, seen through 30 % glass.
    // (114.2, 144.1, 184.8) at the point itself; the pixel centre sits up to a pixel away.
    const FColor Side = PixelAt(Pixels, 400, View.PX(0, 0.3), View.PY(0, 0.3, -0.45));
    EXPECT_NEAR(Side.R, 114, 1);
    EXPECT_NEAR(Side.G, 144, 1);
    EXPECT_NEAR(Side.B, 185, 1);
    EXPECT_EQ(Side.A, 255);
    // Far outside the sheet nothing is drawn.
    EXPECT_EQ(PixelAt(Pixels, 400, 2, 2).A, 0);

    // Ruler: steps of 0.5 m down to 1 m, at the left of the sheet's leftmost corner.
    ASSERT_EQ(Info.Labels.size(), 3u);
    // At the leftmost corner u + v is 0, so Cy is OffY itself. As the width decides the scale, Cx
    // comes to 36 and the labels sit at x = 12, with 0.5 x 3 x 51.67 = 77.5 pixels from one to the
    // next.
    const double Cx = View.OffX + (-2.25 - 2.25) * 0.8660254 * View.S, Cy = View.OffY + 0 * View.S;
    for (size_t I = 0; I < 3; ++I)
    {
        EXPECT_FLOAT_EQ(Info.Labels[I].DepthM, 0.5f * I);
        EXPECT_NEAR(Info.Labels[I].X, Cx - 12 - 12, 1e-6);
        EXPECT_NEAR(Info.Labels[I].Y, Cy + 0.5 * I * 3 * View.S, 1e-6);
    }
}

TEST(ZorvDepthMap, ColumnDugTodayIsStripedOnTopAndCounted)
{
    const TArray<FZorvSurveyCell> Cells = {Cell(0, 0, 0.f, 0.f, -100.f, -50.f)};
    FZorvDepthMapInfo Info;
    TArray<FColor> Pixels;
    ZorvDepthMap::Render(Cells, 50.f, 0.f, 400, 300, Info, &Pixels);
    EXPECT_EQ(Info.DugTodayCells, 1);
    const FHandView View;
    // The stripes follow screen pixels, not the cell, so the expected colour is worked out from
    // where each point lands. Unstriped parts show the end of the ramp, since the cell's 1 m is
    // the whole scale.
    for (const double U : {-0.25, -0.2, -0.3})
    {
        const int32 X = View.PX(U, 0.25), Y = View.PY(U, 0.25, 0);
        const int32 N = (X + Y) % 12;
        const FColor Expected = N <= 2 ? FColor(245, 200, 46) : N == 3 ? FColor(168, 116, 8) : FColor(23, 42, 94);
        EXPECT_EQ(PixelAt(Pixels, 400, X, Y), Expected) << X << "," << Y;
    }
}

TEST(ZorvDepthMap, HeightScaleIsClamped)
{
    struct FCase
    {
        float BottomCm;
        float Expected;
    };
    // Single 50 cm cell: the padded, widened box is 4 m by 4 m, so k = 4.8 / depth.
    const FCase Cases[] = {{-10.f, 3.f}, {-1000.f, 0.48f}, {-500000.f, 0.002f}};
    // 10 cm would give 48 and is held at 3; 10 m gives 0.48 unclamped; 5000 m would give 0.00096
    // and is held at 0.002.
    for (const FCase& C : Cases)
    {
        FZorvDepthMapInfo Info;
        ZorvDepthMap::Render({Cell(0, 0, 0.f, 0.f, C.BottomCm, C.BottomCm)}, 50.f, 0.f, 64, 48, Info);
        EXPECT_NEAR(Info.HeightScale, C.Expected, 1e-5) << C.BottomCm;
    }
}

TEST(ZorvDepthMap, AFarDugAreaIsLeftOut)
{
    // 50 cm cells: the gap allowance is 12 cells; the second area starts 13 beyond the first.
    const TArray<FZorvSurveyCell> Cells = {Cell(30, 0, 0.f, 0.f, -80.f, -80.f), Cell(0, 0, 0.f, 0.f, -300.f, -300.f),
                                           Cell(12, 3, 0.f, 0.f, -50.f, -50.f), Cell(31, 0, 0.f, 0.f, -80.f, -80.f)};
    // Gathering starts at (0, 0), the deepest cell. (12, 3) is just within 12 cells and stretches
    // the reach to x = 24, which leaves out 30 and 31. The two hidden cells cover 2 x 0.25 = 0.5
    // square metres.
    FZorvDepthMapInfo Info;
    ZorvDepthMap::Render(Cells, 50.f, 0.f, 200, 120, Info);
    EXPECT_EQ(Info.ShownCells, 2);
    EXPECT_EQ(Info.HiddenCells, 2);
    EXPECT_FLOAT_EQ(Info.HiddenAreaM2, 0.5f);
    EXPECT_FLOAT_EQ(Info.MaxDepthM, 3.f);
}

TEST(ZorvDepthMap, MainHoleMatchesThePlainPassesOnRandomSurveys)
{
    // The fixed seed repeats the same surveys on each run. Small spreads put several cells on one
    // spot, and with just 50 possible bottoms equal depths are common, so duplicates and ties are
    // tried as well.
    std::mt19937 Rng(1234);
    for (int32 Round = 0; Round < 200; ++Round)
    {
        const int32 Num = 1 + int32(Rng() % 120);
        const int32 Spread = 5 + int32(Rng() % 200);
        TArray<FZorvSurveyCell> Cells;
        for (int32 I = 0; I < Num; ++I)
            Cells.push_back(Cell(int32(Rng() % Spread) - Spread / 2, int32(Rng() % Spread) - Spread / 2, 0.f, 0.f,
                                 -float(Rng() % 50), 0.f));
        const int32 Gap = 1 + int32(Rng() % 14);
        EXPECT_EQ(ZorvDepthMap::MainHole(Cells, Gap), PlainMainHole(Cells, Gap)) << "round " << Round;
    }
}

TEST(ZorvDepthMap, AboveZeroGivesNoDepth)
{
    FZorvDepthMapInfo Info;
    // Depth counts downwards from level 0. A floor 200 cm above it gives 0, not -2, and the scale
    // stays at 1 m.
    ZorvDepthMap::Render({Cell(0, 0, 300.f, 300.f, 200.f, 200.f)}, 50.f, 0.f, 64, 48, Info);
    EXPECT_EQ(Info.MaxDepthM, 0.f);
    EXPECT_EQ(Info.ScaleDepthM, 1.f);
}

TEST(ZorvDepthMap, GridStepTable)
{
    // The result is the smallest step of the table that covers the range in the given number of
    // parts: 4 / 10 = 0.4 takes 0.5, and 240 / 10 = 24 takes 25. A range of 1e6 would need 100000
    // and gets 1000.
    EXPECT_EQ(ZorvDepthMap::NiceStep(4.f, 10.f), 0.5f);
    EXPECT_EQ(ZorvDepthMap::NiceStep(7.2f, 10.f), 1.f);
    EXPECT_EQ(ZorvDepthMap::NiceStep(240.f, 10.f), 25.f);
    EXPECT_EQ(ZorvDepthMap::NiceStep(1e6f, 10.f), 1000.f);
    EXPECT_EQ(ZorvDepthMap::NiceStep(2.5f, 5.f), 0.5f);
}

TEST(ZorvDepthMap, BlendOverIsStraightAlphaSourceOver)
{
    FLinearColor P(0, 0, 0, 0);
    ZorvDepthMap::BlendOver(P, FLinearColor(1, 0.5f, 0, 0.3f));
    EXPECT_NEAR(P.A, 0.3f, 1e-6);
    EXPECT_NEAR(P.G, 0.5f, 1e-6);
    // The new alpha is 0.5 + 0.3 x 0.5 = 0.65. Colours are divided by it, so red is 0.15 / 0.65,
    // about 0.23.
    ZorvDepthMap::BlendOver(P, FLinearColor(0, 0, 1, 0.5f));
    EXPECT_NEAR(P.A, 0.65f, 1e-6);
    EXPECT_NEAR(P.R, 0.3f * 0.5f / 0.65f, 1e-6);
    EXPECT_NEAR(P.B, 0.5f / 0.65f, 1e-6);
}

TEST(ZorvDepthMap, WritesAPictureOfAPitWithAGallery)
{
    // A 4 x 3 m pit with a deeper shaft dug today and a gallery running off one side; the
    // picture goes to a temporary folder for a look (ZORV_DEPTHMAP_PNG keeps it).
    TArray<FZorvSurveyCell> Cells;
    for (int32 X = 0; X < 8; ++X)
        for (int32 Y = 0; Y < 6; ++Y)
        {
            const bool bShaft = X >= 2 && X < 4 && Y >= 2 && Y < 4;
            Cells.push_back(Cell(X, Y, 100.f, 100.f, bShaft ? -450.f : -150.f - 10.f * X, -150.f - 10.f * X));
        }
    // The gallery's top lies at -60 under a surface of 100, so 160 cm of roof stay over a passage
    // 140 cm high.
    for (int32 X = 8; X < 14; ++X)
        Cells.push_back(Cell(X, 2, 100.f, -60.f, -200.f, -200.f));
    FZorvDepthMapInfo Info;
    TArray<FColor> Pixels;
    const TSharedPtr<FRenderTexture> Texture = ZorvDepthMap::Render(Cells, 50.f, 0.f, 680, 392, Info, &Pixels);
    ASSERT_TRUE(Texture);
    EXPECT_EQ(Info.DugTodayCells, 4);
    EXPECT_FLOAT_EQ(Info.MaxDepthM, 4.5f);
    const char* Keep = std::getenv("ZORV_DEPTHMAP_PNG");
    const std::string Path =
        Keep ? std::string(Keep) : (std::filesystem::temp_directory_path() / "ZorvDepthMapTest.png").string();
    FImage Image = Texture->GetImage();
    EXPECT_TRUE(FImageUtils::SavePngFile(Image, FString(Path)));
    if (!Keep)
        std::filesystem::remove(Path);
}

namespace
{
/// FNV-1a over the picture's B, G, R, A bytes, top row first.
uint64 PictureHash(const TArray<FColor>& Pixels)
{
    // The bytes are taken by name, so the layout of FColor in memory plays no part. The
    // multiplication wraps at 64 bits, as unsigned arithmetic does. The stored hashes below rest
    // on this start value and byte order.
    uint64 H = 1469598103934665603ull;
    for (const FColor& P : Pixels)
        for (const uint8 B : {P.B, P.G, P.R, P.A})
            H = (H ^ B) * 1099511628211ull;
    return H;
}

/// A rolling pit on uneven ground: open cells, a gallery under a roof, today's deeper end.
TArray<FZorvSurveyCell> RollingPit(int32 NX, int32 NY)
{
    TArray<FZorvSurveyCell> Cells;
    for (int32 X = 0; X < NX; ++X)
        for (int32 Y = 0; Y < NY; ++Y)
        {
            const float Surface = 40.f * std::sin(X * 0.3f) + 15.f * std::cos(Y * 0.4f);
            const float Start = -120.f - 90.f * std::sin(X * 0.37f) * std::cos(Y * 0.29f);
            // For 24 x 18 the gallery is row 9 from x = 17 on, and today's digging, 80 cm deeper,
            // begins at x = 13.
            const bool bGallery = Y == NY / 2 && X > NX * 2 / 3;
            Cells.push_back(Cell(X, Y, Surface, bGallery ? Surface - 140.f : Surface, X > NX / 2 ? Start - 80.f : Start, Start));
        }
    return Cells;
}

// The draws form one sequence, so adding, dropping or moving one changes the cells after it and
// with them the stored hash for seed 7. About one cell in five gets a top within 99 cm of its
// bottom, and about one in three a baseline up to 199 cm above it. Cells may share a spot.
TArray<FZorvSurveyCell> RandomCells(uint32 Seed, int32 Num, int32 Spread)
{
    std::mt19937 Rng(Seed);
    TArray<FZorvSurveyCell> Cells;
    for (int32 I = 0; I < Num; ++I)
    {
        const float Surface = float(int32(Rng() % 120)) - 40.f;
        const float Bottom = Surface - 10.f - float(Rng() % 600);
        const float Top = Rng() % 5 == 0 ? Bottom + float(Rng() % 100) : Surface;
        const float Base = Rng() % 3 == 0 ? Bottom + float(Rng() % 200) : Bottom;
        Cells.push_back(Cell(int32(Rng() % Spread), int32(Rng() % Spread), Surface, Top, Bottom, Base));
    }
    return Cells;
}
} // namespace

// The pictures of a few fixed surveys, byte for byte.
TEST(ZorvDepthMap, PictureHashesOfFixedSurveys)
{
    struct FCase
    {
        const char* Name;
        TArray<FZorvSurveyCell> Cells;
        float CellCm;
        int32 W, H;
        uint64 Hash;
    };
    const FCase Cases[] = {
        {"empty", {}, 50.f, 160, 100, 17752426156240779631ull},
        {"one cell", {Cell(0, 0, 0.f, 0.f, -100.f, -50.f)}, 50.f, 160, 100, 13374432737663480168ull},
        {"rolling pit", RollingPit(24, 18), 50.f, 340, 196, 1805739570701999152ull},
        {"rolling pit, full size", RollingPit(40, 30), 100.f, 800, 461, 1371844413694916051ull},
        {"random", RandomCells(7, 300, 30), 50.f, 400, 300, 18361610149218695401ull},
    };
    for (const FCase& C : Cases)
    {
        FZorvDepthMapInfo Info;
        TArray<FColor> Pixels;
        ZorvDepthMap::Render(C.Cells, C.CellCm, 0.f, C.W, C.H, Info, &Pixels);
        ASSERT_EQ(Pixels.size(), size_t(C.W) * C.H);
        EXPECT_EQ(PictureHash(Pixels), C.Hash) << C.Name;
    }
}

// Development aid: ZORV_DEPTHMAP_HASHES names a file that gets the hashes of many random
// surveys, one a line, to compare two builds of the renderer.
TEST(ZorvDepthMap, HashListOnRequest)
{
    const char* Path = std::getenv("ZORV_DEPTHMAP_HASHES");
    if (!Path)
        GTEST_SKIP();
    FILE* F = std::fopen(Path, "w");
    ASSERT_TRUE(F);
    // Seed picks the sizes here and, through Seed * 31 + 5, a separate sequence for the cells, so
    // each line can be made again from its seed alone.
    for (uint32 Seed = 0; Seed < 400; ++Seed)
    {
        std::mt19937 Rng(Seed);
        const int32 Num = 1 + int32(Rng() % 900);
        const int32 Spread = 3 + int32(Rng() % 60);
        const int32 W = 40 + int32(Rng() % 700), H = 30 + int32(Rng() % 400);
        const float CellCm = Rng() % 4 == 0 ? 100.f : 50.f;
        FZorvDepthMapInfo Info;
        TArray<FColor> Pixels;
        ZorvDepthMap::Render(RandomCells(Seed * 31 + 5, Num, Spread), CellCm, float(int32(Rng() % 80)) - 40.f, W, H, Info, &Pixels);
        std::fprintf(F, "%u %llu\n", Seed, (unsigned long long)PictureHash(Pixels));
    }
    for (const int32 N : {60, 120, 160})
    {
        FZorvDepthMapInfo Info;
        TArray<FColor> Pixels;
        ZorvDepthMap::Render(RollingPit(N, N * 3 / 4), 50.f, 0.f, 1600, 922, Info, &Pixels);
        std::fprintf(F, "pit%d %llu\n", N, (unsigned long long)PictureHash(Pixels));
        // Pixels still holds the large picture and Render appends, so the pitcard hash runs over
        // both pictures.
        ZorvDepthMap::Render(RollingPit(N, N * 3 / 4), 50.f, 0.f, 680, 392, Info, &Pixels);
        std::fprintf(F, "pitcard%d %llu\n", N, (unsigned long long)PictureHash(Pixels));
    }
    std::fclose(F);
}
