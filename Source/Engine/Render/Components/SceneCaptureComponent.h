#pragma once
// A second camera that draws part of the world into a render target: only the components of
// its own actor and of the actors on its show-only list, from the component's location and
// rotation with its own field of view, over a plain clear colour. The viewport renders every
// capturing component once a frame before the HUD draws, so a HUD sees this frame's picture.
// An actor that owns a capture is drawn only by its captures, never in the main view.
// Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/SceneComponent.h"

class AActor;
class FRenderTexture;

class USceneCaptureComponent : public USceneComponent
{
    ZCLASS(USceneCaptureComponent, USceneComponent, Engine)
public:
    USceneCaptureComponent();

    /// Horizontal field of view in degrees.
    float FOVAngle = 30.0f;
    /// Made with FRenderTexture::CreateRenderTarget; nothing is captured without one.
    TSharedPtr<FRenderTexture> TextureTarget;
    /// Captures every frame while set.
    bool bCaptureEveryFrame = false;
    /// Other actors drawn into the capture besides the capture's own actor.
    TArray<TWeakObjectPtr<AActor>> ShowOnlyActors;
    FLinearColor ClearColor = FLinearColor(0, 0, 0, 1);
    /// Light of the sky on surfaces inside the capture.
    float AmbientIntensity = 0.25f;
};
