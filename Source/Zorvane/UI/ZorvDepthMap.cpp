#include "Zorvane/UI/ZorvDepthMap.h"

#include "Engine/Render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

/// Calls Visit(px, py) for every pixel of the raster whose centre lies inside the convex quad
/// and that no nearer face has taken yet (Taken; the faces are painted front to back, so the
/// first face at a pixel is the one a back-to-front painter would have left on top).
template <typename F> void FillQuad(FZorvDepthRaster& Raster, TArray<uint8>& Taken, const FQuad& Q, F&& Visit)
{
    double Area2 = 0;
    for (int32 I = 0; I < 4; ++I)
    {
        const int32 J = (I + 1) % 4;
        Area2 += Q.X[I] * Q.Y[J] - Q.X[J] * Q.Y[I];
    }
    if (std::abs(Area2) < 1e-6)
        return;
    const double Sign = Area2 > 0 ? 1.0 : -1.0;
    const double MinX = *std::min_element(Q.X, Q.X + 4), MaxX = *std::max_element(Q.X, Q.X + 4);
    const double MinY = *std::min_element(Q.Y, Q.Y + 4), MaxY = *std::max_element(Q.Y, Q.Y + 4);
    const int32 X0 = std::max<int32>(0, int32(std::floor(MinX))), X1 = std::min<int32>(Raster.Width - 1, int32(std::ceil(MaxX)));
    const int32 Y0 = std::max<int32>(0, int32(std::floor(MinY))), Y1 = std::min<int32>(Raster.Height - 1, int32(std::ceil(MaxY)));
    auto Inside = [&](double Cx, double Cy) {
        for (int32 I = 0; I < 4; ++I)
        {
            const int32 J = (I + 1) % 4;
            const double Cross = (Q.X[J] - Q.X[I]) * (Cy - Q.Y[I]) - (Q.Y[J] - Q.Y[I]) * (Cx - Q.X[I]);
            if (Cross * Sign < -0.01)
                return false;
        }
        return true;
    };
    for (int32 Py = Y0; Py <= Y1; ++Py)
    {
        const double Cy = Py + 0.5;
        // The row's span from the edges' half-planes, a pixel wider on each side; the exact
        // test below decides every pixel, so the span only saves work.
        double Lo = X0, Hi = X1;
        bool bEmpty = false;
        for (int32 I = 0; I < 4 && !bEmpty; ++I)
        {
            const int32 J = (I + 1) % 4;
            const double A = (Q.X[J] - Q.X[I]) * (Cy - Q.Y[I]) + (Q.Y[J] - Q.Y[I]) * Q.X[I];
            const double B = Q.Y[J] - Q.Y[I];
            // Sign * (A - B cx) >= -0.01
            const double SB = Sign * B;
            if (std::abs(SB) < 1e-12)
                bEmpty = Sign * A < -0.01 - 1e-6;
            else if (SB > 0)
                Hi = std::min(Hi, (Sign * A + 0.01) / SB - 0.5 + 1);
            else
                Lo = std::max(Lo, (Sign * A + 0.01) / SB - 0.5 - 1);
        }
        if (bEmpty || Lo > Hi)
            continue;
        const int32 SX0 = std::max(X0, int32(std::floor(Lo))), SX1 = std::min(X1, int32(std::ceil(Hi)));
        uint8* Row = Taken.data() + size_t(Py) * size_t(Raster.Width);
        for (int32 Px = SX0; Px <= SX1; ++Px)
            if (!Row[Px] && Inside(Px + 0.5, Cy))
            {
                Row[Px] = 1;
                Visit(Px, Py);
            }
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
    auto Mix = [F](uint8 From, uint8 To) { return uint8(std::lround(From + (float(To) - float(From)) * F)); };
    return FColor(Mix(A.R, B.R), Mix(A.G, B.G), Mix(A.B, B.B), 255);
}
} // namespace ZorvHUD

