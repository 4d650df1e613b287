#pragma once
// Turns a world into frame data: every registered, visible mesh component becomes a render
// primitive (with its materials and custom data), every light component a local light, and
// the first local player controller's view point the camera. Sun, sky, fog and exposure are
// left as the caller set them. Game thread only.

#include "Engine/Render/RenderScene.h"

class AActor;
class UWorld;

class FWorldSceneGatherer
{
public:
    /// Replaces OutScene's primitives and local lights; sets the camera when bSetCamera and
    /// a player controller exists (horizontal field of view FovDeg).
    static void Gather(const UWorld* World, FRenderScene& OutScene, bool bSetCamera = true, float FovDeg = 90.0f);
    /// Appends one actor's visible meshes and lights. Viewer decides the owner-only flags.
    /// With CullOrigin (the final camera's place), instances and merged instance meshes farther
    /// from it than their draw distance or FogHiddenBeyondCm are left out.
    static void GatherActor(const AActor* Actor, const AActor* Viewer, FRenderScene& OutScene, const FRenderVec3* CullOrigin = nullptr,
                            float FogHiddenBeyondCm = 1e30f);
    /// Draws every capturing scene capture component of the world into its target.
    static void RenderCaptures(const UWorld* World, class IRenderer& Renderer);
};
