#include "Zorvane/UI/ZorvDepthMap.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Render/RenderTexture.h"

#include <algorithm>
#include <cmath>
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

/// Rounds a non-negative float to the nearest whole number, halves away from zero, as
/// std::lround does, without the library call (exact: a float plus a half fits a double).
inline long RoundHalfUp(float V)
{
    return V > 0.f ? long(std::floor(double(V) + 0.5)) : (V < 0.f ? std::lround(V) : 0);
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
    double EX[4], EY[4], InvSB[4];
    for (int32 I = 0; I < 4; ++I)
    {
        const int32 J = (I + 1) % 4;
        EX[I] = Q.X[J] - Q.X[I];
        EY[I] = Q.Y[J] - Q.Y[I];
        InvSB[I] = std::abs(Sign * EY[I]) < 1e-12 ? 0.0 : 1.0 / (Sign * EY[I]);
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
                continue;
            From = std::max(From, P.KeepFromX);
        }
        const double Cy = Py + 0.5;
        // The row's span from the edges' half-planes, a pixel wider on each side; the exact
        // test below decides every pixel, so the span only saves work.
        double Lo = From, Hi = X1;
        bool bEmpty = false;
        for (int32 I = 0; I < 4 && !bEmpty; ++I)
        {
            const double A = EX[I] * (Cy - Q.Y[I]) + EY[I] * Q.X[I];
            const double B = EY[I];
            // Sign * (A - B cx) >= -0.01
            const double SB = Sign * B;
            if (std::abs(SB) < 1e-12)
                bEmpty = Sign * A < -0.01 - 1e-6;
            else if (SB > 0)
                Hi = std::min(Hi, (Sign * A + 0.01) * InvSB[I] - 0.5 + 1);
            else
                Lo = std::max(Lo, (Sign * A + 0.01) * InvSB[I] - 0.5 - 1);
        }
        if (bEmpty || Lo > Hi)
            continue;
        const int32 SX0 = std::max(From, int32(std::floor(Lo))), SX1 = std::min(X1, int32(std::ceil(Hi)));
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
    const int32 K = std::min(int32(std::floor(S)), 3);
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
    uint8 FaceId = 0;      // 0 top, 1 low-x side, 2 high-y side
    bool bHatch = false;   // top: every pixel goes through the hatching rule
    double Fixed = 0;      // side: the face's fixed ground coordinate (u or v)
    float Shade = 1.f;     // side shade
    FCellHeights Hs{};
    FLinearColor Colour;   // top: the one colour
};

/// The side's pixel: solve the projection at the pixel centre on the face's plane.
inline void ShadeSidePixel(FZorvDepthRaster& R, const FView& View, const FFace& F, float ScaleDepthM, int32 Px, int32 Py)
{
    const double Qx = (Px + 0.5 - View.OffX) / View.S;
    const double Qy = (Py + 0.5 - View.OffY) / View.S;
    const bool bFixedU = F.FaceId == 1;
    const double U = bFixedU ? F.Fixed : Qx / Cos30 + F.Fixed;
    const double V = bFixedU ? F.Fixed - Qx / Cos30 : F.Fixed;
    const double H = ((U + V) * 0.5 - Qy) / View.K;
    FLinearColor C = ShadeAtHeight(float(H), ScaleDepthM, F.Shade);
    if (F.Hs.BotH - 0.01 <= H && H < F.Hs.BaseH - 0.01)
        C = HatchColor(Px, Py, C, F.Shade);
    const size_t I = R.Index(Px, Py);
    R.Colour[I] = C;
    R.HeightM[I] = float(H);
    R.Face[I] = F.FaceId;
}

void PaintFace(FZorvDepthRaster& R, const FView& View, const FFace& F, float ScaleDepthM, int32 RowLo, int32 RowHi)
{
    if (F.FaceId == 0)
    {
        const float H = float(F.Hs.TopH);
        FillQuad(R, F.P, RowLo, RowHi, [&](int32 Px, int32 Py) {
            const size_t I = R.Index(Px, Py);
            R.Colour[I] = F.bHatch ? HatchColor(Px, Py, F.Colour, 1.f) : F.Colour;
            R.HeightM[I] = H;
            R.Face[I] = 0;
        });
        return;
    }
    FillQuad(R, F.P, RowLo, RowHi, [&](int32 Px, int32 Py) { ShadeSidePixel(R, View, F, ScaleDepthM, Px, Py); });
}

