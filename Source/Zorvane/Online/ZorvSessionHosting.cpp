// The hosting half of the session subsystem: the advert of the running site, its refresh and
// end, the invite helpers and the address others type.
#include "Zorvane/Online/ZorvSessionSubsystem.h"

#include "Engine/Core/PlatformProcess.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Net/NetSubsystem.h"
#include "Engine/Online/UdpAddress.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/World.h"
#include "Zorvane/Online/ZorvLanSessions.h"
#include "Zorvane/Online/ZorvSessionHost.h"
#include "Zorvane/Online/ZorvSteamService.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

// Gives the depth in whole metres. The cap at 1,000,000 comes before the cast, so the value fits
// an int32. 12.7 gives 12, -3.2 floors to -4 and is raised to 0, and NaN or infinity gives 0.
int32 UZorvSessionSubsystem::AdvertisedDepth(float DeepestM)
{
    return std::isfinite(DeepestM) ? std::max(0, int32(std::floor(std::min(DeepestM, 1.0e6f)))) : 0;
}

// Set overwrites a key that is already there, so this serves both a fresh advert and a copy of a
// live one.
void UZorvSessionSubsystem::WriteSiteSettings(FZorvSessionSettings& Settings) const
{
    Settings.Set("ZORVSITE", SiteName);
    Settings.Set("ZORVDAY", Day);
    Settings.Set("ZORVCREW", Crew);
    Settings.Set("ZORVMAX", MaxCrew);
    // The Steam name is used only while a Steam session is hosted. An empty name falls back to the
    // computer's name, and an empty computer name to "HOST".
    FString Host = IsSteamOnline() && bHostingSteam ? GetSteamName() : FString();
    if (Host.empty())
    {
        Host = FPlatformProcess::ComputerName();
        Host = Host.empty() ? FString("HOST") : Host;
    }
    Settings.Set("ZORVHOST", Str::StripControlChars(Host));
    const IZorvSessionHost* Site = IZorvSessionHost::Find(GetWorld());
    Settings.Set("ZORVDEPTH", AdvertisedDepth(Site ? Site->GetDeepestMetres() : 0.f));
    Settings.Set("ZORVANE_GAME", "zorvane");
    Settings.Set("ZORVANE_BUILD", GetBuildId());
}

// The values are stored before anything else because CreateLanSession may run later, from the
// destroy callback, and reads them from the members.
void UZorvSessionSubsystem::AdvertiseSite(const FString& InSiteName, int32 InDay, int32 InCrew, int32 InMaxCrew)
{
    SiteName = Str::StripControlChars(InSiteName);
    Day = InDay;
    Crew = InCrew;
    MaxCrew = InMaxCrew;
    if (IsSteamOnline() && SteamSessions())
    {
        // Our net driver is plain UDP: there is no Steam sockets driver to host a lobby over.
        UE_LOG(LogZorvane, Warning, "Steam is running but this site listens on plain UDP (Steam sockets unavailable): LAN and join by IP only.");
    }
    if (bInviteWhenLobbyReady)
    {
        // Cleared at once, so one request for an invite shows this sentence once.
        bInviteWhenLobbyReady = false;
        SetStatus(Str::Printf("Steam isn't running, so there's no Steam invite. Friends can join by address: %s", GetJoinAddress(GetWorld()).c_str()));
    }
    if (!Lan)
    {
        return;
    }
    if (Lan->GetNamedSession(ZorvGameSessionName))
    {
        // The old session still holds the one session name, so it has to go first. The flag is set
        // before the destroy so that OnLanSessionDestroyed finds it and creates the new session,
        // even if it is called from inside DestroySession.
        bRecreateLanSession = true;
        Lan->DestroySession(ZorvGameSessionName);
    }
    else
    {
        CreateLanSession();
    }
}

