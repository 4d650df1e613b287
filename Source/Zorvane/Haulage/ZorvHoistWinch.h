#pragma once
// AZorvHoistWinch: the winch behind a headframe. A worker holds the interact key at a hand
// winch to crank the skip and presses the rotate key there to set its bottom stop; both go
// through the builder. Spawned by its headframe, so none stands on a site until headframes
// can be built. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"

class AZorvHeadframe;
class UStaticMeshComponent;

class AZorvHoistWinch : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvHoistWinch, AActor, Zorvane)
public:
    AZorvHoistWinch();

    /// The winch's body, its root; its look comes with the hoist.
    TObjectPtr<UStaticMeshComponent> Base;
    /// The headframe it serves, or none.
    TWeakObjectPtr<AZorvHeadframe> Headframe;

    /// Whether this is a hand winch that the worker cranks: it serves a headframe without a motor.
    bool IsHandCranked() const;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Character) override;
};
