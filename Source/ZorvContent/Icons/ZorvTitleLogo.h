#pragma once
// ZorvTitleLogo: the title page's logo, "/Game/Zorvane/UI/T_Logo_Zorvane", painted here. The
// word stands in three pieces the title raises one after another ("ZOR", the "V" under its
// headframe, "ANE"), its tail in the strata of the ground it stands on. The title cuts the
// picture at fixed texture ranges: the pieces lie within 0.132..0.423, 0.423..0.595 and
// 0.595..0.868 across and 0.055..0.922 down.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Image/Image.h"

namespace ZorvTitleLogo
{
inline constexpr int32 Width = 1024;
inline constexpr int32 Height = 512;

/// The title's colours, the logo's and the lettered wordmark's alike: cream letters, the night
/// of the company line's box, and the four earth colours of the strata and the dust.
inline constexpr FLinearColor Cream{0.9047f, 0.8308f, 0.7231f, 1};
inline constexpr FLinearColor Night{0.007f, 0.0091f, 0.0116f, 1};
inline constexpr FLinearColor Earth[4] = {
    {0.1022f, 0.0545f, 0.0319f, 1}, {0.3916f, 0.1274f, 0.0612f, 1}, {0.5841f, 0.3916f, 0.1845f, 1}, {0.0762f, 0.0802f, 0.0976f, 1}};

/// The logo's picture (premultiplied nowhere: plain RGBA with coverage in alpha). The same
/// bytes every time.
FImage Paint();
/// Starts painting the logo on a worker, so that the title's first look at it takes the
/// finished picture. Game thread; later calls do nothing.
void PaintAhead();
} // namespace ZorvTitleLogo
