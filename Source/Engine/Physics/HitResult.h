#pragma once
// FHitResult and FOverlapResult: what the world's traces, sweeps and overlaps report, naming the
// actor and component hit through safe handles (a destroyed one reads as null).

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Physics/CollisionTypes.h"

class AActor;
class UPrimitiveComponent;

struct FHitResult
{
    bool bBlockingHit = false;
    bool bStartPenetrating = false;
    /// 0..1 along the query (1 for no hit).
    float Time = 1.f;
    /// cm from TraceStart to Location.
    float Distance = 0.f;
    /// Where the query shape's centre was at the hit, cm.
    FVector Location = FVector::ZeroVector;
    /// The contact point on the surface hit, cm.
    FVector ImpactPoint = FVector::ZeroVector;
    FVector Normal = FVector::ZeroVector;
    FVector ImpactNormal = FVector::ZeroVector;
    FVector TraceStart = FVector::ZeroVector;
    FVector TraceEnd = FVector::ZeroVector;
    /// cm, with bStartPenetrating.
    float PenetrationDepth = 0.f;
    int32 FaceIndex = INDEX_NONE;
    FName BoneName;
    TWeakObjectPtr<AActor> HitActor;
    TWeakObjectPtr<UPrimitiveComponent> Component;
    /// The physics body hit (for the physics layer).
    FPhysicsBodyHandle Body;

    AActor* GetActor() const;
    UPrimitiveComponent* GetComponent() const;
    bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }
};

struct FOverlapResult
{
    TWeakObjectPtr<AActor> OverlapActor;
    TWeakObjectPtr<UPrimitiveComponent> Component;
    bool bBlockingHit = false;
    FPhysicsBodyHandle Body;

    AActor* GetActor() const;
    UPrimitiveComponent* GetComponent() const;
};
