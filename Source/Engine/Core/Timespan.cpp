/*
 * Converts seconds to ticks with llround, which rounds halves away from zero.
 */
#include "Engine/Core/Timespan.h"

#include <cmath>

FTimespan FTimespan::FromSeconds(double Seconds)
{
    return FTimespan(static_cast<int64>(std::llround(Seconds * static_cast<double>(TicksPerSecond))));
}
