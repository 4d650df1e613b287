/*
 * Draws a fixed sample of every widget call in one frame, so that fonts, panels, buttons, forms
 * and stamps can be compared side by side. A console command swaps the first local player's HUD
 * for this one by class. DrawMenu then paints the background, sets the focus state and draws three
 * equal columns, each of which walks its own y cursor down the page. Coordinates are in virtual
 * units 1080 high, except for a few calls that take scaled values. The paper theme is static state
 * shared by the columns, so each column that turns it on turns it off again before returning.
 */
#include "Zorvane/FrontEnd/ZorvUIDemoHUD.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvHUDWidgets.h"
#include "Zorvane/UI/ZorvMenuUI.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/UI/ZorvPalette.h"

ZCLASS_IMPL(AZorvUIDemoHUD)

namespace
{
using namespace ZorvPalette;

FAutoConsoleCommand GUIDemoCommand(
    "ZorvUIDemo", "ZorvUIDemo: shows the UI kit's demo screen in place of the HUD (any argument turns it back)",
    TFunction<void(const TArray<FString>&, UWorld*)>([](const TArray<FString>& Args, UWorld* World) {
        APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
        // A null world also ends here, because it leaves Controller null.
        if (!Controller)
        {
            UE_LOG(LogZorvane, Warning, "ZorvUIDemo: there is no local player to show it to.");
            return;
        }
        // Only the presence of an argument counts; its text is not read.
        if (!Args.empty())
        {
            Controller->ClientSetHUD(AHUD::StaticClass());
            return;
        }
        Controller->ClientSetHUD(AZorvUIDemoHUD::StaticClass());
        UE_LOG(LogZorvane, Log, "ZorvUIDemo: demo screen shown.");
    }));

const FLinearColor SideJob{0.159f, 0.651f, 0.807f, 1.0f};
const FLinearColor OddJob{0.546f, 0.258f, 1.0f, 1.0f};

// Indexed by the number of the EZorvUIFont value, so the order must follow that enum. If
// ZorvUIFontCount grows without a new name here, the extra entries are null pointers and would
// reach the %s in DrawHudColumn.
const char* const FontNames[ZorvUIFontCount] = {"ALFA SLAB",  "CONDENSED SEMIBOLD", "CONDENSED EXTRABOLD", "CONDENSED MEDIUM",
                                                "BARLOW",     "COUSTARD",           "TYPEWRITER",          "MARKER"};
} // namespace

AZorvUIDemoHUD::AZorvUIDemoHUD() = default;

void AZorvUIDemoHUD::DrawMenu()
{
    FZorvUIContext& Ui = UIContext;
    const float W = Ui.ContentWidth();
    // The working site at dusk stands in behind the panels.
    Ui.FillGradientRect(0, 0, W, 1080, FromSrgb(0x3A4A5C), FromSrgb(0x2E3A48), FromSrgb(0x4A3B2C), FromSrgb(0x3B2F25));
    // Keyboard focus is shown on one button, so the focus ring is part of the picture.
    Ui.bFocusVisible = true;
    // Must equal the id that DrawHudColumn gives the CANCEL button. It is set before the columns
    // are drawn, on every draw, so whatever was focused before does not show.
    Ui.FocusedId = "Demo_Cancel";
    Ui.FocusMouseX = Ui.FocusMouseY = -1;
    // The 120 is four gutters of 30: both edges and the two gaps. With W = 1920 a column is 600
    // wide, the columns start at 30, 660 and 1290, and the last ends at 1890.
    const float Column = (W - 120) / 3;
    DrawHudColumn(30, 30);
    DrawFormColumn(60 + Column, 30);
    DrawPinnedColumn(90 + 2 * Column, 30);
    // Comes after the columns so that the ring lies on top of the widgets.
    Ui.DrawFocusRing();
}