/// The low-x side of a cell: the plane x = X c (u fixed), drawn on the right.
bool FillSideFaceX(const FZorvDepthRaster& R, const FView& View, double C, const FZorvSurveyCell& Cell, const FCellHeights& Hs, FFace& F)
{
    const double U = -Cell.CellX * C, V0 = Cell.CellY * C, V1 = (Cell.CellY + 1) * C;
    const FQuad Q{{View.PX(U, V0), View.PX(U, V1), View.PX(U, V1), View.PX(U, V0)},
                  {View.PY(U, V0, Hs.TopH), View.PY(U, V1, Hs.TopH), View.PY(U, V1, Hs.BotH), View.PY(U, V0, Hs.BotH)}};
    F.FaceId = 1, F.Shade = 0.84f, F.Fixed = U, F.Hs = Hs;
    return PrepareQuad(R, Q, F.P);
}

/// The high-y side of a cell: the plane y = (Y + 1) c (v fixed), drawn on the left.
bool FillSideFaceY(const FZorvDepthRaster& R, const FView& View, double C, const FZorvSurveyCell& Cell, const FCellHeights& Hs, FFace& F)
{
    const double V = (Cell.CellY + 1) * C, U0 = -(Cell.CellX + 1) * C, U1 = -Cell.CellX * C;
    const FQuad Q{{View.PX(U0, V), View.PX(U1, V), View.PX(U1, V), View.PX(U0, V)},
                  {View.PY(U0, V, Hs.TopH), View.PY(U1, V, Hs.TopH), View.PY(U1, V, Hs.BotH), View.PY(U0, V, Hs.BotH)}};
    F.FaceId = 2, F.Shade = 0.70f, F.Fixed = V, F.Hs = Hs;
    return PrepareQuad(R, Q, F.P);
}

