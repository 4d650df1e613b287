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

TEST(ZorvUndergroundAtmosphere, SceneTurnsIntoAMineAndBack)
{
    FRenderScene Scene;
    Scene.Sky.AmbientIntensity = 0.5f;
    Scene.Fog.bEnabled = true;
    Scene.Fog.bMatchSky = true;
    Scene.Fog.Density = 0.00002f;
    Scene.Fog.StartDistanceCm = 2000.f;
    FZorvUndergroundAtmosphere Air;

    Air.ApplyToScene(Scene, 0.f);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.5f);
    EXPECT_FLOAT_EQ(Scene.Fog.Density, 0.00002f);
    EXPECT_TRUE(Scene.Fog.bMatchSky);

    Air.ApplyToScene(Scene, 3.f);
    EXPECT_NEAR(Scene.Sky.AmbientIntensity, 0.5f * 0.352f, 1e-5f);
    EXPECT_NEAR(Scene.Fog.StartDistanceCm, 2000.f + (150.f - 2000.f) / 3.f, 1e-2f);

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
    FRenderScene Scene;
    Scene.Sky.AmbientIntensity = 0.4f;
    Scene.Exposure = 1.1f;
    Scene.Fog.Density = 0.00002f;
    FZorvUndergroundAtmosphere Air;
    Air.RestoreScene(Scene); // nothing captured yet: nothing changes
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.4f);
    Air.ApplyToScene(Scene, 8.f);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.f);
    EXPECT_GT(Scene.Exposure, 1.1f);
    Air.RestoreScene(Scene);
    EXPECT_FLOAT_EQ(Scene.Sky.AmbientIntensity, 0.4f);
    EXPECT_FLOAT_EQ(Scene.Exposure, 1.1f);
    EXPECT_FLOAT_EQ(Scene.Fog.Density, 0.00002f);
}
