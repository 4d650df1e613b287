/*
 * Installs lambdas on the world's hooks and the driver's callbacks, one set for the server side
 * and another for the client side. On the server, spawns, destruction and dormancy changes go from
 * world to driver, and connections come back as logins and logouts. On the client, the driver's
 * spawn, ready, transform and destroy calls act on the world. Both sides are driven by PostTick.
 * ControllerConnections supplies the owner ids on the server, and PendingSpawnTransforms carries a
 * client copy from its spawn to its ready call. The lambdas capture this, so the destructor has to
 * clear them.
 */
#include "Engine/Net/NetWorldBinding.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/World/Actor.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"

namespace
{
// The controller's HUD, made on the machine of the player who owns it. Declared here rather
// than beside the controller: the world knows nothing of the net layer, it only hands the
// class over (FWorldHooks::SendClientSetHUD).
const FNetFunction& ClientSetHUDFunction()
{
    static const FNetFunction Function{FName("ClientSetHUD"), &APlayerController::StaticClass, ENetFunctionKind::Client,
                                       ENetReliability::Reliable,
                                       &NetPrivate::ReceiveAndCall<&APlayerController::ClientSetHUDByPath, nullptr>};
    return Function;
}
// Runs during static initialization. Going through the function constructs the descriptor before
// it is registered, and SendClientSetHUD later routes with the same object.
const NetPrivate::FNetFunctionRegistrar ClientSetHUDRegistrar(&ClientSetHUDFunction());
} // namespace

