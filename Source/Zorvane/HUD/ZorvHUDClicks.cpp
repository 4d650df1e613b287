// AZorvHUD's click dispatch over every in-game widget id, the pause menu's focus keys and the
// keys the screens take from the player controller.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/World/World.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/UI/ZorvHUDText.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Ids are matched without regard to case, so "p_resume" and "P_Resume" reach the same branch.
bool Is(const FString& Id, FStringView Name)
{
    return Str::EqualsIgnoreCase(Id, Name);
}

bool Has(const FString& Id, FStringView Prefix)
{
    return Str::StartsWith(Id, Prefix, ESearchCase::IgnoreCase);
}

/// The decimal number after a prefix; a non-number reads as 0.
int32 NumberAfter(const FString& Id, size_t Prefix)
{
    // The offset is capped at the length of the id, so an id shorter than its prefix reads from
    // the terminator and gives 0 instead of running past the string. "Sel_12" with a prefix of 4
    // gives 12.
    const long long V = std::strtoll(Id.c_str() + std::min(Prefix, Id.size()), nullptr, 10);
    // The clamp works on the wide value, before the cast, so a huge number becomes 1000000 and
    // does not wrap round in int32.
    return int32(std::clamp<long long>(V, -1000000, 1000000));
}

} // namespace

// Runs down a fixed order and stops at the first branch that takes the id: the Steam invite, the
// open shift report, the controller's menus and settings, then the catalog. HandleFocusKey sends
// the focused widget's id through here too, so keys and mouse share one path. An id that no branch
// knows changes nothing here.
void AZorvHUD::NotifyHitBoxClick(FName BoxName)
{
    AHUD::NotifyHitBoxClick(BoxName);
    const FString Id = BoxName.ToString();
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    AZorvPlayerController* Controller = ZorvHUD::GetZorvController(this);
    if (Is(Id, "P_SteamInvite"))
    {
        if (UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this))
        {
            Sessions->ShowSteamInvite();
        }
        return;
    }
    // The report and its survey card answer their own ids; CLOCK IN only for the host.
    if (GameState && GameState->bShiftReportOpen &&
        ShiftReportPanel.HandleClick(Id, *GameState, Controller && Controller->IsLocalController() && Controller->HasAuthority(), WorldSeconds()))
    {
        // Reached only when the open report claims the id. One that it declines carries on to the
        // branches below, even while the report is up.
        return;
    }
    if (Controller)
    {
        if (Is(Id, "P_Resume"))
        {
            Controller->SetPauseMenuOpen(false);
            return;
        }
        if (Is(Id, "P_Slap"))
        {
            // The host is the controller that is both local and has authority: a client's own
            // controller lacks authority, and the server's copy of a remote player is not local.
            // For others the click is still used up by the return below, without any change.
            if (Controller->IsLocalController() && Controller->HasAuthority() && GameState)
            {
                // The mode steps round 0, 1, 2 and back to 0. It is stored before the message is
                // built, so the event names the new mode.
                GameState->SlapstickMode = EZorvSlapstickMode((uint8(GameState->SlapstickMode) + 1) % 3);
                GameState->ForceNetUpdate();
                GameState->PostEvent(ZorvHUDText::Format("Host set slapstick to %s.", UZorvSlapstickSubsystem::GetModeName(uint8(GameState->SlapstickMode)).c_str()));
            }
            return;
        }
        if (Is(Id, "P_Save"))
        {
            Controller->ServerSave(FString());
            Controller->SetPauseMenuOpen(false);
            return;
        }
        if (Is(Id, "P_Journal"))
        {
            Controller->SetPauseMenuOpen(false);
            // The page is reset so that the journal opens at its start, whatever page it was left
            // on.
            Controller->JournalPage = 0;
            Controller->bJournalOpen = true;
            return;
        }
        if (Is(Id, "P_Settings"))
        {
            Controller->bPauseSettingsOpen = true;
            return;
        }
        if (Has(Id, "Bot_"))
        {
            AZorvCollectorBot* Bot = Cast<AZorvCollectorBot>(Controller->BotPanelBot.Get());
            AZorvCharacter* Worker = Cast<AZorvCharacter>(Controller->GetPawn());
            // The panel also closes when its bot no longer exists or the player has no worker
            // pawn, since either would leave the request below without a target.
            if (Is(Id, "Bot_Close") || !Bot || !Worker)
            {
                Controller->RestoreGameInput();
                return;
            }
            // Turns the id into the action number sent to the server: "Bot_FilterNext" becomes 2
            // and "Bot_Home" becomes 4. A "Bot_" id that matches none of the names falls through
            // to 5, so a new button needs its own case here.
            const uint8 Action = Is(Id, "Bot_RadDown") ? 0 : Is(Id, "Bot_RadUp") ? 1 : Is(Id, "Bot_FilterNext") ? 2 : Is(Id, "Bot_FilterPrev") ? 3
                                 : Is(Id, "Bot_Home")  ? 4
                                                       : 5;
            Worker->ServerConfigureBot(Bot, Action);
            // Only action 5 closes the panel. Actions 0 to 4 leave it open, so a setting can be
            // stepped several times in a row.
            if (Action == 5)
            {
                Controller->RestoreGameInput();
            }
            return;
        }
        if (Is(Id, "S_Back"))
        {
            Controller->bPauseSettingsOpen = false;
            return;
        }
        // The form sees an id only after the branches above have passed on it, and before P_Menu
        // and P_Quit are tested.
        if (ZorvSettingsForm::HandleClick(Id, this))
        {
            return;
        }
        if (Is(Id, "P_Menu"))
        {
            Controller->QuitToMenu();
            return;
        }
        if (Is(Id, "P_Quit"))
        {
            Controller->ConsoleCommand("quit", true);
            return;
        }
    }
    else if (ZorvSettingsForm::HandleClick(Id, this))
    {
        return;
    }
    const int32 N = int32(CatalogRows.size());
    if (Is(Id, "Page_Prev") || Is(Id, "Page_Next"))
    {
        StepCatalogSelection(Is(Id, "Page_Prev") ? -1 : 1);
    }
    else if (Has(Id, "Sel_"))
    {
        // A negative number becomes 0. An index past the last row is kept as it is, and the next
        // line then finds no tool for it.
        CatalogSelection = std::max(NumberAfter(Id, 4), 0);
        const UZorvToolDef* Tool = CatalogSelection < N ? CatalogRows[size_t(CatalogSelection)].Get() : nullptr;
        // Index and tool id change together. A row whose tool has gone, or an index out of range,
        // leaves the id empty.
        CatalogSelectedTool = Tool ? Tool->ToolId : FName();
    }
    else if (Is(Id, "Cat_Cycle"))
    {
        // The lower bound of 1 keeps the remainder from dividing by zero when there are no
        // categories. With three of them, category 2 goes back to 0.
        CatalogCategory = (CatalogCategory + 1) % std::max(int32(CatalogCategories.size()), 1);
        // The old row and tool belonged to the category being left, so both are cleared.
        CatalogSelection = 0;
        CatalogSelectedTool = FName();
    }
    else if (Has(Id, "Cat_"))
    {
        // "Cat_Cycle" shares this prefix and must be tested first, or it would be read as number 0
        // here. With three categories "Cat_7" lands on 2, and with none the result is 0.
        CatalogCategory = std::clamp(NumberAfter(Id, 4), 0, std::max(int32(CatalogCategories.size()) - 1, 0));
        CatalogSelection = 0;
        CatalogSelectedTool = FName();
    }
    else if (Has(Id, "Buy_") && Controller)
    {
        // The id names the tool the player saw, whatever order the rows are in now.
        const FString ToolId = Id.substr(4);
        for (const TWeakObjectPtr<UZorvToolDef>& Row : CatalogRows)
        {
            // Rows with an expired tool or no id are skipped. If nothing matches, the loop ends
            // and no purchase is made.
            if (UZorvToolDef* Tool = Row.Get(); Tool && !Tool->ToolId.IsNone() && Str::EqualsIgnoreCase(Tool->ToolId.ToString(), ToolId))
            {
                Controller->PurchaseFromOpenTerminal(Tool);
                return;
            }
        }
    }
}

