/*
 * Turns a worker's depth into a set of weights and writes them into the scene's sky, fog and post
 * volumes, the ambience bed and the fill light. Update is the throttled entry: it asks the depth
 * probe, has ApplyToScene shape the viewport's scene, then drives sound and light from the same
 * weights. Sky and fog are always blended from the copies saved at the first capture, not from the
 * scene's current values, so repeated updates do not pile up. Those copies must therefore be taken
 * before the first write, and RestoreScene puts them back at the end.
 */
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
// One pointer shared by all instances. Until SetDepthProbe fills it, Update only runs its timer
// down.
FZorvUndergroundAtmosphere::FDepthProbe DepthProbe = nullptr;

constexpr float UpdateInterval = 0.2f;
// The underground air in the renderer's units: thick, nearly level haze that
// starts 1.5 m from the eye.
constexpr float UnderFogDensity = 0.00012f;
constexpr float UnderFogFalloff = 0.000001f;
constexpr float UnderFogStartCm = 150.f;
// The haze's own light underground: the inscattering luminance (cd/m2) of the mine's air, in
// the renderer's scene units (a white surface of luminance L shows L pi / LuxPerSceneUnit).
constexpr float LuminanceToScene = UE_PI / LightUnits::LuxPerSceneUnit;
const FRenderColor UnderFogColor{0.01f * LuminanceToScene, 0.014f * LuminanceToScene, 0.02f * LuminanceToScene, 1.f};
const FLinearColor FillColor(0.158961f, 0.274677f, 0.462077f, 1.f);

float Lerp(float A, float B, float T)
{
    return A + (B - A) * T;
}

// The mine's own grade: neutral white, cooler shadows, a wide exposure range, a stronger
// vignette, a little grain and more of the bounced light.
FPostProcessSettings UnderPostSettings()
{
    // Each value is written along with its own bOverride flag; keep the pairs together when adding
    // a setting.
    FPostProcessSettings S;
    S.bOverride_WhiteTemp = true;
    S.WhiteTemp = 6500.f;
    S.bOverride_ColorGammaShadows = true;
    S.ColorGammaShadows = FLinearColor(0.9f, 0.97f, 1.1f, 1.f);
    S.bOverride_AutoExposureMinBrightness = true;
    S.AutoExposureMinBrightness = -2.f;
    S.bOverride_AutoExposureMaxBrightness = true;
    S.AutoExposureMaxBrightness = 8.f;
    S.bOverride_AutoExposureSpeedUp = true;
    S.AutoExposureSpeedUp = 2.f;
    S.bOverride_AutoExposureSpeedDown = true;
    S.AutoExposureSpeedDown = 1.5f;
    S.bOverride_AutoExposureBias = true;
    S.AutoExposureBias = 0.f;
    S.bOverride_BloomIntensity = true;
    S.BloomIntensity = 0.4f;
    S.bOverride_LocalExposureHighlightContrastScale = true;
    S.LocalExposureHighlightContrastScale = 0.8f;
    S.bOverride_LocalExposureShadowContrastScale = true;
    S.LocalExposureShadowContrastScale = 0.6f;
    S.bOverride_VignetteIntensity = true;
    S.VignetteIntensity = 0.25f;
    S.bOverride_FilmGrainIntensity = true;
    S.FilmGrainIntensity = 0.08f;
    S.bOverride_IndirectLightingIntensity = true;
    S.IndirectLightingIntensity = 1.6f;
    S.bOverride_LumenFinalGatherQuality = true;
    S.LumenFinalGatherQuality = 2.f;
    S.bOverride_LumenMaxTraceDistance = true;
    S.LumenMaxTraceDistance = 3000.f;
    S.bOverride_LumenSkylightLeaking = true;
    S.LumenSkylightLeaking = 0.f;
    return S;
}
} // namespace

