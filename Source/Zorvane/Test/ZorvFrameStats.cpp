/*
 * Keeps a running sum, count and worst of frame times, from which the mean and the frame-rate
 * verdict are worked out on request.
 */
#include "Zorvane/Test/ZorvFrameStats.h"

#include <algorithm>

void FZorvFrameStats::Add(double DeltaSeconds)
{
    SumSeconds += DeltaSeconds;
    ++Frames;
    WorstSeconds = std::max(WorstSeconds, DeltaSeconds);
}

double FZorvFrameStats::AverageSeconds() const { return SumSeconds / double(std::max(Frames, 1)); }

double FZorvFrameStats::FramesPerSecond() const { return 1.0 / std::max(AverageSeconds(), 1e-6); }

bool FZorvFrameStats::Holds(double Fps) const { return Frames > 0 && Fps > 0.0 && AverageSeconds() < 1.0 / Fps; }
