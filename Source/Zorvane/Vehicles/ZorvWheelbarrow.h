#pragma once
// AZorvWheelbarrow: the barrow a worker pushes and fills. Until the haulage machines arrive no
// barrow exists, so no worker pushes one. Game thread only.

#include "Engine/World/Actor.h"

class AZorvCharacter;

class AZorvWheelbarrow : public AActor
{
    ZCLASS(AZorvWheelbarrow, AActor, Zorvane)
public:
    AZorvWheelbarrow();
    /// The barrow the character pushes, or null ("not pushing a barrow").
    static AZorvWheelbarrow* FindPushedBy(const AZorvCharacter* Character);
};