// Overwrites the listed fields in place, so the caller must copy the settings first if it wants
// them back. The lighting methods are left to SetDeepLighting. The local exposure scales equal
// those of the underground volume, so they stay put while that volume blends in.
void FZorvUndergroundAtmosphere::ApplyLevelGrade(FPostProcessSettings& S)
{
    S.bOverride_ColorSaturation = true;
    S.ColorSaturation = FLinearColor(1.f, 1.f, 1.f, 1.f);
    S.bOverride_ColorContrast = true;
    S.ColorContrast = FLinearColor(1.f, 1.f, 1.f, 1.f);
    S.bOverride_ColorSaturationShadows = true;
    S.ColorSaturationShadows = FLinearColor(1.05f, 1.05f, 1.05f, 1.f);
    S.bOverride_ColorGammaShadows = true;
    S.ColorGammaShadows = FLinearColor(0.94f, 0.98f, 1.06f, 1.f);
    S.bOverride_ColorSaturationMidtones = true;
    S.ColorSaturationMidtones = FLinearColor(1.08f, 1.08f, 1.08f, 1.f);
    S.bOverride_ColorGainHighlights = true;
    S.ColorGainHighlights = FLinearColor(1.03f, 1.f, 0.96f, 1.f);
    S.bOverride_FilmSlope = true;
    S.FilmSlope = 0.86f;
    S.bOverride_FilmToe = true;
    S.FilmToe = 0.45f;
    S.bOverride_FilmShoulder = true;
    S.FilmShoulder = 0.26f;
    S.bOverride_FilmBlackClip = true;
    S.FilmBlackClip = 0.f;
    S.bOverride_FilmWhiteClip = true;
    S.FilmWhiteClip = 0.04f;
    S.bOverride_BloomIntensity = true;
    S.BloomIntensity = 0.3f;
    S.bOverride_LocalExposureHighlightContrastScale = true;
    S.LocalExposureHighlightContrastScale = 0.8f;
    S.bOverride_LocalExposureShadowContrastScale = true;
    S.LocalExposureShadowContrastScale = 0.6f;
    S.bOverride_VignetteIntensity = true;
    S.VignetteIntensity = 0.15f;
    S.bOverride_IndirectLightingIntensity = true;
    S.IndirectLightingIntensity = 1.2f;
    S.bOverride_LumenDiffuseColorBoost = true;
    S.LumenDiffuseColorBoost = 1.3f;
    S.bOverride_LumenSkylightLeaking = true;
    S.LumenSkylightLeaking = 0.2f;
}

// Both directions write a definite method: coming back up selects Lumen, not whatever the volume
// had before. Only RestoreScene brings the volume's own choice back.
void FZorvUndergroundAtmosphere::SetDeepLighting(FPostProcessSettings& S, bool bDeep)
{
    S.bOverride_DynamicGlobalIlluminationMethod = true;
    S.bOverride_ReflectionMethod = true;
    S.DynamicGlobalIlluminationMethod = bDeep ? EDynamicGlobalIlluminationMethod::None : EDynamicGlobalIlluminationMethod::Lumen;
    S.ReflectionMethod = bDeep ? EReflectionMethod::ScreenSpace : EReflectionMethod::Lumen;
}

// Each weight is its own clamped ramp over depth. At 3 m: ambience 0.268, Blend 0.3, sky factor
// 0.352, post weight 0.375, fill 1, fog one third, and not yet deep.
FZorvAtmosphereWeights FZorvAtmosphereWeights::AtDepth(float D)
{
    FZorvAtmosphereWeights W;
    // A NaN or infinite depth counts as the surface, so it cannot spread into the light, fog and
    // volume values.
    if (!std::isfinite(D))
    {
        D = 0.f;
    }
    // The added 0.001 keeps the multiplier above zero even at the surface; at 7 m it comes to
    // 0.801.
    W.AmbienceVolume = FMath::Clamp((D - 1.f) / 6.f, 0.f, 1.f) * 0.8f + 0.001f;
    W.Blend = FMath::Clamp((D - 1.5f) * 0.2f, 0.f, 1.f);
    W.bDeep = W.Blend > 0.6f;
    // E reaches 1 when Blend is 0.5, at 4 m, so the smoothstep below has already taken the sky
    // factor to 0 before bSkyVisible drops at 6.4 m.
    const float E = FMath::Clamp(2.f * W.Blend, 0.f, 1.f);
    W.SkyLightFactor = 1.f - (3.f - 2.f * E) * E * E;
    W.bSkyVisible = W.Blend < 0.98f;
    W.UnderPostWeight = FMath::Clamp((D - 1.5f) * 0.25f, 0.f, 1.f);
    W.FillFactor = FMath::Clamp((D - 1.5f) / 1.5f, 0.f, 1.f);
    W.FogAlpha = FMath::Clamp((D - 2.f) / 3.f, 0.f, 1.f);
    return W;
}

