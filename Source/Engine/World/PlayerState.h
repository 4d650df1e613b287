#pragma once
// APlayerState: the replicated record of one player (name, id, ping). Made by the player's
// controller on the server; listed in the game state's PlayerArray.

#include "Engine/World/Actor.h"

class APawn;
class APlayerController;

/// A player's unique id from the session layer (empty when there is none).
struct FUniqueNetIdRepl
{
    FString Id;
    bool IsValid() const { return !Id.empty(); }
    FString ToString() const { return Id; }
    bool operator==(const FUniqueNetIdRepl& Other) const { return Id == Other.Id; }
};

class APlayerState : public AActor
{
    ZCLASS(APlayerState, AActor, Engine)
public:
    APlayerState();

    static void DeclareProperties(TPropertyBuilder<APlayerState>& P);

    const FString& GetPlayerName() const { return PlayerName; }
    /// Names come from outside: control characters are removed and the length capped
    /// (MaxPlayerNameBytes).
    virtual void SetPlayerName(const FString& S);
    static constexpr size_t MaxPlayerNameBytes = 64;
    /// Clients: the replicated name changed (name tags follow it).
    virtual void OnRep_PlayerName() {}
    int32 GetPlayerId() const { return PlayerId; }
    void SetPlayerId(int32 NewId) { PlayerId = NewId; }
    /// Round-trip time in milliseconds.
    float GetPingInMilliseconds() const { return ExactPing; }
    void SetPing(float Milliseconds) { ExactPing = Milliseconds; CompressedPing = static_cast<uint8>(std::min(255.f, Milliseconds / 4.f)); }
    const FUniqueNetIdRepl& GetUniqueId() const { return UniqueId; }
    void SetUniqueId(const FUniqueNetIdRepl& InId) { UniqueId = InId; }
    bool IsABot() const { return bIsABot; }
    bool IsOnlyASpectator() const { return bOnlySpectator; }

    /// Copies what survives a reconnect or travel (name, id, unique id) into Target.
    virtual void CopyProperties(APlayerState* Target);
    /// Takes what CopyProperties would give from Other.
    virtual void OverrideWith(APlayerState* Other);

    APawn* GetPawn() const;
    template <typename T> T* GetPawn() const { return Cast<T>(GetPawn()); }
    APlayerController* GetPlayerController() const;

    bool bIsABot = false;
    bool bOnlySpectator = false;

protected:
    FString PlayerName;
    int32 PlayerId = 0;
    uint8 CompressedPing = 0;
    float ExactPing = 0.f;
    FUniqueNetIdRepl UniqueId;
};
