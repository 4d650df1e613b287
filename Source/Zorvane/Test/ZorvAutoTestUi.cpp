/*
 * Plays the local player's mouse and keyboard for the self-tests, and finds terrain behind other
 * bodies. A click looks up a widget's hit box by name, picks a point on its visible part, warps
 * the cursor there and only then presses the button, so the press belongs to the new position.
 * Viewport and input device are looked up again on every call and no state is kept here, so
 * whoever leaves a button or key down has to release it. The two traces share one method: hit,
 * ignore that actor, trace again.
 */
#include "Zorvane/Test/ZorvAutoTestUi.h"

#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/World/HUD.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/Engine.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Fails without an active viewport or while either side is zero; the outputs may have been written
// even then.
bool ViewportSize(int32& OutW, int32& OutH)
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return false;
    }
    OutW = Viewport->GetRenderer().GetWidth();
    OutH = Viewport->GetRenderer().GetHeight();
    return OutW > 0 && OutH > 0;
}

// The input device of the local player of the game's current world: where the platform's
// events land.
FInputDeviceState* LocalDevice()
{
    UWorld* World = GEngine ? GEngine->GetCurrentWorld() : nullptr;
    APlayerController* Local = World ? World->GetFirstPlayerController() : nullptr;
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(Local);
    return Input ? &Input->GetDeviceState() : nullptr;
}

// The plus one keeps 0 free to mean no actor, even for an actor whose unique id is 0.
uint64 BodyOwnerId(const AActor* Actor) { return Actor ? uint64(Actor->GetUniqueID()) + 1 : 0; }
} // namespace

namespace ZorvAutoTestUi
{
// Walks a fixed grid of screen points and centres on those inside the box, edges included. If the
// grid were 2, 6, 10 and so on, a box from x 10 to 20 would hold 10, 14 and 18 and give 14, not
// 15. Parts off the screen hold no points, so the result stays on the visible part.
bool VisibleBoxCentre(float X, float Y, float W, float H, int32 ViewW, int32 ViewH, FVector2D& OutCentre)
{
    int32 MinX = 0, MaxX = -1, MinY = 0, MaxY = -1;
    bool bAny = false;
    for (int32 SY = SampleStartPx; SY < ViewH; SY += SampleStepPx)
    {
        if (SY < Y || SY > Y + H)
        {
            continue;
        }
        for (int32 SX = SampleStartPx; SX < ViewW; SX += SampleStepPx)
        {
            if (SX < X || SX > X + W)
            {
                continue;
            }
            MinX = bAny ? std::min(MinX, SX) : SX;
            MaxX = bAny ? std::max(MaxX, SX) : SX;
            MinY = bAny ? std::min(MinY, SY) : SY;
            MaxY = bAny ? std::max(MaxY, SY) : SY;
            // Set last, so that the first point found fills all four bounds.
            bAny = true;
        }
    }
    // Besides a box off the screen, one small enough to fall between grid points ends here.
    if (!bAny)
    {
        return false;
    }
    OutCentre = FVector2D((MinX + MaxX) * 0.5, (MinY + MaxY) * 0.5);
    return true;
}

bool FindHitBoxCentre(const AHUD* HUD, FName WidgetId, FVector2D& OutCentre)
{
    if (!HUD)
    {
        return false;
    }
    const FString Id = WidgetId.ToString();
    const TArray<FHudHitBox>& Boxes = HUD->GetHitBoxes().GetBoxes();
    // Names must match exactly, and the first of several boxes with the same name wins.
    const auto It = std::find_if(Boxes.begin(), Boxes.end(), [&Id](const FHudHitBox& Box) { return Box.Name == Id; });
    int32 W = 0, H = 0;
    // The end test comes first, as the iterator may be read only after it. On failure OutCentre is
    // left as it was.
    if (It == Boxes.end() || !ViewportSize(W, H))
    {
        return false;
    }
    return VisibleBoxCentre(It->X, It->Y, It->W, It->H, W, H, OutCentre);
}

bool ClickHitBox(const AHUD* HUD, FName WidgetId)
{
    FVector2D Centre;
    if (!FindHitBoxCentre(HUD, WidgetId, Centre) || !ZorvUI::WarpCursorToViewport(Centre))
    {
        return false;
    }
    if (FInputDeviceState* Device = LocalDevice())
    {
        Device->PressForOneTick(EKeys::LeftMouseButton);
    }
    return true;
}

// Unlike ClickHitBox, the button stays down until ReleaseLeftButton; warping the cursor in between
// makes a drag.
bool PressHitBox(const AHUD* HUD, FName WidgetId)
{
    FVector2D Centre;
    if (!FindHitBoxCentre(HUD, WidgetId, Centre) || !ZorvUI::WarpCursorToViewport(Centre))
    {
        return false;
    }
    if (FInputDeviceState* Device = LocalDevice())
    {
        Device->InputKey(EKeys::LeftMouseButton, true);
    }
    return true;
}

// Needs no widget, so it works even when the pressed box has gone from the HUD.
void ReleaseLeftButton()
{
    if (FInputDeviceState* Device = LocalDevice())
    {
        Device->InputKey(EKeys::LeftMouseButton, false);
    }
}

bool ClickAt(const FVector2D& Point)
{
    if (!ZorvUI::WarpCursorToViewport(Point))
    {
        return false;
    }
    FInputDeviceState* Device = LocalDevice();
    if (!Device)
    {
        return false;
    }
    Device->PressForOneTick(EKeys::LeftMouseButton);
    return true;
}
} // namespace ZorvAutoTestUi

