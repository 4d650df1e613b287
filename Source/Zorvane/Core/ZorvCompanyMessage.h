#pragma once
// One company message as every machine keeps it: its text and the world time it arrived.

#include "Engine/Core/CoreTypes.h"

struct FZorvCompanyMessage
{
    /// World seconds.
    double Time = 0.0;
    FString Text;
};
