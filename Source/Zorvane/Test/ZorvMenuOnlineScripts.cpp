/*
 * Runs the two online scenarios from the menu, one for the JOIN and SITES pages and one for
 * joining a LAN host by browsing and then by address. Each script is a step machine called once a
 * tick: it acts when a wait or condition is met, then Advance moves it on. The LAN script spans
 * several menu visits, so it also branches on the process-wide stage, because Step is back at 0 on
 * each visit.
 */
#include "Zorvane/Test/ZorvMenuOnlineScripts.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Online/ZorvSiteListing.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/ZorvLog.h"

#include <filesystem>
#include <system_error>

namespace ZorvAutoTestOnline
{
FString DefaultSubsystemName() { return UZorvSessionSubsystem::IsSteamOnline() ? FString("STEAM") : FString("NULL"); }

// Looks beside the running executable, found through the Linux /proc link, and not in the working
// directory. If the link can't be read, the answer is false, the same as for no file.
bool HasSteamAppIdFile()
{
    std::error_code Error;
    const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error)
    {
        return false;
    }
    return FFileManager::Get().FileExists(FPaths::Combine(Exe.parent_path().string(), "steam_appid.txt"));
}
} // namespace ZorvAutoTestOnline

namespace
{
using ZorvMenuAutoTest::Check;

// The clock must restart with the step. If the 25 s from a slow look-up were carried over, the
// next step's 1.5 s wait would already be over.
void Advance(FZorvMenuAutoTest& Run)
{
    Run.Step += 1;
    Run.StepTime = 0.f;
}

// Step 0 calls this every tick while the title is up, so bStarted limits it to one line a visit.
// The stage test keeps later visits of a cross-map run from logging another start.
void LogStart(FZorvMenuAutoTest& Run)
{
    if (!Run.bStarted && GZorvMenuTestStage == 0)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST start scenario=%s", ZorvAutoTest::CleanForLog(Run.Scenario).c_str());
    }
    Run.bStarted = true;
}

// Values outside 1 to 65535 fall back to 7777: "7800" gives 7800, while "0", "70000" and "abc"
// (which atoi reads as 0) all give 7777.
int32 JoinPort()
{
    int32 Port = 7777;
    FString Text;
    if (FParse::Value(FCommandLine::Get(), "ZorvJoinPort=", Text))
    {
        const int32 Parsed = std::atoi(Text.c_str());
        Port = Parsed >= 1 && Parsed <= 65535 ? Parsed : Port;
    }
    return Port;
}

// Called once, either when the look-ups are done or when the wait runs out, so an unfinished
// look-up shows up here as a failed check. A list time of zero counts as not finished, and a null
// Sessions fails those checks without being dereferenced.
void SteamMenuResults(FZorvMenuAutoTest& Run, const UZorvSessionSubsystem* Sessions, bool bSteam)
{
    const FString Subsystem = ZorvAutoTestOnline::DefaultSubsystemName();
    if (bSteam)
    {
        Check(!UZorvSessionSubsystem::GetSteamId().empty(),
              Str::Printf("Steam online on the menu: %s, SteamID %s (default subsystem %s)", UZorvSessionSubsystem::GetSteamName().c_str(),
                          UZorvSessionSubsystem::GetSteamId().c_str(), Subsystem.c_str()));
        Check(Sessions && Sessions->SteamListTime > 0.0,
              Str::Printf("friends' sites look-up finished: %d site(s) listed", Sessions ? int32(Sessions->SteamSites.size()) : -1));
    }
    else
    {
        Check(Str::EqualsIgnoreCase(Subsystem, "NULL"), Str::Printf("Steam off: default online subsystem is %s, JOIN offers LAN + address", Subsystem.c_str()));
        if (FParse::Param(FCommandLine::Get(), "nosteam"))
        {
            Check(!ZorvAutoTestOnline::HasSteamAppIdFile(), "-nosteam: Steam never initialised in this process (no steam_appid.txt written)");
        }
    }
    Check(Sessions && Sessions->LanListTime > 0.0, "LAN browse runs on the JOIN page");
    const FString Footer = UZorvSessionSubsystem::GetVersionLine();
    Check(Str::Contains(Footer, bSteam ? "STEAM" : "LAN", ESearchCase::IgnoreCase), Str::Printf("footer: %s", Footer.c_str()));
    Run.Shot("00_join");
}
} // namespace

