#pragma once
// UGameInstance: lives for the whole run, across map travel. Owns the game-instance
// subsystems (sessions, field notes, the content registry) and knows the local player's name.
// Made and started by the engine before the first map loads. Game thread only.

#include "Engine/World/Subsystem.h"

class APlayerController;
class UEngine;
class UWorld;

class UGameInstance : public UObject
{
    ZCLASS(UGameInstance, UObject, Engine)
public:
    UGameInstance();

    /// Called once after creation: creates the game-instance subsystems.
    virtual void Init();
    /// Called once before the engine exits: deinitialises the subsystems.
    virtual void Shutdown();
    /// Called once after the first map has begun play.
    virtual void OnStart() {}

    /// The current world (null between maps).
    UWorld* GetWorld() const override;
    void SetWorld(UWorld* InWorld);
    APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;

    template <typename T> T* GetSubsystem() const { return Cast<T>(Subsystems.GetSubsystem(T::StaticClass())); }
    USubsystem* GetSubsystemBase(const UClass* Class) const { return Subsystems.GetSubsystem(Class); }

    /// The local player's display name (outside text: control characters are removed).
    const FString& GetLocalPlayerName() const { return LocalPlayerName; }
    void SetLocalPlayerName(FStringView Name);
    /// The local player's own id, sent at login as the unique net id (empty when the game gives
    /// none): a player is known by it, not by a name two machines may share.
    const FString& GetLocalPlayerId() const { return LocalPlayerId; }
    void SetLocalPlayerId(FStringView Id);
    bool IsInitialized() const { return bInitialized; }

private:
    FSubsystemCollectionBase Subsystems;
    TObjectPtr<UWorld> CurrentWorld;
    FString LocalPlayerName = "Player";
    FString LocalPlayerId;
    bool bInitialized = false;
};