void AZorvUIDemoHUD::DrawHudColumn(float X, float Y)
{
    FZorvUIContext& Ui = UIContext;
    // The same formula as Column in DrawMenu, repeated in each column method. Change them
    // together, or the columns overlap or leave uneven gaps.
    const float Wd = (Ui.ContentWidth() - 120) / 3;
    Ui.FillHudPanel(X, Y, Wd, 1020, 1, 0.9f);
    // Py is the top of the next block. Each block draws at Py and then adds its own height, so
    // inserting a block pushes down everything after it.
    float Py = Y + 22;
    Ui.DrawText("UI KIT  \xC2\xB7  DEMO SCREEN", X + 24, Py, 34, Amber, EZorvUIFont::CondensedExtraBold, 80, 0, 0.8f);
    Py += 52;
    // The cast of Slot to EZorvUIFont needs the enum values to run from 0 without holes.
    for (int32 Slot = 0; Slot < ZorvUIFontCount; ++Slot)
    {
        // The escapes are UTF-8 bytes for a dash, curly quotes, cent, superscripts, a middle dot
        // and an ellipsis, which shows whether each font has those glyphs. The literal is split
        // before "Dig" because D is a hex digit and would otherwise be read as part of the \x9C
        // escape.
        const FString Line = Str::Printf("%d %s \xE2\x80\x94 \xE2\x80\x9C" "Dig\xE2\x80\x9D 9\xC2\xA2 m\xC2\xB2 m\xC2\xB3 \xC2\xB7 ok\xE2\x80\xA6", Slot,
                                         FontNames[Slot]);
        Ui.DrawText(Line, X + 24, Py, 24, Cream, EZorvUIFont(Slot), 0, 0, 0.6f);
        Py += 34;
    }
    Py += 8;
    Ui.DrawKeyText("[LMB] Tip it out here   [R] Pack it into the ground   [RMB] Aim", X + 24, Py, 20, 1, false, false, Cream);
    Py += 40;
    Ui.DrawKeyText("[MMB] Zoom  [Shift+Tab] back  [E] Pick up {0}  [Space] Jump", X + 24, Py, 20, 1, false, false, Cream);
    Py += 52;
    // The three entries differ on purpose: a key with a colon, a key without one, and words with
    // no key name.
    Ui.DrawPromptBar(ZorvFonts::BracketKeyNames("E: Use   Q Drop   Hold to aim"), X + Wd / 2, Py, 22, 1, 0);
    Py += 60;
    // Four cells with three gaps of 12 inside margins of 24. For Wd = 600 a cell is 129 wide. The
    // last cell is shared by the two arrow buttons, each Bw / 2 - 4 = 60.5 wide with 8 between
    // them.
    const float Bw = (Wd - 48 - 3 * 12) / 4;
    Ui.DrawButton("CONFIRM", "Demo_Confirm", X + 24, Py, Bw, 50, true, true);
    Ui.DrawButton("CANCEL", "Demo_Cancel", X + 24 + (Bw + 12), Py, Bw, 50, false, true);
    Ui.DrawButton("LOCKED", "Demo_Locked", X + 24 + 2 * (Bw + 12), Py, Bw, 50, false, false);
    Ui.DrawButton("\xE2\x80\xB9", "Demo_Prev", X + 24 + 3 * (Bw + 12), Py, Bw / 2 - 4, 50, false, true);
    Ui.DrawButton("\xE2\x80\xBA", "Demo_Next", X + 24 + 3 * (Bw + 12) + Bw / 2 + 4, Py, Bw / 2 - 4, 50, false, true);
    Py += 80;
    float Tx = X + 24;
    // DrawTag's result is used as the width of the tag, so the next tag starts 10 units after it
    // however long the label is.
    Tx += Ui.DrawTag("SIDE JOB", Tx, Py, 16, Cream, 0, 1, EZorvUIFont::CondensedSemiBold, SideJob) + 10;
    Tx += Ui.DrawTag("ODD JOB", Tx, Py, 16, Cream, 0, 1, EZorvUIFont::CondensedSemiBold, OddJob) + 10;
    Ui.DrawTag("12 clods in the sack", Tx, Py, 16, Cream, 0, 1, EZorvUIFont::Barlow, FLinearColor::Transparent);
    Py += 52;
    const float Pw = Wd - 48;
    // Nearly empty, partly filled and completely full, to show how the bar's ends look at the
    // extremes.
    Ui.DrawProgressBar(X + 24, Py, Pw, 14, 0.01f, Red, 1);
    Ui.DrawProgressBar(X + 24, Py + 24, Pw, 14, 0.45f, Green, 1);
    Ui.DrawProgressBar(X + 24, Py + 48, Pw, 14, 1.0f, Amber, 1);
    Py += 80;
    // The fractional count of 2.5 shows a partly filled pip. The returned width places the label
    // 12 units after the row.
    const float PipsW = Ui.DrawPips(X + 24, Py, 6, 2.5f, 26, 14, 6, Blue, 1);
    Ui.DrawText("2.5 / 6", X + 36 + PipsW, Py - 4, 18, Cream, EZorvUIFont::CondensedSemiBold, 30, 0, 0.5f);
    Py += 36;
    // Passes null as the picture, so this sample shows the icon call without one.
    Ui.DrawIcon(nullptr, X + 24, Py, 64, 1, true);
    Ui.DrawLockIcon(X + 110, Py + 12, 36, Cream);
    Ui.DrawArrow(X + 170, Py + 32, 60, Amber);
    Ui.DrawStamp("NEW!", X + 320, Py + 32, 26, -8, Orange, 1);
    Py += 92;
    ZorvHUD::DrawPauseButton(Ui, "RESUME", "Demo_Resume", X + 36, Py, 34, "back to the dig");
    ZorvHUD::DrawPauseButton(Ui, "SAVE", "Demo_Save", X + 36 + Wd / 2, Py, 34, "");
    Py += 78;
    // Covers zero, small sums, a negative and both limits of int64. INT64_MIN has no positive
    // counterpart in int64, so a formatter that simply negated it would overflow.
    const int64 Amounts[] = {0, 5, 99, 100, 123456, -250, INT64_MIN, INT64_MAX};
    // The 8 must match the length of Amounts.
    for (int32 I = 0; I < 8; ++I)
    {
        // Fills a grid of two columns row by row: I = 5 gives column 1 and row 2, so -250 sits on
        // the right, 52 units below Py.
        const float Cx = X + 24 + float(I % 2) * (Wd / 2);
        const float Cy = Py + float(I / 2) * 26;
        // The flag is false for I = 2 and I = 5, so 99 and -250 show FormatMoney's other form.
        // Index 5 is also the one drawn in orange, because it is the plain negative sample.
        Ui.DrawText(ZorvUI::FormatMoney(Amounts[I], I % 3 != 2), Cx, Cy, 19, I == 5 ? Orange : Green, EZorvUIFont::CondensedSemiBold, 30, 0, 0.5f);
    }
}