FNetWorldBinding::FNetWorldBinding(UWorld* InWorld, FNetDriver& InDriver) : World(InWorld), Driver(InDriver)
{
    FWorldHooks& Hooks = InWorld->Hooks;
    Hooks.PostTick = [this](UWorld*, float DeltaSeconds) { PostTick(DeltaSeconds); };
    // A driver that has not started yet takes the side of the world's net mode.
    const bool bServerSide = Driver.IsServer() || (!Driver.IsClient() && InWorld->GetNetMode() != NM_Client);
    // A started driver decides the side itself. With an idle driver, a world in any mode but
    // NM_Client takes this branch and becomes a listen server.
    if (bServerSide)
    {
        InWorld->SetNetMode(NM_ListenServer);
        // Registers a replicated actor at its spawn, without waiting for the next sync. One that
        // starts replicating later is picked up by SyncReplicatedActors.
        Hooks.OnActorSpawned = [this](AActor* Actor) {
            if (Actor->GetIsReplicated())
            {
                FNetObjectParams Params;
                Params.SpawnTransform = Actor->GetActorTransform();
                Params.NetUpdateFrequency = Actor->NetUpdateFrequency;
                Params.bOnlyRelevantToOwner = Actor->bOnlyRelevantToOwner;
                // This is 0 while the actor has no owner chain to a logged-in controller.
                // SyncReplicatedActors looks it up again, so an owner set after the spawn still
                // counts.
                Params.OwnerConnectionId = GetOwningConnectionId(Actor);
                Params.bReplicateTransform = Actor->bReplicateMovement;
                // Only DORM_DormantAll counts as dormant; any other dormancy value leaves the
                // object awake for the driver.
                Params.bDormant = Actor->NetDormancy == DORM_DormantAll;
                Driver.AddReplicatedObject(Actor, Params);
            }
        };
        Hooks.OnActorDestroyed = [this](AActor* Actor) { Driver.RemoveReplicatedObject(Actor); };
        Hooks.OnForceNetUpdate = [this](AActor* Actor) { Driver.ForceNetUpdate(Actor); };
        Hooks.OnNetDormancyChanged = [this](AActor* Actor, bool bFlush) {
            // A flush is passed on without reading NetDormancy; otherwise the driver is given the
            // state the actor holds now.
            if (bFlush)
            {
                Driver.FlushDormancy(Actor);
            }
            else
            {
                Driver.SetDormant(Actor, Actor->NetDormancy == DORM_DormantAll);
            }
        };
        Driver.OnPreLogin = [this](const FNetConnection& Connection) {
            FString Error;
            UWorld* Current = World.Get();
            if (AGameModeBase* GameMode = Current ? Current->GetAuthGameMode() : nullptr)
            {
                GameMode->PreLogin(Connection.Options, "remote", FUniqueNetIdRepl{Connection.UniqueNetId}, Error);
            }
            // With no world or no game mode the text stays empty, the same answer as when PreLogin
            // reports no error.
            return Error;
        };
        Hooks.SendClientSetHUD = [this](APlayerController* Controller, UClass* HUDClass) { SendClientSetHUD(Controller, HUDClass); };
        Driver.OnLogin = [this](FNetConnection& Connection) { LogIn(Connection); };
        Driver.OnLogout = [this](FNetConnection& Connection) { LogOut(Connection); };
        // Actors that were in the world before the hooks were set never passed through
        // OnActorSpawned, so they are registered here.
        SyncReplicatedActors();
    }
    else
    {
        InWorld->SetNetMode(NM_Client);
        Driver.OnSpawnObject = [this](UClass* Class, FName Name, const FTransform& Transform, bool bOwnedByUs) -> UObject* {
            UWorld* Current = World.Get();
            if (!Current)
            {
                return nullptr;
            }
            // Objects that are not actors are created inside the world and get no role or
            // transform. They have no entry in PendingSpawnTransforms, so OnObjectReady ignores
            // them.
            if (!Class->IsChildOf(AActor::StaticClass()))
            {
                return NewObjectOfClass(Current, Class, Name);
            }
            AActor* Actor = nullptr;
            for (AActor* Placed : Current->GetActors())
            {
                // Both the name and the exact class must match. A placed actor taken over here is
                // not entered in PendingSpawnTransforms, so its spawning is not finished a second
                // time.
                if (IsValid(Placed) && Placed->GetFName() == Name && Placed->GetClass() == Class)
                {
                    Actor = Placed;
                    break;
                }
            }
            if (!Actor)
            {
                FActorSpawnParameters Params;
                Params.Name = Name;
                // Construction stays open until OnObjectReady calls FinishSpawning, which lets the
                // server's initial values arrive first.
                Params.bDeferConstruction = true;
                Params.bNoFail = true;
                // The server has already decided that this actor exists, so a collision on this
                // machine must not prevent the spawn.
                Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
                Actor = Current->SpawnActor(Class, &Transform, Params);
                if (!Actor)
                {
                    return nullptr;
                }
                // Only actors are entered here, which is what lets OnObjectReady cast the key back
                // without a check.
                PendingSpawnTransforms[Actor] = Transform;
            }
            // Roles are seen from this machine: the local role depends on who owns the actor,
            // while the remote side is the authority in both cases.
            Actor->SetRole(bOwnedByUs ? ROLE_AutonomousProxy : ROLE_SimulatedProxy);
            Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
            if (APlayerController* Controller = Cast<APlayerController>(Actor); Controller && bOwnedByUs)
            {
                // This machine's player: the world's first controller, whose input and view
                // the engine loop uses.
                Controller->SetIsLocalPlayerController(true);
                Current->AddController(Controller);
            }
            return Actor;
        };
        Driver.OnObjectReady = [this](UObject* Object) {
            auto Found = PendingSpawnTransforms.find(Object);
            if (Found == PendingSpawnTransforms.end())
            {
                return;
            }
            // Copied because the erase below destroys the map element that Found points to.
            const FTransform Transform = Found->second;
            PendingSpawnTransforms.erase(Found);
            // The copy begins play with the server's initial values already in place.
            AActor* Actor = static_cast<AActor*>(Object);
            Actor->FinishSpawning(Transform);
            // The host's game state and player states stand in for the local ones.
            UWorld* Current = World.Get();
            if (AGameStateBase* State = Cast<AGameStateBase>(Actor); State && Current)
            {
                Current->SetGameState(State);
                // The game state and the player states may become ready in either order. If two
                // player states came first, this loop adds both; one that comes after the game
                // state is added by the branch below.
                for (AActor* Other : Current->GetActors())
                {
                    if (APlayerState* Player = Cast<APlayerState>(Other); Player && IsValid(Player))
                    {
                        State->AddPlayerState(Player);
                    }
                }
            }
            else if (APlayerState* Player = Cast<APlayerState>(Actor); Player && Current && Current->GetGameState())
            {
                Current->GetGameState()->AddPlayerState(Player);
            }
        };
        Driver.OnTransformUpdate = [](UObject* Object, const FTransform& Transform) {
            // Our own character moves itself and hears from the server only when corrected.
            AActor* Actor = Cast<AActor>(Object);
            const APawn* Pawn = Cast<APawn>(Actor);
            // All three conditions must hold. Another player's pawn is a simulated proxy here and
            // follows the server, and so does an owned pawn that its client does not move.
            const bool bOwnCharacter = Pawn && Pawn->IsMovedByOwningClient() && Actor->GetLocalRole() == ROLE_AutonomousProxy;
            if (Actor && !bOwnCharacter)
            {
                Actor->PostNetReceiveTransform(Transform);
            }
        };
        Driver.OnDestroyObject = [this](UObject* Object) {
            if (AActor* Actor = Cast<AActor>(Object))
            {
                UWorld* Current = World.Get();
                if (APlayerState* Player = Cast<APlayerState>(Actor); Player && Current && Current->GetGameState())
                {
                    // The player state leaves the game state's list before it is destroyed, so the
                    // list is not left with a destroyed entry.
                    Current->GetGameState()->RemovePlayerState(Player);
                }
                Actor->Destroy(true);
            }
            else
            {
                Object->MarkAsGarbage();
            }
        };
    }
}

