// AZorvMenuHUD's front-end pages: the title, the shift board, the new-site form and the site
// drawer, with the frame that chooses between them each frame.

#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

#include "ZorvContent/Icons/ZorvTitleLogo.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Render/Canvas.h"
#include "ZorvContent/Icons/ZorvIconTexture.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvMenuUI.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/Site/ZorvSiteGen.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// A one-line toast card is 58 high with its line centred; each further line adds a pitch.
constexpr float ToastCardHeight = 58;
constexpr float ToastLinePitch = 1.25f; // x the text size
constexpr float ToastTextMargin = 40;   // each side of the lines, inside the card
// The smallest text size DrawToast shrinks to before it cuts lines instead.
constexpr float ToastMinSize = 15;

// Scales the colour's own opacity instead of replacing it, so a colour that is already translucent
// keeps its share during a fade.
FLinearColor Times(const FLinearColor& Colour, float Alpha)
{
    return Colour.CopyWithNewOpacity(Colour.A * Alpha);
}

float Clamp01(float V)
{
    return std::clamp(V, 0.f, 1.f);
}

// Fast start, soft landing: 0.5 gives 0.875. The input is clamped, so callers can pass elapsed
// time times a rate directly. A start that still lies ahead gives 0 and a finished one stays at 1.
float EaseOutCube(float V)
{
    const float K = 1.f - Clamp01(V);
    return 1.f - K * K * K;
}

constexpr const FLinearColor (&EarthColours)[4] = ZorvTitleLogo::Earth;
constexpr const FLinearColor& NightColour = ZorvTitleLogo::Night;
constexpr const FLinearColor& CreamColour = ZorvTitleLogo::Cream;
} // namespace

// Null when the HUD's owner is not a menu controller, so the result is tested before use.
AZorvMenuController* AZorvMenuHUD::GetMenuController() const
{
    return GetOwner<AZorvMenuController>();
}

// The board stays drawn and registered behind the form pages, so its rows need this separate
// answer. Without a menu controller it is true.
bool AZorvMenuHUD::MainMenuIdsTakeFocus() const
{
    const AZorvMenuController* Menu = GetMenuController();
    return !Menu || Menu->Page == EZorvMenuPage::Title || Menu->Page == EZorvMenuPage::Main;
}

void AZorvMenuHUD::NotifyHitBoxClick(FName BoxName)
{
    AHUD::NotifyHitBoxClick(BoxName);
    if (AZorvMenuController* Menu = GetMenuController())
    {
        Menu->HandleClick(BoxName.ToString());
    }
}

// Handles the step past the edge of the visible folders: it scrolls the drawer and moves the focus
// to the folder that comes into view. It returns false with nothing changed when the focus is not
// on a folder, when the next folder is already visible, or at either end of the list.
bool AZorvMenuHUD::ScrollFocusedList(int32 DY)
{
    AZorvMenuController* Menu = GetMenuController();
    if (!Menu || Menu->Page != EZorvMenuPage::Sites || Menu->Sites.empty())
    {
        return false;
    }
    const int32 Count = int32(Menu->Sites.size());
    int32 Focused = -1;
    for (int32 I = 0; I < Count && Focused < 0; ++I)
    {
        FString Slot;
        // The focus may sit on the folder itself ("S_") or on its shred button ("D_"); both stand
        // for the same row.
        if ((ZorvUI::ReadValueId(UIContext.FocusedId, "S_", Slot) || ZorvUI::ReadValueId(UIContext.FocusedId, "D_", Slot)) &&
            Str::EqualsIgnoreCase(Slot, Menu->Sites[I].Slot))
        {
            Focused = I;
        }
    }
    if (Focused < 0)
    {
        return false;
    }
    // Folders shown: every whole one between the first folder's top and the drawer's limit.
    const FBox2D Area = PageArea();
    // The 104 and 90 repeat DrawSitesDrawer's first folder top and lower limit. Changing them
    // there alone would make the focus scroll at the wrong row.
    const float Room = float(Area.Max.Y - Area.Min.Y) - 90 - 104;
    // Folders are 132 high at a pitch of 142, so N of them need 142 * N - 10 units. A room of 571
    // gives 581 / 142, which is 4 whole folders. At least one is assumed so that the scroll
    // arithmetic below still works on a very low page.
    const int32 Shown = std::max(1, int32((Room + 10) / 142));
    const int32 First = std::clamp(Menu->SitesScroll, 0, Count - 1);
    int32 Next = -1;
    if (DY > 0 && Focused >= First + Shown - 1 && Focused + 1 < Count)
    {
        Next = Focused + 1;
        // Puts the new folder in the last visible place: with 4 shown from index 0 and the focus
        // on 3, the next is 4 and the scroll becomes 1, showing 1 to 4.
        Menu->SitesScroll = Next - Shown + 1;
    }
    else if (DY < 0 && Focused <= First && Focused > 0)
    {
        Next = Focused - 1;
        Menu->SitesScroll = Next;
    }
    if (Next < 0)
    {
        return false;
    }
    // The focus lands on the folder even if it came from a shred button, whose counterpart in the
    // new row may not be drawn.
    UIContext.FocusedId = ZorvUI::MakeValueId("S_", Menu->Sites[Next].Slot);
    UIContext.bFocusVisible = true;
    return true;
}

// The rectangle shared by the form pages, to the right of the shift board and between the bars.
// With a content width of 1920 and bars of 103.6, the page is 1132.8 wide, starts at x = 643.2, y
// = 157.6 and is 764.7 high. On wider content the width stops at 1350 and the page is centred in
// its band. It depends on BarHeight, so that must be set first.
FBox2D AZorvMenuHUD::PageArea() const
{
    const float H = 1080.f, Wc = UIContext.ContentWidth();
    const float Pw = std::min(1.25f * H, 0.59f * Wc);
    const float X = 0.335f * Wc + (0.59f * Wc - Pw) / 2;
    const float Top = BarHeight + 0.05f * H;
    const float Height = H - 2 * BarHeight - 0.1f * H;
    return FBox2D(FVector2D(X, Top), FVector2D(X + Pw, Top + Height));
}

// Draws one frame from back to front: bars, logo, shade, shift board, page, footer, toast,
// telegraph card and focus ring. The timing comes from the controller's clocks, so fades are
// recomputed each frame and not stored here.
void AZorvMenuHUD::DrawMenu()
{
    AZorvMenuController* Menu = GetMenuController();
    if (!Menu)
    {
        return;
    }
    if (Menu->TitleClock < 0)
    {
        // The attract site is still being built: nothing of the menu shows yet.
        return;
    }
    const double Now = Menu->Now();
    // Comes before the rest because PageArea, the footer, the toast and the memo place themselves
    // by BarHeight. The bars close in over the first 1.5 s.
    BarHeight = DrawLetterbox(Clamp01(Menu->TitleClock / 1.5f));
    const float Aspect = MenuContentAspect(Menu->Page, FZorvUserSettings::Get().HudWidth);
    // Set before the page layout, which measures itself by ContentWidth.
    UIContext.SetContentAspect(Aspect);
    // Runs before the widgets ask whether they are hot, so a mouse move already counts in this
    // frame.
    MouseTakesFocusBack();
    const bool bLeft = Menu->TitleLeftAt >= 0;
    const float SinceLeft = Menu->TitleClock - Menu->TitleLeftAt;
    float LogoTime = Menu->TitleClock - 1.5f;
    if (bLeft && Menu->TitleLeftAt < AZorvMenuController::TitleSeconds)
    {
        // Leaving the title early makes the logo's clock run five times as fast instead of cutting
        // its animation off. Left at 2 s, a title clock of 3 s gives 1.5 + 4 * 1 = 5.5 s of logo
        // time.
        LogoTime += 4.f * std::max(SinceLeft, 0.f);
    }
    // Zero keeps the logo in the middle and one docks it at the top left. A rising IdleFade undoes
    // the docking, so the logo returns to the middle as the menu fades out.
    const float Dock = bLeft && SinceLeft >= 0 ? ZorvMenuUI::EaseInOutCubic(SinceLeft) * (1.f - Menu->IdleFade) : 0.f;
    if (Menu->Page != EZorvMenuPage::Locker)
    {
        DrawTitleWordmark(LogoTime, Dock);
    }
    // The menu fades in over half a second after the title is left and out again with IdleFade.
    const float PageAlpha = bLeft ? Clamp01(2.f * SinceLeft) * (1.f - Menu->IdleFade) : 0.f;
    if (PageAlpha <= 0.01f)
    {
        // Called on this early exit too, so FocusPage keeps up with page changes while nothing of
        // the menu is visible.
        UpdatePageFocus(*Menu);
        return;
    }
    // Every page switch eases its page in over 0.3 s.
    const float PageFade = PageFadeAlpha(Now - Menu->PageTime, PageAlpha);
    const bool bFormPage = Menu->Page == EZorvMenuPage::NewSite || Menu->Page == EZorvMenuPage::Sites || Menu->Page == EZorvMenuPage::Join ||
                           Menu->Page == EZorvMenuPage::Settings;
    if (bFormPage)
    {
        // The site darkens between the bars behind a form page.
        const float Left = -UIContext.ContentOffsetX / std::max(UIContext.UIScale, 0.01f);
        // Content may be narrower than the screen. Starting at minus the content offset, converted
        // to layout units, makes the shade reach both screen edges.
        UIContext.FillRect(Left, BarHeight, UIContext.ScreenWidth(), 1080.f - 2 * BarHeight, {0, 0, 0, 0.38f * PageFade});
    }
    const bool bOther = Menu->Page != EZorvMenuPage::Main;
    if (Menu->Page != EZorvMenuPage::Locker)
    {
        // Comes before the page so that the page covers it. Off the main page the board is drawn
        // with its own shade over it.
        DrawShiftBoard(*Menu, PageAlpha, bOther);
    }
    if (Menu->Page == EZorvMenuPage::Main && Menu->bShowHrMemo)
    {
        // The memo comes 1.2 s after the board starts its reveal and eases in over 0.5 s.
        DrawHrMemo(EaseOutCube(float(2.0 * (Now - Menu->WakeTime - 1.2))) * PageAlpha);
    }
    // Several pages switch the theme without putting it back, so it is saved once here for all of
    // them.
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    switch (Menu->Page)
    {
    case EZorvMenuPage::NewSite:
        DrawNewSiteForm(*Menu, PageFade);
        break;
    case EZorvMenuPage::Sites:
        DrawSitesDrawer(*Menu, PageFade);
        break;
    case EZorvMenuPage::Join:
        DrawJoinPage(PageFade);
        break;
    case EZorvMenuPage::Settings:
        DrawSettingsPage(PageFade);
        break;
    case EZorvMenuPage::Locker:
        DrawEmployeeFile(PageFade, Menu->LookEditor);
        break;
    default:
        break;
    }
    // The footer, toast and telegraph card start from the plain theme whichever page was drawn
    // before them.
    FZorvUIContext::SetPaperTheme(false);
    DrawFooter(PageAlpha);
    DrawToast(*Menu);
    DrawTelegraph(Now);
    FZorvUIContext::SetPaperTheme(bWasPaper);
    DrawKeepSlip();
    // Last, so the focus ring lies on top of everything drawn above.
    UpdatePageFocus(*Menu);
}

