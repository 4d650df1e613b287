#pragma once
// ZorvSettingsForm: the "EMPLOYEE PREFERENCES" questionnaire with its GENERAL and VIDEO tabs,
// the keep-settings slip drawn over every HUD while an applied video mode waits to be kept, and
// the one click handler for every id of both. The form only draws and reads the settings
// records each frame; its host registers the hit boxes through the two callbacks it passes.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/UI/ZorvUIContext.h"

class UObject;

namespace ZorvSettingsForm
{
/// 0 GENERAL, 1 VIDEO; kept for the whole run, shared by the pause menu and the front end.
extern int32 ActiveTab;
/// Platform seconds of the form's last draw.
extern double LastDrawTime;

/// (height - 58) / 8.4 within 50..60.
float RowHeight(float FormHeight);
/// The whole seconds the slip shows for the time left: rounded up.
int32 KeepSecondsShown(float SecondsLeft);

/// Draws the form at (X, Y) in virtual units, W x H, every colour's alpha scaled by Alpha.
void Draw(const FZorvUIContext& Ui, float X, float Y, float W, float H, float Alpha, const FZorvRegisterHitBox& RegisterWidget,
          const FZorvHoverTest& IsWidgetHovered);
/// Draws the slip with its top at Y while the keep countdown runs; nothing otherwise.
void DrawKeepSlip(const FZorvUIContext& Ui, float Y, const FZorvRegisterHitBox& RegisterWidget, const FZorvHoverTest& IsWidgetHovered);
/// Carries out a click on one of the form's ids. True when the id belonged to the form (handled
/// or ignored); false for any other id, such as the front end's site rows "S_<slot>".
bool HandleClick(FStringView Id, const UObject* WorldContext);

/// A large button (APPLY, KEEP) and a small one (steppers, CHANGE, PUT IT BACK).
void DrawFormButton(const FZorvUIContext& Ui, FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha,
                    bool bEnabled, const FZorvRegisterHitBox& RegisterWidget, const FZorvHoverTest& IsWidgetHovered);
void DrawStepButton(const FZorvUIContext& Ui, FStringView Label, const FString& Id, float X, float Y, float W, float H, float Alpha,
                    bool bEnabled, const FZorvRegisterHitBox& RegisterWidget, const FZorvHoverTest& IsWidgetHovered);

/// The RENDER SCALE row's hint for a viewport size.
FString RenderScaleHint(int32 Scale, int32 ViewportW, int32 ViewportH);
/// The HUD WIDTH row's hint for a viewport size.
FString HudWidthHint(int32 HudWidth, int32 ViewportW, int32 ViewportH);
} // namespace ZorvSettingsForm