// The world is held weakly and may be gone already, but the driver is a plain reference and must
// still be alive here. Callbacks of both sides are cleared, since resetting one that was never set
// does nothing.
FNetWorldBinding::~FNetWorldBinding()
{
    if (UWorld* Current = World.Get())
    {
        FWorldHooks& Hooks = Current->Hooks;
        Hooks.PostTick = nullptr;
        Hooks.OnActorSpawned = nullptr;
        Hooks.OnActorDestroyed = nullptr;
        Hooks.OnForceNetUpdate = nullptr;
        Hooks.OnNetDormancyChanged = nullptr;
        Hooks.SendClientSetHUD = nullptr;
    }
    Driver.OnPreLogin = nullptr;
    Driver.OnLogin = nullptr;
    Driver.OnLogout = nullptr;
    Driver.OnSpawnObject = nullptr;
    Driver.OnObjectReady = nullptr;
    Driver.OnDestroyObject = nullptr;
    Driver.OnTransformUpdate = nullptr;
}

// Walks from the actor itself up its owners and stops at the first player controller. For a pawn
// owned by a controller mapped to 3, the second step returns 3. The result is 0 for a null actor,
// a chain without a controller, or a controller that is not in the map.
uint32 FNetWorldBinding::GetOwningConnectionId(const AActor* Actor) const
{
    // Owner chains are short (pawn -> controller); the bound guards against a cycle.
    for (int32 Depth = 0; Actor && Depth < 32; ++Depth, Actor = Actor->GetOwner())
    {
        if (const APlayerController* Controller = Cast<APlayerController>(Actor))
        {
            auto Found = ControllerConnections.find(Controller);
            return Found == ControllerConnections.end() ? 0 : Found->second;
        }
    }
    return 0;
}

// Brings the driver's records in line with the actors' current fields, covering changes that no
// hook reports, such as a new owner. It runs on each server tick, after a login and before a HUD
// call.
void FNetWorldBinding::SyncReplicatedActors()
{
    UWorld* Current = World.Get();
    if (!Current)
    {
        return;
    }
    for (AActor* Actor : Current->GetActors())
    {
        if (!IsValid(Actor))
        {
            continue;
        }
        FNetObjectParams* Params = Driver.FindObjectParams(Actor);
        if (!Actor->GetIsReplicated())
        {
            // Replication was switched off after the actor was registered, so the driver has to
            // drop it.
            if (Params)
            {
                Driver.RemoveReplicatedObject(Actor);
            }
            continue;
        }
        if (!Params)
        {
            Driver.AddReplicatedObject(Actor);
            // Fetched again so that a new actor gets its values from the same assignments as one
            // already known.
            Params = Driver.FindObjectParams(Actor);
        }
        // Owner, frequency and place can change during play; the next spawn uses them.
        Params->SpawnTransform = Actor->GetActorTransform();
        Params->NetUpdateFrequency = Actor->NetUpdateFrequency;
        Params->bOnlyRelevantToOwner = Actor->bOnlyRelevantToOwner;
        Params->bReplicateTransform = Actor->bReplicateMovement;
        Params->bDormant = Actor->NetDormancy == DORM_DormantAll;
        Params->OwnerConnectionId = GetOwningConnectionId(Actor);
    }
}

