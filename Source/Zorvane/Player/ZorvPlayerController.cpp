/*
 * Connects one player's keys, screens and console commands to the site. PlayerTick reads the input
 * devices, passes presses to the field notes, the name typing or HandleScreenKey, and then settles
 * mouse capture and field of view; Tick handles pausing, the report's cursor, the locker and, on
 * clients, the terrain comparison. Requests that change the site go through Server functions, and
 * the save, load and cheat ones act for the host's own controller alone. Screens are plain flags
 * and pointers on this object, so opening or closing one must also keep the cursor flag and input
 * mode in step.
 */
#include "Zorvane/Player/ZorvPlayerController.h"

#include "Zorvane/Player/ZorvScreenKeys.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Core/Log.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvSiteCommands.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

ZCLASS_IMPL(AZorvPlayerController)

ZNET_FUNCTION(AZorvPlayerController, ServerRequestTerrainSync, Server, Reliable, ())
ZNET_FUNCTION(AZorvPlayerController, ServerSave, Server, Reliable, (const FString& Slot), Slot)
ZNET_FUNCTION(AZorvPlayerController, ServerLoad, Server, Reliable, (const FString& Slot), Slot)
ZNET_FUNCTION_VALIDATED(AZorvPlayerController, ServerCheat, Server, Reliable, (const FString& Cmd, const FString& Arg), Cmd, Arg)
ZNET_FUNCTION(AZorvPlayerController, ServerSetCrewName, Server, Reliable, (const FString& InName), InName)
ZNET_FUNCTION(AZorvPlayerController, ClientSiteSaved, Client, Reliable, (const FString& InSiteName), InSiteName)
ZNET_FUNCTION(AZorvPlayerController, ClientShopPurchase, Client, Reliable, (int64 Cents), Cents)

AZorvPlayerController::AZorvPlayerController()
{
    PrimaryActorTick.bCanEverTick = true;
    TerrainSync = CreateDefaultSubobject<UZorvTerrainSyncComponent>("TerrainSync");

    // "ZorvSave" alone or "ZorvSave Autosave" saves the session's own slot with the notice.
    RegisterConsoleCommand(FName("ZorvSave"), [this](const TArray<FString>& Args)
    {
        const FString Slot = Args.empty() ? FString() : Args[0];
        ServerSave(Str::EqualsIgnoreCase(Slot, "Autosave") ? FString() : Slot);
    });
    // "ZorvLoad" alone reopens the slot "Manual".
    RegisterConsoleCommand(FName("ZorvLoad"), [this](const TArray<FString>& Args)
    {
        ServerLoad(Args.empty() || Args[0].empty() ? FString("Manual") : Args[0]);
    });
    // "ZorvLook <text form>": wear that look, keep it in the profile and show it to the crew.
    RegisterConsoleCommand(FName("ZorvLook"), [this](const TArray<FString>& Args)
    {
        FZorvLook Look = FZorvLook::Parse(Str::Join(Args, " "));
        Look.DisplayName = ZorvProfile::GetPlayerName();
        ZorvProfile::SaveLook(Look);
        ServerSetLook(Look.ToString(true));
    });
    RegisterConsoleCommand(FName("ZorvEndShift"), [this](const TArray<FString>&) { ServerCheat("endshift", FString()); });
    RegisterConsoleCommand(FName("ZorvGive"), [this](const TArray<FString>& Args) { ServerCheat("give", Args.empty() ? FString() : Args[0]); });
    RegisterConsoleCommand(FName("ZorvVisit"), [this](const TArray<FString>& Args) { ServerCheat("visit", Args.empty() ? FString() : Args[0]); });
    RegisterConsoleCommand(FName("ZorvMoney"), [this](const TArray<FString>& Args)
    {
        const TOptional<int32> Dollars = Args.empty() ? TOptional<int32>() : Str::ToInt32(Args[0]);
        ServerCheat("money", Str::Printf("%d", Dollars ? *Dollars : 0));
    });
    RegisterConsoleCommand(FName("ZorvTeleportDepth"), [this](const TArray<FString>& Args)
    {
        ServerCheat("depth", DepthCheatArg(Args.empty() ? 0.f : float(std::atof(Args[0].c_str()))));
    });
    RegisterConsoleCommand(FName("ZorvHash"), [this](const TArray<FString>&)
    {
        const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
        if (!Terrain)
        {
            return;
        }
        const FString Line = Str::Printf("Terrain seq %u hash %08x modified chunks %d components %d", Terrain->LastSeq, Terrain->GetTerrainHash(),
                                         Terrain->GetModifiedChunkCount(), Terrain->GetNumChunkComponents());
        UE_LOG(LogZorvane, Log, "%s", Line.c_str());
        ClientMessage(Line);
    });
}

