#pragma once
// IZorvRoofSupport: a placed roof support (timber beams and arches) as the site's stability
// check sees it: the roof over the ground within its radius of its root counts as held. Placed
// supports implement it; the check visits every actor of the world that does. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class IZorvRoofSupport
{
public:
    virtual ~IZorvRoofSupport() = default;
    /// The support's root position, world cm.
    virtual FVector GetSupportRoot() const = 0;
    /// The horizontal radius around the root within which a roof counts as supported, cm.
    virtual float GetSupportRadiusCm() const = 0;
};
