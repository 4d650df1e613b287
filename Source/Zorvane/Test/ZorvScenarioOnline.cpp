// "online": on a site this process hosts, co-op hosting is set up as players need it: a listen
// server with the session layer up, the site advertised (a friends' lobby with its tags when the
// friends' service runs, else a LAN advertisement with a join address), the crew board saying how
// to join, each worker's save key, and the friends' invite answering for itself either way.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetSubsystem.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Online/ZorvOnlineSessions.h"
#include "Zorvane/Online/ZorvSessionSettings.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Online/ZorvSteamService.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Save/ZorvCrewRecords.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvMenuOnlineScripts.h"
#include "Zorvane/ZorvLog.h"

namespace
{
// The world's net layer; null without a game instance.
const UNetSubsystem* NetOf(const UWorld* World)
{
    // Either the world or its game instance may be null, and both cases end as null here, so
    // callers need just the one test on the result.
    const UGameInstance* Instance = World ? World->GetGameInstance() : nullptr;
    return Instance ? Instance->GetSubsystem<UNetSubsystem>() : nullptr;
}

// The class name of the world's game net driver; "none" without one. This build has one driver,
// plain UDP, for LAN and address joins alike.
FString NetDriverClassName(const UWorld* World)
{
    // The name is a fixed label for whatever driver is present, not something the driver is asked
    // for. A missing net layer and a missing driver both give "none".
    const UNetSubsystem* Net = NetOf(World);
    return Net && Net->GetDriver() ? FString("IpNetDriver") : FString("none");
}

// The port the world's net layer listens on; 0 when it does not listen.
int32 ListenPort(const UWorld* World)
{
    // The port is asked for only when a driver exists, so 0 covers both a missing net layer and a
    // layer without a driver.
    const UNetSubsystem* Net = NetOf(World);
    return Net && Net->GetDriver() ? Net->GetListenPort() : 0;
}

// What one step must remember for a later one, since StepOnline returns between steps and its
// locals are lost.
struct FOnlineRun
{
    // In FPlatformTime seconds: written in step 6 just before the invite is asked for, and read in
    // step 7 to tell that dialog from an earlier one.
    double InviteAskedAt = 0.0;
};

// The state is a function-local static, so it is built on first use and outlives each call. There
// is one per process, which is why step 0 resets it.
FOnlineRun& Run()
{
    static FOnlineRun State;
    return State;
}

// Checks what must hold before any session is advertised. World is used at once and must not be
// null, while Sessions is only compared with null, so a missing subsystem is a failed check and
// not a crash.
void StepZero(AZorvAutoTest& R, UWorld* World, const UZorvSessionSubsystem* Sessions, bool bSteam)
{
    const FString Subsystem = ZorvAutoTestOnline::DefaultSubsystemName();
    const FString Driver = NetDriverClassName(World);
    R.Check(World->GetNetMode() == NM_ListenServer, "site is open for co-op (listen server)");
    R.Check(Sessions != nullptr, "co-op session subsystem present");
    UE_LOG(LogZorvane, Log, "AUTOTEST online: default subsystem %s, net driver %s, build %s", Subsystem.c_str(), Driver.c_str(),
           UZorvSessionSubsystem::GetBuildId().c_str());
    if (bSteam)
    {
        R.Check(!UZorvSessionSubsystem::GetSteamId().empty(),
                Str::Printf("Steam subsystem started: default %s, SteamID %s, persona \"%s\"", Subsystem.c_str(), UZorvSessionSubsystem::GetSteamId().c_str(),
                            UZorvSessionSubsystem::GetSteamName().c_str()));
        // No relay driver is built: a friends' site still listens on the plain driver.
        R.Check(false, Str::Printf("site listens on Steam sockets (P2P through Valve's relays): %s", Driver.c_str()));
        // The checks below describe the fallback without Steam and would fail on a Steam run, so
        // that run leaves here.
        return;
    }
    R.Check(Str::EqualsIgnoreCase(Subsystem, "NULL"), Str::Printf("Steam off: default online subsystem is %s", Subsystem.c_str()));
    R.Check(Str::EqualsIgnoreCase(Driver, "IpNetDriver"), Str::Printf("net driver fell back to plain UDP: %s", Driver.c_str()));
    // A run told to keep Steam off is judged by the absence of the app id file. Without the
    // switch, the checks on the fallen-back session layer and its port apply instead.
    if (FParse::Param(FCommandLine::Get(), "nosteam"))
    {
        R.Check(!ZorvAutoTestOnline::HasSteamAppIdFile(), "-nosteam: Steam never initialised in this process (no steam_appid.txt written)");
    }
    else
    {
        // Fallen back: no Steam user behind the session layer, and the site listens for LAN and
        // address joins on the very port this run asked for.
        const IZorvSteamService* Service = UZorvSessionSubsystem::GetSteamService();
        // Starts at the default port so that a run without NetPort= on its command line is held to
        // that one.
        int32 Asked = UZorvSessionSubsystem::DefaultGamePort;
        FParse::Value(FCommandLine::Get(), "NetPort=", Asked);
        const int32 Listening = ListenPort(World);
        // Two ports must agree with the one asked for: the port the driver listens on and the port
        // given out for joining. With NetPort=7800, listening on 7800 while giving out 7801 fails.
        // A null service counts as not logged in.
        R.Check(UZorvSessionSubsystem::GetSteamId().empty() && !(Service && Service->IsLoggedIn()) && Listening == Asked &&
                    UZorvSessionSubsystem::GetJoinPort(World) == Asked,
                Str::Printf("Steam not running: SteamAPI init failed and the game fell back to LAN / IP (listening on port %d of %d asked, SteamID \"%s\")",
                            Listening, Asked, UZorvSessionSubsystem::GetSteamId().c_str()));
    }
}

// Runs once the hosted session is up. StepOnline has tested Sessions by then, so it is used here
// without a null test.
void StepOne(AZorvAutoTest& R, UWorld* World, UZorvSessionSubsystem* Sessions, bool bSteam)
{
    const FString Hint = UZorvSessionSubsystem::GetPauseJoinHint(World);
    if (bSteam)
    {
        IZorvSteamService* Service = UZorvSessionSubsystem::GetSteamService();
        // Each link from service to sessions to lobby may be null. A null carries through to
        // Lobby, and the checks below then fail with a "-" or empty tags in their text.
        IZorvOnlineSessions* Lobbies = Service ? Service->GetSessions() : nullptr;
        const FZorvSessionSettings* Lobby = Lobbies ? Lobbies->GetNamedSession(ZorvGameSessionName) : nullptr;
        R.Check(Sessions->bHostingSteam && Lobby, Str::Printf("Steam lobby created as host after %.1f s: lobby %s", R.StepTime, Lobby ? "GameSession" : "-"));
        R.Check(Lobby && Lobby->bUseLobbiesIfAvailable && Lobby->bAllowInvites && Lobby->bAllowJoinViaPresence && Lobby->bAllowJoinViaPresenceFriendsOnly &&
                    Lobby->NumPublicConnections == 4,
                "lobby: presence, invites, join via presence (friends only), max 4");
        // Both stay empty without a lobby, so the tag check below fails in that case instead of
        // being skipped.
        FString Game, Build;
        if (Lobby)
        {
            Lobby->Get("ZORVANE_GAME", Game);
            Lobby->Get("ZORVANE_BUILD", Build);
        }
        R.Check(Str::EqualsIgnoreCase(Game, "zorvane") && Str::EqualsIgnoreCase(Build, UZorvSessionSubsystem::GetBuildId()),
                Str::Printf("lobby tagged ZORVANE_GAME=%s ZORVANE_BUILD=%s", Game.c_str(), Build.c_str()));
        R.Check(Sessions->HasSteamSession(), "Invite Steam friends is available");
        R.Check(Str::Contains(Hint, "STEAM", ESearchCase::IgnoreCase), Str::Printf("crew board: %s", Hint.c_str()));
        return;
    }
    R.Check(!Sessions->bHostingSteam, Str::Printf("site advertised on the LAN (join address %s)", UZorvSessionSubsystem::GetJoinAddress(World).c_str()));
    R.Check(!Sessions->HasSteamSession(), "no Steam invite without Steam");
    // Read before the invite is asked for, so the check can demand exactly one new status: a
    // counter at 3 must stand at 4 afterwards. The text alone could be left over from an earlier
    // message.
    const int32 Before = Sessions->StatusCounter;
    const bool bShown = Sessions->ShowSteamInvite();
    R.Check(!bShown && Sessions->StatusCounter == Before + 1 && Str::Contains(Sessions->StatusText, "by address", ESearchCase::IgnoreCase),
            Str::Printf("Invite without Steam explains itself: \"%s\"", Sessions->StatusText.c_str()));
    R.Check(Str::Contains(Hint, "BY ADDRESS", ESearchCase::IgnoreCase), Str::Printf("crew board: %s", Hint.c_str()));
}

// Checks the save key and the join address, then leaves the pause menu open for the picture in
// step 3. Controller must not be null, which StepOnline makes sure of.
void StepTwo(AZorvAutoTest& R, UWorld* World, AZorvPlayerController* Controller, bool bSteam)
{
    const APlayerState* State = Controller->GetPlayerState();
    const FString Key = FZorvCrewRecords::PlayerSaveKey(State);
    if (bSteam)
    {
        R.Check(Key == UZorvSessionSubsystem::GetSteamId(), Str::Printf("saves key this player by SteamID (%s)", Key.c_str()));
        const FString Shown = State ? State->GetPlayerName() : FString("-");
        R.Check(State && Str::EqualsIgnoreCase(Shown, ZorvProfile::GetPlayerName()) && !UZorvSessionSubsystem::GetSteamName().empty(),
                Str::Printf("crew roster shows the Steam name: \"%s\" (Steam \"%s\")", Shown.c_str(), UZorvSessionSubsystem::GetSteamName().c_str()));
    }
    else
    {
        // "Unknown" is refused along with an empty key, since neither would tell one player from
        // another.
        R.Check(!Key.empty() && Key != "Unknown", Str::Printf("saves key this player by net id (%s)", Key.c_str()));
    }
    // Joins by address and LAN joins share the one plain driver, so there is nothing to switch:
    // an address join reaches this site when the address the crew board gives names the port
    // that driver listens on.
    const FString Driver = NetDriverClassName(World);
    const FString Address = UZorvSessionSubsystem::GetJoinAddress(World);
    FString Host;
    int32 Port = 0;
    FString Refusal;
    // The address is put through the same kind of parsing a join needs, so a badly formed one
    // fails here. Host and Port are judged only if parsing succeeded, and Refusal is not reported.
    const bool bParsed = UZorvSessionSubsystem::ParseJoinAddress(Address, Host, Port, Refusal);
    R.Check(Str::EndsWith(Driver, "IpNetDriver", ESearchCase::IgnoreCase) && bParsed && !Host.empty() && Port == ListenPort(World),
            Str::Printf("IP joins use %s: the join address %s names the port it listens on (%d)", Driver.c_str(), Address.c_str(), ListenPort(World)));
    // Opened one step ahead of the picture, which gives the menu a second to appear.
    Controller->SetPauseMenuOpen(true);
}
} // namespace

