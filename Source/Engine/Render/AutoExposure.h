#pragma once
// The eye's adaptation: the picture's exposure follows the brightness of what it shows, inside
// the range the blended post-process settings allow (AutoExposureMinBrightness to
// AutoExposureMaxBrightness, EV100), at their speeds (stops a second, up towards brighter scenes,
// down towards darker ones), offset by AutoExposureBias. Where the range is a single value the
// exposure is fixed there; the defaults hold it at the reference exposure (exposure 1), so only
// a volume that opens the range makes the picture adapt. The meter also guards the highlights:
// where a small lit part of a dark frame (a lamp's pool on a mine wall) would be pushed past
// white by the average, the exposure closes until that part shows bright but keeps its shading.
// Plain value; render thread only.

#include "Engine/Render/PostProcessSettings.h"

struct FAutoExposure
{
    /// The EV100 the picture is exposed for; NaN until the first frame.
    float CurrentEV100;

    FAutoExposure();

    /// Whether the settings let the exposure move, so the frame's brightness must be metered.
    static bool NeedsMetering(const FPostProcessSettings& Post);
    /// How bright the frame's bright end (BrightLight) may show after exposure: a light grey
    /// below the film curve's shoulder.
    static constexpr float HighlightKey = 0.5f;

    /// The EV100 a light meter reads for a frame of mean luminance MeanLight (scene units,
    /// before exposure), held inside the settings' range. BrightLight is the frame's bright end
    /// (its brightest twentieth) by its strongest channel, which the film curve bends on its own
    /// (0: not measured); the exposure never puts it above HighlightKey while the range allows.
    static float TargetEV100(float MeanLight, const FPostProcessSettings& Post, float BrightLight = 0.0f);
    /// Moves the exposure towards the target for a frame DeltaSeconds after the last one (a
    /// first frame, or a step that is not a positive finite time, takes the target at once) and
    /// returns the multiplier of the scene light, the bias included.
    float Advance(float MeanLight, const FPostProcessSettings& Post, float DeltaSeconds, float BrightLight = 0.0f);
    /// The multiplier of the scene light at an EV100, with the settings' bias.
    static float ExposureScale(float EV100, const FPostProcessSettings& Post);
};