// The base class gets each message, and the worker's message list gets it as well. On the player's
// own machine the line is appended directly, while the server sends it on through the worker for a
// remote player. Without a worker only the base call happens.
void AZorvPlayerController::ClientMessage(const FString& Message, FName Type, float LifetimeSeconds)
{
    APlayerController::ClientMessage(Message, Type, LifetimeSeconds);
    AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
    if (!Worker)
    {
        return;
    }
    const FText Line = FText::FromString(Str::StripControlChars(Message));
    if (IsLocalController())
    {
        // Appended as it comes: a failure said twice is shown twice, the newest last.
        Worker->Messages.push_back({Worker->GetNow(), Line});
        return;
    }
    if (HasAuthority())
    {
        Worker->ClientMessage(Line);
    }
}

// True on the machine that runs the site, for the controller of the player sitting at it. A remote
// client has no authority, and the server's copy of a remote player's controller is not local.
bool AZorvPlayerController::IsHostController() const
{
    return HasAuthority() && IsLocalController();
}

int64 AZorvPlayerController::CheatMoneyCents(const FString& Arg)
{
    const TOptional<int64> Dollars = Str::ToInt64(Arg);
    // Text that is no number and amounts beyond the limit give 0 instead of being clamped. The
    // check comes before the multiplication, so the product is formed from a bounded value; "-25"
    // gives -2500.
    if (!Dollars || *Dollars > MaxCheatDollars || *Dollars < -MaxCheatDollars)
    {
        return 0;
    }
    return *Dollars * 100;
}

FString AZorvPlayerController::DepthCheatArg(float Metres)
{
    // Six decimals with the trailing zeros dropped, but always one decimal left: 12.34, 30.0.
    FString Text = Str::Printf("%f", std::isfinite(Metres) ? double(Metres) : 0.0);
    // "12.500000" loses five zeros and stops at "12.5", whose last character is no zero.
    // "0.000000" stops at "0.0", because the character before the last zero is the point.
    while (Text.size() > 2 && Text.back() == '0' && Text[Text.size() - 2] != '.')
    {
        Text.pop_back();
    }
    return Text;
}

bool AZorvPlayerController::FindVisitPlace(const FString& Place, FVector& OutLocation)
{
    // Names are matched without regard to case, and OutLocation is left untouched for an unknown
    // name. The hint text in the visit cheat repeats these names, so a new place belongs in both.
    static const struct
    {
        const char* Name;
        FVector At;
    } Places[] = {{"pump", FVector(-2600, -1550, -700)},       {"adit", FVector(-2150, 900, -1720)},     {"station", FVector(1450, 1300, -3000)},
                  {"grotto", FVector(-2700, 2000, -7200)},     {"cage", FVector(900, -1300, -12300)},    {"lowdown", FVector(-900, -2000, -22550)},
                  {"pour", FVector(2600, -2200, -28050)},      {"floor", FVector(2100, -1800, -30100)},  {"blacksite", FVector(-2900, 1300, -45050)},
                  {"marjorie", FVector(0, 200, -59500)}};
    for (const auto& Entry : Places)
    {
        if (Str::EqualsIgnoreCase(Place, Entry.Name))
        {
            OutLocation = Entry.At;
            return true;
        }
    }
    return false;
}

bool AZorvPlayerController::ServerCheat_Validate(const FString& Cmd, const FString& Arg) const
{
    (void)Cmd;
    (void)Arg;
    // Cheats change the whole site: only the host's own console may use them.
    return IsHostController();
}

void AZorvPlayerController::ServerCheat_Implementation(const FString& Cmd, const FString& Arg)
{
    if (!IsHostController())
    {
        return;
    }
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
    if (Str::EqualsIgnoreCase(Cmd, "money"))
    {
        if (Site)
        {
            Site->AddCheatMoney(CheatMoneyCents(Arg));
        }
    }
    else if (Str::EqualsIgnoreCase(Cmd, "endshift"))
    {
        if (Site)
        {
            Site->EndShiftNow();
        }
    }
    else if (Str::EqualsIgnoreCase(Cmd, "give"))
    {
        const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
        if (UZorvToolDef* Tool = Worker && Registry ? Registry->FindTool(FName(Arg)) : nullptr)
        {
            Worker->GiveOrSwapItem(FZorvItemInstance::MakeTool(Tool), Worker->GetActorLocation());
        }
    }
    else if (Str::EqualsIgnoreCase(Cmd, "visit"))
    {
        FVector Where;
        if (!Worker)
        {
            return;
        }
        if (!FindVisitPlace(Arg, Where))
        {
            ClientMessage("ZorvVisit: pump, adit, station, grotto, cage, lowdown, pour, floor, blacksite, marjorie");
            return;
        }
        // The order matters: the fall grace is extended before the worker appears elsewhere, and
        // the depth is noted when the new position is already set.
        Worker->ExtendFallGrace(8.f);
        Worker->SetActorLocation(Where, false, nullptr, ETeleportType::TeleportPhysics);
        if (Site)
        {
            Site->NoteWorkerDepth(Worker);
        }
        Worker->Air = Worker->AirMax;
    }
    else if (Str::EqualsIgnoreCase(Cmd, "depth"))
    {
        const TOptional<double> Metres = Str::ToDouble(Arg);
        if (!Worker || !Site || !Metres || !std::isfinite(*Metres))
        {
            return;
        }
        Site->SinkShaftToDepth(float(*Metres), Worker);
    }
}

