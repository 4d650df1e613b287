/*
 * Paints the front end afresh each frame and records what can be clicked or focused while it
 * paints. DrawHUD takes the frame's time step, darkens the site behind, then opens the UI context,
 * lets DrawMenu paint and closes it. Widgets ask IsWidgetHot how to look, paint themselves, and
 * register their rectangle through AddHitBox, which feeds both the engine's hit boxes and
 * UIContext.FocusList. MoveFocus later picks from that list. Widgets work in virtual units; the
 * pixel helpers divide by UIContext.UIScale before handing shapes to the context.
 */
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

#include "Zorvane/FrontEnd/ZorvAttractCamera.h"
#include "Zorvane/FrontEnd/ZorvAttractDirector.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/RenderSettings.h"
#include "ZorvContent/Icons/ZorvTitleLogo.h"
#include "Zorvane/Data/ZorvHandedClass.h"
#include "Zorvane/UI/ZorvDrawLog.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvMenuUI.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIDrawState.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvMenuHUD)

namespace
{
// Multiplies the colour's own opacity instead of replacing it, so a translucent colour keeps its
// proportion in a fade: 0.5 at Alpha 0.5 gives 0.25.
FLinearColor Times(const FLinearColor& Colour, float Alpha)
{
    return Colour.CopyWithNewOpacity(Colour.A * Alpha);
}

FLinearColor Black(float Alpha)
{
    return {0, 0, 0, Alpha};
}
} // namespace

// The sessions, a floor below, show this HUD's telegraph while a join started with an address
// waits for its host in a world of nothing.
static const bool GJoinWaitHUDHandedIn = [] {
    // Passes the address of StaticClass, not its result, so this line does not itself ask for the
    // class during static initialisation.
    TZorvHandedClass<FZorvJoinWaitHUDSlot>::Set(&AZorvMenuHUD::StaticClass);
    return true;
}();

AZorvMenuHUD::AZorvMenuHUD() = default;

void AZorvMenuHUD::BeginPlay()
{
    AHUD::BeginPlay();
    // The title takes the logo 1.5 s in, once the letterbox has closed; it is painted meanwhile.
    if (!ProcessDrawsNothing())
    {
        ZorvTitleLogo::PaintAhead();
    }
}

void AZorvMenuHUD::DrawHUD()
{
    AHUD::DrawHUD();
    // Leaves before the clock is read, so the next frame with a canvas measures the whole gap, up
    // to the clamp below.
    if (!Canvas)
    {
        return;
    }
    const double Now = FPlatformTime::Seconds();
    // The clamp keeps a hitch from finishing animations at once: after a 2 s stall the step is 0.1
    // s, and a hover value moves by about 0.56 at most.
    FrameSeconds = LastFrameRealTime < 0 ? 0.016f : float(std::clamp(Now - LastFrameRealTime, 0.0, 0.1));
    LastFrameRealTime = Now;
    DrawnFrames += 1;
    // The attract camera's fade darkens the site under the menu, never the menu itself.
    const AZorvMenuController* Menu = GetMenuController();
    if (!Menu)
    {
        // No menu: a join started with an address, waiting for its host. Only its telegraph.
        Canvas->DrawRect(0.f, 0.f, Canvas->ClipX, Canvas->ClipY, FRenderColor{0.f, 0.f, 0.f, 1.f});
        UIContext.BeginFrame(this, Canvas);
        DrawTelegraph(Now, false);
        UIContext.EndFrame();
        return;
    }
    const AZorvAttractDirector* Site = Menu->Director.Get();
    const AZorvAttractCamera* SiteCamera = Site ? Site->Camera.Get() : nullptr;
    // Painted before the UI frame begins, so the pages land on top of it. Without a director or a
    // camera there is simply no fade.
    if (SiteCamera && SiteCamera->FadeAlpha > 0.003f)
    {
        Canvas->DrawRect(0.f, 0.f, Canvas->ClipX, Canvas->ClipY, FRenderColor{0.f, 0.f, 0.f, SiteCamera->FadeAlpha});
    }
    UIContext.BeginFrame(this, Canvas);
    DrawMenu();
    UIContext.EndFrame();
}

