// The joining half of the session subsystem: the LAN and friends' site lists, and the joins by
// list and by typed address, with their refusals.
#include "Zorvane/Online/ZorvSessionSubsystem.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/World/Engine.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Online/ZorvLanSessions.h"
#include "Zorvane/Online/ZorvSessionHost.h"
#include "Zorvane/Online/ZorvSteamService.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

namespace
{
/// Not empty; after an optional sign, digits and at most one ".".
bool IsNumeric(FStringView Text)
{
    if (Text.empty())
    {
        return false;
    }
    size_t I = (Text[0] == '+' || Text[0] == '-') ? 1 : 0;
    bool bDigit = false;
    int32 Dots = 0;
    for (; I < Text.size(); ++I)
    {
        if (Text[I] == '.')
        {
            if (++Dots > 1)
            {
                return false;
            }
        }
        else if (Text[I] >= '0' && Text[I] <= '9')
        {
            bDigit = true;
        }
        else
        {
            return false;
        }
    }
    // At least one digit is required: "+5", "1." and ".5" pass, while "-" and "." fail.
    return bDigit;
}

/// The whole number read from the start (after the sign) up to the first non-digit, capped.
int64 LeadingValue(FStringView Text)
{
    size_t I = (!Text.empty() && (Text[0] == '+' || Text[0] == '-')) ? 1 : 0;
    const bool bNegative = !Text.empty() && Text[0] == '-';
    int64 Value = 0;
    for (; I < Text.size() && Text[I] >= '0' && Text[I] <= '9'; ++I)
    {
        // Capping at each step keeps a long run of digits from overflowing. 99999999999 ends at
        // 1000000, still outside the port and address ranges the callers test.
        Value = std::min<int64>(Value * 10 + (Text[I] - '0'), 1000000);
    }
    return bNegative ? -Value : Value;
}

bool IsHostNameChar(char C)
{
    // Plain ASCII ranges, so the answer doesn't depend on the locale, and the bytes of a
    // multi-byte UTF-8 character are refused.
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '.' || C == '-';
}
} // namespace

FString UZorvSessionSubsystem::FullSentence(const FZorvSiteListing& Site)
{
    return Str::Printf("%s is full (%d/%d crew).", Site.Name.c_str(), Site.Crew, Site.MaxCrew);
}

FString UZorvSessionSubsystem::DifferentBuildSentence(const FZorvSiteListing& Site)
{
    return Str::Printf("%s runs a different build of ZORVANE (%s; yours is %s). Both players need the same zip.", Site.Name.c_str(),
                       Site.Build.empty() ? "unknown" : Site.Build.c_str(), GetBuildId().c_str());
}

// Fills both lists without a search. LanResults gets one entry per LAN site because JoinLanSite
// uses the same index for both. The Steam results stay blank, so their IsValid is false.
void UZorvSessionSubsystem::SetListsForTest(TArray<FZorvSiteListing> InLanSites, TArray<FZorvSiteListing> InSteamSites)
{
    LanSites = std::move(InLanSites);
    SteamSites = std::move(InSteamSites);
    LanResults.assign(LanSites.size(), FZorvSessionSearchResult());
    for (size_t I = 0; I < LanSites.size(); ++I)
    {
        LanResults[I].SessionId = Str::Printf("test-%zu", I);
        LanResults[I].HostAddress = LanSites[I].Address;
    }
    SteamResults.assign(SteamSites.size(), FZorvSessionSearchResult());
    LanListTime = SteamListTime = FPlatformTime::Seconds();
}

// Does nothing while a search or a join is under way; a non-empty JoinLabel marks the join. Once
// started, the search counts as running until OnLanSearchComplete.
void UZorvSessionSubsystem::FindLanSites()
{
    if (!Lan || bLanSearching || !JoinLabel.empty())
    {
        return;
    }
    bLanSearching = Lan->FindSessions(0, 32);
    if (!bLanSearching)
    {
        // A search that couldn't start still moves the list's time on, as a finished one does.
        LanListTime = FPlatformTime::Seconds();
    }
}

