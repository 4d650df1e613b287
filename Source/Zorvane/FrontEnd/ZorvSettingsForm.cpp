/*
 * Draws the preferences form and the keep-settings slip, and carries out the clicks on both. Each
 * draw reads the settings records afresh and passes the button ids to the host's callbacks; a
 * click comes back to HandleClick as the same id, so the ids in the row functions and the ones
 * tested there must match. A stepper's id ends in '-' or '+', which StepSign turns into a
 * direction. Most rows change a setting as soon as they are clicked, but window mode and
 * resolution are only stepped as a choice until APPLY, after which the slip asks whether to keep
 * them.
 */
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>

namespace ZorvSettingsForm
{
int32 ActiveTab = 0;
double LastDrawTime = 0;
} // namespace ZorvSettingsForm

namespace
{
using namespace ZorvPalette;
using ZorvSettingsForm::DrawStepButton;

// Indexed by the stored Quality value, so the order and count must agree with the 0..3 clamps in
// DrawGeneralTab and HandleClick. GrassNames is tied to 0..2 in the same way.
constexpr const char* QualityNames[] = {"LOW", "MEDIUM", "HIGH", "EPIC"};
constexpr const char* GrassNames[] = {"OFF", "LOW", "FULL"};

// The layout a form draw shares with its rows.
struct FFormLayout
{
    // Draw fills this struct by position, so reordering the fields changes what each one receives.
    // The reference members tie a layout to the draw call that made it.
    const FZorvUIContext& Ui;
    float X = 0;
    float Alpha = 1;
    // Left edge of the 312-unit control column: '<' takes 0..46, the value is centred on 156, and
    // '>' takes 266..312.
    float ValueX = 0;
    float RowTop = 0;
    float RowH = 50;
    // Raised before a row is drawn, so the first row reads "1.".
    int32 Counter = 0;
    const FZorvRegisterHitBox& Register;
    const FZorvHoverTest& Hover;

    void DrawNumberLabelHint(FStringView Label, FStringView Hint, float TextTop, bool bEnabled) const
    {
        Ui.DrawText(Str::Printf("%d.", Counter), X, TextTop + 5, 18, WithAlpha(Ink, 0.6f * Alpha), EZorvUIFont::Typewriter);
        Ui.DrawText(Label, X + 36, TextTop, 24, WithAlpha(Ink, Alpha * (bEnabled ? 1.f : 0.45f)), EZorvUIFont::CondensedExtraBold, 40);
        if (!Hint.empty())
        {
            // The hint starts 36 units in and may be ValueX - X - 52 wide, so it stops 16 units
            // short of the control column.
            const FString Fitted = Ui.FitText(Hint, 13, EZorvUIFont::Typewriter, ValueX - X - 52);
            Ui.DrawText(Fitted, X + 36, TextTop + 28, 13, WithAlpha(Ink, 0.65f * Alpha), EZorvUIFont::Typewriter);
        }
    }

    void DrawLeader(FStringView Label, float TextTop) const
    {
        // Size, font and spacing must equal those DrawNumberLabelHint uses for the label, or the
        // dots would start in the wrong place. They run from 12 units after the label to 12 before
        // ValueX; a label that fills the gap gets none.
        const float LabelW = Ui.MeasureText(Label, 24, EZorvUIFont::CondensedExtraBold, 40);
        for (float P = X + 48 + LabelW; P < ValueX - 12; P += 10)
        {
            Ui.FillRect(P, TextTop + 24, 3, 2, WithAlpha(Ink, 0.35f * Alpha));
        }
    }