// Gives control back to the mouse once it has really moved from where it was when the focus was
// taken. Returns true if the focus was dropped. A negative coordinate on either side means there
// is nothing to compare, and the focus stays.
bool AZorvMenuHUD::MouseTakesFocusBack()
{
    FZorvUIContext& Ui = UIContext;
    if (!Ui.bFocusVisible || Ui.FocusMouseX < 0 || Ui.MouseX < 0)
    {
        return false;
    }
    // A hand resting on the mouse jitters by a pixel or two; more than 4 px is a move.
    const double S = std::max(Ui.UIScale, 0.01f);
    // Positions are in layout units, so the difference is scaled back to pixels. At a scale of 0.5
    // a move of 10 units is 5 pixels, and 25 is more than 16. A move of exactly 4 pixels does not
    // count.
    const double DX = (Ui.MouseX - Ui.FocusMouseX) * S, DY = (Ui.MouseY - Ui.FocusMouseY) * S;
    if (DX * DX + DY * DY <= 16.0)
    {
        return false;
    }
    Ui.FocusedId.clear();
    Ui.bFocusVisible = false;
    return true;
}

void AZorvMenuHUD::UpdatePageFocus(const AZorvMenuController& Menu)
{
    FZorvUIContext& Ui = UIContext;
    // Runs once per page change. With the focus hidden the new page is merely remembered, and no
    // widget is chosen.
    if (Menu.Page != FocusPage)
    {
        FocusPage = Menu.Page;
        if (Ui.bFocusVisible)
        {
            // The new page's first widget; the dimmed board's rows only on the title and main pages.
            const bool bBoard = Menu.Page == EZorvMenuPage::Title || Menu.Page == EZorvMenuPage::Main;
            // Cleared before the search, so a page without a suitable widget ends up with no focus
            // and not with an id from the previous page.
            Ui.FocusedId.clear();
            for (const FZorvFocusEntry& E : Ui.FocusList)
            {
                if (bBoard || !Str::StartsWith(E.Id, "M_", ESearchCase::IgnoreCase))
                {
                    Ui.FocusedId = E.Id;
                    break;
                }
            }
        }
    }
    if (!Ui.bFocusVisible || Ui.FocusedId.empty())
    {
        return;
    }
    const auto It = std::find_if(Ui.FocusList.begin(), Ui.FocusList.end(),
                                 [&Ui](const FZorvFocusEntry& E) { return Str::EqualsIgnoreCase(E.Id, Ui.FocusedId); });
    // The focused widget may not have been registered this frame, such as a shred button that is
    // no longer shown. No ring is drawn then, but the id is kept and the ring returns with the
    // widget.
    if (It == Ui.FocusList.end())
    {
        return;
    }
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(false);
    // The ring stands 6 units clear of the widget at the sides and 5 above and below; the amber
    // outline lies 2 further out than the blue one.
    const float X = float(It->Rect.Min.X) - 6, Y = float(It->Rect.Min.Y) - 5;
    const float W = float(It->Rect.Max.X - It->Rect.Min.X) + 12, H = float(It->Rect.Max.Y - It->Rect.Min.Y) + 10;
    Ui.StrokeRoundedRect(X - 2, Y - 2, W + 4, H + 4, 9, 3, Times(ZorvPalette::Amber, 0.95f));
    Ui.StrokeRoundedRect(X, Y, W, H, 7, 1.8f, Times(ZorvPalette::BlueInk, 0.9f));
    FZorvUIContext::SetPaperTheme(bWasPaper);
}

// The locker page ignores the player's HUD width and uses 16:9. Elsewhere 0 is passed on as 0, 1
// gives 2.4, and other values give 16:9.
float AZorvMenuHUD::MenuContentAspect(EZorvMenuPage Page, int32 HudWidth)
{
    if (Page == EZorvMenuPage::Locker)
    {
        return 16.f / 9.f;
    }
    return HudWidth == 0 ? 0.f : (HudWidth == 1 ? 2.4f : 1.7777778f);
}

// The rate of 10/3 per second completes the ease in 0.3 s; at 0.15 s the page already has 0.875 of
// the menu's alpha.
float AZorvMenuHUD::PageFadeAlpha(double SincePageShown, float MenuAlpha)
{
    return EaseOutCube(float(SincePageShown * 10.0 / 3.0)) * MenuAlpha;
}

// Both texts are centred vertically in the bottom bar, so they follow BarHeight as the bars close
// in. They start and end on the 7.5% margins.
void AZorvMenuHUD::DrawFooter(float Alpha)
{
    const float Size = 0.0155f * 1080.f;
    const float Y = 1080.f - BarHeight / 2 - 0.6f * Size;
    const float Wc = UIContext.ContentWidth();
    const FLinearColor Colour = Times(CreamColour, 0.42f * Alpha);
    UIContext.DrawText("REDIVARU ZARORARUZA DO.  \xC2\xB7  EVERY CLOD COUNTS", 0.075f * Wc, Y, Size, Colour, EZorvUIFont::CondensedMedium, 200);
    UIContext.DrawText(UZorvSessionSubsystem::GetVersionLine(), 0.925f * Wc, Y, Size, Colour, EZorvUIFont::CondensedMedium, 200, 2);
}

// Shown for as long as the session subsystem has a join label. The veil covers the whole screen,
// not just the content width. bCancellable changes the wording alone; no hit box is registered
// here.
void AZorvMenuHUD::DrawTelegraph(double Now, bool bCancellable)
{
    using namespace ZorvPalette;
    const UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions || Sessions->JoinLabel.empty())
    {
        return;
    }
    const float Scale = std::max(UIContext.UIScale, 0.01f);
    UIContext.FillRect(-UIContext.ContentOffsetX / Scale, 0, UIContext.ScreenWidth(), 1080, {0, 0, 0, 0.55f});
    const float X = (UIContext.ContentWidth() - 760) / 2;
    // The card turns about its centre (X + 380, 432), and what is written on it with it.
    DrawPaperCard(X, 327, 760, 210, 1, Manila, -0.6f);
    UIContext.DrawText("DAVOZEZU TELEGRAPH  \xC2\xB7  CREW TRANSFER", X + 34, 353, 14, Times(Ink, 0.7f), EZorvUIFont::Typewriter, 100);
    UIContext.FillRect(X + 34, 375, 692, 1.5f, Times(Ink, 0.5f));
    const int32 Dots = int32(std::floor(Now * 3.0)) % 4;
    // The dots are added before fitting, so a long label is shortened together with them to the
    // 692 units between the card's margins. The lower bound of zero keeps a negative clock from
    // turning into a huge string length.
    const FString Line = UIContext.FitText(Sessions->JoinLabel + FString(size_t(std::max(Dots, 0)), '.'), 34, EZorvUIFont::Typewriter, 692);
    UIContext.DrawText(Line, X + 34, 395, 34, Ink, EZorvUIFont::Typewriter);
    UIContext.DrawText(bCancellable ? "STOP.  ESC TO CANCEL.  STOP." : "STOP.", X + 34, 487, 15, Times(Ink, 0.6f), EZorvUIFont::Typewriter, 80);
    // The card's turn stays in force for the text drawn on it and has to be cleared here, or later
    // drawing would be tilted as well.
    FZorvUIContext::ClearRotation();
}