void UZorvSessionSubsystem::OnLanSearchComplete(bool bSuccess, const TArray<FZorvSessionSearchResult>& Results)
{
    (void)bSuccess;
    bLanSearching = false;
    LanListTime = FPlatformTime::Seconds();
    // The lists are rebuilt from nothing, so a site that didn't answer this search disappears.
    LanSites.clear();
    LanResults.clear();
    for (const FZorvSessionSearchResult& Result : Results)
    {
        FZorvSiteListing Listing;
        if (!Result.HasOwner() || !Result.IsValid() || !FZorvSiteListing::FromSearchResult(Result, false, GetBuildId(), Listing))
        {
            continue;
        }
        // LanResults and LanSites must stay parallel: a result is added to both or, by the skip
        // above, to neither. JoinLanSite reads both with one index.
        LanResults.push_back(Result);
        LanSites.push_back(std::move(Listing));
    }
    if (LanSites.empty())
    {
        UE_LOG(LogZorvane, Log, "LAN search: 0 site(s)");
    }
    else
    {
        UE_LOG(LogZorvane, Log, "LAN search: %d site(s), first '%s' at %s", int32(LanSites.size()), LanSites[0].Name.c_str(),
               LanSites[0].Address.c_str());
    }
}

// Starts a chain: the service names the friends in the game, AskNextFriend asks them one by one,
// and PublishSteamSites swaps in what was found. Results gather in the working lists, so the shown
// list stays as it was until the end.
void UZorvSessionSubsystem::FindSteamSites()
{
    IZorvSteamService* Service = GetSteamService();
    if (!Service || Service->GetName() != "STEAM" || !IsSteamOnline() || bSteamSearching || bOverlayOpen || !JoinLabel.empty() ||
        PendingInviteJoin)
    {
        return;
    }
    bSteamSearching = true;
    bAwaitingFriendSession = false;
    SteamSearchStartTime = FPlatformTime::Seconds();
    FriendsToAsk.clear();
    WorkingSteamSites.clear();
    WorkingSteamResults.clear();
    // The answer may come after this object is gone, and a weak pointer then gives null. It may
    // also come after TickCheck has timed the search out, which the bSteamSearching test catches.
    TWeakObjectPtr<UZorvSessionSubsystem> Self(this);
    const bool bStarted = Service->ReadFriendsInGame([Self](bool bOk, const TArray<FString>& Friends) {
        UZorvSessionSubsystem* Sessions = Self.Get();
        if (!Sessions || !Sessions->bSteamSearching)
        {
            return;
        }
        if (bOk)
        {
            // After a failed read the list stays empty, and AskNextFriend goes straight to
            // publishing.
            Sessions->FriendsToAsk = Friends;
        }
        Sessions->AskNextFriend();
    });
    if (!bStarted)
    {
        // Publishes the empty working lists and, more importantly, clears bSteamSearching;
        // otherwise no new search could start until the time-out.
        PublishSteamSites();
    }
}

// Asks one friend and is called again from the answer, so one question at a time is open. It ends
// when no friend is left or Steam goes offline, and publishes what was gathered so far.
void UZorvSessionSubsystem::AskNextFriend()
{
    if (!bSteamSearching)
    {
        return;
    }
    IZorvSteamService* Service = IsSteamOnline() ? GetSteamService() : nullptr;
    if (FriendsToAsk.empty() || !Service)
    {
        PublishSteamSites();
        return;
    }
    // Copied, because pop_back destroys the element. Friends are taken from the back: A, B, C are
    // asked as C, B, A.
    const FString Friend = FriendsToAsk.back();
    FriendsToAsk.pop_back();
    // Set before the question goes out, so that an answer given from inside FindFriendSession is
    // accepted too.
    bAwaitingFriendSession = true;
    TWeakObjectPtr<UZorvSessionSubsystem> Self(this);
    const bool bAsked = Service->FindFriendSession(Friend, [Self](bool, const TArray<FZorvSessionSearchResult>& Results) {
        UZorvSessionSubsystem* Sessions = Self.Get();
        if (!Sessions || !Sessions->bAwaitingFriendSession)
        {
            return;
        }
        // Has to be cleared before AskNextFriend below, which sets it again for the next friend.
        Sessions->bAwaitingFriendSession = false;
        for (const FZorvSessionSearchResult& Result : Results)
        {
            FZorvSiteListing Listing;
            if (Result.HasOwner() && Result.IsValid() && FZorvSiteListing::FromSearchResult(Result, true, GetBuildId(), Listing))
            {
                // As with the LAN lists, site and result go in together so that one index fits
                // both.
                Sessions->WorkingSteamSites.push_back(std::move(Listing));
                Sessions->WorkingSteamResults.push_back(Result);
            }
        }
        Sessions->AskNextFriend();
    });
    if (!bAsked)
    {
        bAwaitingFriendSession = false;
        // A friend who can't be asked is skipped. The recursion ends because each call takes one
        // friend off the list.
        AskNextFriend();
    }
}

