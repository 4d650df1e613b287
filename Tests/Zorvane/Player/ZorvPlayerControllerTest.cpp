/*
 * Drives a player controller through its public calls, flags and ticks, and checks what comes out
 * in game state, player state, the worker's messages and the log. Many tests stand on
 * FControllerSite, whose one flag makes the controller the host's own or a crew member's as the
 * host holds it. Other tests build a bare world or a game instance, or call static helpers with no
 * world at all. User settings, the command line and the run mode are shared by the whole process,
 * so a test that changes one puts it back at its end.
 */
#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>

namespace
{
// Counts matching log lines for as long as it lives: the constructor hooks it into the log and the
// destructor takes it out again. It must therefore be alive during the ticks being measured, and
// lines logged before it was made are not counted.
class FHashReportCounter : public FOutputDevice
{
public:
    FHashReportCounter() { FLog::AddOutputDevice(this); }
    ~FHashReportCounter() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        // Serialize and Get take the same lock, so a line logged from another thread can't race
        // with a read of the count.
        std::lock_guard<std::mutex> Lock(Mutex);
        // A line adds one at most, however often the text occurs in it. The match is on the
        // wording, so a change to that log message has to be made here too.
        Reports += Line.Message.find("Terrain hash report from") != FString::npos ? 1 : 0;
    }
    int32 Get() const
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Reports;
    }

private:
    // Mutable so that the const Get can lock it.
    mutable std::mutex Mutex;
    int32 Reports = 0;
};
} // namespace

// Without a net layer every remote call runs on this machine, so a client-role controller's
// request and reports land on its own component: enough to see when they are sent.
TEST(ZorvPlayerController, AsksForTheGroundOnceAndReportsItsHashEvery30Seconds)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("ControllerTest"));
    World->BeginPlay();
    // Spawning is deferred so that Config and Palette are in place before FinishSpawning completes
    // the actor.
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig();
    Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
    Terrain->FinishSpawning(FTransform::Identity);
    AZorvPlayerController* Controller = World->SpawnActorDeferred<AZorvPlayerController>(nullptr, FTransform::Identity);
    // The role is set before spawning finishes, so the controller is already a client's when its
    // start-up code runs.
    Controller->SetRole(ROLE_AutonomousProxy);
    Controller->FinishSpawning(FTransform::Identity);
    ASSERT_NE(Controller->TerrainSync.Get(), nullptr);
    EXPECT_EQ(Controller->TerrainSync->GetName(), "TerrainSync");

    // One short tick is enough to send the ground request; the time it adds is too small to bring
    // a hash report nearer by a whole step.
    Controller->Tick(0.1f);
    EXPECT_TRUE(Controller->bTerrainSyncRequested);
    EXPECT_TRUE(Controller->TerrainSync->bSnapshotStarted);

    // Made after the first tick, so only the ticks below are measured. With that first 0.1 second
    // the 29 steps reach 29.1 seconds at most, still under 30; the next one-second step crosses
    // the mark and gives exactly one report.
    FHashReportCounter Reports;
    for (int32 I = 0; I < 29; ++I)
    {
        Controller->Tick(1.0f);
    }
    EXPECT_EQ(Reports.Get(), 0);
    Controller->Tick(1.0f);
    EXPECT_EQ(Reports.Get(), 1);
    // The countdown starts again from the full interval, so any overshoot of the last tick is not
    // carried into the next period.
    EXPECT_FLOAT_EQ(Controller->HashReportCountdown, AZorvPlayerController::HashReportIntervalSeconds);
    World->EndWorld(EEndPlayReason::Quit, true);
}

// --- Names, cheats and screens ---