// Returns the bar's height in layout units, which DrawMenu keeps in BarHeight. T runs from 0, no
// bars, to 1, fully closed.
float AZorvMenuHUD::DrawLetterbox(float T)
{
    const float H = 1080.f, W = UIContext.ScreenWidth();
    // The bars leave a 2.2:1 picture but are at least 6% of the height. A screen 1920 wide gives
    // (1080 - 872.7) / 2 = 103.6; one 2520 wide would give a negative height and gets 64.8.
    const float Bar = ZorvMenuUI::EaseInOutCubic(T) * std::max((H - W / 2.2f) / 2.f, 0.06f * H);
    // Bars of half a pixel or less are skipped, though their height is still returned.
    if (Bar * UIContext.UIScale > 0.5f)
    {
        const float Left = -UIContext.ContentOffsetX / UIContext.UIScale;
        UIContext.FillRect(Left, 0, W, Bar, {0, 0, 0, 1});
        UIContext.FillRect(Left, H - Bar, W, Bar, {0, 0, 0, 1});
        UIContext.FillGradientRect(Left, Bar, W, 0.06f * H, {0, 0, 0, 0.35f}, {0, 0, 0, 0.35f}, {0, 0, 0, 0}, {0, 0, 0, 0});
        UIContext.FillGradientRect(Left, H - Bar - 0.06f * H, W, 0.06f * H, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.35f}, {0, 0, 0, 0.35f});
        // The scene behind the bars never shows: the renderer lights only the band between.
        if (UIContext.Canvas)
        {
            UIContext.Canvas->CoverRows(Bar * UIContext.UIScale, Bar * UIContext.UIScale);
        }
    }
    return Bar;
}

namespace
{
// A fraction in [0, 1) from the top 23 bits of a 32-bit number: the title's dust draws its
// numbers this way from fixed integer sequences, so it falls the same way every time.
float UnitOf(uint32 Bits)
{
    // The bits become the mantissa of a float whose exponent is that of 1.0, giving a value from 1
    // up to but not including 2, from which 1 is taken. 0x80000000 becomes 1.5 and so returns 0.5.
    return std::bit_cast<float>(0x3F800000u | (Bits >> 9)) - 1.0f;
}

// The reveal line is a 540th of the screen's height thick, and never thinner than two pixels.
float RevealLineThickness(float UIScale)
{
    // At a scale of 1 both terms are 2 units. At 0.5 the second becomes 4 units, which is 2 pixels
    // again.
    return std::max(1080.f / 540.f, 2.f / std::max(UIScale, 0.01f));
}

// The company's line under the title mark, faded in by K: centred on CentreX while the mark
// stands in the middle (D = 0), starting at StartX once it has docked (D = 1).
void DrawCompanyLine(const FZorvUIContext& Ui, float K, float D, float CentreX, float StartX, float Y)
{
    // Shrinks from about 24.7 units in the middle to 21 when docked.
    const float Size = (0.022857144f - 0.0034285712f * D) * 1080.f;
    const FString Company = "REDIVARU ZARORARUZA DO.  \xC2\xB7  SITE 7";
    const float Width = Ui.MeasureText(Company, Size, EZorvUIFont::CondensedSemiBold, 300);
    // Blends between two left edges, the one that centres the text and StartX. The text is
    // measured first because its width depends on the size just chosen.
    const float X = (CentreX - Width / 2) + (StartX - (CentreX - Width / 2)) * D;
    Ui.FillRoundedRect(X - 0.7f * Size + 2, Y - 0.32f * Size + 3, Width + 1.4f * Size, 1.62f * Size, 3, {0, 0, 0, 0.3f * K});
    Ui.FillRoundedRect(X - 0.7f * Size, Y - 0.32f * Size, Width + 1.4f * Size, 1.62f * Size, 3,
                       Times(NightColour, std::min(0.86f * K, 1.f)));
    Ui.DrawText(Company, X, Y, Size, Times(CreamColour, K), EZorvUIFont::CondensedSemiBold, 300);
}
} // namespace

// A is the logo's own time in seconds and D its docking from 0 to 1. The picture logo is tried
// first; the lettered word below is drawn only when that reports false. The whole animation is a
// function of A and D, with just the font measurement kept between frames.
void AZorvMenuHUD::DrawTitleWordmark(float A, float D)
{
    if (DrawTitleLogo(A, D))
    {
        return;
    }
    if (!Canvas)
    {
        return;
    }
    // The lettered wordmark, laid out once as one run so its letters keep their spacing and
    // kerning while each rises on its own.
    const float H = 1080.f, Wc = UIContext.ContentWidth();
    const float S = std::max(UIContext.UIScale, 0.01f);
    // The measurement is repeated only when the canvas height changes.
    if (WordmarkForHeight != Canvas->ClipY)
    {
        // The capital's ink, measured on a T 200 pixels high, sets the size and where the ink
        // sits in the line box; a font that lays nothing out falls back to typical proportions.
        WordmarkForHeight = Canvas->ClipY;
        FZorvGlyphRun T;
        // The layout must succeed before the first glyph is read; the order of the two conditions
        // ensures that.
        const bool bMeasured = ZorvFonts::LayoutGlyphs(ZorvFonts::MakeFontInfo(EZorvUIFont::AlfaSlab, 200), "T", 0, T) &&
                               T.Glyphs[0].Height > 0;
        const float InkPerSize = bMeasured ? T.Glyphs[0].Height / 200.f : 0.72f;
        // Chooses the font size so that the capitals' ink is 9% of the height. With the fallback
        // proportion 0.72, 97.2 units of ink need a size of 135.
        WordmarkSize = 0.09f * H / InkPerSize;
        WordmarkInkTop = bMeasured ? T.Glyphs[0].Y / 200.f : 0.23f;
    }
    const FString Word = "ZORVANE";
    const float Size = WordmarkSize;
    const float Scale = 1.f - 0.45f * D;
    const float Ink = 0.09f * H * Scale;
    // The run is laid out in pixels, so its width is divided by S below to get back to layout
    // units.
    const FZorvFontInfo Font = ZorvFonts::MakeFontInfo(EZorvUIFont::AlfaSlab, Size * Scale * S);
    FZorvGlyphRun Run;
    ZorvFonts::LayoutGlyphs(Font, Word, ZorvFonts::SpacingPixels(Font, 40), Run);
    const float WordW = Run.Width / S;
    // WordW / Scale is the width at full size, and 0.275 of it is half the docked width at 55%.
    // The docked word therefore starts at the 7.5% margin.
    const float CentreX = Wc / 2 + (0.075f * Wc + 0.275f * WordW / Scale - Wc / 2) * D;
    const float InkCentre = 0.4f * H + (std::max(BarHeight, 0.06f * H) + 0.075f * H + 0.275f * Ink - 0.4f * H) * D;
    const float Left = CentreX - WordW / 2;
    // Drawing starts at the top of the line box, so the blank part above the ink is subtracted to
    // put the ink itself on InkCentre.
    const float Top = InkCentre - Ink / 2 - WordmarkInkTop * Size * Scale;
    const float BarY = InkCentre + Ink / 2;
    const float Thick = RevealLineThickness(S);
    // The bar spreads from its centre over 0.9 s, quickly at first, to 0.35 of an ink height
    // beyond the word on both sides.
    const float Grow = 1.f - std::pow(1.f - Clamp01(A / 0.9f), 3.f);
    const float BarW = (WordW + 2 * 0.35f * Ink) * Grow;
    if (BarW > 0)
    {
        UIContext.FillRect(CentreX - BarW / 2, BarY, BarW, Thick, Times(CreamColour, 0.95f));
    }
    // Each letter comes up from under the bar; whatever of it is still below the bar is cut
    // away, shadows included, so the letters seem to rise out of it.
    ZorvFonts::FZorvGlyphDrawOptions Rise;
    Rise.ClipBottom = BarY * S;
    Rise.VerticalOffset = [A, Ink, S](int32 I) {
        return (1.f - ZorvMenuUI::EaseOutBezier((A - 0.55f - 0.07f * float(I)) * 1.25f)) * 1.15f * Ink * S;
    };
    // Rounds each copy's origin to a whole pixel after scaling.
    const auto At = [S](float X, float Y) { return FVector2D(std::floor(double(X) * S + 0.5), std::floor(double(Y) * S + 0.5)); };
    // Four copies a little lower and to each side give the letters their thickness.
    const float Shadow = 1.5f;
    for (const FVector2D Off : {FVector2D(0, 2), FVector2D(-1.5, 3), FVector2D(1.5, 3), FVector2D(0, 4)})
    {
        const FVector2D Origin = At(Left + float(Off.X) * Shadow, Top + float(Off.Y) * Shadow);
        ZorvFonts::DrawGlyphRun(Canvas, Run, Origin, Times(CreamColour, 0.95f), Rise);
    }
    ZorvFonts::DrawGlyphRun(Canvas, Run, At(Left, Top), CreamColour, Rise);
    // Once the word stands its tail takes on the ground: the letters from the fifth on are
    // laid over with four bands of earth, a quarter of the ink each, while the first three are
    // drawn once more in cream.
    const float Strata = Clamp01((A - 1.52f) / 0.45f);
    if (Strata > 0.f)
    {
        ZorvFonts::FZorvGlyphDrawOptions Head = Rise;
        // The filters select indices 0 to 2 here and 4 upwards below. The fourth letter, index 3,
        // is in neither group and keeps the plain cream already drawn.
        Head.Filter = [](int32 I) { return I < 3; };
        ZorvFonts::DrawGlyphRun(Canvas, Run, At(Left, Top), Times(CreamColour, Strata), Head);
        const float InkTop = InkCentre - Ink / 2;
        for (int32 Band = 0; Band < 4; ++Band)
        {
            ZorvFonts::FZorvGlyphDrawOptions Layer = Rise;
            Layer.Filter = [](int32 I) { return I >= 4; };
            // Each pass draws the same letters clipped to its own quarter: with 97.2 units of ink
            // the second band covers 24.3 to 48.6 below the ink's top. The lower clip may not pass
            // the bar's, or letters still rising would show beneath it.
            Layer.ClipTop = (InkTop + 0.25f * Ink * float(Band)) * S;
            Layer.ClipBottom = std::min((InkTop + 0.25f * Ink * float(Band + 1)) * S, Rise.ClipBottom);
            ZorvFonts::DrawGlyphRun(Canvas, Run, At(Left, Top), Times(EarthColours[Band], Strata), Layer);
        }
    }
    // Grit shaken loose as the letters come through the bar falls away below it.
    if (A > 0.7f && A < 2.3f && D < 0.01f)
    {
        const float E = A - 0.7f;
        // Starts at 0.5 and reaches zero after 1.6 s, just when the time window above closes, so
        // the grit does not vanish abruptly.
        const float GritAlpha = Clamp01(0.5f - 0.3125f * E);
        const float GritSize = (0.0035f + 0.00525f * E) * H;
        // The seed is reset each frame, so the same six numbers come up again and each piece's
        // place depends on E alone. No particle state has to be stored.
        uint32 Seed = 77;
        for (int32 I = 0; I < 6; ++I)
        {
            const uint32 Next = Seed * 473723277u - 183681627u;
            const int32 Colour = std::min(int32(std::floor(3.f * UnitOf(Next))), 2);
            const float X = ((UnitOf(Seed * 196314165u + 907633515u) + 1.f) * 0.08f + 0.15f * float(I)) * WordW + Left;
            // The distance has a term in E and one in E squared, so the pieces gather speed as
            // they fall.
            const float Fall = ((UnitOf(Seed * 3026498297u - 1653660526u) + 1.f) * 0.015f * H * E + 0.02f * H) * E;
            UIContext.FillRect(X - GritSize / 2, BarY + Fall - GritSize / 2, GritSize, GritSize, Times(EarthColours[Colour], GritAlpha));
            // Moves on only after the numbers of this piece have been drawn from the old seed.
            // Unsigned arithmetic wraps, which the sequence relies on.
            Seed = Next;
        }
    }
    // The company line follows the lettered wordmark from 4 s of logo time.
    if (A >= 4.0f)
    {
        // Fades in from 4.0 to 4.8 s and sits just below the bar.
        DrawCompanyLine(UIContext, Clamp01((A - 4.0f) * 1.25f), D, CentreX, Left + 0.04f * WordW, BarY + Thick + 0.03f * H);
    }
}

