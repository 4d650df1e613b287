#pragma once
// IZorvBuilder: the worker's building tool belt as the worker and the line planner see it. While
// a build tool is in hand (the Scaffold Kit, a shaft rig or a line kit) it takes the primary,
// secondary, rotate and wheel keys and the interact key at a hand winch. The builder component
// implements it and stands above the worker, with the scaffold and shaft machines it works on;
// the worker makes its builder by class name, so the worker never depends on that class.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
struct FHitResult;
struct FZorvItemInstance;

class IZorvBuilder
{
public:
    virtual ~IZorvBuilder() = default;

    /// Whether the tool in hand is a build tool (the builder then takes the keys).
    virtual bool IsHoldingBuildTool() const = 0;

    // --- Owning client ---
    /// Called every frame while the primary action is held with a build tool; true ends the press.
    virtual bool OnPrimary() = 0;
    virtual void OnSecondary() = 0;
    /// Whether it took the rotate key R.
    virtual bool OnRotate() = 0;
    /// Whether it took the mouse wheel (stepping the scaffold piece by Step).
    virtual bool CyclePiece(int32 Step) = 0;
    /// With a line kit in hand ends the line in progress; whether there was one.
    virtual bool TryFinishLine() = 0;
    /// The interact key at a hand winch (its headframe set and not electric): cranking starts
    /// and goes on while the key is held. False for anything else.
    virtual bool BeginCrank(AActor* Winch) = 0;
    /// The per-frame aim, ghost and prompt.
    virtual void UpdateAim(float DeltaSeconds) = 0;
    /// Where the owner's view meets the world within DistanceCm (cm, world); false when nothing.
    virtual bool TraceOwnerView(float DistanceCm, FVector& OutPoint) const = 0;

    // --- Server ---
    /// Puts the held kit down at the aimed point; the item is used up only when something was
    /// spawned. False when nothing was placed.
    virtual bool PlaceHeldItem(FZorvItemInstance& Item, const FHitResult& Hit) = 0;
};
