#pragma once
// Small shared types of the world: net modes and roles, end-play reasons, tick groups,
// mobility, spawn parameters and attachment rules.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/EnumInfo.h"

#include <atomic>

class AActor;
class APawn;
struct FHitResult;

/// What this process is in a networked game.
enum ENetMode : uint8
{
    NM_Standalone,      ///< no networking
    NM_DedicatedServer, ///< a server without a local player
    NM_ListenServer,    ///< a server with a local player (the host)
    NM_Client,          ///< connected to a server
};

/// An actor's role on this machine.
enum ENetRole : uint8
{
    ROLE_None,
    ROLE_SimulatedProxy,  ///< a client's copy of someone else's actor
    ROLE_AutonomousProxy, ///< a client's copy of its own pawn or controller
    ROLE_Authority,       ///< this machine owns the actor's state
};

enum class EEndPlayReason : uint8
{
    Destroyed,        ///< the actor was destroyed
    LevelTransition,  ///< the world is torn down for travel to another map
    EndPlayInEditor,  ///< unused here; kept for code written against the engine's vocabulary
    RemovedFromWorld, ///< the actor's level was removed
    Quit,             ///< the game is exiting
};
ZENUM(EEndPlayReason, Destroyed, LevelTransition, EndPlayInEditor, RemovedFromWorld, Quit)

/// The phases of a frame, ticked in this order. Physics steps between StartPhysics and
/// EndPhysics; timers and tickable subsystems run after PostPhysics.
enum ETickingGroup : uint8
{
    TG_PrePhysics,
    TG_StartPhysics,
    TG_DuringPhysics,
    TG_EndPhysics,
    TG_PostPhysics,
    TG_PostUpdateWork,
    TG_NumGroups,
};

enum ELevelTick : uint8
{
    LEVELTICK_TimeOnly,
    LEVELTICK_ViewportsOnly,
    LEVELTICK_All,
    LEVELTICK_PauseTick,
};

namespace EComponentMobility
{
enum Type : uint8
{
    Static,
    Stationary,
    Movable,
};
}

enum class ETeleportType : uint8
{
    None,
    TeleportPhysics,
    ResetPhysics,
};

enum ERelativeTransformSpace : uint8
{
    RTS_World,
    RTS_Actor,
    RTS_Component,
    RTS_ParentBoneSpace,
};

/// What a spawn does when the new actor would overlap something. Without physics every spawn
/// succeeds where asked; the physics layer adjusts or refuses through UWorld's spawn check.
enum class ESpawnActorCollisionHandlingMethod : uint8
{
    Undefined,
    AlwaysSpawn,
    AdjustIfPossibleButAlwaysSpawn,
    AdjustIfPossibleButDontSpawnIfColliding,
    DontSpawnIfColliding,
};

/// Options of UWorld::SpawnActor.
struct FActorSpawnParameters
{
    /// Empty: a unique "ClassName_N".
    FName Name;
    AActor* Owner = nullptr;
    APawn* Instigator = nullptr;
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
    /// When true the actor is constructed but not finished: set its properties, then call
    /// FinishSpawning (construction script, then BeginPlay when the world plays).
    bool bDeferConstruction = false;
    bool bNoFail = false;
};

enum class EAttachmentRule : uint8
{
    KeepRelative, ///< the relative transform stays as it is
    KeepWorld,    ///< the world transform stays as it is
    SnapToTarget, ///< the relative transform becomes identity (location and rotation) or one (scale)
};

enum class EDetachmentRule : uint8
{
    KeepRelative,
    KeepWorld,
};

struct FAttachmentTransformRules
{
    EAttachmentRule LocationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule RotationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule ScaleRule = EAttachmentRule::KeepRelative;
    bool bWeldSimulatedBodies = false;

    FAttachmentTransformRules() = default;
    FAttachmentTransformRules(EAttachmentRule InRule, bool bInWeld) : LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bWeldSimulatedBodies(bInWeld) {}
    FAttachmentTransformRules(EAttachmentRule InLoc, EAttachmentRule InRot, EAttachmentRule InScale, bool bInWeld)
        : LocationRule(InLoc), RotationRule(InRot), ScaleRule(InScale), bWeldSimulatedBodies(bInWeld)
    {
    }

    static const FAttachmentTransformRules KeepRelativeTransform;
    static const FAttachmentTransformRules KeepWorldTransform;
    static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
    static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

struct FDetachmentTransformRules
{
    EDetachmentRule LocationRule = EDetachmentRule::KeepWorld;
    EDetachmentRule RotationRule = EDetachmentRule::KeepWorld;
    EDetachmentRule ScaleRule = EDetachmentRule::KeepWorld;
    bool bCallModify = true;

    FDetachmentTransformRules() = default;
    FDetachmentTransformRules(EDetachmentRule InRule, bool bInCallModify) : LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bCallModify(bInCallModify) {}

    static const FDetachmentTransformRules KeepRelativeTransform;
    static const FDetachmentTransformRules KeepWorldTransform;
};

/// Tick settings of an actor or component.
/// Which objects a world walks for ticks changes only when an actor or component comes or goes,
/// or when a "can ever tick" switch flips; every one of those bumps this count, so a world
/// gathers its list of tick candidates again only when the count moved.
struct FTickCandidates
{
    static uint64 Generation() { return Count.load(std::memory_order_relaxed); }
    static void Changed() { Count.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64> Count{1};
};

/// A tick's "can ever tick" switch: read and written like a bool, and every flip is counted.
class FTickSwitch
{
public:
    FTickSwitch(bool bInValue = false) : bValue(bInValue) {}
    FTickSwitch(const FTickSwitch& Other) : bValue(Other.bValue) {}
    FTickSwitch& operator=(bool bInValue)
    {
        if (bInValue != bValue)
        {
            bValue = bInValue;
            FTickCandidates::Changed();
        }
        return *this;
    }
    FTickSwitch& operator=(const FTickSwitch& Other) { return *this = Other.bValue; }
    operator bool() const { return bValue; }

private:
    bool bValue;
};

struct FTickFunction
{
    /// False: never ticks, whatever else is set. Set in constructors.
    FTickSwitch bCanEverTick = false;
    /// Whether ticking starts enabled once the owner begins play.
    bool bStartWithTickEnabled = true;
    /// Ticks while the game is paused.
    bool bTickEvenWhenPaused = false;
    ETickingGroup TickGroup = TG_PrePhysics;
    /// Seconds between ticks; 0 ticks every frame.
    float TickInterval = 0.f;

    bool IsTickFunctionEnabled() const { return bCanEverTick && bEnabled; }
    void SetTickFunctionEnable(bool bInEnabled) { bEnabled = bInEnabled; }

    // Engine state.
    bool bEnabled = true;
    float TimeUntilNextTick = 0.f;
    /// Seconds accumulated while waiting for an interval.
    float AccumulatedSeconds = 0.f;
};
struct FActorTickFunction : FTickFunction
{
};
struct FActorComponentTickFunction : FTickFunction
{
    FActorComponentTickFunction() { TickGroup = TG_DuringPhysics; }
};
