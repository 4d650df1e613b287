#pragma once
// IZorvWorkerBadge: what the worker's body shows of its player: the badge number (crew colour
// and name tag) and the chosen look. The game's player state implements it. Any machine.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Player/ZorvLook.h"

class IZorvWorkerBadge
{
public:
    virtual ~IZorvWorkerBadge() = default;
    /// 0 until the badge is issued.
    virtual int32 GetBadgeNumber() const = 0;
    virtual const FZorvLook& GetWorkerLook() const = 0;
    /// Server: the look the player chose (sanitised, without its name); ignored by default.
    virtual void SetWorkerLook(const FZorvLook& Look) { (void)Look; }
};
