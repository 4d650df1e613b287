/*
 * Draws the player's HUD each frame in virtual units, 1080 to the screen's height, through one
 * shared UIContext. DrawHUD opens the frame, clears what the last one recorded, lets DrawPanels
 * choose and layer the panels from the pawn, game state and controller, then adds the video slip,
 * the syncing line and the focus ring before it closes the frame. Some panels leave their position
 * behind for later ones: the prompts set PromptStackTop, which the material line and the message
 * feed read, so their order matters. Icons, the stratum name, slot fills and name tag fades are
 * kept between frames.
 */
#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/HUD/ZorvBotPanel.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvTools.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/UI/ZorvMoneyText.h"
#include "Zorvane/HUD/ZorvHUDListOrder.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/UI/ZorvUIDrawState.h"
#include "ZorvContent/Icons/ZorvIconTexture.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZCLASS_IMPL(AZorvHUD)

// The site game modes, floors below, draw with this HUD.
static const bool GZorvHUDHandedIn = (TZorvHandedClass<FZorvSiteHUDSlot>::Set(&AZorvHUD::StaticClass), true);

namespace
{
using namespace ZorvPalette;
using namespace ZorvHUDText;

// Night at this alpha keeps even the faintest top bar line (Cream 60 %) at 4.5 : 1 or better
// against its plate when the plate stands on a white wall.
constexpr float TopBarPlateAlpha = 0.85f;

// A secondary line of the top bar, right-aligned at Right on its own dark plate: the lines
// are small and faint by design, and over the office's bright walls they vanished.
float DrawPlatedLine(FZorvUIContext& Ui, const FString& Text, float Right, float Y, float Size, const FLinearColor& Colour, int32 Spacing)
{
    // The width is measured first because the plate has to be painted before the text that lies on
    // it. At size 14 the plate reaches 7 units past the text on both sides and is 18.2 high.
    const float W = Ui.MeasureText(Text, Size, Semi, Spacing);
    const float PadX = 0.5f * Size;
    Ui.FillRoundedRect(Right - W - PadX, Y - 0.02f * Size, W + 2 * PadX, 1.3f * Size, 0.25f * Size, Times(Night, TopBarPlateAlpha));
    return Ui.DrawText(Text, Right, Y, Size, Colour, Semi, Spacing, 2, 0.8f);
}
} // namespace

AZorvHUD::AZorvHUD() = default;

// Falls back to 0 when there is no world, so callers can use the time without a check.
double AZorvHUD::WorldSeconds() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

// Fills a fresh view from the game state each frame and hands it to the report panel. The view
// holds pointers into GameState, so it must not outlive this call.
void AZorvHUD::DrawShiftReport(AZorvGameState& GameState, AZorvPlayerController* Controller)
{
    const UWorld* World = GetWorld();
    FZorvDailyReportView View;
    View.Report = &GameState.LastShiftReport;
    View.Lines = &GameState.ShiftSummary;
    View.SiteName = GameState.SiteName;
    View.ReportTime = GameState.ShiftSummaryAt;
    View.WorldTime = WorldSeconds();
    View.RealTime = World ? World->GetRealTimeSeconds() : 0.0;
    // Only the host's own local player counts as host here; ClientReportPreview makes the host see
    // the report as a client does.
    View.bHost = Controller->IsLocalController() && Controller->HasAuthority() && !ClientReportPreview;
    View.Winner = GameState.LastShiftReport.EmployeeOfShift;
    // Without a director the report is still drawn; the awards and record days then keep the
    // view's defaults.
    if (const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this))
    {
        FZorvDailyReport::TakeAwards(View, GameState.LastShiftReport.Day, Director->Awards, Director->AwardsShift);
        View.RecordDays = Director->RecordDays;
    }
    View.WorldContext = &GameState;
    // Section 6: the first active order that has its definition.
    for (const FZorvWorkOrderState& Order : GameState.ActiveOrders)
    {
        if (const UZorvWorkOrderDef* Def = Order.Def.Get())
        {
            View.bHasOrder = true;
            View.OrderTitle = Def->Title.ToString();
            View.OrderRewardCents = Def->RewardCents;
            View.OrderProgress = ZorvHUD::WorkOrderProgressText(Order);
            const ZorvHUD::FZorvOrderPips Pips = ZorvHUD::OrderPips(Order);
            View.OrderStamps = Pips.Count;
            View.OrderStamped = Pips.Filled;
            break;
        }
    }
    // Section 4: each new item's icon, by the tool whose name it is.
    const UZorvContentRegistry* Registry = GameState.GetRegistry();
    // Names are compared without regard to case, and the first tool that matches gives the icon.
    for (const FString& Unlock : GameState.LastShiftReport.NewUnlocks)
    {
        TSharedPtr<FRenderTexture> Icon;
        if (Registry)
        {
            for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
            {
                if (Tool && Str::EqualsIgnoreCase(Tool->DisplayName.ToString(), Unlock))
                {
                    Icon = IconForTool(Tool.Get());
                    break;
                }
            }
        }
        // Pushed even when no tool matched, so UnlockIcons[i] stays the icon of NewUnlocks[i].
        View.UnlockIcons.push_back(Icon);
    }
    if (ShiftReportPanel.Draw(UIContext, View))
    {
        // The LOGGED. stamp lands once per report, heard where this player stands.
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            // With no pawn the sound is placed at the world origin.
            const APawn* Pawn = Controller->GetPawn();
            FX->PlaySfx(EZorvSfx::Place, Pawn ? Pawn->GetActorLocation() : FVector::ZeroVector, 0.9f);
        }
    }
}

void AZorvHUD::BeginPlay()
{
    AHUD::BeginPlay();
    // The first frame takes every tool icon (below); their pictures are painted on the workers
    // while the rest of the level begins play, where anything is drawn at all.
    if (!ProcessDrawsNothing())
    {
        UZorvIconTexture::PaintToolIconsAhead();
    }
}

