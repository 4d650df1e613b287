#pragma once
// Shared pieces of the building code: the hologram material of placement ghosts and its tints,
// and the guard that keeps digging away from what a scaffold stands on.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Text.h"

class AZorvTerrainActor;
class UMaterialInterface;
class UWorld;
struct FZorvOp;

namespace ZorvBuild
{
/// The hologram material ("/Game/Zorvane/Art/PropMaterials/M_ScaffoldHolo.M_ScaffoldHolo"),
/// the engine's basic shape material when it cannot be loaded. Kept while it is alive.
UMaterialInterface* LoadHoloMaterial();
/// The ghost's tint: 0 green (fits), 1 amber, anything else red (will not fit).
FLinearColor GhostColor(int32 State);
} // namespace ZorvBuild

/// Something on the site that must not lose the ground under it (the scaffold): it answers
/// whether a terrain edit may go ahead.
class IZorvDigGuard
{
public:
    virtual ~IZorvDigGuard() = default;
    /// True when the edit must not happen, with the reason when OutReason is given. The edit's
    /// centre is in the terrain actor's local space.
    virtual bool IsDigBlocked(const AZorvTerrainActor* Terrain, const FZorvOp& Op, FText* OutReason) const = 0;
};

namespace ZorvDigGuard
{
/// Asks World's dig guard (the scaffold's world subsystem, whose class its floor hands in as
/// TZorvHandedClass<FZorvDigGuardSlot>) about an edit; false without one.
bool IsBlocked(const UWorld* World, const AZorvTerrainActor* Terrain, const FZorvOp& Op, FText* OutReason);
/// Whether an anchor (terrain local space) lies inside an edit grown by Margin cm on every side.
bool AnchorInsideOp(const FVector& LocalAnchor, const FZorvOp& Op, double Margin);
} // namespace ZorvDigGuard
