#pragma once
// AZorvGasCloud: the gas that a breached pocket lets out. It swells from 150 cm to its full
// radius in 4 s, hangs, and over its last 8 s shrinks to 0.3 of that before it is gone; a
// worker inside loses air (the air logic reads RadiusCm and AirDrainPerSec). A ventilation
// fan (an IZorvGasVent) whose reach touches the cloud makes it age three times as fast. The server owns the
// cloud's age and radius; every machine draws it as seven translucent puffs that breathe out
// of step, laid out from a stream seeded with the actor's object id.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UStaticMeshComponent;

class AZorvGasCloud : public AActor
{
    ZCLASS(AZorvGasCloud, AActor, Zorvane)
public:
    static constexpr int32 NumPuffs = 7;

    AZorvGasCloud();

    /// The harmful sphere's radius around the actor, cm (replicated).
    float RadiusCm = 150.0f;
    float MaxRadiusCm = 650.0f;
    float LifeSeconds = 40.0f;
    /// Air a worker inside loses per second.
    float AirDrainPerSec = 14.0f;
    TArray<TObjectPtr<UStaticMeshComponent>> Puffs;
    TArray<FVector> PuffOffsets;
    /// Effective age, s (server only; near a fan it runs three times as fast).
    float Age = 0.0f;

    /// The radius at an effective age, cm.
    static float RadiusAtAge(float Age, float MaxRadiusCm, float LifeSeconds);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    static void DeclareProperties(TPropertyBuilder<AZorvGasCloud>& P);
};