// Runs the whole HUD frame. The resets have to come before DrawPanels, since panels that do not
// draw this frame leave these fields untouched and a later reader would otherwise see last frame's
// values.
void AZorvHUD::DrawHUD()
{
    AHUD::DrawHUD();
    // Thumbnail frames must stay free of HUD. Returning here also leaves them out of the draw time
    // counters at the end.
    if (!Canvas || ZorvSiteThumbnail::IsThumbnailCaptureFrame())
    {
        return;
    }
    // The HUD's own cost: the game thread's processor time, which a busy machine does not inflate.
    const double Start = FPlatformTime::ThreadSeconds();
    UIContext.BeginFrame(this, Canvas);
    UIScale = UIContext.UIScale;
    // -1 stands for "no prompt this frame"; real positions are tested with >= 0.
    PromptStackTop = PromptStackBottom = -1;
    CaptionTop = CaptionBottom = FeedBottom = -1;
    bTopBarDrawn = false;
    HotbarSlotsDrawn = 0;
    HotbarLeft = -1;
    HotbarWidth = 0;
    bCaptionShown = false;
    CaptionMessage.clear();
    PromptShown.clear();
    // A negative PointerOverrideX means no override. The position is replaced before any panel is
    // drawn, so all hover tests of the frame see the same pointer.
    if (PointerOverrideX >= 0)
    {
        UIContext.MouseX = PointerOverrideX;
        UIContext.MouseY = PointerOverrideY;
    }
    // The player's HUD width: the whole canvas, 21:9 or 16:9.
    const int32 HudWidth = FZorvUserSettings::Get().HudWidth;
    // 0 sets no fixed shape, 1 gives 2.4 : 1 and any other value 16 : 9. It is set before the
    // panels because they lay themselves out from ContentWidth().
    UIContext.SetContentAspect(HudWidth == 0 ? 0.0f : (HudWidth == 1 ? 2.4f : 1.7777778f));

    UWorld* World = GetWorld();
    // The registry is looked up only until the icons are in. While it is absent or its tool list
    // is still empty, bIconsPreloaded stays false and the next frame tries again.
    if (const UZorvContentRegistry* Registry = bIconsPreloaded ? nullptr : UZorvContentRegistry::Get(this); Registry && !Registry->Tools.empty())
    {
        // Icons load synchronously on a miss: take them all in one frame at the start of play.
        bIconsPreloaded = true;
        for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
        {
            IconForTool(Tool.Get());
        }
    }
    AZorvPlayerController* Controller = ZorvHUD::GetZorvController(this);
    // When the owning pawn is not an AZorvCharacter, such as a vehicle, the cast gives null and
    // DrawPanels leaves out the panels that need a character.
    DrawPanels(Cast<AZorvCharacter>(GetOwningPawn()), World ? World->GetGameState<AZorvGameState>() : nullptr, Controller);
    // An applied video mode waits to be kept: only the slip over everything takes clicks and focus.
    if (FZorvVideoSettings::Get().IsKeepPending())
    {
        UIContext.ModalPrefix = "VC_";
        ZorvSettingsForm::DrawKeepSlip(
            UIContext, 70, [this](const FString& Id, float X, float Y, float W, float H) { UIContext.AddHitBox(X, Y, W, H, Id); },
            [this](const FString& Id, float X, float Y, float W, float H) { return UIContext.IsHovered(Id, X, Y, W, H); });
        // Focus left on a control outside the slip moves to its KEEP button; focus already on a
        // VC_ control stays where the player put it.
        if (UIContext.bFocusVisible && !Str::StartsWith(UIContext.FocusedId, "VC_", ESearchCase::IgnoreCase))
        {
            UIContext.FocusedId = "VC_Keep";
        }
    }
    else
    {
        UIContext.ModalPrefix.clear();
    }
    // Over everything, after the slip has registered its buttons: the ring then finds KEEP in
    // this frame's focus list.
    DrawSyncingLine(World ? World->GetRealTimeSeconds() : 0.0);
    // Keyboard focus lives only while the pause menu is open. Clearing it otherwise keeps an old
    // control from being focused when the menu opens again.
    if (Controller && Controller->bPauseMenuOpen)
    {
        UIContext.DrawFocusRing();
    }
    else
    {
        UIContext.FocusedId.clear();
        UIContext.bFocusVisible = false;
    }
    UIContext.EndFrame();

    const double Ms = (FPlatformTime::ThreadSeconds() - Start) * 1000.0;
    // DrawMsTotal / DrawCount is the mean cost of a frame, DrawMsMax the worst one.
    DrawMsTotal += Ms;
    DrawMsMax = std::max(DrawMsMax, Ms);
    ++DrawCount;
}

// Picks what to show and in which order; a panel drawn later lies over the earlier ones. Any of
// the three arguments may be null, and each panel is drawn only when what it needs is there.
void AZorvHUD::DrawPanels(AZorvCharacter* Pawn, AZorvGameState* GameState, AZorvPlayerController* Controller)
{
    const double Now = WorldSeconds();

    // The toast hears of an open terminal before it is given this frame's purchase total. Both
    // calls run even when a page hides the toast itself, so its record does not fall behind.
    if (GameState && Controller && Controller->OpenTerminalActor.IsValid())
    {
        PurchaseToast.NoteTerminalOpen(Now);
    }
    if (GameState && Controller)
    {
        PurchaseToast.NoteReportedTotal(Controller->ShopPurchasedCents, Now);
    }
    const bool bTerminal = Controller && Controller->OpenTerminalActor.IsValid();
    // A page is the pause menu, the terminal, the journal or the shift report. It replaces the
    // panels of normal play; the handbook, crew board and bot panel are not pages and leave those
    // panels up.
    const bool bPage = (Controller && (Controller->bPauseMenuOpen || bTerminal || Controller->bJournalOpen)) ||
                       (GameState && GameState->bShiftReportOpen);
    const bool bWantsCursor = Controller && Controller->WantsMouseCursor();

    if (!bPage)
    {
        DrawShadeBands();
        if (GameState)
        {
            DrawWorkOrderTracker(*GameState);
            DrawTopBar(*GameState, Pawn);
            DrawEventToasts(*GameState);
        }
        if (Pawn)
        {
            DrawScanMarkers(*Pawn);
            DrawNameTags();
            DrawCrosshair(*Pawn, bWantsCursor);
            DrawHotbar(*Pawn);
            DrawHeldItemCard(*Pawn);
            DrawFocusPrompts(*Pawn, bWantsCursor || (Controller && Controller->bJournalOpen));
        }
        if (const AZorvVehicle* Vehicle = Cast<AZorvVehicle>(GetOwningPawn()))
        {
            DrawVehiclePanel(*Vehicle);
        }
        DrawEventPanels(Pawn);
        if (GameState)
        {
            DrawIncidentCard(*GameState);
            DrawRadioCalls(*GameState, Controller);
            DrawCatalogToast(*GameState);
            DrawActCard(*GameState);
        }
    }
    if (Pawn)
    {
        // Drawn outside the page test, so the air overlay also stays up behind an open page.
        DrawAirOverlay(*Pawn);
        if (!bPage)
        {
            DrawNoteCard(*Pawn);
        }
        if (GameState && Controller)
        {
            // Called behind pages too, with the last argument false while a page or the mouse
            // cursor is up.
            DrawTutorial(*Pawn, *GameState, *Controller, !bPage && !bWantsCursor);
        }
    }
    if (GameState && Controller && GameState->bShiftReportOpen)
    {
        DrawShiftReport(*GameState, Controller);
    }
    if (GameState)
    {
        DrawPlaqueToast(*GameState);
    }
    if (bTerminal && Pawn)
    {
        DrawCatalogTerminal(*Pawn, GameState);
    }
    if (Controller && Controller->BotPanelBot.IsValid())
    {
        ZorvHUD::DrawBotPanel(UIContext, *Controller);
    }
    // Of the pages only the terminal keeps the feed. In play its Y is 32 above the prompt stack,
    // and never lower than 719.34 - 32 = 687.34: a stack top of 700 gives 668. DrawFocusPrompts
    // must have run by now, or the feed would not know how high the prompts reach.
    if (Pawn && (!bPage || bTerminal))
    {
        DrawMessageFeed(*Pawn, bPage ? 1072.0f : (PromptStackTop >= 0 ? std::min(PromptStackTop, 719.34f) : 719.34f) - (bPage ? 0 : 32), bPage ? 1 : 2);
    }
    if (Controller)
    {
        // The handbook shows while it is held open or until HandbookShowUntil has passed.
        if (Controller->bHandbookOpen || Controller->HandbookShowUntil > Now)
        {
            DrawHandbook();
        }
        if (Controller->bJournalOpen && GameState)
        {
            DrawJournal(*Controller, *GameState);
        }
        // Centred on the content: 1920 units wide puts the 560 wide board at X = 680. The pause
        // menu takes its place.
        if (Controller->bCrewBoardOpen && !Controller->bPauseMenuOpen && GameState)
        {
            DrawCrewBoard(Controller, *GameState, (UIContext.ContentWidth() - 560) / 2, 200, 560);
        }
        DrawSiteSavedToast(*Controller);
        // Drawn late so that the menu covers the panels above; the settings page replaces the menu
        // and is not laid over it.
        if (Controller->bPauseMenuOpen)
        {
            if (Controller->bPauseSettingsOpen)
            {
                DrawPauseSettings();
            }
            else
            {
                DrawPauseMenu(*Controller, GameState);
            }
        }
        DrawInviteHint(*Controller);
    }
}