// Returns false when there is no picture or no canvas, which makes DrawTitleWordmark fall back to
// letters. On true the logo has had its turn for the frame, even if at this time nothing of it is
// visible yet.
bool AZorvMenuHUD::DrawTitleLogo(float A, float D)
{
    if (!bLogoTried)
    {
        // Set before loading, so a failed load is tried once and not repeated in every frame.
        bLogoTried = true;
        const UZorvIconTexture* Logo = Cast<UZorvIconTexture>(FAssetRegistry::Get().LoadObjectByPath(LogoPath));
        LogoTex = Logo ? Logo->Texture : nullptr;
    }
    if (!LogoTex || !Canvas)
    {
        return false;
    }
    const float H = 1080.f, Wc = UIContext.ContentWidth();
    const float S = std::max(UIContext.UIScale, 0.01f);
    // The logo's width is 40% of the content, counted up to 1920 units, with an upper bound tied
    // to the height. Content 1920 wide gives 768, and docking shrinks that to 422.4.
    const float G = std::min(0.4f * std::min(1.7777778f * H, Wc), 1.2540011f * H) * (1.f - 0.45f * D);
    const float M = 0.5741622f * G;
    // Blends the centre from the middle of the content to half a logo width right of the 7.5%
    // margin, so the docked logo's left edge sits on the margin.
    const float CentreX = Wc / 2 + (0.075f * Wc + G / 2 - Wc / 2) * D;
    const float U = CentreX - G / 2;
    const float RestTop = 0.38f * H - M / 2;
    const float Top = RestTop + (std::max(BarHeight, 0.06f * H) + 0.05f * H - RestTop) * D;
    // The line crosses the picture 93% of the way down; the last 7% appears once a slice has come
    // to rest.
    const float LineY = Top + 0.93f * M;

    // The reveal line grows to the right from just left of the logo and fades once the logo stands.
    const float LineW = 1.08f * G * (1.f - std::pow(1.f - Clamp01(1.25f * A), 3.f));
    // Holds until 1.43 s, when the last slice lands, then fades over 0.6 s. Docking fades it as
    // well.
    const float LineAlpha = 0.9f * (1.f - D) * (1.f - Clamp01((A - 1.43f) / 0.6f));
    if (LineW > 0)
    {
        UIContext.FillRect(U - 0.04f * G, LineY, LineW, RevealLineThickness(S), Times(CreamColour, LineAlpha));
    }

    // Three slices of the picture side by side, each rising a little after the one to its left.
    // While a slice moves only its part above the line shows: the tile stops at the line and
    // its texture range stops with it.
    constexpr float SliceU[4] = {0.132f, 0.423f, 0.595f, 0.868f};
    // The part of the picture's height that is used; together with SliceU it leaves out the
    // borders of the texture.
    constexpr float TopV = 0.055f, BottomV = 0.922f;
    FCanvasTileItem Tile;
    Tile.Texture = LogoTex;
    Tile.BlendMode = ECanvasBlendMode::Translucent;
    for (int32 I = 0; I < 3; ++I)
    {
        const float Placed = ZorvMenuUI::EaseOutBezier((A - 0.45f - 0.09f * float(I)) * 1.25f);
        const float SliceTop = Top + (1.f - Placed) * 1.02f * M;
        const float Lo = SliceTop;
        // A moving slice is cut at the line. One that has arrived is drawn in full, including the
        // part below the line.
        const float Hi = Placed < 1.f ? std::min(SliceTop + M, LineY) : SliceTop + M;
        // At the start a slice's top lies 1.02 heights down, below the line at 0.93, so the range
        // is empty and there is nothing to draw.
        if (!(Hi > Lo))
        {
            continue;
        }
        // The slices' outer edges span 0.868 - 0.132 = 0.736 of the texture, stretched over the
        // logo's width. The edge at 0.423 falls at 0.291 / 0.736 = 0.395 of that width.
        const float X0 = U + (SliceU[I] - 0.132f) / 0.736f * G;
        const float X1 = U + (SliceU[I + 1] - 0.132f) / 0.736f * G;
        Tile.X = X0 * S;
        Tile.Y = Lo * S;
        Tile.W = (X1 - X0) * S;
        Tile.H = (Hi - Lo) * S;
        Tile.U0 = SliceU[I];
        Tile.U1 = SliceU[I + 1];
        Tile.V0 = TopV + (Lo - SliceTop) / M * (BottomV - TopV);
        // The texture range shrinks in step with the tile's height, so the picture is cut off at
        // the line and not squeezed.
        Tile.V1 = TopV + (Hi - SliceTop) / M * (BottomV - TopV);
        Canvas->DrawTile(Tile);
    }

    // Dust thrown up from the line as the slices break through it, falling back onto it.
    if (A > 0.55f && A < 2.15f && D < 0.01f)
    {
        const float E = A - 0.55f;
        // Falls from 0.7 to zero over the 1.6 s of the window above.
        const float DustAlpha = Clamp01(0.7f - 0.4375f * E);
        // As with the grit, a fixed seed in every frame gives the same ten specks, placed by E
        // alone.
        uint32 Seed = 77;
        for (int32 J = 0; J < 10; ++J)
        {
            const uint32 Next = Seed * 2007447089u - 151045484u;
            const int32 Colour = std::min(int32(std::floor(4.f * UnitOf(Next))), 3);
            const float Size = (UnitOf(Seed * 473723277u - 183681627u) + 1.f) * 0.0032f * H;
            // A throw under gravity: upward speed times E, less 0.06 * H * E squared. The speeds
            // lie between 0.025 and 0.06 of the height per second, so specks land after about 0.42
            // to 1 s, and the lower bound of zero then keeps them on the line.
            const float Rise = std::max((UnitOf(Seed * 3026498297u - 1653660526u) * 0.035f * H + 0.025f * H) * E - 0.06f * H * E * E, 0.f);
            const float X = (UnitOf(Seed * 196314165u + 907633515u) * 0.06f + 0.05f + 0.09f * float(J)) * G + U;
            UIContext.FillRect(X - Size / 2, LineY - Rise - Size / 2, Size, Size, Times(EarthColours[Colour], DustAlpha));
            Seed = Next;
        }
    }

    if (A >= 3.2f)
    {
        // Fades in from 3.2 to 4.0 s, earlier than under the lettered word.
        DrawCompanyLine(UIContext, Clamp01((A - 3.2f) * 1.25f), D, CentreX, U + 0.04f * G, Top + M + 0.012f * H);
    }
    return true;
}

