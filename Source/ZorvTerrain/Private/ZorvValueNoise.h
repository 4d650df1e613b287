#pragma once
// Integer-lattice value noise for the ragged edges of terrain edits.

#include "Engine/Core/CoreTypes.h"

namespace ZorvTerrain
{
/// Deterministic noise in [-1, 1] at an integer voxel coordinate: a trilinear blend of a
/// half-resolution hashed lattice plus a little white noise. Pure integer hashing and
/// single-precision arithmetic, identical on every machine. Any thread.
float ValueNoise(int32 X, int32 Y, int32 Z);
}
