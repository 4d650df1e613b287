#include "Zorvane/FX/ZorvUndergroundAtmosphere.h"

#include <gtest/gtest.h>

TEST(ZorvUndergroundAtmosphere, WeightsAtDepth)
{
    struct FCase
    {
        float Depth, Ambience, SkyLight, UnderPost, Fill, Fog;
        bool bSky, bDeep;
    };
    const FCase Cases[] = {
        {0.f, 0.001f, 1.f, 0.f, 0.f, 0.f, true, false},
        {1.f, 0.001f, 1.f, 0.f, 0.f, 0.f, true, false},
        {3.f, 0.26767f, 0.352f, 0.375f, 1.f, 1.f / 3.f, true, false},
        {4.f, 0.401f, 0.f, 0.625f, 1.f, 2.f / 3.f, true, false},
        {5.f, 0.5343333f, 0.f, 0.875f, 1.f, 1.f, true, true},
        {7.f, 0.801f, 0.f, 1.f, 1.f, 1.f, false, true},
    };
    for (const FCase& C : Cases)
    {
        const FZorvAtmosphereWeights W = FZorvAtmosphereWeights::AtDepth(C.Depth);
        EXPECT_NEAR(W.AmbienceVolume, C.Ambience, 1e-4f) << C.Depth;
        EXPECT_NEAR(W.SkyLightFactor, C.SkyLight, 1e-4f) << C.Depth;
        EXPECT_NEAR(W.UnderPostWeight, C.UnderPost, 1e-5f) << C.Depth;
        EXPECT_NEAR(W.FillFactor, C.Fill, 1e-5f) << C.Depth;
        EXPECT_NEAR(W.FogAlpha, C.Fog, 1e-5f) << C.Depth;
        EXPECT_EQ(W.bSkyVisible, C.bSky) << C.Depth;
        EXPECT_EQ(W.bDeep, C.bDeep) << C.Depth;
    }
}

namespace
{
/// A scene with the level's own plain unbound volume, as a site's view starts.
FRenderScene SceneWithLevelVolume()
{
    FRenderScene Scene;
    FRenderPostVolume Level;
    Level.Name = "Level";
    Scene.PostVolumes.push_back(Level);
    return Scene;
}
} // namespace

TEST(ZorvUndergroundAtmosphere, SceneTurnsIntoAMineAndBack)
{
    FRenderScene Scene = SceneWithLevelVolume();
    Scene.Sky.AmbientIntensity = 0.5f;
    Scene.Fog.bEnabled = true;
    Scene.Fog.bMatchSky = true;
    Scene.Fog.Density = 0.00002f;
    Scene.Fog.StartDistanceCm = 2000.f;
    Scene.Fog.Color = {0.6f, 0.6f, 0.6f, 1.f};
    FZorvUndergroundAtmosphere Air;

    Air.ApplyToScene(Scene, 0.f);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.5f);
    EXPECT_FLOAT_EQ(Scene.Fog.Density, 0.00002f);
    EXPECT_TRUE(Scene.Fog.bMatchSky);
    EXPECT_FLOAT_EQ(Scene.Fog.Color.G, 0.6f);

    Air.ApplyToScene(Scene, 3.f);
    EXPECT_NEAR(Scene.Sky.AmbientIntensity, 0.5f * 0.352f, 1e-5f);
    EXPECT_NEAR(Scene.Fog.StartDistanceCm, 2000.f + (150.f - 2000.f) / 3.f, 1e-2f);
    // The haze's glow is the sky's, fading with it, a third of the way to the mine's own.
    EXPECT_NEAR(Scene.Fog.Color.G, 0.6f * 0.352f * (2.f / 3.f), 1e-4f);

    // Down past 4.5 m the deep lighting comes on once; back above it goes off once.
    Air.ApplyToScene(Scene, 4.f);
    EXPECT_FALSE(Air.IsDeepLighting());
    Air.ApplyToScene(Scene, 5.f);
    Air.ApplyToScene(Scene, 5.5f);
    EXPECT_TRUE(Air.IsDeepLighting());
    EXPECT_EQ(Air.GetDeepLightingSwitches(), 1);
    EXPECT_FALSE(Scene.Fog.bMatchSky);

    Air.ApplyToScene(Scene, 7.f);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.f); // sky light hidden below 6.4 m
    // The mine's air glows at 0.014 cd/m2 in green: a white wall of that luminance shows
    // 0.014 pi / 61766 scene units, next to nothing once the eye has adapted.
    EXPECT_NEAR(Scene.Fog.Color.G, 0.014f * 3.14159265f / 61766.2f, 1e-9f);

    Air.ApplyToScene(Scene, 4.f);
    EXPECT_FALSE(Air.IsDeepLighting());
    EXPECT_EQ(Air.GetDeepLightingSwitches(), 2);

    // Back at the surface the level's own air returns.
    Air.ApplyToScene(Scene, 0.f);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.5f);
    EXPECT_FLOAT_EQ(Scene.Fog.Density, 0.00002f);
    EXPECT_FLOAT_EQ(Scene.Fog.StartDistanceCm, 2000.f);
    EXPECT_TRUE(Scene.Fog.bMatchSky);
}