void UZorvSessionSubsystem::PublishSteamSites()
{
    // The last answer and the time-out can both lead here. Only the first of them publishes, so
    // finished lists aren't overwritten with empty ones.
    if (!bSteamSearching)
    {
        return;
    }
    bSteamSearching = false;
    SteamListTime = FPlatformTime::Seconds();
    SteamSites = std::move(WorkingSteamSites);
    SteamResults = std::move(WorkingSteamResults);
    // A moved-from list has no promised contents, so both are emptied explicitly for the next
    // search.
    WorkingSteamSites.clear();
    WorkingSteamResults.clear();
    UE_LOG(LogZorvane, Log, "Steam friends' sites: %d%s", int32(SteamSites.size()),
           SteamSites.empty() ? "" : (", first: " + SteamSites[0].Describe()).c_str());
}

// True means that a join, or the destroy that must precede it, is under way; the outcome comes in
// OnLanJoinComplete. False leaves a status sentence that says why.
bool UZorvSessionSubsystem::JoinLanSite(int32 Index, APlayerController* Controller)
{
    static const char* Gone = "That site is no longer listed. Refresh and try again.";
    if (!Lan || !Controller)
    {
        SetStatus(Gone);
        return false;
    }
    // Kept because the join finishes in callbacks: OnLanSessionDestroyed repeats this call with
    // it, and OnLanJoinComplete travels with it.
    JoinRequester = Controller;
    if (Index < 0 || Index >= int32(LanResults.size()))
    {
        SetStatus(Gone);
        return false;
    }
    // Without a listing for the index, the crew and build tests are passed over and the label
    // reads "JOINING SITE".
    const FZorvSiteListing* Listing = Index < int32(LanSites.size()) ? &LanSites[Index] : nullptr;
    // A crew of 4 with a limit of 4 is refused here, before any traffic; 3 of 4 goes on.
    if (Listing && Listing->Crew >= Listing->MaxCrew)
    {
        SetStatus(FullSentence(*Listing));
        return false;
    }
    if (Listing && Listing->bDifferentBuild)
    {
        SetStatus(DifferentBuildSentence(*Listing));
        return false;
    }
    if (Lan->GetNamedSession(ZorvGameSessionName))
    {
        // The held session occupies the name the join needs. The index is stored before the
        // destroy, so OnLanSessionDestroyed can repeat the join once the name is free.
        PendingLanJoinIndex = Index;
        Lan->DestroySession(ZorvGameSessionName);
        return true;
    }
    // The label is also the mark of a running join: it holds back searches and, with the start
    // time, lets TickCheck time the join out. Both are set before JoinSession, so a completion
    // called from inside it can clear the label for good.
    JoinLabel = Str::Printf("JOINING %s", Listing ? Str::ToUpper(Listing->Name).c_str() : "SITE");
    JoinStartTime = FPlatformTime::Seconds();
    if (!Lan->JoinSession(0, ZorvGameSessionName, LanResults[Index]))
    {
        JoinLabel.clear();
        SetStatus("Could not join that site. Try JOIN BY IP with the host's address.");
        return false;
    }
    return true;
}

