#pragma once
// FZorvSolidQuery: the terrain's solid test for many points close together (the probes under a
// grass cell's candidates). It answers exactly as AZorvTerrainActor::IsSolidAt, but finds a
// chunk in the world's map once and then reads its voxels directly; chunks never stored are
// answered by the generator. It remembers the chunks it met, so keep one on the stack for one
// batch of questions, on one thread, while the ground is not edited. A query of a ground copy
// (FZorvGroundCopy) reads the copied chunks instead and may run on a worker while the game
// edits the world.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"

class AZorvTerrainActor;
class FZorvGroundCopy;
class FZorvTerrainGenerator;
class FZorvVoxelWorld;

class FZorvSolidQuery
{
public:
    /// A query of Terrain's ground at the terrain's current transform; answers air for a
    /// terrain without a voxel world.
    explicit FZorvSolidQuery(const AZorvTerrainActor& Terrain);
    /// A query of the ground as Copy holds it, at the transform the copy was taken at. Any
    /// thread.
    explicit FZorvSolidQuery(const FZorvGroundCopy& Copy);
    /// Whether the trilinear density at a world position is above 0.
    bool IsSolidAt(const FVector& WorldPosition);
    /// Points a query of a ground copy was asked about outside the copied box (answered by the
    /// generator alone); 0 when the box was taken large enough.
    int32 GetMisses() const { return Misses; }
    /// A world position in local voxel units (local cm x 0.04) of a terrain at TerrainTransform;
    /// a zero scale axis maps to 0.
    static FVector ToLocalVoxel(const FTransform& TerrainTransform, const FVector& WorldPosition);

private:
    /// The stored densities of chunk Coord, or null when it is not stored.
    inline const int8* Densities(const FIntVector& Coord);
    /// Whether the transform neither turns nor scales.
    void FindPlain();
    /// Looks chunk Coord up in the world (or the copy) and keeps it in Slot.
    const int8* Remember(int32 Slot, const FIntVector& Coord);

    /// Exactly one of World and Copy is set, or neither (air everywhere).
    const FZorvVoxelWorld* World = nullptr;
    const FZorvGroundCopy* Copy = nullptr;
    const FZorvTerrainGenerator* Generator = nullptr;
    FTransform ToWorld;
    // Identity rotation and unit scale: the local position is the offset from the origin.
    bool bPlain = false;
    int32 Misses = 0;

    // The chunks met, one slot for each parity of the coordinate, so that the up to eight
    // chunks round a point never push each other out.
    static constexpr int32 NumSlots = 8;
    FIntVector SlotCoords[NumSlots];
    const int8* SlotDensities[NumSlots] = {};
    bool bSlotFilled[NumSlots] = {};
};
