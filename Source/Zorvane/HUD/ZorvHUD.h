#pragma once
// AZorvHUD: the site map's HUD. Once a frame it draws the whole in-game interface through its
// UI context, immediately and without a retained widget tree, reading everything from the local
// pawn, the local player controller and the game state: the shade bands, the top bar (money,
// depths, clock, level), the hotbar with the status gauges, the crosshair, the focus prompts,
// name tags over the other workers, the crew board and the SYNCING line. Clicks on its hit
// boxes come back through NotifyHitBoxClick. It keeps no replicated state. Game thread only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/HUD.h"
#include "Zorvane/HUD/ZorvDailyReport.h"
#include "Zorvane/Player/ZorvScreenKeys.h"
#include "Zorvane/HUD/ZorvHUDRules.h"
#include "Zorvane/HUD/ZorvRadioPacer.h"
#include "Zorvane/UI/ZorvUIContext.h"

class AZorvCatalogPreview;
class AZorvCharacter;
class AZorvVehicle;
class AZorvGameState;
class AZorvPlayerController;
class APlayerState;
class FRenderTexture;
class UZorvContentRegistry;
class UZorvResourceDef;
class UZorvToolDef;
class UZorvWorkOrderDef;
struct FZorvWorkOrderState;

/// Per other worker: the tag's fade and when its line of sight is tested next.
struct FZorvNameTagState
{
    TWeakObjectPtr<AZorvCharacter> Character;
    float Alpha = 0.0f;
    bool bVisible = false;
    double NextTraceTime = 0.0;
};

/// One stat line of the held-item tag.
struct FZorvItemCardLine
{
    FString Caption;
    FString Value;
    /// 0..1 filled part of the pip row; -1: no pips.
    float Fraction = -1;
    FLinearColor Color;
    int32 Pips = 7;
};

struct FZorvItemInstance;

class AZorvHUD : public AHUD, public IZorvScreenKeys
{
    ZCLASS(AZorvHUD, AHUD, Zorvane)
public:
    AZorvHUD();

    void BeginPlay() override;
    void NotifyHitBoxClick(FName BoxName) override;
    void DrawHUD() override;
    /// The pause menu's focus keys, the terminal's next and previous keys, the report's keys.
    bool HandleScreenKey(const FKey& Key) override;

    FZorvUIContext UIContext;
    /// The daily site report with its survey textures, drawn in place of the panels while open.
    FZorvDailyReport ShiftReportPanel;
    /// Draws the report as a joined client sees it (no CLOCK IN, waiting for the host) on the
    /// host's own machine too; the report's state is left alone.
    bool ClientReportPreview = false;
    float UIScale = 1.0f;
    /// A pointer position in virtual units; while x is 0 or more it replaces the mouse.
    double PointerOverrideX = -1, PointerOverrideY = -1;
    /// Draw-time statistics of DrawHUD in the game thread's processor milliseconds, read by the
    /// self-tests.
    double DrawMsTotal = 0;
    double DrawMsMax = 0;
    int32 DrawCount = 0;

    /// Icon textures by key ("Shovel", "Res_Clay"); a failed load is kept as a null entry and
    /// never retried.
    TMap<FString, TSharedPtr<FRenderTexture>> IconCache;
    TSharedPtr<FRenderTexture> GenericIcon;
    bool bGenericIconLoaded = false;
    /// Every tool's icon was loaded in the first frame that had a content registry.
    bool bIconsPreloaded = false;

    TArray<FZorvNameTagState> NameTags;
    double LastNameTagTime = 0;
    /// Last seen container litres per hotbar slot, and when each last gained litres.
    float SlotFill[16] = {};
    double SlotFillTime[16] = {};
    /// Terminal purchases shown as the "SHOP PURCHASE" toast.
    ZorvHUD::FZorvPurchaseToast PurchaseToast;
    /// The stratum named on the top bar's YOU line: the half-metre depth step it was looked up
    /// for (-1 before any, so the first step is looked up too), so the registry is searched
    /// once per step.
    int32 StratumStep = -1;
    FString StratumName;
    /// Edges of the prompt stack drawn this frame; -1 when none.
    float PromptStackTop = -1;
    float PromptStackBottom = -1;
    /// The focus prompt's text as drawn this frame (empty when none was drawn).
    FString PromptShown;

