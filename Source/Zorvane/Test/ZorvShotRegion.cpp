/*
 * Reduces a rectangle of a picture to mean channel values and colour shares in one pass: it
 * tallies sums and counts per pixel, then divides by the pixel total. A broken picture or an empty
 * rectangle leaves the default zeros, so an all-zero result can also mean that nothing was
 * measured.
 */
#include "Zorvane/Test/ZorvShotRegion.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Image/Image.h"

#include <algorithm>

FZorvShotRegion FZorvShotRegion::Measure(const FImage& Rgba, float X0, float Y0, float X1, float Y1)
{
    FZorvShotRegion Out;
    if (!Rgba.IsValid())
    {
        return Out;
    }
    // Rounds to the nearest pixel edge and clamps: at width 200, 0.25 gives 50 and 1.2 gives 200.
    // The loops exclude the right and bottom edges, so regions sharing an edge never count a pixel
    // twice.
    const auto Column = [&Rgba](float F) { return std::clamp(int32(F * float(Rgba.Width) + 0.5f), 0, Rgba.Width); };
    const auto Row = [&Rgba](float F) { return std::clamp(int32(F * float(Rgba.Height) + 0.5f), 0, Rgba.Height); };
    const int32 Left = Column(X0), Right = Column(X1), Top = Row(Y0), Bottom = Row(Y1);
    int64 Count = 0, Sky = 0, Green = 0, Warm = 0, Dark = 0, Pale = 0, Gold = 0, Metal = 0;
    double SumR = 0.0, SumG = 0.0, SumB = 0.0;
    for (int32 Y = Top; Y < Bottom; ++Y)
    {
        for (int32 X = Left; X < Right; ++X)
        {
            const uint8* P = Rgba.At(X, Y);
            const int32 Rv = P[0], Gv = P[1], Bv = P[2];
            const int32 Hi = std::max(Rv, std::max(Gv, Bv));
            const int32 Lo = std::min(Rv, std::min(Gv, Bv));
            ++Count;
            SumR += Rv;
            SumG += Gv;
            SumB += Bv;
            // The tests are independent, so shares can sum to more than 1: (230, 200, 120) counts
            // as both warm and gold.
            Sky += (Bv >= Rv + 15 && Hi >= 110) ? 1 : 0;
            Green += (Gv > Rv && Gv > Bv) ? 1 : 0;
            Warm += (Rv >= 120 && Rv >= Bv + 40) ? 1 : 0;
            Dark += Hi <= 45 ? 1 : 0;
            Pale += (Lo >= 140 && Hi >= 190) ? 1 : 0;
            Gold += (Rv >= 170 && Gv >= 170 && Bv + 60 <= std::min(Rv, Gv)) ? 1 : 0;
            Metal += (Hi - Lo <= 20 && Hi >= 80) ? 1 : 0;
        }
    }
    // Reversed corners or a sliver that rounds to nothing end here, before a division by zero.
    if (Count == 0)
    {
        return Out;
    }
    const double N = double(Count);
    Out.R = float(SumR / N);
    Out.G = float(SumG / N);
    Out.B = float(SumB / N);
    Out.SkyShare = float(double(Sky) / N);
    Out.GreenShare = float(double(Green) / N);
    Out.WarmShare = float(double(Warm) / N);
    Out.DarkShare = float(double(Dark) / N);
    Out.PaleShare = float(double(Pale) / N);
    Out.GoldShare = float(double(Gold) / N);
    Out.MetalShare = float(double(Metal) / N);
    return Out;
}

FString FZorvShotRegion::Describe() const
{
    return Str::Printf("mean (%.0f, %.0f, %.0f) luma %.0f, sky %.2f, green %.2f, warm %.2f, dark %.2f, pale %.2f, gold %.2f, metal %.2f", R, G, B,
                       Luma(), SkyShare, GreenShare, WarmShare, DarkShare, PaleShare, GoldShare, MetalShare);
}