// Finds an icon by key, loading it at most once, and falls back to the Generic icon. The result is
// null only when Generic cannot be loaded either.
TSharedPtr<FRenderTexture> AZorvHUD::IconForKey(const FString& Key)
{
    auto Load = [](const FString& Name) -> TSharedPtr<FRenderTexture> {
        // The asset's name appears twice, as package and as object: the key Shovel gives
        // /Game/Zorvane/UI/Icons/T_Icon_Shovel.T_Icon_Shovel.
        const FString Path = "/Game/Zorvane/UI/Icons/T_Icon_" + Name + ".T_Icon_" + Name;
        const UZorvIconTexture* Icon = Cast<UZorvIconTexture>(FAssetRegistry::Get().LoadObjectByPath(Path));
        return Icon ? Icon->Texture : nullptr;
    };
    auto Found = IconCache.find(Key);
    // A failed load is stored as null. The key is then found in the cache next time, so a missing
    // icon does not cost a synchronous load every frame.
    TSharedPtr<FRenderTexture> Texture = Found != IconCache.end() ? Found->second : (IconCache[Key] = Load(Key));
    if (Texture)
    {
        return Texture;
    }
    // The flag, not the pointer, records the attempt, so a Generic icon that failed to load is not
    // tried again.
    if (!bGenericIconLoaded)
    {
        bGenericIconLoaded = true;
        GenericIcon = Load("Generic");
    }
    return GenericIcon;
}

TSharedPtr<FRenderTexture> AZorvHUD::IconForTool(const UZorvToolDef* Tool)
{
    if (!Tool)
    {
        return nullptr;
    }
    // A tool without an id is looked up by its object name.
    return IconForKey(Tool->ToolId.IsNone() ? Tool->GetName() : Tool->ToolId.ToString());
}

TSharedPtr<FRenderTexture> AZorvHUD::IconForResource(const UZorvResourceDef* Resource)
{
    if (!Resource)
    {
        return nullptr;
    }
    // The prefix keeps resources apart from tools, which share the same cache and folder.
    return IconForKey("Res_" + Resource->ResourceId.ToString());
}

void AZorvHUD::DrawShadeBands()
{
    // The content may be narrower than the screen. Its offset is in pixels, so it is divided by
    // the scale: an offset of 320 at scale 2 starts the bands at -160, the screen's left edge.
    const float Left = -UIContext.ContentOffsetX / UIContext.UIScale;
    const float Width = UIContext.ScreenWidth();
    UIContext.FillGradientRect(Left, 0, Width, 210, Black(0.3f), Black(0.3f), Black(0), Black(0));
    UIContext.FillGradientRect(Left, 830, Width, 250, Black(0), Black(0), Black(0.3f), Black(0.3f));
}

// Stacks the company figures down the right side, right-aligned at R (1884 for a 1920 wide
// content). The widths DrawText returns place what stands to the left of the big figures.
void AZorvHUD::DrawTopBar(const AZorvGameState& GameState, const AZorvCharacter* Pawn)
{
    FZorvUIContext& Ui = UIContext;
    bTopBarDrawn = true;
    const float R = Ui.ContentWidth() - 36;
    DrawPlatedLine(Ui, "COMPANY FUNDS", R, 24, 14, Times(Cream, 0.65f), 200);
    const float W = Ui.DrawText(ZorvUI::FormatMoney(GameState.BalanceCents, true), R, 40, 46, Cream, Bold, 10, 2, 0.8f);
    DrawPurchaseToast(R - W - 22, 44);

    // A deepest value above zero level is treated as 0, and anything under 0.1 m reads "0 M".
    const float D = std::max(GameState.DeepestM, 0.0f);
    const FString Deepest = D >= 0.1f ? Format("%.1f M", double(D)) : FString("0 M");
    const float DW = Ui.DrawText(Deepest, R, 98, 34, Cream, Bold, 20, 2, 0.8f);
    DrawPlatedLine(Ui, "CREW DEEPEST", R - DW - 12, 116, 15, Times(Cream, 0.65f), 160);

    // The clock and level rows start here when there is no pawn; the YOU line pushes them down to
    // 166.
    float Y = 142;
    if (Pawn)
    {
        // Two depths are in play: U is measured from the ground surface and picks the stratum, Z
        // is measured from the site's zero and is the figure shown.
        const float U = std::max(ZorvDepth::GetActorDepthBelowSurfaceM(Pawn), 0.0f);
        const float Z = ZorvDepth::GetActorDepthBelowZeroM(Pawn);
        FString Suffix;
        if (U >= 0.3f)
        {
            // The strata are searched only when the player enters another half metre, not each
            // frame: U = 1.3 and U = 1.4 both give step 2 and reuse the name found at the first of
            // them.
            const int32 Step = int32(std::floor(2.0f * U));
            if (Step != StratumStep)
            {
                StratumStep = Step;
                // Cleared before the search, so a depth that no stratum covers shows no name
                // instead of the previous one.
                StratumName.clear();
                if (const UZorvContentRegistry* Registry = GameState.GetRegistry())
                {
                    for (const TObjectPtr<UZorvGeoMaterial>& Geo : Registry->GeoMaterials)
                    {
                        // The range includes Min but not Max, so a depth right on the border of
                        // two adjoining strata belongs to the lower one alone.
                        if (Geo && Geo->Placement == EZorvGeoPlacement::Stratum && Geo->DepthRange.Min <= U && U < Geo->DepthRange.Max)
                        {
                            StratumName = Geo->DisplayName.ToString();
                            break;
                        }
                    }
                }
            }
            if (!StratumName.empty())
            {
                Suffix = "  \xC2\xB7  " + StratumName;
            }
        }
        FString Text = "YOU: SURFACE";
        // Either depth takes the player off "SURFACE". Standing on the open floor of a pit, U is
        // near 0 but Z = 5 gives "YOU: 5.0 M"; 1 m inside a heap that rises 2 m above zero, Z = -1
        // gives "YOU: ABOVE 0 M" with the stratum after it.
        if (U >= 0.3f || Z >= 0.3f)
        {
            Text = (Z >= 0.05f ? Format("YOU: %.1f M", double(Z)) : FString("YOU: ABOVE 0 M")) + Suffix;
        }
        DrawPlatedLine(Ui, Text, R, 138, 15, Times(Cream, 0.65f), 140);
        Y = 166;
    }
    const int32 Minutes = ZorvHUD::ClockMinutes(GameState.ShiftSecondsRemaining, GameState.ShiftLengthSeconds);
    DrawPlatedLine(Ui, ZorvHUD::ClockText(GameState.Day, Minutes), R, Y, 17, Times(Cream, 0.75f), 120);
    const int32 Level = GameState.CompanyLevel;
    Ui.DrawProgressBar(R - 120, Y + 32, 120, 4, ZorvHUD::LevelFraction(Level, GameState.CompanyXP), Amber, 0.9f);
    DrawPlatedLine(Ui, Format("LEVEL %d", Level), R - 132, Y + 26, 14, Times(Cream, 0.6f), 160);
}

