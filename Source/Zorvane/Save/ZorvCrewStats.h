#pragma once
// IZorvCrewStats: the part of a worker's record on the site that a crew record keeps: badge,
// clearance and lifetime work figures. The player state implements it, so the crew records
// never depend on the player state's own class. Server, game thread only.

#include "Zorvane/Save/ZorvSavedPlayer.h"

class IZorvCrewStats
{
public:
    virtual ~IZorvCrewStats() = default;

    /// Copies the kept figures into Out.
    virtual void WriteCrewStats(FZorvSavedPlayer& Out) const = 0;
    /// Takes the kept figures from Record and replicates them.
    virtual void ReadCrewStats(const FZorvSavedPlayer& Record) = 0;
};