TEST(ZorvPlayerController, NamesKeepLettersDigitsAndAFewMarksAndAreCutTo16)
{
    struct FCase
    {
        const char* Raw;
        bool bCapitalise;
        const char* Clean;
    };
    // Traced by row: outer spaces and the apostrophe go, and only the flag decides whether the
    // first letter is raised. Twenty letters are cut to the first 16. Inner spaces, hyphen,
    // underscore and full stop stay. An accented letter survives while the angle brackets beside
    // it are dropped. A name made of nothing but refused characters comes back empty, which
    // callers have to expect.
    const FCase Cases[] = {
        {"  o'brien  ", true, "Obrien"},
        {"  o'brien  ", false, "obrien"},
        {"abcdefghijklmnopqrst", true, "Abcdefghijklmnop"},
        {"Ann-Marie_K. 2", true, "Ann-Marie_K. 2"},
        {"Zoë <script>", true, "Zoë script"},
        {"\x01\x02;|$()", true, ""},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ZorvProfile::CleanName(Case.Raw, Case.bCapitalise), Case.Clean) << Case.Raw;
    }
}

namespace
{
// A listen-server site with one listed player, Ann, and the controller that owns her player state.
// PC is a plain pointer into Site's world, so use it only while this struct lives.
struct FControllerSite
{
    FZorvTestSite Site{NM_ListenServer};
    AZorvPlayerController* PC = nullptr;
    // The order matters: the local flag and the links between controller and player state are set
    // first, and BeginPlay comes last, so start-up code sees them complete.
    explicit FControllerSite(bool bHost)
    {
        AZorvPlayerState* Ann = Site.AddPlayer("Ann");
        PC = Site.World->SpawnActor<AZorvPlayerController>();
        // The only difference between host and client in these tests. False stands for a crew
        // member's controller as it exists on the host's machine.
        PC->SetIsLocalPlayerController(bHost);
        Ann->SetOwner(PC);
        PC->SetPlayerState(Ann);
        Site.World->BeginPlay();
    }
};
} // namespace

TEST(ZorvPlayerController, MoneyCheatsWorkOnlyFromTheHostsOwnConsoleAndWithinBounds)
{
    {
        FControllerSite Host(true);
        // Amounts are compared with the starting balance, so the test doesn't depend on what a new
        // site begins with.
        const int64 Before = Host.Site.GS->BalanceCents;
        Host.PC->ConsoleCommand("ZorvMoney 250");
        // The command takes whole units and the balance is kept in cents: 250 becomes 25000.
        EXPECT_EQ(Host.Site.GS->BalanceCents - Before, 25000);
        // An amount beyond the bounds and one that is not a number are both dropped whole, not
        // clamped, so the gain stays at 25000.
        Host.PC->ServerCheat("money", "99999999999");
        Host.PC->ServerCheat("money", "nan");
        EXPECT_EQ(Host.Site.GS->BalanceCents - Before, 25000);
        EXPECT_TRUE(Host.PC->ServerCheat_Validate("money", "250"));
    }
    {
        // A client's controller on the host: not local, so its cheat is ignored.
        FControllerSite Client(false);
        const int64 Before = Client.Site.GS->BalanceCents;
        // Calling the body directly skips the validation step, which shows that the body refuses a
        // non-local controller by itself as well.
        Client.PC->ServerCheat_Implementation("money", "250");
        EXPECT_EQ(Client.Site.GS->BalanceCents, Before);
        // The net layer refuses it before the body runs or logs anything.
        EXPECT_FALSE(Client.PC->ServerCheat_Validate("money", "250"));
    }
    EXPECT_EQ(AZorvPlayerController::CheatMoneyCents("250"), 25000);
    // A negative amount is accepted and takes money away: -3 gives -300 cents. A refused amount
    // comes back as 0, as the next check shows.
    EXPECT_EQ(AZorvPlayerController::CheatMoneyCents("-3"), -300);
    EXPECT_EQ(AZorvPlayerController::CheatMoneyCents("1e9"), 0);
    FVector At;
    // The return value says whether the name is known; the position itself comes back through At.
    EXPECT_TRUE(AZorvPlayerController::FindVisitPlace("Grotto", At));
    EXPECT_TRUE(At.Equals(FVector(-2700, 2000, -7200)));
    EXPECT_FALSE(AZorvPlayerController::FindVisitPlace("moon", At));
}

