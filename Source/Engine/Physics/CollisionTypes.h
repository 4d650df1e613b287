#pragma once
// The small shared types of collision: channels, responses, shapes, the handles of the physics
// scene and the parameters of its queries. Plain values; safe to copy between threads. No Bullet
// here: the scene keeps its library behind PhysicsScene.cpp.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/MathTypes.h"
#include "Engine/Core/Name.h"

#include <array>

/// What a body is (its object type) and what a query travels along (its trace channel).
/// The first eight are the engine's; the game's own channels are GameTraceChannel1 onwards.
enum ECollisionChannel : uint8
{
    ECC_WorldStatic = 0,
    ECC_WorldDynamic,
    ECC_Pawn,
    ECC_Visibility,
    ECC_Camera,
    ECC_PhysicsBody,
    ECC_Vehicle,
    ECC_Destructible,
    ECC_EngineTraceChannel1,
    ECC_EngineTraceChannel2,
    ECC_EngineTraceChannel3,
    ECC_EngineTraceChannel4,
    ECC_EngineTraceChannel5,
    ECC_EngineTraceChannel6,
    ECC_GameTraceChannel1,
    ECC_GameTraceChannel2,
    ECC_GameTraceChannel3,
    ECC_GameTraceChannel4,
    ECC_GameTraceChannel5,
    ECC_GameTraceChannel6,
    ECC_GameTraceChannel7,
    ECC_GameTraceChannel8,
    ECC_GameTraceChannel9,
    ECC_GameTraceChannel10,
    ECC_GameTraceChannel11,
    ECC_GameTraceChannel12,
    ECC_GameTraceChannel13,
    ECC_GameTraceChannel14,
    ECC_GameTraceChannel15,
    ECC_GameTraceChannel16,
    ECC_GameTraceChannel17,
    ECC_GameTraceChannel18,
    ECC_MAX,
};

/// How a body answers a channel: not at all, as a touch (multi queries report it, nothing
/// stops), or as a block (queries stop there; two bodies that block each other collide).
enum ECollisionResponse : uint8
{
    ECR_Ignore = 0,
    ECR_Overlap,
    ECR_Block,
    ECR_MAX,
};

/// Whether a body takes part in queries, in the simulation, in both or in neither.
namespace ECollisionEnabled
{
enum Type : uint8
{
    NoCollision,
    QueryOnly,
    PhysicsOnly,
    QueryAndPhysics,
};
inline bool HasQuery(Type T) { return T == QueryOnly || T == QueryAndPhysics; }
inline bool HasPhysics(Type T) { return T == PhysicsOnly || T == QueryAndPhysics; }
} // namespace ECollisionEnabled

/// One response per channel. Default: Block on every channel.
struct FCollisionResponseContainer
{
    std::array<ECollisionResponse, ECC_MAX> Responses;

    FCollisionResponseContainer() { Responses.fill(ECR_Block); }
    explicit FCollisionResponseContainer(ECollisionResponse All) { Responses.fill(All); }

    void SetAllChannels(ECollisionResponse Response) { Responses.fill(Response); }
    void SetResponse(ECollisionChannel Channel, ECollisionResponse Response)
    {
        if (Channel < ECC_MAX)
        {
            Responses[Channel] = Response;
        }
    }
    ECollisionResponse GetResponse(ECollisionChannel Channel) const
    {
        return Channel < ECC_MAX ? Responses[Channel] : ECR_Ignore;
    }
    bool operator==(const FCollisionResponseContainer& Other) const { return Responses == Other.Responses; }
};

/// The collision settings of one body: whether it collides, what it is and how it answers.
struct FBodyCollisionSettings
{
    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer Responses;
};

/// The shape a sweep or overlap query carries. Centimetres; a capsule is upright along its
/// local Z with HalfHeight measured from the centre to the tip (so HalfHeight >= Radius).
struct FCollisionShape
{
    enum class EKind : uint8
    {
        Line,
        Sphere,
        Box,
        Capsule,
    };