// Draws one row and returns the height it took, which the caller adds to its cursor. A disabled
// row is pale, struck through and registers no hit box.
float AZorvMenuHUD::DrawBoardRow(FStringView Label, const FString& Id, float X, float Y, bool bEnabled, const TArray<FString>& SubLines,
                                 float Alpha)
{
    using namespace ZorvPalette;
    // An empty first subline counts as none, so such a row stays 50 high and neither line is
    // drawn. Otherwise it takes 92.
    const float Pitch = SubLines.empty() || SubLines[0].empty() ? 50.f : 92.f;
    const bool bHot = bEnabled && IsWidgetHot(Id, X + 14, Y, 428, Pitch - 4);
    const float E = X + 30;
    const float LabelW = UIContext.MeasureText(Label, 34, EZorvUIFont::CondensedExtraBold, 50);
    if (bHot)
    {
        // Sized from the measured label and drawn before it, so the marker lies behind the
        // letters.
        DrawHighlighter(E + 40, Y + 9, LabelW + 12, 34 * 0.92f, Alpha);
    }
    // A tick box on the clipboard's list, ticked while the row is hot.
    UIContext.StrokeRoundedRect(E, Y + 12, 22, 22, 2, 1.8f, Times(Ink, (bEnabled ? 0.7f : 0.3f) * Alpha));
    if (bHot)
    {
        UIContext.DrawLine(E + 3, Y + 23, E + 9, Y + 31, 3.5f, Times(BlueInk, Alpha));
        UIContext.DrawLine(E + 9, Y + 31, E + 25, Y + 7, 3.5f, Times(BlueInk, Alpha));
    }
    UIContext.DrawText(Label, E + 44, Y + 6, 34, Times(Ink, (bEnabled ? 1.f : 0.3f) * Alpha), EZorvUIFont::CondensedExtraBold, 50);
    if (!bEnabled)
    {
        // Struck through: nothing to do there yet.
        UIContext.DrawLine(E + 40, Y + 27.08f, E + 48 + LabelW, Y + 23.04f, 2, Times(Ink, 0.45f * Alpha));
    }
    if (Pitch > 50.f)
    {
        UIContext.DrawText(UIContext.FitText(SubLines[0], 15, EZorvUIFont::Typewriter, 456 - 110), E + 46, Y + 46, 15, Times(Ink, 0.85f * Alpha),
                           EZorvUIFont::Typewriter);
        if (SubLines.size() > 1)
        {
            UIContext.DrawText(UIContext.FitText(SubLines[1], 13, EZorvUIFont::Typewriter, 456 - 110), E + 46, Y + 66, 13,
                               Times(Ink, 0.62f * Alpha), EZorvUIFont::Typewriter);
        }
    }
    // While a row is still less than half faded in it cannot be clicked, so a click during the
    // reveal does not hit something barely visible.
    if (bEnabled && Alpha > 0.5f)
    {
        AddHitBoxVirtual(X + 14, Y, 428, Pitch - 4, Id);
    }
    return Pitch;
}

// Draws the main menu as a paper sheet. WakeTime starts the reveal: the sheet fades in over 0.35 s
// and the rows follow one after another. bBehindPage adds a shade over the finished board.
void AZorvMenuHUD::DrawShiftBoard(const AZorvMenuController& Menu, float Alpha, bool bBehindPage)
{
    using namespace ZorvPalette;
    const double Since = Menu.Now() - Menu.WakeTime;
    const float B = Alpha * EaseOutCube(float(Since / 0.35));
    const float X = 0.06f * UIContext.ContentWidth();
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    DrawPaperCard(X, 452, 456, 506, B, Paper, -0.8f);
    DrawTapeStrips(X + 46, 454, 92, -12, B);
    DrawTapeStrips(X + 416, 456, 84, 9, B);
    // Sets the card's own turn for the text and rows, about its centre: 228 and 253 are half of
    // 456 and 506. It stays in force until ClearRotation below.
    UIContext.SetRotation(-0.8f, X + 228, 452 + 253);
    UIContext.DrawText("SHIFT BOARD", X + 28, 478, 15, Times(Ink, 0.7f * B), EZorvUIFont::Typewriter, 120);
    UIContext.DrawText("SITE 7  \xC2\xB7  v" + UZorvSessionSubsystem::GetGameVersion(), X + 428, 478, 15, Times(Ink, 0.55f * B), EZorvUIFont::Typewriter, 60, 2);
    UIContext.FillRect(X + 24, 502, 408, 1.6f, Times(Ink, 0.5f * B));
    struct FRow
    {
        const char* Label;
        const char* Id;
        bool bEnabled;
    };
    // CONTINUE and SITES need a saved site; the other rows are enabled regardless. CONTINUE must
    // stay first, because the loop gives the sublines to row 0.
    const FRow Rows[] = {{"CONTINUE", "M_Continue", Menu.bHasSites}, {"NEW SITE", "M_New", true},   {"SITES", "M_Sites", Menu.bHasSites},
                         {"JOIN", "M_Join", true},                   {"EMPLOYEE FILE", "M_File", true}, {"SETTINGS", "M_Settings", true},
                         {"QUIT", "M_Quit", true}};
    float Y = 514;
    int32 K = 0;
    for (const FRow& Row : Rows)
    {
        // Each row starts 0.05 s after the one above and fades in over 0.4 s: the first from 0.1
        // to 0.5 s, the seventh from 0.4 to 0.8 s.
        const float RowAlpha = B * EaseOutCube((float(Since) - 0.1f - 0.05f * K) * 2.5f);
        TArray<FString> Sub;
        if (K == 0)
        {
            if (Menu.bHasSites)
            {
                Sub = {Menu.NewestSite.DisplayName,
                       Menu.NewestSite.CardLine() + "  \xC2\xB7  " + Menu.NewestSite.RelativeTimeText()};
            }
            else
            {
                Sub = {"NO SITES ON FILE YET", "NEW SITE STARTS ONE"};
            }
        }
        // Behind another page the rows stay registered; the focus keys pass them by there.
        Y += DrawBoardRow(Row.Label, Row.Id, X, Y, Row.bEnabled, Sub, RowAlpha);
        ++K;
    }
    Y += 4;
    // K is now 7, so the field note continues the stagger as if it were an eighth row.
    const float NoteAlpha = B * EaseOutCube((float(Since) - 0.1f - 0.05f * K) * 2.5f);
    UIContext.FillRect(X + 24, Y, 408, 1, Times(Ink, 0.35f * NoteAlpha));
    const FString NoteLine = "[F8]  FIELD NOTE FOR THE DEV";
    if (IsWidgetHot("M_FieldNote", X + 14, Y, 428, 30))
    {
        DrawHighlighter(X + 26, Y + 4, UIContext.MeasureText(NoteLine, 16, EZorvUIFont::Typewriter, 60) + 8, 22, NoteAlpha);
    }
    UIContext.DrawText(NoteLine, X + 30, Y + 7, 16, Times(Ink, 0.8f * NoteAlpha), EZorvUIFont::Typewriter, 60);
    if (NoteAlpha > 0.5f)
    {
        AddHitBoxVirtual(X + 14, Y, 428, 30, "M_FieldNote");
    }
    // Cleared before the shade, which is drawn upright and larger than the sheet so that the
    // tilted corners lie under it.
    FZorvUIContext::ClearRotation();
    if (bBehindPage)
    {
        UIContext.FillRect(X - 10, 440, 480, 530, {0, 0, 0, 0.32f * B});
    }
    FZorvUIContext::SetPaperTheme(bWasPaper);
}

