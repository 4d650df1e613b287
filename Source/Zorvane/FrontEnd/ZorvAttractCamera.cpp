/*
 * Holds the lens and fade state of one camera and moves both on each tick, also while the game is
 * paused. Callers write the target focus and start, hold or stop fades. A timed fade and a manual
 * one exclude each other: starting either clears the other's flag, and the latest call wins.
 */
#include "Zorvane/FrontEnd/ZorvAttractCamera.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/World/SceneComponent.h"
#include "Zorvane/FrontEnd/ZorvAttract.h"

#include <algorithm>

ZCLASS_IMPL(AZorvAttractCamera)

AZorvAttractCamera::AZorvAttractCamera()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
    bReplicates = false;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root.Get());
    // A film look that stays out of the way of the menu over it.
    PostProcessSettings.bOverride_VignetteIntensity = true;
    PostProcessSettings.VignetteIntensity = 0.45f;
    PostProcessSettings.bOverride_FilmGrainIntensity = true;
    PostProcessSettings.FilmGrainIntensity = 0.15f;
}

void AZorvAttractCamera::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    TickLens(DeltaSeconds);
}

void AZorvAttractCamera::TickLens(float DeltaSeconds)
{
    ShownFocusDistance = FMath::FInterpTo(ShownFocusDistance, ManualFocusDistance, DeltaSeconds, FocusInterpSpeed);
    if (!bFading)
    {
        return;
    }
    FadeTime += DeltaSeconds;
    // A fade of 0 seconds gives K = 1, so it ends on its first tick without a division by zero.
    // Halfway through a 0.25 s fade from 0 to 1, K and FadeAlpha are both 0.5.
    const float K = FadeSeconds > 0.f ? std::clamp(FadeTime / FadeSeconds, 0.f, 1.f) : 1.f;
    FadeAlpha = FadeFrom + (FadeTo - FadeFrom) * K;
    if (K >= 1.f)
    {
        bFading = false;
        // Without the hold, even a fade to black snaps back to clear here.
        FadeAlpha = bHoldWhenFinished ? FadeTo : 0.f;
    }
}

void AZorvAttractCamera::StartCameraFade(float From, float To, float Seconds, bool bHold)
{
    bManualFade = false;
    bFading = true;
    FadeFrom = std::clamp(From, 0.f, 1.f);
    FadeTo = std::clamp(To, 0.f, 1.f);
    FadeSeconds = std::max(0.f, Seconds);
    FadeTime = 0.f;
    bHoldWhenFinished = bHold;
    FadeAlpha = FadeFrom;
}

void AZorvAttractCamera::SetManualCameraFade(float Alpha)
{
    bFading = false;
    bManualFade = true;
    FadeAlpha = std::clamp(Alpha, 0.f, 1.f);
}

void AZorvAttractCamera::StopCameraFade()
{
    bFading = false;
    bManualFade = false;
    FadeAlpha = 0.f;
}

float AZorvAttractCamera::GetHorizontalFovDeg() const { return ZorvAttract::HorizontalFovDeg(CurrentFocalLength); }
