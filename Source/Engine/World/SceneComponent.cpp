/*
 * Keeps a tree of components whose relative values are the stored truth and whose world transform
 * is derived from them. Setters, world ones included, write the relative values and then call
 * UpdateComponentToWorld, which recomputes this component, notifies it and walks down to its
 * children. Attaching and detaching edit both ends of the link, the child's AttachParent and the
 * parent's AttachChildren, so the two must change together. A parent chosen before registration is
 * parked in PendingParent and attached in OnRegister.
 */
#include "Engine/World/SceneComponent.h"

#include "Engine/Core/Log.h"
#include "Engine/World/Actor.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogSceneComponent, Log, All)

ZCLASS_IMPL(USceneComponent)

USceneComponent::USceneComponent()
{
}

void USceneComponent::DeclareProperties(TPropertyBuilder<USceneComponent>& P)
{
    ZPROP(P, RelativeLocation).Edit();
    ZPROP(P, RelativeRotation).Edit();
    ZPROP(P, RelativeScale3D).Edit();
    ZPROP(P, bVisible).Edit();
    ZPROP(P, bHiddenInGame).Edit();
}

// Before registration this only records the wish, and a second call replaces the first. Once
// registered there is no later step to apply it, so it attaches at once.
void USceneComponent::SetupAttachment(USceneComponent* Parent, FName SocketName)
{
    if (IsRegistered())
    {
        AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform, SocketName);
        return;
    }
    PendingParent = Parent;
    PendingSocket = SocketName;
}

void USceneComponent::OnRegister()
{
    Super::OnRegister();
    if (USceneComponent* Parent = PendingParent.Get())
    {
        // Cleared first, so that registering again does not repeat the attachment over a parent
        // chosen since.
        PendingParent = nullptr;
        AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform, PendingSocket);
    }
    else
    {
        // Without a parent to attach to, the world transform still has to be worked out from the
        // relative values set so far.
        UpdateComponentToWorld();
    }
}

void USceneComponent::OnUnregister()
{
    Super::OnUnregister();
}

void USceneComponent::BeginDestroy()
{
    // Children of a component that goes away stay where they are in the world.
    if (USceneComponent* Parent = AttachParent.Get())
    {
        // Takes this component out of the parent's list, and drops entries that have become empty
        // along the way.
        std::erase_if(Parent->AttachChildren, [this](const TObjectPtr<USceneComponent>& C) { return C.Get() == this || !C; });
    }
    Super::BeginDestroy();
}

bool USceneComponent::IsAttachedTo(const USceneComponent* Other) const
{
    // Starts at the parent, so a component does not count as attached to itself. The walk ends
    // because AttachToComponent refuses to close a cycle.
    for (const USceneComponent* Current = AttachParent.Get(); Current; Current = Current->AttachParent.Get())
    {
        if (Current == Other)
        {
            return true;
        }
    }
    return false;
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules, FName SocketName)
{
    // If Parent already hangs below this component, the link would form a loop and both
    // IsAttachedTo and UpdateComponentToWorld would never finish.
    if (!Parent || Parent == this || Parent->IsAttachedTo(this))
    {
        UE_LOG(LogSceneComponent, Warning, "%s cannot attach to %s.", GetName().c_str(), Parent ? Parent->GetName().c_str() : "nothing");
        return false;
    }
    // Must be saved before the detach below, which recomputes ComponentToWorld from the relative
    // values alone. Take a child at relative (10,0,0) under a parent at (100,0,0): its world place
    // is (110,0,0), but after the detach it reads (10,0,0).
    const FTransform OldWorld = ComponentToWorld;
    if (AttachParent.Get())
    {
        DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
    }
    AttachParent = Parent;
    AttachSocketName = SocketName;
    Parent->AttachChildren.push_back(this);

    const FTransform ParentWorld = Parent->ParentTransformForChild(SocketName);
    // What the relative transform would have to be for the component to stay put. From an old
    // world place of (110,0,0), a new parent at (50,0,0) without rotation or scale gives (60,0,0).
    // Each rule below picks its own part from this, from the neutral value, or leaves the stored
    // one.
    const FTransform RelativeOfWorld = OldWorld.GetRelativeTransform(ParentWorld);
    switch (Rules.LocationRule)
    {
    case EAttachmentRule::KeepWorld:
        RelativeLocation = RelativeOfWorld.GetLocation();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeLocation = FVector::ZeroVector;
        break;
    case EAttachmentRule::KeepRelative:
        break;
    }
    switch (Rules.RotationRule)
    {
    case EAttachmentRule::KeepWorld:
        RelativeRotation = RelativeOfWorld.Rotator();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeRotation = FRotator::ZeroRotator;
        break;
    case EAttachmentRule::KeepRelative:
        break;
    }
    switch (Rules.ScaleRule)
    {
    case EAttachmentRule::KeepWorld:
        RelativeScale3D = RelativeOfWorld.GetScale3D();
        break;
    case EAttachmentRule::SnapToTarget:
        RelativeScale3D = FVector::OneVector;
        break;
    case EAttachmentRule::KeepRelative:
        break;
    }
    // Needed for every mix of rules: even with the relative values kept, a new parent means a new
    // world transform.
    UpdateComponentToWorld(ETeleportType::TeleportPhysics);
    return true;
}