void UZorvSessionSubsystem::OnLanJoinComplete(const FString& Name, EZorvJoinResult Result)
{
    FString Address;
    if (Result == EZorvJoinResult::Success && Lan->GetResolvedConnectString(Name, Address))
    {
        // JoinLabel stays set, since the connection is still to come. A loaded map, a failure or a
        // cancel clears it.
        TravelTo(JoinRequester.Get(), Address);
        return;
    }
    // A success without an address also lands here and gets the last, general sentence.
    JoinLabel.clear();
    SetStatus(Result == EZorvJoinResult::SessionIsFull         ? "That site is full (4/4 crew)."
              : Result == EZorvJoinResult::SessionDoesNotExist ? "That site has closed."
                                                               : "Could not join that site. Try JOIN BY IP with the host's address.");
}

bool UZorvSessionSubsystem::JoinSteamSite(int32 Index, APlayerController* Controller)
{
    // Both lists are read with this index below, so it has to fit both.
    if (Index < 0 || Index >= int32(SteamSites.size()) || Index >= int32(SteamResults.size()))
    {
        SetStatus("That site is no longer listed. Wait for the list to refresh and try again.");
        return false;
    }
    const FZorvSiteListing& Listing = SteamSites[Index];
    // The build is tested before the crew, so a full site of another build gets the build
    // sentence; JoinLanSite tests them the other way round.
    if (Listing.bDifferentBuild)
    {
        SetStatus(DifferentBuildSentence(Listing));
        return false;
    }
    if (Listing.Crew < Listing.MaxCrew)
    {
        return JoinSteamResult(SteamResults[Index], Listing.Name, Controller);
    }
    SetStatus(FullSentence(Listing));
    return false;
}

// Shared by the friends' list, accepted invites and the second attempt after
// OnSteamSessionDestroyed. True means the join has begun, not that it succeeded.
bool UZorvSessionSubsystem::JoinSteamResult(const FZorvSessionSearchResult& Result, const FString& Name, APlayerController* Controller)
{
    IZorvOnlineSessions* SteamSide = SteamSessions();
    if (!SteamSide || !Controller)
    {
        SetStatus("Steam isn't running, so that site can't be reached. Start Steam, then ZORVANE.");
        return false;
    }
    JoinRequester = Controller;
    if (SteamSide->GetNamedSession(ZorvGameSessionName))
    {
        // Result and name are copied into members because the join waits for
        // OnSteamSessionDestroyed, by which time the caller's references may be gone.
        PendingSteamJoin = Result;
        PendingSteamJoinName = Name;
        SteamSide->DestroySession(ZorvGameSessionName);
        return true;
    }
    if (Lan && Lan.get() != SteamSide && Lan->GetNamedSession(ZorvGameSessionName))
    {
        // Nothing waits for this destroy: the LAN service holds its session apart from the Steam
        // one, whose name is already free here. The pointer test covers one object serving as
        // both.
        Lan->DestroySession(ZorvGameSessionName);
    }
    JoinLabel = Str::Printf("JOINING %s OVER STEAM", Str::ToUpper(Name).c_str());
    JoinStartTime = FPlatformTime::Seconds();
    UE_LOG(LogZorvane, Log, "Steam: joining lobby %s ('%s')", Result.IsValid() ? Result.SessionId.c_str() : "InvalidSession", Name.c_str());
    if (!SteamSide->JoinSession(0, ZorvGameSessionName, Result))
    {
        JoinLabel.clear();
        SetStatus("Steam couldn't join that site. Try again, or ask the host for a fresh invite.");
        return false;
    }
    return true;
}

