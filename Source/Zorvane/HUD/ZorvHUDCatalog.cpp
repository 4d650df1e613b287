// AZorvHUD's catalog terminal page: the EQUIPMENT SUPPLY form with its category tabs, the
// rows of the selected tab, the detail pane with the turning preview and the buy button, and
// today's market. The page only draws and registers hit boxes; the clicks are the HUD's.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvTools.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/HUD/ZorvCatalogPreview.h"
#include "Zorvane/HUD/ZorvCatalogRules.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>

using namespace ZorvPalette;
using namespace ZorvHUDText;

namespace
{
// Draws the catalog page from scratch on each call: it rebuilds the selected tab's rows, then lays
// out header, tabs, rows, detail pane, market and footer from a few shared x positions. The
// category, row index and selected tool id live on the HUD between draws, and the rebuild must
// come first because it brings them back into range for the drawing that follows. Buttons and rows
// carry string ids that name a tab, a row index or a tool. The paper theme is shared static state,
// changed during the draw and restored at the end.
constexpr EZorvUIFont Barlow = EZorvUIFont::Barlow;

// Copies the registry's tools into plain pointers in registry order, without filtering out null
// entries. A null registry gives an empty list.
TArray<UZorvToolDef*> RegistryTools(const UZorvContentRegistry* Registry)
{
    TArray<UZorvToolDef*> Out;
    if (Registry)
    {
        for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
        {
            Out.push_back(Tool.Get());
        }
    }
    return Out;
}

// The footer picks a line with a literal modulo 6, so that number has to change together with the
// number of entries here.
const char* const Slogans[] = {
    "ALL SALES FINAL. ALL SALES WERE ALWAYS FINAL.",
    "PRICES INCLUDE TAX AND EXCLUDE COMMON SENSE.",
    "KEVIN IS NOT AN AUTHORISED RESELLER.",
    "ASK ABOUT OUR LOYALTY SCHEME. THERE ISN'T ONE.",
    "TOOLS ARE COMPANY PROPERTY UNTIL THEY BREAK. THEN THEY ARE YOURS.",
    "REDIVARU ZARORARUZA DO. ACCEPTS NO LIABILITY AT ANY DEPTH.",
};
} // namespace

// Rebuilds the tabs and rows and settles which row is selected. The category is written back from
// the list, since the builder may return another one than it was given. The selected tool's id
// takes precedence over the row index: if the tool was on row 4 and now sits on row 2, the
// selection becomes 2.
void AZorvHUD::BuildCatalogList(const UZorvContentRegistry* Registry, const AZorvGameState* GameState)
{
    const ZorvCatalog::FZorvCatalogList List = ZorvCatalog::BuildList(RegistryTools(Registry), GameState, CatalogCategory);
    CatalogCategories = List.Names;
    CatalogCategory = List.Category;
    CatalogRows.clear();
    int32 Keyed = -1;
    for (UZorvToolDef* Tool : List.Rows)
    {
        if (!CatalogSelectedTool.IsNone() && Tool->ToolId == CatalogSelectedTool)
        {
            Keyed = int32(CatalogRows.size());
        }
        CatalogRows.push_back(Tool);
    }
    // The selection follows its tool when the rows re-sort; a new tab starts from the row index.
    if (Keyed >= 0)
    {
        CatalogSelection = Keyed;
    }
    // When the remembered tool is not among the rows, the old index is kept but clamped: index 9
    // in a tab of four rows becomes 3. An empty tab gives index 0, which is not a valid row, so
    // readers must check for rows first.
    CatalogSelection = CatalogRows.empty() ? 0 : std::clamp(CatalogSelection, 0, int32(CatalogRows.size()) - 1);
    const UZorvToolDef* Selected = CatalogRows.empty() ? nullptr : CatalogRows[size_t(CatalogSelection)].Get();
    CatalogSelectedTool = Selected ? Selected->ToolId : FName();
}