TEST(ZorvPlayerController, EscapeClosesTheTopScreenFirst)
{
    FControllerSite S(true);
    AZorvPlayerController& PC = *S.PC;
    // Crew board alone: Escape closes it.
    PC.bCrewBoardOpen = true;
    PC.HandleEscape();
    EXPECT_FALSE(PC.bCrewBoardOpen);
    EXPECT_FALSE(PC.bPauseMenuOpen);
    // Crew board and a terminal: the terminal goes, the board stays.
    PC.bCrewBoardOpen = true;
    // The controller passes itself as the terminal, since this check needs only some actor to be
    // held as the open one.
    PC.OpenTerminal(&PC);
    PC.HandleEscape();
    EXPECT_EQ(PC.OpenTerminalActor.Get(), nullptr);
    // Nothing open: the pause menu opens with the cursor, then closes again.
    PC.bCrewBoardOpen = false;
    PC.HandleEscape();
    EXPECT_TRUE(PC.bPauseMenuOpen);
    EXPECT_TRUE(PC.bShowMouseCursor);
    // The settings page of the pause menu closes before the menu.
    PC.bPauseSettingsOpen = true;
    // Each Escape undoes one layer. From here the first press closes the settings page and leaves
    // the menu up, and the second closes the menu and takes the cursor with it.
    PC.HandleEscape();
    EXPECT_FALSE(PC.bPauseSettingsOpen);
    EXPECT_TRUE(PC.bPauseMenuOpen);
    PC.HandleEscape();
    EXPECT_FALSE(PC.bPauseMenuOpen);
    EXPECT_FALSE(PC.bShowMouseCursor);
}

TEST(ZorvPlayerController, LosingTheWindowPausesOnlyASoloGameWhoseSettingAsksForIt)
{
    // One row per condition: the first row meets them all and pauses, and each later row breaks
    // just one of them, so a failure points at that condition.
    struct FCase
    {
        const char* Label;
        bool bSetting;
        int32 ExtraPlayers;
        bool bLocker;
        bool bPauses;
    };
    const FCase Cases[] = {
        {"solo with the setting on", true, 0, false, true},
        {"the setting off", false, 0, false, false},
        {"a second player listed", true, 1, false, false},
        {"the locker open", true, 0, true, false},
    };
    // The setting belongs to the whole process. It is saved here and restored after the loop so
    // that later tests see the value they would have had.
    const bool bWas = FZorvUserSettings::Get().PauseOnFocusLoss;
    for (const FCase& C : Cases)
    {
        FZorvUserSettings::Get().PauseOnFocusLoss = C.bSetting;
        // A new site for each row, so no pause or open menu carries over from the row before.
        FControllerSite S(true);
        // FControllerSite sets no game mode, so each test here that checks IsPaused gives the
        // world one first.
        S.Site.World->SetGameMode(S.Site.World->SpawnActor<AGameModeBase>());
        for (int32 I = 0; I < C.ExtraPlayers; ++I)
        {
            // This adds a listed player state without a controller of its own; being listed is
            // enough to keep the game from pausing.
            S.Site.AddPlayer("Bo");
        }
        S.PC->bLockerOpen = C.bLocker;
        // The engine loop's call when the window loses the keyboard.
        static_cast<APlayerController*>(S.PC)->OnWindowFocusChanged(false);
        // The pause, the open menu and bPausedBySelf have to agree: a game paused without its menu
        // would leave the player no visible way to resume.
        EXPECT_EQ(S.PC->IsPaused(), C.bPauses) << C.Label;
        EXPECT_EQ(S.PC->bPauseMenuOpen, C.bPauses) << C.Label;
        EXPECT_EQ(S.PC->bPausedBySelf, C.bPauses) << C.Label;
        // Coming back keeps the menu and the pause until the player closes them.
        static_cast<APlayerController*>(S.PC)->OnWindowFocusChanged(true);
        EXPECT_EQ(S.PC->IsPaused(), C.bPauses) << C.Label;
    }
    FZorvUserSettings::Get().PauseOnFocusLoss = bWas;
}