void UZorvSessionSubsystem::OnSteamJoinComplete(const FString& Name, EZorvJoinResult Result)
{
    IZorvOnlineSessions* SteamSide = SteamSessions();
    FString Address;
    if (Result == EZorvJoinResult::Success && SteamSide && SteamSide->GetResolvedConnectString(Name, Address))
    {
        UE_LOG(LogZorvane, Log, "Steam: lobby joined, connecting to %s", Address.c_str());
        // The player who asked may be gone by the time the lobby answers, so the first local
        // player steps in.
        APlayerController* Controller = JoinRequester.Get() ? JoinRequester.Get() : FirstLocalController();
        TravelTo(Controller, Address);
        return;
    }
    JoinLabel.clear();
    if (Result == EZorvJoinResult::Success)
    {
        if (SteamSide)
        {
            // The lobby was joined but gave no address. Leaving it frees the session name, so the
            // next attempt doesn't start with a destroy.
            SteamSide->DestroySession(ZorvGameSessionName);
        }
        SetStatus("Steam couldn't join that site. Try again, or ask the host for a fresh invite.");
        return;
    }
    SetStatus(Result == EZorvJoinResult::SessionIsFull             ? "That site is full (4/4 crew)."
              : Result == EZorvJoinResult::SessionDoesNotExist     ? "That site has closed."
              : Result == EZorvJoinResult::CouldNotRetrieveAddress ? "Steam couldn't find the host's address. Ask them to re-open the site."
                                                                   : "Steam couldn't join that site. Try again, or ask the host for a fresh invite.");
}

bool UZorvSessionSubsystem::ParseJoinAddress(const FString& Text, FString& OutHost, int32& OutPort, FString& OutRefusal)
{
    const FString Trimmed = Str::StripControlChars(Str::Trim(Text));
    if (Trimmed.empty())
    {
        OutRefusal = "Type the host's address first, e.g. 192.168.1.23 (they see it on their pause screen).";
        return false;
    }
    FString Host = Trimmed;
    int32 Port = DefaultGamePort;
    // The last colon splits off the port. An IPv6 address isn't accepted: "::1" splits into ":"
    // and port 1, and the host ":" is refused below.
    const size_t Colon = Trimmed.rfind(':');
    if (Colon != FString::npos)
    {
        Host = Trimmed.substr(0, Colon);
        const FString PortText = Trimmed.substr(Colon + 1);
        // An empty port, as in "host:", or one with letters becomes 0, so the range test refuses
        // it along with 70000.
        const int64 Value = IsNumeric(PortText) ? LeadingValue(PortText) : 0;
        if (Value < 1 || Value > 65535)
        {
            OutRefusal = Str::Printf("\"%s\" has a bad port. Use an address like 192.168.1.23:7777.", Trimmed.c_str());
            return false;
        }
        Port = int32(Value);
    }
    const FString NotAnAddress = Str::Printf("\"%s\" isn't an address. Use one like 192.168.1.23.", Trimmed.c_str());
    // Reached with text such as ":7777", where the port is good but nothing stands before it.
    if (Host.empty())
    {
        OutRefusal = NotAnAddress;
        return false;
    }
    TArray<FString> Parts;
    size_t Start = 0;
    while (true)
    {
        const size_t Dot = Host.find('.', Start);
        Parts.push_back(Host.substr(Start, Dot == FString::npos ? FString::npos : Dot - Start));
        if (Dot == FString::npos)
        {
            break;
        }
        Start = Dot + 1;
    }
    const bool bAllNumeric = std::all_of(Parts.begin(), Parts.end(), [](const FString& P) { return IsNumeric(P); });
    if (bAllNumeric)
    {
        const bool bFour = Parts.size() == 4 && std::all_of(Parts.begin(), Parts.end(), [](const FString& P) {
                               return !P.empty() && LeadingValue(P) >= 0 && LeadingValue(P) <= 255 && P.find_first_not_of("0123456789") == FString::npos;
                           });
        if (!bFour)
        {
            OutRefusal = NotAnAddress;
            return false;
        }
    }
    else if (!std::all_of(Host.begin(), Host.end(), IsHostNameChar) || Host.front() == '-' || Host.front() == '.')
    {
        // A host name reaches the resolver and the travel URL: letters, digits, dots and hyphens only.
        OutRefusal = NotAnAddress;
        return false;
    }
    OutHost = Host;
    OutPort = Port;
    return true;
}

