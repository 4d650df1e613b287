// AZorvHUD: the builder's card, drawn in place of the luggage tag while a build tool is in
// hand: the tool, the selected piece and its price, how the aimed placement stands and the keys.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>

using namespace ZorvPalette;
using namespace ZorvHUDText;

// Draws the held build tool's card and returns true, or returns false with nothing drawn when
// there is no builder component or it has no held tool to describe. The texts are wrapped and the
// key hints measured first, because the panel's height depends on them and is filled before any
// text goes on top. The paper theme is shared static state, so it is switched on only after the
// early exit and put back at the end.
bool AZorvHUD::DrawBuilderCard(const AZorvCharacter& Pawn)
{
    const UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(&Pawn);
    FText Title, Body, Keys, Status;
    FLinearColor Colour(1.f, 1.f, 1.f, 1.f);
    if (!Builder || !Builder->DescribeHeldTool(Title, Body, Keys, Status, Colour))
    {
        return false;
    }
    FZorvUIContext& Ui = UIContext;
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    const TArray<FString> BodyLines = Ui.WrapText(Body.ToString(), 18, EZorvUIFont::Barlow, 460, 2);
    // The status text wraps narrower than the body because it starts further right, at X + 42,
    // leaving room for the coloured dot.
    const TArray<FString> StatusLines = Ui.WrapText(Status.ToString(), 18, EZorvUIFont::Barlow, 436, 2);
    const FString KeyText = ZorvFonts::BracketKeyNames(Keys.ToString());
    const float KeyWidth = Ui.DrawKeyText(KeyText, 0, 0, 17, 1, true, true, Cream);
    const int32 KeyRows = KeyWidth > 460 ? 2 : 1;
    // 88 covers the fixed spacing: 52 above the body, 10 and 12 between blocks, 14 at the bottom.
    // One body line, one status line and one key row give 161.92. The bottom edge stays at 1050,
    // so a longer card grows upward.
    const float H = 21.96f * float(BodyLines.size() + StatusLines.size()) + 88 + 30 * KeyRows;
    const float X = Ui.ContentWidth() - 36 - 500, Y = 1050 - H;
    Ui.FillChamferedPanel(X, Y, 500, H, 16, Times(Night, 0.62f), Times(Cream, 0.85f), 2, false);
    Ui.DrawText(Title.ToString(), X + 20, Y + 14, 28, Cream, EZorvUIFont::CondensedExtraBold, 30, 0, 0);
    float LY = Y + 52;
    for (const FString& Line : BodyLines)
    {
        Ui.DrawText(Line, X + 20, LY, 18, Times(Cream, 0.85f), EZorvUIFont::Barlow, 0, 0, 0);
        LY += 21.96f;
    }
    LY += 10;
    Ui.FillRoundedRect(X + 20, LY + 5, 13, 13, 6.5f, Colour);
    for (const FString& Line : StatusLines)
    {
        Ui.DrawText(Line, X + 42, LY, 18, Colour, EZorvUIFont::Barlow, 0, 0, 0);
        LY += 21.96f;
    }
    LY += 12;
    if (KeyRows == 1)
    {
        Ui.DrawKeyText(KeyText, X + 20, LY, 17, 1, false, true, Cream);
    }
    else
    {
        // Two rows: the hints split into groups at every "  [", the first half on top.
        TArray<FString> Groups = Str::Split(KeyText, "  [", true);
        // The split consumed the bracket of each group after the first, so it is put back here.
        for (size_t I = 1; I < Groups.size(); ++I)
        {
            Groups[I] = "[" + Groups[I];
        }
        // Rounds up, so five groups go three on top and two below.
        const size_t Top = (Groups.size() + 1) / 2;
        FString Rows[2];
        for (size_t I = 0; I < Groups.size(); ++I)
        {
            Rows[I < Top ? 0 : 1] += Groups[I] + "  ";
        }
        Ui.DrawKeyText(Rows[0], X + 20, LY, 17, 1, false, true, Cream);
        Ui.DrawKeyText(Rows[1], X + 20, LY + 30, 17, 1, false, true, Cream);
    }
    FZorvUIContext::SetPaperTheme(bWasPaper);
    return true;
}
