#pragma once
// AZorvCatalogPreview: the off-screen photo stage of the catalog terminal page. Far below the
// site, one item turns on a pivot under three point lights while a second camera films it
// into a 512 x 512 render target that the page draws as its preview. The page puts the item
// on the stage and keeps ShowUntil half a second ahead; the stage stops filming once that
// passes. One stage per map, spawned on first use. Game thread only.

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"

class FRenderTexture;
class UPointLightComponent;
class USceneCaptureComponent;
class UStaticMeshComponent;
class UWorld;
class UZorvToolDef;

class AZorvCatalogPreview : public AActor
{
    ZCLASS(AZorvCatalogPreview, AActor, Zorvane)
public:
    AZorvCatalogPreview();

    /// Where the stage stands: far under any site.
    static constexpr double StageZ = -250000.0;
    /// Degrees a second the item turns.
    static constexpr float SpinDegreesPerSecond = 28.0f;
    /// The stage's lamp strengths k (L / 100)^2 are photographer's figures; our point lights
    /// scale the light's colour directly, so they are brought down to an even exposure.
    static constexpr float LightUnitScale = 0.045f;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Spawns the stage; null when the world refuses it (the page then shows icons).
    static AZorvCatalogPreview* SpawnStage(UWorld* World);
    /// Puts the tool on the stage; whether it has a mesh to show.
    bool ShowTool(const UZorvToolDef* Tool);
    /// Places a light along a direction at distance L with its strength for that distance.
    static void PlacePreviewLight(UPointLightComponent& Light, const FVector& Direction, float L, float K);

    TObjectPtr<USceneComponent> Pivot;
    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<USceneCaptureComponent> Capture;
    TObjectPtr<UPointLightComponent> Key;
    TObjectPtr<UPointLightComponent> Fill;
    TObjectPtr<UPointLightComponent> Rim;
    /// The 512 x 512 picture, made at begin-play.
    TSharedPtr<FRenderTexture> Target;
    TWeakObjectPtr<UZorvToolDef> PreviewTool;
    bool bHasItem = false;
    double ShowUntil = 0;
    float SpinYaw = 0;
};
