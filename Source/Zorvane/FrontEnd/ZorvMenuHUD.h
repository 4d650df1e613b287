#pragma once
// AZorvMenuHUD: the front end's HUD. It draws the menu pages as paperwork pinned over the
// working site: cards, masking tape, forms with typed fields, tick boxes, rubber stamps and
// highlighter strokes, all through its own UI context.
//
// Positions are virtual units (1080 high) unless an operation says pixels; every operation
// takes the page's fade alpha and multiplies it into every colour. Hit boxes registered here
// are also the frame's focus list; while a video change waits for keep-or-revert only ids
// beginning with "VC_" register. Game thread only.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/HUD.h"
#include "Zorvane/FrontEnd/ZorvMenuPage.h"
#include "Zorvane/UI/ZorvUIContext.h"

class AZorvMenuController;
class FRenderTexture;
struct FZorvLookEditor;

class AZorvMenuHUD : public AHUD
{
    ZCLASS(AZorvMenuHUD, AHUD, Zorvane)
public:
    AZorvMenuHUD();

    /// Where anything is drawn, starts painting the title logo on a worker.
    void BeginPlay() override;
    /// The frame: begins the UI frame, draws the pages (DrawMenu), ends the frame.
    void DrawHUD() override;

    /// The UI context of every front-end page.
    FZorvUIContext UIContext;
    /// Hover values 0..1 by widget id (HoverFade).
    TMap<FString, float, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual> HoverValues;
    /// This HUD's frame time in seconds, clamped to 0..0.1 (0.016 on the first frame).
    float FrameSeconds = 0.016f;
    /// Frames this HUD has drawn.
    int32 DrawnFrames = 0;

    // --- Hot tests and hit boxes ---

    /// With keyboard or gamepad focus shown: whether Id is the focused id; else the mouse is in
    /// the rectangle, edges included.
    bool IsWidgetHot(const FString& Id, float X, float Y, float W, float H) const;
    /// The rectangle test on the mouse in pixels.
    bool IsMouseInRect(float X, float Y, float W, float H) const;
    /// Moves Id's hover value towards 1 (hovered) or 0 by 5.5556 x frame seconds; a full change
    /// takes 0.18 s. Returns the new value.
    float HoverFade(const FString& Id, bool bHovered);
    /// Registers a virtual rectangle (times the UI scale) through AddHitBox.
    void AddHitBoxVirtual(float X, float Y, float W, float H, const FString& Id, int32 Priority = 0);
    /// Registers a pixel rectangle as an engine hit box and a focus entry.
    void AddHitBox(float X, float Y, float W, float H, const FString& Id, int32 Priority);
    using AHUD::AddHitBox;
    /// The front end's focus step for the arrow keys and the d-pad.
    void MoveFocus(int32 DX, int32 DY);

    // --- Text and fills in pixels ---

    /// One line straight on the canvas in pixels; under the paper theme its colour is themed
    /// and the shadow dropped. Returns the drawn width in pixels.
    float DrawMenuText(FStringView Text, float X, float Y, float SizePx, const FLinearColor& Colour, int32 Spacing, EZorvUIFont Font,
                       float Shadow);
    float MeasureMenuText(FStringView Text, float SizePx, int32 Spacing, EZorvUIFont Font) const;
    void FillRectThemed(float X, float Y, float W, float H, const FLinearColor& Colour);
    void FillCornerGradient(float X, float Y, float W, float H, const FLinearColor& TopLeft, const FLinearColor& TopRight,
                            const FLinearColor& BottomLeft, const FLinearColor& BottomRight);

    // --- Paper widgets (virtual units) ---