// --- Hot tests and hit boxes ---

bool AZorvMenuHUD::IsWidgetHot(const FString& Id, float X, float Y, float W, float H) const
{
    // While focus is shown the mouse position is ignored, so a widget under a resting mouse does
    // not light up beside the focused one.
    if (UIContext.bFocusVisible)
    {
        return Str::EqualsIgnoreCase(UIContext.FocusedId, Id);
    }
    return UIContext.IsMouseOver(X, Y, W, H);
}

bool AZorvMenuHUD::IsMouseInRect(float X, float Y, float W, float H) const
{
    // A negative MouseX counts as outside whatever the rectangle, even one that reaches past the
    // left edge.
    if (UIContext.MouseX < 0)
    {
        return false;
    }
    // The context holds the mouse in virtual units, the rectangle is in pixels: at scale 2 a
    // MouseX of 300 is compared as 600.
    const double MX = UIContext.MouseX * UIContext.UIScale, MY = UIContext.MouseY * UIContext.UIScale;
    return MX >= X && MX <= X + W && MY >= Y && MY <= Y + H;
}

float AZorvMenuHUD::HoverFade(const FString& Id, bool bHovered)
{
    // An id met for the first time gets its entry here and starts at 0. Call this once per id and
    // frame; a second call would move the value another step.
    float& Value = HoverValues[Id];
    const float Step = 5.5556f * FrameSeconds;
    Value = std::clamp(Value + (bHovered ? Step : -Step), 0.0f, 1.0f);
    return Value;
}

void AZorvMenuHUD::AddHitBoxVirtual(float X, float Y, float W, float H, const FString& Id, int32 Priority)
{
    // Virtual x = 0 is the content area's left edge, which a narrower content area moves right.
    const float S = UIContext.UIScale;
    AddHitBox(X * S + UIContext.ContentOffsetX, Y * S, W * S, H * S, Id, Priority);
}

void AZorvMenuHUD::AddHitBox(float X, float Y, float W, float H, const FString& Id, int32 Priority)
{
    // Refusing here drops the click box and the focus entry together, so the page under the
    // keep-or-revert slip goes dead for mouse and keys alike.
    if (IsVideoKeepPending() && !Str::StartsWith(Id, "VC_", ESearchCase::IgnoreCase))
    {
        return;
    }
    AHUD::AddHitBox(FVector2D(X, Y), FVector2D(W, H), FName(Id), true, Priority);
    // Undoes AddHitBoxVirtual, since focus rectangles are kept in virtual units: with scale 1.5
    // and offset 240, virtual x 100 became pixel 390, and (390 - 240) / 1.5 is 100 again.
    const double S = UIContext.UIScale, Left = X - UIContext.ContentOffsetX;
    UIContext.FocusList.push_back({Id, FBox2D(FVector2D(Left / S, Y / S), FVector2D((Left + W) / S, (Y + H) / S))});
}

