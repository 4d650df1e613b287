#include "Zorvane/HUD/ZorvDepthMap.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Render/RenderTexture.h"
#include "Zorvane/HUD/ZorvDepthRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace
{
constexpr double Cos30 = 0.8660254;

const FColor RampStops[5] = {FColor(221, 232, 245), FColor(159, 188, 226), FColor(95, 134, 194), FColor(47, 82, 150),
                             FColor(23, 42, 94)};

FLinearColor Bytes(uint8 R, uint8 G, uint8 B, float A = 1.f)
{
    return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A);
}

const FLinearColor StripeColour = Bytes(245, 200, 46);
const FLinearColor StripeEdgeColour = Bytes(168, 116, 8);
const FLinearColor InkColour = Bytes(42, 36, 31);
const FLinearColor GlassColour = Bytes(169, 196, 224);
const FLinearColor GridColour = Bytes(94, 132, 188);

/// The side faces' shades: the low-x side (facing right) and the high-y side (facing left).
constexpr float LowXShade = 0.84f;
constexpr float HighYShade = 0.70f;

FLinearColor WithAlpha(FLinearColor C, float A)
{
    C.A = A;
    return C;
}

/// The fitted view: ground (u, v) at height h to pixels.
struct FView
{
    double S = 1, Vs = 1, K = 1, OffX = 0, OffY = 0;

    double PX(double U, double V) const { return OffX + (U - V) * Cos30 * S; }
    double PY(double U, double V, double H) const { return OffY + ((U + V) * 0.5 - K * H) * S; }
};

struct FQuad
{
    double X[4];
    double Y[4];
};

/// Rounds a float to the nearest whole number, halves away from zero, as std::lround does
/// (exact: a float plus a half fits a double). Positive values, the common case, skip the
/// library call: truncating a non-negative double is its floor.
inline long RoundHalfUp(float V)
{
    if (V > 0.f)
    {
        const double D = double(V) + 0.5;
        return D < 4.0e18 ? long(D) : long(std::floor(D));
    }
    return V < 0.f ? std::lround(V) : 0;
}

/// std::round (halves away from zero) without the library call. X - trunc(X) is exact.
inline double RoundHalfAway(double X)
{
    if (!(std::abs(X) < 4.0e18))
        return std::round(X);
    const double T = double(int64(X));
    const double F = X - T;
    return F >= 0.5 ? T + 1 : (F <= -0.5 ? T - 1 : T);
}

/// Floor and ceiling of a double known to lie inside the int32 range.
inline int32 FloorToInt(double X)
{
    const int32 T = int32(X);
    return X < double(T) ? T - 1 : T;
}
inline int32 CeilToInt(double X)
{
    const int32 T = int32(X);
    return X > double(T) ? T + 1 : T;
}

/// One convex quad ready to fill: orientation, clipped bounding box and, for a side face
/// hidden behind the column in front of it, the rows that column (with this column's own
/// faces drawn before) is known to cover already. In those rows only pixels from KeepFromX on
/// are visited (INT32_MAX: none). The covered rows keep half a pixel of margin from every edge
/// of the covering faces (far more than the tests' tolerance and rounding), so the skip never
/// changes which face a pixel gets.
struct FPreparedQuad
{
    FQuad Q;
    double Sign = 1;
    int32 X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;
    int32 SkipY0 = 1, SkipY1 = 0;
    int32 KeepFromX = std::numeric_limits<int32>::max();
};

bool PrepareQuad(const FZorvDepthRaster& Raster, const FQuad& Q, FPreparedQuad& Out)
{
    double Area2 = 0;
    for (int32 I = 0; I < 4; ++I)
    {
        const int32 J = (I + 1) % 4;
        Area2 += Q.X[I] * Q.Y[J] - Q.X[J] * Q.Y[I];
    }
    if (std::abs(Area2) < 1e-6)
        return false;
    Out.Q = Q;
    Out.Sign = Area2 > 0 ? 1.0 : -1.0;
    const double MinX = *std::min_element(Q.X, Q.X + 4), MaxX = *std::max_element(Q.X, Q.X + 4);
    const double MinY = *std::min_element(Q.Y, Q.Y + 4), MaxY = *std::max_element(Q.Y, Q.Y + 4);
    Out.X0 = std::max<int32>(0, int32(std::floor(MinX))), Out.X1 = std::min<int32>(Raster.Width - 1, int32(std::ceil(MaxX)));
    Out.Y0 = std::max<int32>(0, int32(std::floor(MinY))), Out.Y1 = std::min<int32>(Raster.Height - 1, int32(std::ceil(MaxY)));
    return Out.X0 <= Out.X1 && Out.Y0 <= Out.Y1;
}

