#pragma once
// AZorvPlayerController: the crew member's controller. It carries the player's terrain
// synchronisation ("TerrainSync"): a joining client asks the server once for the ground, and a
// synced client reports its terrain hash every 30 s so the server can log whether the peers'
// ground still agrees.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/PlayerController.h"

class UZorvTerrainSyncComponent;

class AZorvPlayerController : public APlayerController
{
    ZCLASS(AZorvPlayerController, APlayerController, Zorvane)
public:
    AZorvPlayerController();

    /// Seconds between two hash reports of a synced client.
    static constexpr float HashReportIntervalSeconds = 30.0f;

    void Tick(float DeltaSeconds) override;

    /// Owning client to server (reliable): send me the terrain. The server starts this
    /// player's snapshot on its TerrainSync; later requests are ignored there.
    void ServerRequestTerrainSync();
    virtual void ServerRequestTerrainSync_Implementation();

    // --- Site saves ---
    /// Owning client to server (reliable): save the site. An empty slot saves the session's own
    /// slot and tells every player; a named slot is written at once with a thumbnail. The game
    /// mode obeys only the host and only acceptable slot names.
    void ServerSave(const FString& Slot);
    virtual void ServerSave_Implementation(const FString& Slot);
    /// Owning client to server (reliable): reopen the site from a save slot. Host only.
    void ServerLoad(const FString& Slot);
    virtual void ServerLoad_Implementation(const FString& Slot);
    /// Server to the owning client (reliable): the site was saved; remembered for the HUD.
    void ClientSiteSaved(const FString& InSiteName);
    virtual void ClientSiteSaved_Implementation(const FString& InSiteName);
    /// Saves the site without the notice (on the server) and travels to the menu map.
    void QuitToMenu();

    /// Client: world time of the last save notice (-100 before any) and the site it named.
    double SiteSavedAt = -100.0;
    FString SavedSiteName;

    /// The player's terrain synchronisation, a default subobject named "TerrainSync".
    TObjectPtr<UZorvTerrainSyncComponent> TerrainSync;

    /// Client: the request was sent (once, as soon as the level's terrain has its world).
    bool bTerrainSyncRequested = false;
    /// Client: seconds until the next hash report while the terrain is synced.
    float HashReportCountdown = HashReportIntervalSeconds;
};
