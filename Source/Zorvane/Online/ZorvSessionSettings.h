#pragma once
// FZorvSessionSettings: what one game session is advertised with (its connection counts, how it
// is found and joined, and its settings keys), and FZorvSessionSearchResult: one session a
// search found. Both are plain values that the online services copy.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/StringUtil.h"

/// The session name every hosted or joined game session is held under.
inline constexpr const char* ZorvGameSessionName = "GameSession";

struct FZorvSessionSettings
{
    int32 NumPublicConnections = 0;
    int32 NumPrivateConnections = 0;
    bool bShouldAdvertise = false;
    bool bAllowJoinInProgress = false;
    bool bIsLANMatch = false;
    bool bUsesPresence = false;
    bool bAllowInvites = false;
    bool bAllowJoinViaPresence = false;
    bool bAllowJoinViaPresenceFriendsOnly = false;
    bool bUseLobbiesIfAvailable = false;
    /// The settings keys in the order they were first set; values are kept as text.
    TArray<TPair<FString, FString>> Keys;

    void Set(const FString& Key, const FString& Value);
    void Set(const FString& Key, int32 Value);
    /// False (Out unchanged) when the key is missing.
    bool Get(const FString& Key, FString& Out) const;
    /// False (Out unchanged) when the key is missing or not a whole number.
    bool Get(const FString& Key, int32& Out) const;
};

struct FZorvSessionSearchResult
{
    FZorvSessionSettings Settings;
    /// The session owner's user id and name (empty id: no owner known).
    FString OwningUserId;
    FString OwningUserName;
    /// The service's id of the session (empty: no valid session info).
    FString SessionId;
    int32 PingMs = 0;
    /// Where the host's game listens ("192.168.1.23:7777"), from the service's own address of
    /// the answer, never from the advertised text.
    FString HostAddress;

    bool HasOwner() const { return !OwningUserId.empty(); }
    bool IsValid() const { return !SessionId.empty(); }
};

/// The outcome of a join, as the online services report it.
enum class EZorvJoinResult : uint8
{
    Success,
    SessionIsFull,
    SessionDoesNotExist,
    CouldNotRetrieveAddress,
    AlreadyInSession,
    UnknownError,
};
