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

    /// Seconds of world time on the server. A client reads the host's last reported time moved
    /// on by its own seconds since the report; 0 until the first report arrives.
    virtual double GetServerWorldTimeSeconds() const;
    /// Server: reports its world time to the clients every frame.
    void Tick(float DeltaSeconds) override;
    /// Called by the game mode's StartPlay: begins play on every actor of the world.
    virtual void HandleBeginPlay();
    bool HasBegunPlay() const;
    bool HasMatchStarted() const { return HasBegunPlay(); }

    TSubclassOf<AGameModeBase> GameModeClass;
    AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode.Get(); }
    TObjectPtr<AGameModeBase> AuthorityGameMode;

protected:
    double ReplicatedWorldTimeSeconds = 0.0;
    /// Client: its own world time when the host's last report arrived.
    double ReportArrivedAt = 0.0;
    void OnRep_ReplicatedWorldTimeSeconds();
};
