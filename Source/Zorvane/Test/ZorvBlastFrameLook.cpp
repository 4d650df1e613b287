/*
 * Scans an RGBA picture once, pixel by pixel, and turns the counts into the shares by which
 * ReadsAsAnExplosion judges a blast frame.
 */
#include "Zorvane/Test/ZorvBlastFrameLook.h"

#include "Engine/Image/Image.h"

#include <algorithm>

FZorvBlastFrameLook FZorvBlastFrameLook::Measure(const FImage& Rgba)
{
    FZorvBlastFrameLook Look;
    if (!Rgba.IsValid())
    {
        return Look;
    }
    // Whole-number division: a height of 720 gives 288, so rows 288 to 719 are the ground. Fire
    // and brightness are still counted over the full picture.
    const int32 GroundFrom = Rgba.Height * 2 / 5;
    int64 Ground = 0, White = 0, Fire = 0;
    double Sum = 0.0;
    for (int32 Y = 0; Y < Rgba.Height; ++Y)
    {
        for (int32 X = 0; X < Rgba.Width; ++X)
        {
            const uint8* P = Rgba.At(X, Y);
            const int32 R = P[0], G = P[1], B = P[2];
            Sum += (R + G + B) / 3.0;
            Fire += R >= 220 && R - B >= 80 ? 1 : 0;
            if (Y >= GroundFrom)
            {
                ++Ground;
                White += std::min(R, std::min(G, B)) >= 235 ? 1 : 0;
            }
        }
    }
    const double Pixels = double(Rgba.Width) * double(Rgba.Height);
    Look.WhiteShare = Ground > 0 ? float(double(White) / double(Ground)) : 0.f;
    Look.FireShare = float(double(Fire) / Pixels);
    Look.MeanLuma = float(Sum / Pixels);
    return Look;
}