void AZorvHUD::DrawPurchaseToast(float X, float Y)
{
    // The toast's own timing decides its fade; at 0 neither of its two lines is drawn.
    const float A = PurchaseToast.Alpha(WorldSeconds());
    if (A <= 0)
    {
        return;
    }
    UIContext.DrawText("-" + ZorvUI::FormatMoney(PurchaseToast.SumCents, true), X, Y, 28, Times(Red, A), Bold, 10, 2, 0.8f);
    UIContext.DrawText("SHOP PURCHASE", X, Y + 32, 14, Times(Red, 0.9f * A), Semi, 200, 2, 0.8f);
}

// Brightens a dark pile colour so that it can be read on the dark panels, keeping the proportions
// of its channels. With no resource it gives a fixed brown.
FLinearColor AZorvHUD::ResourceColour(const UZorvResourceDef* Resource)
{
    if (!Resource)
    {
        return {0.3515f, 0.1746f, 0.0648f, 1.0f};
    }
    const FLinearColor& C = Resource->PileColor;
    const float Max = std::max({C.R, C.G, C.B});
    // The strongest channel is raised towards 0.45, by 6 times at most and never lowered: (0.09,
    // 0.05, 0.03) has F = 5 and becomes (0.45, 0.25, 0.15). A nearly black colour keeps F = 1,
    // which also avoids dividing by zero.
    const float F = Max > 0.001f ? std::clamp(0.45f / Max, 1.0f, 6.0f) : 1.0f;
    return {std::min(F * C.R, 1.0f), std::min(F * C.G, 1.0f), std::min(F * C.B, 1.0f), 1.0f};
}

