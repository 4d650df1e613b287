/*
 * Turns litres into clod counts, and resources into names, for display.
 */
#include "Zorvane/Data/ZorvUnits.h"

#include "Engine/Core/Text.h"
#include "Zorvane/Data/ZorvResourceDef.h"

#include <algorithm>
#include <cmath>

namespace ZorvUnits
{
int64 ClodCount(float Litres)
{
    // Negated so that a NaN amount also gives 0.
    if (!(Litres > 0.01f))
    {
        return 0;
    }
    // 18 litres give 1.5 + 0.5, so 2; 3 litres round to 0 and are raised to 1.
    return std::max<int64>(1, int64(std::floor(double(Litres) / double(LitresPerClod) + 0.5)));
}

FString ClodCountText(float Litres)
{
    return FText::AsNumber(ClodCount(Litres)).ToString();
}

FString ResourceName(const UZorvResourceDef* Resource)
{
    return Resource ? Resource->DisplayName.ToString() : FString("?");
}
} // namespace ZorvUnits
