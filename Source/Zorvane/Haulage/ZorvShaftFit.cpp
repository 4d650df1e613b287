/*
 * Finds a sunken patch of ground by sampling it through the caller's IsSolid. Each pass turns a
 * grid of columns into floor heights, takes a ground level from them, picks an open seed cell near
 * the centre and floods outwards from it. A patch touching the grid's edge moves the centre to its
 * mean for another pass, and the last pass's spans decide whether the opening fits. Cost is
 * dominated by IsSolid, with up to 225 columns of 160 probes a pass.
 */
#include "Zorvane/Haulage/ZorvShaftFit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr int32 N = FZorvShaftFit::GridCells;
constexpr int32 Mid = N / 2;

// Puts the grid on fixed multiples of 50 cm, so small aim movements sample the same columns: 130
// becomes 150, and 120 becomes 100.
double SnapToCell(double V) { return std::floor(V / FZorvShaftFit::CellCm + 0.5) * FZorvShaftFit::CellCm; }

/// The first solid height below Top in steps, lifted to stand on it; the bottom of the probe
/// when the column is empty all the way down.
double ColumnFloor(const TFunction<bool(const FVector&)>& IsSolid, double X, double Y, double Top)
{
    const double Bottom = Top - FZorvShaftFit::ProbeDepthCm;
    for (int32 Step = 0;; ++Step)
    {
        const double Z = Top - Step * FZorvShaftFit::ProbeStepCm;
        if (!(Z > Bottom))
        {
            return Bottom;
        }
        if (IsSolid(FVector(X, Y, Z)))
        {
            // The surface lies somewhere within the 25 cm step just crossed, so about half a step
            // is added. A column already solid at Top returns Top + 12, so Top has to start above
            // the ground for a true height.
            return Z + 12.0;
        }
    }
}
} // namespace

FZorvShaftFit FZorvShaftFit::Find(const TFunction<bool(const FVector&)>& IsSolid, const FVector& AimPoint, double TopZ)
{
    FZorvShaftFit Fit;
    double CX = AimPoint.X, CY = AimPoint.Y;
    double SeedRadius = 260.0;
    double Reference = 0.0;
    int32 MinI = 0, MaxI = 0, MinJ = 0, MaxJ = 0;
    bool bOnBorder = false;
    for (Fit.Passes = 1; Fit.Passes <= 3; ++Fit.Passes)
    {
        const double GX = SnapToCell(CX), GY = SnapToCell(CY);
        auto CellX = [GX](int32 I) { return GX + (I - Mid) * CellCm; };
        auto CellY = [GY](int32 J) { return GY + (J - Mid) * CellCm; };
        std::array<double, N * N> Floors{};
        for (int32 I = 0; I < N; ++I)
        {
            for (int32 J = 0; J < N; ++J)
            {
                Floors[size_t(I * N + J)] = ColumnFloor(IsSolid, CellX(I), CellY(J), TopZ);
            }
        }
        std::array<double, N * N> Sorted = Floors;
        std::sort(Sorted.begin(), Sorted.end());
        // Index 168 of 225 sorted floors. Up to 168 open cells can sort below it before the
        // reference itself drops into the hole.
        Reference = Sorted[size_t(std::min(int32(std::floor(0.75 * (N * N))), N * N - 1))];
        auto IsOpen = [&](int32 I, int32 J) { return Floors[size_t(I * N + J)] < Reference - OpenBelowCm; };

        // The seed: the open cell nearest the search centre, the first found keeping a tie.
        int32 SeedI = -1, SeedJ = -1;
        // Squared, to compare without roots. The first pass accepts an open cell less than 260 cm
        // from the aim, later ones less than 120 cm from the patch's mean.
        double Best = SeedRadius * SeedRadius;
        for (int32 I = 0; I < N; ++I)
        {
            for (int32 J = 0; J < N; ++J)
            {
                const double DX = CellX(I) - CX, DY = CellY(J) - CY;
                const double D2 = DX * DX + DY * DY;
                if (IsOpen(I, J) && D2 < Best)
                {
                    Best = D2;
                    SeedI = I;
                    SeedJ = J;
                }
            }
        }
        // Also ends a later pass whose new grid has no open cell near enough; bFoundOpening is
        // then still false.
        if (SeedI < 0)
        {
            Fit.Reason = NSLOCTEXT("ZorvHoist", "NoShaft", "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)");
            return Fit;
        }

        // The opening: open cells joined to the seed through their sides.
        std::array<bool, N * N> Seen{};
        TArray<std::pair<int32, int32>> Stack{{SeedI, SeedJ}};
        Seen[size_t(SeedI * N + SeedJ)] = true;
        MinI = MaxI = SeedI;
        MinJ = MaxJ = SeedJ;
        bOnBorder = false;
        double SumX = 0.0, SumY = 0.0;
        int32 Count = 0;
        while (!Stack.empty())
        {
            // Copied, not referenced, because pop_back destroys the element.
            const auto [I, J] = Stack.back();
            Stack.pop_back();
            MinI = std::min(MinI, I);
            MaxI = std::max(MaxI, I);
            MinJ = std::min(MinJ, J);
            MaxJ = std::max(MaxJ, J);
            bOnBorder = bOnBorder || I == 0 || J == 0 || I == N - 1 || J == N - 1;
            SumX += CellX(I);
            SumY += CellY(J);
            ++Count;
            const std::pair<int32, int32> Sides[4] = {{I - 1, J}, {I + 1, J}, {I, J - 1}, {I, J + 1}};
            for (const auto& [NI, NJ] : Sides)
            {
                if (NI >= 0 && NJ >= 0 && NI < N && NJ < N && !Seen[size_t(NI * N + NJ)] && IsOpen(NI, NJ))
                {
                    // Marked when pushed rather than when popped, so a cell reached from two
                    // neighbours is counted once and the mean stays true.
                    Seen[size_t(NI * N + NJ)] = true;
                    Stack.push_back({NI, NJ});
                }
            }
        }
        CX = SumX / Count;
        CY = SumY / Count;
        if (!bOnBorder || Fit.Passes == 3)
        {
            break;
        }
        // The opening runs off this grid: look again around what was found so far.
        SeedRadius = 120.0;
    }
    Fit.Passes = std::min(Fit.Passes, 3);
    // Spans are the sides of the patch's bounding box in whole cells: columns 5 to 7 give 3 x 50 =
    // 150 cm. An L-shaped patch is measured by its box as well.
    const float SpanI = float((MaxI - MinI + 1) * CellCm), SpanJ = float((MaxJ - MinJ + 1) * CellCm);
    Fit.bFoundOpening = true;
    Fit.MajorCm = std::max(SpanI, SpanJ);
    Fit.MinorCm = std::min(SpanI, SpanJ);
    // A patch still on the border after the third pass has an unknown full size and is treated as
    // too wide. Otherwise seven cells (350 cm) pass and eight (400 cm) do not.
    if (bOnBorder || Fit.MajorCm > MaxMajorCm)
    {
        Fit.Reason = NSLOCTEXT("ZorvHoist", "TooWide", "Too wide: a headframe or stage frames a shaft up to 3.3 m across");
        return Fit;
    }
    // Two cells (100 cm) are enough; a single row of cells (50 cm) is refused.
    if (Fit.MinorCm < MinMinorCm)
    {
        Fit.Reason = NSLOCTEXT("ZorvHoist", "TooNarrow", "Too narrow: the skip needs a shaft at least 1 m across");
        return Fit;
    }
    Fit.bFits = true;
    Fit.Centre = FVector(CX, CY, Reference);
    return Fit;
}