// Draws the slots, the status gauges beside them and the drop and throw hints. Without an
// inventory none of these appear.
void AZorvHUD::DrawHotbar(AZorvCharacter& Pawn)
{
    FZorvUIContext& Ui = UIContext;
    const UZorvInventoryComponent* Inventory = Pawn.Inventory.Get();
    if (!Inventory)
    {
        return;
    }
    const float W = Ui.ContentWidth();
    const double Now = WorldSeconds();
    // Held to 1 to 8 slots. Eight make a bar of 8 x 92 + 7 x 10 = 806 units, which starts at 557
    // on a 1920 wide content.
    const int32 N = std::max(std::min(Inventory->NumSlots, 8), 1);
    const float BarW = 92.0f * N + 10.0f * (N - 1);
    const float X0 = (W - BarW) / 2;
    HotbarSlotsDrawn = N;
    HotbarLeft = X0;
    HotbarWidth = BarW;
    float X = X0;
    for (int32 I = 0; I < N; ++I)
    {
        const FZorvItemInstance& Item = Inventory->GetSlot(I);
        const UZorvToolDef* Tool = Item.Tool.Get();
        const UZorvResourceDef* Resource = Item.Resource.Get();
        const bool bActive = I == Inventory->ActiveSlot;
        const bool bContainer = Tool && Tool->ToolClass == EZorvToolClass::Container;
        // Keeps the index within the per-slot fill records whatever the slot count.
        const int32 K = std::min(I, 15);
        // A rise in the amount starts the flash; the 0.01 margin ignores tiny changes. This has to
        // be tested before SlotFill takes the new amount, or no rise would ever be seen.
        if (bContainer && Item.Amount > SlotFill[K] + 0.01f)
        {
            SlotFillTime[K] = Now;
        }
        // Slots without a container are recorded as 0, so a filled container put into one flashes
        // as well.
        SlotFill[K] = bContainer ? Item.Amount : 0.0f;
        // Falls from 1 to 0 in half a second: 0.25 s after the rise it is 0.5.
        const float Flash = std::clamp(float(1.0 - 2.0 * (Now - SlotFillTime[K])), 0.0f, 1.0f);

        const float Y = bActive ? 952 : 958;
        const bool bOccupied = Tool || Resource;
        const float FillAlpha = bOccupied ? (bActive ? 0.72f : 0.55f) : 0.38f;
        const FLinearColor Outline = bActive ? Amber : Times(Cream, bOccupied ? 0.38f : 0.22f);
        Ui.FillChamferedPanel(X, Y, 92, 92, 14, Times(Night, FillAlpha), Outline, bActive ? 2.5f : 1.5f, false);
        const float IconAlpha = bActive ? 1.0f : 0.82f;

        if (bContainer)
        {
            // The capacity is taken as at least 1 litre, so a definition with 0 does not divide by
            // zero.
            const float Kf = std::clamp(Item.Amount / std::max(Tool->CapacityLitres, 1.0f), 0.0f, 1.0f);
            Ui.DrawIcon(IconForTool(Tool), X + 6, Y + 4, 62, IconAlpha, true);
            Ui.FillRoundedRect(X + 75, Y + 14, 8, 48, 4, Black(0.5f));
            Ui.FillRoundedRect(X + 75, Y + 14, 8, 48, 4, Times(Cream, 0.12f));
            if (Kf > 0)
            {
                // The bar grows up from Y + 62. It is at least as high as it is wide, 8 units, so
                // that 5 % (2.4 units) still shows as a whole rounded end.
                const float H = std::max(48 * Kf, 8.0f);
                Ui.FillRoundedRect(X + 75, Y + 62 - H, 8, H, 4, ResourceColour(Resource));
            }
            if (Flash > 0)
            {
                Ui.StrokeRoundedRect(X + 73, Y + 12, 12, 52, 6, 1.5f, Times(Cream, 0.9f * Flash));
                Ui.StrokeRoundedRect(X + 2, Y + 2, 88, 88, 10, 1.5f, Times(Cream, 0.45f * Flash));
            }
            Ui.FillRoundedRect(X + 6, Y + 67, 80, 20, 5, Black(0.55f));
            const int32 Capacity = ZorvHUD::Clods(Tool->CapacityLitres);
            // Held is limited to the range from 0 to Capacity after the conversion to clods, so
            // the label cannot read more than full.
            const int32 Held = std::max(std::min(ZorvHUD::Clods(Item.Amount), Capacity), 0);
            const FLinearColor Colour = Kf >= 0.995f ? Amber : (Item.Amount <= 0 ? Times(Cream, 0.6f) : Cream);
            Ui.DrawText(Format("%d/%d", Held, Capacity), X + 46, Y + 67, 17, Colour, Bold, 20, 1, 0);
        }
        else if (bOccupied)
        {
            Ui.DrawIcon(Tool ? IconForTool(Tool) : IconForResource(Resource), X + 9, Y + 7, 74, IconAlpha, true);
            // -1 means the item has no condition to show. Durability comes first, and the battery
            // counts only for tools without it; the bar stays hidden while the value is
            // practically full.
            float Condition = -1;
            FLinearColor ConditionColour = Cream;
            if (Tool && Tool->MaxDurability >= 1)
            {
                Condition = float(Item.Durability) / float(Tool->MaxDurability);
                ConditionColour = Condition > 0.25f ? Cream : Red;
            }
            else if (Tool && Tool->BatteryCapacityWh > 0)
            {
                // Against the battery as upgraded, so a bigger pack shows its true charge.
                Condition = Item.ChargeWh / std::max(ZorvTools::GetToolStats(&Pawn, Tool).BatteryCapacityWh, 1.0f);
                ConditionColour = Condition > 0.2f ? Blue : Red;
            }
            // For explosives Durability is the number left, so more than one is written as a count
            // instead of a wear bar.
            if (Tool && Tool->ToolClass == EZorvToolClass::Explosive && Item.Durability > 1)
            {
                Ui.DrawText(Format("x%d", Item.Durability), X + 83, Y + 66, 17, Cream, Bold, 0, 2, 0.9f);
            }
            else if (Condition >= 0 && Condition < 0.999f)
            {
                Ui.DrawProgressBar(X + 12, Y + 81, 68, 4, Condition, ConditionColour, 1.0f);
            }
            if (!Tool && Resource && Item.Amount > 1)
            {
                Ui.DrawText(Format("x%d", int32(std::lround(Item.Amount))), X + 83, Y + 66, 17, Cream, Bold, 0, 2, 0.9f);
            }
        }
        Ui.DrawText(Format("%d", I + 1), X + 10, Y + 5, 17, bActive ? Amber : Times(Cream, 0.75f), Bold, 0, 0, 0.9f);
        X += 102;
    }
    // X now stands one step past the last slot. A single small locked slot marks that more can be
    // had; its lower edge, 992.96 + 57.04 = 1050, lines up with that of the idle slots.
    if (N < 8)
    {
        Ui.FillChamferedPanel(X, 992.96f, 57.04f, 57.04f, 10, Times(Night, 0.22f), Times(Cream, 0.16f), 1, false);
        Ui.DrawLockIcon(X + 19.52f, 1010.48f, 18, Times(Cream, 0.4f));
    }
    DrawStatusGauges(Pawn, X0 - 28, 1050);

    const FZorvItemInstance& Active = Inventory->GetActiveItem();
    FText BuildTitle, BuildLine, BuildKeys, BuildStatus;
    FLinearColor BuildColour;
    const UZorvBuilderComponent* Build = UZorvBuilderComponent::Of(&Pawn);
    // Only the yes or no matters here: with a build card up, the hints below give way. The texts
    // it fills in are not used.
    const bool bBuildCard = Build && Build->DescribeHeldTool(BuildTitle, BuildLine, BuildKeys, BuildStatus, BuildColour);
    // The hints are also left out when the focus prompt already names the G key, so the key is not
    // shown with two meanings.
    if ((Active.Tool || Active.Resource) && !bBuildCard && !Str::Contains(Pawn.FocusPrompt.ToString(), "[G]", ESearchCase::IgnoreCase))
    {
        // This call supplies the width, with which the next one ends the drop hint 36 units left
        // of the centre; the throw hint begins 36 units right of it.
        const float DropWidth = Ui.DrawKeyText("[G] Drop", 0, 918, 18, 0.9f, true, false, Cream);
        Ui.DrawKeyText("[G] Drop", W / 2 - 36 - DropWidth, 918, 18, 0.9f, false, false, Cream);
        Ui.DrawKeyText("[Q] (Hold) Throw", W / 2 + 36, 918, 18, 0.9f, false, false, Cream);
    }
}

