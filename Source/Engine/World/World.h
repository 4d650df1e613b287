#pragma once
// UWorld: one loaded map with its actors. It spawns and destroys actors, ticks them by tick
// group every frame (pre-physics, start-physics, [physics step], during-physics, end-physics,
// post-physics, then timers and tickable world subsystems, then post-update work), keeps
// world time (stopped while paused) and real time, owns its timers and world subsystems, and
// knows its net mode. Actors marked for destruction are freed at the end of the frame.
// Game thread only.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/World/Actor.h"
#include "Engine/World/Subsystem.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/URL.h"

#include <unordered_map>

class AGameModeBase;
struct FCollisionQueryParams;
struct FCollisionResponseParams;
struct FCollisionObjectQueryParams;
struct FCollisionShape;
struct FOverlapResult;
enum ECollisionChannel : uint8;
class AGameStateBase;
class APlayerController;
class UGameInstance;
class UWorldSubsystem;

/// Hooks through which the optional layers (physics, net) join a world's frame. Each may be
/// left unset.
struct FWorldHooks
{
    /// Steps physics by DeltaSeconds, between the start- and end-physics tick groups.
    TFunction<void(UWorld*, float)> PhysicsStep;
    /// Decides a spawn's overlap handling: may move SpawnTransform; false refuses the spawn.
    TFunction<bool(UWorld*, AActor*, ESpawnActorCollisionHandlingMethod, FTransform&)> SpawnCollisionCheck;
    /// The net layer hears spawns, destructions and ForceNetUpdate requests.
    TFunction<void(AActor*)> OnActorSpawned;
    TFunction<void(AActor*)> OnActorDestroyed;
    TFunction<void(AActor*)> OnForceNetUpdate;
    /// The actor's dormancy changed (bFlush false) or it asks to be sent once more (true).
    TFunction<void(AActor*, bool bFlush)> OnNetDormancyChanged;
    /// Runs after all tick groups (the net layer sends here).
    TFunction<void(UWorld*, float)> PostTick;
    /// The host gives a remote player's controller a HUD: the net layer carries the class to
    /// that player's own machine, which makes the HUD there.
    TFunction<void(APlayerController*, UClass*)> SendClientSetHUD;
};

/// Process-wide world notifications. Game thread only.
class FWorldDelegates
{
public:
    /// A world was created and its subsystems initialised.
    static TMulticastDelegate<void(UWorld*)> OnPostWorldInitialization;
    /// A world is being torn down (after its actors ended play): bSessionEnded is true when the
    /// engine is exiting.
    static TMulticastDelegate<void(UWorld*, bool, bool)> OnWorldCleanup;
    /// A world is about to end play.
    static TMulticastDelegate<void(UWorld*)> OnWorldBeginTearDown;
};

class UWorld : public UObject
{
    ZCLASS(UWorld, UObject, Engine)
public:
    UWorld();

