#pragma once
// AZorvBackdrop: the scenery around the site, spawned by the site terrain at its own transform
// with itself as owner and built at once: the ring of land out to the horizon (hills, far
// mountains, the river's valley beyond the east edge and the access track leaving the west
// edge) and the river's water. Every machine builds its own from the same terrain
// configuration, so it is never replicated. Game thread only.

#include "Engine/Core/RandomStream.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/World/ZorvBackdropLand.h"

class AZorvSiteTerrain;
class UAudioComponent;
class UInstancedStaticMeshComponent;
class UStaticMesh;
class UProceduralMeshComponent;

class AZorvBackdrop : public AActor
{
    ZCLASS(AZorvBackdrop, AActor, Zorvane)
public:
    AZorvBackdrop();

    /// Builds the land and the water from Terrain's configuration; nothing without a terrain.
    void Build(const AZorvSiteTerrain* Terrain);
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// The forest's volume for a listener LocalZ cm above the site's origin: full down to
    /// 1.5 m below it, faded out by 7.5 m below, never quite silent.
    static float ForestVolumeAt(float LocalZ);
    /// A new instanced layer of Mesh on the backdrop, appended to Extra.
    UInstancedStaticMeshComponent* AddInstancedLayer(UStaticMesh* LayerMesh, int32 CullStart, int32 CullEnd, bool bShadows);

    FZorvBackdropSettings Settings;
    /// The site's maximum X (cm); Build sets it from the site it builds.
    float SiteMaxXCm = 6400.f;

    TObjectPtr<UProceduralMeshComponent> Mesh;
    TObjectPtr<UProceduralMeshComponent> Water;
    /// Every instanced layer Build made, in the order made.
    TArray<TObjectPtr<UInstancedStaticMeshComponent>> Extra;
    TObjectPtr<UAudioComponent> RiverAudio;
    TObjectPtr<UAudioComponent> ForestAudio;

    /// The land's shape for the site last built (null before Build).
    const FZorvBackdropLand* GetLand() const { return Land.get(); }

private:
    /// The grass, boulders, cliff chunks, bushes, river stones and fence, after the pines on
    /// StreamA.
    void BuildScenery(FRandomStream& StreamA);

    TUniquePtr<FZorvBackdropLand> Land;
    int32 SiteSeed = 0;
};

namespace ZorvBackdrop
{
/// Builds the scenery from the site terrain's configuration and generator.
void Build(AZorvBackdrop* Backdrop, const AZorvSiteTerrain& Terrain);
} // namespace ZorvBackdrop