TEST(ZorvPlayerController, OnlyTheHostsEnterOrLeavingTheScreensClosesTheShiftReport)
{
    {
        // Neither the Enter key nor a return to game input may close the report from a crew
        // member's controller, because the flag sits in the shared game state.
        FControllerSite Client(false);
        Client.Site.GS->bShiftReportOpen = true;
        Client.PC->HandleScreenKey("Enter");
        Client.PC->RestoreGameInput();
        EXPECT_TRUE(Client.Site.GS->bShiftReportOpen);
    }
    FControllerSite Host(true);
    Host.Site.GS->bShiftReportOpen = true;
    EXPECT_TRUE(Host.PC->HandleScreenKey("Enter"));
    EXPECT_FALSE(Host.Site.GS->bShiftReportOpen);
    // Opened again because Enter has just closed it; RestoreGameInput has to close it by its own
    // path.
    Host.Site.GS->bShiftReportOpen = true;
    Host.PC->RestoreGameInput();
    EXPECT_FALSE(Host.Site.GS->bShiftReportOpen);
}

TEST(ZorvPlayerController, EscapeFirstPutsBackAVideoModeNobodyKept)
{
    ZorvSettingsTest::FVideoScope Scope;
    FZorvVideoSettings& Video = Scope.ApplyUnkeptWindowMode();
    // Without a pending mode the steps below would test the ordinary Escape order instead, so the
    // test stops here if there is none.
    ASSERT_TRUE(Video.IsKeepPending());
    FControllerSite S(true);
    S.PC->SetPauseMenuOpen(true);
    S.PC->bPauseSettingsOpen = true;
    // The keep slip goes first: the old mode is back, the settings page stays open.
    S.PC->HandleEscape();
    EXPECT_FALSE(Video.IsKeepPending());
    // One press puts the mode back exactly once and is used up by it; closing the settings page
    // takes the second press.
    EXPECT_EQ(Video.RevertCount, 1);
    EXPECT_TRUE(S.PC->bPauseSettingsOpen);
    S.PC->HandleEscape();
    EXPECT_FALSE(S.PC->bPauseSettingsOpen);
    EXPECT_TRUE(S.PC->bPauseMenuOpen);
}

TEST(ZorvPlayerController, WhilePausedOnlyThePadsMenuButtonsAndTheMenusFocusKeysAnswer)
{
    const bool bWas = FZorvUserSettings::Get().PauseOnFocusLoss;
    FZorvUserSettings::Get().PauseOnFocusLoss = true;
    // Each button gets its own site, because a successful press closes the menu and ends the pause
    // that the next one needs.
    for (const char* Back : {"Gamepad_Special_Right", "Gamepad_FaceButton_Right"})
    {
        FControllerSite S(true);
        S.Site.World->SetGameMode(S.Site.World->SpawnActor<AGameModeBase>());
        // Pausing goes through the lost-focus path, which needs the setting switched on above, a
        // solo site and a game mode.
        static_cast<APlayerController*>(S.PC)->OnWindowFocusChanged(false);
        ASSERT_TRUE(S.PC->IsPaused()) << Back;
        ASSERT_TRUE(S.PC->bPauseMenuOpen) << Back;
        // The controller's own keys wait for the game to run again.
        for (const char* Key : {"Tab", "H", "J", "Escape", "F5"})
        {
            // False means the key was not used. The flags are checked after the loop as well,
            // since a key could report false and still have opened a screen.
            EXPECT_FALSE(S.PC->HandleScreenKey(Key)) << Key;
        }
        EXPECT_FALSE(S.PC->bCrewBoardOpen);
        EXPECT_FALSE(S.PC->bHandbookOpen);
        EXPECT_FALSE(S.PC->bJournalOpen);
        EXPECT_TRUE(S.PC->bPauseMenuOpen);
        // The pad's menu or back button still closes the menu, and the game runs on.
        EXPECT_TRUE(S.PC->HandleScreenKey(Back)) << Back;
        EXPECT_FALSE(S.PC->bPauseMenuOpen) << Back;
        // Closing the menu also lifts the pause and clears bPausedBySelf, so no stale claim on the
        // pause is left for the next time.
        EXPECT_FALSE(S.PC->IsPaused()) << Back;
        EXPECT_FALSE(S.PC->bPausedBySelf) << Back;
    }
    FZorvUserSettings::Get().PauseOnFocusLoss = bWas;
}