void AZorvUIDemoHUD::DrawFormColumn(float X, float Y)
{
    FZorvUIContext& Ui = UIContext;
    const float Wd = (Ui.ContentWidth() - 120) / 3;
    // Everything below is laid out from the returned paper rectangle and not from X and Wd, so it
    // stays on the sheet whatever border the clipboard takes.
    const FBox2D Sheet = Ui.DrawClipboard(X, Y + 24, Wd, 996, 1, 0);
    // This is static and not tied to one context, so it affects everything drawn until it is
    // turned off at the end of the method. An early return added in between would leave the next
    // column in the paper theme.
    FZorvUIContext::SetPaperTheme(true);
    const float Sx = float(Sheet.Min.X) + 20, Sw = float(Sheet.Max.X - Sheet.Min.X) - 40;
    // The header returns the y at which the first field starts.
    float Py = DrawFormHeader("NEW SITE LEASE", "ZD-7B", Sx, float(Sheet.Min.Y) + 18, Sw, 1);
    // The three fields show a value too long for comfort, an empty one with a hint, and an empty
    // one with its flag on.
    DrawFormField("SITE NAME", "North Quarry Number Two With A Very Long Name", "", false, "Demo_Name", Sx, Py, Sw, 1);
    Py += 84;
    DrawFormField("LEASE NUMBER", "", "as printed on the permit", false, "Demo_Lease", Sx, Py, Sw, 1);
    Py += 84;
    DrawFormField("SEED", "", "", true, "Demo_Seed", Sx, Py, Sw, 1);
    Py += 92;
    DrawCheckbox("RELAXED RULES", "no fines", "Demo_Relaxed", Sx + 8, Py, true, 1, Sw);
    Py += 44;
    DrawCheckbox("SLAPSTICK OFF", "", "Demo_Slap", Sx + 8, Py, false, 1, Sw);
    Py += 60;
    const float Bw = (Sw - 16) / 2;
    DrawManilaButton("BACK TO THE BOARD", "Demo_Back", Sx, Py, Bw, 56, 1, true);
    DrawManilaButton("DELETE", "Demo_Delete", Sx + Bw + 16, Py, Bw, 56, 1, false);
    Py += 80;
    DrawStampButton("SIGN ON", "Demo_Sign", Sx, Py, Bw, 64, 1, true, -1.5f);
    DrawStampButton("VOID", "Demo_Void", Sx + Bw + 16, Py, Bw, 64, 1, false, 1.0f);
    Py += 88;
    // Two form buttons of the settings slip, with this HUD's hover and registration.
    const FZorvRegisterHitBox Register = [this](const FString& Id, float Rx, float Ry, float Rw, float Rh) { AddHitBoxVirtual(Rx, Ry, Rw, Rh, Id); };
    // The context's own form buttons reach this HUD only through these two callbacks. Register
    // moves the id from first to last when it forwards, while Hover keeps the order. Both capture
    // this.
    const FZorvHoverTest Hover = [this](const FString& Id, float Hx, float Hy, float Hw, float Hh) { return IsWidgetHot(Id, Hx, Hy, Hw, Hh); };
    Ui.DrawStampButton("KEEP", "VC_Keep", Sx, Py, Bw, 52, 1, true, Register, Hover);
    Ui.DrawManilaButton("PUT IT BACK", "VC_Revert", Sx + Bw + 16, Py, Bw, 52, 1, true, Register, Hover);
    Py += 76;
    // Size and font must match the DrawText call in the loop below, or the lines are measured for
    // one face and drawn in another and may overrun Sw.
    const TArray<FString> Lines =
        Ui.WrapText("The company accepts no liability at any depth. Spoil goes in the hopper, not in the canteen. Hard hats stay on "
                    "in the cage, on the belt and at the sell hopper, whatever the foreman says.",
                    20, EZorvUIFont::Typewriter, Sw, 3);
    for (const FString& Line : Lines)
    {
        Ui.DrawText(Line, Sx, Py, 20, Ink, EZorvUIFont::Typewriter, 0, 0, 0);
        // Advances once per wrapped line, so the caption below moves with the number of lines.
        Py += 26;
    }
    Py += 10;
    ZorvHUD::DrawReportCaption(Ui, "3. PRODUCTIVITY", Sx, Py, 1);
    Ui.DrawText(Ui.FitText("CRUSHER 2 JAMMED \xC2\xB7 clear the chute before the next load arrives", 22, EZorvUIFont::CondensedSemiBold, Sw - 150),
                Sx, Py + 26, 22, Amber, EZorvUIFont::CondensedSemiBold, 0, 0, 0);
    FZorvUIContext::SetPaperTheme(false);
}