bool FillTopFace(const FZorvDepthRaster& R, const FView& View, double C, const FZorvSurveyCell& Cell, float ScaleDepthM, const FCellHeights& Hs, FFace& F)
{
    const double U0 = -(Cell.CellX + 1) * C, U1 = -Cell.CellX * C, V0 = Cell.CellY * C, V1 = (Cell.CellY + 1) * C;
    const double H = Hs.TopH;
    const FQuad Q{{View.PX(U0, V0), View.PX(U1, V0), View.PX(U1, V1), View.PX(U0, V1)},
                  {View.PY(U0, V0, H), View.PY(U1, V0, H), View.PY(U1, V1, H), View.PY(U0, V1, H)}};
    const FColor Shade = ZorvHUD::DepthShade(std::clamp(float(-Hs.BotH / ScaleDepthM), 0.f, 1.f));
    F.FaceId = 0, F.Hs = Hs;
    F.Colour = Bytes(Shade.R, Shade.G, Shade.B);
    F.bHatch = Hs.BotH < Hs.BaseH - 0.02;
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

void DrawRasterLine(FZorvDepthRaster& R, double X1, double Y1, double X2, double Y2, float Thickness, const FLinearColor& Colour)
{
    const double Len = std::hypot(X2 - X1, Y2 - Y1);
    const int32 N = std::max<int32>(1, int32(std::ceil(2.0 * Len)));
    const int32 Brush = std::max<int32>(1, int32(std::lround(Thickness)));
    TArray<size_t> Marked;
    for (int32 I = 0; I <= N; ++I)
    {
        const double T = double(I) / N;
        const int32 Left = int32(std::floor(X1 + (X2 - X1) * T - (Brush - 1) / 2.0));
        const int32 Top = int32(std::floor(Y1 + (Y2 - Y1) * T - (Brush - 1) / 2.0));
        for (int32 Dy = 0; Dy < Brush; ++Dy)
            for (int32 Dx = 0; Dx < Brush; ++Dx)
                if (R.Contains(Left + Dx, Top + Dy))
                    Marked.push_back(R.Index(Left + Dx, Top + Dy));
    }
    std::sort(Marked.begin(), Marked.end());
    Marked.erase(std::unique(Marked.begin(), Marked.end()), Marked.end());
    for (size_t I : Marked)
        BlendOver(R.Colour[I], Colour);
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
    TArray<int32> ByX(Num), ByY(Num);
    for (int32 I = 0; I < Num; ++I)
        ByX[I] = ByY[I] = I;
    std::sort(ByX.begin(), ByX.end(), [&](int32 A, int32 B) { return Cells[A].CellX < Cells[B].CellX; });
    std::sort(ByY.begin(), ByY.end(), [&](int32 A, int32 B) { return Cells[A].CellY < Cells[B].CellY; });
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
    std::stable_sort(Items.begin(), Items.end(), [&](int32 A, int32 B) {
        const int64 DA = int64(Cells[A].CellY) - Cells[A].CellX, DB = int64(Cells[B].CellY) - Cells[B].CellX;
        return DA != DB ? DA < DB : Cells[A].CellY < Cells[B].CellY;
    });
}

FImage RenderImage(const TArray<FZorvSurveyCell>& Cells, float CellSizeCm, float ZeroCm, int32 Width, int32 Height, FZorvDepthMapInfo& Info,
                   TArray<FColor>* Pixels)
{
    Info = FZorvDepthMapInfo();
    if (Width < 1 || Height < 1)
        return FImage();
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
    // Three face slots a cell in painting order (top, high-y side, low-x side), prepared on the
    // worker pool; a face that covers no pixel keeps an empty row range.
    TArray<FFace> Faces(Items.size() * 3);
    const int32 NumItems = int32(Items.size());
    const int32 PrepChunks = std::clamp(NumItems / 1024, 1, 64);
    ParallelFor(PrepChunks, [&](int32 Chunk) {
        const int32 From = int32(int64(NumItems) * Chunk / PrepChunks), To = int32(int64(NumItems) * (Chunk + 1) / PrepChunks);
        for (int32 K = From; K < To; ++K)
        {
            const int32 CellIndex = Items[size_t(NumItems - 1 - K)];
            const FZorvSurveyCell& Cell = Cells[CellIndex];
            const FCellHeights& Hs = Heights[CellIndex];
            FFace* Out = &Faces[size_t(K) * 3];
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
        }
    });
    const float ScaleDepthM = Info.ScaleDepthM;
    const float GridStep = NiceStep(float(std::max(MaxU - MinU, MaxV - MinV)), 10.f);
    const double Border = 2.2 / View.S, Line = 1.1 / View.S;
    auto NearMultiple = [GridStep](double W, double Tol) { return std::abs(W - GridStep * std::round(W / GridStep)) <= Tol; };
    const FLinearColor EdgeInk = WithAlpha(InkColour, 0.62f), Glass = WithAlpha(GlassColour, 0.30f), BorderInk = WithAlpha(InkColour, 0.55f),
                       GridInk = WithAlpha(GridColour, 0.55f);
    // Rows are independent: bands of rows are painted on the worker pool, each band taking
    // every face in order. Outlines read the rows above and below, so they wait for all faces.
    const int32 NumBands = std::clamp(Height / 48, 1, 32);
    auto BandRows = [&](int32 Band, int32& Lo, int32& Hi) {
        Lo = int32(int64(Height) * Band / NumBands);
        Hi = int32(int64(Height) * (Band + 1) / NumBands) - 1;
    };
    // Each band's faces, in painting order.
    TArray<TArray<int32>> BandFaces(NumBands);
    for (int32 Band = 0; Band < NumBands; ++Band)
        BandFaces[Band].reserve(Faces.size() / NumBands + 64);
    auto BandOf = [&](int32 Row) { return int32((int64(Row) * NumBands + NumBands - 1) / Height); };
    for (int32 I = 0; I < int32(Faces.size()); ++I)
    {
        if (Faces[I].P.Y1 < Faces[I].P.Y0)
            continue;
        // The band holding a row: the largest b with Height * b / NumBands <= Row.
        int32 B0 = std::clamp(BandOf(Faces[I].P.Y0), 0, NumBands - 1), B1 = std::clamp(BandOf(Faces[I].P.Y1), 0, NumBands - 1);
        int32 Lo, Hi;
        while (B0 > 0 && (BandRows(B0, Lo, Hi), Lo > Faces[I].P.Y0))
            --B0;
        while (B1 + 1 < NumBands && (BandRows(B1 + 1, Lo, Hi), Lo <= Faces[I].P.Y1))
            ++B1;
        for (int32 Band = B0; Band <= B1; ++Band)
            BandFaces[Band].push_back(I);
    }
    ParallelFor(NumBands, [&](int32 Band) {
        int32 Lo, Hi;
        BandRows(Band, Lo, Hi);
        for (const int32 I : BandFaces[Band])
        {
            const FFace& F = Faces[I];
            if (F.P.Y1 >= Lo && F.P.Y0 <= Hi)
                PaintFace(R, View, F, ScaleDepthM, Lo, Hi);
        }
    });

    // Outlines (silhouettes, face changes and steps along a side), then the glass sheet at
    // zero with its border and grid, pixel by pixel in one pass.
    ParallelFor(NumBands, [&](int32 Band) {
        int32 Lo, Hi;
        BandRows(Band, Lo, Hi);
        for (int32 Y = Lo; Y <= Hi; ++Y)
        {
            const double A = (Y + 0.5 - View.OffY) / (0.5 * View.S);
            for (int32 X = 0; X < Width; ++X)
            {
                const size_t I = R.Index(X, Y);
                const uint8 F = R.Face[I];
                if (F != FZorvDepthRaster::NoFace)
                {
                    bool bEdge = X + 1 >= Width || X == 0 || Y + 1 >= Height || Y == 0;
                    if (!bEdge)
                    {
                        const size_t Around[4] = {I + 1, I - 1, I + size_t(Width), I - size_t(Width)};
                        for (int32 N = 0; N < 4 && !bEdge; ++N)
                        {
                            const size_t J = Around[N];
                            if (R.Face[J] != F)
                                bEdge = true;
                            else if (F != 0 && std::abs(R.HeightM[J] - R.HeightM[I]) * View.Vs > 2.5)
                                bEdge = true;
                        }
                    }
                    if (bEdge)
                        BlendOver(R.Colour[I], EdgeInk);
                    if (R.HeightM[I] >= 0.f)
                        continue;
                }
                const double B = (X + 0.5 - View.OffX) / (Cos30 * View.S);
                const double U = (A + B) / 2, V = (A - B) / 2;
                if (U < MinU || U > MaxU || V < MinV || V > MaxV)
                    continue;
                BlendOver(R.Colour[I], Glass);
                if (U - MinU <= Border || MaxU - U <= Border || V - MinV <= Border || MaxV - V <= Border)
                    BlendOver(R.Colour[I], BorderInk);
                else if (NearMultiple(U, Line) || NearMultiple(V, Line))
                    BlendOver(R.Colour[I], GridInk);
            }
        }
    });

    // The depth ruler.
    if (!Info.bEmpty)
    {
        const double Cx = View.PX(MinU, MaxV), Cy = View.PY(MinU, MaxV, 0);
        const double RulerX = Cx - 0.03 * Width;
        const float Step = NiceStep(Info.ScaleDepthM, 5.f);
        const double Reach = std::max(double(Step), double(Info.MaxDepthM));
        const FLinearColor Ink85 = WithAlpha(InkColour, 0.85f);
        DrawRasterLine(R, RulerX, Cy - TopMax * View.Vs, RulerX, Cy + Reach * View.Vs, 2.f, Ink85);
        for (int32 N = 0;; ++N)
        {
            const double D = double(N) * Step;
            if (D > Reach + 0.001)
                break;
            const double Y = Cy + D * View.Vs;
            DrawRasterLine(R, RulerX - 9, Y, RulerX, Y, 2.f, Ink85);
            Info.Labels.push_back({float(D), RulerX - 12, Y});
        }
        for (double X = RulerX; X < Cx; X += 6)
            DrawRasterLine(R, X, Cy, std::min(X + 3, Cx), Cy, 1.5f, WithAlpha(InkColour, 0.60f));
    }

    // The picture, and the colours for a caller that stores it.
    FImage Image(Width, Height, 0, 0, 0, 0);
    auto Byte = [](float V) { return uint8(std::clamp<long>(RoundHalfUp(V * 255.f), 0, 255)); };
    ParallelFor(NumBands, [&](int32 Band) {
        int32 Lo, Hi;
        BandRows(Band, Lo, Hi);
        for (int32 Y = Lo; Y <= Hi; ++Y)
        {
            uint8* D = Image.At(0, Y);
            const FLinearColor* P = &R.Colour[R.Index(0, Y)];
            for (int32 X = 0; X < Width; ++X, D += 4, ++P)
                D[0] = Byte(P->R), D[1] = Byte(P->G), D[2] = Byte(P->B), D[3] = Byte(P->A);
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