// Stacks gauges upwards from the bottom line Y, with their right end at X. Only gauges that are
// shown take a row, so a missing one leaves no gap.
void AZorvHUD::DrawStatusGauges(const AZorvCharacter& Pawn, float X, float Y)
{
    FZorvUIContext& Ui = UIContext;
    const float G = X - 220;
    float Row = Y - 40;
    auto Gauge = [&](FStringView Label, const FLinearColor& LabelColour, FStringView Value, const FLinearColor& ValueColour,
                     float Fraction, const FLinearColor& BarColour) {
        Ui.DrawText(Label, G, Row, 15, LabelColour, Semi, 160, 0, 0.8f);
        Ui.DrawText(Value, X, Row - 2, 18, ValueColour, Bold, 20, 2, 0.8f);
        Ui.DrawProgressBar(G, Row + 24, 220, 7, Fraction, BarColour, 1.0f);
        // Moves to the next free row above: with Y = 1050 the rows are 1010, 962 and 914.
        Row -= 48;
    };

    const float SackLitres = Pawn.GetSackLitres();
    const float Capacity = ZorvHUD::SackCapacityLitres(Pawn);
    // A pawn without sack capacity gets no sack gauge.
    if (Capacity > 0)
    {
        const float C = std::max(Capacity, 1.0f);
        const float H = std::clamp(SackLitres / C, 0.0f, 1.0f);
        const bool bFull = H >= 0.995f;
        const UZorvResourceDef* Dominant = nullptr;
        float Most = 0;
        // The bar takes the colour of the resource with the most litres. On a tie the first entry
        // wins, and an empty sack leaves Dominant null, for which ResourceColour has its fallback.
        for (const FZorvSackEntry& Entry : Pawn.Sack)
        {
            if (Entry.Litres > Most)
            {
                Most = Entry.Litres;
                Dominant = Entry.Resource.Get();
            }
        }
        const FString Value = ZorvHUD::GroupedCount(ZorvHUD::Clods(SackLitres)) + " / " + ZorvHUD::GroupedCount(ZorvHUD::Clods(C)) + " CLODS";
        Gauge(bFull ? "SACK FULL" : "SPOIL SACK", bFull ? Amber : Times(Cream, 0.7f), Value, bFull ? Amber : Cream, H,
              bFull ? Amber : ResourceColour(Dominant));
    }

    const float Depth = Pawn.GetDepthBelowSurfaceM();
    // With no AirMax the ratio counts as full, which avoids a division by zero.
    const float Ratio = Pawn.AirMax > 0 ? Pawn.Air / Pawn.AirMax : 1.0f;
    // Air is shown as soon as some is used up, and from 10 m depth even when full. 45 of 180 is a
    // ratio of 0.25, shown as AIR LOW with 25%.
    if ((Pawn.AirMax > 0 && Ratio < 0.999f) || Depth >= 10.0f)
    {
        const bool bLow = Ratio < 0.3f;
        Gauge(bLow ? "AIR LOW" : "AIR", bLow ? Red : Times(Cream, 0.7f), Format("%d%%", int32(std::lround(Ratio * 100))),
              bLow ? Red : Cream, Ratio, bLow ? Red : Blue);
    }

    const float Weight = Pawn.Inventory ? Pawn.Inventory->TotalWeight() : 0.0f;
    if (ZorvHUD::IsHeavyLoad(Weight, SackLitres))
    {
        // Row is by now the first row no gauge took, so the line sits right above the stack.
        Ui.DrawText(Format("HEAVY LOAD  \xC2\xB7  %.0f KG", double(ZorvHUD::CarriedKilograms(Weight, SackLitres))), G, Row + 14, 15,
                    Orange, Semi, 140, 0, 0.8f);
    }
}

void AZorvHUD::DrawCrosshair(const AZorvCharacter& Pawn, bool bWantsCursor)
{
    if (Pawn.Knock.bDown || bWantsCursor)
    {
        return;
    }
    // The dot grows and turns amber while an actor is in focus. The dark disc under it is one unit
    // larger all round, so the dot stands out on bright ground.
    const bool bAimed = Pawn.FocusActor.IsValid();
    const float S = bAimed ? 7 : 5;
    const float CX = UIContext.ContentWidth() / 2;
    UIContext.FillRoundedRect(CX - S / 2 - 1, 540 - S / 2 - 1, S + 2, S + 2, S, Black(0.35f));
    UIContext.FillRoundedRect(CX - S / 2, 540 - S / 2, S, S, S, bAimed ? Amber : Times(Cream, 0.85f));
}

// Draws the prompts, the fuse line and the aimed material. When it returns early, PromptStackTop
// stays -1 and PromptShown empty from DrawHUD's reset, so the feed takes its usual place.
void AZorvHUD::DrawFocusPrompts(const AZorvCharacter& Pawn, bool bSuppressed)
{
    if (Pawn.Knock.bDown || bSuppressed)
    {
        return;
    }
    FString Prompt = Pawn.FocusPrompt.ToString();
    // A container aimed at a pile says what it will do there.
    const AZorvPileActor* Pile = Cast<AZorvPileActor>(Pawn.FocusActor.Get());
    if (const UZorvInventoryComponent* Inventory = Pawn.Inventory.Get(); Pile && Pile->Resource && Inventory)
    {
        // An empty line means the held item has nothing to say about the pile, and the normal
        // prompt stays.
        if (FString PileLine = ZorvHUD::PileContainerPrompt(Inventory->GetActiveItem(), *Pile->Resource); !PileLine.empty())
        {
            Prompt = std::move(PileLine);
        }
    }
    DrawPromptLines(Prompt);
    PromptShown = Prompt;
    FString FuseLine;
    FLinearColor FuseColour;
    if (const UZorvBlasterComponent* Blaster = Pawn.Blaster.Get(); Blaster && Blaster->GetHudText(FuseLine, FuseColour))
    {
        UIContext.DrawText(FuseLine, UIContext.ContentWidth() / 2, 388.8f, 34, FuseColour, Bold, 80, 1, 0.9f);
    }
    const FString& Material = Pawn.FocusMaterialName.ToString();
    if (!Material.empty())
    {
        // DrawPromptLines has set PromptStackTop by now, so the material line can sit 22 units
        // above the bars, or at its own fixed place when there are none.
        const float Y = PromptStackTop >= 0 ? PromptStackTop - 22 : 727.34f;
        // The focus distance is in centimetres: 250 reads "2.5 M".
        UIContext.DrawText(Material + Format("  \xC2\xB7  %.1f M", double(Pawn.FocusDistance / 100)), UIContext.ContentWidth() / 2, Y, 15,
                           Times(Cream, 0.7f), Semi, 160, 1, 0.8f);
    }
}

// Draws one bar for each line of the prompt and records the top and bottom of the stack. With
// nothing to draw, both keep the -1 of the frame's start.
void AZorvHUD::DrawPromptLines(FStringView Prompt)
{
    TArray<FString> Lines;
    for (const FString& Line : Str::Split(Prompt, "\n"))
    {
        // Blank lines are dropped before the layout, since the number of lines decides where the
        // first bar goes.
        if (!Str::Trim(Line).empty())
        {
            Lines.push_back(Line);
        }
    }
    if (Lines.empty())
    {
        return;
    }
    const float W = UIContext.ContentWidth();
    float Y = ZorvHUD::PromptFirstLineY(int32(Lines.size()));
    // The stack is taken to reach 6.6 above a line's Y and 41.8 below it; with steps of 52.4 this
    // leaves 4 units between two bars.
    PromptStackTop = Y - 6.6f;
    for (const FString& Line : Lines)
    {
        UIContext.DrawPromptBar(Line, W / 2, Y, 22, 1.0f, W - 1120);
        PromptStackBottom = Y + 41.8f;
        Y += 52.4f;
    }
}

