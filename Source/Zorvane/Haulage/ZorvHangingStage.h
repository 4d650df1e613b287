#pragma once
// AZorvHangingStage: the sinking stage, a railed 2 x 2 m deck that hangs in a shaft on ropes
// from its collar and carries the crew down and back up. The builder hangs it over a shaft it
// finds with the headframe's shaft fit; until the stage's ride arrives it hangs still at the
// collar. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvHangingStage : public AZorvPlaceable
{
    ZCLASS(AZorvHangingStage, AZorvPlaceable, Zorvane)
public:
    AZorvHangingStage();

    /// The shaft collar point the stage hangs from (world cm).
    FVector CollarPos = FVector::ZeroVector;
};