    EKind Kind = EKind::Line;
    /// Box half-extents in cm (Kind Box).
    FVector HalfExtent = FVector::ZeroVector;
    /// Sphere and capsule radius in cm.
    double Radius = 0.0;
    /// Capsule half height in cm, centre to tip.
    double HalfHeight = 0.0;

    static FCollisionShape MakeSphere(double RadiusCm) { return {EKind::Sphere, FVector::ZeroVector, RadiusCm, RadiusCm}; }
    static FCollisionShape MakeBox(const FVector& HalfExtentCm) { return {EKind::Box, HalfExtentCm, 0.0, 0.0}; }
    static FCollisionShape MakeCapsule(double RadiusCm, double HalfHeightCm)
    {
        return {EKind::Capsule, FVector::ZeroVector, RadiusCm, HalfHeightCm < RadiusCm ? RadiusCm : HalfHeightCm};
    }
    bool IsLine() const { return Kind == EKind::Line; }
};

/// A body of a physics scene. A generation counter makes a handle of a destroyed body read as
/// invalid instead of reaching a new body in its slot.
struct FPhysicsBodyHandle
{
    uint32 Index = 0xFFFFFFFFu;
    uint32 Generation = 0;

    bool IsSet() const { return Index != 0xFFFFFFFFu; }
    bool operator==(const FPhysicsBodyHandle& O) const { return Index == O.Index && Generation == O.Generation; }
    bool operator!=(const FPhysicsBodyHandle& O) const { return !(*this == O); }
};

/// A constraint (joint) of a physics scene; same rules as FPhysicsBodyHandle.
struct FPhysicsConstraintHandle
{
    uint32 Index = 0xFFFFFFFFu;
    uint32 Generation = 0;

    bool IsSet() const { return Index != 0xFFFFFFFFu; }
    bool operator==(const FPhysicsConstraintHandle& O) const { return Index == O.Index && Generation == O.Generation; }
};

/// The owner a body reports in hits: the world layer stores its actor and component here so a
/// hit can name them. Opaque to the physics scene.
struct FPhysicsBodyOwner
{
    /// The owning actor's object (any stable id; 0 = none). Ignore lists compare these.
    uint64 ActorId = 0;
    /// The owning component's object (0 = none).
    uint64 ComponentId = 0;
    /// Free pointer for the world layer (for example the component); never dereferenced here.
    void* UserData = nullptr;
    /// The bone a body of a ragdoll stands for (queries report it); none for a one-body owner.
    FName BoneName;
};

/// One hit of a trace, sweep or overlap.
struct FPhysicsHit
{
    /// True for a block, false for a touch (overlap response) or a miss.
    bool bBlockingHit = false;
    /// The sweep began inside the body: Location is the start and Normal points away from it.
    bool bStartPenetrating = false;
    /// Where the trace or the swept shape's centre was at the hit, cm.
    FVector Location = FVector::ZeroVector;
    /// The contact point on the body's surface, cm.
    FVector ImpactPoint = FVector::ZeroVector;
    /// For a line the surface normal; for a swept shape the normal of the swept shape at
    /// the contact (pointing back along the sweep). Unit length.
    FVector Normal = FVector::ZeroVector;
    /// The body's surface normal at the contact. Unit length.
    FVector ImpactNormal = FVector::ZeroVector;
    /// Start and end of the query, cm.
    FVector TraceStart = FVector::ZeroVector;
    FVector TraceEnd = FVector::ZeroVector;
    /// Fraction 0..1 along the query at the hit (1 when nothing was hit).
    double Time = 1.0;
    /// Distance from TraceStart to Location, cm.
    double Distance = 0.0;
    /// How deep the shape started inside the body, cm (only with bStartPenetrating).
    double PenetrationDepth = 0.0;
    FPhysicsBodyHandle Body;
    FPhysicsBodyOwner Owner;
    /// Bone of a skeletal body; NAME_None otherwise.
    FName BoneName;
    /// Triangle index of a mesh hit, or INDEX_NONE.
    int32 FaceIndex = INDEX_NONE;
};

