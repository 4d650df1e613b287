#pragma once
// FZorvBlastFrameLook: how a frame drawn in a blast's first moments reads: how much of the
// ground in it (the lower three fifths of the picture, where a view at a blast in front of the
// worker holds the ground round it) is burnt to near white, and how much of the picture is
// bright warm fire. A flash that washes the scene out shows a sheet of near-white ground and no
// fire; a blast that reads as one keeps the ground in its colours and shows its fireball.
// Plain value; any thread.

#include "Engine/Core/CoreTypes.h"

struct FImage;

struct FZorvBlastFrameLook
{
    /// Of the ground's pixels, the share whose darkest channel is at least 235.
    float WhiteShare = 0.f;
    /// Of all pixels, the share of bright warm ones: red at least 220 and at least 80 over blue.
    float FireShare = 0.f;
    /// The mean of the three channels over the whole picture.
    float MeanLuma = 0.f;

    static constexpr float MaxWhiteShare = 0.04f;
    static constexpr float MinFireShare = 0.002f;

    /// Reads an RGBA picture; an empty or broken one gives all zeros.
    static FZorvBlastFrameLook Measure(const FImage& Rgba);
    /// Little near-white ground and some fire.
    bool ReadsAsAnExplosion() const { return WhiteShare <= MaxWhiteShare && FireShare >= MinFireShare; }
};