// Projects a world point through a pinhole camera into the content's virtual units. It tests only
// that the point is ahead: one beyond the edge of the screen still gives true with a position
// outside it.
bool AZorvHUD::ProjectToContent(const FVector& CameraLocation, const FRotator& CameraRotation, float FieldOfViewDeg, const FVector& Point,
                                FVector2D& Out) const
{
    const FVector D = Point - CameraLocation;
    const double Ahead = FVector::DotProduct(D, CameraRotation.GetForwardVector());
    // Points behind or almost level with the camera are refused before Ahead is used as a divisor.
    // Out is not written then.
    if (Ahead < 1.0)
    {
        return false;
    }
    // Pixels of the canvas from a horizontal field of view, then the content's virtual units.
    const float WidthPx = UIContext.ScreenWidth() * UIContext.UIScale, HeightPx = 1080.0f * UIContext.UIScale;
    // Dividing by 360 turns the full angle into half of it in radians. For 90 degrees the tangent
    // is 1, so a canvas 1920 wide has a focal length of 960, and a point 100 ahead and 50 to the
    // right lands at 960 + 480 = 1440 pixels.
    const double Focal = (WidthPx / 2) / std::tan(double(std::clamp(FieldOfViewDeg, 5.0f, 170.0f)) * 3.14159265358979 / 360);
    const double Px = WidthPx / 2 + Focal * FVector::DotProduct(D, CameraRotation.GetRightVector()) / Ahead;
    // Subtracted because the canvas counts Y downwards while the camera's up vector points up.
    const double Py = HeightPx / 2 - Focal * FVector::DotProduct(D, CameraRotation.GetUpVector()) / Ahead;
    Out = FVector2D((Px - UIContext.ContentOffsetX) / UIContext.UIScale, Py / UIContext.UIScale);
    return true;
}

// Fades a name tag in or out over each other player's character, by distance and line of sight.
// The fade and the last sight test live in NameTags between frames.
void AZorvHUD::DrawNameTags()
{
    UWorld* World = GetWorld();
    const double Now = WorldSeconds();
    // Pages stop these calls, so the gap since the last one can be long. Limiting it to 0.1 s
    // keeps a tag from jumping to full strength on the first frame back.
    const float Dt = float(std::clamp(Now - LastNameTagTime, 0.0, 0.1));
    LastNameTagTime = Now;
    APlayerController* Controller = GetOwningPlayerController();
    const AZorvCharacter* Own = Cast<AZorvCharacter>(GetOwningPawn());
    if (!World || !Controller)
    {
        return;
    }
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    const float Fov = Own ? Own->CameraFieldOfViewDeg : AZorvCharacter::DefaultFieldOfViewDeg;
    for (AZorvCharacter* Other : TActorRange<AZorvCharacter>(World))
    {
        if (!Other || Other == Own || Other->IsLocallyControlled())
        {
            continue;
        }
        const AZorvPlayerState* State = Cast<AZorvPlayerState>(Other->WorkerState.Get());
        // A character whose WorkerState is not an AZorvPlayerState has no player name to show and
        // gets no tag.
        if (!State)
        {
            continue;
        }
        auto Found = std::find_if(NameTags.begin(), NameTags.end(), [Other](const FZorvNameTagState& Tag) { return Tag.Character == Other; });
        if (Found == NameTags.end())
        {
            // A new tag starts invisible with its next test due at 0, so sight is tested at once
            // and the tag fades in.
            NameTags.push_back({Other, 0.0f, false, 0.0});
            Found = NameTags.end() - 1;
        }
        FZorvNameTagState& Tag = *Found;
        // The tag hangs above the standing character, or above where the body lies when it is
        // knocked down.
        const FVector Head = Other->Knock.bDown ? Other->GetBodyLocation() + FVector(0, 0, 70) : Other->GetActorLocation() + FVector(0, 0, 118);
        const float A = float(FVector::Dist(Eye, Head));
        FVector2D At;
        // Beyond 2500 units (25 m) the projection is skipped and At stays unset, so At may be read
        // only where bInFront is true.
        const bool bInFront = A < 2500.0f && ProjectToContent(Eye, View, Fov, Head, At);
        float Target = 0;
        if (bInFront)
        {
            // Each tag traces at most once every 0.15 s and uses the last answer in between, which
            // keeps the number of traces low with a full crew.
            if (Now >= Tag.NextTraceTime)
            {
                Tag.NextTraceTime = Now + 0.15;
                FCollisionQueryParams Params(FName("ZorvNameTag"), false);
                // Both ends of the line lie at characters, which would block it themselves. The
                // controlled pawn is listed apart from Own because Own is null while the player
                // controls something else.
                for (const AActor* Ignored : {static_cast<const AActor*>(Other), static_cast<const AActor*>(Own),
                                              static_cast<const AActor*>(Controller->GetPawn())})
                {
                    if (Ignored)
                    {
                        Params.AddIgnoredActor(uint64(Ignored->GetUniqueID()) + 1);
                    }
                }
                FHitResult Hit;
                Tag.bVisible = !World->LineTraceSingleByChannel(Hit, Eye, Head, ECC_Visibility, Params);
            }
            Target = Tag.bVisible ? ZorvHUD::NameTagAlpha(A) : 0.0f;
        }
        const float Step = 5 * Dt;
        // Moves Alpha towards Target by 5 per second, a full fade in 0.2 s, without overshooting:
        // at 0.02 s a frame the step is 0.1. The last tiny remainder snaps to Target.
        Tag.Alpha = std::abs(Target - Tag.Alpha) < 0.0001f ? Target : Tag.Alpha + std::clamp(Target - Tag.Alpha, -Step, Step);
        if (Tag.Alpha > 0.01f && bInFront)
        {
            const FString Name = Str::ToUpper(ZorvHUD::CleanName(State->GetPlayerName(), 20));
            // The text shrinks from 19 close by to 15 at 2500 units; at 1250 it is 17.
            const float Size = 19 - 4 * std::clamp(A * 0.0004f, 0.0f, 1.0f);
            const FLinearColor Colour = AZorvCharacter::CrewColorFor(State->EmployeeNumber);
            UIContext.DrawTag(Name, float(At.X), float(At.Y) - 2.4f * Size, Size, Colour, 1, 0.95f * Tag.Alpha, Bold, Colour);
        }
    }
    // Tags of characters that no longer exist are dropped after the loop, because erasing inside
    // it would invalidate the Tag reference in use.
    NameTags.erase(std::remove_if(NameTags.begin(), NameTags.end(), [](const FZorvNameTagState& Tag) { return !Tag.Character.IsValid(); }),
                   NameTags.end());
}

const APlayerState* AZorvHUD::FindHostState(const AZorvGameState& GameState, const AZorvPlayerController* Controller)
{
    // On the host the local player's own state is the host's. A client cannot tell from a
    // player's chosen name (anyone may pick the host's), so it marks nobody until the game
    // state names the host's player id.
    if (Controller && Controller->HasAuthority())
    {
        return Controller->GetPlayerState();
    }
    for (const TObjectPtr<APlayerState>& State : GameState.PlayerArray)
    {
        // A negative HostPlayerId means the host is not known yet. The caller then gets null and
        // marks nobody.
        if (State && GameState.HostPlayerId >= 0 && State->GetPlayerId() == GameState.HostPlayerId)
        {
            return State.Get();
        }
    }
    return nullptr;
}

