#pragma once
// FZorvLanSessions: game sessions on the local network, over the LAN beacon. Hosting opens the
// beacon and answers searches with the session's keys; a search listens for answers for a
// second; joining a found session remembers the host's address for the travel. Completions
// arrive from Tick, never inside the call that started them. Game thread only.

#include "Zorvane/Online/ZorvLanBeacon.h"
#include "Zorvane/Online/ZorvOnlineSessions.h"

class FZorvLanSessions final : public IZorvOnlineSessions
{
public:
    /// Seconds a search listens for answers.
    static constexpr double SearchSeconds = 1.0;

    FZorvLanSessions();

    /// The beacon port (tests and -ZorvLanPort= choose another).
    int32 BeaconPort = FZorvLanBeacon::DefaultPort;
    /// The port the hosted game listens on, asked when an answer is sent.
    TFunction<int32()> GamePort;
    /// The owner's name sent with the advert.
    FString OwnerName = "Host";

    bool CreateSession(int32 HostingPlayer, const FString& SessionName, const FZorvSessionSettings& Settings) override;
    bool StartSession(const FString& SessionName) override;
    bool UpdateSession(const FString& SessionName, const FZorvSessionSettings& Settings, bool bRefreshOnlineData) override;
    bool DestroySession(const FString& SessionName) override;
    const FZorvSessionSettings* GetNamedSession(const FString& SessionName) const override;
    bool FindSessions(int32 SearchingPlayer, int32 MaxResults) override;
    bool JoinSession(int32 Player, const FString& SessionName, const FZorvSessionSearchResult& Result) override;
    bool GetResolvedConnectString(const FString& SessionName, FString& OutAddress) const override;
    void Tick() override;

    /// Adds what one answer tells to a search's results (at most Limit of them). Hosts are told
    /// apart by address and session: a second address never takes over a session listed at the
    /// first (a copy of a host's session id lists at its own address), and the only merge is a
    /// host on this machine heard both over the loopback and at LocalIp, which lists once, at the
    /// loopback.
    static void AddAnswer(TArray<FZorvSessionSearchResult>& Results, const FZorvLanAnswer& Answer, int32 Limit, const FString& LocalIp);

private:
    struct FNamedSession
    {
        FString Name;
        FZorvSessionSettings Settings;
        bool bHosted = false;
        FString HostAddress;
    };
    FNamedSession* Find(const FString& SessionName);
    const FNamedSession* Find(const FString& SessionName) const;
    void Later(TFunction<void()> Completion) { Pending.push_back(std::move(Completion)); }

    FZorvLanBeacon Beacon;
    TArray<FNamedSession> Sessions;
    FString SessionId;
    TArray<TFunction<void()>> Pending;
    bool bSearching = false;
    double SearchEndsAt = 0;
    int32 SearchLimit = 0;
    TArray<FZorvSessionSearchResult> Found;
};