void AZorvPlayerController::ServerSetCrewName_Implementation(const FString& InName)
{
    const FString Clean = ZorvProfile::CleanName(InName, false);
    APlayerState* State = GetPlayerState();
    // A name that differs from the present one in upper or lower case alone counts as unchanged,
    // so "ann" to "ANN" does nothing and no rename is announced.
    if (Clean.empty() || !State || Str::EqualsIgnoreCase(Clean, State->GetPlayerName()))
    {
        return;
    }
    State->SetPlayerName(Clean);
    if (IZorvSiteCommands* Commands = IZorvSiteCommands::Find(GetWorld()))
    {
        Commands->NoteCrewRenamed(this);
    }
    if (IsHostController())
    {
        if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()))
        {
            Site->SetHostName(Clean);
        }
    }
}

// One press undoes one layer, and the order of the tests is the priority: pending video mode,
// pause settings, locker, then terminal, handbook or journal, and last the pause menu or crew
// board. The return after each step keeps one press from closing two layers.
void AZorvPlayerController::HandleEscape()
{
    // A video mode nobody has kept yet goes back before any screen closes.
    if (FZorvVideoSettings& Video = FZorvVideoSettings::Get(); Video.IsKeepPending())
    {
        Video.Revert();
        return;
    }
    if (bPauseSettingsOpen)
    {
        bPauseSettingsOpen = false;
        return;
    }
    if (bLockerOpen)
    {
        // Escape while typing a name only ends the typing.
        if (LookEditor.bTypingName)
        {
            LookEditor.bTypingName = false;
            LookEditor.Commit(FString());
            return;
        }
        CloseLocker();
        return;
    }
    // A screen that holds the keys goes before the crew board, which only shows over the game.
    if (OpenTerminalActor.Get() || bHandbookOpen || bJournalOpen)
    {
        RestoreGameInput();
        return;
    }
    // With the crew board open and no pause menu, the press falls through and closes the board; in
    // the other cases it toggles the pause menu.
    if (!bCrewBoardOpen || bPauseMenuOpen)
    {
        SetPauseMenuOpen(!bPauseMenuOpen);
        return;
    }
    bCrewBoardOpen = false;
}

// Opening the menu does not pause the game by itself. Closing it resumes the game only when
// bPausedBySelf is set, as HandleWindowFocus does for its own pause, so a pause from elsewhere
// stays.
void AZorvPlayerController::SetPauseMenuOpen(bool bOpen)
{
    bShowMouseCursor = bOpen;
    bPauseMenuOpen = bOpen;
    if (bOpen)
    {
        SetInputMode(FInputModeGameAndUI());
        return;
    }
    bPauseSettingsOpen = false;
    if (bPausedBySelf)
    {
        bPausedBySelf = false;
        SetPause(false);
    }
    SetInputMode(FInputModeGameOnly());
}

void AZorvPlayerController::CloseShiftReport()
{
    if (!HasAuthority() || !IsLocalController())
    {
        return;
    }
    if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()); Site && Site->IsShiftReportShowing())
    {
        Site->ConfirmShiftReport();
    }
}

// Closes the terminal, bot panel, pause menu, handbook and journal in one go and gives the mouse
// back to the game. A report on show is confirmed first on the host, so a caller that must keep
// it, such as HandleWindowFocus, checks for it beforehand. The locker, the crew board and
// bPausedBySelf are left as they are.
void AZorvPlayerController::RestoreGameInput()
{
    CloseShiftReport();
    bShowMouseCursor = false;
    BotPanelBot = nullptr;
    OpenTerminalActor = nullptr;
    bPauseMenuOpen = false;
    bPauseSettingsOpen = false;
    bHandbookOpen = false;
    bJournalOpen = false;
    SetInputMode(FInputModeGameOnly());
}

void AZorvPlayerController::OnWindowFocusChanged(bool bFocused)
{
    // A self-test plays on whatever desktop runs it: a focus change there is no player's.
    if (!FZorvRunMode::Get().bMentionsSelfTest)
    {
        HandleWindowFocus(bFocused);
    }
}

