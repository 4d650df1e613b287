#pragma once
// FZorvBackdropPlan: everything the backdrop shows, as plain data (the land ring and the water as
// mesh streams, every scenery layer as its instance transforms), worked out away from the game
// thread and handed to the backdrop actor in one piece. Which meshes exist decides the draws, so
// the plan is made for a layout of them. Pure; safe from any thread.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Render/RenderMesh.h"
#include "Zorvane/Site/ZorvBackdropLand.h"

/// How many meshes each scenery group has (a missing mesh has no layer and takes no draws).
struct FZorvBackdropLayout
{
    int32 Pines = 0;
    /// Grass grows only with all three clumps.
    int32 GrassClumps = 0;
    int32 Boulders = 0;
    int32 CliffChunks = 0;
    int32 Bushes = 0;
    /// Each stone gives a dry layer and a wet one.
    int32 Stones = 0;
    bool bFence = false;
    bool bPowerLine = false;
    bool bCables = false;
};

struct FZorvBackdropPlan
{
    FZorvBackdropMesh Ring;
    /// The land ring's coarse version (FZorvBackdropLand::BuildCoarseLandRing), drawn at the
    /// cheaper quality levels; not part of Hash, which it follows from Ring.
    FZorvBackdropMesh CoarseRing;
    /// Its coarsest version (FZorvBackdropLand::CoarsestShape), drawn at LOW; likewise not part
    /// of Hash.
    FZorvBackdropMesh CoarsestRing;
    FZorvBackdropMesh Water;
    /// One instance list per layer of the group, in the layout's mesh order.
    TArray<TArray<FTransform>> Pines, Grass, Boulders, CliffChunks, Bushes, WetStones, DryStones;
    TArray<FTransform> FenceSegments, FencePosts, Poles, Cables;
    /// Wall time the plan took, ms.
    double BuildMs = 0.0;
    /// The land ring as the mesh component takes it and its collider, cooked from the section's
    /// own positions (see CookLand); bLandBuilt false until then. Not part of Hash.
    FRenderMeshSection LandSection;
    /// The coarse and coarsest rings as render sections.
    FRenderMeshSection CoarseLandSection;
    FRenderMeshSection CoarsestLandSection;
    TSharedPtr<FPhysicsTriangleMesh> LandCollision;
    bool bLandBuilt = false;

    /// A hash of every mesh stream and instance list, equal for equal plans.
    uint32 Hash() const;
};

namespace ZorvBackdropPlan
{
/// The plan of a site with Seed over Land for the meshes of Layout: the land ring and water,
/// then the scenery on the site's two streams, in their fixed order of draws; the independent
/// parts are made side by side on the workers.
FZorvBackdropPlan Make(const FZorvBackdropLand& Land, int32 Seed, const FZorvBackdropLayout& Layout);
/// Builds the land ring's section and cooks its collider (over a hundred thousand triangles),
/// so the game thread only hands both to the land's component. Any thread.
void CookLand(FZorvBackdropPlan& Plan);
} // namespace ZorvBackdropPlan