void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& Rules)
{
    USceneComponent* Parent = AttachParent.Get();
    if (!Parent)
    {
        return;
    }
    // The parent's list is cleaned while Parent is still at hand; left in it, this component would
    // go on being updated when the old parent moves.
    std::erase_if(Parent->AttachChildren, [this](const TObjectPtr<USceneComponent>& C) { return C.Get() == this || !C; });
    AttachParent = nullptr;
    AttachSocketName = FName();
    // ComponentToWorld still holds the place under the old parent here. With no parent, relative
    // values are read as world values, so KeepWorld simply stores them: (10,0,0) under a parent at
    // (100,0,0) becomes (110,0,0). A part that is not kept leaves its relative value, and the
    // component jumps to it.
    const FTransform World = ComponentToWorld;
    if (Rules.LocationRule == EDetachmentRule::KeepWorld)
    {
        RelativeLocation = World.GetLocation();
    }
    if (Rules.RotationRule == EDetachmentRule::KeepWorld)
    {
        RelativeRotation = World.Rotator();
    }
    if (Rules.ScaleRule == EDetachmentRule::KeepWorld)
    {
        RelativeScale3D = World.GetScale3D();
    }
    UpdateComponentToWorld(ETeleportType::TeleportPhysics);
}

// Appends to OutChildren without clearing it; each child comes before its own descendants.
void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& OutChildren) const
{
    for (const TObjectPtr<USceneComponent>& Child : AttachChildren)
    {
        if (USceneComponent* C = Child.Get())
        {
            OutChildren.push_back(C);
            if (bIncludeAllDescendants)
            {
                C->GetChildrenComponents(true, OutChildren);
            }
        }
    }
}

// Goes through the virtual GetSocketTransform, so a subclass with sockets of its own places
// attached children too.
FTransform USceneComponent::ParentTransformForChild(FName SocketName) const
{
    return SocketName.IsNone() ? ComponentToWorld : GetSocketTransform(SocketName, RTS_World);
}

const FQuat& USceneComponent::RelativeQuat() const
{
    // Compared bit for bit: the quaternion is a function of the three angles' exact values.
    if (std::memcmp(&RelativeQuatOf, &RelativeRotation, sizeof(FRotator)) != 0)
    {
        RelativeQuatOf = RelativeRotation;
        RelativeQuatCache = RelativeRotation.Quaternion();
    }
    return RelativeQuatCache;
}

// Every change to a relative value, flag or parent must end here, or the world transform goes
// stale. The new value is stored before OnUpdateTransform and the children run, since both may
// read it.
void USceneComponent::UpdateComponentToWorld(ETeleportType Teleport)
{
    const FTransform Relative = GetRelativeTransform();
    if (USceneComponent* Parent = AttachParent.Get())
    {
        const FTransform ParentWorld = Parent->ParentTransformForChild(AttachSocketName);
        // The relative transform is applied first, then the parent's. With a parent at (100,0,0)
        // scaled by 2, a relative location of (10,0,0) lands at (120,0,0); with bAbsoluteLocation
        // it is put back to (10,0,0).
        FTransform World = Relative * ParentWorld;
        if (bAbsoluteLocation)
        {
            World.SetLocation(RelativeLocation);
        }
        if (bAbsoluteRotation)
        {
            World.SetRotation(RelativeQuat());
        }
        if (bAbsoluteScale)
        {
            World.SetScale3D(RelativeScale3D);
        }
        ComponentToWorld = World;
    }
    else
    {
        ComponentToWorld = Relative;
    }
    // One counter serves all watched components, and it rises on each recomputation, even one that
    // yields the same transform.
    WatchedMoves += bMovesWatched ? 1 : 0;
    OnUpdateTransform(Teleport);
    PropagateTransform(Teleport);
}