    /// The radio caption's shown line (the only panel that paces itself).
    FZorvRadioPacer Radio;
    /// Records of the last drawn frame, read by the self-tests: whether the top bar was laid out,
    /// and the hotbar's slot count (0: not drawn) with its left edge and width in virtual units.
    bool bTopBarDrawn = false;
    int32 HotbarSlotsDrawn = 0;
    float HotbarLeft = -1;
    float HotbarWidth = 0;
    /// Records of this frame, read by the self-tests: the caption and the feed's bottom edge.
    bool bCaptionShown = false;
    FString CaptionMessage;
    float CaptionTop = -1;
    float CaptionBottom = -1;
    float FeedBottom = -1;
    /// Frames in which the handbook was drawn (the self-test resets and reads it).
    int32 HandbookFrames = 0;
    /// The first-shift tutorial's step (6 and above: done; -1 until first drawn) and when it
    /// last changed.
    int32 TutorialStep = -1;
    double TutorialStepTime = 0;
    /// The catalog terminal page: tabs, the rows of the selected tab (rebuilt every frame), the
    /// selected row and the tool it names (so a re-sort never moves the selection to another
    /// item), and the off-screen preview stage.
    TArray<FString> CatalogCategories;
    int32 CatalogCategory = 0;
    TArray<TWeakObjectPtr<UZorvToolDef>> CatalogRows;
    int32 CatalogSelection = 0;
    FName CatalogSelectedTool;
    TWeakObjectPtr<AZorvCatalogPreview> CatalogPreview;
    /// The page number of the journal's RADIO & NOTES page as last drawn (after the quest pages).
    int32 JournalRadioPage = 1;

    // --- Panels (virtual units; called from DrawHUD, public for the self-tests) ---

    /// Every panel of the frame in its order, between the frame's begin and end.
    void DrawPanels(AZorvCharacter* Pawn, AZorvGameState* GameState, AZorvPlayerController* Controller);
    void DrawShadeBands();
    /// The daily site report page; only the host's machine gets CLOCK IN.
    void DrawShiftReport(AZorvGameState& GameState, AZorvPlayerController* Controller);
    void DrawTopBar(const AZorvGameState& GameState, const AZorvCharacter* Pawn);
    void DrawPurchaseToast(float X, float Y);
    void DrawHotbar(AZorvCharacter& Pawn);
    void DrawStatusGauges(const AZorvCharacter& Pawn, float X, float Y);
    void DrawCrosshair(const AZorvCharacter& Pawn, bool bWantsCursor);
    void DrawFocusPrompts(const AZorvCharacter& Pawn, bool bWantsCursor);
    /// The prompt stack of one prompt text: lines grow upwards from 719.34.
    void DrawPromptLines(FStringView Prompt);
    void DrawNameTags();
    /// KNOCKED OVER with the get-up count, and the throw wind-up bar.
    void DrawEventPanels(const AZorvCharacter* Pawn);
    /// While the player drives: the machine, its speed, its load and how to drive it.
    void DrawVehiclePanel(const AZorvVehicle& Vehicle);
    /// The blackout fade and the air-low vignette; drawn under full-screen pages too.
    void DrawAirOverlay(const AZorvCharacter& Pawn);
    /// The luggage tag of the item in hand, in the lower right corner.
    void DrawHeldItemCard(const AZorvCharacter& Pawn);
    /// The builder's card while a build tool is in hand; false (nothing drawn) otherwise.
    bool DrawBuilderCard(const AZorvCharacter& Pawn);
    TArray<FZorvItemCardLine> ItemCardLines(const FZorvItemInstance& Item) const;
    /// The tag's width for its lines and prompt, within 460..620.
    float ItemCardWidth(const TArray<FZorvItemCardLine>& Lines, FStringView Prompt) const;
    void DrawCrewBoard(const AZorvPlayerController* Controller, const AZorvGameState& GameState, float X, float Y, float W);
    void DrawSyncingLine(double RealSeconds);
    /// The left column: act header, the lead order card, the shift target, two more orders.
    void DrawWorkOrderTracker(const AZorvGameState& GameState);
    /// The shift target card at Y, moving Y down by its height; nothing without a target.
    void DrawShiftTarget(const AZorvGameState& GameState, float X, float& Y, float W);
    /// The newest company messages as tags at the right edge, nine seconds each, four at most.
    void DrawEventToasts(const AZorvGameState& GameState);

    // --- Transient messages ---
    void DrawRadioCalls(const AZorvGameState& GameState, const AZorvPlayerController* Controller);
    void DrawNoteCard(const AZorvCharacter& Pawn);
    void DrawActCard(const AZorvGameState& GameState);
    void DrawCatalogToast(const AZorvGameState& GameState);
    /// The comedy director's new awards, for 14 s, unless the shift report shows them itself.
    void DrawPlaqueToast(const AZorvGameState& GameState);
    /// This player's newest messages as bubbles upwards from Bottom, at most MaxCount.
    void DrawMessageFeed(const AZorvCharacter& Pawn, float Bottom, int32 MaxCount);
    void DrawSiteSavedToast(const AZorvPlayerController& Controller);
    /// The pause menu's INVITE STEAM FRIENDS button, or the crew board's hint; only with Steam.
    void DrawInviteHint(const AZorvPlayerController& Controller);
    /// The numbered incident's report card, seven seconds after it arrived.
    void DrawIncidentCard(const AZorvGameState& GameState);
    /// Markers of the pawn's scan hits; nothing until the scanner reports hits.
    void DrawScanMarkers(const AZorvCharacter& Pawn);