// Lays the form out with O as a cursor below the header; the office box and BACK are placed from
// the bottom of the paper instead. Choices are read from the controller, and the widgets carry
// "N_" ids for its click handling. The theme is left on paper for DrawMenu to reset.
void AZorvMenuHUD::DrawNewSiteForm(AZorvMenuController& Menu, float Alpha)
{
    using namespace ZorvPalette;
    const FBox2D Area = PageArea();
    FZorvUIContext::SetPaperTheme(true);
    const FBox2D Paper = UIContext.DrawClipboard(float(Area.Min.X), float(Area.Min.Y), float(Area.Max.X - Area.Min.X),
                                                 float(Area.Max.Y - Area.Min.Y), Alpha, 0);
    const float X = float(Paper.Min.X), Y = float(Paper.Min.Y), Wp = float(Paper.Max.X - Paper.Min.X), Hp = float(Paper.Max.Y - Paper.Min.Y);
    const float M = X + 34, L = Wp - 68;
    float O = DrawFormHeader("APPLICATION FOR A MINERAL LEASE", "FORM HX-1  \xC2\xB7  REV. 7", M, Y + 22, L, Alpha);
    UIContext.DrawText("Davozezu has a new lease. Name it, break ground, and the site saves itself as you work.", M, O - 4, 15,
                       Times(Ink, 0.8f * Alpha), EZorvUIFont::Typewriter);
    DrawFormField("1. NAME OF SITE", Menu.NewSiteName, "(NO NAME)", Menu.bEditingName, "N_Field", M, O + 26, 0.62f * L - 12, Alpha);
    DrawManilaButton("SUGGEST ANOTHER", "N_Reroll", M + 0.62f * L + 4, O + 48, 196, 44, Alpha, true);
    O += 110;
    const float E = 0.4f * L;
    DrawFormField("2. LEASE NO. (THE SAME NUMBER IS ALWAYS THE SAME GROUND)", Menu.LeaseNumberText, "RANDOM", Menu.bEditingLease, "N_Seed", M,
                  O, E, Alpha);
    DrawManilaButton("DRAW ANOTHER", "N_SeedRoll", M + E + 14, O + 22, 170, 44, Alpha, true);

    // Surveyor's notes: what the lease number will give, from the seed alone.
    const float Cx = M + E + 200, Cw = L - E - 200;
    // The lines are collected first because the card beneath them has to be drawn before them, and
    // its height depends on how many there are.
    TArray<TPair<FString, bool>> Lines; // text, marker line
    const int32 Seed = AZorvSiteTerrain::ParseSeedText(Menu.LeaseNumberText);
    // A parsed seed below 1 means there is no number to look up yet, so the card makes no claims
    // about the ground.
    if (Seed < 1)
    {
        Lines.push_back({"number drawn when you break ground", true});
    }
    else
    {
        // Every preset the lease number rolls: its label, then what it means in two lines at most.
        const int32 Traits = AZorvSiteTerrain::RollSiteTraits(Seed);
        for (int32 Index = 0; Index < ZorvSitePresets::Count(); ++Index)
        {
            // Bit number Index stands for the preset at that index: a value of 5 has bits 0 and 2
            // set and lists presets 0 and 2.
            if (!(Traits & (1 << Index)))
            {
                continue;
            }
            const FZorvSitePreset& Preset = ZorvSitePresets::At(Index);
            Lines.push_back({Str::ToLower(Preset.Label), true});
            // The width of Cw - 66 is what remains after the text's indent of 52 and a right
            // margin of 14.
            for (const FString& Wrapped : UIContext.WrapText(Preset.Blurb, 13, EZorvUIFont::Typewriter, Cw - 66, 2))
            {
                Lines.push_back({Wrapped, false});
            }
        }
        if (Lines.empty())
        {
            Lines.push_back({"ordinary ground. good honest dirt.", true});
        }
    }
    // Marker lines take 24 and typed ones 18, and the drawing loop must use the same steps. One
    // preset with a two-line blurb gives 42 + 24 + 36 = 102.
    float CardH = 34 + 8;
    for (const auto& Line : Lines)
    {
        CardH += Line.second ? 24 : 18;
    }
    DrawPaperCard(Cx, O - 4, Cw, CardH, Alpha, ZorvPalette::Paper, 1.2f);
    UIContext.FillRect(Cx + 30, O, 1.2f, CardH - 8, Times(StampRed, 0.35f * Alpha));
    UIContext.DrawText("SURVEYOR'S NOTES", Cx + 38, O + 5, 12, Times(Ink, 0.6f * Alpha), EZorvUIFont::Typewriter, 80);
    float LY = O + 28;
    for (const auto& Line : Lines)
    {
        const float Step = Line.second ? 24.f : 18.f;
        if (Line.second)
        {
            UIContext.DrawText(Line.first, Cx + 38, LY, 18, Times(BlueInk, Alpha), EZorvUIFont::Marker);
        }
        else
        {
            UIContext.DrawText(Line.first, Cx + 52, LY + 1, 13, Times(Ink, 0.85f * Alpha), EZorvUIFont::Typewriter);
        }
        UIContext.FillRect(Cx + 8, LY + Step - 2, Cw - 16, 1, FLinearColor(0.3419f, 0.4793f, 0.6724f, 0.8f * Alpha));
        LY += Step;
    }
    // Ends the note card's tilt, which its text and ruled lines share, so the rest of the form is
    // upright.
    FZorvUIContext::ClearRotation();

    UIContext.DrawText("3. CONDITIONS OF WORK", M, O + 84, 14, Times(Ink, 0.7f * Alpha), EZorvUIFont::Typewriter, 40);
    DrawCheckbox("RELAXED MODE", "No air limit, no rockfalls. Just digging.", "N_Relaxed", M + 4, O + 110, Menu.bRelaxedChoice, Alpha,
                 0.4f * L + 184);
    const float SlapW = UIContext.DrawText("SLAPSTICK:", M + 4, O + 151, 24, Times(Ink, Alpha), EZorvUIFont::CondensedExtraBold, 60);
    float SX = M + 4 + SlapW + 22;
    const char* Modes[] = {"FULL", "FRIENDLY", "OFF"};
    // Values above 2 are shown as OFF, which also keeps the index within the two three-entry
    // arrays.
    const int32 Chosen = std::min<int32>(Menu.SlapstickChoice, 2);
    for (int32 I = 0; I < 3; ++I)
    {
        const float LabelW = UIContext.MeasureText(Modes[I], 24, EZorvUIFont::CondensedExtraBold, 60);
        // The id's number is the mode's index, and comparing with Chosen leaves exactly one box
        // ticked.
        DrawCheckbox(Modes[I], "", Str::Printf("N_Slap%d", I), SX, O + 152, Chosen == I, Alpha, LabelW + 60);
        SX += 70 + LabelW;
    }
    const char* ModeLines[] = {"Carts, charges and buckets send coworkers flying.", "Coworkers only stagger. Your own blunders still count.",
                               "Nobody pushes anybody. Very professional."};
    UIContext.DrawText(ModeLines[Chosen], M + 4 + SlapW + 22, O + 152 + 32, 14, Times(Ink, 0.7f * Alpha), EZorvUIFont::Typewriter);
    // Starts below whichever reaches lower, the note card or the slapstick lines. Up to a card
    // height of 213 the second term decides, and beyond that the notice moves down with the card.
    const float NoticeY = std::max(O - 4 + CardH + 16, O + 151 + 74);
    UIContext.DrawText("NOTICE TO CREW: CO-OP IS ALWAYS ON", M, NoticeY, 14, Times(StampRed, 0.85f * Alpha), EZorvUIFont::Typewriter, 40);
    float HintY = NoticeY + 22;
    // Limited to 56% of the width and three lines; the office box starts at 62%, so the hint stays
    // to its left.
    for (const FString& Hint : UIContext.WrapText(UZorvSessionSubsystem::GetInviteHint(GetWorld()), 15, EZorvUIFont::Typewriter, 0.56f * L, 3))
    {
        UIContext.DrawText(Hint, M, HintY, 15, Times(Ink, 0.8f * Alpha), EZorvUIFont::Typewriter);
        HintY += 20;
    }

    // The office box.
    const float X0 = M + L - 0.38f * L, Y0 = Y + Hp - 174, BoxW = 0.38f * L;
    // Dashes of 8 with gaps of 6. The last one is shortened so that it does not stick out past the
    // corner.
    for (float D = 0; D < BoxW; D += 14)
    {
        UIContext.FillRect(X0 + D, Y0, std::min(8.f, BoxW - D), 1.5f, Times(Ink, 0.5f * Alpha));
        UIContext.FillRect(X0 + D, Y0 + 150, std::min(8.f, BoxW - D), 1.5f, Times(Ink, 0.5f * Alpha));
    }
    for (float D = 0; D < 150; D += 14)
    {
        UIContext.FillRect(X0, Y0 + D, 1.5f, std::min(8.f, 150 - D), Times(Ink, 0.5f * Alpha));
        UIContext.FillRect(X0 + BoxW, Y0 + D, 1.5f, std::min(8.f, 150 - D), Times(Ink, 0.5f * Alpha));
    }
    UIContext.DrawText("FOR OFFICE USE ONLY", X0 + 12, Y0 + 10, 12, Times(Ink, 0.6f * Alpha), EZorvUIFont::Typewriter, 100);
    const FString LeaseLine = Menu.LeaseNumberText.empty() ? FString("LEASE NO. ________") : "LEASE NO. " + Menu.LeaseNumberText;
    UIContext.DrawText(LeaseLine, X0 + BoxW - 12, Y0 + 10, 12, Times(Ink, 0.6f * Alpha), EZorvUIFont::Typewriter, 40, 2);
    DrawStampButton("BREAK GROUND", "N_Start", X0 + 24, Y0 + 40, BoxW - 48, 70, Alpha, true, -3);
    UIContext.DrawText("APPROVED BY: ____________", X0 + 12, Y0 + 124, 12, Times(Ink, 0.55f * Alpha), EZorvUIFont::Typewriter, 40);
    DrawManilaButton("BACK", "P_Back", M, Y + Hp - 74, 150, 50, Alpha, true);
}

