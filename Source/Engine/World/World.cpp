/*
 * Runs a world from creation to teardown: it spawns and destroys actors, ticks them in groups and
 * starts and ends play. Tick gathers the frame's work into buckets, runs the groups around the
 * physics step, then timers and subsystems, and removes destroyed actors last. Destruction is
 * therefore in two stages, a flag set at once and removal at the end of the frame. Changes to the
 * actor list raise ActorListVersion and notify FTickCandidates, which keeps the cached class
 * places and tick candidates in step with it.
 */
#include "Engine/World/World.h"

#include "Engine/Core/Log.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/WorldSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogWorld, Log, All)

ZCLASS_IMPL(UWorld)

TMulticastDelegate<void(UWorld*)> FWorldDelegates::OnPostWorldInitialization;
TMulticastDelegate<void(UWorld*, bool, bool)> FWorldDelegates::OnWorldCleanup;
TMulticastDelegate<void(UWorld*)> FWorldDelegates::OnWorldBeginTearDown;

UWorld::UWorld()
{
}

UWorld* UWorld::CreateWorld(UGameInstance* GameInstance, FName MapName, ENetMode NetMode)
{
    UWorld* World = NewObject<UWorld>(GameInstance, nullptr, MapName.IsNone() ? FName("Untitled") : MapName);
    World->MapName = MapName.IsNone() ? FName("Untitled") : MapName;
    World->OwningGameInstance = GameInstance;
    World->NetMode = NetMode;
    // Name, game instance and net mode are set before this, so subsystems can read them in
    // Initialize. Listeners of the broadcast below in turn find the subsystems in place.
    World->Subsystems.Initialize(World, UWorldSubsystem::StaticClass());
    FWorldDelegates::OnPostWorldInitialization.Broadcast(World);
    return World;
}

// Checks the request, constructs the actor, asks the collision hook, then lists, places and
// registers it before construction is finished. Returns null when any check refuses or when the
// actor was destroyed along the way. With bDeferConstruction the caller gets the actor with
// bDeferredSpawnPending set and has to call FinishSpawning itself.
AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& Params)
{
    if (!Class || !Class->IsChildOf(AActor::StaticClass()))
    {
        UE_LOG(LogWorld, Warning, "SpawnActor: %s is not an actor class.", Class ? Class->GetPathName().c_str() : "null");
        return nullptr;
    }
    if (!Class->CanInstantiate())
    {
        UE_LOG(LogWorld, Warning, "SpawnActor: class %s is abstract.", Class->GetPathName().c_str());
        return nullptr;
    }
    if (bTearingDown)
    {
        UE_LOG(LogWorld, Warning, "SpawnActor: %s refused, world %s is being torn down.", Class->GetName().c_str(), GetMapName().c_str());
        return nullptr;
    }
    AActor* Actor = static_cast<AActor*>(NewObjectOfClass(this, Class, Params.Name));
    if (!Actor)
    {
        return nullptr;
    }
    FTransform SpawnTransform = Transform ? *Transform : FTransform::Identity;
    ESpawnActorCollisionHandlingMethod Handling = Params.SpawnCollisionHandlingOverride;
    // The caller's override comes first; the actor's own setting is used when none is given.
    if (Handling == ESpawnActorCollisionHandlingMethod::Undefined)
    {
        Handling = Actor->SpawnCollisionHandlingMethod;
    }
    // The check needs a constructed actor, so a refusal has to discard one. It was not yet added
    // to Actors, so flagging it and marking it as garbage is enough.
    if (Hooks.SpawnCollisionCheck && !Hooks.SpawnCollisionCheck(this, Actor, Handling, SpawnTransform))
    {
        UE_LOG(LogWorld, Log, "SpawnActor: %s not spawned, its place is blocked.", Class->GetName().c_str());
        Actor->bActorIsBeingDestroyed = true;
        Actor->MarkAsGarbage();
        return nullptr;
    }
    if (Params.Owner)
    {
        Actor->SetOwner(Params.Owner);
    }
    Actor->SetInstigator(Params.Instigator);
    Actor->Role = ROLE_Authority;
    Actor->RemoteRole = Actor->bReplicates ? ROLE_SimulatedProxy : ROLE_None;
    AddActorInternal(Actor);
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        // Placed before registration, so that components register at the spawn location and not
        // where construction left them.
        Root->SetWorldTransform(SpawnTransform);
    }
    Actor->RegisterAllComponents();
    // The root is fetched and placed again, so the actor still ends up at SpawnTransform if
    // registration changed either.
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        Root->SetWorldTransform(SpawnTransform);
    }
    Actor->PostActorCreated();
    Actor->bDeferredSpawnPending = true;
    if (Hooks.OnActorSpawned)
    {
        Hooks.OnActorSpawned(Actor);
    }
    if (!Params.bDeferConstruction)
    {
        Actor->FinishSpawning(SpawnTransform, true);
    }
    // Hooks and FinishSpawning can run code that destroys the actor; callers then get null instead
    // of a dying actor.
    return Actor->IsActorBeingDestroyed() ? nullptr : Actor;
}

