#pragma once
// IZorvSteamService: the friends service co-op can also run over: a signed-in user with a
// nickname, the friends who play this game and their open sites, lobbies and the overlay's
// invite dialog. No such service ships with this build, so the game runs with Steam off (LAN
// and join by address); tests plug in a scripted one through UZorvSessionSubsystem.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Online/ZorvOnlineSessions.h"

class IZorvSteamService
{
public:
    virtual ~IZorvSteamService() = default;

    /// The service's name; the session subsystem counts it as Steam only when it is "STEAM".
    virtual FString GetName() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual FString GetNickname() const = 0;
    virtual FString GetUserId() const = 0;
    /// Its session interface (lobbies); null when it has none.
    virtual IZorvOnlineSessions* GetSessions() = 0;
    /// Reads the friends of the list "inGamePlayers" who play this game in a session; the ids
    /// arrive in OnRead. False when the read could not start.
    virtual bool ReadFriendsInGame(TFunction<void(bool bOk, const TArray<FString>& FriendIds)> OnRead) = 0;
    /// Looks up one friend's session; the results arrive in OnFound.
    virtual bool FindFriendSession(const FString& FriendId, TFunction<void(bool bOk, const TArray<FZorvSessionSearchResult>&)> OnFound) = 0;
    /// Opens the overlay's invite dialog for the game session; false when it cannot.
    virtual bool ShowInviteDialog() = 0;
};