// Draws the saved sites as folders from SitesScroll on, as many as fit whole. ScrollFocusedList
// repeats the spacing used here to know which folders are visible, so both must change together.
void AZorvMenuHUD::DrawSitesDrawer(AZorvMenuController& Menu, float Alpha)
{
    using namespace ZorvPalette;
    const FBox2D Area = PageArea();
    const float X = float(Area.Min.X), Y = float(Area.Min.Y), W = float(Area.Max.X - Area.Min.X), H = float(Area.Max.Y - Area.Min.Y);
    FZorvUIContext::SetPaperTheme(false);
    UIContext.FillRoundedRect(X + 6, Y + 10, W, H, 10, {0, 0, 0, 0.35f * Alpha});
    UIContext.FillRoundedRect(X, Y, W, H, 10, FLinearColor(0.1022f, 0.117f, 0.1384f, 0.96f * Alpha));
    UIContext.FillRoundedRect(X + 16, Y + 92, W - 32, H - 108, 6, FLinearColor(0.0482f, 0.0561f, 0.0685f, Alpha));
    UIContext.FillRoundedRect(X + 24, Y + 18, 360, 56, 5, FLinearColor(0.3968f, 0.4233f, 0.4564f, Alpha));
    UIContext.FillRoundedRect(X + 34, Y + 26, 340, 40, 2, Times(ZorvPalette::Paper, Alpha));
    UIContext.DrawText("SITE FILES", X + 204, Y + 27, 30, Times(Ink, Alpha), EZorvUIFont::Marker, 40, 1);
    const FString Header = Str::Printf("DRAWER 1  \xC2\xB7  %d ON FILE  \xC2\xB7  AUTOSAVED EVERY 3 MIN, AT SHIFT END AND ON QUIT",
                                       int32(Menu.Sites.size()));
    UIContext.DrawText(UIContext.FitText(Header, 14, EZorvUIFont::Typewriter, W - 430, 40), X + W - 26, Y + 40, 14,
                       Times(CreamColour, 0.75f * Alpha), EZorvUIFont::Typewriter, 40, 2);

    const float L = X + 30, Lw = W - 60;
    const float Limit = Y + H - 90;
    const int32 Count = int32(Menu.Sites.size());
    const TArray<FLinearColor> Stripes = {ZorvPalette::FromSrgb(0x5A4232), ZorvPalette::FromSrgb(0xA86446), ZorvPalette::FromSrgb(0xC9A877),
                                          ZorvPalette::FromSrgb(0x4E5058)};
    const FLinearColor Brown(0.5395f, 0.3968f, 0.1559f, 1);
    float T = Y + 104;
    // An empty list skips the clamp, whose upper bound would be -1, below its lower one. A folder
    // is drawn only if its full 132 units end above the limit, so none is cut off.
    for (int32 I = Count > 0 ? std::clamp(Menu.SitesScroll, 0, Count - 1) : 0; I < Count && T + 132 <= Limit; ++I, T += 142)
    {
        const FZorvSiteInfo& Site = Menu.Sites[I];
        const FString OpenId = ZorvUI::MakeValueId("S_", Site.Slot);
        const FString ShredId = ZorvUI::MakeValueId("D_", Site.Slot);
        // While the keyboard focus is visible the mouse position is ignored, so two folders cannot
        // be hot at once. A focused shred button keeps its folder hot, and with it the button
        // itself on show.
        const bool bHot = UIContext.bFocusVisible
                              ? (Str::EqualsIgnoreCase(UIContext.FocusedId, OpenId) || Str::EqualsIgnoreCase(UIContext.FocusedId, ShredId))
                              : UIContext.IsMouseOver(L, T, Lw, 132);
        // A hot folder is drawn 5 units higher, but the hover test and its hit box stay at T. If
        // they moved along, a mouse on the lower edge would make the folder flicker.
        const float Ft = bHot ? T - 5 : T;
        // The tab's place follows the index in the list, not on the page, so a folder keeps it
        // while scrolling.
        const float TabX = L + 18 + 28 * float(I % 3);
        // Long names widen the tab to at most half the folder, and the text is then fitted to what
        // is left.
        const float TabW = std::min(UIContext.MeasureText(Site.DisplayName, 20, EZorvUIFont::Marker) + 44, Lw / 2);
        UIContext.FillRoundedRect(TabX, Ft, TabW, 40, 6, Times(Brown, Alpha));
        UIContext.FillRoundedRect(TabX + 1.5f, Ft + 1.5f, TabW - 3, 37, 5, Times(Manila, Alpha));
        UIContext.DrawText(UIContext.FitText(Site.DisplayName, 20, EZorvUIFont::Marker, TabW - 24), TabX + 14, Ft + 5, 20, Times(Ink, Alpha),
                           EZorvUIFont::Marker);
        const float Body = Ft + 34;
        UIContext.FillRoundedRect(L + 2, Body + 4, Lw, 94, 3, {0, 0, 0, 0.25f * Alpha});
        UIContext.FillRoundedRect(L, Body, Lw, 94, 3, Times(Manila, Alpha));
        UIContext.FillRect(L, Body, Lw, 2, Times(Brown, Alpha));
        UIContext.FillRect(L + 15, Body + 6, 138, 82, FLinearColor(1, 1, 1, Alpha));
        if (const TSharedPtr<FRenderTexture> Thumb = Menu.GetThumbnail(Site.Slot))
        {
            UIContext.DrawTexture(Thumb, L + 20, Body + 11, 128, 72, FVector2D(0, 0), FVector2D(1, 1), Alpha);
        }
        else
        {
            for (int32 S = 0; S < 4; ++S)
            {
                // Stands in for a missing picture. The stripes are 19 high at a pitch of 18, so
                // they overlap by one unit and leave no seam.
                UIContext.FillRect(L + 20, Body + 11 + 18 * S, 128, 19, Times(Stripes[S], Alpha));
            }
        }
        const FLinearColor Steel(0.3968f, 0.4233f, 0.4564f, Alpha);
        UIContext.StrokeRoundedRect(L + 34, Body - 3, 16, 40, 8, 2, Steel);
        UIContext.StrokeRoundedRect(L + 38, Body + 3, 9, 26, 4.5f, 1.6f, Steel);
        // The text column starts at 176 and ends 170 short of the right edge, clear of the
        // "OPENED" line and the shred button's side.
        const float TextW = Lw - 346;
        UIContext.DrawText(UIContext.FitText(Site.CardLine(), 19, EZorvUIFont::Typewriter, TextW), L + 176, Ft + 46, 19, Times(Ink, Alpha),
                           EZorvUIFont::Typewriter);
        FString Crew = "CREW: ";
        if (Site.Crew.empty())
        {
            Crew += "-";
        }
        for (size_t C = 0; C < Site.Crew.size(); ++C)
        {
            Crew += (C ? ", " : "") + Str::ToUpper(Site.Crew[C]);
        }
        UIContext.DrawText(UIContext.FitText(Crew, 15, EZorvUIFont::Typewriter, TextW), L + 176, Ft + 72, 15, Times(Ink, 0.75f * Alpha),
                           EZorvUIFont::Typewriter);
        const FString Ground = Site.GroundLine();
        if (!Ground.empty())
        {
            // The word is swapped for display only, so that the card speaks of a lease number as
            // the new-site form does.
            UIContext.DrawText(UIContext.FitText(Str::Replace(Ground, "SEED", "LEASE NO.", ESearchCase::IgnoreCase), 15, EZorvUIFont::Typewriter,
                                                 TextW),
                               L + 176, Ft + 93, 15, Times(Ink, 0.65f * Alpha), EZorvUIFont::Typewriter);
        }
        UIContext.DrawText("OPENED " + Site.RelativeTimeText(), L + Lw - 20, Ft + 46, 14, Times(Ink, 0.6f * Alpha), EZorvUIFont::Typewriter,
                           40, 2);
        if (bHot)
        {
            UIContext.DrawText("open file", L + Lw - 56, Ft + 66, 22, Times(BlueInk, Alpha), EZorvUIFont::Marker, 0, 2);
            UIContext.DrawArrow(L + Lw - 48, Ft + 82, 26, Times(BlueInk, Alpha));
        }
        // Stops 150 short of the right edge, the side where the shred button is drawn.
        AddHitBoxVirtual(L, T, Lw - 150, 132, OpenId);
        // Shredding takes two clicks: the controller keeps the slot armed by the first. The armed
        // button stays visible even when the folder is no longer hot, so the pending question is
        // not hidden.
        const bool bArmed = Str::EqualsIgnoreCase(Menu.ShredArmedSlot, Site.Slot);
        if (bHot || bArmed)
        {
            const FString Label = bArmed ? "SHRED IT? CLICK AGAIN" : "SHRED";
            const float BW = UIContext.MeasureText(Label, 15, EZorvUIFont::Typewriter, 60) + 24;
            // Anchored on the right, so the longer armed caption extends the button to the left.
            const float BX = L + Lw - 20 - BW;
            const bool bButtonHot = IsWidgetHot(ShredId, BX, Ft + 88, BW, 26);
            if (bArmed || bButtonHot)
            {
                UIContext.FillRect(BX, Ft + 88, BW, 26, Times(StampRed, (bArmed ? 0.18f : 0.1f) * Alpha));
            }
            UIContext.DrawText(Label, BX + 12, Ft + 92, 15, (bArmed || bButtonHot) ? Times(StampRed, Alpha) : Times(Ink, 0.6f * Alpha),
                               EZorvUIFont::Typewriter, 60);
            AddHitBoxVirtual(BX, Ft + 88, BW, 26, ShredId, 1);
        }
    }
    if (Count > 4)
    {
        UIContext.DrawText("MORE FILES BELOW: SCROLL, OR ARROW KEYS", L, Y + H - 88, 13, Times(CreamColour, 0.6f * Alpha),
                           EZorvUIFont::Typewriter, 60);
    }
    // The empty-drawer card and the buttons are drawn in the paper theme, while the drawer around
    // them is not.
    FZorvUIContext::SetPaperTheme(true);
    if (Count == 0)
    {
        DrawPaperCard(L + 40, Y + 124, Lw - 80, 80, Alpha, ZorvPalette::Paper, -0.6f);
        UIContext.DrawText("This drawer is empty. NEW SITE files the first one, and it saves itself every few minutes.", L + 64, Y + 152, 16,
                           Times(Ink, Alpha), EZorvUIFont::Typewriter);
        FZorvUIContext::ClearRotation();
    }
    DrawManilaButton("BACK", "P_Back", L, Y + H - 70, 150, 50, Alpha, true);
    const UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (Sessions && UZorvSessionSubsystem::IsSteamOnline())
    {
        // While an invitation waits for a site the button shows as pressed into a stamp, with the
        // same id, so that the next click can cancel it.
        if (Sessions->bInviteWhenLobbyReady)
        {
            DrawStampButton("INVITING: PICK A SITE", "SI_Invite", L + 168, Y + H - 70, 330, 50, Alpha, true, 0);
            // The caption lies on the dark drawer, so the paper theme is switched off for it and
            // on again afterwards.
            FZorvUIContext::SetPaperTheme(false);
            UIContext.DrawText("Steam's invite window opens when the site is up. Click again to cancel.", L + 518, Y + H - 54, 15,
                               Times(CreamColour, 0.8f * Alpha), EZorvUIFont::Typewriter);
            FZorvUIContext::SetPaperTheme(true);
        }
        else
        {
            DrawManilaButton("INVITE STEAM FRIENDS", "SI_Invite", L + 168, Y + H - 70, 330, 50, Alpha, true);
        }
    }
}