void UWorld::AddActorInternal(AActor* Actor)
{
    Actors.push_back(Actor);
    // Any change to Actors must raise this number, or GetActorPlacesOf goes on serving indices
    // into the old list.
    ++ActorListVersion;
    FTickCandidates::Changed();
}

// Returns the indices in Actors of the instances of Class, derived ones included, in ascending
// order. The list is cached per class and rebuilt on the first call after ActorListVersion
// changes, so the returned reference should not be kept across a spawn or cleanup. Actors
// destroyed this frame are still listed until CleanupDestroyedActors runs.
const TArray<uint32>& UWorld::GetActorPlacesOf(const UClass* Class) const
{
    FClassPlaces& Known = ActorPlacesByClass[Class];
    if (Known.Version != ActorListVersion)
    {
        Known.Places.clear();
        for (size_t I = 0; I < Actors.size(); ++I)
        {
            if (Actors[I] && Actors[I]->IsA(Class))
            {
                Known.Places.push_back(uint32(I));
            }
        }
        Known.Version = ActorListVersion;
    }
    return Known.Places;
}

bool UWorld::DestroyActor(AActor* Actor, bool)
{
    if (!Actor || Actor->GetWorld() != this)
    {
        return false;
    }
    // EndPlay or Destroyed may call this again for the same actor; the flag set below makes that
    // nested call a harmless success.
    if (Actor->IsActorBeingDestroyed())
    {
        return true;
    }
    Actor->bActorIsBeingDestroyed = true;
    Actor->RouteEndPlay(EEndPlayReason::Destroyed);
    Actor->Destroyed();
    if (Hooks.OnActorDestroyed)
    {
        Hooks.OnActorDestroyed(Actor);
    }
    // Children attached to the actor stay in the world where they are.
    TArray<AActor*> Attached;
    // Collected into a local array first, because detaching changes the attachments being walked.
    Actor->GetAttachedActors(Attached);
    for (AActor* Child : Attached)
    {
        Child->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
    }
    if (APlayerController* Controller = Cast<APlayerController>(Actor))
    {
        RemoveController(Controller);
    }
    Actor->MarkAsGarbage();
    // The actor keeps its place in Actors until the end of the frame, so index loops and cached
    // places stay correct in the meantime.
    bHasPendingKills = true;
    return true;
}

// Tick calls this last, after the groups that walk raw actor and component pointers have finished.
void UWorld::CleanupDestroyedActors()
{
    if (bHasPendingKills)
    {
        std::erase_if(Actors, [](AActor* Actor) { return Actor->IsGarbage(); });
        ++ActorListVersion;
        bHasPendingKills = false;
        FTickCandidates::Changed();
    }
    // Purges even without pending kills: a spawn refused by the collision hook leaves garbage but
    // does not set bHasPendingKills.
    FObjectTable::Get().PurgeGarbage();
}