/// Calls Visit(px, py) for every pixel of rows RowLo..RowHi whose centre lies inside the convex
/// quad and that no nearer face has taken yet (its face id is set; the faces are painted front to back, so
/// the first face at a pixel is the one a back-to-front painter would have left on top).
template <typename F> void FillQuad(FZorvDepthRaster& Raster, const FPreparedQuad& P, int32 RowLo, int32 RowHi, F&& Visit)
{
    const FQuad& Q = P.Q;
    const double Sign = P.Sign;
    const int32 X0 = P.X0, X1 = P.X1;
    const int32 Y0 = std::max(P.Y0, RowLo), Y1 = std::min(P.Y1, RowHi);
    double EX[4], EY[4];
    // Each edge bounds a row's span on one side: a pixel centre cx passes the edge's test
    // (Sign (A - EY cx) >= -0.01, A linear in the row's centre cy) up to Slope cy + Offset.
    // The span is widened by a pixel each side and only saves work: the exact test below
    // decides every pixel. An edge level with the rows bounds no span; it can only empty a row.
    double Slope[4], Offset[4];
    int32 Kind[4]; // 0 level, 1 bounds the right end, -1 the left end
    for (int32 I = 0; I < 4; ++I)
    {
        const int32 J = (I + 1) % 4;
        EX[I] = Q.X[J] - Q.X[I];
        EY[I] = Q.Y[J] - Q.Y[I];
        const double SB = Sign * EY[I];
        Kind[I] = std::abs(SB) < 1e-12 ? 0 : (SB > 0 ? 1 : -1);
        const double InvSB = Kind[I] ? 1.0 / SB : 0.0;
        Slope[I] = Sign * EX[I] * InvSB;
        Offset[I] = (Sign * (EY[I] * Q.X[I] - EX[I] * Q.Y[I]) + 0.01) * InvSB - 0.5 + Kind[I];
    }
    auto Inside = [&](double Cx, double Cy) {
        for (int32 I = 0; I < 4; ++I)
        {
            const double Cross = EX[I] * (Cy - Q.Y[I]) - EY[I] * (Cx - Q.X[I]);
            if (Cross * Sign < -0.01)
                return false;
        }
        return true;
    };
    for (int32 Py = Y0; Py <= Y1; ++Py)
    {
        int32 From = X0;
        if (Py >= P.SkipY0 && Py <= P.SkipY1)
        {
            if (P.KeepFromX > X1)
            {
                Py = P.SkipY1; // the rest of the covered rows as well
                continue;
            }
            From = std::max(From, P.KeepFromX);
        }
        const double Cy = Py + 0.5;
        double Lo = From, Hi = X1;
        bool bEmpty = false;
        for (int32 I = 0; I < 4; ++I)
        {
            if (Kind[I] > 0)
                Hi = std::min(Hi, Slope[I] * Cy + Offset[I]);
            else if (Kind[I] < 0)
                Lo = std::max(Lo, Slope[I] * Cy + Offset[I]);
            else
                bEmpty = bEmpty || Sign * (EX[I] * (Cy - Q.Y[I]) + EY[I] * Q.X[I]) < -0.01 - 1e-6;
        }
        if (bEmpty || Lo > Hi)
            continue;
        // Here From <= Lo <= Hi <= X1.
        const int32 SX0 = std::max(From, FloorToInt(Lo)), SX1 = std::min(X1, CeilToInt(Hi));
        const uint8* Row = Raster.Face.data() + size_t(Py) * size_t(Raster.Width);
        for (int32 Px = SX0; Px <= SX1; ++Px)
            if (Row[Px] == FZorvDepthRaster::NoFace && Inside(Px + 0.5, Cy))
                Visit(Px, Py);
    }
}

struct FCellHeights
{
    double TopH, BotH, BaseH;
};
} // namespace

namespace ZorvHUD
{
FColor DepthShade(float T)
{
    const float S = std::clamp(T, 0.f, 1.f) * 4.f;
    const int32 K = S < 3.f ? int32(S) : 3; // S >= 0: truncation is the floor
    const float F = S - float(K);
    const FColor& A = RampStops[K];
    const FColor& B = RampStops[K + 1];
    auto Mix = [F](uint8 From, uint8 To) { return uint8(RoundHalfUp(From + (float(To) - float(From)) * F)); };
    return FColor(Mix(A.R, B.R), Mix(A.G, B.G), Mix(A.B, B.B), 255);
}
} // namespace ZorvHUD

