/*
 * Sends the server's ground to a joined player in parts and checks that both sides agree on it. On
 * the server, the tick offers a snapshot once, announces its seq and part count, then sends the
 * parts in batches paced by a clock. On the client, the tick ties the terrain actor's callbacks to
 * this component, and arriving parts are passed on to that actor. A repeat request drops the send
 * under way and begins again from part 0, a limited number of times. Hash reports are only
 * compared and logged.
 */
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/World/Actor.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Private/ZorvTerrainModule.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvTerrainSyncComponent)

ZNET_FUNCTION(UZorvTerrainSyncComponent, ServerReportHash, Server, Reliable, (uint32 Seq, uint32 Hash), Seq, Hash)
ZNET_FUNCTION(UZorvTerrainSyncComponent, ServerRequestSnapshotAgain, Server, Reliable, ())
ZNET_FUNCTION(UZorvTerrainSyncComponent, ClientSnapshotPart, Client, Reliable, (int32 Index, const TArray<uint8>& Bytes),
              Index, Bytes)
ZNET_FUNCTION(UZorvTerrainSyncComponent, ClientBeginSnapshot, Client, Reliable, (uint32 SnapshotSeq, int32 NumParts),
              SnapshotSeq, NumParts)

namespace
{
// Hash reports closer together than this are dropped unseen: one world hash per player at most.
constexpr double HashCheckIntervalSeconds = 15.0;
} // namespace

UZorvTerrainSyncComponent::UZorvTerrainSyncComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    SetIsReplicatedByDefault(true);
}

void UZorvTerrainSyncComponent::DeclareProperties(TPropertyBuilder<UZorvTerrainSyncComponent>& P)
{
    ZPROP(P, PartsPerTick).Edit();
}

FString UZorvTerrainSyncComponent::OwnerName() const
{
    const AActor* Owner = GetOwner();
    return Owner ? Owner->GetName() : FString("None");
}

// Limits the offer on join to the server's copy of a remote player's replicated controller; the
// player of a listen server already shares the server's world, so a local controller is turned
// away.
bool UZorvTerrainSyncComponent::IsJoinedPlayersController() const
{
    const APlayerController* Player = Cast<APlayerController>(GetOwner());
    const ENetMode Mode = GetNetMode();
    return Player && Player->HasAuthority() && !Player->IsLocalController() && Player->GetIsReplicated() &&
           (Mode == NM_ListenServer || Mode == NM_DedicatedServer);
}

void UZorvTerrainSyncComponent::StartSnapshot()
{
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain || bSending || bSnapshotStarted)
    {
        return;
    }
    // Set before the build, so a failed build also counts as started: later calls return at the
    // guard above until RestartSnapshot clears the flag.
    bSnapshotStarted = true;
    uint32 Seq = 0;
    NextPart = 0;
    bSending = false;
    // A negative start makes TakeSendTicksDue start the clock at the first sending tick, so the
    // time spent building is not counted.
    SendStartTime = -1.0;
    SendTicksRun = 0;
    if (!Terrain->BuildSnapshotParts(OutgoingParts, Seq))
    {
        UE_LOG(LogZorvTerrain, Error, "Terrain sync to %s failed: the ground could not be saved; nothing announced.",
               OwnerName().c_str());
        return;
    }
    // An empty part list is still announced, with a count of 0, but leaves the tick nothing to
    // send.
    bSending = !OutgoingParts.empty();
    ClientBeginSnapshot(Seq, int32(OutgoingParts.size()));
    UE_LOG(LogZorvTerrain, Log, "Terrain sync to %s: %d parts at seq %u.", OwnerName().c_str(), int32(OutgoingParts.size()),
           Seq);
}

void UZorvTerrainSyncComponent::RestartSnapshot()
{
    if (!bSnapshotStarted)
    {
        StartSnapshot();
        return;
    }
    if (SnapshotRestarts >= AZorvTerrainActor::MaxSnapshotRetries)
    {
        UE_LOG(LogZorvTerrain, Warning, "Terrain sync to %s: snapshot asked for again after %d restarts; refused.",
               OwnerName().c_str(), SnapshotRestarts);
        return;
    }
    ++SnapshotRestarts;
    TArray<TArray<uint8>>().swap(OutgoingParts);
    // StartSnapshot returns at once while either flag is set, so both are cleared before the call.
    bSending = false;
    bSnapshotStarted = false;
    StartSnapshot();
}

void UZorvTerrainSyncComponent::ServerRequestSnapshotAgain_Implementation() { RestartSnapshot(); }