// Regained focus returns input to the game when no cursor is shown, but does not resume: the pause
// menu stays until the player closes it, and SetPauseMenuOpen then lifts the pause.
void AZorvPlayerController::HandleWindowFocus(bool bFocused)
{
    bWindowFocused = bFocused;
    if (bFocused)
    {
        if (!bShowMouseCursor)
        {
            SetInputMode(FInputModeGameOnly());
        }
        return;
    }
    const UWorld* World = GetWorld();
    const AGameStateBase* State = World ? World->GetGameState() : nullptr;
    // Pausing is for a host playing alone: a client has no authority, and with two players listed
    // a pause would stop the other one as well. An open locker is left alone too.
    if (!FZorvUserSettings::Get().PauseOnFocusLoss || !HasAuthority() || !State || State->PlayerArray.size() > 1 ||
        bPausedBySelf || bLockerOpen)
    {
        return;
    }
    // RestoreGameInput below would confirm the report without the player having asked for it.
    if (const IZorvWorkerSite* Site = IZorvWorkerSite::Find(World); Site && Site->IsShiftReportShowing())
    {
        return;
    }
    if (!bPauseMenuOpen)
    {
        // Must come first, since it clears bPauseMenuOpen and sets game input, both of which the
        // next call then turns round.
        RestoreGameInput();
        SetPauseMenuOpen(true);
    }
    SetPause(true);
    // Reads the result back, as the pause may be refused; otherwise closing the menu would try to
    // lift a pause that never began.
    bPausedBySelf = IsPaused();
    UE_LOG(LogZorvane, Log, "Focus lost: %s", bPausedBySelf ? "paused (solo)" : "could not pause");
}

bool AZorvPlayerController::ReportShowing() const
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    return Site && Site->IsShiftReportShowing();
}

// Returns whether the key was used. The order of the branches is the priority: the controller's
// own keys come first, Enter goes to the locker before the report, and what is left is offered to
// the HUD.
bool AZorvPlayerController::HandleScreenKey(const FString& KeyName)
{
    if (IsPaused())
    {
        // The controller's own keys wait while the game is paused; the pad's menu button, and
        // the back button and focus keys of an open pause menu, still answer, so a paused
        // solo game can be resumed without a mouse.
        if (!bLockerOpen && (KeyName == "Gamepad_Special_Right" || (bPauseMenuOpen && KeyName == "Gamepad_FaceButton_Right")))
        {
            HandleEscape();
            return true;
        }
        IZorvScreenKeys* Screens = dynamic_cast<IZorvScreenKeys*>(GetHUD());
        return (bPauseMenuOpen || ReportShowing()) && Screens && Screens->HandleScreenKey(EKeys::FindKey(KeyName));
    }
    const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    if (KeyName == "H")
    {
        // The handbook can also show for a limited time. The first H then just ends that showing:
        // with the end at 12.0 and the time at 10.0 it sets the end to 0, and a second H sets
        // bHandbookOpen.
        if (!bHandbookOpen && HandbookShowUntil > Now)
        {
            HandbookShowUntil = 0.0;
            return true;
        }
        bHandbookOpen = !bHandbookOpen;
        HandbookShowUntil = 0.0;
    }
    else if (KeyName == "Tab")
    {
        bCrewBoardOpen = !bCrewBoardOpen;
    }
    else if (KeyName == "Escape" ||
             (!bLockerOpen && (KeyName == "Gamepad_Special_Right" || (bPauseMenuOpen && KeyName == "Gamepad_FaceButton_Right"))))
    {
        // The end-of-shift report's survey sheet closes on Escape before anything else does.
        IZorvScreenKeys* Screens = dynamic_cast<IZorvScreenKeys*>(GetHUD());
        if (!(ReportShowing() && Screens && Screens->HandleScreenKey(EKeys::Escape)))
        {
            HandleEscape();
        }
    }
    else if (KeyName == "F5")
    {
        ServerSave(FString());
    }
    else if (KeyName == "J")
    {
        // The first J opens page 0 and later ones go forward a page, so J does not close the
        // journal; Escape does, through RestoreGameInput.
        JournalPage = bJournalOpen ? JournalPage + 1 : 0;
        bJournalOpen = true;
    }
    else if (KeyName == "Enter" && bLockerOpen)
    {
        // PlayerTick sends Enter to TypeLockerNameKey while a name is typed, so this case serves
        // direct callers. Either way the first Enter ends the typing and a second closes the
        // locker.
        if (LookEditor.bTypingName)
        {
            LookEditor.bTypingName = false;
            LookEditor.Commit(FString());
        }
        else
        {
            CloseLocker();
        }
    }
    else if (KeyName == "Enter" && ReportShowing())
    {
        // An open survey sheet takes Enter first; otherwise the host's Enter clocks in.
        IZorvScreenKeys* Screens = dynamic_cast<IZorvScreenKeys*>(GetHUD());
        if (!(Screens && Screens->HandleScreenKey(EKeys::Enter)))
        {
            CloseShiftReport();
        }
    }
    else
    {
        // The screens drawn above the controller take the keys it has no use for.
        IZorvScreenKeys* Screens = dynamic_cast<IZorvScreenKeys*>(GetHUD());
        return Screens && Screens->HandleScreenKey(EKeys::FindKey(KeyName));
    }
    return true;
}

// Returns true when the key was taken by the name, even if it added nothing. Escape is refused so
// that HandleEscape can end the typing, and Enter ends it with a Commit, which saves the name.
bool AZorvPlayerController::TypeLockerNameKey(const FKey& Key, bool bShift)
{
    if (!bLockerOpen || !LookEditor.bTypingName || Key.IsMouseButton() || Key == EKeys::Escape)
    {
        return false;
    }
    if (Key == EKeys::Enter)
    {
        LookEditor.bTypingName = false;
        LookEditor.Commit(FString());
    }
    else
    {
        LookEditor.TypeNameKey(Key, bShift);
    }
    return true;
}