// The first press only brings the focus into view on a starting widget; later presses move it to a
// neighbour in the direction (DX, DY).
void AZorvMenuHUD::MoveFocus(int32 DX, int32 DY)
{
    FZorvUIContext& Ui = UIContext;
    if (Ui.FocusList.empty())
    {
        return;
    }
    // Remembers where the mouse rests, so that MouseTakesFocusBack can tell a real movement from a
    // mouse left lying. This is done even when the press finds no neighbour.
    Ui.FocusMouseX = Ui.MouseX;
    Ui.FocusMouseY = Ui.MouseY;
    const bool bKeepPending = IsVideoKeepPending();
    const bool bMainIds = MainMenuIdsTakeFocus();
    // Decides which entries may receive focus: only "VC_" ids while a video change waits;
    // otherwise anything, except "M_" ids when the main menu's rows are closed to focus.
    auto Qualifies = [&](const FZorvFocusEntry& E) {
        if (bKeepPending)
        {
            return Str::StartsWith(E.Id, "VC_", ESearchCase::IgnoreCase);
        }
        return bMainIds || !Str::StartsWith(E.Id, "M_", ESearchCase::IgnoreCase);
    };
    const auto Focused = std::find_if(Ui.FocusList.begin(), Ui.FocusList.end(),
                                      [&Ui](const FZorvFocusEntry& E) { return Str::EqualsIgnoreCase(E.Id, Ui.FocusedId); });
    // Covers focus that is hidden, unset, or names a widget no longer in the list. Past this block
    // Focused points at a real entry, which the loop below relies on.
    if (!Ui.bFocusVisible || Ui.FocusedId.empty() || Focused == Ui.FocusList.end())
    {
        // The first qualifying entry in drawing order wins. If none qualifies the front entry is
        // taken, which exists because an empty list returned earlier.
        const auto First = std::find_if(Ui.FocusList.begin(), Ui.FocusList.end(), Qualifies);
        Ui.FocusedId = (First != Ui.FocusList.end() ? *First : Ui.FocusList.front()).Id;
        Ui.bFocusVisible = true;
        return;
    }
    // A purely vertical step is offered to the page's list first. When that reports true it has
    // moved the focus itself, so a neighbour search would step twice.
    if (DY != 0 && DX == 0 && ScrollFocusedList(DY))
    {
        return;
    }
    TArray<FBox2D> Boxes;
    TArray<const FZorvFocusEntry*> Candidates;
    int32 Current = -1;
    for (const FZorvFocusEntry& E : Ui.FocusList)
    {
        // Compares addresses, not ids, so exactly one entry becomes the starting point even if an
        // id was registered twice.
        const bool bFocused = &E == &*Focused;
        // The focused entry stays in although it may not qualify, because the search needs its
        // rectangle as the origin.
        if (!bFocused && !Qualifies(E))
        {
            continue;
        }
        if (bFocused)
        {
            Current = int32(Candidates.size());
        }
        // Candidates and Boxes must grow together: the index found among the boxes is used to look
        // up the candidate.
        Candidates.push_back(&E);
        Boxes.push_back(E.Rect);
    }
    const int32 Next = FZorvUIContext::FindFocusNeighbor(Boxes, Current, DX, DY);
    // A negative result means nothing lies that way, and the focus stays where it is.
    if (Next >= 0)
    {
        Ui.FocusedId = Candidates[size_t(Next)]->Id;
    }
}

// --- Text and fills in pixels ---

float AZorvMenuHUD::DrawMenuText(FStringView Text, float X, float Y, float SizePx, const FLinearColor& InColour, int32 Spacing,
                                 EZorvUIFont Font, float Shadow)
{
    if (!Canvas || Text.empty())
    {
        return 0;
    }
    FLinearColor Colour = InColour;
    if (FZorvUIContext::IsPaperTheme())
    {
        Colour = ZorvMenuUI::ThemeColor(Colour);
        Shadow = 0;
    }
    // A faded-out line reports width 0, so layout that must hold still during a fade should take
    // its width from MeasureMenuText.
    if (Colour.A <= 0.003f)
    {
        return 0;
    }
    const FZorvFontInfo Info = ZorvFonts::MakeFontInfo(Font, SizePx);
    FZorvGlyphRun Run;
    // Letter spacing grows with the text size: Spacing 60 at 30 px adds 60 * 30 / 750 = 2.4 px.
    // MeasureMenuText must use the same factor, or measured and drawn widths part.
    ZorvFonts::LayoutGlyphs(Info, Text, float(Spacing) * SizePx * 0.0013333334f, Run);
    // Rounds the origin to whole pixels, halves upwards: 10.5 becomes 11.
    const double PX = std::floor(double(X) + 0.5), PY = std::floor(double(Y) + 0.5);
    // Logged in virtual units, so records compare across window sizes: 60 px text at scale 2 is
    // logged as size 30. The colour is the themed one.
    if (FZorvDrawLog::Active())
    {
        FZorvDrawRecord R;
        R.Text = FString(Text);
        R.X = float(PX / UIContext.UIScale);
        R.Y = float(PY / UIContext.UIScale);
        R.W = Run.Width / UIContext.UIScale;
        R.H = R.Size = SizePx / UIContext.UIScale;
        R.Font = Font;
        R.Spacing = Spacing;
        R.Colour = Colour;
        FZorvDrawLog::Add(R);
    }
    if (Shadow > 0)
    {
        // Drawn before the text so that it lies beneath, at least 1 px lower: size 10 gives 1 px,
        // size 40 gives 2. Its opacity follows the text's fade.
        ZorvFonts::DrawGlyphRun(Canvas, Run, {PX, PY + std::max(SizePx * 0.05f, 1.0f)}, Black(Shadow * Colour.A));
    }
    ZorvFonts::DrawGlyphRun(Canvas, Run, {PX, PY}, Colour);
    return Run.Width;
}

