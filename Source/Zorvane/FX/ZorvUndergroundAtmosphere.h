#pragma once
// FZorvUndergroundAtmosphere: the deeper this machine's own worker is below the ground
// surface, the more the view turns into a mine: an ambience bed fades in, the sky's ambient
// light fades out and is finally gone, the height fog thickens and turns blue-grey, the
// underground post volume blends in, a soft blue fill light rides behind the worker's eye, and
// below 4.5 m the level's own post volume drops to the cheaper lighting methods. The level's
// volume gets the game's colour grade the first time it is found. It
// shapes the frame this machine draws (the viewport's scene) at most five times a second;
// nothing is replicated or saved. Owned by the FX subsystem. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/RenderScene.h"

class AActor;
class APawn;
class UAudioComponent;
class UPointLightComponent;
class USceneComponent;
class UWorld;

/// Everything the atmosphere takes from one depth d (metres below the undug surface).
struct FZorvAtmosphereWeights
{
    float AmbienceVolume = 0.001f; ///< silent down to 1 m, 0.8 at 7 m
    float Blend = 0.f;             ///< clamp((d - 1.5) x 0.2, 0, 1)
    bool bDeep = false;            ///< deeper than 4.5 m: the cheap lighting methods
    float SkyLightFactor = 1.f;    ///< of the saved sky-light intensity (smooth fade 1.5 to 4 m)
    bool bSkyVisible = true;       ///< above 6.4 m
    float UnderPostWeight = 0.f;   ///< none above 1.5 m, full at 5.5 m
    float FillFactor = 0.f;        ///< of the fill light's full intensity; full from 3 m
    float FogAlpha = 0.f;          ///< from the level fog (2 m) to the underground fog (5 m)

    static FZorvAtmosphereWeights AtDepth(float DepthM);
};

class FZorvUndergroundAtmosphere
{
public:
    /// The depth of a pawn below the surface when it is one of the game's workers; false
    /// otherwise. The game's top module sets it once (this module cannot see the worker).
    using FDepthProbe = bool (*)(const APawn* Pawn, float& OutDepthM);
    static void SetDepthProbe(FDepthProbe Probe);

    /// Full light of the fill light in lumens.
    static constexpr float FillMaxIntensity = 2500.f;

    FZorvUndergroundAtmosphere() = default;
    FZorvUndergroundAtmosphere(const FZorvUndergroundAtmosphere&) = delete;
    FZorvUndergroundAtmosphere& operator=(const FZorvUndergroundAtmosphere&) = delete;
    /// Gives the view back the level's own air, so the next map does not start underground.
    ~FZorvUndergroundAtmosphere();
    /// Puts the captured level air back into Scene (nothing before the first capture).
    void RestoreScene(FRenderScene& Scene) const;

    /// Every frame; does its work every 0.2 s.
    void Update(UWorld* World, float DeltaSeconds);
    /// One update at depth d onto Scene (also what Update does with the viewport's scene).
    void ApplyToScene(FRenderScene& Scene, float DepthM);

    /// Writes the game's colour grade into the settings of the level's own post volume.
    static void ApplyLevelGrade(FPostProcessSettings& Settings);
    /// The lighting methods of the level's volume: none and screen-space reflections deep
    /// down, the full methods above.
    static void SetDeepLighting(FPostProcessSettings& Settings, bool bDeep);
    /// The name of the underground post volume this adds to the view.
    static constexpr const char* UnderPostName = "UnderPost";

    bool IsDeepLighting() const { return bDeepLighting; }
    /// How often the deep lighting has been switched on or off.
    int32 GetDeepLightingSwitches() const { return DeepLightingSwitches; }
    const FZorvAtmosphereWeights& GetWeights() const { return Weights; }

private:
    void EnsureAmbience(UWorld* World);
    void UpdateFillLight(UWorld* World, APawn* Worker);

    float AtmosphereTimer = 0.f;
    TWeakObjectPtr<UAudioComponent> Ambience;
    bool bAmbienceTried = false;
    bool bFillTried = false;
    TWeakObjectPtr<AActor> FillActor;
    TWeakObjectPtr<UPointLightComponent> FillLight;
    TWeakObjectPtr<USceneComponent> FillAttachedTo;
    FZorvAtmosphereWeights Weights;

    // The level's own air, taken from the scene the first time it is shaped.
    bool bCaptured = false;
    bool bShapedViewport = false;
    float SavedSkyLightIntensity = 1.f;
    FRenderFog SavedFog;
    /// The level volume graded here, and its settings before the grade.
    FString LevelVolumeName;
    FPostProcessSettings SavedLevelSettings;
    bool bDeepLighting = false;
    int32 DeepLightingSwitches = 0;
};
