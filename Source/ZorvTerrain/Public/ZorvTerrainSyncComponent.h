#pragma once
// UZorvTerrainSyncComponent: the per-player half of terrain synchronisation, carried by every
// player controller as "TerrainSync". On the server it cuts the join snapshot for its player and
// sends it a few parts per tick, and compares that player's hash reports with the server's
// ground; on the owning client it hands announcements and parts to the terrain actor. A joined
// player's snapshot starts on the host's first tick of that player's controller, without
// waiting for the client to ask: it travels while the joiner still builds its own ground.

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
    /// Server: while a snapshot is out the component ticks this often a second of real time,
    /// whatever the host's frame rate: a frame runs the ticks that fell due since the last
    /// (at least one), so a busy or slow host sends as fast as a quick one.
    static constexpr double SendTicksPerSecond = 500.0;
    /// The most ticks one frame runs, however long the host stalled: bounds the frame's copying.
    static constexpr int32 MaxSendTicksPerFrame = 32;
    /// Server: the clock the send ticks run on (tests set it); real seconds when unset.
    TFunction<double()> SendClock;

    /// Server: whether the component's owner is a joined player's controller on this host (a
    /// remote player, logged in and replicated to its client): its snapshot can go at once.
    bool IsJoinedPlayersController() const;

    /// Server: cuts the terrain's snapshot for this player and announces it. A component sends
    /// at most one snapshot in its life this way; repeated requests are ignored. When the
    /// ground cannot be saved nothing is announced (the client's wait runs out and it asks again).
    void StartSnapshot();
    /// Server: a snapshot asked for again by this player's client (its last was refused or
    /// stalled): whatever is still being sent is dropped and a fresh one cut, at most
    /// AZorvTerrainActor::MaxSnapshotRetries times in the component's life.
    void RestartSnapshot();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // --- Remote calls (reliable) ---

    /// Owning client to server: this client's last applied Seq and world hash. The server
    /// compares at most one report per 15 s of world time and logs the outcome.
    void ServerReportHash(uint32 Seq, uint32 Hash);
    virtual void ServerReportHash_Implementation(uint32 Seq, uint32 Hash);
    /// Owning client to server: the last snapshot was refused or stalled; send a fresh one.
    void ServerRequestSnapshotAgain();
    virtual void ServerRequestSnapshotAgain_Implementation();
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
    /// The snapshot was offered on the joined player's first tick here (at most once; a host
    /// without a terrain then leaves it to the client's request).
    bool bOfferedOnJoin = false;
    /// Snapshots cut again on this player's request.
    int32 SnapshotRestarts = 0;
    /// World time (s) when a hash report of this player was last compared.
    double LastHashCheckTime = -1e9;

private:
    FString OwnerName() const;
    /// The send ticks this frame runs: one for the first frame of a snapshot, then those that
    /// fell due on SendClock since (at least one, at most MaxSendTicksPerFrame).
    int32 TakeSendTicksDue();
    /// One tick of the component: up to PartsPerTick parts.
    void SendTick();

    /// When the current snapshot's first send tick ran (below 0: none yet), and how many ran.
    double SendStartTime = -1.0;
    int64 SendTicksRun = 0;
    /// Owning client: lets the terrain ask for its snapshot again and tell the player.
    void HookClientTerrain();
};
