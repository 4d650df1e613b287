#pragma once
// When a renderer's cache of GPU copies is swept for what is no longer wanted (copies of meshes
// and textures that are gone, groups no frame asks for): every so many frames of the game, drawn
// or skipped, and sooner once the cache has grown by a quarter since its last sweep. Counting
// drawn frames alone would hold everything a frame drawn now and then makes (an offscreen host
// drawing only its saves' thumbnails draws one frame a save, and would sweep once an hour); the
// growth keeps any cache within about a quarter of what is in use, and a sweep is paid for by
// the copies made since the last one.

#include "Engine/Core/CoreTypes.h"

class FCollectPacer
{
public:
    /// Copies a cache may gain beyond a quarter of what it kept before it is swept anyway.
    static constexpr size_t Slack = 64;

    explicit FCollectPacer(int32 InFrames)
        : Frames(InFrames)
    {
    }

    /// Called once a frame with the number of copies the cache holds: whether to sweep it now.
    /// Due when Frames frames were drawn since the last sweep, or when Held outgrew it.
    bool IsDue(size_t Held);
    /// A frame of the game went by without drawing: it counts towards the frames waited out.
    void Skip() { FramesSinceSweep = FramesSinceSweep < Frames ? FramesSinceSweep + 1 : FramesSinceSweep; }
    /// The sweep IsDue asked for came because the cache grew, not because the frames were up.
    bool IsDueToGrowth() const { return bGrew; }
    /// Called after each sweep with what the cache kept.
    void Swept(size_t Kept);

private:
    int32 Frames = 0;
    int32 FramesSinceSweep = 0;
    size_t KeptAtSweep = 0;
    bool bGrew = false;
};
