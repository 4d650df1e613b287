#pragma once
// The collector-bot panel: drawn over the game view while the controller's BotPanelBot holds a
// live bot near its pawn. It shows the bot's Mk and status, two paged settings (work radius,
// collect filter), its load, and the WORK AROUND HERE, PICK UP and CLOSE buttons. It only
// draws and registers its "Bot_" hit boxes; the HUD's clicks turn them into the worker's
// checked server call. Walking more than 9 m from the bot closes it. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvCollectorBot;
class AZorvPlayerController;
struct FZorvUIContext;

namespace ZorvHUD
{
/// Farthest the pawn may stand from the bot with the panel open, cm.
inline constexpr float BotPanelRangeCm = 900.f;
/// The panel's width and top, virtual units.
inline constexpr float BotPanelWidth = 680.f;
inline constexpr float BotPanelTop = 220.f;

/// Whether the panel shows now for Controller; closes it (restoring game input) when the pawn
/// has walked out of range. Null when nothing is drawn.
AZorvCollectorBot* BotPanelTarget(AZorvPlayerController& Controller);
/// The work radius as the panel shows it: whole metres ("13 m").
FString BotPanelRadiusText(float WorkRadiusCm);
/// The load line: "%s / %s CLODS" of the carried and the capacity clods.
FString BotPanelLoadText(float CarryLitres, float CapacityLitres);
/// Draws the panel for Controller's bot (nothing without one).
void DrawBotPanel(FZorvUIContext& Ui, AZorvPlayerController& Controller);
/// One setting row at the top Y of a panel whose left edge is X: label, a "‹" and a "›" paging
/// button around the value. Returns the next row's top.
float DrawBotPanelRow(FZorvUIContext& Ui, float X, float Y, FStringView Label, FStringView Value, const FString& IdDown, const FString& IdUp);
} // namespace ZorvHUD