namespace ZorvDepthMap
{
namespace
{
void FillSide(FZorvDepthRaster& R, TArray<uint8>& Taken, const FView& View, const FQuad& Q, bool bFixedU, double Fixed, uint8 FaceId, float Shade,
              float ScaleDepthM, const FCellHeights& Hs)
{
    FillQuad(R, Taken, Q, [&](int32 Px, int32 Py) {
        // Solve the projection at the pixel centre on the face's plane.
        const double Qx = (Px + 0.5 - View.OffX) / View.S;
        const double Qy = (Py + 0.5 - View.OffY) / View.S;
        const double U = bFixedU ? Fixed : Qx / Cos30 + Fixed;
        const double V = bFixedU ? Fixed - Qx / Cos30 : Fixed;
        const double H = ((U + V) * 0.5 - Qy) / View.K;
        FLinearColor C = ShadeAtHeight(float(H), ScaleDepthM, Shade);
        if (Hs.BotH - 0.01 <= H && H < Hs.BaseH - 0.01)
            C = HatchColor(Px, Py, C, Shade);
        const size_t I = R.Index(Px, Py);
        R.Colour[I] = C;
        R.HeightM[I] = float(H);
        R.Face[I] = FaceId;
    });
}
} // namespace

/// The low-x side of a cell: the plane x = X c (u fixed), drawn on the right.
static void FillSideFaceX(FZorvDepthRaster& R, TArray<uint8>& Taken, const FView& View, double C, const FZorvSurveyCell& Cell, float ScaleDepthM, const FCellHeights& Hs)
{
    const double U = -Cell.CellX * C, V0 = Cell.CellY * C, V1 = (Cell.CellY + 1) * C;
    const FQuad Q{{View.PX(U, V0), View.PX(U, V1), View.PX(U, V1), View.PX(U, V0)},
                  {View.PY(U, V0, Hs.TopH), View.PY(U, V1, Hs.TopH), View.PY(U, V1, Hs.BotH), View.PY(U, V0, Hs.BotH)}};
    FillSide(R, Taken, View, Q, true, U, 1, 0.84f, ScaleDepthM, Hs);
}

/// The high-y side of a cell: the plane y = (Y + 1) c (v fixed), drawn on the left.
static void FillSideFaceY(FZorvDepthRaster& R, TArray<uint8>& Taken, const FView& View, double C, const FZorvSurveyCell& Cell, float ScaleDepthM, const FCellHeights& Hs)
{
    const double V = (Cell.CellY + 1) * C, U0 = -(Cell.CellX + 1) * C, U1 = -Cell.CellX * C;
    const FQuad Q{{View.PX(U0, V), View.PX(U1, V), View.PX(U1, V), View.PX(U0, V)},
                  {View.PY(U0, V, Hs.TopH), View.PY(U1, V, Hs.TopH), View.PY(U1, V, Hs.BotH), View.PY(U0, V, Hs.BotH)}};
    FillSide(R, Taken, View, Q, false, V, 2, 0.70f, ScaleDepthM, Hs);
}

static void FillTopFace(FZorvDepthRaster& R, TArray<uint8>& Taken, const FView& View, double C, const FZorvSurveyCell& Cell, float ScaleDepthM, const FCellHeights& Hs)
{
    const double U0 = -(Cell.CellX + 1) * C, U1 = -Cell.CellX * C, V0 = Cell.CellY * C, V1 = (Cell.CellY + 1) * C;
    const double H = Hs.TopH;
    const FQuad Q{{View.PX(U0, V0), View.PX(U1, V0), View.PX(U1, V1), View.PX(U0, V1)},
                  {View.PY(U0, V0, H), View.PY(U1, V0, H), View.PY(U1, V1, H), View.PY(U0, V1, H)}};
    const FColor Shade = ZorvHUD::DepthShade(std::clamp(float(-Hs.BotH / ScaleDepthM), 0.f, 1.f));
    const FLinearColor Face = Bytes(Shade.R, Shade.G, Shade.B);
    const bool bHatch = Hs.BotH < Hs.BaseH - 0.02;
    FillQuad(R, Taken, Q, [&](int32 Px, int32 Py) {
        const size_t I = R.Index(Px, Py);
        R.Colour[I] = bHatch ? HatchColor(Px, Py, Face, 1.f) : Face;
        R.HeightM[I] = float(H);
        R.Face[I] = 0;
    });
}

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

TSharedPtr<FRenderTexture> Render(const TArray<FZorvSurveyCell>& Cells, float CellSizeCm, float ZeroCm, int32 Width, int32 Height,
                                  FZorvDepthMapInfo& Info, TArray<FColor>* Pixels)
{
    Info = FZorvDepthMapInfo();
    if (Width < 1 || Height < 1)
        return nullptr;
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
    // Painted front to back into pixels no nearer face has taken: the same picture as painting
    // back to front with each face overwriting, with every pixel shaded once.
    TArray<uint8> Taken(size_t(Width) * size_t(Height), 0);
    for (auto It = Items.rbegin(); It != Items.rend(); ++It)
    {
        const int32 I = *It;
        const FZorvSurveyCell& Cell = Cells[I];
        const bool bOpen = Cell.DrawnTopCm >= Cell.SurfaceCm - 0.5f;
        FCellHeights Hs;
        Hs.TopH = ((bOpen ? Rim : double(Cell.DrawnTopCm)) - ZeroCm) * 0.01;
        Hs.BotH = std::min(HOf(Cell.BottomCm), Hs.TopH - 0.05);
        Hs.BaseH = std::max(HOf(Cell.StartBottomCm), Hs.BotH);
        FillTopFace(R, Taken, View, C, Cell, Info.ScaleDepthM, Hs);
        FillSideFaceY(R, Taken, View, C, Cell, Info.ScaleDepthM, Hs);
        FillSideFaceX(R, Taken, View, C, Cell, Info.ScaleDepthM, Hs);
    }

    // Outlines: silhouettes, face changes and steps along a side.
    {
        TArray<size_t> Edges;
        for (int32 Y = 0; Y < Height; ++Y)
            for (int32 X = 0; X < Width; ++X)
            {
                const size_t I = R.Index(X, Y);
                const uint8 F = R.Face[I];
                if (F == FZorvDepthRaster::NoFace)
                    continue;
                bool bEdge = false;
                const int32 NX[4] = {X + 1, X - 1, X, X};
                const int32 NY[4] = {Y, Y, Y + 1, Y - 1};
                for (int32 N = 0; N < 4 && !bEdge; ++N)
                {
                    if (!R.Contains(NX[N], NY[N]))
                    {
                        bEdge = true;
                        break;
                    }
                    const size_t J = R.Index(NX[N], NY[N]);
                    if (R.Face[J] != F)
                        bEdge = true;
                    else if (F != 0 && std::abs(R.HeightM[J] - R.HeightM[I]) * View.Vs > 2.5)
                        bEdge = true;
                }
                if (bEdge)
                    Edges.push_back(I);
            }
        for (size_t I : Edges)
            BlendOver(R.Colour[I], WithAlpha(InkColour, 0.62f));
    }

    // The glass sheet at zero, with its border and grid.
    {
        const float GridStep = NiceStep(float(std::max(MaxU - MinU, MaxV - MinV)), 10.f);
        const double Border = 2.2 / View.S, Line = 1.1 / View.S;
        auto NearMultiple = [GridStep](double W, double Tol) { return std::abs(W - GridStep * std::round(W / GridStep)) <= Tol; };
        for (int32 Py = 0; Py < Height; ++Py)
            for (int32 Px = 0; Px < Width; ++Px)
            {
                const size_t I = R.Index(Px, Py);
                if (R.Face[I] != FZorvDepthRaster::NoFace && R.HeightM[I] >= 0.f)
                    continue;
                const double A = (Py + 0.5 - View.OffY) / (0.5 * View.S);
                const double B = (Px + 0.5 - View.OffX) / (Cos30 * View.S);
                const double U = (A + B) / 2, V = (A - B) / 2;
                if (U < MinU || U > MaxU || V < MinV || V > MaxV)
                    continue;
                BlendOver(R.Colour[I], WithAlpha(GlassColour, 0.30f));
                if (U - MinU <= Border || MaxU - U <= Border || V - MinV <= Border || MaxV - V <= Border)
                    BlendOver(R.Colour[I], WithAlpha(InkColour, 0.55f));
                else if (NearMultiple(U, Line) || NearMultiple(V, Line))
                    BlendOver(R.Colour[I], WithAlpha(GridColour, 0.55f));
            }
    }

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

    // The texture, and the colours for a caller that stores the picture.
    TSharedPtr<FRenderTexture> Texture = FRenderTexture::CreateTransient(Width, Height);
    if (Pixels)
        Pixels->reserve(Pixels->size() + size_t(Width) * size_t(Height));
    auto Byte = [](float V) { return uint8(std::clamp<long>(std::lround(V * 255.f), 0, 255)); };
    FImage* Image = Texture ? &Texture->EditImage() : nullptr;
    for (int32 Y = 0; Y < Height; ++Y)
        for (int32 X = 0; X < Width; ++X)
        {
            const FLinearColor& P = R.Colour[R.Index(X, Y)];
            const FColor Out(Byte(P.R), Byte(P.G), Byte(P.B), Byte(P.A));
            if (Image && Image->IsValid())
            {
                uint8* D = Image->At(X, Y);
                D[0] = Out.R, D[1] = Out.G, D[2] = Out.B, D[3] = Out.A;
            }
            if (Pixels)
                Pixels->push_back(Out);
        }
    if (Texture)
        Texture->MarkChanged();
    return Texture;
}
} // namespace ZorvDepthMap
