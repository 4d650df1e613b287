#pragma once
// FZorvShotRegion: what one part of a self-test's picture shows, by the colours of its pixels:
// their mean and the shares of the kinds a site's pictures are made of (sky, grass, warm light,
// darkness, pale panels). The part is given in fractions of the picture, so a judge reads alike
// at every size. Plain value; any thread.

#include "Engine/Core/CoreTypes.h"

struct FImage;

struct FZorvShotRegion
{
    /// The mean red, green and blue (0..255); all zero for an empty or broken picture.
    float R = 0.f, G = 0.f, B = 0.f;
    /// Sky: blue at least 15 over red and a brightest channel of at least 110.
    float SkyShare = 0.f;
    /// Grass: green over red and over blue.
    float GreenShare = 0.f;
    /// Warm light: red at least 120 and at least 40 over blue.
    float WarmShare = 0.f;
    /// Darkness: no channel above 45.
    float DarkShare = 0.f;
    /// Pale panels and paper: the brightest channel at least 190, the darkest at least 140.
    float PaleShare = 0.f;
    /// Bright gold highlight (the hotbar's chosen slot): red and green at least 170, blue at
    /// least 60 under both.
    float GoldShare = 0.f;
    /// Bare metal (a bucket's tin): grey, every channel within 20 of the others, the brightest
    /// at least 80.
    float MetalShare = 0.f;

    float Luma() const { return (R + G + B) / 3.f; }
    /// Red over blue of the mean, a warm light above 1 (blue taken as at least 1).
    float Warmth() const { return R / (B > 1.f ? B : 1.f); }

    /// The part of Rgba from (X0, Y0) to (X1, Y1), fractions of its width and height, top left 0.
    static FZorvShotRegion Measure(const FImage& Rgba, float X0, float Y0, float X1, float Y1);
    /// "mean (r, g, b) luma l, sky s, green g, warm w, dark d, pale p, gold o, metal m" for the log.
    FString Describe() const;
};
