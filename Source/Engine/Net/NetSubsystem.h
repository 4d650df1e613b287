#pragma once
// UNetSubsystem: the game's connection to the net layer for the whole run.
//
// Host: a map opened with "?listen" ("L_Site?listen") opens the listen server (UDP, port 7777 or
// -NetPort=, on every interface or the one -NetBindAddress= names) and binds it to the world;
// the server stays open across the host's later maps, taking its clients along.
// Client: opening an address ("127.0.0.1:7777") joins that host as the local player; the client
// then loads the map the host names and plays it as a client world. A join opened before any
// map (the address on the command line) waits in an empty world, so nothing else is built or
// drawn first; when it ends without the host's map the default map opens.
// -NetName= sets the local player's name; -NetBuildId= overrides the build id ("dev").
//
// Active only in the game executable (the launcher enables it), so that unit tests that open
// listen maps never open ports. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/GameInstanceSubsystem.h"

class FNetDriver;
class FNetWorldBinding;
class UEngine;
class UWorld;
struct FURL;

class UNetSubsystem : public UGameInstanceSubsystem
{
    ZCLASS(UNetSubsystem, UGameInstanceSubsystem, Engine)
public:
    UNetSubsystem();
    ~UNetSubsystem() override;

    /// The launcher calls this once before the engine starts.
    static void SetEnabledForProcess(bool bEnabled);

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    /// The network version both ends of a connection must share (the game's build). Set before
    /// the first connection or listen; -NetBuildId= on the command line wins over it.
    static void SetNetworkVersion(const FString& Version);
    static FString GetNetworkVersion();
    /// Client: drops a connection that is still waiting for the host's answer; true when there
    /// was one. A connection that is in stays. One that waited in the empty world of a join
    /// begun before any map travels to the default map.
    bool CancelPendingConnection();
    /// Host: the UDP port the listen server opened; 0 when it is not listening.
    int32 GetListenPort() const;
    /// The UDP port a listen map opened by this run listens on: -NetPort= when given, else
    /// the default port. Known before any map listens (a form that tells where to join).
    static int32 GetConfiguredListenPort();

    /// The driver of this run (server or client), or null in a standalone game.
    FNetDriver* GetDriver() const { return Driver.get(); }

    /// A connection to the host failed or was refused (the session layer turns it into a
    /// sentence). After a failure the client returns to the menu map.
    TMulticastDelegate<void(ENetworkFailure, const FString&)> OnNetworkFailure;

private:
    void HandleWorldCreated(UWorld* World);
    void HandleWorldCleanup(UWorld* World);
    bool JoinByAddress(UEngine* Engine, const FURL& URL, FString& OutError);
    void ConvertToClientWorld(UWorld* World);

    TUniquePtr<FNetDriver> Driver;
    TUniquePtr<FNetWorldBinding> Binding;
    FDelegateHandle WorldCreatedHandle;
    FDelegateHandle WorldCleanupHandle;
    int32 ListenPort = 0;
    /// Client: the host named a map and the engine is travelling to it.
    bool bAwaitingClientMap = false;
    /// Client: the empty world a join begun before any map waits in (null once it is gone).
    TWeakObjectPtr<UWorld> JoinWaitWorld;
    /// Opens the default map at the end of the frame when the current world is JoinWaitWorld.
    void LeaveJoinWaitWorld(UEngine* Engine);
};
