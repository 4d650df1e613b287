#pragma once
// USceneComponent: a component with a transform, attached in a hierarchy under its actor's
// root. The relative transform is to its parent (or to the world for a root or an
// unattached component); the world transform is kept up to date on every change, for the
// component and everything attached below it. Sockets are named transforms relative to the
// component (a mesh component overrides them with its bones and sockets). Game thread only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/World/ActorComponent.h"

class USceneComponent : public UActorComponent
{
    ZCLASS(USceneComponent, UActorComponent, Engine)
public:
    USceneComponent();

    static void DeclareProperties(TPropertyBuilder<USceneComponent>& P);

    // --- Hierarchy ---
    /// In a constructor: attach to Parent once the actor is spawned (no transform change).
    void SetupAttachment(USceneComponent* Parent, FName SocketName = FName());
    /// Attaches to Parent (at SocketName when given). Refuses null, itself and cycles.
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName SocketName = FName());
    void DetachFromComponent(const FDetachmentTransformRules& Rules);
    USceneComponent* GetAttachParent() const { return AttachParent.Get(); }
    FName GetAttachSocketName() const { return AttachSocketName; }
    const TArray<TObjectPtr<USceneComponent>>& GetAttachChildren() const { return AttachChildren; }
    /// Every component below this one, depth first.
    void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& OutChildren) const;
    bool IsAttachedTo(const USceneComponent* Other) const;

    // --- Relative transform (to the parent, or its socket) ---
    FVector GetRelativeLocation() const { return RelativeLocation; }
    FRotator GetRelativeRotation() const { return RelativeRotation; }
    FVector GetRelativeScale3D() const { return RelativeScale3D; }
    FTransform GetRelativeTransform() const { return FTransform(RelativeQuat(), RelativeLocation, RelativeScale3D); }
    void SetRelativeLocation(const FVector& Location, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeRotation(const FRotator& Rotation, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetRelativeLocationAndRotation(const FVector& Location, const FRotator& Rotation, bool bSweep = false, FHitResult* OutHit = nullptr,
                                        ETeleportType Teleport = ETeleportType::None);
    void SetRelativeScale3D(const FVector& Scale);
    void SetRelativeTransform(const FTransform& Transform, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddRelativeLocation(const FVector& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddRelativeRotation(const FRotator& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    /// Moves along the component's own axes.
    void AddLocalOffset(const FVector& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddLocalRotation(const FRotator& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);

    // --- World transform ---
    const FTransform& GetComponentTransform() const { return ComponentToWorld; }
    FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); }
    FRotator GetComponentRotation() const { return ComponentToWorld.Rotator(); }
    FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
    FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }
    FVector GetForwardVector() const { return ComponentToWorld.GetUnitAxisX(); }
    FVector GetRightVector() const { return ComponentToWorld.GetUnitAxisY(); }
    FVector GetUpVector() const { return ComponentToWorld.GetUnitAxisZ(); }
    void SetWorldLocation(const FVector& Location, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(const FRotator& Rotation, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldRotation(const FQuat& Rotation, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void SetWorldLocationAndRotation(const FVector& Location, const FRotator& Rotation, bool bSweep = false, FHitResult* OutHit = nullptr,
                                     ETeleportType Teleport = ETeleportType::None);
    void SetWorldScale3D(const FVector& Scale);
    void SetWorldTransform(const FTransform& Transform, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddWorldOffset(const FVector& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);
    void AddWorldRotation(const FRotator& Delta, bool bSweep = false, FHitResult* OutHit = nullptr, ETeleportType Teleport = ETeleportType::None);

    /// Ignore the parent's location / rotation / scale (the relative value is then a world value).
    void SetAbsolute(bool bNewAbsoluteLocation, bool bNewAbsoluteRotation, bool bNewAbsoluteScale);
    /// True when the component keeps its rotation in world space instead of its parent's.
    bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }

    // --- Sockets ---
    /// Adds or replaces a named socket at a transform relative to this component.
    void AddSocket(FName SocketName, const FTransform& RelativeTransform);
    virtual bool DoesSocketExist(FName SocketName) const;
    /// The socket's transform in Space; an unknown (or none) socket gives the component's own.
    virtual FTransform GetSocketTransform(FName SocketName, ERelativeTransformSpace Space = RTS_World) const;
    FVector GetSocketLocation(FName SocketName) const { return GetSocketTransform(SocketName).GetLocation(); }
    FRotator GetSocketRotation(FName SocketName) const { return GetSocketTransform(SocketName).Rotator(); }
    FQuat GetSocketQuaternion(FName SocketName) const { return GetSocketTransform(SocketName).GetRotation(); }
    TArray<FName> GetAllSocketNames() const;

    // --- Mobility and visibility ---
    EComponentMobility::Type Mobility = EComponentMobility::Movable;
    void SetMobility(EComponentMobility::Type NewMobility) { Mobility = NewMobility; }
    bool IsVisible() const { return bVisible && !bHiddenInGame; }
    bool GetVisibleFlag() const { return bVisible; }
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    void ToggleVisibility(bool bPropagateToChildren = false) { SetVisibility(!bVisible, bPropagateToChildren); }
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    bool bHiddenInGame = false;

    /// Called after the world transform changed (render and physics keep their state in sync here).
    virtual void OnUpdateTransform(ETeleportType Teleport) { (void)Teleport; }
    /// Called after visibility changed.
    virtual void OnVisibilityChanged() {}

    /// Recomputes the world transform from the parent and pushes it to the children.
    void UpdateComponentToWorld(ETeleportType Teleport = ETeleportType::None);

    // --- Watched moves ---
    /// Counts every change of this component's world transform in GetWatchedMoves: something
    /// that remembers where such components were (an index of them by place) knows it still
    /// holds while the count stands.
    void SetMovesWatched(bool bWatched) { bMovesWatched = bWatched; }
    /// How many times a watched component's world transform has changed in this process.
    static uint64 GetWatchedMoves() { return WatchedMoves; }

    void OnRegister() override;
    void OnUnregister() override;
    void BeginDestroy() override;

protected:
    FVector RelativeLocation = FVector::ZeroVector;
    FRotator RelativeRotation = FRotator::ZeroRotator;
    FVector RelativeScale3D = FVector::OneVector;
    bool bVisible = true;
    bool bAbsoluteLocation = false;
    bool bAbsoluteRotation = false;
    bool bAbsoluteScale = false;

private:
    FTransform ParentTransformForChild(FName SocketName) const;
    /// RelativeRotation as a quaternion, exactly as FRotator::Quaternion gives it. A child
    /// carried by a moving parent (a clod mesh on its rolling ball) is placed again every frame
    /// with the same relative rotation: its sines are worked out once, not every time.
    const FQuat& RelativeQuat() const;
    void PropagateTransform(ETeleportType Teleport);

    static inline uint64 WatchedMoves = 0;
    bool bMovesWatched = false;
    FTransform ComponentToWorld;
    mutable FRotator RelativeQuatOf = FRotator::ZeroRotator;
    mutable FQuat RelativeQuatCache = FRotator::ZeroRotator.Quaternion();
    TObjectPtr<USceneComponent> AttachParent;
    FName AttachSocketName;
    TArray<TObjectPtr<USceneComponent>> AttachChildren;
    TMap<FName, FTransform> Sockets;
    // Set by SetupAttachment in constructors; applied on registration.
    TObjectPtr<USceneComponent> PendingParent;
    FName PendingSocket;
};