void AZorvPlayerController::PurchaseFromOpenTerminal(UZorvToolDef* Tool)
{
    AActor* Terminal = OpenTerminalActor.Get();
    AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
    if (Terminal && Worker && Tool)
    {
        Worker->ServerPurchase(Terminal, Tool);
    }
}

void AZorvPlayerController::BeginPlay()
{
    APlayerController::BeginPlay();
    // Remote players' controllers also exist on the server, and there the profile would be the
    // host's, not theirs; so each machine sends its own player's name and look.
    if (IsLocalController())
    {
        ServerSetCrewName(ZorvProfile::GetPlayerName());
        ServerSetLook(ZorvProfile::LoadLook().ToString(true));
        SetInputMode(FInputModeGameOnly());
        bShowMouseCursor = false;
        HandbookShowUntil = 0.0;
    }
}

void AZorvPlayerController::DeclareProperties(TPropertyBuilder<AZorvPlayerController>& P)
{
    ZPROP(P, OwnPlayerId).Replicated(COND_OwnerOnly);
}

// Finds the player state even while the direct pointer is still null on a client, by looking for
// the replicated id among the listed players. With OwnPlayerId at 3 it returns the entry whose id
// is 3; a negative id counts as not known yet and gives null.
APlayerState* AZorvPlayerController::FindOwnPlayerState() const
{
    if (APlayerState* Own = GetPlayerState())
    {
        return Own;
    }
    const UWorld* World = GetWorld();
    const AGameStateBase* State = World ? World->GetGameState() : nullptr;
    if (!State || OwnPlayerId < 0)
    {
        return nullptr;
    }
    for (const TObjectPtr<APlayerState>& Player : State->PlayerArray)
    {
        if (Player && Player->GetPlayerId() == OwnPlayerId)
        {
            return Player.Get();
        }
    }
    return nullptr;
}

// Runs in three stages: work with authority, work for the local player, then work for clients. A
// solo host passes through the first two, a client through the last two, and the host's copy of a
// remote player through the first alone.
void AZorvPlayerController::Tick(float DeltaSeconds)
{
    APlayerController::Tick(DeltaSeconds);
    // Kept for GetPlayerViewPoint, which passes it to the worker's camera but has no frame time of
    // its own.
    LastViewDeltaSeconds = DeltaSeconds;
    if (HasAuthority())
    {
        if (!PendingLookText.empty())
        {
            // A look waiting in PendingLookText is tried again each tick until the text is empty.
            // It goes in as a copy, so the member can be cleared or replaced during the call
            // without changing the argument.
            ServerSetLook_Implementation(FString(PendingLookText));
        }
        const APlayerState* Own = GetPlayerState();
        if (Own && Own->GetPlayerId() != OwnPlayerId)
        {
            OwnPlayerId = Own->GetPlayerId();
            ForceNetUpdate();
        }
    }
    if (IsLocalController())
    {
        // A solo pause ends as soon as a second player is listed.
        const AGameStateBase* State = GetWorld() ? GetWorld()->GetGameState() : nullptr;
        if (bPausedBySelf && (!HasAuthority() || !State || State->PlayerArray.size() > 1))
        {
            bPausedBySelf = false;
            SetPause(false);
        }
        // The end-of-shift report takes the mouse while it shows and gives it back when it goes.
        const bool bReport = ReportShowing();
        // The flag records that the report itself turned the cursor on. When another screen
        // already shows it, the flag stays false and the cursor is left alone once the report
        // goes.
        if (bReport && !bShowMouseCursor)
        {
            bCursorForShiftReport = true;
            bShowMouseCursor = true;
            SetInputMode(FInputModeGameAndUI());
        }
        else if (!bReport && bCursorForShiftReport)
        {
            bCursorForShiftReport = false;
            // Another screen may have opened while the report showed; it still needs the cursor,
            // so game input returns only with none of these open.
            if (!bPauseMenuOpen && !OpenTerminalActor.Get() && !BotPanelBot.Get() && !bLockerOpen)
            {
                bShowMouseCursor = false;
                SetInputMode(FInputModeGameOnly());
            }
        }
        bEnableClickEvents = bShowMouseCursor;
        if (bLockerOpen)
        {
            UpdateLockerCamera(DeltaSeconds);
        }
        BadgeCheckCountdown -= DeltaSeconds;
        if (BadgeCheckCountdown <= 0.f)
        {
            BadgeCheckCountdown = 2.f;
            CheckLockerUnlocks();
        }
        // Walking away from an open terminal closes it.
        const AActor* Terminal = OpenTerminalActor.Get();
        if (Terminal && GetPawn() && FVector::Dist(GetPawn()->GetActorLocation(), Terminal->GetActorLocation()) > 500.0)
        {
            RestoreGameInput();
        }
    }
    if (HasAuthority())
    {
        return;
    }
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    // The host's ground is asked for at once: it travels while this machine still builds its own
    // from the site's seed, and goes in as soon as that is done.
    if (!bTerrainSyncRequested)
    {
        bTerrainSyncRequested = true;
        ServerRequestTerrainSync();
    }
    if (Terrain->bSynced && TerrainSync)
    {
        // The hash is reported only once the terrain counts as synced, since unfinished ground
        // would differ from the host's. The sequence number goes with it, to tell which state of
        // the ground the hash describes.
        HashReportCountdown -= DeltaSeconds;
        if (HashReportCountdown <= 0.0f)
        {
            HashReportCountdown = HashReportIntervalSeconds;
            TerrainSync->ServerReportHash(Terrain->LastSeq, Terrain->GetTerrainHash());
        }
    }
}

