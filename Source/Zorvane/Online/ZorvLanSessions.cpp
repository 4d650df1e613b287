/*
 * Keeps the named sessions this process hosts or has joined, and turns beacon answers into search
 * results. Calls such as CreateSession and JoinSession do their work at once but queue their
 * completion in Pending, and Tick runs the queue. Tick also drives the rest: it answers queries
 * for hosted sessions, repeats the search's query, collects answers through AddAnswer and closes
 * the search when its time is up. Without regular ticks a host stays silent and a search never
 * ends.
 */
#include "Zorvane/Online/ZorvLanSessions.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <random>

// The id is made once per object and shared by the sessions it hosts. Both halves are padded to 8
// hex digits, so it is 16 characters long, within the beacon's MaxIdBytes. Searchers use it to
// recognise one host heard at two addresses.
FZorvLanSessions::FZorvLanSessions()
{
    static std::mt19937 Random{std::random_device{}()};
    SessionId = Str::Printf("%08x%08x", unsigned(Random()), unsigned(Random()));
}

// The pointer leads into the Sessions array, so adding or erasing a session can invalidate it.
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

// False means the name is taken, and no completion follows. A beacon that fails to open still
// returns true and reports the failure through the completion, with no session stored.
bool FZorvLanSessions::CreateSession(int32 HostingPlayer, const FString& SessionName, const FZorvSessionSettings& Settings)
{
    (void)HostingPlayer;
    if (Find(SessionName))
    {
        return false;
    }
    FString Error;
    const bool bOpen = Beacon.OpenHost(BeaconPort, Error, FZorvLanBeacon::BindAddressFromCommandLine());
    if (bOpen)
    {
        // The empty address marks that there is nowhere to travel to: GetResolvedConnectString
        // returns false for a hosted session.
        Sessions.push_back({SessionName, Settings, true, FString()});
    }
    else
    {
        UE_LOG(LogZorvane, Warning, "LAN beacon: %s", Error.c_str());
    }
    // The name is captured by value because the caller's string may be gone when Tick runs this.
    // The delegate is tested at that time too, not now.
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
    // A hosted session needs no further step: the next Tick builds its advert from these settings.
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
    // A joined session leaves the beacon alone, as it never opened it. This has to be read before
    // the erase below, which invalidates the pointer.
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

// One search at a time: false while another runs or when the query could not be sent, and then no
// completion follows.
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
    // StartSearch has already sent the first copy.
    QueriesSent = 1;
    SearchEndsAt = FPlatformTime::Seconds() + SearchSeconds;
    // A limit of zero or less becomes 1, so the result list has room for at least one row.
    SearchLimit = std::max(MaxResults, 1);
    Found.clear();
    return true;
}

