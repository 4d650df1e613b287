#pragma once
// AZorvDispenser: the equipment hatch bought goods roll out of. The terminal's purchase asks the
// nearest one within 12 m to deliver; it spawns the item behind the hatch, lays it on the sloped
// roller rack with its long side down the slope and lets it slide out past the swinging flap
// while the lamp blinks. A stuck item is nudged; an item too big for the hatch is set down past
// the end of the chute with a company message. The camp's built-in dispenser shows the camp
// scenery's hatch; a stand-alone one has its own cabinet. Placed in the site map.
//
// Game thread only; items are spawned and nudged on the server, every machine animates the
// flap and lamp from MulticastDropped.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Building/ZorvGroundSettle.h"

class AZorvItemActor;
class UBoxComponent;
class UPointLightComponent;
class USceneComponent;
class UStaticMeshComponent;

class AZorvDispenser : public AActor
{
    ZCLASS(AZorvDispenser, AActor, Zorvane)
public:
    AZorvDispenser();
    static void DeclareProperties(TPropertyBuilder<AZorvDispenser>& P);

    /// Built into the camp scenery: the cabinet's panels are hidden, the scenery shows the hatch.
    bool bBuiltIn = false;
    /// Stands on the ground under its placed spot once the ground is built.
    bool bSettleOnGround = true;
    FZorvGroundSettle Settle;

    // --- Components (dispenser space: x out of the hatch and down the rack, z up) ---
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UStaticMeshComponent> Base, HatchTop, RackPlate, RailL, RailR, Lamp, RackStop;
    TObjectPtr<UBoxComponent> Ramp, RampRailL, RampRailR, RampLip;
    TObjectPtr<USceneComponent> FlapHinge;
    TObjectPtr<UStaticMeshComponent> Flap;
    TObjectPtr<USceneComponent> SpawnPoint;
    TObjectPtr<UPointLightComponent> Light;

    // --- Not replicated ---
    double FlapStart = -100.0;
    double FlapUntil = 0.0;
    TWeakObjectPtr<AZorvItemActor> LastDispensed;
    double LastDispensedAt = -100.0;
    double NextNudgeAt = 0.0;

    /// The dispenser whose root is nearest Point and strictly closer than MaxDistance; the first
    /// in the world's order wins a tie. Null without one.
    static AZorvDispenser* FindNearest(const UObject* WorldContext, const FVector& Point, float MaxDistance);
    /// Server: rolls Item out of the hatch; the spawned item, or null for an empty item or a
    /// failed spawn.
    AZorvItemActor* Dispense(const FZorvItemInstance& Item);

    void MulticastDropped();
    void MulticastDropped_Implementation();

    void PostInitializeComponents() override;
    void Tick(float DeltaSeconds) override;

    /// The chute's lower end in world space, where goods come to rest against the stop.
    FVector GetChuteEnd() const;

private:
    void ApplyLooks();
};