void USceneComponent::PropagateTransform(ETeleportType Teleport)
{
    for (const TObjectPtr<USceneComponent>& Child : AttachChildren)
    {
        if (USceneComponent* C = Child.Get())
        {
            C->UpdateComponentToWorld(Teleport);
        }
    }
}

void USceneComponent::SetRelativeLocation(const FVector& Location, bool, FHitResult*, ETeleportType Teleport)
{
    RelativeLocation = Location;
    UpdateComponentToWorld(Teleport);
}

void USceneComponent::SetRelativeRotation(const FRotator& Rotation, bool, FHitResult*, ETeleportType Teleport)
{
    RelativeRotation = Rotation;
    UpdateComponentToWorld(Teleport);
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& Location, const FRotator& Rotation, bool, FHitResult*, ETeleportType Teleport)
{
    RelativeLocation = Location;
    RelativeRotation = Rotation;
    UpdateComponentToWorld(Teleport);
}

void USceneComponent::SetRelativeScale3D(const FVector& Scale)
{
    RelativeScale3D = Scale;
    UpdateComponentToWorld();
}

void USceneComponent::SetRelativeTransform(const FTransform& Transform, bool, FHitResult*, ETeleportType Teleport)
{
    RelativeLocation = Transform.GetLocation();
    RelativeRotation = Transform.Rotator();
    RelativeScale3D = Transform.GetScale3D();
    UpdateComponentToWorld(Teleport);
}

void USceneComponent::AddRelativeLocation(const FVector& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    SetRelativeLocation(RelativeLocation + Delta, bSweep, OutHit, Teleport);
}

void USceneComponent::AddRelativeRotation(const FRotator& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    // Adds angle by angle, without composing rotations or wrapping: yaw 350 plus 20 is stored as
    // 370.
    SetRelativeRotation(FRotator(RelativeRotation.Pitch + Delta.Pitch, RelativeRotation.Yaw + Delta.Yaw, RelativeRotation.Roll + Delta.Roll), bSweep,
                        OutHit, Teleport);
}

void USceneComponent::AddLocalOffset(const FVector& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    // Delta is turned by the relative rotation into the parent's space, where RelativeLocation
    // lives. The component's own scale does not stretch it.
    SetRelativeLocation(RelativeLocation + RelativeRotation.RotateVector(Delta), bSweep, OutHit, Teleport);
}

void USceneComponent::AddLocalRotation(const FRotator& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    // Delta on the right turns about the component's own axes; AddWorldRotation puts it on the
    // left to turn about the world's.
    const FQuat NewQuat = RelativeRotation.Quaternion() * Delta.Quaternion();
    SetRelativeRotation(NewQuat.Rotator(), bSweep, OutHit, Teleport);
}

// Turns a world target into relative values. Under a parent at (100,0,0) without rotation or
// scale, a target of (130,0,0) is stored as (30,0,0). A part flagged absolute ignores the parent,
// so its world value is stored as it is.
void USceneComponent::SetWorldTransform(const FTransform& Transform, bool, FHitResult*, ETeleportType Teleport)
{
    FTransform Relative = Transform;
    if (USceneComponent* Parent = AttachParent.Get())
    {
        Relative = Transform.GetRelativeTransform(Parent->ParentTransformForChild(AttachSocketName));
    }
    RelativeLocation = bAbsoluteLocation ? Transform.GetLocation() : Relative.GetLocation();
    RelativeRotation = bAbsoluteRotation ? Transform.Rotator() : Relative.Rotator();
    RelativeScale3D = bAbsoluteScale ? Transform.GetScale3D() : Relative.GetScale3D();
    UpdateComponentToWorld(Teleport);
}

void USceneComponent::SetWorldLocation(const FVector& Location, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    // Starting from the current world transform keeps rotation and scale in the world while only
    // the location changes; the other world setters work the same way.
    FTransform World = ComponentToWorld;
    World.SetLocation(Location);
    SetWorldTransform(World, bSweep, OutHit, Teleport);
}

