// AZorvMenuHUD: the front end's SETTINGS page and the keep-settings slip over the menu.

#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"

#include <algorithm>

bool AZorvMenuHUD::IsVideoKeepPending() const { return FZorvVideoSettings::Get().IsKeepPending(); }

// The page is laid out from the clipboard's returned paper rectangle, not from the page area, and
// the form begins wherever DrawFormHeader says the header ended.
void AZorvMenuHUD::DrawSettingsPage(float Alpha)
{
    const FBox2D Area = PageArea();
    // Set before the clipboard and header are drawn. ZorvSettingsForm::Draw switches the theme off
    // for its own controls and puts back what it found.
    FZorvUIContext::SetPaperTheme(true);
    const FBox2D Paper = UIContext.DrawClipboard(float(Area.Min.X), float(Area.Min.Y), float(Area.Max.X - Area.Min.X),
                                                 float(Area.Max.Y - Area.Min.Y), Alpha, 0);
    const float X = float(Paper.Min.X), Y = float(Paper.Min.Y);
    const float W = float(Paper.Max.X - Paper.Min.X), H = float(Paper.Max.Y - Paper.Min.Y);
    const float Below = DrawFormHeader("EMPLOYEE PREFERENCES", "FORM HR-22  \xC2\xB7  FILED INSTANTLY", X + 34, Y + 22, W - 68, Alpha);

    // The form's rectangles are virtual; this HUD registers them scaled (and, while a video
    // change waits, only the slip's).
    const FZorvRegisterHitBox Register = [this](const FString& Id, float RX, float RY, float RW, float RH) {
        AddHitBoxVirtual(RX, RY, RW, RH, Id, 0);
    };
    const FZorvHoverTest Hover = [this](const FString& Id, float RX, float RY, float RW, float RH) {
        return IsWidgetHot(Id, RX, RY, RW, RH);
    };
    // The height passed ends the form 12 units above the BACK button, whose top is at Y + H - 74.
    // The form derives its row height from it.
    ZorvSettingsForm::Draw(UIContext, X + 34, Below, W - 68, (Y + H - 74) - Below - 12, Alpha, Register, Hover);
    FZorvUIContext::SetPaperTheme(true);
    DrawRubberStamp("HR DEPT.", "FILED", X + 34 + W - 68 - 110, Y + H - 54, -9.f, Alpha);
    DrawManilaButton("BACK", "P_Back", X + 34, Y + H - 74, 150, 50, Alpha, true);
}

// The slip hangs 24 units below the menu bar and uses the same two callbacks as the page, so its
// buttons are registered in virtual units too.
void AZorvMenuHUD::DrawKeepSlip()
{
    if (!IsVideoKeepPending())
    {
        return;
    }
    const FZorvRegisterHitBox Register = [this](const FString& Id, float X, float Y, float W, float H) { AddHitBoxVirtual(X, Y, W, H, Id, 0); };
    const FZorvHoverTest Hover = [this](const FString& Id, float X, float Y, float W, float H) { return IsWidgetHot(Id, X, Y, W, H); };
    ZorvSettingsForm::DrawKeepSlip(UIContext, BarHeight + 24, Register, Hover);
    // While the slip is up, a visible focus is moved to KEEP unless it is already on one of the
    // slip's own ids. Otherwise it could stay on a control underneath.
    if (UIContext.bFocusVisible && !Str::StartsWith(UIContext.FocusedId, "VC_", ESearchCase::IgnoreCase))
    {
        UIContext.FocusedId = "VC_Keep";
    }
}