TEST(ZorvPlayerController, ThePadsBackButtonClosesAnOpenPauseMenu)
{
    FControllerSite S(true);
    // With no menu open the button is left unused and opens nothing, so it stays free for other
    // uses; it counts as handled only when there is a menu to close.
    EXPECT_FALSE(S.PC->HandleScreenKey("Gamepad_FaceButton_Right"));
    EXPECT_FALSE(S.PC->bPauseMenuOpen);
    S.PC->SetPauseMenuOpen(true);
    EXPECT_TRUE(S.PC->HandleScreenKey("Gamepad_FaceButton_Right"));
    EXPECT_FALSE(S.PC->bPauseMenuOpen);
}

TEST(ZorvPlayerController, TheShiftReportShowsTheCursorWhileItIsOpen)
{
    FControllerSite S(true);
    EXPECT_FALSE(S.PC->WantsMouseCursor());
    S.Site.GS->bShiftReportOpen = true;
    // The test only flips the flag in the game state; the controller notices the change in its
    // Tick, so the cursor follows on the next tick and not at once.
    S.PC->Tick(0.05f);
    EXPECT_TRUE(S.PC->bShowMouseCursor);
    // Records that the report is the reason for the cursor. When the report closes, this mark lets
    // the controller take away a cursor it showed for that reason.
    EXPECT_TRUE(S.PC->bCursorForShiftReport);
    EXPECT_TRUE(S.PC->WantsMouseCursor());
    EXPECT_TRUE(S.PC->bEnableClickEvents);
    S.Site.GS->bShiftReportOpen = false;
    S.PC->Tick(0.05f);
    EXPECT_FALSE(S.PC->bShowMouseCursor);
    EXPECT_FALSE(S.PC->bCursorForShiftReport);
    EXPECT_FALSE(S.PC->WantsMouseCursor());
    EXPECT_FALSE(S.PC->bEnableClickEvents);
    // A pause menu opened over the report keeps the cursor when the report goes.
    S.Site.GS->bShiftReportOpen = true;
    S.PC->Tick(0.05f);
    S.PC->bPauseMenuOpen = true;
    S.Site.GS->bShiftReportOpen = false;
    S.PC->Tick(0.05f);
    // The report's claim is dropped, but the cursor stays because the menu still needs it. Hiding
    // it whenever the report closes would leave the menu without a pointer.
    EXPECT_TRUE(S.PC->bShowMouseCursor);
    EXPECT_FALSE(S.PC->bCursorForShiftReport);
}

TEST(ZorvPlayerController, TheHostsNewNameIsTheSitesHostName)
{
    {
        FControllerSite Host(true);
        Host.PC->ServerSetCrewName("  marta k ");
        // The name is trimmed but not capitalised here, so "  marta k " becomes "marta k" with a
        // small m.
        EXPECT_EQ(Host.PC->GetPlayerState()->GetPlayerName(), "marta k");
        EXPECT_EQ(Host.Site.GS->HostName, "marta k");
        // A name that cleans to nothing changes neither.
        Host.PC->ServerSetCrewName(" ';; ");
        // Quotes, semicolons and spaces all go, which leaves an empty name; the old one is kept in
        // both places.
        EXPECT_EQ(Host.PC->GetPlayerState()->GetPlayerName(), "marta k");
        EXPECT_EQ(Host.Site.GS->HostName, "marta k");
    }
    FControllerSite Client(false);
    // A crew member's rename reaches only that player's own state. The site's host name has to
    // stay as it was, hence a value that differs from the new name.
    Client.Site.GS->HostName = "Boss";
    Client.PC->ServerSetCrewName("Dee");
    EXPECT_EQ(Client.PC->GetPlayerState()->GetPlayerName(), "Dee");
    EXPECT_EQ(Client.Site.GS->HostName, "Boss");
}