TEST(ZorvUndergroundAtmosphere, RestoreGivesBackTheLevelsOwnAir)
{
    FRenderScene Scene = SceneWithLevelVolume();
    Scene.Sky.AmbientIntensity = 0.4f;
    Scene.Exposure = 1.1f;
    Scene.Fog.Density = 0.00002f;
    FZorvUndergroundAtmosphere Air;
    Air.RestoreScene(Scene); // nothing captured yet: nothing changes
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.4f);
    Air.ApplyToScene(Scene, 8.f);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.f);
    EXPECT_EQ(Scene.PostVolumes.size(), 2u);
    EXPECT_TRUE(Scene.PostVolumes[0].Settings.bOverride_VignetteIntensity);
    Air.RestoreScene(Scene);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.4f);
    EXPECT_FLOAT_EQ(Scene.Exposure, 1.1f);
    EXPECT_FLOAT_EQ(Scene.Fog.Density, 0.00002f);
    // The mine's volume is gone and the level's is plain again.
    ASSERT_EQ(Scene.PostVolumes.size(), 1u);
    EXPECT_FALSE(Scene.PostVolumes[0].Settings.bOverride_VignetteIntensity);
    EXPECT_FALSE(Scene.PostVolumes[0].Settings.bOverride_DynamicGlobalIlluminationMethod);
}

TEST(ZorvUndergroundAtmosphere, LevelVolumeIsGradedOnceAndTheMinesVolumeBlendsByDepth)
{
    FRenderScene Scene = SceneWithLevelVolume();
    FZorvUndergroundAtmosphere Air;
    Air.ApplyToScene(Scene, 0.f);
    ASSERT_EQ(Scene.PostVolumes.size(), 2u);
    const FPostProcessSettings& Level = Scene.PostVolumes[0].Settings;
    EXPECT_TRUE(Level.bOverride_ColorGammaShadows);
    EXPECT_FLOAT_EQ(Level.ColorGammaShadows.R, 0.94f);
    EXPECT_FLOAT_EQ(Level.ColorGammaShadows.B, 1.06f);
    EXPECT_FLOAT_EQ(Level.ColorSaturationMidtones.G, 1.08f);
    EXPECT_FLOAT_EQ(Level.ColorGainHighlights.B, 0.96f);
    EXPECT_FLOAT_EQ(Level.FilmSlope, 0.86f);
    EXPECT_FLOAT_EQ(Level.VignetteIntensity, 0.15f);
    EXPECT_FLOAT_EQ(Level.IndirectLightingIntensity, 1.2f);
    // The level keeps its own lighting methods until the worker first goes deep.
    EXPECT_FALSE(Level.bOverride_DynamicGlobalIlluminationMethod);

    const FRenderPostVolume& Under = Scene.PostVolumes[1];
    EXPECT_EQ(Under.Name, FZorvUndergroundAtmosphere::UnderPostName);
    EXPECT_TRUE(Under.bUnbound);
    EXPECT_FLOAT_EQ(Under.Priority, 1.f);
    EXPECT_FLOAT_EQ(Under.Settings.IndirectLightingIntensity, 1.6f);
    EXPECT_FLOAT_EQ(Under.Settings.ColorGammaShadows.B, 1.1f);
    EXPECT_FLOAT_EQ(Under.Settings.FilmGrainIntensity, 0.08f);

    // Weight by depth; the blended frame moves from the level's values to the mine's.
    const struct
    {
        float Depth, Weight, Indirect, Vignette;
    } Cases[] = {{0.f, 0.f, 1.2f, 0.15f}, {3.f, 0.375f, 1.35f, 0.1875f}, {5.5f, 1.f, 1.6f, 0.25f}, {9.f, 1.f, 1.6f, 0.25f}};
    for (const auto& C : Cases)
    {
        Air.ApplyToScene(Scene, C.Depth);
        ASSERT_EQ(Scene.PostVolumes.size(), 2u) << C.Depth;
        EXPECT_NEAR(Scene.PostVolumes[1].BlendWeight, C.Weight, 1e-6f) << C.Depth;
        const FPostProcessSettings Frame = PostProcess::Blend(Scene.PostVolumes);
        EXPECT_NEAR(Frame.IndirectLightingIntensity, C.Indirect, 1e-5f) << C.Depth;
        EXPECT_NEAR(Frame.VignetteIntensity, C.Vignette, 1e-5f) << C.Depth;
    }
    // Deep down: no global illumination and screen-space reflections on the level's volume.
    EXPECT_TRUE(Scene.PostVolumes[0].Settings.bOverride_DynamicGlobalIlluminationMethod);
    EXPECT_EQ(Scene.PostVolumes[0].Settings.DynamicGlobalIlluminationMethod, EDynamicGlobalIlluminationMethod::None);
    EXPECT_EQ(Scene.PostVolumes[0].Settings.ReflectionMethod, EReflectionMethod::ScreenSpace);
    Air.ApplyToScene(Scene, 1.f);
    EXPECT_EQ(Scene.PostVolumes[0].Settings.DynamicGlobalIlluminationMethod, EDynamicGlobalIlluminationMethod::Lumen);
    EXPECT_EQ(Scene.PostVolumes[0].Settings.ReflectionMethod, EReflectionMethod::Lumen);
    EXPECT_EQ(Air.GetDeepLightingSwitches(), 2);
}

TEST(ZorvUndergroundAtmosphere, AViewWithoutALevelVolumeStillGetsTheMinesVolume)
{
    FRenderScene Scene;
    FZorvUndergroundAtmosphere Air;
    Air.ApplyToScene(Scene, 6.f);
    ASSERT_EQ(Scene.PostVolumes.size(), 1u);
    EXPECT_EQ(Scene.PostVolumes[0].Name, FZorvUndergroundAtmosphere::UnderPostName);
    // No level volume: no switch of its lighting methods.
    EXPECT_FALSE(Air.IsDeepLighting());
    EXPECT_EQ(Air.GetDeepLightingSwitches(), 0);
}
