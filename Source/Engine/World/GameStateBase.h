#pragma once
// AGameStateBase: the replicated state of the match that every machine sees: the players
// and the server's world time. Made by the game mode on the server.

#include "Engine/World/Actor.h"

class AGameModeBase;
class APlayerState;

class AGameStateBase : public AActor
{
    ZCLASS(AGameStateBase, AActor, Engine)
public:
    AGameStateBase();

    static void DeclareProperties(TPropertyBuilder<AGameStateBase>& P);

    /// Every player's state, in the order they arrived.
    TArray<TObjectPtr<APlayerState>> PlayerArray;
    virtual void AddPlayerState(APlayerState* PlayerState);
    virtual void RemovePlayerState(APlayerState* PlayerState);

    /// Seconds of world time on the server (clients get it through the net layer).
    virtual double GetServerWorldTimeSeconds() const;
    /// Called by the game mode's StartPlay: begins play on every actor of the world.
    virtual void HandleBeginPlay();
    bool HasBegunPlay() const;
    bool HasMatchStarted() const { return HasBegunPlay(); }

    TSubclassOf<AGameModeBase> GameModeClass;
    AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode.Get(); }
    TObjectPtr<AGameModeBase> AuthorityGameMode;

protected:
    double ReplicatedWorldTimeSeconds = 0.0;
};