    /// Creates an empty world named after MapName ("L_Site") with its subsystems, for a
    /// game instance (may be null in tests). The engine's map loader then fills it.
    static UWorld* CreateWorld(UGameInstance* GameInstance, FName MapName, ENetMode NetMode = NM_Standalone);

    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    // --- Spawning and destruction ---
    /// Spawns an actor of Class at Transform (identity when null). Null (with a log line) when
    /// the class is no actor class or the spawn is refused.
    AActor* SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& Params = FActorSpawnParameters());
    template <typename T> T* SpawnActor(UClass* Class = nullptr, const FActorSpawnParameters& Params = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), nullptr, Params));
    }
    template <typename T> T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& Params = FActorSpawnParameters())
    {
        const FTransform Transform(Rotation, Location);
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }
    template <typename T> T* SpawnActor(const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& Params = FActorSpawnParameters())
    {
        return SpawnActor<T>(T::StaticClass(), Location, Rotation, Params);
    }
    template <typename T> T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& Params = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }
    /// Constructs without finishing: set properties, then call FinishSpawning(Transform).
    template <typename T>
    T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr, APawn* Instigator = nullptr,
                          ESpawnActorCollisionHandlingMethod Handling = ESpawnActorCollisionHandlingMethod::Undefined)
    {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        Params.Instigator = Instigator;
        Params.SpawnCollisionHandlingOverride = Handling;
        Params.bDeferConstruction = true;
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }
    /// Ends the actor's play and marks it for destruction (AActor::Destroy calls this).
    bool DestroyActor(AActor* Actor, bool bNetForce = false);

    /// Every actor, in spawn order, including those being destroyed this frame; prefer
    /// TActorIterator (EngineUtils.h), which skips them.
    const TArray<AActor*>& GetActors() const { return Actors; }
    int32 GetActorCount() const { return static_cast<int32>(Actors.size()); }
    /// Grows whenever an actor joins or leaves GetActors(): a place in the list, or a list
    /// of places, taken at one version stands for the same actors while it lasts.
    uint64 GetActorListVersion() const { return ActorListVersion; }
    /// The places in GetActors() of the actors of Class (or derived), in spawn order, as of
    /// the current GetActorListVersion() (those being destroyed included). TActorIterator walks
    /// these instead of every actor; the list is made again only after the actors changed.
    const TArray<uint32>& GetActorPlacesOf(const UClass* Class) const;

    // --- Frame ---
    /// Advances the world by DeltaSeconds (seconds of real time; world time stands still
    /// while paused) and frees what was destroyed.
    void Tick(ELevelTick TickType, float DeltaSeconds);
    /// Frees the actors and objects marked for destruction (end of frame).
    void CleanupDestroyedActors();

    // --- Time ---
    /// Seconds of game time since the world began play (stops while paused).
    double GetTimeSeconds() const { return TimeSeconds; }
    /// Seconds since the world was created, paused or not.
    double GetRealTimeSeconds() const { return RealTimeSeconds; }
    double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
    double GetAudioTimeSeconds() const { return TimeSeconds; }
    /// The last frame's game-time step (0 while paused).
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    bool IsPaused() const { return bPaused; }
    /// Pauses game time, timers and every tick except those that tick when paused.
    void SetPaused(bool bInPaused) { bPaused = bInPaused; }
    uint64 GetFrameCount() const { return FrameCount; }

    FTimerManager& GetTimerManager() { return TimerManager; }
    const FTimerManager& GetTimerManager() const { return TimerManager; }

    // --- Play ---
    /// Begins play: the game mode's StartPlay when there is one, else every actor's BeginPlay.
    void BeginPlay();
    /// Called by the game state (or BeginPlay) to run every actor's BeginPlay.
    void NotifyBeginPlay();
    bool HasBegunPlay() const { return bBegunPlay; }
    /// Ends play of every actor with Reason, deinitialises the subsystems and marks the world
    /// (with everything in it) for destruction. The engine calls it on travel and exit.
    void EndWorld(EEndPlayReason Reason, bool bSessionEnded);
    bool IsTearingDown() const { return bTearingDown; }

    // --- Net ---
    ENetMode GetNetMode() const { return NetMode; }
    void SetNetMode(ENetMode InNetMode) { NetMode = InNetMode; }
    bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }
    bool IsServer() const { return NetMode != NM_Client; }

    // --- Framework ---
    UGameInstance* GetGameInstance() const { return OwningGameInstance.Get(); }
    template <typename T> T* GetGameInstance() const { return Cast<T>(GetGameInstance()); }
    AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode.Get(); }
    template <typename T> T* GetAuthGameMode() const { return Cast<T>(GetAuthGameMode()); }
    AGameStateBase* GetGameState() const { return GameState.Get(); }
    template <typename T> T* GetGameState() const { return Cast<T>(GetGameState()); }
    void SetGameMode(AGameModeBase* InGameMode);
    void SetGameState(AGameStateBase* InGameState);
    /// Player controllers in the order they were made; the first is the local player's.
    const TArray<TObjectPtr<APlayerController>>& GetPlayerControllers() const { return PlayerControllers; }
    APlayerController* GetFirstPlayerController() const;
    template <typename T> T* GetFirstPlayerController() const { return Cast<T>(GetFirstPlayerController()); }
    int32 GetNumPlayerControllers() const;
    void AddController(APlayerController* Controller);
    void RemoveController(APlayerController* Controller);

    // --- Subsystems ---
    template <typename T> T* GetSubsystem() const { return Cast<T>(Subsystems.GetSubsystem(T::StaticClass())); }
    USubsystem* GetSubsystemBase(const UClass* Class) const { return Subsystems.GetSubsystem(Class); }

    // --- Map ---
    /// Short map name ("L_Site").
    FString GetMapName() const { return MapName.ToString(); }
    /// The URL the map was opened with.
    const FURL& GetURL() const { return URL; }
    void SetURL(const FURL& InURL) { URL = InURL; }
    /// Asks the engine for travel to URL at the end of this frame; absolute travel replaces
    /// the world and keeps the game instance. Returns false when no engine runs this world.
    bool ServerTravel(const FString& InURL, bool bAbsolute = true);

    FWorldHooks Hooks;

    // --- Collision queries: answered by the physics layer (Engine/Physics); without it they
    // find nothing. Types from Engine/Physics/CollisionTypes.h and HitResult.h. ---
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel) const;
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params) const;
    bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                  const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const;
    bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                 const FCollisionQueryParams& Params) const;
    bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                     const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params) const;
    bool LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                    const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params) const;
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                              const FCollisionShape& Shape, const FCollisionQueryParams& Params) const;
    bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                             ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params) const;
    bool SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
                                 const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                 const FCollisionQueryParams& Params) const;
    bool OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                               const FCollisionShape& Shape, const FCollisionQueryParams& Params) const;
    bool OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                  const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                  const FCollisionQueryParams& Params) const;
    bool OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                                      const FCollisionQueryParams& Params) const;
    bool OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                                 const FCollisionQueryParams& Params) const;

    // Engine use.
    void AddActorInternal(AActor* Actor);

