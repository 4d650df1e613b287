#pragma once
// FZorvKnockState: whether a worker is knocked down, replicated from the server to everyone.
// Every knock-down raises Seq, so a second knock while already down is seen as a new one.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvKnockState
{
    ZSTRUCT(FZorvKnockState)

    /// Raised by one at every knock-down (wraps).
    uint8 Seq = 0;
    /// The worker is down (ragdolled) and not in control.
    bool bDown = false;
    /// Server world time of the latest knock, s.
    double StartedAt = -100.0;
    /// Earliest server world time to get up, s.
    double Until = -100.0;
    /// The push of the latest knock, cm/s.
    FVector Impulse = FVector::ZeroVector;
    /// Where the worker stands up (world cm).
    FVector RecoverAt = FVector::ZeroVector;
    /// Facing when standing up, degrees.
    float RecoverYaw = 0.f;

    bool operator==(const FZorvKnockState& Other) const = default;

    static void DeclareProperties(TPropertyBuilder<FZorvKnockState>& P);
};