// A clipboard page with a title, a single line and a BACK button. Everything is placed from the
// paper rectangle that DrawClipboard returns, and the paper theme stays on afterwards.
void AZorvMenuHUD::DrawClosedPage(FStringView Title, FStringView Line, float Alpha)
{
    using namespace ZorvPalette;
    const FBox2D Area = PageArea();
    FZorvUIContext::SetPaperTheme(true);
    const FBox2D Paper = UIContext.DrawClipboard(float(Area.Min.X), float(Area.Min.Y), float(Area.Max.X - Area.Min.X),
                                                 float(Area.Max.Y - Area.Min.Y), Alpha, 0);
    const float M = float(Paper.Min.X) + 34, L = float(Paper.Max.X - Paper.Min.X) - 68;
    const float O = DrawFormHeader(Title, "FORM HX-0", M, float(Paper.Min.Y) + 22, L, Alpha);
    UIContext.DrawText(Line, M, O + 10, 16, Times(Ink, 0.8f * Alpha), EZorvUIFont::Typewriter);
    DrawManilaButton("BACK", "P_Back", M, float(Paper.Max.Y) - 74, 150, 50, Alpha, true);
}

// Age is in seconds since the toast was set. At 0.1 s the result is 0.5, from 0.2 to 7.4 s it is
// 1, and at 7.7 s it is about 0.5 again. The negated comparison also turns a NaN age into zero,
// and a negative age is clamped to zero.
float AZorvMenuHUD::ToastAlpha(double Age)
{
    if (!(Age <= 8.0))
    {
        return 0.f;
    }
    // In over 0.2 s, out over the last 0.6 s of its 8.
    return Clamp01(float((8.0 - Age) * 1.6667)) * Clamp01(float(Age * 5.0));
}

float AZorvMenuHUD::ToastTop(float BarHeightV, float CardHeight)
{
    // Centred in the top bar when the bar has room for the card, else just above the bottom
    // bar, growing upwards.
    return BarHeightV >= 70 ? (BarHeightV - CardHeight) / 2 : 1002 - BarHeightV - (CardHeight - ToastCardHeight);
}

// Tells how many lines of a given size the card may hold. The threshold of 70 must equal the one
// in ToastTop, which puts the card over the scene below it. A bar of 103.6 leaves 33.6 spare, and
// at size 19 a further line needs 23.75, so two lines fit.
int32 AZorvMenuHUD::ToastLineRoom(float BarHeightV, float Size)
{
    if (BarHeightV < 70)
    {
        return 3;
    }
    // Inside the top bar, with at least 6 units of bar above and below the card.
    const float Spare = BarHeightV - 12 - ToastCardHeight;
    return 1 + std::max(int32(std::floor(Spare / (ToastLinePitch * Size))), 0);
}

void AZorvMenuHUD::DrawToast(const AZorvMenuController& Menu)
{
    using namespace ZorvPalette;
    if (Menu.Toast.empty())
    {
        return;
    }
    const float A = ToastAlpha(Menu.Now() - Menu.ToastTime);
    if (A <= 0)
    {
        return;
    }
    // A refusal names a peer's site and build, which can be long: the card never grows past
    // the footer's span, so the lines wrap, and shrink when the bar has no room for them.
    const float MaxText = 0.85f * UIContext.ContentWidth() - 2 * ToastTextMargin;
    // Tries whole sizes from 19 down to 15 and stops at the first whose wrapped lines fit. Smaller
    // text helps in two ways: more fits on a line, and the bar may have room for more lines.
    float Size = 19;
    TArray<FString> Lines;
    for (;; Size -= 1)
    {
        if (Size == 19 && UIContext.MeasureText(Menu.Toast, Size, EZorvUIFont::Typewriter) <= MaxText)
        {
            Lines = {Menu.Toast}; // one line, spaced as written
            break;
        }
        const int32 Room = ToastLineRoom(BarHeight, Size);
        const bool bLast = Size <= ToastMinSize;
        // Above the smallest size the text is wrapped with 0 as the limit and the lines are
        // counted afterwards. At the smallest size the room itself is the limit, and the loop ends
        // with whatever comes back, so it cannot run on.
        Lines = UIContext.WrapText(Menu.Toast, Size, EZorvUIFont::Typewriter, MaxText, bLast ? Room : 0);
        if (bLast || int32(Lines.size()) <= Room)
        {
            break;
        }
    }
    float Widest = 0;
    for (const FString& Line : Lines)
    {
        Widest = std::max(Widest, UIContext.MeasureText(Line, Size, EZorvUIFont::Typewriter));
    }
    const float Pitch = ToastLinePitch * Size;
    // Height is added only for lines after the first. Two lines at size 19 make the card 58 +
    // 23.75 = 81.75 high.
    const float Extra = Pitch * float(std::max<int32>(int32(Lines.size()) - 1, 0));
    const float W = Widest + 2 * ToastTextMargin;
    const float H = ToastCardHeight + Extra;
    const float X = (UIContext.ContentWidth() - W) / 2;
    const float Y = ToastTop(BarHeight, H);
    // The card turns about its centre, and the bar and the lines on it with it.
    DrawPaperCard(X, Y, W, H, A, Paper, -0.5f);
    UIContext.FillRect(X + 14, Y + 10, 4, H - 20, Times(StampRed, A));
    // H - Extra is the one-line height again, so the first line is centred 29 below the card's top
    // however many follow.
    float LineY = Y + (H - Extra) / 2 - 0.64f * Size;
    for (const FString& Line : Lines)
    {
        UIContext.DrawText(Line, X + ToastTextMargin, LineY, Size, Times(Ink, A), EZorvUIFont::Typewriter);
        LineY += Pitch;
    }
    FZorvUIContext::ClearRotation();
}

void AZorvMenuHUD::DrawHrMemo(float Alpha)
{
    using namespace ZorvPalette;
    // Until the memo begins to show, its buttons are not drawn either, so they cannot be clicked
    // ahead of it.
    if (Alpha <= 0.01f)
    {
        return;
    }
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    // Pinned at the bottom right, clear of the shift board.
    const float X = 0.925f * UIContext.ContentWidth() - 560, Y = 816 - BarHeight;
    // The right edge lies on the 92.5% margin and the lower one 54 units above the bottom bar.
    DrawPaperCard(X, Y, 560, 210, Alpha, Paper, 1.f);
    DrawTapeStrips(X + 280, Y + 2, 110, -3.f, Alpha);
    UIContext.SetRotation(1.f, X + 280, Y + 105);
    UIContext.DrawText("MEMO  \xC2\xB7  HUMAN RESOURCES", X + 28, Y + 26, 14, Times(StampRed, 0.85f * Alpha), EZorvUIFont::Typewriter, 80);
    UIContext.DrawText("YOUR EMPLOYEE FILE IS BLANK", X + 28, Y + 48, 30, Times(Ink, Alpha), EZorvUIFont::CondensedExtraBold, 40);
    UIContext.DrawText("Davozezu would like a face to go with the badge number.", X + 28, Y + 88, 16, Times(Ink, 0.8f * Alpha),
                       EZorvUIFont::Typewriter);
    // The buttons are drawn upright on the tilted memo. Their top, 952 - BarHeight, is 136 below
    // the memo's own.
    FZorvUIContext::ClearRotation();
    DrawStampButton("FILL IT IN", "FP_Open", X + 28, 952 - BarHeight, 210, 50, Alpha, true, 0);
    DrawManilaButton("LATER", "FP_Later", X + 256, 952 - BarHeight, 140, 50, Alpha, true);
    FZorvUIContext::SetPaperTheme(bWasPaper);
}