// Returns true when the key was used. Direction keys move the focus, and the accept keys turn the
// focused widget into an ordinary click.
bool AZorvHUD::HandleFocusKey(const FKey& Key)
{
    FZorvUIContext& Ui = UIContext;
    const FString Modal = Ui.ModalPrefix;
    // While a modal prefix is set, only entries whose id begins with it can take the focus. An
    // empty prefix lets every entry through.
    const auto Filter = [Modal](const FZorvFocusEntry& Entry) { return Modal.empty() || Str::StartsWith(Entry.Id, Modal, ESearchCase::IgnoreCase); };
    // Y grows down the screen, so Up is -1 and Down is 1.
    const struct
    {
        const FKey* Key;
        int32 DX, DY;
    } Moves[] = {{&EKeys::Up, 0, -1},   {&EKeys::Gamepad_DPad_Up, 0, -1},   {&EKeys::Gamepad_LeftStick_Up, 0, -1},
                 {&EKeys::Down, 0, 1},   {&EKeys::Gamepad_DPad_Down, 0, 1},   {&EKeys::Gamepad_LeftStick_Down, 0, 1},
                 {&EKeys::Left, -1, 0},  {&EKeys::Gamepad_DPad_Left, -1, 0},  {&EKeys::Gamepad_LeftStick_Left, -1, 0},
                 {&EKeys::Right, 1, 0},  {&EKeys::Gamepad_DPad_Right, 1, 0},  {&EKeys::Gamepad_LeftStick_Right, 1, 0}};
    for (const auto& Move : Moves)
    {
        if (Key == *Move.Key)
        {
            Ui.MoveFocus(Move.DX, Move.DY, Filter);
            return true;
        }
    }
    if (Key == EKeys::Enter || Key == EKeys::SpaceBar || Key == EKeys::Gamepad_FaceButton_Bottom)
    {
        // FocusedId can outlive its widget, so it counts only while the focus list still holds an
        // entry of that name.
        const bool bRegistered = std::any_of(Ui.FocusList.begin(), Ui.FocusList.end(),
                                             [&Ui](const FZorvFocusEntry& Entry) { return Str::EqualsIgnoreCase(Entry.Id, Ui.FocusedId); });
        if (Ui.bFocusVisible && !Ui.FocusedId.empty() && bRegistered)
        {
            NotifyHitBoxClick(FName(Ui.FocusedId));
            return true;
        }
        // With nothing to click, the gamepad button asks for a focus move and is used up. Enter
        // and Space fall through to false in the same state.
        if (Key == EKeys::Gamepad_FaceButton_Bottom)
        {
            Ui.MoveFocus(0, 1, [](const FZorvFocusEntry&) { return true; });
            return true;
        }
    }
    return false;
}

bool AZorvHUD::HandleScreenKey(const FKey& Key)
{
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    AZorvPlayerController* Controller = ZorvHUD::GetZorvController(this);
    // While the report is open its answer is final: a key it declines does not reach the pause
    // menu or the terminal behind it.
    if (GameState && GameState->bShiftReportOpen)
    {
        return ShiftReportPanel.HandleKey(Key, *GameState, Controller && Controller->IsLocalController() && Controller->HasAuthority(), WorldSeconds());
    }
    if (!Controller)
    {
        return false;
    }
    if (Controller->bPauseMenuOpen)
    {
        return HandleFocusKey(Key);
    }
    if (Controller->OpenTerminalActor.IsValid())
    {
        // Only the horizontal arrows and the D-pad step through the catalog. Other keys, the left
        // stick among them, return false.
        if (Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left || Key == EKeys::Right || Key == EKeys::Gamepad_DPad_Right)
        {
            StepCatalogSelection(Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left ? -1 : 1);
            return true;
        }
    }
    return false;
}
