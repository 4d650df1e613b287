// AZorvHUD's held-item card: the paper luggage tag in the lower right corner with the item's
// name, up to three stat lines with pips and the prompt for using it.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvToolStats.h"
#include "Zorvane/Core/ZorvTools.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace ZorvPalette;
using namespace ZorvHUDText;
} // namespace

namespace ZorvHUD
{
// Walks the tag clockwise from the top edge: two rounded corners on the right, then two corners
// cut at 24 units on the left. The card calls it with an inset of 0 for the paper and its shadow
// and with 7 for the stitching.
TArray<FVector2D> ItemTagOutline(float X, float Y, float W, float H, float Inset)
{
    // 0.41 is close to the tangent of 22.5 degrees, which keeps the inset diagonals parallel to
    // the outer cuts and equally far in. An inset of 7 shifts the cut by 2.87 and leaves a corner
    // radius of 2. The radius stops at 1 so it cannot turn negative.
    const float K = 0.41f * Inset, R = std::max(9 - Inset, 1.0f);
    TArray<FVector2D> Points;
    Points.emplace_back(X + 24 + K, Y + Inset);
    // With Y growing downwards, -90 degrees points up, so this arc runs from the top edge round to
    // the right one. The arc centre stays 9 units in from both edges at any inset.
    for (const float Deg : {-90.0f, -60.0f, -30.0f, 0.0f})
    {
        const double A = Deg * 3.14159265358979 / 180;
        Points.emplace_back(X + W - 9 + R * std::cos(A), Y + 9 + R * std::sin(A));
    }
    for (const float Deg : {0.0f, 30.0f, 60.0f, 90.0f})
    {
        const double A = Deg * 3.14159265358979 / 180;
        Points.emplace_back(X + W - 9 + R * std::cos(A), Y + H - 9 + R * std::sin(A));
    }
    Points.emplace_back(X + 24 + K, Y + H - Inset);
    Points.emplace_back(X + Inset, Y + H - 24 - K);
    Points.emplace_back(X + Inset, Y + 24 + K);
    return Points;
}

// Picks the prompt by the first rule that fits: a bare resource, then a use effect, then a
// placeable class, and only then the tool class. A shovel with a use effect would therefore read
// "Use" and not "Dig".
FString ToolPromptFor(const FZorvItemInstance& Item)
{
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (!Tool)
    {
        return Item.Resource ? "[E] Hand in at the hopper" : "";
    }
    if (!Tool->UseEffect.IsNone())
    {
        return "[LMB] Use";
    }
    if (!Tool->PlaceableClass.IsNull())
    {
        return "[LMB] Place";
    }
    switch (Tool->ToolClass)
    {
    case EZorvToolClass::Shovel: return "[LMB] Dig";
    case EZorvToolClass::Pickaxe:
    case EZorvToolClass::Jackhammer: return "[LMB] Break";
    case EZorvToolClass::Drill: return "[LMB] Drill";
    case EZorvToolClass::Explosive: return Tool->FuseSeconds > 0 ? "[LMB] Light  [RMB] Place" : "[LMB] Place";
    case EZorvToolClass::Scanner: return "[LMB] Scan";
    case EZorvToolClass::Container:
        // Amounts within 0.01 litres of empty or full count as such, so rounding remains do not
        // offer pouring from an empty container or vacuuming into a full one.
        if (Item.Amount <= 0.01f)
        {
            return "[LMB] Vacuum";
        }
        return Item.GetFreeLitres() > 0.01f ? "[LMB] Vacuum / pour  [RMB] Tip out" : "[LMB] Pour  [RMB] Tip out";
    default: return "[LMB] Use";
    }
}
// The prompt for a container held at a pile: tip out first, vacuum, or full. Anything but a
// container gives an empty string.
FString PileContainerPrompt(const FZorvItemInstance& Item, const UZorvResourceDef& PileResource)
{
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (!Tool || Tool->ToolClass != EZorvToolClass::Container)
    {
        return FString();
    }
    const int32 E = Clods(Tool->CapacityLitres);
    const int32 H = Clods(Item.Amount);
    const FString N = Item.DisplayName().ToString();
    if (Item.GetFreeLitres() > 0)
    {
        const UZorvResourceDef* Held = Item.Resource.Get();
        // Definitions are compared by address. A resource still set on an emptied container does
        // not block the pile, because the amount must be above 0 as well.
        if (Item.Amount > 0 && Held && Held != &PileResource)
        {
            return Format("%s holds %s  [RMB] Tip it out first", N.c_str(), Held->DisplayName.ToString().c_str());
        }
        return Format("Hold [LMB] to vacuum the %s  \xC2\xB7  %s %d / %d clods%s", PileResource.DisplayName.ToString().c_str(), N.c_str(),
                      std::max(std::min(H, E), 0), E, "");
    }
    return Format("%s full (%d clods%s) - pour it into a hopper  [RMB] Tip out", N.c_str(), E, "");
}
} // namespace ZorvHUD

