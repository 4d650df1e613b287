#pragma once
// AZorvHoistWinch: the winch on the ground behind a headframe. At a hand winch a worker holds
// the interact key to crank the skip and presses the rotate key to set its bottom stop (both
// through the builder); at an electric winch [E] sends the skip down, hoists it or reverses it.
// Spawned and destroyed by its headframe; its look follows the headframe's kind. Game thread
// only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"

class AZorvHeadframe;
class UBoxComponent;
class UStaticMeshComponent;

class AZorvHoistWinch : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvHoistWinch, AActor, Zorvane)
public:
    AZorvHoistWinch();
    static void DeclareProperties(TPropertyBuilder<AZorvHoistWinch>& P);

    /// The winch's body, its root.
    TObjectPtr<UStaticMeshComponent> Base;
    /// The rope drum, which turns with the skip's travel.
    TObjectPtr<UStaticMeshComponent> Drum;
    /// The electric winch's control lever; hidden on a hand winch.
    TObjectPtr<UStaticMeshComponent> Lever;
    /// What the interact aim and feet meet.
    TObjectPtr<UBoxComponent> Body;
    /// The headframe it serves (replicated, OnRep_Headframe).
    TWeakObjectPtr<AZorvHeadframe> Headframe;

    /// Whether this is a hand winch that the worker cranks: it serves a headframe without a motor.
    bool IsHandCranked() const;
    /// Where the rope leaves the drum, world cm (the hand winch's point without a headframe).
    FVector GetRopeExitPoint() const;
    /// The look of the headframe's kind, applied once, the first time a headframe is known; on
    /// a client it also introduces the winch to its headframe's copy.
    void OnRep_Headframe();

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

private:
    bool bLookApplied = false;
};