/// What a query looks for by channel: the bodies whose response to TraceChannel is not Ignore.
/// Optional: the querying shape's own responses (a component sweep) narrow it further.
struct FCollisionQueryParams
{
    /// Names the query in logs and statistics (for example "ZorvFollowCam").
    FName TraceTag;
    /// Against triangle meshes and simple shapes alike; kept for callers written for engines
    /// where a body has separate simple and complex collision (ours has one shape a body).
    bool bTraceComplex = false;
    /// Also report the body the sweep starts inside (default). Off: such bodies are skipped.
    bool bFindInitialOverlaps = true;
    /// Bodies of these owners are never hit (ActorId of FPhysicsBodyOwner).
    TArray<uint64> IgnoredActors;
    /// Bodies of these components are never hit (ComponentId of FPhysicsBodyOwner).
    TArray<uint64> IgnoredComponents;
    /// These bodies are never hit.
    TArray<FPhysicsBodyHandle> IgnoredBodies;

    FCollisionQueryParams() = default;
    explicit FCollisionQueryParams(FName InTag, bool bInTraceComplex = false, uint64 IgnoreActorId = 0)
        : TraceTag(InTag), bTraceComplex(bInTraceComplex)
    {
        if (IgnoreActorId != 0)
        {
            IgnoredActors.push_back(IgnoreActorId);
        }
    }
    void AddIgnoredActor(uint64 ActorId) { IgnoredActors.push_back(ActorId); }
    void AddIgnoredComponent(uint64 ComponentId) { IgnoredComponents.push_back(ComponentId); }
    void AddIgnoredBody(FPhysicsBodyHandle Body) { IgnoredBodies.push_back(Body); }
};

/// The querying shape's own responses: a body is only hit where both sides respond. Default:
/// Block on every channel, which leaves the query channel alone to decide.
struct FCollisionResponseParams
{
    FCollisionResponseContainer CollisionResponse;
};

/// What a query by object type looks for: any body whose object type is in the set.
struct FCollisionObjectQueryParams
{
    uint32 ObjectTypesToQuery = 0;

    FCollisionObjectQueryParams() = default;
    explicit FCollisionObjectQueryParams(ECollisionChannel Channel) { AddObjectTypesToQuery(Channel); }
    void AddObjectTypesToQuery(ECollisionChannel Channel) { ObjectTypesToQuery |= 1u << Channel; }
    void RemoveObjectTypesToQuery(ECollisionChannel Channel) { ObjectTypesToQuery &= ~(1u << Channel); }
    bool Contains(ECollisionChannel Channel) const { return (ObjectTypesToQuery >> Channel) & 1u; }
    bool IsValid() const { return ObjectTypesToQuery != 0; }

    /// WorldStatic and WorldDynamic.
    static FCollisionObjectQueryParams AllStaticObjects();
    /// WorldDynamic, Pawn, PhysicsBody, Vehicle and Destructible.
    static FCollisionObjectQueryParams AllDynamicObjects();
    /// Every object type.
    static FCollisionObjectQueryParams AllObjects();
};

inline FCollisionObjectQueryParams FCollisionObjectQueryParams::AllStaticObjects()
{
    FCollisionObjectQueryParams P;
    P.AddObjectTypesToQuery(ECC_WorldStatic);
    P.AddObjectTypesToQuery(ECC_WorldDynamic);
    return P;
}
inline FCollisionObjectQueryParams FCollisionObjectQueryParams::AllDynamicObjects()
{
    FCollisionObjectQueryParams P;
    for (ECollisionChannel C : {ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody, ECC_Vehicle, ECC_Destructible})
    {
        P.AddObjectTypesToQuery(C);
    }
    return P;
}
inline FCollisionObjectQueryParams FCollisionObjectQueryParams::AllObjects()
{
    FCollisionObjectQueryParams P;
    P.ObjectTypesToQuery = 0xFFFFFFFFu;
    return P;
}