// Builds the rows that ItemCardWidth measures and DrawHeldItemCard draws. A fraction of -1 marks a
// row of plain text, and 0 or more gives it pips. Resources, containers and explosives return
// early with their own rows, while other tools gather theirs from what they have. An item with
// neither tool nor resource gives no rows.
TArray<FZorvItemCardLine> AZorvHUD::ItemCardLines(const FZorvItemInstance& Item) const
{
    TArray<FZorvItemCardLine> Lines;
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (!Tool)
    {
        if (Item.Resource)
        {
            Lines.push_back({"WORTH:", ZorvUI::FormatMoney(Item.ValueCents(), true) + Format("  \xC2\xB7  x%d", int32(std::lround(Item.Amount))), -1, Ink, 7});
        }
        return Lines;
    }
    if (Tool->ToolClass == EZorvToolClass::Container)
    {
        const int32 E = ZorvHUD::Clods(Tool->CapacityLitres);
        // The count is held between 0 and the capacity, so the text cannot read more than full.
        const int32 H = std::max(std::min(ZorvHUD::Clods(Item.Amount), E), 0);
        Lines.push_back({"CONTENTS:", H > 0 && Item.Resource ? Item.Resource->DisplayName.ToString() : FString("EMPTY"), -1,
                         H > 0 && Item.Resource ? Ink : Times(Ink, 0.6f), 7});
        // One pip stands for one clod up to ten: a capacity of 6 gives 6 pips, and 40 gives 10. A
        // container too small for one clod keeps a single pip and a fraction of 0.
        Lines.push_back({"FILL:", Format("%d/%d", H, E), E > 0 ? float(H) / float(E) : 0.0f, H < E ? Ink : DarkGreen, std::clamp(E, 1, 10)});
        return Lines;
    }
    if (Tool->ToolClass == EZorvToolClass::Explosive)
    {
        Lines.push_back({"CHARGES:", Format("x%d", std::max(Item.Durability, 1)), -1, Ink, 7});
        if (Tool->FuseSeconds <= 0)
        {
            Lines.push_back({"FIRED BY:", "THE BLASTING BOX", -1, Ink, 7});
        }
        else
        {
            Lines.push_back({"FUSE:", Format("%.0f S  \xC2\xB7  CUTS GRADE %d", double(Tool->FuseSeconds), Tool->Tier), -1, Ink, 7});
        }
        return Lines;
    }
    const FZorvToolStats Stats = ZorvTools::GetToolStats(this, Tool);
    if (Tool->MaxDurability > 0)
    {
        const float F = float(Item.Durability) / float(Tool->MaxDurability);
        // The row turns red at a quarter or below: 25 of 100 is red, 26 is not.
        Lines.push_back({"DURABILITY:", Format("%d/%d", Item.Durability, Tool->MaxDurability), F, F > 0.25f ? Ink : StampRed, 7});
    }
    if (Tool->BatteryCapacityWh > 0)
    {
        // The definition decides whether there is a battery row, but the level is taken against
        // the capacity in Stats. 30 Wh of 120 reads 25%, and a charge above that capacity still
        // reads 100%.
        const float E = std::clamp(Item.ChargeWh / std::max(Stats.BatteryCapacityWh, 1.0f), 0.0f, 1.0f);
        Lines.push_back({"BATTERY:", Format("%d%%", int32(std::lround(E * 100))), E, E > 0.2f ? BlueInk : StampRed, 7});
    }
    if (Tool->ToolClass == EZorvToolClass::Scanner)
    {
        Lines.push_back({"RANGE:", Format("%.0f M", double(Stats.RangeCm / 100)), -1, Ink, 7});
    }
    else if (Lines.empty())
    {
        // Power, or the single use, is only a stand-by for a tool that has neither durability nor
        // a battery to show.
        if (Stats.Power > 0)
        {
            Lines.push_back({"POWER:", Format("%.0f  \xC2\xB7  CUTS GRADE %d", double(Stats.Power), Tool->Tier), -1, Ink, 7});
        }
        else if (!Tool->UseEffect.IsNone())
        {
            Lines.push_back({"USES:", "ONE", -1, Ink, 7});
        }
    }
    return Lines;
}

