#pragma once
// IZorvTimecard: a worker's timecard as the site's time clock and office door see it. The
// player state implements it, so the world's actors never depend on the player state's own
// class. Changes are made on the server. Game thread only.

#include "Engine/Core/CoreTypes.h"

class APlayerState;

class IZorvTimecard
{
public:
    virtual ~IZorvTimecard() = default;

    /// The timecard of a player's state; null when it keeps none.
    static IZorvTimecard* Of(APlayerState* PlayerState);

    /// Clocked in for the current day.
    virtual bool IsClockedIn() const = 0;
    /// Clocks in; false when already clocked in (server).
    virtual bool ClockIn() = 0;
    /// Clocks out, without a message (server).
    virtual void ClockOut() = 0;
    /// The badge as printed on a clock-in slip ("EMP-0042").
    virtual FString GetBadgeText() const = 0;
};