namespace ZorvUI
{
bool WarpCursorToViewport(const FVector2D& Point)
{
    int32 W = 0, H = 0;
    FInputDeviceState* Device = LocalDevice();
    // NaN and infinite points are refused here, before the rounding. Points outside the viewport
    // are not clamped.
    if (!Device || !ViewportSize(W, H) || !std::isfinite(Point.X) || !std::isfinite(Point.Y))
    {
        return false;
    }
    // The canvas is the viewport: its pixels are the cursor's, halves rounded up.
    Device->SetMousePosition(float(std::floor(Point.X + 0.5)), float(std::floor(Point.Y + 0.5)));
    return true;
}

void SimulateKeyPress(const FKey& Key)
{
    if (FInputDeviceState* Device = LocalDevice())
    {
        Device->PressForOneTick(Key);
    }
}

// A key set down stays down until a second call with bDown false; SimulateKeyPress needs no such
// partner.
void HoldKey(const FKey& Key, bool bDown)
{
    if (FInputDeviceState* Device = LocalDevice())
    {
        Device->InputKey(Key, bDown);
    }
}
} // namespace ZorvUI

namespace ZorvAutoTest
{
// Params is a copy, so the actors added on the way down do not reach the caller's ignore list.
FVector TraceTerrainDown(const UWorld* World, float X, float Y, float Z, FCollisionQueryParams Params, const FVector& Fallback)
{
    if (!World)
    {
        return Fallback;
    }
    const FVector Start{double(X), double(Y), double(Z)};
    const FVector End{double(X), double(Y), double(Z) - 6000.0};
    // Each pass repeats the same line with one more actor ignored. Twelve other actors above the
    // terrain use up the passes and give Fallback.
    for (int32 Trace = 0; Trace < 12; ++Trace)
    {
        FHitResult Hit;
        if (!World->LineTraceSingleByChannel(Hit, Start, End, ECC_WorldStatic, Params))
        {
            return Fallback;
        }
        AActor* Actor = Hit.GetActor();
        // A body without an actor cannot be put on the ignore list, so its surface is taken as the
        // ground.
        if (!Actor)
        {
            return Hit.ImpactPoint;
        }
        // A trace that starts inside the terrain has no surface point to offer, so that terrain is
        // ignored like any other actor.
        if (Cast<AZorvTerrainActor>(Actor) && !Hit.bStartPenetrating)
        {
            return Hit.ImpactPoint;
        }
        Params.AddIgnoredActor(BodyOwnerId(Actor));
    }
    return Fallback;
}

bool TraceTerrainHit(const UWorld* World, const FVector& Start, const FVector& End, FCollisionQueryParams Params, FHitResult& OutHit)
{
    if (!World)
    {
        return false;
    }
    for (int32 Trace = 0; Trace < 10; ++Trace)
    {
        // OutHit is overwritten on every pass and may hold some other body's hit after a false
        // return; read it only on true.
        if (!World->LineTraceSingleByChannel(OutHit, Start, End, ECC_WorldStatic, Params))
        {
            return false;
        }
        AActor* Actor = OutHit.GetActor();
        // A start inside the terrain counts as a hit here, unlike in TraceTerrainDown.
        if (Cast<AZorvTerrainActor>(Actor))
        {
            return true;
        }
        if (!Actor)
        {
            // A body without an actor cannot be looked through: no terrain beyond it.
            return false;
        }
        Params.AddIgnoredActor(BodyOwnerId(Actor));
    }
    return false;
}
} // namespace ZorvAutoTest