// The sums here mirror the positions in DrawHeldItemCard. A font size, spacing or margin changed
// in one has to change in the other, or text will run off the tag.
float AZorvHUD::ItemCardWidth(const TArray<FZorvItemCardLine>& Lines, FStringView Prompt) const
{
    const FZorvUIContext& Ui = UIContext;
    float E = 0;
    for (const FZorvItemCardLine& Line : Lines)
    {
        E = std::max(E, Ui.MeasureText(Line.Caption, 18, Semi, 60));
    }
    float Width = 0;
    for (const FZorvItemCardLine& Line : Lines)
    {
        // A counter is measured at its widest so the tag never changes width as it counts.
        FString Template = Line.Value;
        if (const size_t Slash = Line.Value.find('/'); Slash != FString::npos)
        {
            const FString After = Line.Value.substr(Slash + 1);
            // "3/12" is measured as "12/12" and "9/100" as "100/100".
            Template = After + "/" + After;
        }
        else if (Line.Fraction >= 0)
        {
            Template = "100%";
        }
        const float V = std::max(Ui.MeasureText(Line.Value, 19, Bold, 20), Ui.MeasureText(Template, 19, Bold, 20));
        // Plain rows need 52 units to the caption, 14 after it and 30 at the right, which makes
        // 96. Pip rows add 22 units a pip with gaps of 5 and 12 before the value: 27 for each pip
        // plus 103. Ten pips take 373.
        const float G = Line.Fraction < 0 ? 96.0f : 27.0f * std::max(Line.Pips, 1) + 103;
        Width = std::max(Width, E + G + V);
    }
    if (!Prompt.empty())
    {
        // This call only measures; the drawing call passes false in the same place. The extra 82
        // is the left margin of 52 and the right one of 30.
        Width = std::max(Width, Ui.DrawKeyText(Prompt, 0, 0, 22, 1, true, true, Ink) + 82);
    }
    return ZorvHUD::LuggageTagWidth(Width);
}

