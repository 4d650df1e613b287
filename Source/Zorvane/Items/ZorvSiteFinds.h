#pragma once
// IZorvSiteFinds: what the worker asks of the site's finds and hazards: the nearest embedded
// find and whether it is exposed, the finds and gas pockets near a point (the scanner), prying a
// find loose, whether a traced component draws finds, and turning a dug cut into loose ground
// and chance finds. The site terrain implements it (a floor above the worker and the blast);
// Find reaches it through the world's terrain actor. Positions are world cm. Game thread only;
// the changing calls act only with authority.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class UObject;
class UWorld;
class UZorvResourceDef;
struct FZorvOpResult;

class IZorvSiteFinds
{
public:
    virtual ~IZorvSiteFinds() = default;

    /// The site terrain of World; null without one.
    static IZorvSiteFinds* Find(const UWorld* World);

    /// The nearest find in the ground strictly within RadiusCm of Point (the 27 chunks around
    /// it), its position and whether it is exposed (air within two voxels along an axis); null,
    /// with the outputs unchanged, when there is none.
    virtual UZorvResourceDef* FindNearestNode(const FVector& Point, float RadiusCm, FVector& OutPosition, bool& bOutExposed) const = 0;
    /// Appends every find in the ground within RadiusCm (inclusive) of Point, with its position.
    virtual void GatherNodesNear(const FVector& Point, float RadiusCm, TArray<TPair<UZorvResourceDef*, FVector>>& OutNodes) const = 0;
    /// Appends the position of every unreleased gas pocket strictly within RadiusCm of Point.
    virtual void GatherGasPocketsNear(const FVector& Point, float RadiusCm, TArray<FVector>& OutPockets) const = 0;
    /// Server: cuts the exposed find within 60 cm of Point free, so it falls out as a loose item;
    /// false when there is none, it is still embedded, or this machine has no authority.
    virtual bool PryNodeOut(const FVector& Point) = 0;
    /// Whether Component draws finds (or is the collision of one that does).
    virtual bool IsNodeMeshComponent(const UObject* Component) const = 0;
    /// Server: what a cut removed becomes loose ground at Point: piles of each material's bulk
    /// resource (bSpawnPiles) and, by chance, finds from its drop list (bRollFinds).
    virtual void SpillDugMaterial(const FZorvOpResult& Result, const FVector& Point, bool bRollFinds, bool bSpawnPiles) = 0;
};