// Moves the selection by any step, forward or back, wrapping at both ends. The tool id has to be
// stored along with the index, because the next BuildCatalogList looks the row up by id and would
// otherwise jump back to the previous tool.
void AZorvHUD::StepCatalogSelection(int32 Step)
{
    const int32 N = int32(CatalogRows.size());
    if (N <= 0)
    {
        return;
    }
    // C++ remainders keep the sign of the dividend, hence the added N and second remainder. With
    // five rows, stepping -1 from row 0 gives -1, then 4, the last row.
    CatalogSelection = (N + (CatalogSelection + Step) % N) % N;
    const UZorvToolDef* Tool = CatalogRows[size_t(CatalogSelection)].Get();
    CatalogSelectedTool = Tool ? Tool->ToolId : FName();
}

// Builds the bullet lines under the preview. Upgrade cards get three fixed lines and return early;
// other tools get a label line, at most one line for their main figure, then durability, battery
// and usage lines where they apply. That makes five lines at most, which is also as many as the
// detail pane has room for.
TArray<FString> AZorvHUD::CatalogDetailLines(const UZorvToolDef& Tool, const FZorvItemInstance& Active, const AZorvGameState* GameState) const
{
    TArray<FString> Lines;
    const FString Label = Tool.FamilyLabel.ToString().empty() ? Tool.CatalogCategory.ToString() : Tool.FamilyLabel.ToString();
    // Rounds halves up, so 12.5 becomes 13.
    auto Nearest = [](double X) { return int32(std::floor(X + 0.5)); };
    if (ZorvCatalog::IsCard(Tool))
    {
        int32 Installed = 0, Total = 0;
        const UZorvContentRegistry* Registry = GameState ? GameState->GetRegistry() : UZorvContentRegistry::Get(this);
        ZorvCatalog::CountUpgradeLevels(Tool, RegistryTools(Registry), GameState, Installed, Total);
        Lines.push_back(Installed < Total ? Label + Format("  \xC2\xB7  %d OF %d INSTALLED", Installed, Total)
                                          : Label + Format("  \xC2\xB7  ALL %d LEVELS INSTALLED", Total));
        Lines.push_back("COMPANY-WIDE: EVERY EMPLOYEE GETS IT");
        Lines.push_back("INSTALLED THE MOMENT YOU PAY");
        return Lines;
    }
    const FZorvToolStats Stats = ZorvTools::GetToolStats(this, &Tool);
    Lines.push_back(Tool.FamilyRank < 1 ? Label : Label + Format("  \xC2\xB7  T%d  \xC2\xB7  DIGS GRADE %d", Tool.FamilyRank, Tool.Tier));
    const UZorvToolDef* Held = Active.Tool.Get();
    // The first matching branch wins, so the order decides which figure is shown: a tool with a
    // belt rate never reaches the container or power lines, and a scanner shows its range only if
    // it has no power.
    if (Tool.BeltLitresPerSec > 0)
    {
        // A clod counts as 12 litres, as in the container line below, so litres per second times
        // 60 and divided by 12 is times 5. A belt moving 2 litres a second shows 10 clods a
        // minute.
        Lines.push_back(Format("MOVES %d CLODS A MINUTE", Nearest(Tool.BeltLitresPerSec * 5.0)));
    }
    else if (Tool.ToolClass == EZorvToolClass::Container && Tool.CapacityLitres > 0)
    {
        const int32 Clods = Nearest(Tool.CapacityLitres / 12.0);
        // The comparison appears only when the held item is a container too.
        Lines.push_back(Held && Held->ToolClass == EZorvToolClass::Container
                            ? Format("HOLDS %d CLODS  (YOURS: %d)", Clods, ZorvHUD::Clods(Held->CapacityLitres))
                            : Format("HOLDS %d CLODS", Clods));
    }
    else if (Tool.ToolClass == EZorvToolClass::Explosive)
    {
        Lines.push_back(Tool.FuseSeconds > 0 ? Format("FUSE %.0f S  \xC2\xB7  CUTS GRADE %d", double(Tool.FuseSeconds), Tool.Tier)
                                             : Format("CUTS GRADE %d  \xC2\xB7  FIRED FROM A BLASTING BOX", Tool.Tier));
    }
    else if (Stats.Power > 0)
    {
        // An empty hand gives 0, and so does a held tool without power; either way the comparison
        // is left out rather than shown as zero.
        const float Yours = Held ? ZorvTools::GetToolStats(this, Held).Power : 0.0f;
        Lines.push_back(Yours > 0 ? Format("POWER %.0f  (YOURS: %.0f)", double(Stats.Power), double(Yours)) : Format("POWER %.0f", double(Stats.Power)));
    }
    else if (Tool.ToolClass == EZorvToolClass::Scanner)
    {
        Lines.push_back(Format("PINGS FINDS WITHIN %.0f M", double(Stats.RangeCm / 100)));
    }
    if (Tool.MaxDurability > 1)
    {
        Lines.push_back(Format("GOOD FOR %d SWINGS", Tool.MaxDurability));
    }
    if (Stats.BatteryCapacityWh > 0)
    {
        Lines.push_back(Format("BATTERY %.0f WH  \xC2\xB7  RECHARGE AT A CHARGER", double(Stats.BatteryCapacityWh)));
    }
    // A tool with a use effect is described as single use even if it can also be placed, because
    // the placement hint is only the alternative.
    if (!Tool.UseEffect.IsNone())
    {
        Lines.push_back("SINGLE USE");
    }
    else if (!Tool.PlaceableClass.IsNull())
    {
        Lines.push_back("PLACE IT WITH [LMB]");
    }
    return Lines;
}