namespace
{
// True when a tick with this interval is due now; Step becomes the time since its last tick.
bool ConsumeInterval(FTickFunction& Tick, float DeltaSeconds, float& Step)
{
    // Without an interval the step is simply the frame time.
    Step = DeltaSeconds;
    if (Tick.TickInterval <= 0.f)
    {
        return true;
    }
    Tick.AccumulatedSeconds += DeltaSeconds;
    Tick.TimeUntilNextTick -= DeltaSeconds;
    if (Tick.TimeUntilNextTick > 0.f)
    {
        return false;
    }
    // With an interval of 0.1, 0.1 left and frames of 0.04, the rest falls to 0.06, 0.02 and
    // -0.02. The third frame ticks with a Step of 0.12, and the next wait is 0.08, which keeps the
    // average rate.
    Step = Tick.AccumulatedSeconds;
    Tick.AccumulatedSeconds = 0.f;
    Tick.TimeUntilNextTick += Tick.TickInterval;
    // A frame longer than the interval gives one tick, not several. With an interval of 0.1, 0.1
    // left and a frame of 0.5, the rest would be -0.3, so it restarts at 0.1 and Step carries the
    // whole 0.5.
    if (Tick.TimeUntilNextTick <= 0.f)
    {
        Tick.TimeUntilNextTick = Tick.TickInterval;
    }
    return true;
}
} // namespace

void UWorld::GatherTicks()
{
    // One pass sorts the frame's ticks into their groups: actors in spawn order, each followed
    // by its components. Actors spawned during the frame tick from the next frame on. Most
    // components never tick, so the walk goes over the ones that can, listed again only when
    // an actor or component came or went or a "can ever tick" switch flipped.
    if (TickCandidatesGeneration != FTickCandidates::Generation())
    {
        TickCandidatesGeneration = FTickCandidates::Generation();
        TickCandidates.clear();
        for (AActor* Actor : Actors)
        {
            if (Actor->PrimaryActorTick.bCanEverTick)
            {
                TickCandidates.push_back(FTickEntry{Actor, nullptr});
            }
            for (UActorComponent* Component : Actor->GetComponents())
            {
                if (Component->PrimaryComponentTick.bCanEverTick)
                {
                    TickCandidates.push_back(FTickEntry{Actor, Component});
                }
            }
        }
    }
    // Buckets are refilled each frame even when the candidates are unchanged, since enabling,
    // pausing, begun play and tick group can change without a new generation.
    for (TArray<FTickEntry>& Bucket : TickBuckets)
    {
        Bucket.clear();
    }
    for (const FTickEntry& Entry : TickCandidates)
    {
        AActor* Actor = Entry.Actor;
        if (Actor->IsActorBeingDestroyed() || !Actor->HasActorBegunPlay())
        {
            continue;
        }
        if (!Entry.Component)
        {
            const FActorTickFunction& Tick = Actor->PrimaryActorTick;
            // The group indexes TickBuckets directly, so a value outside the range must be turned
            // away here.
            if (Tick.IsTickFunctionEnabled() && (!bPaused || Tick.bTickEvenWhenPaused) && Tick.TickGroup < TG_NumGroups)
            {
                TickBuckets[Tick.TickGroup].push_back(Entry);
            }
            continue;
        }
        UActorComponent* Component = Entry.Component;
        const FActorComponentTickFunction& CTick = Component->PrimaryComponentTick;
        if (CTick.IsTickFunctionEnabled() && Component->HasBegunPlay() && !Component->IsGarbage() && (!bPaused || CTick.bTickEvenWhenPaused) &&
            CTick.TickGroup < TG_NumGroups)
        {
            TickBuckets[CTick.TickGroup].push_back(Entry);
        }
    }
}

