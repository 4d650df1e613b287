/*
 * Draws a text button and a caption through FZorvUIContext. The button measures its texts first,
 * because the underline and hit box depend on their widths, then asks for hover, draws, and
 * registers its box.
 */
#include "Zorvane/UI/ZorvHUDWidgets.h"

#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>

namespace ZorvHUD
{
bool DrawPauseButton(FZorvUIContext& Ui, FStringView Label, const FString& Id, float X, float Y, float Size, FStringView SubLabel)
{
    const float S = Size;
    const float T = Ui.MeasureText(Label, S, EZorvUIFont::CondensedSemiBold, 60);
    const bool bSub = !SubLabel.empty();
    const float U = bSub ? Ui.MeasureText(SubLabel, 0.45f * S, EZorvUIFont::CondensedMedium, 80) : 0.0f;
    // At size 40 the box is 44 high, or 68.8 with a sub-label; its width is the wider text plus 12
    // on each side. IsHovered and AddHitBox must get the same box, or highlight and click area
    // would differ.
    const float HitH = bSub ? 1.72f * S : 1.1f * S;
    const float HitW = std::max(T, U) + 24;
    const bool bHovered = Ui.IsHovered(Id, X - 12, Y, HitW, HitH);
    Ui.DrawText(Label, X, Y, S, ZorvPalette::WithAlpha(ZorvPalette::Cream, bHovered ? 1.0f : 0.72f), EZorvUIFont::CondensedSemiBold, 60, 0,
                0.6f);
    if (bHovered)
    {
        Ui.FillRect(X, Y + 1.02f * S, T, 3, ZorvPalette::Amber);
    }
    if (bSub)
    {
        Ui.DrawText(SubLabel, X, Y + 1.12f * S, 0.45f * S, ZorvPalette::WithAlpha(ZorvPalette::Cream, 0.5f), EZorvUIFont::CondensedMedium,
                    80, 0, 0.5f);
    }
    Ui.AddHitBox(X - 12, Y, HitW, HitH, Id);
    return bHovered;
}

float DrawReportCaption(const FZorvUIContext& Ui, FStringView Text, float X, float Y, float Alpha)
{
    return Ui.DrawText(Text, X, Y, 16, ZorvPalette::WithAlpha(ZorvPalette::Ink, 0.62f * Alpha), EZorvUIFont::CondensedSemiBold, 220, 0, 0);
}
} // namespace ZorvHUD