// The address is checked before the controller, so a bad one gets its sentence either way. A
// missing controller returns false without a sentence.
bool UZorvSessionSubsystem::JoinByAddress(const FString& Text, APlayerController* Controller)
{
    FString Host, Refusal;
    int32 Port = 0;
    if (!ParseJoinAddress(Text, Host, Port, Refusal))
    {
        SetStatus(Refusal);
        return false;
    }
    if (!Controller)
    {
        return false;
    }
    // Has to come before TravelTo, which clears JoinLabel when the travel can't start; the other
    // way round the label would stay.
    BeginAddressJoin(Text, Host, Port);
    TravelTo(Controller, Str::Printf("%s:%d", Host.c_str(), Port));
    return true;
}

void UZorvSessionSubsystem::BeginAddressJoin(const FString& Text, const FString& Host, int32 Port)
{
    // Keeps the text as typed, trimmed, while the label shows the address with its port filled in.
    TypedJoinAddress = Str::StripControlChars(Str::Trim(Text));
    LeaveSessions();
    JoinLabel = Str::Printf("CONNECTING TO %s:%d", Host.c_str(), Port);
    JoinStartTime = FPlatformTime::Seconds();
}

// Sets up the same state as JoinByAddress but requests no travel itself and needs no controller.
// Text that isn't an address is kept in PendingStartAddress and returns true; a good address
// returns false with the join state in place.
bool UZorvSessionSubsystem::TakeStartAddress(const FString& Text)
{
    FString Host, Refusal;
    int32 Port = 0;
    if (!ParseJoinAddress(Text, Host, Port, Refusal))
    {
        PendingStartAddress = Text;
        return true;
    }
    BeginAddressJoin(Text, Host, Port);
    LastJoinAddress = Str::Printf("%s:%d", Host.c_str(), Port);
    UE_LOG(LogZorvane, Log, "Joining %s", LastJoinAddress.c_str());
    return false;
}

void UZorvSessionSubsystem::TravelTo(APlayerController* Controller, const FString& Address)
{
    if (!Controller)
    {
        JoinLabel.clear();
        return;
    }
    // A host who joins elsewhere leaves the world it is serving, so its site is saved first.
    UWorld* World = Controller->GetWorld();
    if (World && World->GetNetMode() == NM_ListenServer)
    {
        if (IZorvSessionHost* Site = IZorvSessionHost::Find(World))
        {
            Site->SaveSite(false);
        }
    }
    // Set before the request, so that a failure reported during it names this address.
    LastJoinAddress = Address;
    UE_LOG(LogZorvane, Log, "Joining %s", Address.c_str());
    if (!GEngine || !GEngine->RequestTravel(Address, true))
    {
        // With no travel begun there is no connection to wait for, so the label goes at once and
        // searches can run again.
        JoinLabel.clear();
        SetStatus("Couldn't reach that site: " + TravelFailureName(int32(ETravelFailure::InvalidURL)));
    }
}

// Only checks and stores the invite. The tests run from general to particular: a valid result, one
// FromSearchResult accepts, the same build, a free place; the first that fails picks the sentence.
void UZorvSessionSubsystem::OnSteamInviteAccepted(bool bOk, const FZorvSessionSearchResult& Invite)
{
    const bool bValid = Invite.HasOwner() && Invite.IsValid();
    UE_LOG(LogZorvane, Log, "Steam: invite accepted (ok %d, valid %d)", bOk ? 1 : 0, bValid ? 1 : 0);
    if (!bOk || !bValid)
    {
        SetStatus("That Steam invite didn't open: the site may have closed, or the host runs a different build of ZORVANE.");
        return;
    }
    FZorvSiteListing Listing;
    if (!FZorvSiteListing::FromSearchResult(Invite, true, GetBuildId(), Listing))
    {
        SetStatus("That Steam invite isn't for ZORVANE (the test app id is shared with other games).");
        return;
    }
    if (Listing.bDifferentBuild)
    {
        SetStatus(DifferentBuildSentence(Listing));
        return;
    }
    if (Listing.Crew >= Listing.MaxCrew)
    {
        SetStatus(FullSentence(Listing));
        return;
    }
    // Joined once the world has begun play (the periodic check).
    PendingInviteJoin = Invite;
    // TickCheck uses this name for the join. A second invite accepted before then replaces the
    // first, and FindSteamSites holds off while one waits.
    PendingInviteJoinName = Listing.Name;
}
