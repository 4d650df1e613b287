/*
 * Lays out the bot panel anew on every draw from the bot's current fields and keeps no state of
 * its own. DrawBotPanel asks BotPanelTarget for the bot, which also enforces the range limit, and
 * then draws the header, two setting rows, the load line and the buttons from top to bottom. The
 * buttons carry string ids, and nothing here acts on a click. The paper theme is switched on for
 * the length of the draw and put back afterwards.
 */
#include "Zorvane/HUD/ZorvBotPanel.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Text.h"
#include "Engine/World/Pawn.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIContext.h"

namespace ZorvHUD
{
namespace
{
constexpr float Margin = 36.f;
// A row's box is 54 high, which leaves a gap of 10 before the next.
constexpr float RowHeight = 64.f;
// Measured from the top of the screen and not from BotPanelTop, like the header's 248, 266 and
// 324. Moving the panel means changing them all.
constexpr float FirstRowY = 370.f;

FString ClodNumber(float Litres)
{
    return FText::AsNumber(ZorvUnits::ClodCount(Litres)).ToString();
}

// Restores the paper theme as it was, whichever way the panel is left.
struct FPaperScope
{
    // The initialiser runs before the constructor's body, so this reads the theme before it is
    // switched on.
    bool bWas = FZorvUIContext::IsPaperTheme();
    FPaperScope() { FZorvUIContext::SetPaperTheme(true); }
    ~FPaperScope() { FZorvUIContext::SetPaperTheme(bWas); }
};
} // namespace

// More than a query: when the pawn is out of range it also hands input back to the game. The cast
// gives null for an empty pointer or another class.
AZorvCollectorBot* BotPanelTarget(AZorvPlayerController& Controller)
{
    AZorvCollectorBot* Bot = Cast<AZorvCollectorBot>(Controller.BotPanelBot.Get());
    if (!Bot || Bot->IsActorBeingDestroyed())
    {
        return nullptr;
    }
    // Without a pawn there is no distance to measure and the panel stays. Exactly 900 cm is still
    // in range.
    if (const APawn* Pawn = Controller.GetPawn(); Pawn && FVector::Dist(Bot->GetActorLocation(), Pawn->GetActorLocation()) > BotPanelRangeCm)
    {
        Controller.RestoreGameInput();
        return nullptr;
    }
    return Bot;
}

FString BotPanelRadiusText(float WorkRadiusCm)
{
    // Centimetres to metres, rounded by the format: 1260 gives 12.6 and shows as "13 m".
    return Str::Printf("%.0f m", double(WorkRadiusCm) * 0.01);
}

FString BotPanelLoadText(float CarryLitres, float CapacityLitres)
{
    // The temporary strings live until the end of the full expression, so the c_str pointers stay
    // valid during Printf.
    return Str::Printf("%s / %s CLODS", ClodNumber(CarryLitres).c_str(), ClodNumber(CapacityLitres).c_str());
}

float DrawBotPanelRow(FZorvUIContext& Ui, float X, float Y, FStringView Label, FStringView Value, const FString& IdDown, const FString& IdUp)
{
    using namespace ZorvPalette;
    Ui.FillRoundedRect(X + Margin, Y, BotPanelWidth - 2.f * Margin, 54.f, 8.f, WithAlpha(Cream, 0.05f));
    Ui.DrawText(Label, X + 56.f, Y + 13.f, 22.f, WithAlpha(Cream, 0.8f), EZorvUIFont::CondensedSemiBold, 60);
    const float Right = X + BotPanelWidth - Margin;
    Ui.DrawButton("\u2039", IdDown, Right - 300.f, Y + 7.f, 50.f, 40.f, false, true);
    // The buttons leave 200 units between them, from Right - 250 to Right - 50. Fitting to 180
    // keeps 10 clear on each side of the value, which is centred on Right - 150.
    const FString Fitted = Ui.FitText(Value, 22.f, EZorvUIFont::CondensedExtraBold, 180.f, 40);
    Ui.DrawText(Fitted, Right - 150.f, Y + 13.f, 22.f, Amber, EZorvUIFont::CondensedExtraBold, 40, 1);
    Ui.DrawButton("\u203A", IdUp, Right - 50.f, Y + 7.f, 50.f, 40.f, false, true);
    return Y + RowHeight;
}

void DrawBotPanel(FZorvUIContext& Ui, AZorvPlayerController& Controller)
{
    using namespace ZorvPalette;
    const AZorvCollectorBot* Bot = BotPanelTarget(Controller);
    if (!Bot)
    {
        return;
    }
    const FPaperScope Paper;
    const float X = (Ui.ContentWidth() - BotPanelWidth) * 0.5f;
    Ui.FillRect(0.f, 0.f, Ui.ScreenWidth(), 1080.f, WithAlpha(FLinearColor(0.f, 0.f, 0.f, 1.f), 0.35f));
    Ui.FillHudPanel(X, BotPanelTop, BotPanelWidth, 492.f, 1.f, 0.92f);
    Ui.FillRect(X + 14.f, BotPanelTop, BotPanelWidth - 14.f, 3.f, Amber);
    Ui.DrawText("COLLECTOR BOT", X + Margin, 248.f, 15.f, Amber, EZorvUIFont::CondensedSemiBold, 220);
    Ui.DrawText(Str::Printf("MK %d", Bot->Level), X + Margin, 266.f, 44.f, Cream, EZorvUIFont::CondensedExtraBold, 40);
    Ui.DrawText(Ui.FitText(Bot->StatusText, 18.f, EZorvUIFont::Barlow, 608.f), X + Margin, 324.f, 18.f, WithAlpha(Cream, 0.7f), EZorvUIFont::Barlow);

    // Each row returns the top of the next: 370, 434, then 498 for the load line, which has no
    // buttons and so is drawn by hand.
    float Y = DrawBotPanelRow(Ui, X, FirstRowY, "WORK RADIUS", BotPanelRadiusText(Bot->WorkRadiusCm), "Bot_RadDown", "Bot_RadUp");
    // No filter resource means that the bot takes everything.
    const FString Filter = Bot->FilterResource ? Bot->FilterResource->DisplayName.ToString() : FString("Anything");
    Y = DrawBotPanelRow(Ui, X, Y, "COLLECT ONLY", Filter, "Bot_FilterPrev", "Bot_FilterNext");

    Ui.DrawText("CARRYING", X + 56.f, Y + 13.f, 22.f, WithAlpha(Cream, 0.8f), EZorvUIFont::CondensedSemiBold, 60);
    // The lower limit of 1 keeps a capacity of zero from dividing by zero.
    Ui.DrawProgressBar(X + 344.f, Y + 22.f, 180.f, 8.f, Bot->CarryLitres / std::max(Bot->CapacityLitres, 1.f), Amber, 1.f);
    Ui.DrawText(BotPanelLoadText(Bot->CarryLitres, Bot->CapacityLitres), X + 644.f, Y + 13.f, 22.f, Cream, EZorvUIFont::CondensedExtraBold, 20, 2);

    // Two buttons of 296 with 16 between them span 36 to 644, the same edges as the rows.
    Ui.DrawButton("WORK AROUND HERE", "Bot_Home", X + Margin, Y + 80.f, 296.f, 52.f, true, true);
    Ui.DrawButton("PICK UP", "Bot_PickUp", X + 348.f, Y + 80.f, 296.f, 52.f, false, true);
    Ui.DrawButton("CLOSE", "Bot_Close", X + 250.f, Y + 150.f, 180.f, 46.f, false, true);
    Ui.DrawKeyText("[E] Close", X + 446.f, Y + 156.f, 16.f, 0.7f, false, true, Cream);
}
} // namespace ZorvHUD
