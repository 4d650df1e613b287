#pragma once
// The engine's parallel loop.

#include "Engine/Core/CoreTypes.h"

/// Calls Body(i) exactly once for every i in [0, Num), spread over the worker pool; the calling
/// thread takes iterations too and returns only when every call has returned. Num <= 0 does
/// nothing. Iterations run in no particular order and may run at the same time, so each must
/// write only its own output. Safe to call from a worker (a nested loop never deadlocks: a
/// thread only ever waits for iterations that another thread is already running).
/// bForceSingleThread runs every iteration on the calling thread, in index order.
void ParallelFor(int32 Num, const TFunction<void(int32)>& Body, bool bForceSingleThread = false);
