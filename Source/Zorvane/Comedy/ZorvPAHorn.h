#pragma once
// AZorvPAHorn: the camp's public-address horn on its pole, where the director plays the start
// and shift jingles. Spawned by the director on the server; replicated; no tick.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UStaticMeshComponent;

class AZorvPAHorn : public AActor
{
    ZCLASS(AZorvPAHorn, AActor, Zorvane)
public:
    AZorvPAHorn();
    void BeginPlay() override;

    TObjectPtr<UStaticMeshComponent> Mesh;
};