void USceneComponent::SetWorldRotation(const FRotator& Rotation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    SetWorldRotation(Rotation.Quaternion(), bSweep, OutHit, Teleport);
}

void USceneComponent::SetWorldRotation(const FQuat& Rotation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    FTransform World = ComponentToWorld;
    World.SetRotation(Rotation);
    SetWorldTransform(World, bSweep, OutHit, Teleport);
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& Location, const FRotator& Rotation, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    FTransform World = ComponentToWorld;
    World.SetLocation(Location);
    World.SetRotation(Rotation.Quaternion());
    SetWorldTransform(World, bSweep, OutHit, Teleport);
}

void USceneComponent::SetWorldScale3D(const FVector& Scale)
{
    FTransform World = ComponentToWorld;
    World.SetScale3D(Scale);
    SetWorldTransform(World);
}

void USceneComponent::AddWorldOffset(const FVector& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    SetWorldLocation(GetComponentLocation() + Delta, bSweep, OutHit, Teleport);
}

void USceneComponent::AddWorldRotation(const FRotator& Delta, bool bSweep, FHitResult* OutHit, ETeleportType Teleport)
{
    SetWorldRotation(Delta.Quaternion() * GetComponentQuat(), bSweep, OutHit, Teleport);
}

// The stored values are not converted, only read differently, so the component may jump: relative
// (10,0,0) under a parent at (100,0,0) moves from (110,0,0) to (10,0,0).
void USceneComponent::SetAbsolute(bool bNewAbsoluteLocation, bool bNewAbsoluteRotation, bool bNewAbsoluteScale)
{
    bAbsoluteLocation = bNewAbsoluteLocation;
    bAbsoluteRotation = bNewAbsoluteRotation;
    bAbsoluteScale = bNewAbsoluteScale;
    UpdateComponentToWorld();
}

void USceneComponent::AddSocket(FName SocketName, const FTransform& RelativeTransform)
{
    if (!SocketName.IsNone())
    {
        Sockets[SocketName] = RelativeTransform;
    }
}

bool USceneComponent::DoesSocketExist(FName SocketName) const
{
    return Sockets.count(SocketName) > 0;
}

FTransform USceneComponent::GetSocketTransform(FName SocketName, ERelativeTransformSpace Space) const
{
    auto It = SocketName.IsNone() ? Sockets.end() : Sockets.find(SocketName);
    // Identity stands in for an unknown socket, so world space then gives the component's own
    // transform and component space gives identity.
    const FTransform Local = It == Sockets.end() ? FTransform::Identity : It->second;
    switch (Space)
    {
    case RTS_Component:
    case RTS_ParentBoneSpace:
        return Local;
    case RTS_Actor:
    {
        const FTransform World = Local * ComponentToWorld;
        const AActor* Owner = GetOwner();
        // Without an owner there is no actor space to convert to, and the world transform is
        // returned.
        return Owner ? World.GetRelativeTransform(Owner->GetActorTransform()) : World;
    }
    case RTS_World:
    default:
        return Local * ComponentToWorld;
    }
}

TArray<FName> USceneComponent::GetAllSocketNames() const
{
    TArray<FName> Names;
    for (const auto& Pair : Sockets)
    {
        Names.push_back(Pair.first);
    }
    // Sorted so that the result does not depend on the map's iteration order.
    std::sort(Names.begin(), Names.end());
    return Names;
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
    if (bVisible != bNewVisibility)
    {
        bVisible = bNewVisibility;
        OnVisibilityChanged();
    }
    // Runs even if this component's flag was already right, because children can hold a different
    // value.
    if (bPropagateToChildren)
    {
        for (const TObjectPtr<USceneComponent>& Child : AttachChildren)
        {
            if (USceneComponent* C = Child.Get())
            {
                C->SetVisibility(bNewVisibility, true);
            }
        }
    }
}

// Separate from bVisible: clearing it does not show a component whose bVisible is false, as
// IsVisible needs both.
void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    if (bHiddenInGame != bNewHidden)
    {
        bHiddenInGame = bNewHidden;
        OnVisibilityChanged();
    }
    if (bPropagateToChildren)
    {
        for (const TObjectPtr<USceneComponent>& Child : AttachChildren)
        {
            if (USceneComponent* C = Child.Get())
            {
                C->SetHiddenInGame(bNewHidden, true);
            }
        }
    }
}
