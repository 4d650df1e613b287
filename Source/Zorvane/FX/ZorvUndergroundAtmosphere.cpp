#include "Zorvane/FX/ZorvUndergroundAtmosphere.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"

#include <cmath>

namespace
{
FZorvUndergroundAtmosphere::FDepthProbe DepthProbe = nullptr;

constexpr float UpdateInterval = 0.2f;
// The underground air in the renderer's units: thick, nearly level, blue-grey haze that
// starts 1.5 m from the eye.
constexpr float UnderFogDensity = 0.00012f;
constexpr float UnderFogFalloff = 0.000001f;
constexpr float UnderFogStartCm = 150.f;
const FRenderColor UnderFogColor{0.3231432f, 0.38132602f, 0.462077f, 1.f};
// The underground grade lifts the indirect light to 1.6 where the level's own grade has 1.2;
// the renderer carries it as exposure.
constexpr float UnderExposureLift = 1.6f / 1.2f;
const FLinearColor FillColor(0.158961f, 0.274677f, 0.462077f, 1.f);

float Lerp(float A, float B, float T)
{
    return A + (B - A) * T;
}
} // namespace

FZorvAtmosphereWeights FZorvAtmosphereWeights::AtDepth(float D)
{
    FZorvAtmosphereWeights W;
    if (!std::isfinite(D))
    {
        D = 0.f;
    }
    W.AmbienceVolume = FMath::Clamp((D - 1.f) / 6.f, 0.f, 1.f) * 0.8f + 0.001f;
    W.Blend = FMath::Clamp((D - 1.5f) * 0.2f, 0.f, 1.f);
    W.bDeep = W.Blend > 0.6f;
    const float E = FMath::Clamp(2.f * W.Blend, 0.f, 1.f);
    W.SkyLightFactor = 1.f - (3.f - 2.f * E) * E * E;
    W.bSkyVisible = W.Blend < 0.98f;
    W.UnderPostWeight = FMath::Clamp((D - 1.5f) * 0.25f, 0.f, 1.f);
    W.FillFactor = FMath::Clamp((D - 1.5f) / 1.5f, 0.f, 1.f);
    W.FogAlpha = FMath::Clamp((D - 2.f) / 3.f, 0.f, 1.f);
    return W;
}

FZorvUndergroundAtmosphere::~FZorvUndergroundAtmosphere()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (Viewport && bShapedViewport)
    {
        RestoreScene(Viewport->GetScene());
    }
}

void FZorvUndergroundAtmosphere::RestoreScene(FRenderScene& Scene) const
{
    if (!bCaptured)
    {
        return;
    }
    Scene.Sky.AmbientIntensity = SavedSkyLightIntensity;
    Scene.Exposure = SavedExposure;
    Scene.Fog = SavedFog;
}

void FZorvUndergroundAtmosphere::SetDepthProbe(FDepthProbe Probe)
{
    DepthProbe = Probe;
}

void FZorvUndergroundAtmosphere::Update(UWorld* World, float DeltaSeconds)
{
    AtmosphereTimer -= DeltaSeconds;
    if (AtmosphereTimer > 0.f)
    {
        return;
    }
    AtmosphereTimer = UpdateInterval;
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    APawn* Worker = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
    float Depth = 0.f;
    if (!Worker || !DepthProbe || !DepthProbe(Worker, Depth))
    {
        return;
    }
    EnsureAmbience(World);
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        ApplyToScene(Viewport->GetScene(), Depth);
        bShapedViewport = true;
    }
    else
    {
        Weights = FZorvAtmosphereWeights::AtDepth(Depth);
    }
    if (UAudioComponent* Bed = Ambience.Get())
    {
        Bed->SetVolumeMultiplier(Weights.AmbienceVolume);
    }
    UpdateFillLight(World, Worker);
}

void FZorvUndergroundAtmosphere::ApplyToScene(FRenderScene& Scene, float DepthM)
{
    Weights = FZorvAtmosphereWeights::AtDepth(DepthM);
    if (!bCaptured)
    {
        bCaptured = true;
        SavedSkyLightIntensity = Scene.Sky.AmbientIntensity;
        SavedExposure = Scene.Exposure;
        SavedFog = Scene.Fog;
    }
    if (Weights.bDeep != bDeepLighting)
    {
        bDeepLighting = Weights.bDeep;
        ++DeepLightingSwitches;
    }
    Scene.Sky.AmbientIntensity = Weights.bSkyVisible ? SavedSkyLightIntensity * Weights.SkyLightFactor : 0.f;
    Scene.Exposure = SavedExposure * Lerp(1.f, UnderExposureLift, Weights.UnderPostWeight);

    const float X = Weights.FogAlpha;
    FRenderFog& Fog = Scene.Fog;
    Fog.bEnabled = true;
    Fog.Density = Lerp(SavedFog.Density, UnderFogDensity, X);
    Fog.HeightFalloff = Lerp(SavedFog.HeightFalloff, UnderFogFalloff, X);
    Fog.StartDistanceCm = Lerp(SavedFog.StartDistanceCm, UnderFogStartCm, X);
    Fog.Color = {Lerp(SavedFog.Color.R, UnderFogColor.R, X), Lerp(SavedFog.Color.G, UnderFogColor.G, X),
                 Lerp(SavedFog.Color.B, UnderFogColor.B, X), 1.f};
    // Past halfway down the haze is the mine's own, not the sky's.
    Fog.bMatchSky = SavedFog.bMatchSky && X < 0.5f;
}

void FZorvUndergroundAtmosphere::EnsureAmbience(UWorld* World)
{
    if (bAmbienceTried)
    {
        return;
    }
    bAmbienceTried = true;
    USoundBase* Sound = Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Audio/AMB_Underground.AMB_Underground"));
    AActor* Holder = Sound ? World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator) : nullptr;
    if (!Holder)
    {
        return;
    }
    UAudioComponent* Bed = NewObject<UAudioComponent>(Holder, FName("UndergroundAmbience"));
    Bed->SetSound(Sound);
    Bed->bIsUISound = false; // pauses with the game
    Bed->SetVolumeMultiplier(0.f);
    Bed->SetPitchMultiplier(1.f);
    Holder->SetRootComponent(Bed);
    Bed->RegisterComponent();
    Bed->Play(0.f);
    Ambience = Bed;
}

void FZorvUndergroundAtmosphere::UpdateFillLight(UWorld* World, APawn* Worker)
{
    USceneComponent* Camera = Cast<USceneComponent>(Worker->FindComponentByName(FName("Camera")));
    if (!FillLight.Get() && Camera && !bFillTried)
    {
        bFillTried = true;
        AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        if (Holder)
        {
            UPointLightComponent* Light = NewObject<UPointLightComponent>(Holder, FName("UndergroundFill"));
            Light->SetLightColor(FillColor);
            Light->SetAttenuationRadius(1000.f);
            Light->SetIntensity(0.f);
            Holder->SetRootComponent(Light);
            Light->RegisterComponent();
            FillActor = Holder;
            FillLight = Light;
        }
    }
    UPointLightComponent* Light = FillLight.Get();
    if (!Light)
    {
        return;
    }
    if (Camera && Camera != FillAttachedTo.Get())
    {
        Light->AttachToComponent(Camera, FAttachmentTransformRules::KeepRelativeTransform);
        Light->SetRelativeLocation(FVector(-40.0, 0.0, 20.0)); // behind and above the eye
        FillAttachedTo = Camera;
    }
    Light->SetIntensity(Weights.FillFactor * FillMaxIntensity / LumensPerLightUnit);
    Light->SetVisibility(Weights.FillFactor > 0.001f);
}
