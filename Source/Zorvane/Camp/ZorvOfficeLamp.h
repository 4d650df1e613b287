#pragma once
// AZorvOfficeLamp: one of the site office's lamps, a warm point light under its fitting,
// spawned by the office on every machine. Tagged "CampOffice". Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UPointLightComponent;

class AZorvOfficeLamp : public AActor
{
    ZCLASS(AZorvOfficeLamp, AActor, Zorvane)
public:
    AZorvOfficeLamp();

    /// Lights a room (brighter and wider) or a porch.
    void SetIndoors(bool bIndoors);

    TObjectPtr<UPointLightComponent> Light;
};
