#pragma once
// AZorvFurnace: the fired machines, the smelter and the glass kiln. Their mouth glows and
// flickers while they run and sparks fly from it; the counted products they make lie stacked on
// a tray in front, layer over layer like a stack of bars, and a clink sounds as more arrive. The
// first furnace on a site brings the company parts bin. Abstract: only its kinds are placed.
// Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Zorvane/Processing/ZorvProcessor.h"

class UInstancedStaticMeshComponent;
class UMaterialInstanceDynamic;
class UPointLightComponent;

class AZorvFurnace : public AZorvProcessor
{
    ZCLASS(AZorvFurnace, AZorvProcessor, Zorvane)
public:
    AZorvFurnace();

    TObjectPtr<UPointLightComponent> GlowLight;
    TObjectPtr<UStaticMeshComponent> MouthGlow;
    TObjectPtr<UInstancedStaticMeshComponent> Tray;
    TObjectPtr<UMaterialInstanceDynamic> MouthMID;

    FVector MouthLocation = FVector(70.0, 0.0, 70.0);
    FVector TrayLocation = FVector(80.0, 0.0, 50.0);
    double TraySpacingX = 16.0;
    double TraySpacingY = 8.0;
    int32 TrayColumns = 4;
    int32 TrayRows = 2;
    int32 TrayMax = 24;
    FString MouthMeshName = "SM_Smelter_Mouth";
    FString TrayMeshName = "SM_Ingot";
    FLinearColor GlowColour = FLinearColor(1.f, 0.42f, 0.08f, 1.f);
    float LightLumens = 24000.f;
    float GlowEmissive = 120.f;

    /// 0 cold to 1 hot.
    float GlowLevel = 0.f;
    float SparkTimer = 0.f;
    float FlickerPhase = 0.f;
    int32 LastTrayCount = -1;
    double LastClinkTime = -10.0;

    void BeginPlay() override;
    void OnRep_Source() override;
    void TickVisuals(float DeltaSeconds) override;
    void RefreshOutputVisual() override;
    int32 GetTrayCount() const override;
};