float AZorvMenuHUD::MeasureMenuText(FStringView Text, float SizePx, int32 Spacing, EZorvUIFont Font) const
{
    if (Text.empty())
    {
        return 0;
    }
    const FZorvFontInfo Info = ZorvFonts::MakeFontInfo(Font, SizePx);
    FZorvGlyphRun Run;
    ZorvFonts::LayoutGlyphs(Info, Text, float(Spacing) * SizePx * 0.0013333334f, Run);
    return Run.Width;
}

void AZorvMenuHUD::FillRectThemed(float X, float Y, float W, float H, const FLinearColor& Colour)
{
    const float S = UIContext.UIScale;
    const FLinearColor Fill = FZorvUIContext::IsPaperTheme() ? ZorvMenuUI::ThemeFillColor(Colour) : Colour;
    // The remap is done here, so the context's own fill remap must not apply a second one.
    const bool bWas = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(false);
    UIContext.FillRect(X / S, Y / S, W / S, H / S, Fill);
    // The theme flag is static and so shared beyond this HUD; left off, whatever is drawn next
    // would lose the paper colours.
    FZorvUIContext::SetPaperTheme(bWas);
}

void AZorvMenuHUD::FillCornerGradient(float X, float Y, float W, float H, const FLinearColor& TopLeft, const FLinearColor& TopRight,
                                      const FLinearColor& BottomLeft, const FLinearColor& BottomRight)
{
    const float S = UIContext.UIScale;
    UIContext.FillGradientRect(X / S, Y / S, W / S, H / S, TopLeft, TopRight, BottomLeft, BottomRight);
}

// --- Paper widgets ---

void AZorvMenuHUD::DrawPaperCard(float X, float Y, float W, float H, float Alpha, const FLinearColor& Colour, float TiltDeg)
{
    // With tilt 0 the current rotation is left alone, not reset. After a tilted card the caller
    // has to call ClearRotation once its contents are drawn.
    if (TiltDeg != 0)
    {
        UIContext.SetRotation(TiltDeg, X + W / 2, Y + H / 2);
    }
    UIContext.FillRoundedRect(X + 4, Y + 7, W, H, 2, Black(0.32f * Alpha));
    UIContext.FillRoundedRect(X, Y, W, H, 2, Times(Colour, Alpha));
    UIContext.StrokeRoundedRect(X, Y, W, H, 2, 1.2f, Times(ZorvPalette::Ink, 0.28f * Alpha));
}

void AZorvMenuHUD::DrawTapeStrips(float X, float Y, float Length, float TiltDeg, float Alpha)
{
    // Turns about the strip's middle; the strip is 26 high, hence the 13 above Y.
    UIContext.SetRotation(TiltDeg, X, Y);
    const float Left = X - Length / 2, Top = Y - 13;
    UIContext.FillRect(Left, Top, Length, 26, Times(TapeColour, 0.82f * Alpha));
    UIContext.FillRect(Left, Top, 2, 26, Times(TapeEdgeColour, 0.41f * Alpha));
    UIContext.FillRect(Left + Length - 2, Top, 2, 26, Times(TapeEdgeColour, 0.41f * Alpha));
    // This also ends a tilt that DrawPaperCard left standing, so contents that should turn with
    // the card must come before its tape.
    UIContext.ClearRotation();
}

void AZorvMenuHUD::DrawHighlighter(float X, float Y, float W, float H, float Alpha)
{
    // Both ends slant and overhang: for X 100 and W 200 the top edge runs from 96 to 302 and the
    // bottom from 100 to 306.
    UIContext.FillPolygon({{X - 4, Y + 3}, {X + W + 2, Y}, {X + W + 6, Y + H - 2}, {X, Y + H + 1}}, Times(ZorvUI::Highlighter, 0.62f * Alpha));
}

