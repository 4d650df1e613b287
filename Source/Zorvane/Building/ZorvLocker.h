#pragma once
// AZorvLocker: the staff locker at camp. [E] opens the employee file (the look editor) for the
// worker who uses it. The site puts one at the camp's spot when play starts (ZorvCamp). Holds no
// changing state. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Player/ZorvStaffLocker.h"
#include "Zorvane/Building/ZorvGroundSettle.h"

class UBoxComponent;
class USceneComponent;
class UStaticMeshComponent;

class AZorvLocker : public AActor, public IZorvInteractable, public IZorvStaffLocker
{
    ZCLASS(AZorvLocker, AActor, Zorvane)
public:
    AZorvLocker();

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UStaticMeshComponent> Mesh;
    /// The locker's collision.
    TObjectPtr<UBoxComponent> Body;
    FZorvGroundSettle Settle;

    /// The locker green its tint slots are painted.
    static FLinearColor LockerGreen() { return FLinearColor(0.0343f, 0.1878f, 0.1170f, 1.f); }

    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: opens the look editor on the worker's own machine (its controller's
    /// ClientOpenLocker with this locker).
    void Interact(IZorvWorker* Worker) override;
    /// The locker camera's place: 45 cm out along the locker's local Y and 160 cm up.
    FVector GetViewPoint() const override;
    void BeginPlay() override;
    /// Ticks only until it stands on the ground.
    void Tick(float DeltaSeconds) override;
};
