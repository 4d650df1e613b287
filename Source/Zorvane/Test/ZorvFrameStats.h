#pragma once
// FZorvFrameStats: the frame times a frame-rate check measures (summed, counted, the worst).
// A check over no measured frames fails: an empty sample says nothing about the frame rate.
// A plain value; any thread.

#include "Engine/Core/CoreTypes.h"

struct FZorvFrameStats
{
    double SumSeconds = 0.0;
    int32 Frames = 0;
    double WorstSeconds = 0.0;

    void Clear() { *this = FZorvFrameStats(); }
    /// Counts one frame of DeltaSeconds.
    void Add(double DeltaSeconds);
    /// The mean frame time, seconds (the sum over at least one frame; 0 for no frames).
    double AverageSeconds() const;
    /// Frames per second of the mean frame (its time taken as at least 1 microsecond).
    double FramesPerSecond() const;
    /// True when frames were measured and their mean lies strictly below 1 / Fps.
    bool Holds(double Fps) const;
};