    void DrawRow(FStringView Label, FStringView Value, const FString& Id, FStringView Hint, bool bEnabled, bool bHighlighted)
    {
        ++Counter;
        // A row with a hint lifts its label by 7 units to make room for the second line.
        const float TextTop = RowTop + (Hint.empty() ? 9.f : 2.f);
        DrawNumberLabelHint(Label, Hint, TextTop, bEnabled);
        DrawLeader(Label, TextTop);
        const float ButtonTop = RowTop + (RowH - 42) / 2;
        // HandleClick reads the sign appended here as the direction. Without it, the click would
        // change nothing.
        DrawStepButton(Ui, "<", Id + "-", ValueX, ButtonTop, 46, 42, Alpha, bEnabled, Register, Hover);
        // The limit of 210 keeps the centred value inside the 220 units between the two arrows.
        const FString Fitted = Ui.FitText(Value, 24, EZorvUIFont::Typewriter, 210);
        const FLinearColor ValueColour = bHighlighted ? StampRed : BlueInk;
        Ui.DrawText(Fitted, ValueX + 46 + 110, ButtonTop + 7, 24, WithAlpha(ValueColour, Alpha * (bEnabled ? 1.f : 0.45f)),
                    EZorvUIFont::Typewriter, 0, 1);
        DrawStepButton(Ui, ">", Id + "+", ValueX + 266, ButtonTop, 46, 42, Alpha, bEnabled, Register, Hover);
        // Moves the layout on, so the order of the calls is the order on the page.
        RowTop += RowH;
    }
};

// Remembers the paper theme and switches it off for as long as it lives.
struct FPaperThemeOff
{
    // The member initialiser runs before the constructor's body, so this holds the theme from
    // before the switch. The destructor restores it on every way out of the scope.
    bool bWas = FZorvUIContext::IsPaperTheme();
    FPaperThemeOff() { FZorvUIContext::SetPaperTheme(false); }
    ~FPaperThemeOff() { FZorvUIContext::SetPaperTheme(bWas); }
};

void DrawGeneralTab(FFormLayout& L)
{
    const FZorvUserSettings& S = FZorvUserSettings::Get();
    L.DrawRow("MOUSE SENSITIVITY", Str::Printf("%.2f", S.MouseSensitivity), "S_Sens", "", true, false);
    L.DrawRow("INVERT LOOK", S.InvertY ? "YES" : "NO", "S_Inv", "", true, false);
    L.DrawRow("FIELD OF VIEW", Str::Printf("%.0f", S.FieldOfView), "S_Fov",
              "Horizontal on a 16:9 screen. Wider screens see more to the sides, not less up and down.", true, false);
    // The clamp keeps an out-of-range stored value from reading past the end of the name table.
    L.DrawRow("GRAPHICS QUALITY", QualityNames[FMath::Clamp(S.Quality, 0, 3)], "S_Q", "", true, false);
    L.DrawRow("GRASS", GrassNames[FMath::Clamp(S.GrassLevel, 0, 2)], "S_Grass", "", true, false);
    // Rounding rather than truncating matters because the volume moves in float steps of 0.1: a
    // stored 0.699999 still shows as 70%.
    L.DrawRow("MASTER VOLUME", Str::Printf("%d%%", int32(std::lround(S.MasterVolume * 100))), "S_Vol", "", true, false);

    // The playtester row: a CHANGE button instead of the steppers.
    ++L.Counter;
    const float TextTop = L.RowTop + 2;
    L.DrawNumberLabelHint("PLAYTESTER NAME", "Your Discord name: it goes on your F8 notes and play time data.", TextTop, true);
    L.DrawLeader("PLAYTESTER NAME", TextTop);
    const float ButtonTop = L.RowTop + (L.RowH - 42) / 2;
    // Trimmed first, so a name made only of spaces counts as not signed in and shows the red text.
    const FString Name(Str::Trim(FZorvTester::Get().Name));
    // The name is centred on 97 and at most 184 wide, so it ends at 189, before the CHANGE button
    // at 202.
    const FString Shown = L.Ui.FitText(Name.empty() ? FString("NOT SIGNED IN") : Name, 24, EZorvUIFont::Typewriter, 184);
    L.Ui.DrawText(Shown, L.ValueX + 97, ButtonTop + 7, 24, WithAlpha(Name.empty() ? StampRed : BlueInk, L.Alpha), EZorvUIFont::Typewriter, 0,
                  1);
    DrawStepButton(L.Ui, "CHANGE", "S_Tester", L.ValueX + 202, ButtonTop, 110, 42, L.Alpha, true, L.Register, L.Hover);
    L.RowTop += L.RowH;

    L.Ui.DrawText("Preferences take effect at once and are kept on this computer. Head office reads none of them (only the name above).", L.X,
                  L.RowTop + 14, 15, WithAlpha(Ink, 0.7f * L.Alpha), EZorvUIFont::Typewriter);
}

void DrawVideoTab(FFormLayout& L)
{
    const FZorvUserSettings& S = FZorvUserSettings::Get();
    const FZorvVideoSettings& V = FZorvVideoSettings::Get();
    // Current is the mode now running, while V.WindowMode is the one chosen on the form. They
    // differ between a step and APPLY, and the row is then drawn in red.
    const int32 Current = FZorvVideoSettings::GetWindowMode();
    const bool bBorderless = V.WindowMode == 1;
    const bool bUnapplied = V.HasUnappliedChanges();

    L.DrawRow("WINDOW MODE", ZorvSettings::WindowModeText(V.WindowMode), "V_Mode",
              bBorderless ? "A window the size of the monitor: alt-tab out and back in a blink." : "", true, V.WindowMode != Current);
    // Borderless shows the desktop's size and disables the steppers; V.Resolution itself is left
    // as it was.
    const FIntPoint Shown = bBorderless ? ZorvSettings::GetDesktopResolution() : V.Resolution;
    // Red only when something is unapplied and the mode is unchanged, which leaves the resolution
    // as the difference. A changed mode is marked on its own row instead.
    L.DrawRow("RESOLUTION", ZorvSettings::SizeText(Shown), "V_Res", bBorderless ? "Borderless always uses the desktop's resolution." : "",
              !bBorderless, bUnapplied && V.WindowMode == Current);

    // The APPLY row: numbered 3 without showing it.
    const FIntPoint Viewport = FZorvVideoSettings::GetViewportSize();
    // APPLY is also off while an applied change waits to be kept, so a second change can't be
    // started from here on top of the first.
    const bool bApply = bUnapplied && !V.IsKeepPending();
    ZorvSettingsForm::DrawFormButton(L.Ui, "APPLY", "V_Apply", L.ValueX, L.RowTop + (L.RowH - 46) / 2, 312, 46, L.Alpha, bApply, L.Register,
                                     L.Hover);
    const FString Status = bApply ? FString("Mode and resolution change on APPLY; 15 s to keep them.")
                                  : Str::Printf("Now: %s, %s.", Str::ToLower(ZorvSettings::WindowModeText(Current)).c_str(),
                                                ZorvSettings::SizeText(Viewport).c_str());
    L.Ui.DrawText(L.Ui.FitText(Status, 15, EZorvUIFont::Typewriter, L.ValueX - L.X - 52), L.X + 36, L.RowTop + L.RowH / 2 - 9, 15,
                  WithAlpha(bApply ? StampRed : Ink, 0.75f * L.Alpha), EZorvUIFont::Typewriter);
    // This row skips DrawRow, so it has to advance the counter and the row position itself. RENDER
    // SCALE is therefore number 4.
    ++L.Counter;
    L.RowTop += L.RowH;

    // The hint is worked out from the viewport as it is now, not from a resolution still waiting
    // for APPLY.
    L.DrawRow("RENDER SCALE", Str::Printf("%d%%", S.RenderScale), "V_Scale",
              ZorvSettingsForm::RenderScaleHint(S.RenderScale, Viewport.X, Viewport.Y), true, false);
    L.DrawRow("VSYNC", FZorvVideoSettings::IsVSync() ? "ON" : "OFF", "V_VSync", "", true, false);
    const int32 Cap = FZorvVideoSettings::GetFrameCap();
    L.DrawRow("FRAME CAP", Cap < 1 ? FString("UNLIMITED") : Str::Printf("%d FPS", Cap), "V_Cap", "", true, false);
    L.DrawRow("HUD WIDTH", ZorvSettings::HudWidthText(S.HudWidth), "V_Hud", ZorvSettingsForm::HudWidthHint(S.HudWidth, Viewport.X, Viewport.Y),
              true, false);
    L.DrawRow("PAUSE WHEN ALT-TABBED", S.PauseOnFocusLoss ? "YES" : "NO", "V_Pause",
              "Solo only: the site stops while you take notes. In co-op the site keeps running.", true, false);
}

// The last character of a stepper id gives its direction; 0 for an id without a sign.
int32 StepSign(FStringView Id)
{
    // Calling back() on an empty view is undefined, so this test must come first.
    if (Id.empty())
    {
        return 0;
    }
    return Id.back() == '+' ? 1 : (Id.back() == '-' ? -1 : 0);
}

bool Is(FStringView Id, FStringView Name) { return Str::EqualsIgnoreCase(Id, Name); }
bool Begins(FStringView Id, FStringView Prefix) { return Str::StartsWith(Id, Prefix, ESearchCase::IgnoreCase); }

// The shared last step for the rows that change FZorvUserSettings. The world context is passed
// through to Apply.
void SaveAndApply(const UObject* WorldContext)
{
    FZorvUserSettings& S = FZorvUserSettings::Get();
    S.Save();
    S.Apply(WorldContext);
}
} // namespace

