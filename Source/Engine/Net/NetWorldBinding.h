#pragma once
// FNetWorldBinding: joins a net driver to a world for as long as both live.
//
// On a server (a listen world) every actor with bReplicates is replicated, with its update
// frequency, its owner-only relevance, its owning connection (found through its owner chain to
// a remote player's controller) and its transform at spawn (and whenever it changes, for actors
// that replicate movement); ForceNetUpdate and destruction
// reach the driver at once, and the driver ticks after the world's tick groups. Joining players
// go through the game mode: PreLogin may refuse them, Login makes their controller, PostLogin
// starts them, and Logout runs (then the controller and its pawn go) when they leave. A HUD the
// host gives a joined player's controller (ClientSetHUD) travels as the reliable client call
// "ClientSetHUD" with the class path, and the player's own machine makes it.
//
// On a client, the server's actors are spawned in the world with the server's names (an actor
// the map already placed under that name is taken over instead), get the roles of proxies
// (autonomous for what this player owns, simulated otherwise), and are destroyed when the
// server says so; the client's own player controller is marked local.
//
// Game thread only. Make one after the world's map is loaded (and preferably after the driver
// listens or connects; before that the world's net mode picks the side); destroy it before the
// world goes.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/WeakObjectPtr.h"

class AActor;
class APlayerController;
class FNetConnection;
class FNetDriver;
class UClass;
class UWorld;

class FNetWorldBinding
{
public:
    FNetWorldBinding(UWorld* InWorld, FNetDriver& InDriver);
    ~FNetWorldBinding();
    FNetWorldBinding(const FNetWorldBinding&) = delete;
    FNetWorldBinding& operator=(const FNetWorldBinding&) = delete;

    /// Runs once, at the first frame of the world after the binding was made (the map is loaded
    /// and playing by then), before the driver ticks.
    TFunction<void()> OnFirstTick;

    /// Server: the connection id owning Actor (0: the host's own).
    uint32 GetOwningConnectionId(const AActor* Actor) const;

private:
    void PostTick(float DeltaSeconds);
    void SyncReplicatedActors();
    void LogIn(FNetConnection& Connection);
    void LogOut(FNetConnection& Connection);
    void SendClientSetHUD(APlayerController* Controller, UClass* HUDClass);

    TWeakObjectPtr<UWorld> World;
    FNetDriver& Driver;
    /// Server: each remote player's controller and its connection.
    TMap<const APlayerController*, uint32> ControllerConnections;
    /// Client: copies spawned deferred, waiting for their initial values.
    TMap<const UObject*, FTransform> PendingSpawnTransforms;
};
