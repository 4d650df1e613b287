#pragma once
// UZorvFuseSparkComponent: a burning fuse: a glowing core, a few flying sparks, a flickering
// light and the fuse's hiss. One sits at the fuse tip of every charge and two on the stick held
// in hand (one only its holder sees, one everybody else sees). Looks only: it changes no game
// state, and builds nothing on a dedicated server. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/SceneComponent.h"

class UAudioComponent;
class UPointLightComponent;
class UStaticMeshComponent;

class UZorvFuseSparkComponent : public USceneComponent
{
    ZCLASS(UZorvFuseSparkComponent, USceneComponent, Zorvane)
public:
    UZorvFuseSparkComponent();

    // --- Set by the creator before the parts are built ---
    /// 0 seen by everybody, 1 only by the owner, 2 by everybody but the owner.
    uint8 ViewMode = 0;
    bool bWithLight = true;
    bool bWithHiss = true;
    /// Size of core and sparks and speed of the sparks.
    float Scale = 1.f;

    // --- The parts ---
    TObjectPtr<UPointLightComponent> Light;
    TObjectPtr<UStaticMeshComponent> Core;
    TArray<TObjectPtr<UStaticMeshComponent>> Sparks;
    TObjectPtr<UAudioComponent> Hiss;

    struct FSpark
    {
        FVector Position;
        FVector Velocity;
        float Life = 0.f;
    };
    TArray<FSpark> Particles;
    bool bLit = false;
    bool bBuilt = false;
    float SpawnCarry = 0.f;
    float Time = 0.f;

    /// Lights or puts out the fuse; builds the parts when needed.
    void SetLit(bool bNewLit);
    /// Builds core, sparks, light and hiss (once; with an owner, when registered, not on a
    /// dedicated server).
    void Build();
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void EndPlay(EEndPlayReason Reason) override;
};