void AZorvPlayerController::ServerRequestTerrainSync_Implementation()
{
    if (TerrainSync)
    {
        TerrainSync->StartSnapshot();
    }
}

void AZorvPlayerController::ServerSave_Implementation(const FString& Slot)
{
    // Saves and loads change the whole site: a client's request is ignored without a word.
    IZorvSiteCommands* GameMode = IZorvSiteCommands::Find(GetWorld());
    if (!GameMode || !IsHostController())
    {
        return;
    }
    // A named slot's file is written after this returns: the player hears how it went then.
    TWeakObjectPtr<AZorvPlayerController> WeakThis(this);
    const FString Shown = Str::StripControlChars(Slot);
    // May run after this function has returned, so it holds a copy of the name and a weak pointer:
    // with the controller or its worker gone, nothing is said. A failure is told for any slot,
    // success for a named one only, as the session's own slot has its own notice.
    auto Tell = [WeakThis, Shown](bool bSaved) {
        AZorvPlayerController* Self = WeakThis.Get();
        AZorvCharacter* Worker = Self ? Self->GetPawn<AZorvCharacter>() : nullptr;
        if (!Worker)
        {
            return;
        }
        if (!bSaved)
        {
            Worker->ClientMessage(FText::FromString("SAVE FAILED - see log."));
        }
        else if (!Shown.empty())
        {
            Worker->ClientMessage(FText::FromString(Str::Printf("Saved '%s'.", Shown.c_str())));
        }
    };
    if (!GameMode->HandleSaveCommand(this, Slot, Tell))
    {
        Tell(false);
    }
}

void AZorvPlayerController::ServerLoad_Implementation(const FString& Slot)
{
    if (!IsHostController())
    {
        return;
    }
    if (IZorvSiteCommands* GameMode = IZorvSiteCommands::Find(GetWorld()))
    {
        GameMode->HandleLoadCommand(this, Slot);
    }
}

void AZorvPlayerController::ClientSiteSaved_Implementation(const FString& InSiteName)
{
    SiteSavedAt = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    SavedSiteName = Str::StripControlChars(InSiteName);
}

void AZorvPlayerController::ClientShopPurchase_Implementation(int64 Cents)
{
    // Compares against the room that is left, so the sum is never formed when it would overflow:
    // with the total 100 below the maximum, 100 is added and 101 ignored. Zero and negative
    // amounts are ignored too.
    if (Cents > 0 && Cents <= std::numeric_limits<int64>::max() - ShopPurchasedCents)
    {
        ShopPurchasedCents += Cents;
    }
}

// Saves first, while the site is still loaded, then leaves the session and last opens the menu
// map, which replaces this world. A client skips the save, as the site is the host's to write.
void AZorvPlayerController::QuitToMenu()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    if (HasAuthority())
    {
        if (IZorvSiteCommands* GameMode = IZorvSiteCommands::Find(World))
        {
            GameMode->SaveSite(false);
        }
    }
    if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
    {
        Sessions->LeaveSessions();
    }
    UGameplayStatics::OpenLevel(this, "/Game/Zorvane/Maps/L_Menu");
}

void AZorvPlayerController::OpenTerminal(AActor* Terminal)
{
    OpenTerminalActor = Terminal;
    bShowMouseCursor = Terminal != nullptr;
    SetInputMode(FInputModeGameAndUI());
}

void AZorvPlayerController::OpenBotPanel(AActor* Bot)
{
    BotPanelBot = Bot;
    bShowMouseCursor = Bot != nullptr;
    SetInputMode(FInputModeGameAndUI());
}

// Gathers the reasons for a free mouse, because some screens, such as the handbook when H opens
// it, do not set bShowMouseCursor. The journal and the crew board are not among them, so on their
// own they leave the mouse captured.
bool AZorvPlayerController::WantsMouseCursor() const
{
    return bShowMouseCursor || bFieldNoteOpen || OpenTerminalActor.Get() || BotPanelBot.Get() || bPauseMenuOpen || bHandbookOpen || bLockerOpen || ReportShowing();
}

