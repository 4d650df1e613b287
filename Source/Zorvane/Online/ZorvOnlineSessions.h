#pragma once
// IZorvOnlineSessions: the session interface of one online service (the local network's, or
// the friends service's): host a game session, find others' sessions, join one and learn the
// host's address. Every operation returns whether it started; its outcome arrives later
// through the completion of the same name, on the game thread, from Tick.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Online/ZorvSessionSettings.h"

class IZorvOnlineSessions
{
public:
    virtual ~IZorvOnlineSessions() = default;

    virtual bool CreateSession(int32 HostingPlayer, const FString& SessionName, const FZorvSessionSettings& Settings) = 0;
    virtual bool StartSession(const FString& SessionName) = 0;
    virtual bool UpdateSession(const FString& SessionName, const FZorvSessionSettings& Settings, bool bRefreshOnlineData) = 0;
    virtual bool DestroySession(const FString& SessionName) = 0;
    /// The settings of the named session this process holds (hosted or joined); null without one.
    virtual const FZorvSessionSettings* GetNamedSession(const FString& SessionName) const = 0;
    virtual bool FindSessions(int32 SearchingPlayer, int32 MaxResults) = 0;
    virtual bool JoinSession(int32 Player, const FString& SessionName, const FZorvSessionSearchResult& Result) = 0;
    /// The host's address of a joined session; false when there is none.
    virtual bool GetResolvedConnectString(const FString& SessionName, FString& OutAddress) const = 0;
    /// Runs the service's pending work and completions; called every frame.
    virtual void Tick() = 0;

    TFunction<void(const FString& SessionName, bool bSuccess)> OnCreateSessionComplete;
    TFunction<void(const FString& SessionName, bool bSuccess)> OnDestroySessionComplete;
    TFunction<void(bool bSuccess, const TArray<FZorvSessionSearchResult>& Results)> OnFindSessionsComplete;
    TFunction<void(const FString& SessionName, EZorvJoinResult Result)> OnJoinSessionComplete;
};