bool AZorvMenuHUD::DrawManilaButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled)
{
    const bool bHot = bEnabled && IsWidgetHot(Id, X, Y, W, H);
    const float A = bEnabled ? Alpha : 0.45f * Alpha;
    // Only the painted face rises. The hot test and the hit box keep the resting rectangle, so the
    // button cannot slip from under a mouse at its lower edge and flicker.
    const float Lift = bHot ? 2.0f : 0.0f;
    UIContext.FillRoundedRect(X + 2, Y + 4, W, H, 4, Black(0.22f * A));
    UIContext.FillRoundedRect(X, Y - Lift, W, H, 4, Times(ZorvPalette::Manila, A));
    if (bHot)
    {
        DrawHighlighter(X + 10, Y - Lift + 0.22f * H, W - 20, 0.56f * H, A);
    }
    UIContext.StrokeRoundedRect(X, Y - Lift, W, H, 4, 1.4f, Times(ZorvPalette::Ink, 0.55f * A));
    // The label follows the button's height up to a cap: H 40 gives 18.4, and from about 52
    // upwards it stays 24.
    const float Size = std::min(0.46f * H, 24.0f);
    const FString Fitted = UIContext.FitText(Label, Size, EZorvUIFont::CondensedExtraBold, W - 16, 80);
    UIContext.DrawText(Fitted, X + W / 2, Y - Lift + H / 2 - 0.64f * Size, Size, Times(ZorvPalette::Ink, A), EZorvUIFont::CondensedExtraBold,
                       80, 1, 0);
    if (bEnabled)
    {
        // A disabled button registers nothing, so it can be neither clicked nor focused.
        AddHitBoxVirtual(X, Y, W, H, Id);
    }
    return bHot;
}

bool AZorvMenuHUD::DrawStampButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled,
                                   float TiltDeg)
{
    using namespace ZorvPalette;
    const bool bHot = bEnabled && IsWidgetHot(Id, X, Y, W, H);
    const float A = bEnabled ? Alpha : 0.35f * Alpha;
    // The tilt affects painting alone; the hot test above and the hit box below use the upright
    // rectangle.
    UIContext.SetRotation(TiltDeg, X + W / 2, Y + H / 2);
    FLinearColor LabelColour;
    if (bHot)
    {
        UIContext.FillRoundedRect(X, Y, W, H, 6, Times(StampRed, 0.92f * A));
        UIContext.StrokeRoundedRect(X + 5, Y + 5, W - 10, H - 10, 4, 1.6f, Times(Paper, 0.9f * A));
        LabelColour = Times(Paper, A);
    }
    else
    {
        UIContext.FillRoundedRect(X, Y, W, H, 6, Times(Paper, 0.35f * A));
        UIContext.StrokeRoundedRect(X, Y, W, H, 6, 3.2f, Times(StampRed, 0.9f * A));
        UIContext.StrokeRoundedRect(X + 6, Y + 6, W - 12, H - 12, 4, 1.4f, Times(StampRed, 0.75f * A));
        LabelColour = Times(StampRed, 0.95f * A);
    }
    // The size is half the height, capped at 34 from H 68 on. The label is not fitted to W here,
    // so the caller has to allow for its length.
    const float Size = std::min(H / 2, 34.0f);
    UIContext.DrawText(Label, X + W / 2, Y + H / 2 - 0.64f * Size, Size, LabelColour, EZorvUIFont::CondensedExtraBold, 120, 1, 0);
    UIContext.ClearRotation();
    if (bEnabled)
    {
        AddHitBoxVirtual(X, Y, W, H, Id);
    }
    return bHot;
}

