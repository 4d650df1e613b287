#pragma once
// AZorvBlastFX: the short-lived effect every blast spawns where it went off: a flash of light,
// the bang and debris of a blast in the open, dust in the colour of the broken ground, and a
// shake of the local player's view that dies away with distance. Replicated to the machines
// within 200 m; lives 2.5 s. Looks only: it changes no game state. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UPointLightComponent;

class AZorvBlastFX : public AActor
{
    ZCLASS(AZorvBlastFX, AActor, Zorvane)
public:
    /// Viewers farther than this (cm) never receive the effect.
    static constexpr double RelevantCm = 20000.0;

    AZorvBlastFX();

    // --- Replicated, set before spawning finishes ---
    /// The blast radius, cm.
    float Size = 100.f;
    /// The blast broke ground (its terrain edit brings its own bang and debris).
    bool bTerrainBoom = false;
    /// The colour of the ground that was broken.
    FLinearColor DustColor = FLinearColor(0.35f, 0.30f, 0.25f, 1.f);

    /// The root: the flash.
    TObjectPtr<UPointLightComponent> Flash;
    float Age = 0.f;
    /// The local player's view shake.
    float Shake = 0.f;

    /// The view shake of a blast Distance cm from the player: 1.2 close by, none from 30 m,
    /// 0.4 of it when the blast broke ground.
    static float ShakeFor(double Distance, bool bBrokeGround);
    /// The flash's intensity Age seconds after a blast of radius Size.
    static float FlashIntensity(float Size, float Age);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    bool IsNetRelevantFor(const AActor* Viewer) const override;

    static void DeclareProperties(TPropertyBuilder<AZorvBlastFX>& P);
};
