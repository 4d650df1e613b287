#pragma once
// ZorvFinds: the small rules of finds in the ground: the chance that a node candidate becomes a
// node, which drop it turns into, the size of its mesh instance, when the ground still holds it,
// the chance of a find in a spill, and the process-wide 15-bit rolls that the server's one-off
// chances (spill finds, rockfall warnings, thrown items) draw from. Pure apart from the rolls,
// which belong to the game thread. The resolved drops' forms may be used on any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Data/ZorvDropEntry.h"

/// A drop with its resource looked up on the game thread, for rolls made on the workers: a
/// resource reference is read through the game thread's object table.
struct FZorvResolvedDrop
{
    UZorvResourceDef* Resource = nullptr;
    float ExpectedPerCubicMetre = 0.f;
};

namespace ZorvFinds
{
/// Sum of ExpectedPerCubicMetre over the drops that name a resource.
float TotalPerCubicMetre(const TArray<FZorvDropEntry>& Drops);
float TotalPerCubicMetre(const TArray<FZorvResolvedDrop>& Drops);
/// The drops with their resources looked up (game thread).
TArray<FZorvResolvedDrop> Resolve(const TArray<FZorvDropEntry>& Drops);
/// The chance of a candidate on ground with these drops: FindsFactor x Total x 3.5, capped at
/// 0.92 when FindsFactor is above 1 and at 0.85 otherwise, and at least 0.
float NodeChance(float TotalPerCubicMetre, float FindsFactor);
/// The drop a pick roll in [0, 1) selects (walking the drops with a resource by their share of
/// Total); the last drop with a resource when rounding leaves none; -1 when none has one.
int32 PickDrop(const TArray<FZorvDropEntry>& Drops, float Total, float PickRoll);
int32 PickResolvedDrop(const TArray<FZorvResolvedDrop>& Drops, float Total, float PickRoll);
/// The uniform scale of a node instance: 17 cm for rare and better finds (13 cm otherwise) x
/// SizeFactor over the mesh's largest side, clamped to 0.05 .. 4.
float InstanceScale(bool bRareOrBetter, float SizeFactor, float MeshSideCm);
/// Whether the ground still holds a node whose voxel has this density (above -8).
inline bool IsHeld(int32 Density) { return Density >= -7; }
/// The chance that Litres of solid ground dug yield a find of a drop of ExpectedPerCubicMetre.
float SpillFindChance(double Litres, float ExpectedPerCubicMetre);

/// A value of the process-wide generator of 15-bit values: 0 .. 32767.
int32 Rand15();
/// Rand15() / 32767: 0 .. 1 inclusive.
float RandUnit();
/// A random unit direction from 15-bit rolls (redrawn outside the unit ball or near zero).
FVector RandomDirection();
} // namespace ZorvFinds
