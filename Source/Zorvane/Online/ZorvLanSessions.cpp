#include "Zorvane/Online/ZorvLanSessions.h"

#include "Engine/Core/PlatformTime.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <random>

FZorvLanSessions::FZorvLanSessions()
{
    static std::mt19937 Random{std::random_device{}()};
    SessionId = Str::Printf("%08x%08x", unsigned(Random()), unsigned(Random()));
}

FZorvLanSessions::FNamedSession* FZorvLanSessions::Find(const FString& SessionName)
{
    for (FNamedSession& Session : Sessions)
    {
        if (Session.Name == SessionName)
        {
            return &Session;
        }
    }
    return nullptr;
}

const FZorvLanSessions::FNamedSession* FZorvLanSessions::Find(const FString& SessionName) const
{
    return const_cast<FZorvLanSessions*>(this)->Find(SessionName);
}

bool FZorvLanSessions::CreateSession(int32 HostingPlayer, const FString& SessionName, const FZorvSessionSettings& Settings)
{
    (void)HostingPlayer;
    if (Find(SessionName))
    {
        return false;
    }
    FString Error;
    const bool bOpen = Beacon.OpenHost(BeaconPort, Error);
    if (bOpen)
    {
        Sessions.push_back({SessionName, Settings, true, FString()});
    }
    else
    {
        UE_LOG(LogZorvane, Warning, "LAN beacon: %s", Error.c_str());
    }
    Later([this, SessionName, bOpen]() {
        if (OnCreateSessionComplete)
        {
            OnCreateSessionComplete(SessionName, bOpen);
        }
    });
    return true;
}

bool FZorvLanSessions::StartSession(const FString& SessionName)
{
    return Find(SessionName) != nullptr;
}

bool FZorvLanSessions::UpdateSession(const FString& SessionName, const FZorvSessionSettings& Settings, bool bRefreshOnlineData)
{
    (void)bRefreshOnlineData;
    FNamedSession* Session = Find(SessionName);
    if (!Session)
    {
        return false;
    }
    Session->Settings = Settings;
    return true;
}

bool FZorvLanSessions::DestroySession(const FString& SessionName)
{
    FNamedSession* Session = Find(SessionName);
    if (!Session)
    {
        return false;
    }
    if (Session->bHosted)
    {
        Beacon.CloseHost();
    }
    Sessions.erase(Sessions.begin() + (Session - Sessions.data()));
    Later([this, SessionName]() {
        if (OnDestroySessionComplete)
        {
            OnDestroySessionComplete(SessionName, true);
        }
    });
    return true;
}

const FZorvSessionSettings* FZorvLanSessions::GetNamedSession(const FString& SessionName) const
{
    const FNamedSession* Session = Find(SessionName);
    return Session ? &Session->Settings : nullptr;
}

bool FZorvLanSessions::FindSessions(int32 SearchingPlayer, int32 MaxResults)
{
    (void)SearchingPlayer;
    if (bSearching)
    {
        return false;
    }
    FString Error;
    if (!Beacon.StartSearch(BeaconPort, Error))
    {
        UE_LOG(LogZorvane, Warning, "LAN search could not start: %s", Error.c_str());
        return false;
    }
    bSearching = true;
    SearchEndsAt = FPlatformTime::Seconds() + SearchSeconds;
    SearchLimit = std::max(MaxResults, 1);
    Found.clear();
    return true;
}

bool FZorvLanSessions::JoinSession(int32 Player, const FString& SessionName, const FZorvSessionSearchResult& Result)
{
    (void)Player;
    if (Find(SessionName))
    {
        Later([this, SessionName]() {
            if (OnJoinSessionComplete)
            {
                OnJoinSessionComplete(SessionName, EZorvJoinResult::AlreadyInSession);
            }
        });
        return true;
    }
    const EZorvJoinResult Outcome = Result.HostAddress.empty() ? EZorvJoinResult::CouldNotRetrieveAddress : EZorvJoinResult::Success;
    if (Outcome == EZorvJoinResult::Success)
    {
        Sessions.push_back({SessionName, Result.Settings, false, Result.HostAddress});
    }
    Later([this, SessionName, Outcome]() {
        if (OnJoinSessionComplete)
        {
            OnJoinSessionComplete(SessionName, Outcome);
        }
    });
    return true;
}

bool FZorvLanSessions::GetResolvedConnectString(const FString& SessionName, FString& OutAddress) const
{
    const FNamedSession* Session = Find(SessionName);
    if (!Session || Session->HostAddress.empty())
    {
        return false;
    }
    OutAddress = Session->HostAddress;
    return true;
}

void FZorvLanSessions::Tick()
{
    for (const FNamedSession& Session : Sessions)
    {
        if (Session.bHosted)
        {
            FZorvLanAdvert Advert{Session.Settings, OwnerName, GamePort ? GamePort() : 7777, SessionId};
            Beacon.AnswerQueries(Advert);
        }
    }
    if (bSearching)
    {
        TArray<FZorvLanAnswer> Answers;
        Beacon.ReadAnswers(Answers);
        for (FZorvLanAnswer& Answer : Answers)
        {
            // One host answers once however many ways the query reached it; a host on this
            // machine is reached over the loopback, which also works when it listens there only.
            const FString Address = Answer.FromIp + Str::Printf(":%d", Answer.Advert.GamePort);
            auto Seen = std::find_if(Found.begin(), Found.end(),
                                     [&Answer](const FZorvSessionSearchResult& R) { return R.SessionId == Answer.Advert.SessionId; });
            if (Seen != Found.end())
            {
                if (Answer.FromIp == "127.0.0.1")
                {
                    Seen->HostAddress = Address;
                }
                continue;
            }
            if (int32(Found.size()) >= SearchLimit)
            {
                continue;
            }
            FZorvSessionSearchResult Result;
            Result.Settings = Answer.Advert.Settings;
            Result.OwningUserId = Answer.Advert.SessionId;
            Result.OwningUserName = Answer.Advert.Owner;
            Result.SessionId = Answer.Advert.SessionId;
            Result.PingMs = Answer.PingMs;
            Result.HostAddress = Address;
            Found.push_back(std::move(Result));
        }
        if (FPlatformTime::Seconds() >= SearchEndsAt)
        {
            bSearching = false;
            Beacon.StopSearch();
            const TArray<FZorvSessionSearchResult> Results = std::move(Found);
            Found.clear();
            Later([this, Results]() {
                if (OnFindSessionsComplete)
                {
                    OnFindSessionsComplete(true, Results);
                }
            });
        }
    }
    TArray<TFunction<void()>> Due = std::move(Pending);
    Pending.clear();
    for (TFunction<void()>& Completion : Due)
    {
        Completion();
    }
}