void UZorvTerrainSyncComponent::HookClientTerrain()
{
    const AActor* Owner = GetOwner();
    if (!Owner || Owner->HasAuthority() || (GetWorld() && GetWorld()->GetNetMode() != NM_Client))
    {
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    // This runs every tick, so a terrain found late is still hooked. A set RequestSnapshotAgain
    // marks the work as done, which is why both callbacks are installed together.
    if (!Terrain || Terrain->HasAuthority() || Terrain->RequestSnapshotAgain)
    {
        return;
    }
    // The terrain keeps these callbacks and may outlive the component, so they hold it weakly and
    // do nothing once it is gone.
    TWeakObjectPtr<UZorvTerrainSyncComponent> WeakThis(this);
    Terrain->RequestSnapshotAgain = [WeakThis] {
        if (UZorvTerrainSyncComponent* Sync = WeakThis.Get())
        {
            Sync->ServerRequestSnapshotAgain();
        }
    };
    Terrain->TellPlayer = [WeakThis](const FString& Message) {
        UZorvTerrainSyncComponent* Sync = WeakThis.Get();
        if (APlayerController* Player = Sync ? Cast<APlayerController>(Sync->GetOwner()) : nullptr)
        {
            Player->ClientMessage(Message);
        }
    };
}

void UZorvTerrainSyncComponent::TickComponent(float DeltaTime, ELevelTick TickType,
                                              FActorComponentTickFunction* ThisTickFunction)
{
    UActorComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    HookClientTerrain();
    if (!bOfferedOnJoin && !bSnapshotStarted && IsJoinedPlayersController())
    {
        // The client loaded the map before it was logged in, so its terrain can take the parts
        // now: they travel while it builds its own ground from the seed. Its own request leaves
        // only with the end of the frame that builds that ground, and is a repeat by then.
        bOfferedOnJoin = true;
        StartSnapshot();
    }
    if (!bSending)
    {
        return;
    }
    for (int32 Ticks = TakeSendTicksDue(); Ticks > 0 && bSending; --Ticks)
    {
        SendTick();
    }
}

int32 UZorvTerrainSyncComponent::TakeSendTicksDue()
{
    const double Now = SendClock ? SendClock() : FPlatformTime::Seconds();
    if (SendStartTime < 0.0)
    {
        SendStartTime = Now;
        SendTicksRun = 0;
    }
    // The added 1 makes the first tick due at time zero. At 20 ticks a second, 0.26 s gives 5 + 1
    // = 6 due; with 4 already run, 2 remain, if the cap per frame allows them. A sending frame
    // runs at least one tick even when none is due.
    const int64 Due = int64(std::floor(std::max(0.0, Now - SendStartTime) * SendTicksPerSecond)) + 1;
    const int32 Ticks = int32(std::clamp<int64>(Due - SendTicksRun, 1, MaxSendTicksPerFrame));
    // Ticks a long stall could not run this frame are not owed to later frames as a burst.
    SendTicksRun = std::max(SendTicksRun + Ticks, Due);
    return Ticks;
}

void UZorvTerrainSyncComponent::SendTick()
{
    // Parts go out in index order. With 10 parts and PartsPerTick 4, the ticks send 4, 4 and 2,
    // and the third one ends the send.
    for (int32 Sent = 0; Sent < PartsPerTick && NextPart < int32(OutgoingParts.size()); ++Sent)
    {
        ClientSnapshotPart(NextPart, OutgoingParts[size_t(NextPart)]);
        ++NextPart;
    }
    if (NextPart >= int32(OutgoingParts.size()))
    {
        UE_LOG(LogZorvTerrain, Log, "Terrain snapshot for %s: all %d parts handed to the connection in %.0f ms.", OwnerName().c_str(),
               NextPart, ((SendClock ? SendClock() : FPlatformTime::Seconds()) - SendStartTime) * 1000.0);
        bSending = false;
        TArray<TArray<uint8>>().swap(OutgoingParts);
    }
}

void UZorvTerrainSyncComponent::ServerReportHash_Implementation(uint32 Seq, uint32 Hash)
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    if (Now - LastHashCheckTime < HashCheckIntervalSeconds)
    {
        return;
    }
    // Taken before the terrain is looked up, so a report that finds no terrain also uses up the
    // interval. After a report at 100 s, the next is accepted from 115 s on.
    LastHashCheckTime = Now;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (!Terrain)
    {
        return;
    }
    // With LastSeq 12 and LastChangedSeq 10, an equal hash matches at seq 10, 11 or 12; 9 lacks a
    // change and 13 is ahead of the server.
    const uint32 ServerSeq = Terrain->LastSeq;
    const uint32 ServerHash = Terrain->GetTerrainHash();
    // Edits that changed nothing raise the server's seq without ever reaching a client, so a
    // client is in step once it holds every edit up to the last one that changed the ground.
    const bool bMatch = Hash == ServerHash && Seq >= Terrain->LastChangedSeq && Seq <= ServerSeq;
    UE_LOG(LogZorvTerrain, Log, "Terrain hash report from %s: seq %u hash %08x -> server seq %u hash %08x : %s",
           OwnerName().c_str(), Seq, Hash, ServerSeq, ServerHash, bMatch ? "MATCH" : "DIFFERENT (seq may differ)");
}

void UZorvTerrainSyncComponent::ClientSnapshotPart_Implementation(int32 Index, const TArray<uint8>& Bytes)
{
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    // A terrain with authority is the source of the ground, so parts must not overwrite it;
    // without a terrain the part is dropped.
    if (Terrain && !Terrain->HasAuthority())
    {
        Terrain->ReceiveSnapshotPart(Index, Bytes);
    }
}

void UZorvTerrainSyncComponent::ClientBeginSnapshot_Implementation(uint32 SnapshotSeq, int32 NumParts)
{
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (Terrain && !Terrain->HasAuthority())
    {
        Terrain->BeginSnapshot(SnapshotSeq, NumParts);
    }
}