    // --- Full-screen pages ---
    /// The journal's page JournalPage; paging past the last page closes it.
    void DrawJournal(AZorvPlayerController& Controller, const AZorvGameState& GameState);
    void DrawHandbook();
    void DrawPauseMenu(const AZorvPlayerController& Controller, const AZorvGameState* GameState);
    void DrawPauseSettings();
    /// Tests and advances the first-shift tutorial; draws its panel when bDrawPanel.
    void DrawTutorial(const AZorvCharacter& Pawn, const AZorvGameState& GameState, const AZorvPlayerController& Controller, bool bDrawPanel);
    /// The tutorial card of step Step (0..5) at alpha Alpha, top centre. A text too wide for
    /// its line shrinks, but not below 15; one that still does not fit wraps at size 18, and
    /// the card grows down by a prompt row for every further line.
    void DrawTutorialPanel(int32 Step, float Alpha);
    /// The condition that completes tutorial step Step.
    bool TutorialStepDone(int32 Step, const AZorvCharacter& Pawn, const AZorvPlayerController& Controller) const;
    void DrawCatalogTerminal(AZorvCharacter& Pawn, const AZorvGameState* GameState);
    /// Rebuilds the tabs and rows and keeps the selection on its tool.
    void BuildCatalogList(const UZorvContentRegistry* Registry, const AZorvGameState* GameState);
    TArray<FString> CatalogDetailLines(const UZorvToolDef& Tool, const FZorvItemInstance& Active, const AZorvGameState* GameState) const;
    /// Moves the catalog selection with wrap-around.
    void StepCatalogSelection(int32 Step);
    /// The pause menu's keyboard and gamepad focus; true when the key was used.
    bool HandleFocusKey(const FKey& Key);

    /// A tool's icon by its id (its object name without one); the generic icon when it has
    /// none; null for no tool (the kit then draws its placeholder).
    TSharedPtr<FRenderTexture> IconForTool(const UZorvToolDef* Tool);
    /// A resource's icon under "Res_<ResourceId>"; the generic icon when it has none.
    TSharedPtr<FRenderTexture> IconForResource(const UZorvResourceDef* Resource);

    /// The colour a resource is shown in: its pile colour brightened; brown without one.
    static FLinearColor ResourceColour(const UZorvResourceDef* Resource);
    /// The host's player state: the local one on the host, else the one the game state names.
    static const APlayerState* FindHostState(const AZorvGameState& GameState, const AZorvPlayerController* Controller);

private:
    double WorldSeconds() const;
    /// A world point seen from a camera, in the content's virtual units; false behind it.
    bool ProjectToContent(const FVector& CameraLocation, const FRotator& CameraRotation, float FieldOfViewDeg, const FVector& Point,
                          FVector2D& Out) const;
    TSharedPtr<FRenderTexture> IconForKey(const FString& Key);
};

namespace ZorvHUD
{
/// The HUD's owning player controller when it is an AZorvPlayerController.
AZorvPlayerController* GetZorvController(const AHUD* Hud);
/// Spoil-sack capacity in litres for the gauge; 0 (no sack gauge) without a sack.
float SackCapacityLitres(const AZorvCharacter& Pawn);

/// The luggage tag's outline at an inset: cut corners at the string end, round at the far end.
TArray<FVector2D> ItemTagOutline(float X, float Y, float W, float H, float Inset);
/// The prompt for using an item stack ("[LMB] Dig"); empty for nothing.
FString ToolPromptFor(const FZorvItemInstance& Item);
/// The prompt for a container aimed at a pile of PileResource: tip out what else it holds,
/// vacuum with its clod count, or pour when full; empty when Item is not a container.
FString PileContainerPrompt(const FZorvItemInstance& Item, const UZorvResourceDef& PileResource);

/// An order's pip row: how many pips and how far they are filled.
struct FZorvOrderPips
{
    int32 Count = 10;
    float Filled = 0;
};
FZorvOrderPips OrderPips(const FZorvWorkOrderState& Order);
/// The progress text of an active order; empty without a definition.
FString WorkOrderProgressText(const FZorvWorkOrderState& Order);
/// Side job, odd job or work order: the kind's colour and label.
FLinearColor OrderKindColour(const UZorvWorkOrderDef& Def);
FString OrderKindLabel(const UZorvWorkOrderDef& Def);
/// The shift's last call: not over, and no more than 1/24 of it left.
bool IsLastCall(float SecondsRemaining, float ShiftLengthSeconds);
/// The paper card of the lead order with its kind stripe, label, reward and tape.
void DrawOrderCard(const FZorvUIContext& Ui, float X, float Y, float W, float H, const FLinearColor& KindColour, FStringView Label,
                   FStringView Reward);
} // namespace ZorvHUD