// Needs Lan to be set. Dropping the flag first keeps a later destroy of this new session from
// creating it again.
void UZorvSessionSubsystem::CreateLanSession()
{
    bRecreateLanSession = false;
    FZorvSessionSettings Settings;
    Settings.NumPublicConnections = MaxCrew;
    Settings.bShouldAdvertise = true;
    Settings.bAllowJoinInProgress = true;
    Settings.bIsLANMatch = true;
    WriteSiteSettings(Settings);
    if (const UGameInstance* GameInstance = GetGameInstance())
    {
        Lan->OwnerName = Str::StripControlChars(GameInstance->GetLocalPlayerName());
    }
    // The return value tells only whether creation started. The outcome arrives in
    // OnLanSessionCreated, which sets bHostedSessionUp.
    if (!Lan->CreateSession(0, ZorvGameSessionName, Settings))
    {
        UE_LOG(LogZorvane, Warning, "LAN session: create failed to start (friends can still join by IP).");
    }
}

void UZorvSessionSubsystem::OnLanSessionCreated(const FString& Name, bool bSuccess)
{
    (void)Name;
    bHostedSessionUp = bSuccess;
    if (bSuccess)
    {
        Lan->StartSession(ZorvGameSessionName);
        UE_LOG(LogZorvane, Log, "LAN session advertised: '%s' (day %d, crew %d/%d), join address %s", SiteName.c_str(), Day, Crew, MaxCrew,
               GetJoinAddress(GetWorld()).c_str());
    }
    else
    {
        UE_LOG(LogZorvane, Warning, "LAN session could not be advertised (UDP %d busy?) - friends can still join by IP %s", Lan->BeaconPort,
               GetJoinAddress(GetWorld()).c_str());
    }
}

void UZorvSessionSubsystem::OnLanSessionDestroyed(const FString& Name, bool bSuccess)
{
    (void)Name;
    (void)bSuccess;
    // While a Steam session is hosted the flag describes that one, so the end of a LAN session
    // leaves it alone.
    if (!bHostingSteam)
    {
        bHostedSessionUp = false;
    }
    if (bRecreateLanSession)
    {
        CreateLanSession();
    }
    else if (PendingLanJoinIndex != -1)
    {
        // Copied and reset before the call, because JoinLanSite sets the field again if a session
        // is still held; a reset afterwards would wipe that.
        const int32 Index = PendingLanJoinIndex;
        PendingLanJoinIndex = -1;
        JoinLanSite(Index, JoinRequester.Get());
    }
}

void UZorvSessionSubsystem::OnSteamSessionDestroyed(const FString& Name, bool bSuccess)
{
    (void)Name;
    (void)bSuccess;
    bHostingSteam = false;
    if (PendingSteamJoin)
    {
        // A copy is passed on because JoinSteamResult takes a reference and may refill
        // PendingSteamJoin.
        const FZorvSessionSearchResult Result = *PendingSteamJoin;
        PendingSteamJoin.reset();
        JoinSteamResult(Result, PendingSteamJoinName, JoinRequester.Get());
    }
}

// The site name and crew limit stay as AdvertiseSite left them. Day and crew are stored even when
// no session is up, so a LAN session about to be re-created carries the new numbers.
void UZorvSessionSubsystem::UpdateAdvertisedSite(int32 InDay, int32 InCrew)
{
    Day = InDay;
    Crew = InCrew;
    IZorvOnlineSessions* Sessions = bHostingSteam ? SteamSessions() : Lan.get();
    const FZorvSessionSettings* Current = Sessions ? Sessions->GetNamedSession(ZorvGameSessionName) : nullptr;
    if (Current && bHostedSessionUp)
    {
        // Starting from the live settings keeps the connection counts and flags, which
        // WriteSiteSettings doesn't touch.
        FZorvSessionSettings Copy = *Current;
        WriteSiteSettings(Copy);
        Sessions->UpdateSession(ZorvGameSessionName, Copy, bHostingSteam);
    }
}