namespace ZorvSettingsForm
{
// The 58 units are the tabs and the gap above the first row; the rest is shared as 8.4 rows,
// enough for the eight of the VIDEO tab. A height of 520 gives 462 / 8.4 = 55. At 478 or less a
// row stays at 50, at 562 or more at 60.
float RowHeight(float FormHeight) { return FMath::Clamp((FormHeight - 58) / 8.4f, 50.f, 60.f); }

// With 0.3 s left this still gives 1, so the slip doesn't show 0 while time remains.
int32 KeepSecondsShown(float SecondsLeft) { return int32(std::ceil(SecondsLeft)); }

FString RenderScaleHint(int32 Scale, int32 ViewportW, int32 ViewportH)
{
    const FIntPoint Viewport{ViewportW, ViewportH};
    if (Scale < 100)
    {
        // Each side is scaled and rounded separately: 1920 x 1080 at 75 gives 1440 x 810.
        const FIntPoint Drawn{int32(std::lround(double(ViewportW) * Scale / 100.0)), int32(std::lround(double(ViewportH) * Scale / 100.0))};
        return Str::Printf("Draws %s, TSR upscales to %s.", ZorvSettings::SizeText(Drawn).c_str(), ZorvSettings::SizeText(Viewport).c_str());
    }
    return Str::Printf("Every pixel drawn: %s.", ZorvSettings::SizeText(Viewport).c_str());
}

FString HudWidthHint(int32 HudWidth, int32 ViewportW, int32 ViewportH)
{
    // A viewport of zero or negative height is divided by 1 instead.
    const double Aspect = double(ViewportW) / double(ViewportH > 0 ? ViewportH : 1);
    // The 16:9 limit lies slightly above 16 / 9 = 1.7778, so a near match such as 1366 x 768
    // (1.7786) still counts as 16:9. At 3440 x 1440 (2.389) a HudWidth of 2 gives the "middle"
    // hint, while 1 gives "whole width".
    if ((HudWidth == 1 && Aspect > 2.41) || (HudWidth == 2 && Aspect > 1.7877778))
    {
        return "The HUD and menus sit in the middle; the scene still fills the screen.";
    }
    return Aspect <= 1.7877778 ? "Your screen is 16:9 or narrower: the HUD uses all of it." : "The HUD and menus use the whole width.";
}

void DrawFormButton(const FZorvUIContext& Ui, FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha,
                    bool bEnabled, const FZorvRegisterHitBox& RegisterWidget, const FZorvHoverTest& IsWidgetHovered)
{
    Ui.DrawStampButton(Label, Id, X, Y, W, H, Alpha, bEnabled, RegisterWidget, IsWidgetHovered);
}

void DrawStepButton(const FZorvUIContext& Ui, FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha,
                    bool bEnabled, const FZorvRegisterHitBox& RegisterWidget, const FZorvHoverTest& IsWidgetHovered)
{
    Ui.DrawManilaButton(Label, Id, X, Y, W, H, Alpha, bEnabled, RegisterWidget, IsWidgetHovered);
}

void Draw(const FZorvUIContext& Ui, float X, float Y, float W, float H, float Alpha, const FZorvRegisterHitBox& RegisterWidget,
          const FZorvHoverTest& IsWidgetHovered)
{
    FPaperThemeOff ThemeOff;
    FZorvVideoSettings& Video = FZorvVideoSettings::Get();
    const double Now = FZorvVideoSettings::Now();
    // The form is redrawn continually while open, so a gap of over half a second means it was
    // closed in between. An unapplied choice is then dropped in favour of the running settings,
    // except while a change waits to be kept.
    if (Now - LastDrawTime > 0.5 && !Video.IsKeepPending())
    {
        // A form opened afresh shows what runs.
        Video.CaptureCurrent();
    }
    // Must follow the comparison above, which would otherwise always see a gap of zero.
    LastDrawTime = Now;

    static const char* TabIds[] = {"ST_General", "ST_Video"};
    static const char* TabCaptions[] = {"1. GENERAL", "2. VIDEO"};
    for (int32 I = 0; I < 2; ++I)
    {
        const float TabX = X + 202.f * I;
        const bool bActive = ActiveTab == I;
        // Hover and hit box both use Y rather than TabY, so a tab's clickable area stays put
        // although an inactive tab is drawn 6 units lower. Either callback may be empty.
        const bool bHovered = IsWidgetHovered && IsWidgetHovered(TabIds[I], TabX, Y, 190, 40);
        const float TabY = bActive ? Y : Y + 6;
        Ui.FillRoundedRect(TabX, TabY, 190, 40, 6, WithAlpha(bActive ? Paper : Manila, Alpha));
        Ui.StrokeRoundedRect(TabX, TabY, 190, 40, 6, 1.4f, WithAlpha(Ink, (bActive ? 0.7f : 0.4f) * Alpha));
        if (bHovered && !bActive)
        {
            Ui.FillRoundedRect(TabX + 6, Y + 12, 178, 26, 3, WithAlpha(FromSrgb(0xFFDE3A), 0.6f * Alpha));
        }
        Ui.DrawText(TabCaptions[I], TabX + 95, bActive ? Y + 7 : Y + 12, 22, WithAlpha(Ink, (bActive ? 1.f : 0.7f) * Alpha),
                    EZorvUIFont::CondensedExtraBold, 80, 1);
        if (RegisterWidget)
        {
            RegisterWidget(TabIds[I], TabX, Y, 190, 40);
        }
    }
    // Drawn after the tabs, so the rule crosses the inactive tab, which reaches down to Y + 46.
    Ui.FillRect(X, Y + 40, W, 2, WithAlpha(Ink, 0.7f * Alpha));

    // ValueX is set 312 units in from the right edge, so the '>' buttons end flush with the form.
    // The values must stay in the order of the struct's fields.
    FFormLayout Layout{Ui, X, Alpha, X + W - 312, Y + 58, RowHeight(H), 0, RegisterWidget, IsWidgetHovered};
    if (ActiveTab == 1)
    {
        DrawVideoTab(Layout);
    }
    else
    {
        DrawGeneralTab(Layout);
    }
}

void DrawKeepSlip(const FZorvUIContext& Ui, float Y, const FZorvRegisterHitBox& RegisterWidget, const FZorvHoverTest& IsWidgetHovered)
{
    const FZorvVideoSettings& Video = FZorvVideoSettings::Get();
    if (!Video.IsKeepPending())
    {
        return;
    }
    FPaperThemeOff ThemeOff;
    // Keeps the division below from failing on a scale of zero.
    const float Scale = std::max(Ui.UIScale, 0.01f);
    // The shade starts left of the content by its offset, converted to virtual units, so it covers
    // the whole screen and not just the content area.
    Ui.FillRect(-Ui.ContentOffsetX / Scale, 0, Ui.ScreenWidth(), 1080, FLinearColor(0, 0, 0, 0.45f));

    const float Left = (Ui.ContentWidth() - 700) / 2;
    // Turns the paper and its text about the slip's centre, half of 700 by half of 178.
    Ui.SetRotation(-0.6f, Left + 350, Y + 89);
    Ui.FillRoundedRect(Left + 5, Y + 8, 700, 178, 2, FLinearColor(0, 0, 0, 0.35f));
    Ui.FillRoundedRect(Left, Y, 700, 178, 2, Paper);
    Ui.StrokeRoundedRect(Left, Y, 700, 178, 2, 1.2f, WithAlpha(Ink, 0.3f));
    Ui.FillRect(Left + 16, Y + 14, 150, 4, StampRed);
    Ui.DrawText("KEEP THESE SETTINGS?", Left + 40, Y + 18, 36, Ink, EZorvUIFont::CondensedExtraBold, 40);
    const int32 Seconds = KeepSecondsShown(Video.KeepSecondsLeft());
    const FString Line = Str::Printf("%s, %s.  Going back in %d s.", ZorvSettings::WindowModeText(FZorvVideoSettings::GetWindowMode()).c_str(),
                                     ZorvSettings::SizeText(FZorvVideoSettings::GetViewportSize()).c_str(), Seconds);
    Ui.DrawText(Line, Left + 40, Y + 66, 17, WithAlpha(Ink, 0.85f), EZorvUIFont::Typewriter);
    // Cleared before the buttons so that they are drawn level, matching the upright rectangles
    // they register and test for hover.
    FZorvUIContext::ClearRotation();

    DrawFormButton(Ui, "KEEP", "VC_Keep", Left + 40, Y + 108, 200, 50, 1, true, RegisterWidget, IsWidgetHovered);
    DrawStepButton(Ui, "PUT IT BACK", "VC_Revert", Left + 262, Y + 112, 190, 44, 1, true, RegisterWidget, IsWidgetHovered);
    // A floor of one second keeps the fraction below from dividing by zero.
    const double KeepTime = std::max(Video.KeepSeconds, 1.0);
    // Built on the whole seconds shown, so the bar shrinks in step with the number. With
    // KeepSeconds at 15 and 5.4 s left, Seconds is 6, the fraction 0.4 and the bar 72 of 180 units
    // wide.
    const float Fraction = float(FMath::Clamp(double(Seconds) / KeepTime, 0.0, 1.0));
    Ui.FillRect(Left + 480, Y + 128, 180 * Fraction, 10, WithAlpha(StampRed, 0.7f));
    Ui.FillRect(Left + 480, Y + 128, 180, 1, WithAlpha(Ink, 0.35f));
}

// Whole ids are tested first, then the "V_" and "S_" prefixes. The tab ids "ST_" and slip ids
// "VC_" match neither prefix, since the underscore comes later in them.
bool HandleClick(FStringView Id, const UObject* WorldContext)
{
    FZorvVideoSettings& Video = FZorvVideoSettings::Get();
    if (Is(Id, "ST_General"))
    {
        ActiveTab = 0;
        return true;
    }
    if (Is(Id, "ST_Video"))
    {
        ActiveTab = 1;
        // Choosing the tab starts again from the running settings, so a mode or resolution stepped
        // but not applied is lost, even if VIDEO was already showing.
        Video.CaptureCurrent();
        return true;
    }
    if (Is(Id, "VC_Keep"))
    {
        Video.Keep();
        return true;
    }
    if (Is(Id, "VC_Revert"))
    {
        Video.Revert();
        return true;
    }
    // Has to be tested before the "S_" rows: this id carries no sign, so further down it would be
    // reported as not belonging to the form.
    if (Is(Id, "S_Tester"))
    {
        // With no notes object the click does nothing but still counts as handled.
        if (UZorvFieldNotes* Notes = UZorvFieldNotes::Get(WorldContext))
        {
            Notes->OpenSignIn(2);
        }
        return true;
    }

    const int32 D = StepSign(Id);
    if (Begins(Id, "V_"))
    {
        // While an applied mode waits to be kept, only the slip's buttons act.
        if (Video.IsKeepPending())
        {
            return true;
        }
        if (Is(Id, "V_Apply"))
        {
            Video.ApplyPending();
            return true;
        }
        // A "V_" id without a direction is swallowed here rather than passed back to the host.
        if (D == 0)
        {
            return true;
        }
        FZorvUserSettings& S = FZorvUserSettings::Get();
        // Matched by prefix because the id still ends in its sign, as in "V_Mode+".
        if (Begins(Id, "V_Mode"))
        {
            Video.StepWindowMode(D);
            return true;
        }
        if (Begins(Id, "V_Res"))
        {
            Video.StepResolution(D);
            return true;
        }
        if (Begins(Id, "V_VSync"))
        {
            // A two-state row: both arrows flip it, whatever the direction. INVERT LOOK and PAUSE
            // WHEN ALT-TABBED work the same way.
            FZorvVideoSettings::SetVSync(!FZorvVideoSettings::IsVSync());
            return true;
        }
        if (Begins(Id, "V_Cap"))
        {
            FZorvVideoSettings::StepFrameCap(D);
            return true;
        }
        if (Begins(Id, "V_Scale"))
        {
            // Steps of 5 that stop at the ends: '+' at 100 stays at 100.
            S.RenderScale = FMath::Clamp(S.RenderScale + 5 * D, 50, 100);
        }
        else if (Begins(Id, "V_Hud"))
        {
            // Wraps round instead of stopping. Adding 2 modulo 3 is one step back without going
            // negative: from 0, '-' gives 2 and '+' gives 1. The clamp first brings a stray stored
            // value into range.
            S.HudWidth = (FMath::Clamp(S.HudWidth, 0, 2) + (D > 0 ? 1 : 2)) % 3;
        }
        else if (Begins(Id, "V_Pause"))
        {
            S.PauseOnFocusLoss = !S.PauseOnFocusLoss;
        }
        // The rows handled through FZorvVideoSettings have already returned, so what is saved here
        // are the changes made on S.
        SaveAndApply(WorldContext);
        return true;
    }

    // Ids such as "S_3" have no sign and go back to the host, which uses the same prefix for its
    // site rows.
    if (!Begins(Id, "S_") || D == 0)
    {
        return false;
    }
    FZorvUserSettings& S = FZorvUserSettings::Get();
    if (Begins(Id, "S_Sens"))
    {
        // Works in hundredths so that repeated 0.1 steps don't build up float error: 1.0 with '+'
        // gives floor(10 + 100 + 0.5) = 110, hence 1.10. The clamp comes last, so 0.30 with '-'
        // becomes 0.20 and then 0.25.
        S.MouseSensitivity = FMath::Clamp(float(std::floor(10.0 * D + 100.0 * S.MouseSensitivity + 0.5) * 0.01), 0.25f, 2.5f);
    }
    else if (Begins(Id, "S_Inv"))
    {
        S.InvertY = !S.InvertY;
    }
    else if (Begins(Id, "S_Fov"))
    {
        S.FieldOfView = FMath::Clamp(S.FieldOfView + 5.f * D, 75.f, 115.f);
    }
    else if (Begins(Id, "S_Q"))
    {
        S.Quality = FMath::Clamp(S.Quality + D, 0, 3);
    }
    else if (Begins(Id, "S_Grass"))
    {
        S.GrassLevel = FMath::Clamp(S.GrassLevel + D, 0, 2);
    }
    else if (Begins(Id, "S_Vol"))
    {
        S.MasterVolume = FMath::Clamp(S.MasterVolume + 0.1f * D, 0.f, 1.f);
    }
    else
    {
        // A signed "S_" id that matches no row is refused before anything is saved.
        return false;
    }
    SaveAndApply(WorldContext);
    return true;
}
} // namespace ZorvSettingsForm
