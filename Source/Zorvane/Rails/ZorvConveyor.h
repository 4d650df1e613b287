#pragma once
// AZorvConveyor: a laid conveyor belt. Belt kits are laid with the line planner, never put
// down as a single placeable; the held-kit placement recognises them by this class. Until the
// belts arrive a conveyor carries nothing. Game thread only.

#include "Engine/World/Actor.h"

class AZorvConveyor : public AActor
{
    ZCLASS(AZorvConveyor, AActor, Zorvane)
public:
    AZorvConveyor();
};
