#include "Engine/Render/RenderQuality.h"

#include <algorithm>

FRenderQuality FRenderQuality::ForLevel(int32 Level)
{
    FRenderQuality Q;
    Q.Level = std::clamp(Level, 0, 3);
    switch (Q.Level)
    {
    case 0:
        // A 1280 x 720 frame lit at 640 x 360: a quarter of the pixels, one shadow texel each.
        // There most far triangles cover a pixel or two, and each still costs the rasteriser a
        // block of them: grass and dressing end nearer and the ground coarsens sooner.
        Q.ScenePercentage = 50.0f;
        Q.ShadowMapSize = 1024;
        Q.ShadowDistanceShare = 0.6f;
        Q.ViewDistanceShare = 0.4f;
        Q.InstanceLodShare = 1.0f;
        Q.GroundLodShare = 0.3f;
        Q.GroundFarLodShare = 0.3f;
        Q.MinScreenPixels = 2.0f;
        Q.bCoarseScenery = true;
        Q.bCoarsestScenery = true;
        Q.ShadowCascades = 1;
        Q.ShadowSunStepDeg = 0.5f;
        Q.bShadowAroundCamera = true;
        Q.MaxLocalLights = 8;
        Q.bCheapShading = true;
        Q.bNearestShadowTexel = true;
        Q.bSmoothEdges = false;
        break;
    case 1:
        Q.ScenePercentage = 75.0f;
        Q.ShadowMapSize = 1024;
        Q.ShadowDistanceShare = 0.8f;
        Q.ViewDistanceShare = 0.8f;
        Q.InstanceLodShare = 2.0f;
        Q.MinScreenPixels = 1.0f;
        Q.bCoarseScenery = true;
        Q.ShadowSunStepDeg = 0.25f;
        Q.MaxLocalLights = 12;
        Q.bCheapShading = true;
        Q.bSmoothEdges = false;
        break;
    default:
        break;
    }
    return Q;
}

bool FRenderQuality::IsSoftwareRasteriser(const FString& Name)
{
    return Name.find("llvmpipe") != FString::npos || Name.find("softpipe") != FString::npos || Name.find("swrast") != FString::npos ||
           Name.find("Software") != FString::npos;
}

FIntPoint FRenderQuality::SoftwareStartSize(const FIntPoint& Desktop)
{
    const int64 W = SoftwareStartWidth, H = SoftwareStartHeight;
    if (Desktop.X < 1 || Desktop.Y < 1 || (Desktop.X >= W && Desktop.Y >= H))
    {
        return {SoftwareStartWidth, SoftwareStartHeight};
    }
    // The side that runs out first sets the scale; the other follows at 16:9, rounded down.
    if (int64(Desktop.X) * H <= int64(Desktop.Y) * W)
    {
        return {Desktop.X, int32(int64(Desktop.X) * H / W)};
    }
    return {int32(int64(Desktop.Y) * W / H), Desktop.Y};
}