void AZorvUIDemoHUD::DrawPinnedColumn(float X, float Y)
{
    FZorvUIContext& Ui = UIContext;
    const float Wd = (Ui.ContentWidth() - 120) / 3;
    // A work order card, tilted, with tape at its top.
    DrawPaperCard(X + 20, Y + 40, Wd - 60, 270, 1, Paper, -1.5f);
    Ui.DrawText("WORK ORDER 14", X + 48, Y + 64, 36, Ink, EZorvUIFont::Coustard, 20, 0, 0);
    // Drawn before the text so that it lies underneath. It starts 4 units left of the text and is
    // 8 wider than the measured string, which leaves 4 on each side. The string, size and font
    // must stay the same in both calls.
    DrawHighlighter(X + 46, Y + 120, Ui.MeasureText("Deliver 40 clods of clay", 26, EZorvUIFont::Typewriter) + 8, 30, 1);
    Ui.DrawText("Deliver 40 clods of clay", X + 50, Y + 122, 26, Ink, EZorvUIFont::Typewriter, 0, 0, 0);
    Ui.DrawText("reward " + ZorvUI::FormatMoney(125000, false), X + 50, Y + 170, 26, StampRed, EZorvUIFont::Typewriter, 0, 0, 0);
    Ui.DrawText("open file", X + 50, Y + 220, 30, BlueInk, EZorvUIFont::Marker, 0, 0, 0);
    // Ends any rotation before the tape and the stamp, which are placed by the column's own
    // unrotated coordinates.
    Ui.ClearRotation();
    DrawTapeStrips(X + Wd / 2 - 10, Y + 40, 140, 4, 1);
    DrawRubberStamp("REDIVARU ZARORARUZA DO.", "APPROVED", X + Wd - 150, Y + 260, -9, 1);

    // A chamfered HUD panel under the paper theme turns to paper with a dog-ear.
    FZorvUIContext::SetPaperTheme(true);
    Ui.FillChamferedPanel(X, Y + 350, Wd, 190, 22, ZorvPalette::WithAlpha(Night, 0.8f), ZorvPalette::WithAlpha(Cream, 0.4f), 1.5f, true);
    // The calls go on passing the HUD colours Cream, Amber and Green; the theme, not the caller,
    // is what changes how they look on paper.
    Ui.DrawText("PAPER THEME", X + 36, Y + 370, 28, Cream, EZorvUIFont::CondensedExtraBold, 80, 0, 0.8f);
    Ui.DrawText("Cream text inks as Ink; Amber as DarkAmber.", X + 36, Y + 410, 20, Amber, EZorvUIFont::Barlow, 0, 0, 0);
    Ui.DrawTag("FINISHED", X + 36, Y + 452, 16, Green, 0, 1, EZorvUIFont::CondensedSemiBold, Green);
    Ui.DrawProgressBar(X + 36, Y + 500, Wd - 90, 14, 0.7f, Blue, 1);
    // The folder tab and backdrop panel below are drawn with the theme off.
    FZorvUIContext::SetPaperTheme(false);

    // A folder tab and a dark backdrop panel with its amber top bar.
    Ui.FillFolderTab(X, Y + 580, Wd, 170, 150, 30, Manila, Ink, 1.5f);
    Ui.DrawText("SITE FOLDERS", X + 14, Y + 586, 18, Ink, EZorvUIFont::CondensedExtraBold, 60, 0, 0);
    Ui.DrawText("Day 12  \xC2\xB7  41 m deep  \xC2\xB7  3 on shift", X + 20, Y + 640, 24, Ink, EZorvUIFont::Typewriter, 0, 0, 0);
    // DrawBackdropPanel and DrawMenuText are given scaled coordinates, while the Ui calls take
    // virtual ones. With Y = 30 and a scale of 0.5, the panel's top at 820 becomes 410. Leaving
    // out S on one argument shifts or resizes the widget at any scale but 1.
    const float S = Ui.UIScale;
    DrawBackdropPanel(X * S, (Y + 790) * S, Wd * S, 230 * S, 1);
    DrawMenuText("BACKDROP PANEL", (X + 24) * S, (Y + 812) * S, 30 * S, Cream, 80, EZorvUIFont::CondensedExtraBold, 0.8f);
    Ui.DrawKeyText("[Tab] Next field   [Esc] Back", X + 24, Y + 870, 22, 1, false, true, Cream);
    // Both curves are sampled at the same input, 0.25, so their printed values can be compared
    // directly.
    DrawMenuText(Str::Printf("EASE  in-out %.2f  bezier %.2f", ZorvMenuUI::EaseInOutCubic(0.25f), ZorvMenuUI::EaseOutBezier(0.25f)),
                 (X + 24) * S, (Y + 930) * S, 22 * S, Cream, 40, EZorvUIFont::Typewriter, 0.5f);
}
