#pragma once
// Turns a world into frame data: every registered, visible mesh component becomes a render
// primitive (with its materials and custom data), every light component a local light, and
// the first local player controller's view point the camera; mesh components in the view get
// their last render time. Sun, sky, fog and exposure are left as the caller set them. Game
// thread only.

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
    /// The view of a drawn frame: components it sees get their LastRenderTime stamped.
    struct FRenderView
    {
        FRenderCamera Camera;
        double Time = 0.0; ///< the world's time
        /// Whether a sphere lies (partly) in the picture.
        bool Sees(const FRenderVec3& Center, float Radius) const;
    };
    /// With View, the mesh components the view sees are stamped as drawn at its time.
    static void GatherActor(const AActor* Actor, const AActor* Viewer, FRenderScene& OutScene, const FRenderVec3* CullOrigin = nullptr,
                            float FogHiddenBeyondCm = 1e30f, const FRenderView* View = nullptr);
    /// Draws every capturing scene capture component of the world into its target.
    static void RenderCaptures(const UWorld* World, class IRenderer& Renderer);
};