void UWorld::RunTickGroup(ETickingGroup Group, float DeltaSeconds, ELevelTick TickType)
{
    const TArray<FTickEntry>& Bucket = TickBuckets[Group];
    for (size_t I = 0; I < Bucket.size(); ++I)
    {
        // State is checked again because earlier ticks in the same frame may have changed it since
        // GatherTicks. ConsumeInterval comes last in the conditions below: it advances the
        // countdown, which must not happen for a tick that is switched off.
        const FTickEntry Entry = Bucket[I];
        // Anything destroyed or switched off earlier in the frame no longer ticks.
        if (Entry.Actor->IsActorBeingDestroyed())
        {
            continue;
        }
        float Step = DeltaSeconds;
        if (Entry.Component)
        {
            UActorComponent* Component = Entry.Component;
            if (Component->IsGarbage() || !Component->IsComponentTickEnabled() ||
                !ConsumeInterval(Component->PrimaryComponentTick, DeltaSeconds, Step))
            {
                continue;
            }
            Component->TickComponent(Step, TickType, &Component->PrimaryComponentTick);
        }
        else
        {
            AActor* Actor = Entry.Actor;
            if (!Actor->IsActorTickEnabled() || !ConsumeInterval(Actor->PrimaryActorTick, DeltaSeconds, Step))
            {
                continue;
            }
            Actor->TickActor(Step, TickType, Actor->PrimaryActorTick);
        }
    }
}

void UWorld::TickSubsystems(float DeltaSeconds)
{
    // Works on a copy, so a subsystem that changes the collection during its tick cannot
    // invalidate the loop.
    const TArray<TObjectPtr<USubsystem>> All = Subsystems.GetAll();
    for (const TObjectPtr<USubsystem>& Subsystem : All)
    {
        UTickableWorldSubsystem* Tickable = Cast<UTickableWorldSubsystem>(Subsystem.Get());
        if (Tickable && Tickable->IsTickable() && (!bPaused || Tickable->IsTickableWhenPaused()))
        {
            Tickable->Tick(DeltaSeconds);
        }
    }
}

// Advances the clocks and runs one frame. While paused, RealTimeSeconds and FrameCount still
// advance, but TimeSeconds stands still, DeltaTimeSeconds is 0, and physics and timers are
// skipped. Tick functions and subsystems that allow it still run.
void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
    if (bTearingDown)
    {
        return;
    }
    ++FrameCount;
    RealTimeSeconds += DeltaSeconds;
    DeltaTimeSeconds = bPaused ? 0.f : DeltaSeconds;
    if (!bPaused)
    {
        TimeSeconds += DeltaSeconds;
        UnpausedTimeSeconds += DeltaSeconds;
    }
    // Ticks that run while paused get the real frame time.
    const float GroupDelta = DeltaSeconds;
    const ELevelTick EffectiveTick = bPaused ? LEVELTICK_PauseTick : TickType;

    // Must come after the clocks are updated and before the first group, since RunTickGroup only
    // reads the buckets filled here.
    GatherTicks();
    RunTickGroup(TG_PrePhysics, GroupDelta, EffectiveTick);
    RunTickGroup(TG_StartPhysics, GroupDelta, EffectiveTick);
    if (Hooks.PhysicsStep && !bPaused)
    {
        Hooks.PhysicsStep(this, DeltaSeconds);
    }
    RunTickGroup(TG_DuringPhysics, GroupDelta, EffectiveTick);
    RunTickGroup(TG_EndPhysics, GroupDelta, EffectiveTick);
    RunTickGroup(TG_PostPhysics, GroupDelta, EffectiveTick);
    if (!bPaused)
    {
        // Timers follow TimeSeconds, which excludes paused time, so a pause delays them by its own
        // length.
        TimerManager.Tick(TimeSeconds);
    }
    TickSubsystems(DeltaSeconds);
    RunTickGroup(TG_PostUpdateWork, GroupDelta, EffectiveTick);
    if (Hooks.PostTick)
    {
        Hooks.PostTick(this, DeltaSeconds);
    }
    CleanupDestroyedActors();
}

void UWorld::BeginPlay()
{
    if (bBegunPlay)
    {
        return;
    }
    if (AGameModeBase* GameMode = AuthorityGameMode.Get())
    {
        GameMode->StartPlay();
    }
    // Without a game mode (or one whose StartPlay skipped the base) play still begins.
    NotifyBeginPlay();
}