    /// A card; a non-zero tilt turns it and what follows until the rotation is cleared.
    void DrawPaperCard(float X, float Y, float W, float H, float Alpha, const FLinearColor& Colour, float TiltDeg);
    /// A strip of masking tape Length long and 26 high, centred on (X, Y), turned by the tilt.
    void DrawTapeStrips(float X, float Y, float Length, float TiltDeg, float Alpha);
    /// A slightly skewed highlighter stroke behind the text it marks.
    void DrawHighlighter(float X, float Y, float W, float H, float Alpha);
    bool DrawManilaButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled);
    bool DrawStampButton(FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha, bool bEnabled,
                         float TiltDeg);
    bool DrawCheckbox(FStringView Label, FStringView Note, const FString& Id, float X, float Y, bool bChecked, float Alpha,
                      float HitWidth);
    /// Returns the y below the header (Y + 96).
    float DrawFormHeader(FStringView Title, FStringView FormCode, float X, float Y, float Width, float Alpha);
    void DrawFormField(FStringView Label, FStringView Value, FStringView Placeholder, bool bEditing, const FString& Id, float X, float Y,
                       float Width, float Alpha);
    void DrawRubberStamp(FStringView SmallLine, FStringView BigLine, float CenterX, float Y, float TiltDeg, float Alpha);
    /// A backdrop behind a page area, in pixels: a clipboard under the paper theme, else a dark
    /// gradient panel with an amber top bar.
    void DrawBackdropPanel(float X, float Y, float W, float H, float Alpha);

    // --- Front-end pages (drawn while the owner is the menu controller) ---

    /// Clicks on the front end's hit boxes go to the menu controller's click map.
    void NotifyHitBoxClick(FName BoxName) override;
    /// The menu controller that owns this HUD; null elsewhere (the UI demo, tests).
    AZorvMenuController* GetMenuController() const;
    /// Black bars framing a 2.2:1 picture, eased in by T (0..1). Returns the bar height.
    float DrawLetterbox(float T);
    /// The game's name assembling itself: A the logo time, D the dock amount (0 centre, 1 top left).
    /// The logo picture when there is one (DrawTitleLogo), else the lettered word: either rises
    /// out of a cream line, only what is above the line showing while it moves.
    void DrawTitleWordmark(float A, float D);
    /// The logo picture in three slices rising into place out of the reveal line, dust thrown
    /// up from the line, then the company line. False (nothing drawn) without a logo picture
    /// or a canvas; the picture is looked up once, on the first call.
    bool DrawTitleLogo(float A, float D);
    /// The logo picture; null when there is none (the lettered word stands in).
    TSharedPtr<FRenderTexture> LogoTex;
    /// Whether the logo picture was looked up already.
    bool bLogoTried = false;
    /// The logo picture's path.
    static constexpr const char* LogoPath = "/Game/Zorvane/UI/T_Logo_Zorvane.T_Logo_Zorvane";
    /// The lettered wordmark's size (virtual units) that makes a capital T's ink 0.09 of the
    /// screen's height, and how far below the line box's top that ink starts (a fraction of
    /// the size): measured on a T, again whenever the canvas height differs from WordmarkForHeight.
    float WordmarkSize = 0;
    float WordmarkInkTop = 0;
    float WordmarkForHeight = -1;
    void DrawShiftBoard(const AZorvMenuController& Menu, float Alpha, bool bBehindPage);
    /// One row of the shift board; returns the row pitch used.
    float DrawBoardRow(FStringView Label, const FString& Id, float X, float Y, bool bEnabled, const TArray<FString>& SubLines,
                       float Alpha);
    void DrawNewSiteForm(AZorvMenuController& Menu, float Alpha);
    void DrawSitesDrawer(AZorvMenuController& Menu, float Alpha);
    /// Pages that other parts of the game fill (join, settings, employee file): their frame
    /// and the way back.
    void DrawClosedPage(FStringView Title, FStringView Line, float Alpha);
    /// The JOIN page: the crew transfer request with the friends' and network's sites and the
    /// typed address (ZorvMenuHUDJoin.cpp).
    void DrawJoinPage(float Alpha);
    /// The friends' sites section at (X, Y) of width W; advances Y.
    void DrawSteamSites(float X, float& Y, float W, float Alpha);
    /// One site row at (X, Y), width W, with its hit box; Status and Word are the right-hand lines.
    void DrawSiteRow(const struct FZorvSiteListing& Site, const FString& Id, FStringView SecondLine, FStringView Status, FStringView Word,
                     bool bBlocked, float X, float Y, float W, float Alpha);
    /// Word followed by 0 to 3 dots, three steps a second.
    static FString SearchingText(FStringView Word, double Seconds);
    /// Rows each list shows: 3 friends' sites; 4 network sites, 2 when Steam is online.
    static int32 SteamRowCap() { return 3; }
    static int32 LanRowCap(bool bSteamOnline) { return bSteamOnline ? 2 : 4; }
    /// The right-hand first line of a friends' site row.
    static FString SteamRowStatus(const struct FZorvSiteListing& Site);
    /// The SETTINGS page: the preferences form on a clipboard, a FILED stamp and BACK.
    void DrawSettingsPage(float Alpha);
    /// The keep-settings slip over everything while a video change waits, below the letterbox
    /// bar; the focus shown moves onto the slip.
    void DrawKeepSlip();
    /// The status toast: a paper card in the top bar (or above the bottom bar when the bars
    /// are low) for 8 s after the controller's toast was set. A message too long for one line
    /// across 85 % of the content width wraps, and shrinks (down to size 15) until its lines
    /// fit the room the card has there: the top bar's height, or three lines above the bottom.
    void DrawToast(const AZorvMenuController& Menu);
    /// The toast's alpha Age seconds after it was set: in over 0.2 s, out over the last 0.6 s.
    static float ToastAlpha(double Age);
    /// The top of a toast card CardHeight high for a letterbox bar BarHeightV virtual units
    /// high: centred in the top bar, or standing 20 above the bottom bar.
    static float ToastTop(float BarHeightV, float CardHeight = 58);
    /// How many lines of text size Size the toast card may hold beside a bar BarHeightV high.
    static int32 ToastLineRoom(float BarHeightV, float Size);
    /// The company line and the version line between the bottom bar's edges.
    void DrawFooter(float Alpha);
    /// The crew-transfer telegraph over everything while a join is under way.
    /// The join telegraph; bCancellable says that Esc calls the join off.
    void DrawTelegraph(double Now, bool bCancellable = true);
    /// The content area's aspect on Page for the HudWidth setting (0: the whole width); the
    /// employee file always keeps to 16:9.
    static float MenuContentAspect(EZorvMenuPage Page, int32 HudWidth);
    /// Hides the keyboard focus once the mouse has moved more than 4 px from where it was when
    /// the focus last moved; true when it did.
    bool MouseTakesFocusBack();
    /// At the end of a frame: a page switch with focus shown puts it on the new page's first
    /// widget (the board's rows only on the title and main pages); then the focus ring.
    void UpdatePageFocus(const AZorvMenuController& Menu);
    /// A page's opacity SincePageShown seconds after it was switched to: eased in over 0.3 s.
    static float PageFadeAlpha(double SincePageShown, float MenuAlpha);
    void DrawHrMemo(float Alpha);
    /// The EMPLOYEE FILE (ZorvMenuHUDEmployeeFile.cpp): the character editor over Editor.
    void DrawEmployeeFile(float Alpha, FZorvLookEditor& Editor);
    /// The file's "F_" clicks on Editor; false for an id it does not take (F_Done, others).
    static bool HandleFileClick(const FString& Id, FZorvLookEditor& Editor);
    /// The badge whose vest colour the file shows: the last badge, else one from the name.
    static int32 FileBadgeFor(int32 LastBadge, const FString& Name);
    /// The page area in virtual units for the form pages.
    FBox2D PageArea() const;
    /// The letterbox bar height of this frame, virtual units.
    float BarHeight = 0;

    /// Masking tape, tape edges and folder brown (linear).
    static constexpr FLinearColor TapeColour{0.7913f, 0.7084f, 0.4564f, 1.0f};
    static constexpr FLinearColor TapeEdgeColour{0.5395f, 0.3968f, 0.1559f, 1.0f};

protected:
    /// Draws the pages between BeginFrame and EndFrame; the menu's pages override it.
    virtual void DrawMenu();
    /// Whether a video change waits for keep-or-revert (the video settings answer).
    virtual bool IsVideoKeepPending() const;
    /// Whether the main menu's "M_" ids take focus (on the title and main pages only; the
    /// front end's controller answers, and without one they always do).
    virtual bool MainMenuIdsTakeFocus() const;
    /// Scrolls a list whose focused row left the view; true when it did and moved the focus
    /// (the sites page answers; nothing else scrolls).
    virtual bool ScrollFocusedList(int32 DY);

private:
    double LastFrameRealTime = -1;
    /// The page the focus was last placed for.
    EZorvMenuPage FocusPage = EZorvMenuPage::Title;
};