void AZorvPlayerController::NoteLeftMouse(bool bDown)
{
    // The viewport hands a press to the panel under it before this runs, and a panel's button
    // may close it at once (RESUME): a press made while the last frame showed the cursor was
    // made on a panel, whatever shows now.
    const bool bCursorNow = WantsMouseCursor();
    // Judged once, on the change from up to down, and kept until the release. With RESUME the menu
    // is already closed, so bCursorNow is false, but the last note saw the cursor, and the held
    // button still counts as a click on a screen.
    if (bDown && !bLeftMouseDown)
    {
        bClickHeldFromUI = bCursorNow || bCursorAtLastMouseNote;
    }
    else if (!bDown)
    {
        bClickHeldFromUI = false;
    }
    bLeftMouseDown = bDown;
    // Stored last, as the test above needs the value from the frame before.
    bCursorAtLastMouseNote = bCursorNow;
}

// Answers from bClickHeldFromUI once NoteLeftMouse has seen the press. Before that it judges the
// raw button by the same two cursor tests, so the answer does not depend on who ticks first.
bool AZorvPlayerController::IsUIClickHeld() const
{
    if (!bLeftMouseDown)
    {
        // A press the controller's tick has not looked at yet this frame (the worker's input
        // may come first): the panel it landed on may be closed already.
        UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(this);
        return Input && Input->GetDeviceState().IsKeyDown(EKeys::LeftMouseButton) && (WantsMouseCursor() || bCursorAtLastMouseNote);
    }
    return bClickHeldFromUI;
}

void AZorvPlayerController::PlayerTick(float DeltaTime)
{
    APlayerController::PlayerTick(DeltaTime);
    if (!bSettingsApplied)
    {
        // Set before the work, so a renderer that is still being made gets one callback and not
        // one per frame.
        bSettingsApplied = true;
        // The video settings drive the renderer: one still being made beside the start gets
        // them as it is handed over, before the first frame, and the first tick runs meanwhile.
        if (FGameViewport* Viewport = FGameViewport::GetActive(); Viewport && !Viewport->HasRenderer())
        {
            // The callback may run after this controller is gone, for example after a level
            // change, so it holds a weak pointer and then does nothing.
            Viewport->WhenRendererReady([Self = TWeakObjectPtr<AZorvPlayerController>(this)] {
                if (AZorvPlayerController* Controller = Self.Get())
                {
                    FZorvUserSettings::Get().Apply(Controller);
                    Controller->UpdateFieldOfView();
                }
            });
        }
        else
        {
            FZorvUserSettings::Get().Apply(this);
        }
    }
    // An applied video mode nobody kept goes back by itself.
    FZorvVideoSettings::Get().Tick();
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(this))
    {
        const FInputDeviceState& Device = Input->GetDeviceState();
        // Must run each frame, pressed or not, as it also records the cursor state for the next
        // one.
        NoteLeftMouse(Device.IsKeyDown(EKeys::LeftMouseButton));
        // The controller's own keys act on the press (the frame a key goes down).
        static const struct
        {
            // Pairs each key with the name HandleScreenKey tests for. A key without a row here
            // does not reach that method from the loop below, so a new screen key needs one.
            const FKey* Key;
            const char* Name;
        } ScreenKeys[] = {{&EKeys::H, "H"},
                          {&EKeys::Tab, "Tab"},
                          {&EKeys::Escape, "Escape"},
                          {&EKeys::F5, "F5"},
                          {&EKeys::J, "J"},
                          {&EKeys::Up, "Up"},
                          {&EKeys::Down, "Down"},
                          {&EKeys::Left, "Left"},
                          {&EKeys::Right, "Right"},
                          {&EKeys::Enter, "Enter"},
                          {&EKeys::SpaceBar, "SpaceBar"},
                          {&EKeys::M, "M"},
                          {&EKeys::Gamepad_DPad_Up, "Gamepad_DPad_Up"},
                          {&EKeys::Gamepad_DPad_Down, "Gamepad_DPad_Down"},
                          {&EKeys::Gamepad_DPad_Left, "Gamepad_DPad_Left"},
                          {&EKeys::Gamepad_DPad_Right, "Gamepad_DPad_Right"},
                          {&EKeys::Gamepad_FaceButton_Bottom, "Gamepad_FaceButton_Bottom"},
                          {&EKeys::Gamepad_FaceButton_Top, "Gamepad_FaceButton_Top"},
                          {&EKeys::Gamepad_FaceButton_Right, "Gamepad_FaceButton_Right"},
                          {&EKeys::Gamepad_Special_Right, "Gamepad_Special_Right"}};
        static const TArray<FKey> NameKeys = []
        {
            TArray<FKey> Keys = {EKeys::A,     EKeys::B,   EKeys::C,    EKeys::D,     EKeys::E,    EKeys::F,        EKeys::G,        EKeys::H,
                                 EKeys::I,     EKeys::J,   EKeys::K,    EKeys::L,     EKeys::M,    EKeys::N,        EKeys::O,        EKeys::P,
                                 EKeys::Q,     EKeys::R,   EKeys::S,    EKeys::T,     EKeys::U,    EKeys::V,        EKeys::W,        EKeys::X,
                                 EKeys::Y,     EKeys::Z,   EKeys::Zero, EKeys::One,   EKeys::Two,  EKeys::Three,    EKeys::Four,     EKeys::Five,
                                 EKeys::Six,   EKeys::Seven, EKeys::Eight, EKeys::Nine, EKeys::SpaceBar, EKeys::BackSpace, EKeys::Enter};
            for (const char* Name : {"Period", "Decimal", "Hyphen", "Subtract", "NumPadZero", "NumPadOne", "NumPadTwo", "NumPadThree",
                                     "NumPadFour", "NumPadFive", "NumPadSix", "NumPadSeven", "NumPadEight", "NumPadNine"})
            {
                if (const FKey Key = EKeys::FindKey(Name); Key.IsValid())
                {
                    Keys.push_back(Key);
                }
            }
            return Keys;
        }();
        const bool bShift = Device.IsKeyDown(EKeys::LeftShift) || Device.IsKeyDown(EKeys::RightShift);
        // Every press since the last frame counts, in the order it came: a tap shorter than a
        // frame still acts once, and so does a held key.
        UZorvFieldNotes* Notes = UZorvFieldNotes::Get(this);
        if (Notes)
        {
            Notes->TakeTypedText(Device);
        }
        for (const FInputKeyEvent& Event : Device.TakeKeyEventsSince(KeyEventMark))
        {
            // The field notes see every press first: F8 opens a note, an open form takes all.
            if (!Event.bPressed || (Notes && Notes->PreProcessKey(Event.Key, Device)) || bFieldNoteOpen)
            {
                // The notes are asked about presses only, and the open flag is tested after they
                // have seen the key, so a press that sets it is also held back from the screens.
                continue;
            }
            // While the locker's name is typed in, every key but Escape goes to the name.
            const bool bTypingName = bLockerOpen && LookEditor.bTypingName;
            // Read afresh for each event: when Enter and H come in one frame, Enter ends the
            // typing and H already acts as a screen key.
            if (bTypingName && std::find(NameKeys.begin(), NameKeys.end(), Event.Key) != NameKeys.end())
            {
                TypeLockerNameKey(Event.Key, bShift);
            }
            // Tests the state from before the key was handled. The Enter that just ended the
            // typing thus stops here instead of reaching HandleScreenKey, which would close the
            // locker with it.
            if (bTypingName && Event.Key != EKeys::Escape)
            {
                continue;
            }
            for (const auto& ScreenKey : ScreenKeys)
            {
                if (*ScreenKey.Key == Event.Key)
                {
                    HandleScreenKey(ScreenKey.Name);
                    break;
                }
            }
        }
    }
    // First-person looking wants the mouse captured while no screen shows the cursor.
    if (FGameViewport* Viewport = FGameViewport::GetActive(); Viewport && GetPawn<AZorvCharacter>())
    {
        const bool bCapture = !WantsMouseCursor();
        if (bCapture != bMouseCaptured)
        {
            bMouseCaptured = bCapture;
            Viewport->SetRelativeMouseMode(bCapture);
        }
    }
    UpdateFieldOfView();
}

