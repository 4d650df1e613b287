#pragma once
// AZorvLookPreview: a worker figure that shows a look on a turntable in the menus: the worker
// body, its hard hat and the look pieces, turning slowly unless held at the front for a moment.
// Ticks while the game is paused. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Player/ZorvLook.h"

class USkeletalMeshComponent;
class UStaticMeshComponent;
class UZorvLookComponent;

class AZorvLookPreview : public AActor
{
    ZCLASS(AZorvLookPreview, AActor, Zorvane)
public:
    AZorvLookPreview();

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<USkeletalMeshComponent> Body;
    TObjectPtr<UStaticMeshComponent> HardHat;
    TObjectPtr<UZorvLookComponent> Look;

    float FrontYaw = 0.f;
    float SpinSpeed = 22.f;
    bool bSpin = true;
    float CurrentYaw = 0.f;
    double HoldFrontUntil = 0.0;
    FLinearColor CrewColor = FLinearColor(1.0f, 0.55f, 0.05f, 1.0f);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void ApplyLook(const FZorvLook& InLook);
    void SetCrewColor(const FLinearColor& Color);
    void HoldFrontFor(double Seconds);
    /// The head socket raised by 12 cm, else the root raised by 165 cm.
    FVector GetHeadLocation() const;
    /// The yaw a turntable at Yaw reaches after Seconds (spinning, or easing to the front).
    static float StepYaw(float Yaw, float FrontYaw, float SpinSpeed, bool bSpinning, float Seconds);
};