bool AZorvMenuHUD::DrawCheckbox(FStringView Label, FStringView Note, const FString& Id, float X, float Y, bool bChecked, float Alpha,
                                float HitWidth)
{
    using namespace ZorvPalette;
    // The active area starts 6 left of the box and 4 above it; 34 is the 26 high box plus 4 on
    // both sides. The hit box at the end must use the same numbers.
    const bool bHot = IsWidgetHot(Id, X - 6, Y - 4, HitWidth, 34);
    const float LabelWidth = UIContext.MeasureText(Label, 24, EZorvUIFont::CondensedExtraBold, 60);
    if (bHot)
    {
        DrawHighlighter(X + 36, Y + 1, LabelWidth + 8, 24, Alpha);
    }
    UIContext.FillRoundedRect(X, Y, 26, 26, 2, Times(Paper, 0.9f * Alpha));
    UIContext.StrokeRoundedRect(X, Y, 26, 26, 2, 2, Times(Ink, 0.85f * Alpha));
    if (bChecked)
    {
        // The two strokes share the point (X + 11, Y + 22); the long one runs past the box's top
        // right corner like a pen tick.
        UIContext.DrawLine(X + 4, Y + 13, X + 11, Y + 22, 4, Times(BlueInk, Alpha));
        UIContext.DrawLine(X + 11, Y + 22, X + 30, Y - 6, 4, Times(BlueInk, Alpha));
    }
    UIContext.DrawText(Label, X + 40, Y - 1, 24, Times(Ink, Alpha), EZorvUIFont::CondensedExtraBold, 60, 0, 0);
    if (!Note.empty())
    {
        // Starts after the measured label: a label 100 wide puts the note at X + 156.
        UIContext.DrawText(Note, X + 40 + LabelWidth + 16, Y + 5, 15, Times(Ink, 0.7f * Alpha), EZorvUIFont::Typewriter, 0, 0, 0);
    }
    AddHitBoxVirtual(X - 6, Y - 4, HitWidth, 34, Id);
    return bHot;
}

float AZorvMenuHUD::DrawFormHeader(FStringView Title, FStringView FormCode, float X, float Y, float Width, float Alpha)
{
    const FLinearColor Small = Times(ZorvPalette::Ink, 0.6f * Alpha);
    UIContext.DrawText("REDIVARU ZARORARUZA DO.  \xC2\xB7  ACCEPTS NO LIABILITY AT ANY DEPTH", X, Y, 13, Small, EZorvUIFont::Typewriter, 40, 0, 0);
    UIContext.DrawText(FormCode, X + Width, Y, 13, Small, EZorvUIFont::Typewriter, 40, 2, 0);
    UIContext.DrawText(Title, X, Y + 20, 42, Times(ZorvPalette::Ink, Alpha), EZorvUIFont::CondensedExtraBold, 30, 0, 0);
    UIContext.FillRect(X, Y + 76, Width, 2, Times(ZorvPalette::Ink, 0.75f * Alpha));
    UIContext.FillRect(X, Y + 81, Width, 1, Times(ZorvPalette::Ink, 0.5f * Alpha));
    // The lower rule ends at Y + 82, so content placed at the returned y has 14 units of
    // clearance.
    return Y + 96;
}

void AZorvMenuHUD::DrawFormField(FStringView Label, FStringView Value, FStringView Placeholder, bool bEditing, const FString& Id, float X,
                                 float Y, float Width, float Alpha)
{
    using namespace ZorvPalette;
    UIContext.DrawText(Label, X, Y, 14, Times(Ink, 0.7f * Alpha), EZorvUIFont::Typewriter, 40, 0, 0);
    const float BoxY = Y + 20;
    // Editing is tested first, so a field being typed in gets no hover tint.
    if (bEditing)
    {
        UIContext.FillRect(X, BoxY, Width, 48, Times(ZorvUI::Highlighter, 0.28f * Alpha));
        UIContext.FillRect(X, BoxY + 45, Width, 2, Times(BlueInk, 0.95f * Alpha));
    }
    else
    {
        if (IsWidgetHot(Id, X, BoxY, Width, 48))
        {
            UIContext.FillRect(X, BoxY, Width, 48, Times(Ink, 0.06f * Alpha));
        }
        UIContext.FillRect(X, BoxY + 45, Width, 2, Times(Ink, 0.6f * Alpha));
    }
    FString Text(Value);
    float TextAlpha = Alpha;
    // An empty field being edited shows no placeholder, only the cursor.
    if (Value.empty() && !bEditing)
    {
        Text = FString(Placeholder);
        TextAlpha = 0.4f * Alpha;
    }
    if (bEditing)
    {
        const double Real = FPlatformTime::Seconds();
        // The cursor shows for the first 0.55 s of each clock second and is hidden for the rest.
        if (Real - std::floor(Real) < 0.55)
        {
            Text += "_";
        }
    }
    // Fitted after the cursor is appended so that its width counts; 20 is the 10 unit margin on
    // both sides.
    const FString Fitted = UIContext.FitText(Text, 30, EZorvUIFont::Typewriter, Width - 20, 0);
    UIContext.DrawText(Fitted, X + 10, BoxY + 7, 30, Times(Ink, TextAlpha), EZorvUIFont::Typewriter, 0, 0, 0);
    // Covers the 48 high box alone; a click on the label above it does not hit the field.
    AddHitBoxVirtual(X, BoxY, Width, 48, Id);
}