void AZorvHUD::DrawHeldItemCard(const AZorvCharacter& Pawn)
{
    const UZorvInventoryComponent* Inventory = Pawn.Inventory.Get();
    // When DrawBuilderCard returns true the item card is left out. It is not called at all without
    // an inventory.
    if (!Inventory || DrawBuilderCard(Pawn))
    {
        return;
    }
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    if (!Item.Tool && !Item.Resource)
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    const TArray<FZorvItemCardLine> Lines = ItemCardLines(Item);
    const FString Prompt = ZorvHUD::ToolPromptFor(Item);
    const float CW = ItemCardWidth(Lines, Prompt);
    // Each row takes 34 units, and a prompt adds 43.2 to the rest. Two rows with a prompt give
    // 206.24. The bottom is fixed at 1050, so the tag grows upwards.
    const float CH = 34.0f * Lines.size() + (Prompt.empty() ? 95.04f : 138.24f);
    const float X = Ui.ContentWidth() - 36 - CW, Y = 1050 - CH;

    // The string goes down before the tag, so the paper covers its inner part. It starts at the
    // centre of the eyelet drawn further down.
    Ui.DrawLine(X + 24, Y + CH / 2, X - 70, Y + CH / 2 + 46, 2.5f, Times(Paper, 0.85f));
    TArray<FVector2D> Shadow = ZorvHUD::ItemTagOutline(X, Y, CW, CH, 0);
    for (FVector2D& P : Shadow)
    {
        P += FVector2D(3, 6);
    }
    Ui.FillPolygon(Shadow, {0, 0, 0, 0.3f});
    Ui.FillPolygon(ZorvHUD::ItemTagOutline(X, Y, CW, CH, 0), Manila);
    const TArray<FVector2D> Stitch = ZorvHUD::ItemTagOutline(X, Y, CW, CH, 7);
    // The remainder joins the last point back to the first and closes the stitching.
    for (size_t I = 0; I < Stitch.size(); ++I)
    {
        const FVector2D& A = Stitch[I];
        const FVector2D& B = Stitch[(I + 1) % Stitch.size()];
        Ui.DrawLine(float(A.X), float(A.Y), float(B.X), float(B.Y), 1.5f, Times(Ink, 0.28f));
    }
    // A corner radius of half the side makes these squares into circles, both centred on X + 24 at
    // half the tag's height.
    Ui.FillRoundedRect(X + 12, Y + CH / 2 - 12, 24, 24, 12, {0.3968f, 0.4233f, 0.4564f, 1});
    Ui.FillRoundedRect(X + 18, Y + CH / 2 - 6, 12, 12, 6, Times(Ink, 0.85f));
    Ui.DrawText("PROPERTY OF REDIVARU ZARORARUZA DO.", X + 52, Y + 10, 14, Times(Ink, 0.5f), Semi, 140, 0, 0);
    const FString Name = Item.DisplayName().ToString();
    Ui.DrawText(Ui.FitText(Name, 32, Bold, CW - 82, 20), X + 52, Y + 30, 32, Ink, Bold, 20, 0, 0);

    float E = 0;
    for (const FZorvItemCardLine& Line : Lines)
    {
        // Measured just as in ItemCardWidth, so the values line up behind the widest caption and
        // still fit the width found there.
        E = std::max(E, Ui.MeasureText(Line.Caption, 18, Semi, 60));
    }
    const float VX = X + 52 + E + 14;
    float LY = Y + 77.04f;
    for (const FZorvItemCardLine& Line : Lines)
    {
        Ui.DrawText(Line.Caption, X + 52, LY + 4, 18, Times(Ink, 0.65f), Semi, 60, 0, 0);
        if (Line.Fraction >= 0)
        {
            // Part pips are rounded down, but a row above zero keeps at least one: of 7 pips, a
            // fraction of 0.5 fills 3 and 0.05 fills 1. The tiny addition stops a product such as
            // 2.99999 from losing a pip, and the upper bound covers fractions above 1.
            const float Filled = Line.Fraction <= 0 ? 0.0f
                                                    : float(std::min(Line.Pips, std::max(1, int32(std::floor(Line.Pips * Line.Fraction + 0.0001f)))));
            const float PipsW = Ui.DrawPips(VX, LY + 5, Line.Pips, Filled, 22, 22, 5, Line.Color, 1);
            Ui.DrawText(Line.Value, VX + PipsW + 12, LY + 3, 19, Line.Color, Bold, 20, 0, 0);
        }
        else
        {
            // Plain text is cut to the room left before the right margin of 30. Pip rows are not
            // cut.
            Ui.DrawText(Ui.FitText(Line.Value, 19, Bold, X + CW - 30 - VX, 20), VX, LY + 3, 19, Line.Color, Bold, 20, 0, 0);
        }
        // After the last row LY is where the prompt goes, so the step must match the 34 used for
        // the card's height.
        LY += 34;
    }
    if (!Prompt.empty())
    {
        Ui.DrawKeyText(Prompt, X + 52, LY + 8, 22, 1, false, true, Ink);
    }
}
