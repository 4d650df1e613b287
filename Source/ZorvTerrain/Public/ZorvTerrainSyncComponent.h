#pragma once
// UZorvTerrainSyncComponent: the per-player half of terrain synchronisation, carried by every
// player controller as "TerrainSync". On the server it cuts the join snapshot for its player and
// sends it a few parts per tick, and compares that player's hash reports with the server's
// ground; on the owning client it hands announcements and parts to the terrain actor.

#include "Engine/Core/CoreTypes.h"
#include "Engine/World/ActorComponent.h"

class UZorvTerrainSyncComponent : public UActorComponent
{
    ZCLASS(UZorvTerrainSyncComponent, UActorComponent, ZorvTerrain)
public:
    UZorvTerrainSyncComponent();
    static void DeclareProperties(TPropertyBuilder<UZorvTerrainSyncComponent>& P);

    /// Server: how many snapshot parts are sent per tick of the component.
    int32 PartsPerTick = 2;

    /// Server: cuts the terrain's snapshot for this player and announces it. A component sends
    /// at most one snapshot in its life; repeated requests are ignored.
    void StartSnapshot();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // --- Remote calls (reliable) ---

    /// Owning client to server: this client's last applied Seq and world hash. The server
    /// compares at most one report per 15 s of world time and logs the outcome.
    void ServerReportHash(uint32 Seq, uint32 Hash);
    virtual void ServerReportHash_Implementation(uint32 Seq, uint32 Hash);
    /// Server to owning client: one part of the announced snapshot.
    void ClientSnapshotPart(int32 Index, const TArray<uint8>& Bytes);
    virtual void ClientSnapshotPart_Implementation(int32 Index, const TArray<uint8>& Bytes);
    /// Server to owning client: a snapshot cut at SnapshotSeq follows in NumParts parts.
    void ClientBeginSnapshot(uint32 SnapshotSeq, int32 NumParts);
    virtual void ClientBeginSnapshot_Implementation(uint32 SnapshotSeq, int32 NumParts);

    // --- Server state ---

    /// The snapshot parts still held for this player.
    TArray<TArray<uint8>> OutgoingParts;
    /// Index of the next part to send.
    int32 NextPart = 0;
    bool bSending = false;
    /// A snapshot was started for this component; never resets.
    bool bSnapshotStarted = false;
    /// World time (s) when a hash report of this player was last compared.
    double LastHashCheckTime = -1e9;

private:
    FString OwnerName() const;
};
