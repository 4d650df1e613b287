#pragma once
// IZorvStaffLocker: a staff locker as the locker view needs it: where its camera stands. The
// locker placeable implements it; a locker view opened without one puts its camera in front of
// the worker. Game thread only.

#include "Engine/Core/Math/Vector.h"

class IZorvStaffLocker
{
public:
    virtual ~IZorvStaffLocker() = default;
    /// World cm.
    virtual FVector GetViewPoint() const = 0;
};
