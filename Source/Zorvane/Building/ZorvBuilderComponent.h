#pragma once
// UZorvBuilderComponent: the worker's building tools (scaffold, track and belt kits, hoist
// cranking). The worker hands it the primary, secondary, rotate and wheel keys while a build
// tool is in hand, and its per-frame aim. Until the building tools arrive no tool counts as
// one, so every call answers "not mine" and the worker's own handling runs. Game thread only.

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/ActorComponent.h"

class AActor;
class UZorvToolDef;

class UZorvBuilderComponent : public UActorComponent
{
    ZCLASS(UZorvBuilderComponent, UActorComponent, Zorvane)
public:
    UZorvBuilderComponent();

    /// The item in hand is a build tool this component handles. None yet: false.
    bool IsHoldingBuildTool() const;
    /// Called every frame while the primary action is held with a build tool; whether it acted.
    bool OnPrimary();
    void OnSecondary();
    /// Whether it took the backfill key R (turning a piece).
    bool OnRotate();
    /// Whether it took the mouse wheel (stepping the scaffold piece by Step).
    bool CyclePiece(int32 Step);
    /// The per-frame aim of the build ghost, seconds of frame time.
    void UpdateAim(float DeltaSeconds);
    /// The line kind a tool builds (track or belt); none for every tool until lines exist.
    static int32 KindForTool(const UZorvToolDef* Tool);

    /// The hand winch being cranked and the world time until which it counts as cranked.
    TWeakObjectPtr<AActor> CrankTarget;
    double CrankUntil = -100.0;
};
