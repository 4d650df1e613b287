#pragma once
// AZorvLocker: the staff locker at camp. [E] opens the employee file (the look editor) for the
// worker who uses it. The site puts one at the camp's spot when play starts (ZorvCamp). Holds no
// changing state. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/World/ZorvCamp.h"

class UBoxComponent;
class USceneComponent;
class UStaticMeshComponent;

class AZorvLocker : public AActor, public IZorvInteractable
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
    /// Opens the employee file on the worker's machine; the file itself comes with the looks.
    void Interact(IZorvWorker* Worker) override;
    void BeginPlay() override;
    /// Ticks only until it stands on the ground.
    void Tick(float DeltaSeconds) override;
};
