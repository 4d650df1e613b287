#pragma once
// ZorvTitleLogo: the title page's logo, "/Game/Zorvane/UI/T_Logo_Zorvane", painted here. The
// word stands in three pieces the title raises one after another ("ZOR", the "V" under its
// headframe, "ANE"), its tail in the strata of the ground it stands on. The title cuts the
// picture at fixed texture ranges: the pieces lie within 0.132..0.423, 0.423..0.595 and
// 0.595..0.868 across and 0.055..0.922 down.

#include "Engine/Image/Image.h"

namespace ZorvTitleLogo
{
inline constexpr int32 Width = 1024;
inline constexpr int32 Height = 512;

/// The logo's picture (premultiplied nowhere: plain RGBA with coverage in alpha). The same
/// bytes every time.
FImage Paint();
/// Starts painting the logo on a worker, so that the title's first look at it takes the
/// finished picture. Game thread; later calls do nothing.
void PaintAhead();
} // namespace ZorvTitleLogo