void FNetWorldBinding::PostTick(float DeltaSeconds)
{
    if (OnFirstTick)
    {
        // Moved out and cleared before the call, so a callback that assigns OnFirstTick again
        // keeps its new function for the next frame.
        TFunction<void()> Once = std::move(OnFirstTick);
        OnFirstTick = nullptr;
        Once();
    }
    if (Driver.IsServer())
    {
        // Comes before the driver's tick, so that the tick works with this frame's values.
        SyncReplicatedActors();
    }
    Driver.Tick(DeltaSeconds);
}

void FNetWorldBinding::LogIn(FNetConnection& Connection)
{
    UWorld* Current = World.Get();
    AGameModeBase* GameMode = Current ? Current->GetAuthGameMode() : nullptr;
    if (!GameMode)
    {
        return;
    }
    FString Error;
    APlayerController* Controller =
        GameMode->Login("", Connection.Options, FUniqueNetIdRepl{Connection.UniqueNetId}, Error, false, Connection.PlayerName);
    if (!Controller)
    {
        Driver.CloseConnection(Connection.ConnectionId, Error.empty() ? FString("the game mode refused the player") : Error);
        return;
    }
    Connection.PlayerController = TWeakObjectPtr<UObject>(Controller);
    // The owner must be known before PostLogin: actors spawned there for this player look up their
    // connection id in this map.
    ControllerConnections[Controller] = Connection.ConnectionId;
    Controller->SetReplicates(true);
    Controller->bOnlyRelevantToOwner = true;
    GameMode->PostLogin(Controller);
    // Registers the controller with its final settings now, without waiting for the next tick.
    SyncReplicatedActors();
}

void FNetWorldBinding::LogOut(FNetConnection& Connection)
{
    APlayerController* Controller = Cast<APlayerController>(Connection.PlayerController.Get());
    if (!Controller)
    {
        // There is nothing to undo when no controller was made, as after a refused login, or when
        // it is already gone.
        return;
    }
    // The game's logout may still read the player's pawn (where they stood, what they carried),
    // so the pawn goes after it, unless the game removed it already.
    const TWeakObjectPtr<APawn> Pawn(Controller->GetPawn());
    UWorld* Current = World.Get();
    if (AGameModeBase* GameMode = Current ? Current->GetAuthGameMode() : nullptr)
    {
        GameMode->Logout(Controller);
    }
    // Removed before the controller is destroyed, so the map does not keep a raw pointer to it.
    ControllerConnections.erase(Controller);
    Controller->Destroy();
    if (APawn* Left = Pawn.Get(); Left && !Left->IsActorBeingDestroyed())
    {
        Left->Destroy();
    }
}

void FNetWorldBinding::SendClientSetHUD(APlayerController* Controller, UClass* HUDClass)
{
    // A controller logging in right now is not known to the driver yet: it must be, with its
    // owner, before a call can go to that owner (its spawn then goes first).
    SyncReplicatedActors();
    TArray<uint8> Arguments;
    FArchiveWriter Ar(Arguments);
    // A class pointer has no meaning on another machine, so the path is sent for
    // ClientSetHUDByPath to receive.
    NetPrivate::WriteArguments(Ar, HUDClass->GetPathName());
    if (!Driver.RouteCall(Controller, ClientSetHUDFunction(), Arguments))
    {
        // A call that cannot be routed is only logged, and the host carries on.
        UE_LOG(LogNet, Warning, "%s has no player to send its HUD %s to", Controller->GetName().c_str(), HUDClass->GetName().c_str());
    }
}
