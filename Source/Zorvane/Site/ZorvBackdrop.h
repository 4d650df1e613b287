#pragma once
// AZorvBackdrop: the scenery around the site, spawned by the site terrain at its own transform
// with itself as owner and built at once: the ring of land out to the horizon (hills, far
// mountains, the river's valley beyond the east edge and the access track leaving the west
// edge) and the river's water. Every machine builds its own from the same terrain
// configuration, so it is never replicated. The land's shape and the empty scenery layers are
// there at once; their meshes and instances are worked out on the workers and swapped in on the
// game thread a few frames later. Game thread only.

#include "Engine/Core/Tasks/Async.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Site/ZorvBackdropLand.h"
#include "Zorvane/Site/ZorvBackdropPlan.h"

class AZorvSiteTerrain;
class UAudioComponent;
class UInstancedStaticMeshComponent;
class UMaterialInterface;
class UStaticMesh;
class UProceduralMeshComponent;

class AZorvBackdrop : public AActor
{
    ZCLASS(AZorvBackdrop, AActor, Zorvane)
public:
    AZorvBackdrop();

    /// Builds the land and the water from Terrain's configuration; nothing without a terrain.
    /// The land's shape and the layers are made at once, their contents on the workers.
    void Build(const AZorvSiteTerrain* Terrain);
    /// Whether the land, river and scenery of the last Build are still being worked out.
    bool IsBuildPending() const;
    /// Waits for the land, river and scenery being worked out and swaps them in now.
    void FinishBuild();
    void BeginPlay() override;
    /// Waits for a build still on the workers: no work of the backdrop outlives its world.
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

    /// The forest's volume for a listener LocalZ cm above the site's origin: full down to
    /// 1.5 m below it, faded out by 7.5 m below, never quite silent.
    static float ForestVolumeAt(float LocalZ);
    /// A new instanced layer of Mesh on the backdrop, appended to Extra.
    UInstancedStaticMeshComponent* AddInstancedLayer(UStaticMesh* LayerMesh, int32 CullStart, int32 CullEnd, bool bShadows);

    FZorvBackdropSettings Settings;
    /// From how far the pines are drawn as plain spires at LOW (cm; MEDIUM doubles it).
    static constexpr float FarPineFromCm = 4000.f;
    /// From how far the boulders and bushes are drawn from their big lumps at LOW (cm; MEDIUM
    /// doubles it).
    static constexpr float FarRockFromCm = 2500.f;
    /// From how far the river stones are drawn from their coarse facets at LOW (cm; MEDIUM
    /// doubles it): a few pixels across there, and hundreds of them line the river.
    static constexpr float FarStoneFromCm = 1500.f;
    /// From how far the pines are drawn as single spires at LOW (cm; MEDIUM doubles it): a few
    /// dozen pixels tall there, their two cones of needles one outline.
    static constexpr float DistantPineFromCm = 10000.f;
    /// From how far the bushes are drawn as one lump and the river stones with four facets at
    /// LOW (cm; MEDIUM doubles it): a handful of pixels across there.
    static constexpr float DistantBushFromCm = 6000.f;
    static constexpr float DistantStoneFromCm = 6000.f;
    /// The site's maximum X (cm); Build sets it from the site it builds.
    float SiteMaxXCm = 6400.f;
    /// False in a process that draws nothing (-nullrhi): the river's mesh and the scenery's
    /// instances are then left out, and the land keeps only its positions and triangles (its
    /// collider is the same). Set before Build.
    bool bKeepsDrawnParts = true;

    TObjectPtr<UProceduralMeshComponent> Mesh;
    TObjectPtr<UProceduralMeshComponent> Water;
    /// Every instanced layer Build made, in the order made.
    TArray<TObjectPtr<UInstancedStaticMeshComponent>> Extra;
    TObjectPtr<UAudioComponent> RiverAudio;
    TObjectPtr<UAudioComponent> ForestAudio;

    /// The land's shape for the site last built (null before Build).
    const FZorvBackdropLand* GetLand() const { return Land.get(); }
    /// The across-offset (the backdrop's local x, cm) of the river's winding centre line at a
    /// distance along it (local y, cm); before Build, the straight line at the river's offset.
    float RiverCentreAt(float AlongCm) const;

private:
    /// The scenery's instanced layers by group, each in its mesh order.
    struct FSceneryLayers
    {
        TArray<TObjectPtr<UInstancedStaticMeshComponent>> Pines, Grass, Boulders, CliffChunks, Bushes, WetStones, DryStones;
        TObjectPtr<UInstancedStaticMeshComponent> FenceSegments, FencePosts, Poles, Cables;
    };

    /// Makes the scenery's layers, one for each mesh found, and says which there are.
    FZorvBackdropLayout MakeLayers();
    /// Hands the finished plan to the land, water and layers; nothing while it is being made.
    void SwapInReadyPlan();
    /// The river's mesh and the scenery's instances, which only the renderer reads.
    void SwapInRiverAndScenery(const FZorvBackdropPlan& Plan);

    /// Shared with the plan being made, which may outlive the actor.
    TSharedPtr<const FZorvBackdropLand> Land;
    int32 SiteSeed = 0;
    FSceneryLayers Layers;
    TObjectPtr<UMaterialInterface> LandMaterial;
    TObjectPtr<UMaterialInterface> WaterMaterial;
    /// The plan being made on the workers; invalid once swapped in.
    TFuture<FZorvBackdropPlan> PendingPlan;
};

namespace ZorvBackdrop
{
/// Builds the scenery from the site terrain's configuration and generator.
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain);
} // namespace ZorvBackdrop
