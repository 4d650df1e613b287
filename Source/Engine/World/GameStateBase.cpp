#include "Engine/World/GameStateBase.h"

#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(AGameStateBase)

AGameStateBase::AGameStateBase()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    bReplicates = true;
    bAlwaysRelevant = true;
}

void AGameStateBase::DeclareProperties(TPropertyBuilder<AGameStateBase>& P)
{
    ZPROP(P, ReplicatedWorldTimeSeconds).Replicated();
}

void AGameStateBase::AddPlayerState(APlayerState* PlayerState)
{
    if (PlayerState && !PlayerState->bOnlySpectator &&
        std::find(PlayerArray.begin(), PlayerArray.end(), PlayerState) == PlayerArray.end())
    {
        PlayerArray.push_back(PlayerState);
    }
}

void AGameStateBase::RemovePlayerState(APlayerState* PlayerState)
{
    std::erase_if(PlayerArray, [PlayerState](const TObjectPtr<APlayerState>& P) { return !P || P.Get() == PlayerState; });
}

double AGameStateBase::GetServerWorldTimeSeconds() const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return 0.0;
    }
    return World->IsServer() ? World->GetTimeSeconds() : ReplicatedWorldTimeSeconds;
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