void AZorvMenuHUD::DrawRubberStamp(FStringView SmallLine, FStringView BigLine, float CenterX, float Y, float TiltDeg, float Alpha)
{
    // Inside this method Ink is the faded stamp red and hides the palette's colour of that name.
    const FLinearColor Ink = Times(ZorvPalette::StampRed, 0.32f * Alpha);
    UIContext.SetRotation(TiltDeg, CenterX, Y);
    // The wider line sets the width, with 20 to spare on both sides: lines of 110 and 180 give
    // 220. Y is the vertical centre, the frame reaching 35 above and below.
    const float W = std::max(UIContext.MeasureText(SmallLine, 12, EZorvUIFont::Typewriter, 160),
                             UIContext.MeasureText(BigLine, 30, EZorvUIFont::CondensedExtraBold, 160)) +
                    40;
    UIContext.StrokeRoundedRect(CenterX - W / 2, Y - 35, W, 70, 8, 3, Ink);
    UIContext.StrokeRoundedRect(CenterX - W / 2 + 5, Y - 30, W - 10, 60, 5, 1.4f, Ink);
    UIContext.DrawText(SmallLine, CenterX, Y - 24, 12, Ink, EZorvUIFont::Typewriter, 160, 1, 0);
    UIContext.DrawText(BigLine, CenterX, Y - 10, 30, Ink, EZorvUIFont::CondensedExtraBold, 160, 1, 0);
    UIContext.ClearRotation();
}

void AZorvMenuHUD::DrawBackdropPanel(float X, float Y, float W, float H, float Alpha)
{
    const float S = UIContext.UIScale;
    if (FZorvUIContext::IsPaperTheme())
    {
        // The board is larger than the page area: 22 px at the sides and bottom, and 40 px above.
        UIContext.DrawClipboard((X - 22) / S, (Y - 40) / S, (W + 44) / S, (H + 62) / S, Alpha, 0);
        return;
    }
    const FLinearColor& N = ZorvPalette::Night;
    // Caps the faded value at 1 before applying the night colour's own opacity: 0.82 at Alpha 0.5
    // becomes 0.41 of N.A.
    auto Corner = [&](float A) { return N.CopyWithNewOpacity(std::min(A * Alpha, 1.0f) * N.A); };
    FillCornerGradient(X, Y, W, H, Corner(0.82f), Corner(0.7f), Corner(0.86f), Corner(0.76f));
    const FLinearColor Frame = Times(ZorvPalette::Cream, 0.16f * Alpha);
    FillRectThemed(X, Y, 1, H, Frame);
    FillRectThemed(X + W - 1, Y, 1, H, Frame);
    FillRectThemed(X, Y + H - 1, W, 1, Frame);
    // The top bar takes the place of a fourth frame line and grows with the canvas: 2 px up to
    // 1080 high, 4 px at 2160, and 2 px without a canvas.
    const float Bar = std::max(Canvas ? Canvas->ClipY / 540.0f : 2.0f, 2.0f);
    FillRectThemed(X, Y, W, Bar, Times(ZorvPalette::Amber, 0.9f * Alpha));
}
