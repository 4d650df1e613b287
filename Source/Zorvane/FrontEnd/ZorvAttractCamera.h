#pragma once
// AZorvAttractCamera: the cine camera that films the attract site behind the menu. It holds a
// lens (focal length, aperture, focus distance that eases towards the one asked for), the
// picture's own post settings, and the fade to and from black that the cuts go through. The menu
// controller looks through it while it is the view target, and the menu HUD lays the fade over
// the world. Nothing is replicated. Game thread only.

#include "Engine/Render/PostProcessSettings.h"
#include "Engine/World/Actor.h"

class AZorvAttractCamera : public AActor
{
    ZCLASS(AZorvAttractCamera, AActor, Zorvane)
public:
    AZorvAttractCamera();

    TObjectPtr<USceneComponent> Root;

    // --- Lens ---
    float CurrentFocalLength = 35.f;
    float CurrentAperture = 4.f;
    /// The focus asked for, cm; the shown focus eases towards it at FocusInterpSpeed.
    float ManualFocusDistance = 1000.f;
    float ShownFocusDistance = 1000.f;
    float FocusInterpSpeed = 3.f;
    /// The picture's settings over the level's (vignette, grain, no motion blur; the shaft
    /// shot's exposure).
    FPostProcessSettings PostProcessSettings;
    float PostProcessBlendWeight = 1.f;

    // --- Fade to black (0 clear, 1 black) ---
    float FadeAlpha = 0.f;
    float FadeFrom = 0.f;
    float FadeTo = 0.f;
    float FadeSeconds = 0.f;
    float FadeTime = 0.f;
    bool bFading = false;
    bool bHoldWhenFinished = false;
    /// The manual fade holds FadeAlpha until the next fade or stop.
    bool bManualFade = false;

    void Tick(float DeltaSeconds) override;

    /// Fades from From to To over Seconds; with bHold the end value stays, otherwise the view
    /// is clear again when the fade ends.
    void StartCameraFade(float From, float To, float Seconds, bool bHold);
    /// Holds the view at Alpha until another fade starts.
    void SetManualCameraFade(float Alpha);
    /// Ends any fade: the view is clear.
    void StopCameraFade();
    /// Moves the fade and the focus on by DeltaSeconds.
    void TickLens(float DeltaSeconds);

    /// The horizontal field of view of the current focal length.
    float GetHorizontalFovDeg() const;
};