// Acts only if Update has shaped a viewport. Code that calls ApplyToScene on a scene of its own
// has to call RestoreScene itself.
FZorvUndergroundAtmosphere::~FZorvUndergroundAtmosphere()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (Viewport && bShapedViewport)
    {
        RestoreScene(Viewport->GetScene());
    }
}

// Changes none of the saved state, so a second call writes the same values again.
void FZorvUndergroundAtmosphere::RestoreScene(FRenderScene& Scene) const
{
    if (!bCaptured)
    {
        return;
    }
    Scene.Sky.AmbientIntensity = SavedSkyLightIntensity;
    Scene.Fog = SavedFog;
    // Erasing moves the later volumes, so the level's volume is looked up only afterwards.
    std::erase_if(Scene.PostVolumes, [](const FRenderPostVolume& Volume) { return Volume.Name == UnderPostName; });
    if (FRenderPostVolume* Level = PostProcess::Find(Scene.PostVolumes, LevelVolumeName))
    {
        Level->Settings = SavedLevelSettings;
    }
}

void FZorvUndergroundAtmosphere::SetDepthProbe(FDepthProbe Probe)
{
    DepthProbe = Probe;
}

void FZorvUndergroundAtmosphere::Update(UWorld* World, float DeltaSeconds)
{
    // The timer starts at 0, so the first frame already does the work. It is then reset to the
    // full interval, not topped up, so a long frame never causes catch-up runs: with 0.15 s frames
    // the work is done every 0.3 s.
    AtmosphereTimer -= DeltaSeconds;
    if (AtmosphereTimer > 0.f)
    {
        return;
    }
    AtmosphereTimer = UpdateInterval;
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    APawn* Worker = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
    float Depth = 0.f;
    // Without a local worker or a depth everything stays as last set. Past this point World is
    // known to be valid, since the worker was reached through it.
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
        // With no viewport there is no scene to shape, but the bed and the fill light below still
        // need fresh weights.
        Weights = FZorvAtmosphereWeights::AtDepth(Depth);
    }
    if (UAudioComponent* Bed = Ambience.Get())
    {
        Bed->SetVolumeMultiplier(Weights.AmbienceVolume);
    }
    UpdateFillLight(World, Worker);
}