// A crew member who quits to the menu leaves the site's session behind, joined or hosted.
TEST(ZorvPlayerController, QuittingToTheMenuLeavesTheSessions)
{
    UGameInstance* GameInstance = NewObject<UGameInstance>();
    // Init has to come before the subsystem is looked up below.
    GameInstance->Init();
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(GameInstance);
    ASSERT_NE(Sessions, nullptr);
    UWorld* World = UWorld::CreateWorld(GameInstance, FName("QuitTest"), NM_Client);
    AZorvPlayerController* PC = World->SpawnActor<AZorvPlayerController>();
    PC->SetIsLocalPlayerController(true);
    World->BeginPlay();
    // Both values are set as if a join and a re-hosting were still waiting. Quitting must clear
    // them, with -1 for no pending join; otherwise the menu could carry on with a session the
    // player has left.
    Sessions->PendingLanJoinIndex = 2;
    Sessions->bRecreateLanSession = true;
    PC->QuitToMenu();
    EXPECT_EQ(Sessions->PendingLanJoinIndex, -1);
    EXPECT_FALSE(Sessions->bRecreateLanSession);
    // Taken down from the inside out: the world ends while its game instance still works, then the
    // instance shuts down, and only then is it given up for collection.
    World->EndWorld(EEndPlayReason::Quit, true);
    GameInstance->Shutdown();
    GameInstance->MarkAsGarbage();
}

// A self-test run keeps playing whatever the window does: the harness's own desktop may take
// the focus away at any time.
TEST(ZorvPlayerController, ASelfTestRunNeverPausesOnALostWindow)
{
    const bool bWas = FZorvUserSettings::Get().PauseOnFocusLoss;
    FZorvUserSettings::Get().PauseOnFocusLoss = true;
    const FString Previous = FCommandLine::Get();
    FCommandLine::Set("-nullrhi -zorvautotest=gate");
    // The run mode is reset after each change of the command line, so that it is worked out from
    // the new text and not from an earlier answer.
    FZorvRunMode::ResetForTests();
    {
        // The inner block ends the site before the command line is put back, so its whole life
        // falls within the self-test run.
        FControllerSite S(true);
        S.Site.World->SetGameMode(S.Site.World->SpawnActor<AGameModeBase>());
        static_cast<APlayerController*>(S.PC)->OnWindowFocusChanged(false);
        EXPECT_FALSE(S.PC->IsPaused());
        EXPECT_FALSE(S.PC->bPauseMenuOpen);
        // The loss of focus is not even recorded, so nothing that later reads this flag can act on
        // it.
        EXPECT_TRUE(S.PC->bWindowFocused);
    }
    // The command line goes back first and the reset follows; the other way round, the run mode
    // could be worked out again from the self-test line.
    FCommandLine::Set(Previous);
    FZorvRunMode::ResetForTests();
    FZorvUserSettings::Get().PauseOnFocusLoss = bWas;
}

TEST(ZorvPlayerController, TheDepthCheatSendsItsMetresWithAtLeastOneDecimal)
{
    // A whole number gains ".0", and further decimals are kept when there are any, as 12.34 shows.
    // Infinity has no usable depth and is sent as "0.0".
    EXPECT_EQ(AZorvPlayerController::DepthCheatArg(30.f), "30.0");
    EXPECT_EQ(AZorvPlayerController::DepthCheatArg(12.34f), "12.34");
    EXPECT_EQ(AZorvPlayerController::DepthCheatArg(-2.5f), "-2.5");
    EXPECT_EQ(AZorvPlayerController::DepthCheatArg(std::numeric_limits<float>::infinity()), "0.0");
}

