#pragma once
// AZorvSign: a sign the site map places (the hopper sign and the like). The site's ground is
// generated at play time, so the stored spot can be far off the real surface: at the start of
// play each sign settles onto the generated ground under its feet, or against the rock wall
// behind it. Every machine settles its own copy from the same generated ground, so signs are
// not replicated. Without a terrain it keeps trying for 60 s and then stays where it stands.
// Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

#include <functional>

class UStaticMeshComponent;

enum class EZorvSignSettle : uint8
{
    None = 0,
    Ground = 1,
    Wall = 2,
};
ZENUM(EZorvSignSettle, None, Ground, Wall)

namespace ZorvSign
{
/// Generated density at a point of the terrain's local space (above 0 is solid ground).
using FDensity = std::function<float(const FVector& Local)>;
/// One voxel's density by its index.
using FVoxelDensity = std::function<float(int32 X, int32 Y, int32 Z)>;

/// The density at a point blended from the 8 corners of its 25 cm voxel.
float SampleGroundDensity(const FVoxelDensity& Voxel, const FVector& Local);
/// The surface along Dir from Start within MaxCm (stepping 12.5 cm, then halving the bracket
/// eight times); false when none is met.
bool FindSurfaceAlong(const FDensity& Density, const FVector& Start, const FVector& Dir, double MaxCm, FVector& OutSurface);
FVector RefineSurface(const FDensity& Density, FVector Solid, FVector Open);

/// Where a sign settles: its new world location, or false when no surface was found.
bool SettleLocation(const FDensity& Density, const FTransform& TerrainToWorld, const FTransform& Sign, EZorvSignSettle Mode,
                    const TArray<FVector2D>& Feet, float SettleOffset, FVector& OutLocation);
} // namespace ZorvSign

class AZorvSign : public AActor
{
    ZCLASS(AZorvSign, AActor, Zorvane)
public:
    AZorvSign();
    static void DeclareProperties(TPropertyBuilder<AZorvSign>& P);

    /// How long a sign waits for the terrain before it gives up, s.
    static constexpr float GiveUpSeconds = 60.f;

    TObjectPtr<UStaticMeshComponent> Mesh;
    /// The sign's art by name, under /Game/Zorvane/Art/Signs (the site map chooses it); none
    /// keeps whatever mesh the component was given.
    FName SignMesh;
    EZorvSignSettle Settle = EZorvSignSettle::Ground;
    /// Feet as offsets in the sign's own X and Y, cm; empty: one foot at the origin.
    TArray<FVector2D> Feet;
    /// Ground: how far the origin sinks below the ground; Wall: how far it stands off the wall.
    float SettleOffset = 0.f;

    bool bSettled = false;
    float SettledByCm = 0.f;
    float SettleSeconds = 0.f;

    /// True when settling is done (now or before), false while the terrain is not ready.
    bool ApplySettle();
    /// Moves the sign as ApplySettle does, on a density given (the settle's own step).
    void SettleOn(const ZorvSign::FDensity& Density, const FTransform& TerrainToWorld);

    /// Puts the named sign art on Mesh; false when there is no name or it does not load.
    bool ApplySignMesh();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
};
