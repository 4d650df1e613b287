#pragma once
// UZorvHangingLampComponent: a work lamp hanging from a hook point (this component's location):
// a lamp body on a ball joint that swings as a pendulum when bumped, a shade, a warm point light
// and a cable from the hook down to the lamp. Cosmetic and local: nothing replicates, every
// machine but a dedicated server builds its own. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/World/SceneComponent.h"

class AActor;
class UPointLightComponent;
class USphereComponent;
class UStaticMeshComponent;
class UZorvCableComponent;

class UZorvHangingLampComponent : public USceneComponent
{
    ZCLASS(UZorvHangingLampComponent, USceneComponent, Zorvane)
public:
    UZorvHangingLampComponent();
    static void DeclareProperties(TPropertyBuilder<UZorvHangingLampComponent>& P);

    static constexpr const char* LampMeshPath = "/Game/Zorvane/Art/Props/SM_HangingLamp.SM_HangingLamp";
    static constexpr const char* BulbMaterialPath = "/Game/Zorvane/Art/PropMaterials/MI_LampBulb.MI_LampBulb";

    /// From the hook down to the lamp body's centre, cm.
    float DropCm = 220.f;
    /// The light's intensity, lumens.
    float Lumens = 2600.f;

    /// The lamp body that swings (a 3 kg sphere), the shade, the light and the cable.
    TObjectPtr<USphereComponent> Lamp;
    TObjectPtr<UStaticMeshComponent> Shade;
    TObjectPtr<UPointLightComponent> Light;
    TObjectPtr<UStaticMeshComponent> Cable;
    /// The simulated cable the rope helper keeps between the hook and the lamp; the straight
    /// Cable shows instead while cable ropes are off.
    TObjectPtr<UZorvCableComponent> CableRope;
    FPhysicsConstraintHandle Joint;

    /// A lamp hanging Drop cm below RelativeLocation on Parent; none without an actor or parent
    /// or on a dedicated server.
    static UZorvHangingLampComponent* AddHangingLamp(AActor* Actor, USceneComponent* Parent, const FVector& RelativeLocation, float Drop);
    /// The cable's length for a drop: 14 cm short of the lamp, at least 10 cm.
    static float CableLengthFor(float Drop);

    /// Adds Velocity (cm/s) to the swinging lamp.
    void Push(const FVector& Velocity);
    /// The lamp's angle off straight down from the hook, degrees (0 without a lamp).
    float GetSwingAngleDeg() const;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    /// Keeps the cable between the hook and the swinging lamp.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    UStaticMeshComponent* MakeShape(const char* Shape, const FLinearColor& Colour);
    void UpdateCable();
};