TEST(ZorvPlayerController, TheLockersNameFieldTakesEveryKeyButEscapeWhileTyped)
{
    FControllerSite S(true);
    AZorvPlayerController& PC = *S.PC;
    PC.bLockerOpen = true;
    // The editor is started first, and the name and typing flag are then set on its working copy,
    // so the keys below add to "Al".
    PC.LookEditor.Begin(FZorvLook());
    PC.LookEditor.WorkingLook.DisplayName = "Al";
    PC.LookEditor.bTypingName = true;
    // Keys the controller would use for its screens go into the name instead.
    EXPECT_TRUE(PC.TypeLockerNameKey(EKeys::H, false));
    EXPECT_TRUE(PC.TypeLockerNameKey(EKeys::J, true));
    EXPECT_TRUE(PC.TypeLockerNameKey(EKeys::SpaceBar, false));
    EXPECT_TRUE(PC.TypeLockerNameKey(EKeys::E, false));
    // The second argument asks for a capital: H without it adds "h", J with it adds "J". E is sent
    // without it but still comes out as a capital, right after the space.
    EXPECT_EQ(PC.LookEditor.WorkingLook.DisplayName, "AlhJ E");
    EXPECT_TRUE(PC.bLockerOpen);
    EXPECT_FALSE(PC.bHandbookOpen);
    EXPECT_FALSE(PC.bJournalOpen);
    // Escape is left to the Escape chain, which ends the typing; so does Enter.
    EXPECT_FALSE(PC.TypeLockerNameKey(EKeys::Escape, false));
    // The field refuses Escape and changes nothing itself, so typing is still on until the caller
    // passes the key along.
    EXPECT_TRUE(PC.LookEditor.bTypingName);
    EXPECT_TRUE(PC.TypeLockerNameKey(EKeys::Enter, false));
    EXPECT_FALSE(PC.LookEditor.bTypingName);
    EXPECT_TRUE(PC.bLockerOpen);
    // Once typing has ended the field takes no more letters, and the key is free again for the
    // controller, even though the locker is still open.
    EXPECT_FALSE(PC.TypeLockerNameKey(EKeys::K, false));
}

TEST(ZorvPlayerController, AKeyTappedInsideOneFrameActsOnceAsDoesAHeldKey)
{
    FControllerSite S(true);
    AZorvPlayerController& PC = *S.PC;
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(&PC);
    ASSERT_NE(Input, nullptr);
    FInputDeviceState& Device = Input->GetDeviceState();
    // One frame of the game at 5 frames a second: the input tick, then the world's.
    const auto Frame = [&] {
        // Input ticks before the world, so presses fed to the device beforehand are ready when the
        // controller ticks in the same frame.
        Input->Tick(0.2f);
        S.Site.World->Tick(LEVELTICK_All, 0.2f);
    };
    // Feeds all the presses and releases before a single frame. By the time that frame runs the
    // key is up again, so looking only at whether it is down would miss the tap; the number of
    // presses has to count.
    const auto Taps = [&](const FKey& Key, int32 Count) {
        for (int32 I = 0; I < Count; ++I)
        {
            Device.InputKey(Key, true);
            Device.InputKey(Key, false);
        }
        Frame();
    };
    Taps(EKeys::H, 1);
    EXPECT_TRUE(PC.bHandbookOpen) << "a tap inside one frame";
    Taps(EKeys::Tab, 1);
    EXPECT_TRUE(PC.bCrewBoardOpen);
    // The board is open from the tap before, so two taps close it and open it again. Folding them
    // into one would leave it closed.
    Taps(EKeys::Tab, 2);
    EXPECT_TRUE(PC.bCrewBoardOpen) << "two taps inside one frame flip the board twice";
    Taps(EKeys::J, 1);
    EXPECT_TRUE(PC.bJournalOpen);
    // The first J only opens the journal, at page 0. The two taps below then turn a page each,
    // from 0 to 1 to 2, within one frame.
    EXPECT_EQ(PC.JournalPage, 0);
    Taps(EKeys::J, 2);
    EXPECT_EQ(PC.JournalPage, 2);
    // One press closes the handbook and the journal together, since both lie over the running
    // game.
    Taps(EKeys::Escape, 1);
    EXPECT_FALSE(PC.bHandbookOpen) << "Escape closes the screens over the game";
    EXPECT_FALSE(PC.bJournalOpen);

    // A key held over several frames acts once, on the frame it went down.
    Device.InputKey(EKeys::H, true);
    Frame();
    EXPECT_TRUE(PC.bHandbookOpen);
    Frame();
    Frame();
    EXPECT_TRUE(PC.bHandbookOpen);
    // Letting go is not a press: the handbook must still be open after the frame that sees the
    // release.
    Device.InputKey(EKeys::H, false);
    Frame();
    EXPECT_TRUE(PC.bHandbookOpen);
}