void UZorvSessionSubsystem::EndHostedSession()
{
    // Without this, OnLanSessionDestroyed would take the destroy below for the first half of a new
    // advert and put the site up again.
    bRecreateLanSession = false;
    bRecreateSteamLobby = false;
    if (bHostingSteam)
    {
        IZorvOnlineSessions* SteamSide = SteamSessions();
        if (SteamSide && SteamSide->GetNamedSession(ZorvGameSessionName))
        {
            SteamSide->DestroySession(ZorvGameSessionName);
        }
    }
    else if (bHostedSessionUp && Lan && Lan->GetNamedSession(ZorvGameSessionName))
    {
        // Hosted and joined sessions share one name, so the test of bHostedSessionUp is what
        // limits this to a session created here.
        Lan->DestroySession(ZorvGameSessionName);
    }
    bHostedSessionUp = false;
    bHostingSteam = false;
}

// True means only that the overlay was asked for; TickCheck shows a hint if bAwaitingOverlay is
// still set more than 3 seconds later. Each false return leaves a status sentence.
bool UZorvSessionSubsystem::ShowSteamInvite()
{
    IZorvSteamService* Service = GetSteamService();
    if (Service && Service->GetName() == "STEAM" && SteamSessions() && IsSteamOnline() && HasSteamSession())
    {
        const bool bRequested = Service->ShowInviteDialog();
        UE_LOG(LogZorvane, Log, "Steam: invite dialog %s", bRequested ? "requested" : "failed");
        if (bRequested)
        {
            bAwaitingOverlay = true;
            InviteDialogTime = FPlatformTime::Seconds();
            return true;
        }
        SetStatus("The Steam overlay didn't open. Turn it on in Steam (Settings > In Game), or invite from your Steam friends list.");
        return false;
    }
    if (IsSteamOnline())
    {
        SetStatus("This site isn't on Steam yet: re-open it while Steam is running, then invite.");
    }
    else
    {
        SetStatus(Str::Printf("Steam isn't running, so there's no Steam invite. Friends can join by address: %s", GetJoinAddress(GetWorld()).c_str()));
    }
    return false;
}

FString UZorvSessionSubsystem::GetInviteHint(const UWorld* World)
{
    if (IsSteamOnline())
    {
        return "Up to 4 crew. Your Steam friends see this site under JOIN, and you can invite them from the pause menu.";
    }
    return Str::Printf("Up to 4 crew. Friends on your network see this site under JOIN; anyone can join at %s.", GetJoinAddress(World).c_str());
}

FString UZorvSessionSubsystem::GetPauseJoinHint(const UObject* WorldContextObject)
{
    // The choice rests on what is hosted, not on whether Steam runs, so a LAN site shows its
    // address even with Steam online. A null context ends in the address text with the configured
    // port.
    const UZorvSessionSubsystem* Sessions = Get(WorldContextObject);
    if (Sessions && Sessions->bHostingSteam)
    {
        return "STEAM FRIENDS JOIN FROM THEIR JOIN PAGE OR STEAM  \xC2\xB7  ESC > INVITE";
    }
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return "FRIENDS JOIN FROM THE MENU (LAN) OR BY ADDRESS  " + GetJoinAddress(World);
}

FString UZorvSessionSubsystem::GetJoinAddress(const UWorld* World)
{
    return Str::Printf("%s:%d", GetLocalIPv4().c_str(), GetJoinPort(World));
}

// Later sources override earlier ones: the configured port, then the host's port from a client's
// map URL, then the port this game really listens on. Configured for 7777 but listening on 7780,
// it gives 7780.
int32 UZorvSessionSubsystem::GetJoinPort(const UWorld* World)
{
    // Before a site listens (the New Site form on the menu) the port is the one it will open,
    // -NetPort= or the game's; a joined client's map carries its host's.
    int32 Port = UNetSubsystem::GetConfiguredListenPort();
    if (World && World->GetNetMode() == NM_Client && World->GetURL().Port >= 1)
    {
        Port = World->GetURL().Port;
    }
    const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const UNetSubsystem* Net = GameInstance ? GameInstance->GetSubsystem<UNetSubsystem>() : nullptr;
    if (Net && Net->GetListenPort() > 0)
    {
        Port = Net->GetListenPort();
    }
    return Port;
}

FString UZorvSessionSubsystem::GetLocalIPv4()
{
    return FUdpAddress::LocalIPv4();
}