void AZorvPlayerController::UpdateFieldOfView()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    AZorvCharacter* Worker = GetPawn<AZorvCharacter>();
    if (!Viewport || !Worker)
    {
        return;
    }
    // The player's own field of view, whatever changed it last. The setting is the view
    // across a 16:9 screen; other shapes keep its vertical view.
    const float Set = TestFieldOfViewDeg > 0.f ? TestFieldOfViewDeg : FZorvUserSettings::Get().FieldOfView;
    // Worked out on each call, so a new setting or window shape takes effect by the next frame.
    // The worker keeps its own value while the open locker gives the viewport another.
    Worker->CameraFieldOfViewDeg = ZorvSettings::HorizontalFovFor(Set, Viewport->GetFrameSize());
    Viewport->FieldOfViewDeg = bLockerOpen ? LockerCamFov : Worker->CameraFieldOfViewDeg;
}

// The first source that applies wins: the locker camera, then a test camera, then the worker's
// own, and the base class when there is no worker. UpdateFieldOfView tests the same locker flag,
// so place and angle of view change together.
void AZorvPlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (bLockerOpen)
    {
        OutLocation = LockerCamLocation;
        OutRotation = LockerCamRotation;
        return;
    }
    if (const AActor* Camera = TestViewTarget.Get())
    {
        OutLocation = Camera->GetActorLocation();
        OutRotation = Camera->GetActorRotation();
        return;
    }
    if (AZorvCharacter* Worker = GetPawn<AZorvCharacter>())
    {
        Worker->CalcCamera(LastViewDeltaSeconds, OutLocation, OutRotation);
        return;
    }
    APlayerController::GetPlayerViewPoint(OutLocation, OutRotation);
}