namespace ZorvMenuScripts
{
void StepSteamMenu(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    (void)DeltaSeconds;
    AZorvMenuController& Menu = Run.Menu;
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(&Menu);
    const bool bSteam = UZorvSessionSubsystem::IsSteamOnline();
    switch (Run.Step)
    {
    case 0:
        LogStart(Run);
        if (Menu.TitleClock > 1.f)
        {
            Menu.LeaveTitle();
            Menu.SetPage(EZorvMenuPage::Join);
            Advance(Run);
        }
        break;
    case 1:
    {
        // The friends' list is waited for only when Steam is online; without it the LAN browse
        // alone decides.
        const bool bReady = Sessions && Sessions->LanListTime > 0.0 && (!bSteam || Sessions->SteamListTime > 0.0);
        // Even ready lists wait until 2 s have passed, and 25 s ends the wait regardless. With
        // Steam off and the browse done at 0.4 s, the checks run just after 2 s; if it never
        // finishes, they run after 25 s and the LAN check fails.
        if ((bReady && Run.StepTime > 2.f) || Run.StepTime > 25.f)
        {
            SteamMenuResults(Run, Sessions, bSteam);
            Advance(Run);
        }
        break;
    }
    case 2:
        // The screenshot is of the next frame, so the JOIN page has to stay up for a while after
        // the request.
        if (Run.StepTime > 1.5f)
        {
            Menu.SetPage(EZorvMenuPage::Sites);
            Advance(Run);
        }
        break;
    case 3:
        if (Run.StepTime > 1.f)
        {
            if (bSteam)
            {
                // Step 5 reads this same flag again once the menu has left SITES.
                Menu.ToggleSteamInvite();
                Check(Sessions && Sessions->bInviteWhenLobbyReady, "SITES: Invite Steam friends arms the invite for the next site opened");
            }
            Run.Shot("01_sites");
            Advance(Run);
        }
        break;
    case 4:
        if (Run.StepTime > 1.f)
        {
            Menu.SetPage(EZorvMenuPage::Main);
            Advance(Run);
        }
        break;
    case 5:
        if (Run.StepTime > 0.5f)
        {
            if (bSteam)
            {
                // A missing session subsystem passes here, since nothing can be armed without one,
                // but fails the arming check in step 3.
                Check(!Sessions || !Sessions->bInviteWhenLobbyReady, "leaving SITES drops the invite arm");
            }
            ZorvMenuAutoTest::LogResult(Run.Scenario);
            Run.Step = ZorvAutoTest::FinishedStep;
            Menu.QuitGame();
        }
        break;
    default:
        break;
    }
}

// The first visit (stage 0) browses and joins; a later visit at stage 2 passes through step 0
// again and rejoins by address. This script sets stages 1 and 3 but only waits for 2.
void StepLanJoin(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    (void)DeltaSeconds;
    AZorvMenuController& Menu = Run.Menu;
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(&Menu);
    if (Run.Step == 0)
    {
        LogStart(Run);
        if (Menu.TitleClock > 1.f)
        {
            Menu.LeaveTitle();
            Menu.SetPage(EZorvMenuPage::Join);
            Advance(Run);
        }
        return;
    }
    // After a join has been asked for, Step is 2 and the script idles until the map changes or the
    // visit's time-out ends the run.
    if (Run.Step != 1)
    {
        return;
    }
    if (GZorvMenuTestStage == 0)
    {
        // StepTime counts from the opening of the JOIN page, so the time in the label below is
        // never under 2 s.
        if (Sessions && !Sessions->LanSites.empty() && Run.StepTime > 2.f)
        {
            const FZorvSiteListing& Site = Sessions->LanSites[0];
            Check(true, Str::Printf("LAN browse found the host's site \"%s\" (%s, crew %d/%d, day %d) after %.1f s", Site.Name.c_str(), Site.Host.c_str(),
                                    Site.Crew, Site.MaxCrew, Site.Day, Run.StepTime));
            Run.Shot("00_browse");
            // Set before the join, so that whatever runs on the site already finds the new stage.
            GZorvMenuTestStage = 1;
            Sessions->JoinLanSite(0, &Menu);
            Advance(Run);
        }
        else if (Run.StepTime > 40.f)
        {
            // Giving up after 40 s, well inside the 200 s visit limit, names the browse as the
            // cause instead of a general time-out.
            Check(false, "LAN browse found the host within 40 s");
            ZorvMenuAutoTest::LogResult(Run.Scenario);
            Run.Step = ZorvAutoTest::FinishedStep;
            Menu.QuitGame();
        }
    }
    else if (GZorvMenuTestStage == 2 && Run.StepTime > 1.f)
    {
        // The loopback address means the host must run on this same machine, on the port JoinPort
        // returns.
        const FString Address = Str::Printf("127.0.0.1:%d", JoinPort());
        Menu.JoinAddress = Address;
        Run.Shot("02_join_by_ip");
        // No result is logged on this path; the counts stay in the globals for the site side to
        // add to its own.
        GZorvMenuTestStage = 3;
        UE_LOG(LogZorvane, Log, "AUTOTEST lanjoin: rejoining by IP %s", Address.c_str());
        Menu.JoinTypedAddress();
        Advance(Run);
    }
}
} // namespace ZorvMenuScripts
