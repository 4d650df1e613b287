#pragma once
// IZorvGroundFinds: what the site's ground hides, as the worker's focus and scanner ask it: the
// resource nodes ("finds") in the rock and the gas pockets. The site terrain implements it; until
// it does, Find answers null and the ground holds no finds and no gas for the worker (the
// scanner still measures ore pockets from the voxels). Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class UPrimitiveComponent;
class UWorld;
class UZorvGeoMaterial;
class UZorvResourceDef;

struct FZorvGroundFind
{
    const UZorvResourceDef* Resource = nullptr;
    /// World cm.
    FVector Location = FVector::ZeroVector;
    /// The node shows in a dug wall (it can be pried out).
    bool bExposed = false;
};

class IZorvGroundFinds
{
public:
    virtual ~IZorvGroundFinds() = default;

    /// The world's terrain when it knows its finds; null otherwise.
    static IZorvGroundFinds* Find(const UWorld* World);

    /// Every in-ground node within Radius (cm) of Point.
    virtual void GatherNodesNear(const FVector& Point, float Radius, TArray<FZorvGroundFind>& Out) const = 0;
    /// The gas pockets within Radius (cm) of Point.
    virtual void GatherGasPocketsNear(const FVector& Point, float Radius, TArray<FVector>& Out) const = 0;
    /// Component is one of the node meshes.
    virtual bool IsNodeMeshComponent(const UPrimitiveComponent* Component) const = 0;
    /// The nearest node within MaxDistance (cm) of Point; false when none.
    virtual bool FindNearestNode(const FVector& Point, float MaxDistance, FZorvGroundFind& Out) const = 0;
    /// Server: pries the node at Point out for Worker; false when there is none or it is buried.
    virtual bool PryNodeOut(const FVector& Point, AActor* Worker) = 0;
};

namespace ZorvGroundFinds
{
/// The geology material of a voxel palette index: entry index - 1 of the content set's
/// geology materials (0 is air); null out of range.
const UZorvGeoMaterial* GeoMaterialAt(const UWorld* World, uint8 PaletteIndex);
} // namespace ZorvGroundFinds
