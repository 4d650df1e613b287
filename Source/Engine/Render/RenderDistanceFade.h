#pragma once
// How far from the camera a primitive stays whole: small scattered meshes (grass, pebbles,
// dressing) thin out between a start and an end distance instead of vanishing on a line. The
// thinning is a screen-door pattern: each pixel of a 4 x 4 tile has its own threshold, and a
// pixel is kept while the primitive's opacity at that distance lies above it, so a band of
// ground goes from whole to empty in sixteen even steps without any blending or sorting. The
// scene shader compiles the same thresholds (ShaderSource), so what is tested here is what is
// drawn. Plain values; safe from any thread.

#include "Engine/Core/CoreTypes.h"


struct FRenderDistanceFade
{
    /// Whole up to StartCm from the camera, gone from EndCm on; EndCm 0 (or less): no fade.
    float StartCm = 0;
    float EndCm = 0;

    bool IsSet() const { return EndCm > 0; }
    /// 1 up to StartCm, falling evenly to 0 at EndCm; a band no wider than 0 steps from 1 to 0
    /// at EndCm. Always 1 without a fade.
    float Opacity(float DistanceCm) const;
    /// Halfway through the band: where a piece that cannot fade (its shadow) ends.
    float MidpointCm() const { return 0.5f * (StartCm + EndCm); }
    /// Whether pixel (X, Y) of a surface DistanceCm from the camera is drawn.
    bool Keeps(float DistanceCm, int32 PixelX, int32 PixelY) const { return Opacity(DistanceCm) > Threshold(PixelX, PixelY); }

    /// The 4 x 4 ordered-dither thresholds, row by row: each of (k + 0.5) / 16 once, neighbours
    /// far apart in the order so that a thinned surface stays evenly spread.
    static constexpr int32 TileSize = 4;
    static const float Thresholds[TileSize * TileSize];
    /// The threshold of pixel (X, Y) (any integers; the tile repeats).
    static float Threshold(int32 PixelX, int32 PixelY);
    /// GLSL declaring `bool DistanceFadeKeeps(float Opacity, vec2 FragCoord)` over the same table,
    /// and `float DistanceFadeOpacity(vec2 Fade, float Distance)` with Fade = (start, end).
    static FString ShaderSource();
};