// Draws the crew list in the paper theme. The theme is shared by the whole UI, so every way out of
// this function has to restore the old one, as the last line does.
void AZorvHUD::DrawCrewBoard(const AZorvPlayerController* Controller, const AZorvGameState& GameState, float X, float Y, float W)
{
    FZorvUIContext& Ui = UIContext;
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    Ui.FillHudPanel(X, Y, W, 430, 1.0f, 0.84f);
    Ui.FillRect(X + 14, Y, W - 14, 3, Amber);
    const float TitleW = Ui.DrawText("CREW", X + 22, Y + 22, 32, Cream, Bold, 80, 0, 0);
    const FString Site = GameState.SiteName.empty() ? FString("THIS SITE") : Str::ToUpper(Str::StripControlChars(GameState.SiteName));
    // The site name gets what the title leaves of the line. It shrinks from 17 to no less than 12,
    // and FitText then handles what still does not fit.
    const float SiteRoom = W - 44 - TitleW - 20, SiteSize = Ui.ShrinkToFit(Site, 17, Semi, SiteRoom, 80, 12);
    // The offset lowers shrunk text so that it stays on the title's line: at size 12 it moves down
    // 0.64 x 5 = 3.2 units.
    Ui.DrawText(Ui.FitText(Site, SiteSize, Semi, SiteRoom, 80), X + 22 + TitleW + 16, Y + 34 + 0.64f * (17 - SiteSize), SiteSize, Times(Cream, 0.6f),
                Semi, 80, 0, 0);

    const APlayerState* Host = FindHostState(GameState, Controller);
    TArray<const APlayerState*> Rows;
    for (const TObjectPtr<APlayerState>& State : GameState.PlayerArray)
    {
        if (State)
        {
            Rows.push_back(State.Get());
        }
    }
    // Sorted before the rows are drawn, since only the first four entries get one.
    ZorvHUD::SortCrewBoard(Rows, Host);
    Ui.DrawText(Format("%d OF %d ON SITE", std::min(int32(Rows.size()), 4), 4), X + 22, Y + 66, 14, Times(Cream, 0.5f), Semi, 160, 0, 0);
    // A joined player's controller does not carry its state: the game state's list names it.
    const APlayerState* Own = Controller ? Controller->FindOwnPlayerState() : nullptr;
    for (int32 R = 0; R < 4; ++R)
    {
        const float T = Y + 94 + 70.0f * R;
        Ui.FillRoundedRect(X + 22, T, W - 44, 64, 6, Times(Cream, 0.05f));
        // Rows without a player are shown as open places, so the board keeps its height for any
        // crew size.
        if (R >= int32(Rows.size()))
        {
            Ui.DrawText("OPEN", X + 44, T + 20, 18, Times(Cream, 0.25f), Semi, 150, 0, 0);
            continue;
        }
        const APlayerState* State = Rows[R];
        const AZorvPlayerState* Zorv = Cast<AZorvPlayerState>(State);
        // A state of another class is still listed, with the colour of number 0 and without the
        // badge line.
        const FLinearColor C = AZorvCharacter::CrewColorFor(Zorv ? Zorv->EmployeeNumber : 0);
        Ui.FillRoundedRect(X + 22, T, 6, 64, 3, C);
        FString Name = Str::ToUpper(ZorvHUD::CleanName(State->GetPlayerName(), 22));
        if (State == Own)
        {
            Name += "  (YOU)";
        }
        // The host mark or the ping on the right; a long name shrinks to keep clear of it.
        const bool bHost = State == Host;
        const FString Mark = bHost ? FString("HOST") : Format("%d MS", int32(std::lround(State->GetPingInMilliseconds())));
        // The mark is drawn before the name because its width decides the name's room: with W =
        // 560 and a mark of 50, that is 560 - 82 - 50 - 16 = 412.
        const float MarkW = Ui.DrawText(Mark, X + W - 38, T + 22, 16, bHost ? Amber : Times(Cream, 0.6f), Semi, 120, 2, 0);
        const float NameRoom = W - 82 - MarkW - 16;
        const float NameSize = Ui.ShrinkToFit(Name, 25, Semi, NameRoom, 40, 18);
        Ui.DrawText(Ui.FitText(Name, NameSize, Semi, NameRoom, 40), X + 44, T + 7 + 0.64f * (25 - NameSize), NameSize, Cream, Semi, 40, 0, 0);
        if (Zorv)
        {
            Ui.DrawText(Zorv->GetBadgeText() + "  \xC2\xB7  " + Str::ToUpper(Zorv->GetRankTitle().ToString()), X + 44, T + 38, 14, Times(C, 0.95f),
                        Semi, 120, 0, 0);
        }
    }
    const bool bOnHost = Controller && Controller->HasAuthority();
    const FString HostName = Str::ToUpper(Str::StripControlChars(GameState.HostName));
    // The host sees how others can join; a client sees whose site it is, with a plain wording when
    // the host's name is empty.
    const FString Footer = bOnHost ? UZorvSessionSubsystem::GetPauseJoinHint(this)
                                   : "HOSTED BY " + (HostName.empty() ? FString("THE HOST") : HostName);
    // The join address must stay whole: a long footer shrinks onto its line.
    const float FooterSize = Ui.ShrinkToFit(Footer, 15, Semi, W - 44, 80, 11);
    Ui.DrawText(Ui.FitText(Footer, FooterSize, Semi, W - 44, 80), X + 22, Y + 388 + 0.64f * (15 - FooterSize), FooterSize, Times(Cream, 0.7f), Semi,
                80, 0, 0);
    FZorvUIContext::SetPaperTheme(bWasPaper);
}

// Shows a line while the terrain is not yet in step with the host; with no terrain actor, or once
// it is synced, nothing is drawn.
void AZorvHUD::DrawSyncingLine(double RealSeconds)
{
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain || Terrain->bSynced)
    {
        return;
    }
    // Runs through 0 to 3 dots, three changes a second: at 2.0 s, 6 % 4 gives 2 dots. The caller
    // passes real time, so the dots do not depend on the world's clock.
    const int32 Dots = int32(int64(std::floor(RealSeconds * 3)) % 4);
    UIContext.DrawText("SYNCING THE SITE WITH THE HOST" + FString(size_t(Dots), '.'), UIContext.ContentWidth() / 2, 300, 30, Cream, Bold, 80, 1,
                       0.8f);
}

namespace ZorvHUD
{
AZorvPlayerController* GetZorvController(const AHUD* Hud)
{
    // Gives null for a null HUD as well as for a controller of another class, so callers need only
    // one check.
    return Hud ? Cast<AZorvPlayerController>(Hud->GetOwningPlayerController()) : nullptr;
}

float SackCapacityLitres(const AZorvCharacter& Pawn)
{
    return Pawn.GetSackCapacity();
}
} // namespace ZorvHUD