void UWorld::NotifyBeginPlay()
{
    if (bBegunPlay)
    {
        return;
    }
    // Set before the loop, so a nested call made from an actor's BeginPlay does not start the
    // round again.
    bBegunPlay = true;
    // An index loop, because BeginPlay may spawn and so grow Actors; actors added meanwhile are
    // reached as well. Subsystems are told only after the actors have begun play.
    for (size_t I = 0; I < Actors.size(); ++I)
    {
        Actors[I]->DispatchBeginPlay();
    }
    const TArray<TObjectPtr<USubsystem>> All = Subsystems.GetAll();
    for (const TObjectPtr<USubsystem>& Subsystem : All)
    {
        if (UWorldSubsystem* WorldSubsystem = Cast<UWorldSubsystem>(Subsystem.Get()))
        {
            WorldSubsystem->OnWorldBeginPlay(*this);
        }
    }
}

// Ends play for the remaining actors, then drops timers, subsystems and the lists, and marks the
// world as garbage. A second call does nothing.
void UWorld::EndWorld(EEndPlayReason Reason, bool bSessionEnded)
{
    if (bTearingDown)
    {
        return;
    }
    FWorldDelegates::OnWorldBeginTearDown.Broadcast(this);
    // Set after the broadcast, so its listeners still see a working world. From here on SpawnActor
    // refuses and Tick returns at once.
    bTearingDown = true;
    // Index loop: EndPlay may spawn or destroy; nothing spawns once tearing down.
    for (size_t I = 0; I < Actors.size(); ++I)
    {
        AActor* Actor = Actors[I];
        if (!Actor->IsActorBeingDestroyed())
        {
            // Actors destroyed earlier already had their EndPlay. Setting the flag first also
            // makes a DestroyActor call from inside EndPlay return early, so EndPlay is not routed
            // twice.
            Actor->bActorIsBeingDestroyed = true;
            Actor->RouteEndPlay(Reason);
        }
    }
    TimerManager.Reset();
    Subsystems.Deinitialize();
    // Listeners still find the actor list filled, but timers and subsystems are already gone.
    FWorldDelegates::OnWorldCleanup.Broadcast(this, bSessionEnded, true);
    Actors.clear();
    // Without this, GetActorPlacesOf could return places that no longer exist in the emptied list.
    ++ActorListVersion;
    TickCandidates.clear();
    FTickCandidates::Changed();
    PlayerControllers.clear();
    MarkAsGarbage();
}

APlayerController* UWorld::GetFirstPlayerController() const
{
    for (const TObjectPtr<APlayerController>& Controller : PlayerControllers)
    {
        // Entries can read null, so the first controller is the first live one and not simply
        // element 0.
        if (APlayerController* PC = Controller.Get())
        {
            return PC;
        }
    }
    return nullptr;
}

int32 UWorld::GetNumPlayerControllers() const
{
    int32 Count = 0;
    for (const TObjectPtr<APlayerController>& Controller : PlayerControllers)
    {
        Count += Controller.Get() ? 1 : 0;
    }
    return Count;
}

void UWorld::AddController(APlayerController* Controller)
{
    // Adding a controller twice has no effect, which keeps GetNumPlayerControllers from counting
    // it double.
    if (Controller && std::find(PlayerControllers.begin(), PlayerControllers.end(), Controller) == PlayerControllers.end())
    {
        PlayerControllers.push_back(Controller);
    }
}

void UWorld::RemoveController(APlayerController* Controller)
{
    // Takes the chance to drop null entries along with the given controller.
    std::erase_if(PlayerControllers, [Controller](const TObjectPtr<APlayerController>& P) { return !P || P.Get() == Controller; });
}

bool UWorld::ServerTravel(const FString& InURL, bool bAbsolute)
{
    if (!GEngine)
    {
        return false;
    }
    // The engine handles the request; the world only passes it on, and reports false when there is
    // no engine.
    return GEngine->RequestTravel(InURL, bAbsolute);
}

void UWorld::SetGameMode(AGameModeBase* InGameMode)
{
    AuthorityGameMode = InGameMode;
}

void UWorld::SetGameState(AGameStateBase* InGameState)
{
    GameState = InGameState;
}
