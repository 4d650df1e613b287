#pragma once
// Groundwork: the two surface modes of a terrain op. Smooth (a rake pull) moves earth from the
// bumps of a patch into its hollows without making or losing any; Flatten (a compactor thump)
// cuts the ground above a level pad, fills below it, never fills more than it cut and hands the
// excess back as spoil.
//
// Like every op, groundwork must give bit-identical voxels on every peer: it reads a snapshot of
// the voxels around the patch once, works out every change from that snapshot alone, balances
// the volume of the fills against the cuts, and only then writes. Game thread only, inside
// FZorvVoxelWorld::ApplyOp.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"
#include "ZorvTerrain/Public/ZorvPlaneFit.h"

class FZorvTerrainGenerator;
class FZorvVoxelWorld;

/// One proposed voxel change: a cut when TargetDensity lies below OldDensity, a fill above.
struct FZorvGroundChange
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;
    /// Density in the snapshot.
    int8 OldDensity = 0;
    /// Density wanted at full strength.
    float TargetDensity = 0.f;
    uint8 OldMaterial = 0;
    /// Material the voxel takes if a fill makes it solid.
    uint8 NewMaterial = 0;
};

/// The voxels of a groundwork op's box, read once before anything is proposed. Voxel (x, y, z)
/// is at ((z - Z0) * NY + (y - Y0)) * NX + (x - X0).
struct FZorvGroundBlock
{
    int32 X0 = 0, Y0 = 0, Z0 = 0;
    int32 NX = 0, NY = 0, NZ = 0;
    TArray<int8> Density;
    TArray<uint8> Material;

    bool Contains(int32 X, int32 Y, int32 Z) const
    {
        return X >= X0 && X < X0 + NX && Y >= Y0 && Y < Y0 + NY && Z >= Z0 && Z < Z0 + NZ;
    }
    int32 Index(int32 X, int32 Y, int32 Z) const { return ((Z - Z0) * NY + (Y - Y0)) * NX + (X - X0); }
    int32 TopZ() const { return Z0 + NZ - 1; }
};

/// One groundwork op from snapshot to written voxels. Built and run once per op by
/// FZorvVoxelWorld::ApplyGroundwork; everything it keeps lives only for that call.
class FZorvGroundwork
{
public:
    /// Op must already have its Center and HalfExtents rounded to whole centimetres.
    FZorvGroundwork(FZorvVoxelWorld& InWorld, const FZorvOp& InOp);

    /// Proposes, balances and writes the op's changes and reports what moved.
    FZorvOpResult Run();

private:
    float ShapeWeight(int32 X, int32 Y) const;
    void ReadBlock(int32 Margin, int32 MarginZ);
    void ProposeFlatten();
    void ProposeSmooth();
    void MarkBlocked(uint8 Material);

    FZorvVoxelWorld& World;
    FZorvOp Op;
    bool bFlatten = false;
    float StrengthLimit = 1.f;
    float Hx = 1.f, Hy = 1.f;
    float SmallestHalf = 1.f;
    float Reach = 1.f;
    float Falloff = 25.f;
    float YawSin = 0.f, YawCos = 1.f;
    int32 PatchX0 = 0, PatchX1 = 0, PatchY0 = 0, PatchY1 = 0, PatchZ0 = 0, PatchZ1 = 0;
    FZorvGroundBlock Block;
    TArray<FZorvGroundChange> Cuts;
    TArray<FZorvGroundChange> Fills;
    bool bMarkedBlocked = false;
    uint8 MarkedMaterial = 0;
};

namespace ZorvTerrain
{
/// The material a fill takes at (X, Y, Z): of the 3 x 3 x 3 neighbourhood inside the block, the
/// densest solid voxel that is neither air nor bedrock (the first of equals); 0 when none.
uint8 PickFillMaterial(const FZorvGroundBlock& Block, int32 X, int32 Y, int32 Z);

/// Appends the change that would bring voxel (X, Y, Z) to WantedDensity to the cut or fill list,
/// or nothing when it is under one unit, bedrock, outside the claim, or a fill beside no ground
/// that would have to make solid voxels out of nothing.
void ProposeGroundChange(const FZorvGroundBlock& Block, const FZorvTerrainGenerator& Generator, int32 X, int32 Y,
                         int32 Z, float WantedDensity, TArray<FZorvGroundChange>& Cuts,
                         TArray<FZorvGroundChange>& Fills);

/// Density a change reaches at blend factor Blend (0..1).
int32 BlendedDensity(const FZorvGroundChange& Change, double Blend);

/// Litres a change list moves at blend factor Blend: removed for a cut list, added for a fill list.
double BlendVolume(const TArray<FZorvGroundChange>& List, double Blend, bool bCutList);

/// The largest blend (1, or found by 24 halvings of [0, 1]) whose volume stays within TargetLitres.
double BalanceBlend(const TArray<FZorvGroundChange>& List, double TargetLitres, bool bCutList);

/// Writes one change at its blend; returns the litres it cut (0 for fills and unchanged voxels).
/// Widens [BoundsMin, BoundsMax] and sets bAnyWritten when it wrote.
double ApplyGroundChange(FZorvVoxelWorld& World, const FZorvGroundChange& Change, double Blend, bool bCut,
                         FIntVector& BoundsMin, FIntVector& BoundsMax, bool& bAnyWritten);
} // namespace ZorvTerrain
