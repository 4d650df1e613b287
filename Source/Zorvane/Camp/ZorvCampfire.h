#pragma once
// AZorvCampfire: the camp's fire, placed in the site's map. A pit of embers, five flame
// tongues, nine licks that rise and fade, eleven smoke puffs drifting with the wind, six sparks
// and an orange light that flickers with the flames. Nothing is simulated: every tick rewrites
// the instances from closed-form functions of the fire's own clock, whose phase comes from
// where the fire stands, so two fires never flicker in step. While nobody sees the fire only its
// light flickers. Purely local, never replicated. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UInstancedStaticMeshComponent;
class UMaterialInstanceDynamic;
class UPointLightComponent;
class UStaticMeshComponent;

/// Every element of the fire at one moment, relative to the fire's base (cm, degrees).
struct FZorvFirePose
{
    static constexpr int32 NumTongues = 5;
    static constexpr int32 NumLicks = 9;
    static constexpr int32 NumSmoke = 11;
    static constexpr int32 NumSparks = 6;

    float Flicker = 1.f;
    FVector LightLocation = FVector::ZeroVector;
    FTransform Tongues[NumTongues];
    FTransform Licks[NumLicks];
    FTransform Smoke[NumSmoke];
    FTransform Sparks[NumSparks];
    float FlameStrength = 0.f; ///< the five tongues' height scales summed
    float LickSizes[NumLicks] = {};
    float SmokeSizes[NumSmoke] = {};
    float SmokeOpacity[NumSmoke] = {};
    float SparkSizes[NumSparks] = {};
    float SparkLife[NumSparks] = {}; ///< remaining life, 1 at birth

    /// The licks big enough to see (size above 0.05).
    int32 CountLiveLicks() const;
    /// The smoke puffs both sized (above 0.05) and not yet faded (opacity above 0.02).
    int32 CountLivePuffs() const;
    /// The sparks still big enough to glow (size above 0.05).
    int32 CountLiveSparks() const;
};

class AZorvCampfire : public AActor
{
    ZCLASS(AZorvCampfire, AActor, Zorvane)
public:
    AZorvCampfire();
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// The flicker factor at fire time T, within [0.7, 1.15].
    static float Flicker(float T);
    /// The flames' wobble: a sum of three sines of A and B.
    static float FlameWobble(float A, float B);
    /// The whole fire at fire time T.
    static FZorvFirePose PoseAt(float T);
    /// Where the light sways to at fire time T, relative to the pit.
    static FVector LightLocationAt(float T);
    /// Whether the pit or its flames were drawn within the last OnScreenTolerance seconds.
    bool IsOnScreen() const;
    static constexpr float OnScreenTolerance = 0.5f;
    /// How many ticks have moved the flames (only those with the fire on screen).
    int32 GetFlameUpdates() const { return FlameUpdates; }
    /// Clears Component's instances and adds Count tiny ones at Height, turned 51 degrees apart.
    static void SeedInstances(UInstancedStaticMeshComponent* Component, int32 Count, float Height);

    /// The light's intensity at flicker 1.
    float LightIntensity = 2600.f;

    TObjectPtr<UStaticMeshComponent> Base;
    TObjectPtr<UInstancedStaticMeshComponent> FlameCore;
    TObjectPtr<UInstancedStaticMeshComponent> FlameLicks;
    TObjectPtr<UInstancedStaticMeshComponent> Smoke;
    TObjectPtr<UInstancedStaticMeshComponent> Sparks;
    TObjectPtr<UPointLightComponent> Light;
    TArray<TObjectPtr<UMaterialInstanceDynamic>> FlameMIDs;

    float FlameTime = 0.f;
    float FlamePhase = 0.f; ///< [0, 1), from the fire's place
    const FZorvFirePose& GetLastPose() const { return LastPose; }
    /// The live licks, puffs and sparks of the last drawn pose.
    int32 CountLiveLicks() const { return LastPose.CountLiveLicks(); }
    int32 CountLivePuffs() const { return LastPose.CountLivePuffs(); }
    int32 CountLiveSparks() const { return LastPose.CountLiveSparks(); }

    /// Candelas the renderer's local-light intensity unit stands for.
    static constexpr float CandelasPerLightUnit = 325.f;

private:
    FZorvFirePose LastPose;
    int32 FlameUpdates = 0;
};