namespace ZorvDepthMap
{
namespace
{
/// One face to paint: its quad and what colours its pixels.
struct FFace
{
    FPreparedQuad P;
    uint8 FaceId = FZorvDepthRaster::NoFace;
    uint32 TopPaint = 0;   // top: its colour's bytes and, dug today, the hatch bit
    double Fixed = 0;      // side: the face's fixed ground coordinate (u or v)
    FCellHeights Hs{};
};

/// The side's pixel: solve the projection at the pixel centre on the face's plane for the
/// height there, which also decides the hatching; the colour follows from the height.
inline void PaintSidePixel(FZorvDepthRaster& R, const FView& View, const FFace& F, int32 Px, int32 Py)
{
    const double Qx = (Px + 0.5 - View.OffX) / View.S;
    const double Qy = (Py + 0.5 - View.OffY) / View.S;
    const bool bFixedU = F.FaceId == FZorvDepthRaster::LowXSide;
    const double U = bFixedU ? F.Fixed : Qx / Cos30 + F.Fixed;
    const double V = bFixedU ? F.Fixed - Qx / Cos30 : F.Fixed;
    const double H = ((U + V) * 0.5 - Qy) / View.K;
    const size_t I = R.Index(Px, Py);
    R.SetPaint(I, F.Hs.BotH - 0.01 <= H && H < F.Hs.BaseH - 0.01 ? FZorvDepthRaster::HatchedBit : 0u);
    R.HeightM[I] = float(H);
    R.Face[I] = F.FaceId;
}

void PaintFace(FZorvDepthRaster& R, const FView& View, const FFace& F, int32 RowLo, int32 RowHi)
{
    if (F.FaceId == FZorvDepthRaster::TopFace)
    {
        const float H = float(F.Hs.TopH);
        FillQuad(R, F.P, RowLo, RowHi, [&](int32 Px, int32 Py) {
            const size_t I = R.Index(Px, Py);
            R.SetPaint(I, F.TopPaint);
            R.HeightM[I] = H;
            R.Face[I] = FZorvDepthRaster::TopFace;
        });
        return;
    }
    FillQuad(R, F.P, RowLo, RowHi, [&](int32 Px, int32 Py) { PaintSidePixel(R, View, F, Px, Py); });
}

/// The colour of a painted pixel before any ink or glass goes over it.
inline FLinearColor FaceColour(const FZorvDepthRaster& R, size_t I, uint8 Face, int32 X, int32 Y, float ScaleDepthM)
{
    const uint32 Paint = R.Paint(I);
    const bool bHatched = (Paint & FZorvDepthRaster::HatchedBit) != 0;
    if (Face == FZorvDepthRaster::TopFace)
    {
        const FLinearColor C = Bytes(uint8(Paint), uint8(Paint >> 8), uint8(Paint >> 16));
        return bHatched ? HatchColor(X, Y, C, 1.f) : C;
    }
    const float Shade = Face == FZorvDepthRaster::LowXSide ? LowXShade : HighYShade;
    const FLinearColor C = ShadeAtHeight(R.HeightM[I], ScaleDepthM, Shade);
    return bHatched ? HatchColor(X, Y, C, Shade) : C;
}

/// The low-x side of a cell: the plane x = X c (u fixed), drawn on the right.
bool FillSideFaceX(const FZorvDepthRaster& R, const FView& View, double C, const FZorvSurveyCell& Cell, const FCellHeights& Hs, FFace& F)
{
    const double U = -Cell.CellX * C, V0 = Cell.CellY * C, V1 = (Cell.CellY + 1) * C;
    const FQuad Q{{View.PX(U, V0), View.PX(U, V1), View.PX(U, V1), View.PX(U, V0)},
                  {View.PY(U, V0, Hs.TopH), View.PY(U, V1, Hs.TopH), View.PY(U, V1, Hs.BotH), View.PY(U, V0, Hs.BotH)}};
    F.FaceId = FZorvDepthRaster::LowXSide, F.Fixed = U, F.Hs = Hs;
    return PrepareQuad(R, Q, F.P);
}

/// The high-y side of a cell: the plane y = (Y + 1) c (v fixed), drawn on the left.
bool FillSideFaceY(const FZorvDepthRaster& R, const FView& View, double C, const FZorvSurveyCell& Cell, const FCellHeights& Hs, FFace& F)
{
    const double V = (Cell.CellY + 1) * C, U0 = -(Cell.CellX + 1) * C, U1 = -Cell.CellX * C;
    const FQuad Q{{View.PX(U0, V), View.PX(U1, V), View.PX(U1, V), View.PX(U0, V)},
                  {View.PY(U0, V, Hs.TopH), View.PY(U1, V, Hs.TopH), View.PY(U1, V, Hs.BotH), View.PY(U0, V, Hs.BotH)}};
    F.FaceId = FZorvDepthRaster::HighYSide, F.Fixed = V, F.Hs = Hs;
    return PrepareQuad(R, Q, F.P);
}

bool FillTopFace(const FZorvDepthRaster& R, const FView& View, double C, const FZorvSurveyCell& Cell, float ScaleDepthM, const FCellHeights& Hs, FFace& F)
{
    const double U0 = -(Cell.CellX + 1) * C, U1 = -Cell.CellX * C, V0 = Cell.CellY * C, V1 = (Cell.CellY + 1) * C;
    const double H = Hs.TopH;
    const FQuad Q{{View.PX(U0, V0), View.PX(U1, V0), View.PX(U1, V1), View.PX(U0, V1)},
                  {View.PY(U0, V0, H), View.PY(U1, V0, H), View.PY(U1, V1, H), View.PY(U0, V1, H)}};
    const FColor Shade = ZorvHUD::DepthShade(std::clamp(float(-Hs.BotH / ScaleDepthM), 0.f, 1.f));
    F.FaceId = FZorvDepthRaster::TopFace, F.Hs = Hs;
    F.TopPaint = uint32(Shade.R) | uint32(Shade.G) << 8 | uint32(Shade.B) << 16 | (Hs.BotH < Hs.BaseH - 0.02 ? FZorvDepthRaster::HatchedBit : 0u);
    return PrepareQuad(R, Q, F.P);
}

/// The rows whose pixel centres lie from Top + 0.5 to Bottom - 0.5, as a skip range.
void SetSkipRows(FPreparedQuad& P, double Top, double Bottom)
{
    P.SkipY0 = int32(std::ceil(Top + 0.5 - 0.5));
    P.SkipY1 = int32(std::floor(Bottom - 0.5 - 0.5));
}
} // namespace

FLinearColor ShadeAtHeight(float HM, float ScaleDepthM, float Shade)
{
    const FColor C = ZorvHUD::DepthShade(std::clamp(-HM / ScaleDepthM, 0.f, 1.f));
    return FLinearColor(C.R * Shade / 255.f, C.G * Shade / 255.f, C.B * Shade / 255.f, 1.f);
}

FLinearColor HatchColor(int32 X, int32 Y, const FLinearColor& Face, float Shade)
{
    const int32 N = ((X + Y) % 12 + 12) % 12;
    if (N <= 2)
        return FLinearColor(StripeColour.R * Shade, StripeColour.G * Shade, StripeColour.B * Shade, Face.A);
    if (N == 3)
        return FLinearColor(StripeEdgeColour.R * Shade, StripeEdgeColour.G * Shade, StripeEdgeColour.B * Shade, Face.A);
    return Face;
}

void BlendOver(FLinearColor& P, const FLinearColor& S)
{
    const float A = S.A + P.A * (1.f - S.A);
    if (A <= 1e-5f)
    {
        P = FLinearColor(0, 0, 0, 0);
        return;
    }
    P.R = (P.A * P.R * (1.f - S.A) + S.A * S.R) / A;
    P.G = (P.A * P.G * (1.f - S.A) + S.A * S.G) / A;
    P.B = (P.A * P.B * (1.f - S.A) + S.A * S.B) / A;
    P.A = A;
}

void RasterLinePixels(int32 Width, int32 Height, double X1, double Y1, double X2, double Y2, float Thickness, TArray<size_t>& Out)
{
    const double Len = std::hypot(X2 - X1, Y2 - Y1);
    const int32 N = std::max<int32>(1, int32(std::ceil(2.0 * Len)));
    const int32 Brush = std::max<int32>(1, int32(std::lround(Thickness)));
    const size_t First = Out.size();
    for (int32 I = 0; I <= N; ++I)
    {
        const double T = double(I) / N;
        const int32 Left = int32(std::floor(X1 + (X2 - X1) * T - (Brush - 1) / 2.0));
        const int32 Top = int32(std::floor(Y1 + (Y2 - Y1) * T - (Brush - 1) / 2.0));
        for (int32 Dy = 0; Dy < Brush; ++Dy)
            for (int32 Dx = 0; Dx < Brush; ++Dx)
            {
                const int32 X = Left + Dx, Y = Top + Dy;
                if (X >= 0 && Y >= 0 && X < Width && Y < Height)
                    Out.push_back(size_t(Y) * size_t(Width) + size_t(X));
            }
    }
    std::sort(Out.begin() + First, Out.end());
    Out.erase(std::unique(Out.begin() + First, Out.end()), Out.end());
}

float NiceStep(float Length, float PerStep)
{
    static const float Steps[] = {0.5f, 1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500};
    for (float Step : Steps)
        if (Length / Step <= PerStep)
            return Step;
    return 1000.f;
}

TArray<int32> MainHole(const TArray<FZorvSurveyCell>& Cells, int32 Gap)
{
    const int32 Num = int32(Cells.size());
    TArray<int32> Kept;
    if (Num == 0)
        return Kept;
    int32 Seed = 0;
    for (int32 I = 1; I < Num; ++I)
        if (Cells[I].BottomCm < Cells[Seed].BottomCm)
            Seed = I;

    // The box only grows, so a cell joins exactly when both its X and its Y fall inside the
    // widened box at some moment. Each axis's admitted cells are a run of that axis's sorted
    // order growing outwards; a cell joins on its second admission. O(n log n) overall.
    // Both orders at once, each sorted as one key a cell (the coordinate, then the index).
    TArray<int32> ByX(Num), ByY(Num);
    ParallelFor(2, [&](int32 Axis) {
        TArray<uint64> Keys(Num);
        for (int32 I = 0; I < Num; ++I)
            Keys[I] = uint64(uint32(Axis == 0 ? Cells[I].CellX : Cells[I].CellY) ^ 0x80000000u) << 32 | uint32(I);
        std::sort(Keys.begin(), Keys.end());
        TArray<int32>& Order = Axis == 0 ? ByX : ByY;
        for (int32 I = 0; I < Num; ++I)
            Order[I] = int32(uint32(Keys[I]));
    });
    TArray<uint8> Admitted(Num, 0);
    TArray<uint8> Taken(Num, 0);
    int64 MinX = Cells[Seed].CellX, MaxX = MinX, MinY = Cells[Seed].CellY, MaxY = MinY;
    TArray<int32> Joining;
    auto Admit = [&](int32 I) {
        if (++Admitted[I] == 2 && !Taken[I])
            Joining.push_back(I);
    };
    const int32 SeedPosX = int32(std::lower_bound(ByX.begin(), ByX.end(), Seed, [&](int32 A, int32) { return Cells[A].CellX < Cells[Seed].CellX; }) - ByX.begin());
    const int32 SeedPosY = int32(std::lower_bound(ByY.begin(), ByY.end(), Seed, [&](int32 A, int32) { return Cells[A].CellY < Cells[Seed].CellY; }) - ByY.begin());
    int32 LoX = SeedPosX, HiX = SeedPosX - 1, LoY = SeedPosY, HiY = SeedPosY - 1; // admitted runs [Lo, Hi]
    Taken[Seed] = 1;
    for (bool bMoved = true; bMoved;)
    {
        bMoved = false;
        while (LoX > 0 && Cells[ByX[LoX - 1]].CellX >= MinX - Gap) { Admit(ByX[--LoX]); bMoved = true; }
        while (HiX + 1 < Num && Cells[ByX[HiX + 1]].CellX <= MaxX + Gap) { Admit(ByX[++HiX]); bMoved = true; }
        while (LoY > 0 && Cells[ByY[LoY - 1]].CellY >= MinY - Gap) { Admit(ByY[--LoY]); bMoved = true; }
        while (HiY + 1 < Num && Cells[ByY[HiY + 1]].CellY <= MaxY + Gap) { Admit(ByY[++HiY]); bMoved = true; }
        for (int32 I : Joining)
        {
            if (Taken[I])
                continue;
            Taken[I] = 1;
            MinX = std::min<int64>(MinX, Cells[I].CellX);
            MaxX = std::max<int64>(MaxX, Cells[I].CellX);
            MinY = std::min<int64>(MinY, Cells[I].CellY);
            MaxY = std::max<int64>(MaxY, Cells[I].CellY);
            bMoved = true;
        }
        Joining.clear();
    }
    for (int32 I = 0; I < Num; ++I)
        if (Taken[I])
            Kept.push_back(I);
    return Kept;
}

void SortDrawItems(const TArray<FZorvSurveyCell>& Cells, TArray<int32>& Items)
{
    // Sorted as keys that carry the place in the list, so equal cells keep their order.
    struct FKey
    {
        int64 Diagonal;
        int32 Y;
        int32 Place;
        bool operator<(const FKey& O) const
        {
            return Diagonal != O.Diagonal ? Diagonal < O.Diagonal : (Y != O.Y ? Y < O.Y : Place < O.Place);
        }
    };
    TArray<FKey> Keys(Items.size());
    for (size_t I = 0; I < Items.size(); ++I)
    {
        const FZorvSurveyCell& Cell = Cells[size_t(Items[I])];
        Keys[I] = {int64(Cell.CellY) - Cell.CellX, Cell.CellY, int32(I)};
    }
    std::sort(Keys.begin(), Keys.end());
    const TArray<int32> Before = Items;
    for (size_t I = 0; I < Items.size(); ++I)
        Items[I] = Before[size_t(Keys[I].Place)];
}

FImage RenderImage(const TArray<FZorvSurveyCell>& Cells, float CellSizeCm, float ZeroCm, int32 Width, int32 Height, FZorvDepthMapInfo& Info,
                   TArray<FColor>* Pixels)
{
    Info = FZorvDepthMapInfo();
    if (Width < 1 || Height < 1)
        return FImage();
    // The picture's bytes are cleared on a worker while the cast is worked out.
    FImage Image;
    const FTask ImageMade = LaunchTask("DepthMapImage", [&Image, Width, Height] {
        Image.Width = Width;
        Image.Height = Height;
        Image.Pixels.resize(size_t(Width) * size_t(Height) * 4);
    });
    // However this call ends, the task is done with Image before Image goes.
    struct FWaitOnExit
    {
        const FTask& Task;
        ~FWaitOnExit() { Task.Wait(); }
    } const ImageWait{ImageMade};
    FZorvDepthRaster R(Width, Height);
    const double C = CellSizeCm * 0.01;
    auto HOf = [ZeroCm](float Cm) { return (double(Cm) - ZeroCm) * 0.01; };

    // The main hole.
    const int32 Gap = std::max(1, int32(std::ceil(6.0 / std::max(C, 1e-6))));
    const TArray<int32> Kept = MainHole(Cells, Gap);
    Info.ShownCells = int32(Kept.size());
    Info.HiddenCells = int32(Cells.size()) - Info.ShownCells;
    Info.HiddenAreaM2 = float(Info.HiddenCells) * CellSizeCm * CellSizeCm / 10000.f;
    Info.bEmpty = Kept.empty();

    // Extents.
    double MinU = -3, MaxU = 3, MinV = -3, MaxV = 3, TopMax = 0, BottomMin = 0;
    if (!Kept.empty())
    {
        MinU = MinV = std::numeric_limits<double>::max();
        MaxU = MaxV = std::numeric_limits<double>::lowest();
        for (int32 I : Kept)
        {
            const FZorvSurveyCell& Cell = Cells[I];
            MinU = std::min(MinU, -(Cell.CellX + 1) * C);
            MaxU = std::max(MaxU, -Cell.CellX * C);
            MinV = std::min(MinV, Cell.CellY * C);
            MaxV = std::max(MaxV, (Cell.CellY + 1) * C);
            TopMax = std::max(TopMax, HOf(Cell.DrawnTopCm));
            BottomMin = std::min(BottomMin, HOf(Cell.BottomCm));
            if (Cell.BottomCm < Cell.StartBottomCm - 2.f)
                ++Info.DugTodayCells;
        }
    }
    MinU -= 0.6, MaxU += 0.6, MinV -= 0.6, MaxV += 0.6;
    auto Widen = [](double& Lo, double& Hi) {
        if (Hi - Lo < 4.0)
        {
            const double Extra = (4.0 - (Hi - Lo)) / 2;
            Lo -= Extra;
            Hi += Extra;
        }
    };
    Widen(MinU, MaxU);
    Widen(MinV, MaxV);
    Info.MaxDepthM = float(-BottomMin);
    Info.ScaleDepthM = std::max(Info.MaxDepthM, 1.f);

    // Height scale and the fitted view.
    FView View;
    View.K = std::clamp(0.6 * ((MaxU - MinU) + (MaxV - MinV)) / std::max(TopMax - BottomMin, 1.0), 0.002, 3.0);
    Info.HeightScale = Info.bEmpty ? 1.f : float(View.K);
    double QxMin = std::numeric_limits<double>::max(), QxMax = std::numeric_limits<double>::lowest();
    double QyMin = QxMin, QyMax = QxMax;
    auto Take = [&](double U, double V, double H) {
        const double Qx = (U - V) * Cos30, Qy = (U + V) * 0.5 - View.K * H;
        QxMin = std::min(QxMin, Qx), QxMax = std::max(QxMax, Qx);
        QyMin = std::min(QyMin, Qy), QyMax = std::max(QyMax, Qy);
    };
    Take(MinU, MinV, 0), Take(MaxU, MinV, 0), Take(MinU, MaxV, 0), Take(MaxU, MaxV, 0);
    Take(MinU, MaxV, BottomMin);
    for (int32 I : Kept)
    {
        const FZorvSurveyCell& Cell = Cells[I];
        for (double H : {HOf(Cell.DrawnTopCm), HOf(Cell.BottomCm)})
        {
            Take(-Cell.CellX * C, Cell.CellY * C, H), Take(-(Cell.CellX + 1) * C, Cell.CellY * C, H);
            Take(-Cell.CellX * C, (Cell.CellY + 1) * C, H), Take(-(Cell.CellX + 1) * C, (Cell.CellY + 1) * C, H);
        }
    }
    const double UsableW = Width * (1.0 - 0.09 - 0.015), UsableH = Height * (1.0 - 0.05 - 0.02);
    const double ProjW = QxMax - QxMin, ProjH = QyMax - QyMin;
    View.S = std::min(UsableW / std::max(ProjW, 0.01), UsableH / std::max(ProjH, 0.01)) * (Info.bEmpty ? 0.55 : 1.0);
    View.Vs = View.K * View.S;
    View.OffX = (UsableW - ProjW * View.S) / 2 + 0.09 * Width - QxMin * View.S;
    View.OffY = (UsableH - ProjH * View.S) / 2 + 0.05 * Height - QyMin * View.S;

    // The cast, back to front.
    TArray<int32> Items = Kept;
    SortDrawItems(Cells, Items);
    double Rim = std::numeric_limits<double>::lowest();
    for (int32 I : Kept)
        if (Cells[I].DrawnTopCm >= Cells[I].SurfaceCm - 0.5f)
            Rim = std::max(Rim, double(Cells[I].SurfaceCm));
    TArray<FCellHeights> Heights(Cells.size());
    // Where each kept cell stands: a grid over their box when it is not too sparse, else a map.
    int64 GX0 = 0, GY0 = 0, GW = 0, GH = 0;
    if (!Kept.empty())
    {
        int64 GX1 = Cells[Kept[0]].CellX, GY1 = Cells[Kept[0]].CellY;
        GX0 = GX1, GY0 = GY1;
        for (int32 I : Kept)
        {
            GX0 = std::min<int64>(GX0, Cells[I].CellX), GX1 = std::max<int64>(GX1, Cells[I].CellX);
            GY0 = std::min<int64>(GY0, Cells[I].CellY), GY1 = std::max<int64>(GY1, Cells[I].CellY);
        }
        GW = GX1 - GX0 + 1, GH = GY1 - GY0 + 1;
    }
    const bool bGrid = GW * GH <= std::max<int64>(4096, int64(Kept.size()) * 8);
    TArray<int32> Grid(bGrid ? size_t(GW * GH) : 0, -1);
    std::unordered_map<uint64, int32> ByPlace;
    auto PlaceKey = [](int32 X, int32 Y) { return (uint64(uint32(X)) << 32) | uint32(Y); };
    for (int32 I : Kept)
    {
        const FZorvSurveyCell& Cell = Cells[I];
        const bool bOpen = Cell.DrawnTopCm >= Cell.SurfaceCm - 0.5f;
        FCellHeights& Hs = Heights[I];
        Hs.TopH = ((bOpen ? Rim : double(Cell.DrawnTopCm)) - ZeroCm) * 0.01;
        Hs.BotH = std::min(HOf(Cell.BottomCm), Hs.TopH - 0.05);
        Hs.BaseH = std::max(HOf(Cell.StartBottomCm), Hs.BotH);
        if (bGrid)
        {
            int32& Slot = Grid[size_t((Cell.CellY - GY0) * GW + (Cell.CellX - GX0))];
            if (Slot < 0)
                Slot = I;
        }
        else
            ByPlace.emplace(PlaceKey(Cell.CellX, Cell.CellY), I);
    }
    // Painted front to back into pixels no nearer face has taken: the same picture as painting
    // back to front with each face overwriting, with every pixel shaded once. A side face
    // behind the column in front of it is mostly covered by that column already; the covered
    // rows are left out (well inside the covering faces, so nothing changes).
    const bool bCull = C * Cos30 * View.S >= 1.0;
    auto Neighbour = [&](int32 X, int32 Y) -> const FCellHeights* {
        if (!bCull)
            return nullptr;
        if (bGrid)
        {
            if (X < GX0 || Y < GY0 || X >= GX0 + GW || Y >= GY0 + GH)
                return nullptr;
            const int32 I = Grid[size_t((Y - GY0) * GW + (X - GX0))];
            return I < 0 ? nullptr : &Heights[I];
        }
        const auto It = ByPlace.find(PlaceKey(X, Y));
        return It == ByPlace.end() ? nullptr : &Heights[It->second];
    };
    // Rows are independent: the picture is cut into bands of a few rows, painted on the worker
    // pool, each band taking the faces that reach it in painting order. Thin bands keep the
    // threads evenly loaded where the cast fills only part of the picture.
    constexpr int32 BandHeight = 8;
    const int32 NumBands = (Height + BandHeight - 1) / BandHeight;
    auto BandRows = [&](int32 Band, int32& Lo, int32& Hi) {
        Lo = Band * BandHeight;
        Hi = std::min(Height, Lo + BandHeight) - 1;
    };
    // The bands a face paints in: those its rows reach, less those where every row it has is
    // covered by the column in front (its skipped rows).
    auto ForEachBand = [&](const FPreparedQuad& P, auto&& Take) {
        if (P.Y1 < P.Y0)
            return;
        const bool bGap = P.KeepFromX > P.X1 && P.SkipY0 <= P.SkipY1 && P.SkipY1 >= P.Y0 && P.SkipY0 <= P.Y1;
        for (int32 Band = P.Y0 / BandHeight; Band <= P.Y1 / BandHeight; ++Band)
        {
            if (bGap)
            {
                int32 Lo, Hi;
                BandRows(Band, Lo, Hi);
                if (P.SkipY0 <= std::max(Lo, P.Y0) && P.SkipY1 >= std::min(Hi, P.Y1))
                {
                    Band = std::max(Band, P.SkipY1 / BandHeight - 1);
                    continue;
                }
            }
            Take(Band);
        }
    };

    // Three face slots a cell in painting order (top, high-y side, low-x side), prepared on the
    // worker pool in blocks of cells; a face that covers no pixel keeps an empty row range.
    // Each block counts its faces' visits to each band, so that every band's list of faces can
    // then be filled in painting order without one thread sorting them all.
    const int32 NumItems = int32(Items.size());
    constexpr int32 BlockItems = 128;
    const int32 NumBlocks = (NumItems + BlockItems - 1) / BlockItems;
    std::vector<FFace, TZeroedAllocator<FFace>> Faces(size_t(NumItems) * 3);
    TArray<int32> BandSlots(size_t(NumBlocks) * size_t(NumBands), 0); // per block and band: a count, then where its faces go
    ParallelFor(NumBlocks, [&](int32 Block) {
        const int32 From = Block * BlockItems, To = std::min(NumItems, From + BlockItems);
        int32* Counts = &BandSlots[size_t(Block) * size_t(NumBands)];
        for (int32 K = From; K < To; ++K)
        {
            const int32 CellIndex = Items[size_t(NumItems - 1 - K)];
            const FZorvSurveyCell& Cell = Cells[CellIndex];
            const FCellHeights& Hs = Heights[CellIndex];
            FFace* Out = &Faces[size_t(K) * 3];
            Out[0] = Out[1] = Out[2] = FFace();
            if (!FillTopFace(R, View, C, Cell, Info.ScaleDepthM, Hs, Out[0]))
                Out[0].P.Y1 = Out[0].P.Y0 - 1;
            if (FillSideFaceY(R, View, C, Cell, Hs, Out[1]))
            {
                // Behind the column at (X, Y + 1): covered up to its right edge, where this
                // column's own low-x side (not drawn yet) takes over.
                if (const FCellHeights* N = Neighbour(Cell.CellX, Cell.CellY + 1))
                {
                    FPreparedQuad& P = Out[1].P;
                    const double U1 = -Cell.CellX * C, V = (Cell.CellY + 1) * C;
                    SetSkipRows(P, View.PY(U1, V, std::min(Hs.TopH, N->TopH)), View.PY(U1, V, N->BotH));
                    // Right of the edge the face reaches only within its tolerance: 0.01 over
                    // the edge's length. Most often no pixel centre falls in that sliver at all.
                    const double EdgeX = P.Q.X[1], EdgeLen = std::abs(P.Q.Y[2] - P.Q.Y[1]);
                    const int32 Next = int32(std::floor(EdgeX - 0.5)) + 1;
                    if ((Next + 0.5 - EdgeX) * EdgeLen <= 0.02)
                        P.KeepFromX = Next - 1;
                }
            }
            else
                Out[1].P.Y1 = Out[1].P.Y0 - 1;
            if (FillSideFaceX(R, View, C, Cell, Hs, Out[2]))
            {
                // Behind the column at (X - 1, Y), with this column's high-y side on its left.
                if (const FCellHeights* N = Neighbour(Cell.CellX - 1, Cell.CellY))
                {
                    const double U = -Cell.CellX * C, V1 = (Cell.CellY + 1) * C;
                    SetSkipRows(Out[2].P, View.PY(U, V1, std::min(Hs.TopH, N->TopH)), View.PY(U, V1, std::max(Hs.BotH, N->BotH)));
                }
            }
            else
                Out[2].P.Y1 = Out[2].P.Y0 - 1;
            for (int32 Slot = 0; Slot < 3; ++Slot)
                ForEachBand(Out[Slot].P, [&](int32 Band) { ++Counts[Band]; });
        }
    });
    TArray<int32> BandStart(size_t(NumBands) + 1, 0);
    {
        int32 Next = 0;
        for (int32 Band = 0; Band < NumBands; ++Band)
        {
            BandStart[size_t(Band)] = Next;
            for (int32 Block = 0; Block < NumBlocks; ++Block)
            {
                int32& Slot = BandSlots[size_t(Block) * size_t(NumBands) + size_t(Band)];
                const int32 Count = Slot;
                Slot = Next;
                Next += Count;
            }
        }
        BandStart[size_t(NumBands)] = Next;
    }
    std::vector<int32, TZeroedAllocator<int32>> BandFaces(static_cast<size_t>(BandStart[size_t(NumBands)]));
    ParallelFor(NumBlocks, [&](int32 Block) {
        int32* Slots = &BandSlots[size_t(Block) * size_t(NumBands)];
        const int32 From = Block * BlockItems * 3, To = std::min(NumItems, (Block + 1) * BlockItems) * 3;
        for (int32 I = From; I < To; ++I)
            ForEachBand(Faces[size_t(I)].P, [&](int32 Band) { BandFaces[size_t(Slots[Band]++)] = I; });
    });

    // Outlines read the rows above and below, so they wait for all faces.
    ImageMade.Wait();
    R.PaintWords = Image.Pixels.data();
    ParallelFor(NumBands, [&](int32 Band) {
        int32 Lo, Hi;
        BandRows(Band, Lo, Hi);
        for (int32 K = BandStart[size_t(Band)]; K < BandStart[size_t(Band) + 1]; ++K)
            PaintFace(R, View, Faces[size_t(BandFaces[size_t(K)])], Lo, Hi);
    });

    // The depth ruler, as the pixels each of its lines covers (a line blends once a pixel;
    // lines blend in the order drawn).
    struct FRulerDab
    {
        size_t Pixel;
        int32 Line;
    };
    TArray<FRulerDab> Dabs;
    TArray<FLinearColor> LineColours;
    if (!Info.bEmpty)
    {
        TArray<size_t> Covered;
        auto AddLine = [&](double X1, double Y1, double X2, double Y2, float Thickness, const FLinearColor& Colour) {
            Covered.clear();
            RasterLinePixels(Width, Height, X1, Y1, X2, Y2, Thickness, Covered);
            for (const size_t Pixel : Covered)
                Dabs.push_back({Pixel, int32(LineColours.size())});
            LineColours.push_back(Colour);
        };
        const double Cx = View.PX(MinU, MaxV), Cy = View.PY(MinU, MaxV, 0);
        const double RulerX = Cx - 0.03 * Width;
        const float Step = NiceStep(Info.ScaleDepthM, 5.f);
        const double Reach = std::max(double(Step), double(Info.MaxDepthM));
        const FLinearColor Ink85 = WithAlpha(InkColour, 0.85f);
        AddLine(RulerX, Cy - TopMax * View.Vs, RulerX, Cy + Reach * View.Vs, 2.f, Ink85);
        for (int32 N = 0;; ++N)
        {
            const double D = double(N) * Step;
            if (D > Reach + 0.001)
                break;
            const double Y = Cy + D * View.Vs;
            AddLine(RulerX - 9, Y, RulerX, Y, 2.f, Ink85);
            Info.Labels.push_back({float(D), RulerX - 12, Y});
        }
        for (double X = RulerX; X < Cx; X += 6)
            AddLine(X, Cy, std::min(X + 3, Cx), Cy, 1.5f, WithAlpha(InkColour, 0.60f));
        std::stable_sort(Dabs.begin(), Dabs.end(), [](const FRulerDab& A, const FRulerDab& B) { return A.Pixel < B.Pixel; });
    }

    // Each pixel's colour in one pass: its face's colour, the outline ink (silhouettes, face
    // changes and steps along a side), the glass sheet at zero with its border and grid, the
    // ruler, and the picture's bytes.
    const float ScaleDepthM = Info.ScaleDepthM;
    const float GridStep = NiceStep(float(std::max(MaxU - MinU, MaxV - MinV)), 10.f);
    const double Border = 2.2 / View.S, Line = 1.1 / View.S;
    auto NearMultiple = [GridStep](double W, double Tol) { return std::abs(W - GridStep * RoundHalfAway(W / GridStep)) <= Tol; };
    const FLinearColor EdgeInk = WithAlpha(InkColour, 0.62f), Glass = WithAlpha(GlassColour, 0.30f), BorderInk = WithAlpha(InkColour, 0.55f),
                       GridInk = WithAlpha(GridColour, 0.55f);
    auto Byte = [](float V) { return uint8(std::clamp<long>(RoundHalfUp(V * 255.f), 0, 255)); };
    // Open pixels (no face) are one of four colours: bare, glass, glass with its border, glass
    // with a grid line.
    enum EOpen : uint8
    {
        Bare,
        UnderGlass,
        OnBorder,
        OnGridLine,
    };
    FLinearColor OpenColour[4] = {FLinearColor(0, 0, 0, 0), FLinearColor(0, 0, 0, 0)};
    BlendOver(OpenColour[UnderGlass], Glass);
    OpenColour[OnBorder] = OpenColour[OnGridLine] = OpenColour[UnderGlass];
    BlendOver(OpenColour[OnBorder], BorderInk);
    BlendOver(OpenColour[OnGridLine], GridInk);
    uint8 OpenBytes[4][4];
    for (int32 K = 0; K < 4; ++K)
        OpenBytes[K][0] = Byte(OpenColour[K].R), OpenBytes[K][1] = Byte(OpenColour[K].G), OpenBytes[K][2] = Byte(OpenColour[K].B),
        OpenBytes[K][3] = Byte(OpenColour[K].A);
    // Where a pixel centre falls on the sheet; A is the row's (u + v) term.
    auto GlassAt = [&](int32 X, double A) {
        const double B = (X + 0.5 - View.OffX) / (Cos30 * View.S);
        const double U = (A + B) / 2, V = (A - B) / 2;
        if (U < MinU || U > MaxU || V < MinV || V > MaxV)
            return Bare;
        if (U - MinU <= Border || MaxU - U <= Border || V - MinV <= Border || MaxV - V <= Border)
            return OnBorder;
        return NearMultiple(U, Line) || NearMultiple(V, Line) ? OnGridLine : UnderGlass;
    };
    ParallelFor(NumBands, [&](int32 Band) {
        int32 Lo, Hi;
        BandRows(Band, Lo, Hi);
        auto Dab = std::lower_bound(Dabs.begin(), Dabs.end(), R.Index(0, Lo), [](const FRulerDab& D, size_t Pixel) { return D.Pixel < Pixel; });
        for (int32 Y = Lo; Y <= Hi; ++Y)
        {
            const double A = (Y + 0.5 - View.OffY) / (0.5 * View.S);
            uint8* Out = Image.At(0, Y);
            for (int32 X = 0; X < Width; ++X, Out += 4)
            {
                const size_t I = R.Index(X, Y);
                const uint8 F = R.Face[I];
                const bool bDab = Dab != Dabs.end() && Dab->Pixel == I;
                FLinearColor P;
                if (F == FZorvDepthRaster::NoFace)
                {
                    const EOpen Open = GlassAt(X, A);
                    if (!bDab)
                    {
                        std::memcpy(Out, OpenBytes[Open], 4);
                        continue;
                    }
                    P = OpenColour[Open];
                }
                else
                {
                    P = FaceColour(R, I, F, X, Y, ScaleDepthM);
                    bool bEdge = X + 1 >= Width || X == 0 || Y + 1 >= Height || Y == 0;
                    if (!bEdge)
                    {
                        const size_t Around[4] = {I + 1, I - 1, I + size_t(Width), I - size_t(Width)};
                        for (int32 N = 0; N < 4 && !bEdge; ++N)
                        {
                            const size_t J = Around[N];
                            if (R.Face[J] != F)
                                bEdge = true;
                            else if (F != FZorvDepthRaster::TopFace && std::abs(R.HeightM[J] - R.HeightM[I]) * View.Vs > 2.5)
                                bEdge = true;
                        }
                    }
                    if (bEdge)
                        BlendOver(P, EdgeInk);
                    if (R.HeightM[I] < 0.f)
                    {
                        const EOpen Open = GlassAt(X, A);
                        if (Open != Bare)
                            BlendOver(P, Glass);
                        if (Open == OnBorder)
                            BlendOver(P, BorderInk);
                        else if (Open == OnGridLine)
                            BlendOver(P, GridInk);
                    }
                }
                for (; Dab != Dabs.end() && Dab->Pixel == I; ++Dab)
                    BlendOver(P, LineColours[size_t(Dab->Line)]);
                Out[0] = Byte(P.R), Out[1] = Byte(P.G), Out[2] = Byte(P.B), Out[3] = Byte(P.A);
            }
        }
    });
    if (Pixels)
    {
        Pixels->reserve(Pixels->size() + size_t(Width) * size_t(Height));
        for (size_t I = 0; I < Image.Pixels.size(); I += 4)
            Pixels->push_back(FColor(Image.Pixels[I], Image.Pixels[I + 1], Image.Pixels[I + 2], Image.Pixels[I + 3]));
    }
    return Image;
}

TSharedPtr<FRenderTexture> Render(const TArray<FZorvSurveyCell>& Cells, float CellSizeCm, float ZeroCm, int32 Width, int32 Height,
                                  FZorvDepthMapInfo& Info, TArray<FColor>* Pixels)
{
    FImage Image = RenderImage(Cells, CellSizeCm, ZeroCm, Width, Height, Info, Pixels);
    if (!Image.IsValid())
        return nullptr;
    return std::make_shared<FRenderTexture>(std::move(Image));
}
} // namespace ZorvDepthMap