// Draws the whole page for this pawn. Without a game state the registry is looked up through the
// HUD itself and the page still draws, but the market, the unlock requirements and the NEW marks
// are left out and the balance shows as zero. Without a registry it returns before any selection
// or theme state is touched.
void AZorvHUD::DrawCatalogTerminal(AZorvCharacter& Pawn, const AZorvGameState* GameState)
{
    const UZorvContentRegistry* Registry = GameState ? GameState->GetRegistry() : UZorvContentRegistry::Get(this);
    if (!Registry)
    {
        return;
    }
    BuildCatalogList(Registry, GameState);
    // The whole registry, not just the rows of this tab, is what the upgrade level count in the
    // detail pane is given.
    const TArray<UZorvToolDef*> Tools = RegistryTools(Registry);
    FZorvUIContext& Ui = UIContext;
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    const double Now = WorldSeconds();
    const float W = Ui.ContentWidth();
    // Starts left of the content area by the content offset converted to UI units, so the dimming
    // spans the full screen width and not only the centred content.
    Ui.FillRect(-Ui.ContentOffsetX / Ui.UIScale, 0, Ui.ScreenWidth(), 1080, Black(0.55f));
    // The panel keeps 40 units free on each side and stops growing at 1720. A content width of
    // 1920 gives X = 100 and R = 1784, while 1600 gives a panel of 1520 at X = 40. R is the right
    // edge for text, 36 inside the panel.
    const float A = std::min(W - 80, 1720.0f), X = (W - A) / 2, R = X + A - 36;
    Ui.FillChamferedPanel(X, 60, A, 960, 24, Times(Night, 0.96f), Times(Cream, 0.16f), 1, false);
    Ui.FillRect(X + 24, 60, A - 24, 3, Amber);

    // Header and balance.
    const AZorvPlayerState* Badge = Cast<AZorvPlayerState>(Pawn.WorkerState.Get());
    Ui.DrawText("REDIVARU ZARORARUZA DO.", X + 36, 88, 15, Amber, Semi, 220);
    Ui.DrawText("EQUIPMENT SUPPLY", X + 36, 106, 50, Cream, Bold, 40);
    Ui.DrawText("BADGE " + (Badge ? Format("EMP-%04d", Badge->EmployeeNumber) : FString("?")) + " ACCEPTED  \xC2\xB7  ORDERS ROLL OUT OF THE DISPENSER",
                X + 36, 168, 15, Times(Cream, 0.5f), Semi, 140);
    Ui.DrawText("BALANCE", R, 88, 15, Times(Cream, 0.6f), Semi, 200, 2);
    // The drawn width of the balance is kept so that the purchase toast can sit 24 to its left,
    // however many digits the amount has.
    const float BalanceW = Ui.DrawText(ZorvUI::FormatMoney(GameState ? GameState->BalanceCents : 0, true), R, 106, 50, Cream, Bold, 10, 2);
    DrawPurchaseToast(R - BalanceW - 24, 112);

    // Tabs.
    const float C = X + 36;
    for (int32 I = 0; I < int32(CatalogCategories.size()); ++I)
    {
        const float Y = 210 + 53.0f * float(I);
        const FString Id = Format("Cat_%d", I);
        const bool bSel = I == CatalogCategory;
        // The hover test and the hit box below use the same id and rectangle; change them
        // together, or the highlight and the clickable area drift apart.
        const bool bHover = Ui.IsHovered(Id, C, Y, 300, 46);
        Ui.FillRoundedRect(C, Y, 300, 46, 6, bSel ? Amber : Times(Cream, bHover ? 0.12f : 0.05f));
        if (!bSel)
        {
            Ui.StrokeRoundedRect(C, Y, 300, 46, 6, 1, Times(Cream, 0.22f));
        }
        Ui.DrawText(CatalogCategories[size_t(I)], C + 18, Y + 8.92f, 22, bSel ? Night : Times(Cream, 0.88f), Bold, 60);
        Ui.AddHitBox(C, Y, 300, 46, Id);
    }

    // Rows.
    const int32 N = int32(CatalogRows.size());
    const float F = 210 + 53.0f * float(CatalogCategories.size()) + 14;
    // Rows fill the space from below the tabs down to 946, the bottom edge of the detail pane.
    // Five tabs put F at 489, which leaves 457 and so 14 whole rows. At least one row is kept
    // however many tabs there are.
    const int32 V = std::max(1, int32(std::floor((946 - F) / 32)));
    // Keeps the selection near the middle of the window except at the ends. With 40 rows, 14
    // visible and row 20 selected, the window starts at 13; with row 38 selected it stops at 26.
    // The inner max keeps the upper bound from going below zero, which std::clamp does not allow
    // when rows are fewer than the window.
    const int32 First = std::clamp(CatalogSelection - V / 2, 0, std::max(0, N - V));
    for (int32 I = First; I < std::min(N, First + V); ++I)
    {
        const UZorvToolDef* Tool = CatalogRows[size_t(I)].Get();
        if (!Tool)
        {
            continue;
        }
        const float Y = F + 32.0f * float(I - First);
        // The id holds the index into CatalogRows, while the y position counts from the first
        // visible row, so a scrolled list still identifies the right tool.
        const FString Id = Format("Sel_%d", I);
        const bool bSel = I == CatalogSelection;
        const bool bUnlocked = ZorvCatalog::IsUnlocked(*Tool, GameState);
        if (bSel)
        {
            Ui.FillRoundedRect(C, Y, 300, 30, 4, Times(Cream, 0.1f));
            Ui.FillRect(C, Y + 4, 3, 22, Amber);
        }
        else if (Ui.IsHovered(Id, C, Y, 300, 30))
        {
            Ui.FillRoundedRect(C, Y, 300, 30, 4, Times(Cream, 0.05f));
        }
        const bool bNew = GameState && std::find(GameState->CatalogNew.begin(), GameState->CatalogNew.end(), Tool->ToolId) != GameState->CatalogNew.end();
        // The new dot and the lock share one spot, and the lock wins: a new tool that is still
        // locked shows only the lock.
        if (bUnlocked && bNew)
        {
            Ui.FillRoundedRect(C + 13, Y + 11, 9, 9, 4.5f, Amber);
        }
        else if (!bUnlocked)
        {
            Ui.DrawLockIcon(C + 12, Y + 8, 13, Times(Cream, 0.45f));
        }
        const FString Price = ZorvUI::FormatMoney(Tool->PriceCents, false);
        const float PriceW = Ui.MeasureText(Price, 16, Semi, 20);
        // The price is measured first and the name gets what is left. The name starts at 32 and
        // the price ends at 290, so taking the width from 248 keeps a gap of 10 between them.
        const FString Name = Ui.FitText(ZorvCatalog::RowName(Tool->DisplayName.ToString()), 16, Semi, 248 - PriceW, 40);
        Ui.DrawText(Name, C + 32, Y + 5, 16, Times(Cream, bSel ? 1.0f : (bUnlocked ? 0.75f : 0.4f)), Semi, 40);
        Ui.DrawText(Price, C + 290, Y + 5, 16, Times(Cream, bUnlocked ? 0.7f : 0.35f), Semi, 20, 2);
        Ui.AddHitBox(C, Y, 300, 30, Id);
    }

    // Detail pane.
    const float E = C + 328, D = A - 708;
    // The pane's width is what remains of the panel after the 300 wide list, the market column and
    // the gaps and margins: 1012 when the panel is 1720.
    Ui.FillChamferedPanel(E, 210, D, 736, 16, Times(Cream, 0.04f), Times(Cream, 0.14f), 1, false);
    const UZorvToolDef* T = N > 0 ? CatalogRows[size_t(CatalogSelection)].Get() : nullptr;
    if (!T)
    {
        Ui.DrawText("Nothing on this shelf yet.", E + 32, 242, 20, Times(Cream, 0.6f), Barlow);
    }
    else
    {
        const bool bCard = ZorvCatalog::IsCard(*T);
        const bool bUnlocked = ZorvCatalog::IsUnlocked(*T, GameState);
        // Only cards can count as installed. Once installed, a card no longer asks for parts, so
        // the parts bin is not consulted and the parts lines disappear.
        const bool bInstalled = bCard && ZorvCatalog::IsInstalled(*T, GameState);
        const bool bPartsNeeded = !T->PartCosts.empty() && !bInstalled;
        FString Missing;
        const bool bPartsReady = !bPartsNeeded || AZorvPartsBin::HasParts(this, T->PartCosts, Missing);
        const bool bAffordable = GameState && GameState->BalanceCents >= T->PriceCents;
        FString Subtitle;
        if (bCard)
        {
            int32 Installed = 0, Total = 0;
            ZorvCatalog::CountUpgradeLevels(*T, Tools, GameState, Installed, Total);
            const FString Label = T->FamilyLabel.ToString().empty() ? FString("COMPANY") : Str::ToUpper(T->FamilyLabel.ToString());
            // Names the level that would be bought next: with two of five installed it reads level
            // 3 of 5.
            Subtitle = Installed < Total ? Label + Format(" UPGRADE  \xC2\xB7  LEVEL %d OF %d", Installed + 1, Total)
                                         : Label + Format(" UPGRADE  \xC2\xB7  ALL %d INSTALLED", Total);
        }
        else if (T->FamilyRank >= 1 && !T->FamilyLabel.ToString().empty())
        {
            Subtitle = Str::ToUpper(T->FamilyLabel.ToString()) + Format("  \xC2\xB7  T%d", T->FamilyRank);
        }
        if (!Subtitle.empty())
        {
            Ui.DrawText(Subtitle, E + 32, 216, 14, Times(Cream, 0.55f), Semi, 200);
        }
        float BadgeOffset = 0;
        if (GameState && !bInstalled && std::find(GameState->CatalogNew.begin(), GameState->CatalogNew.end(), T->ToolId) != GameState->CatalogNew.end())
        {
            Ui.FillRoundedRect(E + 32, 244, 62, 32, 5, Amber);
            Ui.DrawText("NEW", E + 63, 249, 20, Night, Bold, 120, 1);
            // The badge is 62 wide plus a gap of 14. The title moves right by this amount and its
            // fitting width shrinks by the same, so it still clears the row counter on the right.
            BadgeOffset = 76;
        }
        const FString Title = Ui.FitText(ZorvCatalog::RowName(T->DisplayName.ToString()), 66, Bold, D - 190 - BadgeOffset, 20);
        Ui.DrawText(Title, E + 32 + BadgeOffset, 228, 66, Times(Cream, bUnlocked ? 1.0f : 0.6f), Bold, 20);
        Ui.DrawText(Format("%d / %d", CatalogSelection + 1, N), E + D - 32, 240, 18, Times(Cream, 0.5f), Semi, 120, 2);
        if (bCard)
        {
            // Must use the same size, font and spacing as the draw call below, since the box is
            // sized from this width with 9 of padding on each side.
            const float BW = Ui.MeasureText("COMPANY UPGRADE", 13, Bold, 160);
            Ui.FillRoundedRect(E + D - 32 - BW - 18, 268, BW + 18, 24, 4, Amber);
            Ui.DrawText("COMPANY UPGRADE", E + D - 32 - BW - 9, 272, 13, Night, Bold, 160);
        }
        float DY = 312;
        for (const FString& Line : Ui.WrapText(T->Description.ToString(), 22, Barlow, D - 96, 2))
        {
            Ui.DrawText(Line, E + 32, DY, 22, Times(Amber, 0.95f), Barlow);
            DY += 26.84f;
        }

        // The preview: the turning stage when it has the item on it, else the icon.
        FZorvUIContext::SetPaperTheme(false);
        const float P = E + (D - 340) / 2;
        Ui.FillRoundedRect(P - 4, 380, 356, 356, 3, Black(0.25f));
        Ui.FillRoundedRect(P - 8, 370, 356, 356, 3, FLinearColor(0.96f, 0.95f, 0.92f, 1.0f));
        Ui.FillRoundedRect(P, 378, 340, 340, 2, Night);
        AZorvCatalogPreview* Stage = CatalogPreview.Get();
        // The stage is spawned the first time a tool is shown and kept in CatalogPreview, so later
        // draws reuse it and a new one is made only if that pointer is empty again.
        if (!Stage && GetWorld())
        {
            Stage = AZorvCatalogPreview::SpawnStage(GetWorld());
            CatalogPreview = Stage;
        }
        // The icon takes over whenever there is no stage, the stage does not accept the tool or it
        // has no render target.
        if (Stage && Stage->ShowTool(T) && Stage->Target)
        {
            // Each draw pushes this time half a second ahead, so it runs out by itself soon after
            // the page stops being drawn.
            Stage->ShowUntil = Now + 0.5;
            Ui.DrawTexture(Stage->Target, P, 378, 340, 340, FVector2D(0, 0), FVector2D(1, 1), 1);
        }
        else
        {
            Ui.DrawIcon(IconForTool(T), P + 34, 412, 272, bUnlocked ? 1.0f : 0.6f, true);
        }
        if (!bUnlocked)
        {
            Ui.DrawLockIcon(P + 148, 522, 44, Times(Cream, 0.75f));
        }
        // The preview, its frame and the lock were drawn with the paper theme off; the buttons and
        // text from here on need it back on.
        FZorvUIContext::SetPaperTheme(true);
        Ui.DrawButton("\xE2\x80\xB9", "Page_Prev", E + 28, 516, 64, 64, false, true);
        Ui.DrawButton("\xE2\x80\xBA", "Page_Next", E + D - 92, 516, 64, 64, false, true);

        const UZorvInventoryComponent* Inventory = Pawn.Inventory.Get();
        // Stands for an empty hand when the pawn has no inventory, because CatalogDetailLines
        // takes the active item by reference.
        const FZorvItemInstance NoItem;
        float LY = 748;
        for (const FString& Line : CatalogDetailLines(*T, Inventory ? Inventory->GetActiveItem() : NoItem, GameState))
        {
            // Lines start at 748 and step by 34, so the fifth lands on 884 and a sixth, at 918,
            // would be dropped before it reached the pane's lower edge.
            if (LY > 912)
            {
                break;
            }
            Ui.FillRoundedRect(E + 34, LY + 7, 9, 9, 4.5f, Times(Cream, 0.8f));
            Ui.DrawKeyText(Line, E + 54, LY - 3, 18, 0.9f, false, true, Cream);
            LY += 34;
        }

        // These two offsets lift the price to make room for the parts and unlock lines beneath it.
        // A locked tool with parts missing moves it up by 26 + 50, from 752 to 676.
        const float Sp = bPartsNeeded ? (bPartsReady ? 30.0f : 50.0f) : 0.0f;
        const float Sl = !bUnlocked && GameState ? 26.0f : 0.0f;
        // Being locked outranks the balance: a locked tool's price is dimmed even if the company
        // could pay. Orange means unlocked but too expensive.
        const FLinearColor PriceColour = bInstalled ? Green : (!bUnlocked ? Times(Cream, 0.45f) : (bAffordable ? Green : Orange));
        if (bInstalled)
        {
            Ui.DrawText("ALL INSTALLED", E + D - 32, 752 - Sl - Sp, 56, PriceColour, Bold, 10, 2);
        }
        else
        {
            Ui.DrawText(ZorvUI::FormatMoney(T->PriceCents, true), E + D - 32, 752 - Sl - Sp, 72, PriceColour, Bold, 10, 2);
        }
        if (bPartsNeeded)
        {
            const float PY = bPartsReady ? 823 - Sl - 4 : 823 - Sl - 24;
            const FString Parts = Ui.FitText("+ PARTS: " + AZorvPartsBin::PartCostText(this, T->PartCosts, true), 20, Bold, 0.62f * D, 60);
            Ui.DrawText(Parts, E + D - 32, PY, 20, bPartsReady ? Green : Orange, Bold, 60, 2);
            Ui.DrawText("TAKEN FROM THE COMPANY PARTS BIN AT CAMP", E + D - 32, PY + 24, 13, Times(Cream, 0.6f), Semi, 160, 2);
        }
        if (!bUnlocked && GameState)
        {
            Ui.DrawText(Ui.FitText("UNLOCKS: " + GameState->GetUnlockRequirementsText(T), 17, Semi, 0.6f * D, 80), E + D - 32, 823, 17, Orange, Semi, 80, 2);
        }
        // The button's flag below compares this label with the exact word BUY, so rewording what
        // BuyLabel returns for a tool that can be bought would also change the button's state.
        const char* Label = ZorvCatalog::BuyLabel(bInstalled, bUnlocked, bAffordable, bPartsReady);
        // The buy id names the tool, so a click always buys what the player saw.
        Ui.DrawButton(Label, "Buy_" + T->ToolId.ToString(), E + D - 332, 848, 300, 66, true, Str::Equals(Label, "BUY"), 30);
    }

    // Today's market.
    if (GameState)
    {
        // The column's right edge, M + 280, falls exactly on R, so the percentages line up with
        // the balance above.
        const float M = E + D + 28;
        Ui.DrawText(Format("TODAY'S MARKET  \xC2\xB7  DAY %d", GameState->Day), M, 214, 15, Amber, Semi, 160);
        TArray<std::pair<int32, const UZorvResourceDef*>> Market;
        for (const TObjectPtr<UZorvResourceDef>& Resource : Registry->Resources)
        {
            if (!Resource || Resource->Category == EZorvResourceCategory::Discovery)
            {
                continue;
            }
            bool bReachable = false;
            for (const TObjectPtr<UZorvGeoMaterial>& Geo : Registry->GeoMaterials)
            {
                // A resource counts as reachable if at least one ground material yields it and
                // begins no more than 3 below the deepest point so far: with DeepestM at 10, a
                // material starting at 13 counts and one at 14 does not.
                bReachable = bReachable || (Geo && Geo->BulkResource == Resource && Geo->DepthRange.Min <= GameState->DeepestM + 3);
            }
            Market.push_back({bReachable ? 0 : 1, Resource.Get()});
        }
        // Reachable resources come first, then higher base value times quality, with fractions
        // dropped. Equal values keep their registry order because the sort is stable. The day's
        // multiplier plays no part, so price swings do not reshuffle the list.
        std::stable_sort(Market.begin(), Market.end(), [](const auto& L, const auto& Rt) {
            if (L.first != Rt.first)
            {
                return L.first < Rt.first;
            }
            return std::floor(double(L.second->BaseValueCents) * L.second->Quality) > std::floor(double(Rt.second->BaseValueCents) * Rt.second->Quality);
        });
        float Y = 248;
        for (const auto& [Group, Resource] : Market)
        {
            // Leaves room for 25 rows, the last at 896. As the list is sorted, it is the
            // unreachable and cheapest entries that fall off first.
            if (Y > 920)
            {
                break;
            }
            // The same multiplier feeds both the price and the percentage, so the two columns
            // agree.
            const float Mk = GameState->MarketMultiplier(Resource);
            const int32 Change = ZorvCatalog::MarketChangePercent(Mk);
            Ui.DrawText(Ui.FitText(Resource->DisplayName.ToString(), 17, Semi, 140), M, Y, 17, Times(Cream, 0.8f), Semi);
            Ui.DrawText(ZorvCatalog::MarketPriceText(*Resource, Mk), M + 224, Y, 17, Cream, Semi, 0, 2);
            Ui.DrawText(Format("%+d%%", Change), M + 280, Y + 1, 15, ZorvCatalog::MarketChangeColour(Change), Semi, 0, 2);
            Y += 27;
        }
    }

    // Footer.
    if (const UZorvInventoryComponent* Inventory = Pawn.Inventory.Get())
    {
        int32 Occupied = 0;
        for (int32 I = 0; I < Inventory->NumSlots; ++I)
        {
            const FZorvItemInstance& Item = Inventory->GetSlot(I);
            // Adds one for a slot holding either a tool or a resource.
            Occupied += Item.Tool || Item.Resource;
        }
        if (Occupied < Inventory->NumSlots)
        {
            Ui.DrawKeyText(Format("HOTBAR %d / %d", Occupied, Inventory->NumSlots), X + 36, 968, 16, 0.6f, false, true, Cream);
        }
        else
        {
            Ui.DrawKeyText(Format("HOTBAR FULL (%d / %d): [E] ON A NEW ITEM SWAPS IT FOR WHAT YOU HOLD", Occupied, Inventory->NumSlots), X + 36, 968,
                           16, 1, false, true, Amber);
        }
    }
    const double Real = GetWorld() ? GetWorld()->GetRealTimeSeconds() : 0.0;
    // The slogan changes every 8 seconds and starts over after the sixth: at 50 seconds the
    // quotient is 6, which wraps to the first one.
    Ui.DrawText(Slogans[int64(std::floor(Real / 8)) % 6], X + A / 2, 970, 13, Times(Cream, 0.45f), Semi, 180, 1);
    const char* Controls = "[LMB] Click  [Left] [Right] Flip  [E] / [Esc] Exit";
    // This first call only supplies the width for aligning the hints to the right edge, so its
    // text, size and scale must match the call that follows.
    const float CWd = Ui.DrawKeyText(Controls, 0, 966, 17, 0.8f, true, true, Cream);
    Ui.DrawKeyText(Controls, R - CWd, 966, 17, 0.8f, false, true, Cream);
    FZorvUIContext::SetPaperTheme(bWasPaper);
}
