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
    /// Times a search sends its query, spread over its first two thirds.
    static constexpr int32 QueriesPerSearch = 3;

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

    /// Rows one address (other than the loopback) may take in a search's results.
    static constexpr int32 MaxRowsPerAddress = 4;
    /// Sessions whose first announcer a search keeps in mind (a flood of made-up ids costs no more).
    static constexpr size_t MaxRememberedSessions = 256;

    /// Adds what one answer tells to a search's results (at most Limit of them). Hosts are told
    /// apart by address and session: a second address never takes over a session listed at the
    /// first (a copy of a host's session id lists at its own address), and the only merge is a
    /// host on this machine heard both over the loopback and at LocalIp, which lists once, at the
    /// address that first announced the session (FirstAnnouncers, kept across searches, when
    /// given; else the loopback). One address takes at most MaxRowsPerAddress rows, and on a full
    /// list a new address takes a row of the address that holds the most, so answers from up to
    /// Limit - 1 other addresses, however many each sends, never keep a host off the list.
    static void AddAnswer(TArray<FZorvSessionSearchResult>& Results, const FZorvLanAnswer& Answer, int32 Limit, const FString& LocalIp,
                          TMap<FString, FString>* FirstAnnouncers = nullptr);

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
    int32 QueriesSent = 0;
    int32 SearchLimit = 0;
    TArray<FZorvSessionSearchResult> Found;
    /// Session id -> the address that first announced it in any search of this run.
    TMap<FString, FString> FirstAnnouncers;
};