// Sends nothing to the host; it records the address from the search result. Each outcome, even
// AlreadyInSession, arrives through the completion while the call returns true.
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
        // Stored before the completion is queued, so the handler can already ask
        // GetResolvedConnectString for the address.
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
            // Built anew each tick, so changed settings, owner name or game port reach the next
            // searcher.
            FZorvLanAdvert Advert{Session.Settings, OwnerName, GamePort ? GamePort() : 7777, SessionId};
            Beacon.AnswerQueries(Advert);
        }
    }
    if (bSearching)
    {
        const double Began = SearchEndsAt - SearchSeconds;
        // With one second and three queries, the repeats fall due at 1 / 3.5 and 2 / 3.5, about
        // 0.29 and 0.57 seconds in, which leaves over 0.4 seconds for the last answers. At most
        // one repeat goes out per tick.
        if (QueriesSent < QueriesPerSearch && FPlatformTime::Seconds() >= Began + QueriesSent * SearchSeconds / (QueriesPerSearch + 0.5))
        {
            Beacon.RepeatQuery(BeaconPort);
            ++QueriesSent;
        }
        TArray<FZorvLanAnswer> Answers;
        Beacon.ReadAnswers(Answers);
        // Looked up just when there are answers to compare it with.
        const FString LocalIp = Answers.empty() ? FString() : FUdpAddress::LocalIPv4();
        for (const FZorvLanAnswer& Answer : Answers)
        {
            AddAnswer(Found, Answer, SearchLimit, LocalIp, &FirstAnnouncers);
        }
        // Tested after the answers were read, so those waiting at the deadline still count.
        if (FPlatformTime::Seconds() >= SearchEndsAt)
        {
            // Cleared before the completion runs, so its handler can start the next search
            // straight away.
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
    // The queue is moved out before it runs. A handler that starts another operation adds to
    // Pending, not to the array being walked, and that completion waits for the next Tick. The
    // search result queued above still goes out in this one.
    TArray<TFunction<void()>> Due = std::move(Pending);
    Pending.clear();
    for (TFunction<void()>& Completion : Due)
    {
        Completion();
    }
}

void FZorvLanSessions::AddAnswer(TArray<FZorvSessionSearchResult>& Results, const FZorvLanAnswer& Answer, int32 Limit, const FString& LocalIp,
                                 TMap<FString, FString>* FirstAnnouncers)
{
    const FString Address = Answer.FromIp + Str::Printf(":%d", Answer.Advert.GamePort);
    const auto IpOf = [](const FString& HostAddress) { return HostAddress.substr(0, HostAddress.rfind(':')); };
    const bool bLoopback = Str::StartsWith(Answer.FromIp, "127.");
    const bool bThisMachine = bLoopback || Answer.FromIp == LocalIp;
    // The first address is kept and never replaced. Once 256 ids are held, a new one goes
    // unremembered and the loopback rule below decides for it.
    if (FirstAnnouncers && !FirstAnnouncers->count(Answer.Advert.SessionId) && FirstAnnouncers->size() < MaxRememberedSessions)
    {
        (*FirstAnnouncers)[Answer.Advert.SessionId] = Answer.FromIp;
    }
    const FString* First = nullptr;
    if (const auto Announced = FirstAnnouncers ? FirstAnnouncers->find(Answer.Advert.SessionId) : TMap<FString, FString>::iterator();
        FirstAnnouncers && Announced != FirstAnnouncers->end())
    {
        First = &Announced->second;
    }
    for (FZorvSessionSearchResult& Listed : Results)
    {
        if (Listed.SessionId != Answer.Advert.SessionId)
        {
            continue;
        }
        const FString ListedIp = IpOf(Listed.HostAddress);
        // Keeps the row as first heard, including its ping, which for answers to repeated queries
        // would be counted from the first query and so come out longer.
        if (ListedIp == Answer.FromIp)
        {
            return; // the same host again (the query reached it more than one way)
        }
        const bool bListedHere = Str::StartsWith(ListedIp, "127.") || ListedIp == LocalIp;
        // When either address belongs to another machine, the loop goes on and the answer can get
        // a row of its own despite the equal id.
        if (bThisMachine && bListedHere)
        {
            // One host of this machine, heard two ways: it lists at the address that announced it
            // first, so another process copying its id cannot take its row; without that, at the
            // loopback, which also works when it listens there only.
            const bool bFirst = First && *First == Answer.FromIp;
            if (bFirst || (bLoopback && !(First && *First == ListedIp)))
            {
                Listed.Settings = Answer.Advert.Settings;
                Listed.OwningUserName = Answer.Advert.Owner;
                Listed.PingMs = Answer.PingMs;
                Listed.HostAddress = Address;
            }
            return;
        }
    }
    const auto RowsOf = [&Results, &IpOf](const FString& Ip) {
        return int32(std::count_if(Results.begin(), Results.end(), [&](const FZorvSessionSearchResult& R) { return IpOf(R.HostAddress) == Ip; }));
    };
    // The loopback counts as holding no rows, so the cap per address never stops it.
    const int32 Rows = bLoopback ? 0 : RowsOf(Answer.FromIp);
    if (Rows >= MaxRowsPerAddress)
    {
        return;
    }
    if (int32(Results.size()) >= Limit)
    {
        // A full list: the address with the most rows gives up its last one, when it has more
        // than this address would then.
        int32 Most = 0;
        FString Crowded;
        for (const FZorvSessionSearchResult& Listed : Results)
        {
            const FString Ip = IpOf(Listed.HostAddress);
            // Strictly greater, so among equally crowded addresses the one listed first is chosen.
            if (const int32 Count = RowsOf(Ip); Count > Most)
            {
                Most = Count;
                Crowded = Ip;
            }
        }
        // If the most crowded address has 4 rows and this one none, 4 is more than 1 and a row is
        // given up. If each address has one row, 1 is not more than 1 and the newcomer is dropped;
        // otherwise equal addresses would keep displacing each other.
        if (Most <= Rows + 1)
        {
            return;
        }
        const auto Last = std::find_if(Results.rbegin(), Results.rend(), [&](const FZorvSessionSearchResult& R) { return IpOf(R.HostAddress) == Crowded; });
        // A reverse iterator's base() points one element past it, so it is advanced first to erase
        // the row that was found.
        Results.erase(std::next(Last).base());
    }
    FZorvSessionSearchResult Result;
    Result.Settings = Answer.Advert.Settings;
    // The advert carries no user id, so the session id stands in for it.
    Result.OwningUserId = Answer.Advert.SessionId;
    Result.OwningUserName = Answer.Advert.Owner;
    Result.SessionId = Answer.Advert.SessionId;
    Result.PingMs = Answer.PingMs;
    Result.HostAddress = Address;
    Results.push_back(std::move(Result));
}
