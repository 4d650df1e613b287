#pragma once
// ZorvHUD widgets drawn with the UI kit by the in-game HUD's panels: the pause menu's text
// buttons and the daily site report's numbered captions. Virtual units; game thread only.

#include "Zorvane/UI/ZorvUIContext.h"

namespace ZorvHUD
{
/// A pause-menu text button of size S with an optional sub-label; registers its hit box and
/// returns whether it is hovered.
bool DrawPauseButton(FZorvUIContext& Ui, FStringView Label, const FString& Id, float X, float Y, float Size, FStringView SubLabel);
/// A report caption ("1. CREW ON SHIFT"): size 16, Ink, wide spacing. Returns the width drawn.
float DrawReportCaption(const FZorvUIContext& Ui, FStringView Text, float X, float Y, float Alpha);
} // namespace ZorvHUD