// A join that fails tells the player in the worker's message list, not only in the log; a
// line for a crew member on another machine goes to that player's own list.
TEST(ZorvPlayerController, FailureLinesReachTheWorkersMessageList)
{
    UGameInstance* GameInstance = NewObject<UGameInstance>();
    GameInstance->Init();
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(GameInstance);
    ASSERT_NE(Sessions, nullptr);
    UWorld* World = UWorld::CreateWorld(GameInstance, FName("FailureLineTest"), NM_Client);
    // Links the instance back to its world; CreateWorld was given only the instance.
    GameInstance->SetWorld(World);
    AZorvPlayerController* PC = World->SpawnActor<AZorvPlayerController>();
    PC->SetIsLocalPlayerController(true);
    // Puts the controller on the world's list, so that code which looks through the world's
    // controllers can find it.
    World->AddController(PC);
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>();
    World->BeginPlay();
    // The messages belong to the worker, so the controller must possess one before a failure line
    // has anywhere to go.
    PC->Possess(Worker);
    ASSERT_EQ(PC->GetPawn(), Worker);
    const FString Sentence = "No answer from 10.0.0.5:7777. Is the host's site open, and are you on the same network?";
    for (int32 Attempt = 1; Attempt <= 2; ++Attempt)
    {
        // Both fields are filled again for each attempt, so the second failure starts from the
        // same state as the first.
        Sessions->LastJoinAddress = "10.0.0.5:7777";
        Sessions->JoinLabel = "CONNECTING TO 10.0.0.5:7777";
        Sessions->OnNetworkFailure(World, ENetworkFailure::ConnectionTimeout, "");
        // The list holds one line after the first failure and two after the second, though the
        // text is the same; repeats are not merged.
        ASSERT_EQ(Worker->Messages.size(), size_t(Attempt)) << "each failure is a line of its own";
        EXPECT_EQ(Worker->Messages.back().Text.ToString(), Sentence);
    }
    World->EndWorld(EEndPlayReason::Quit, true);
    GameInstance->Shutdown();
    GameInstance->MarkAsGarbage();

    // The host's copy of a crew member's controller sends the line to that player's worker.
    FControllerSite Remote(false);
    // This controller is not local, so the line has to reach the worker it possesses and not one
    // belonging to the host.
    AZorvCharacter* Crew = Remote.Site.World->SpawnActor<AZorvCharacter>();
    Remote.PC->Possess(Crew);
    Remote.PC->ClientMessage("Your ground is out of step with the host's\x07; fetching it again.");
    ASSERT_EQ(Crew->Messages.size(), 1u);
    // The control character before the semicolon is gone and the rest of the text is unchanged.
    EXPECT_EQ(Crew->Messages[0].Text.ToString(), "Your ground is out of step with the host's; fetching it again.");
}