// Expects the same scene on each call, because sky and fog are captured just once per object. The
// level's volume is remembered by name, since a pointer into PostVolumes would not survive changes
// to the array.
void FZorvUndergroundAtmosphere::ApplyToScene(FRenderScene& Scene, float DepthM)
{
    Weights = FZorvAtmosphereWeights::AtDepth(DepthM);
    if (!bCaptured)
    {
        bCaptured = true;
        SavedSkyLightIntensity = Scene.Sky.AmbientIntensity;
        SavedFog = Scene.Fog;
    }
    // The level's own unbound volume: graded once each time one is found.
    FRenderPostVolume* Level = LevelVolumeName.empty() ? nullptr : PostProcess::Find(Scene.PostVolumes, LevelVolumeName);
    // Reached on the first call and again whenever the remembered volume has gone; the first
    // unbound volume that is not our own is then taken.
    if (!Level)
    {
        LevelVolumeName.clear();
        for (FRenderPostVolume& Volume : Scene.PostVolumes)
        {
            if (Volume.bUnbound && Volume.Name != UnderPostName)
            {
                Level = &Volume;
                LevelVolumeName = Volume.Name;
                // Copied before the grade is written over it, or RestoreScene could only return
                // graded settings.
                SavedLevelSettings = Volume.Settings;
                ApplyLevelGrade(Volume.Settings);
                // A newly found volume keeps its own lighting methods until the worker is deep.
                bDeepLighting = false;
                break;
            }
        }
    }
    // Writes only on a change. As a new volume starts with bDeepLighting false, one found while
    // the worker is deep is switched in this same pass.
    if (Level && Weights.bDeep != bDeepLighting)
    {
        bDeepLighting = Weights.bDeep;
        ++DeepLightingSwitches;
        SetDeepLighting(Level->Settings, bDeepLighting);
    }
    // Scales the saved intensity; scaling the current one would shrink it again at every update.
    Scene.Sky.AmbientIntensity = Weights.bSkyVisible ? SavedSkyLightIntensity * Weights.SkyLightFactor : 0.f;

    FRenderPostVolume* Under = PostProcess::Find(Scene.PostVolumes, UnderPostName);
    if (!Under)
    {
        FRenderPostVolume Made;
        Made.Name = UnderPostName;
        Made.bUnbound = true;
        Made.Priority = 1.f;
        Made.Settings = UnderPostSettings();
        // Adding a volume may reallocate the array, which leaves Level dangling, so Level must not
        // be used from here on. Under is taken from the array after the insertion for the same
        // reason.
        Scene.PostVolumes.push_back(std::move(Made));
        Under = &Scene.PostVolumes.back();
    }
    // The volume stays in the list at weight 0 near the surface; only RestoreScene removes it.
    Under->BlendWeight = Weights.UnderPostWeight;

    const float X = Weights.FogAlpha;
    FRenderFog& Fog = Scene.Fog;
    // The fog is switched on even at the surface, with the level's own values there. RestoreScene
    // returns the level's flag along with the rest of SavedFog.
    Fog.bEnabled = true;
    // With a saved start distance of 450 cm, a depth of 3 m (X one third) gives 350 cm.
    Fog.Density = Lerp(SavedFog.Density, UnderFogDensity, X);
    Fog.HeightFalloff = Lerp(SavedFog.HeightFalloff, UnderFogFalloff, X);
    Fog.StartDistanceCm = Lerp(SavedFog.StartDistanceCm, UnderFogStartCm, X);
    // The level's haze glows with the sky's light, which fades with the sky light as the worker
    // goes down; the eye adapting to the dark must not turn that glow into a bright wall.
    const float Sky = Weights.bSkyVisible ? Weights.SkyLightFactor : 0.f;
    // The sky factor dims the level's colour before the blend: at 3 m about 0.235 of the saved red
    // remains, plus a third of the underground red.
    Fog.Color = {Lerp(SavedFog.Color.R * Sky, UnderFogColor.R, X), Lerp(SavedFog.Color.G * Sky, UnderFogColor.G, X),
                 Lerp(SavedFog.Color.B * Sky, UnderFogColor.B, X), 1.f};
    // Past halfway down the haze is the mine's own, not the sky's.
    Fog.bMatchSky = SavedFog.bMatchSky && X < 0.5f;
}

void FZorvUndergroundAtmosphere::EnsureAmbience(UWorld* World)
{
    if (bAmbienceTried)
    {
        return;
    }
    // Set before loading, so a missing sound or a failed spawn is not tried again at each update.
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
    // Starts silent; Update sets the real volume right after this returns.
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
    // The one try is used up only once a camera exists, so a worker that has none yet does not
    // cost the light its chance.
    if (!FillLight.Get() && Camera && !bFillTried)
    {
        bFillTried = true;
        AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        if (Holder)
        {
            UPointLightComponent* Light = NewObject<UPointLightComponent>(Holder, FName("UndergroundFill"));
            Light->SetLightColor(FillColor);
            Light->SetAttenuationRadius(1000.f);
            Light->SetIntensityUnits(ELightUnits::Lumens);
            Light->SetIntensity(0.f);
            Holder->SetRootComponent(Light);
            Light->RegisterComponent();
            // Held through weak pointers only, so the light may be gone later; that is why it is
            // fetched and tested again below.
            FillActor = Holder;
            FillLight = Light;
        }
    }
    UPointLightComponent* Light = FillLight.Get();
    if (!Light)
    {
        return;
    }
    // Attaches again only when the camera is a different one, as after a change of pawn. With no
    // camera the light stays where it was last attached.
    if (Camera && Camera != FillAttachedTo.Get())
    {
        Light->AttachToComponent(Camera, FAttachmentTransformRules::KeepRelativeTransform);
        Light->SetRelativeLocation(FVector(-40.0, 0.0, 20.0)); // behind and above the eye
        FillAttachedTo = Camera;
    }
    // At 2.25 m the factor is 0.5, which gives 1250 lumens.
    Light->SetIntensity(Weights.FillFactor * FillMaxIntensity);
    Light->SetVisibility(Weights.FillFactor > 0.001f);
}