private:
    struct FTickEntry
    {
        AActor* Actor = nullptr;
        UActorComponent* Component = nullptr; ///< null: the actor's own tick
    };
    void GatherTicks();
    void RunTickGroup(ETickingGroup Group, float DeltaSeconds, ELevelTick TickType);
    void TickSubsystems(float DeltaSeconds);

    TArray<AActor*> Actors;
    uint64 ActorListVersion = 1;
    struct FClassPlaces
    {
        uint64 Version = 0;
        TArray<uint32> Places;
    };
    mutable std::unordered_map<const UClass*, FClassPlaces> ActorPlacesByClass;
    TArray<FTickEntry> TickBuckets[TG_NumGroups];
    /// Every actor and component that can ever tick, in tick order, as of TickCandidatesGeneration.
    TArray<FTickEntry> TickCandidates;
    uint64 TickCandidatesGeneration = 0;
    TArray<TObjectPtr<APlayerController>> PlayerControllers;
    TObjectPtr<UGameInstance> OwningGameInstance;
    TObjectPtr<AGameModeBase> AuthorityGameMode;
    TObjectPtr<AGameStateBase> GameState;
    FSubsystemCollectionBase Subsystems;
    FTimerManager TimerManager;
    FName MapName;
    FURL URL;
    ENetMode NetMode = NM_Standalone;
    double TimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    double UnpausedTimeSeconds = 0.0;
    float DeltaTimeSeconds = 0.f;
    uint64 FrameCount = 0;
    bool bPaused = false;
    bool bBegunPlay = false;
    bool bTearingDown = false;
    bool bHasPendingKills = false;
};
