/*
 * Keeps the list of players and a server clock that clients can read between reports. The server
 * copies its world time into a replicated field on tick; on a client the notify records the local
 * arrival time, and GetServerWorldTimeSeconds adds the time passed since then.
 */
#include "Engine/World/GameStateBase.h"

#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"

#include <algorithm>

ZCLASS_IMPL(AGameStateBase)

AGameStateBase::AGameStateBase()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    bReplicates = true;
    bAlwaysRelevant = true;
    PrimaryActorTick.bCanEverTick = true;
}

void AGameStateBase::DeclareProperties(TPropertyBuilder<AGameStateBase>& P)
{
    ZPROP(P, ReplicatedWorldTimeSeconds).Replicated().RepNotify(&AGameStateBase::OnRep_ReplicatedWorldTimeSeconds);
}

void AGameStateBase::AddPlayerState(APlayerState* PlayerState)
{
    // Only-spectators and states already listed are skipped, so a repeated call is harmless.
    if (PlayerState && !PlayerState->bOnlySpectator &&
        std::find(PlayerArray.begin(), PlayerArray.end(), PlayerState) == PlayerArray.end())
    {
        PlayerArray.push_back(PlayerState);
    }
}

void AGameStateBase::RemovePlayerState(APlayerState* PlayerState)
{
    // Also drops entries that have become null. The order of the rest is kept.
    std::erase_if(PlayerArray, [PlayerState](const TObjectPtr<APlayerState>& P) { return !P || P.Get() == PlayerState; });
}

double AGameStateBase::GetServerWorldTimeSeconds() const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return 0.0;
    }
    if (World->IsServer())
    {
        return World->GetTimeSeconds();
    }
    // If a report of 120.0 arrived at local time 45.0, then at local 45.5 this gives 120.5. The
    // max keeps the result from falling below the report when the local clock reads earlier than
    // the arrival time.
    return ReplicatedWorldTimeSeconds > 0.0 ? ReplicatedWorldTimeSeconds + std::max(0.0, World->GetTimeSeconds() - ReportArrivedAt) : 0.0;
}

void AGameStateBase::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    if (World && World->IsServer())
    {
        ReplicatedWorldTimeSeconds = World->GetTimeSeconds();
    }
}

void AGameStateBase::OnRep_ReplicatedWorldTimeSeconds()
{
    const UWorld* World = GetWorld();
    ReportArrivedAt = World ? World->GetTimeSeconds() : 0.0;
}

void AGameStateBase::HandleBeginPlay()
{
    if (UWorld* World = GetWorld())
    {
        World->NotifyBeginPlay();
    }
}

bool AGameStateBase::HasBegunPlay() const
{
    const UWorld* World = GetWorld();
    return World && World->HasBegunPlay();
}