// Called again and again while the scenario runs, with each call handling just the current step.
// The result says whether the scenario is "online", not whether it passed: it stays true while
// waiting and after failed checks.
bool AZorvAutoTest::StepOnline(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    (void)Character;
    if (!Str::EqualsIgnoreCase(Scenario, "online"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    // The step does not advance here, so a later call tries it again once both exist.
    if (!World || !Controller)
    {
        return true;
    }
    // Looked up afresh on each call and possibly null; the steps that call into it test it first.
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(World);
    const bool bSteam = UZorvSessionSubsystem::IsSteamOnline();
    switch (Step)
    {
    case 0:
        if (After(4.f))
        {
            Run() = FOnlineRun();
            StepZero(*this, World, Sessions, bSteam);
            NextStep();
        }
        break;
    case 1:
        // The session is tested before the timeout, so one that comes up late but is seen here
        // still gets its full checks. If Sessions is null, only the 25 s branch can move the run
        // on.
        if (After(1.f) && Sessions && Sessions->bHostedSessionUp)
        {
            StepOne(*this, World, Sessions, bSteam);
            NextStep();
        }
        else if (After(25.f))
        {
            // A timeout is recorded as a failure but does not end the run: the save key, address
            // and picture steps still follow.
            Check(false, bSteam ? "Steam lobby created as host within 25 s" : "LAN session advertised within 25 s");
            NextStep();
        }
        break;
    case 2:
        if (After(0.5f))
        {
            StepTwo(*this, World, Controller, bSteam);
            NextStep();
        }
        break;
    case 3:
        if (After(1.f))
        {
            Shot("pause");
            NextStep();
        }
        break;
    case 4:
        if (After(0.5f))
        {
            // The menu is closed before the crew board opens so that the two do not share the
            // "roster" picture.
            Controller->SetPauseMenuOpen(false);
            Controller->bCrewBoardOpen = true;
            NextStep();
        }
        break;
    case 5:
        if (After(1.f))
        {
            Shot("roster");
            NextStep();
        }
        break;
    case 6:
        if (After(0.5f))
        {
            Controller->bCrewBoardOpen = false;
            // Steps 7 to 9 deal with the Steam invite dialog, so a run without Steam ends here,
            // after the board has been closed.
            if (!bSteam)
            {
                Finish();
                break;
            }
            // Taken before the call, so a dialog stamped during ShowSteamInvite itself still
            // counts as later than the request.
            Run().InviteAskedAt = FPlatformTime::Seconds();
            Check(Sessions && Sessions->ShowSteamInvite(), "INVITE STEAM FRIENDS asked Steam for its invite dialog");
            NextStep();
        }
        break;
    case 7:
        // The stamp must not be older than the request, and the overlay must still be open. Asked
        // at 40.0, a dialog stamped 39.5 belongs to something earlier and is ignored.
        if (Sessions && Sessions->InviteDialogTime >= Run().InviteAskedAt && Sessions->bOverlayOpen)
        {
            // The condition above has already proved this, so the check only writes the passing
            // line with its time.
            Check(true, Str::Printf("Steam overlay invite dialog opened after %.1f s", StepTime));
            NextStep();
        }
        else if (After(8.f))
        {
            Check(false, "Steam overlay invite dialog opened within 8 s (overlay off in Steam settings?)");
            NextStep();
        }
        break;
    case 8:
        if (After(1.5f))
        {
            Shot("invite_overlay");
            NextStep();
        }
        break;
    case 9:
        if (After(0.5f))
        {
            Finish();
        }
        break;
    default:
        break;
    }
    return true;
}
