// AZorvGameState: what the site has earned, as the looks' unlock keys ask it.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

namespace
{
bool ContainsName(const TArray<FName>& Names, FStringView Wanted)
{
    return std::any_of(Names.begin(), Names.end(), [Wanted](const FName& Name) { return Str::EqualsIgnoreCase(Name.ToString(), Wanted); });
}
} // namespace

bool AZorvGameState::HasSiteUnlock(FStringView Flag) const
{
    return ContainsName(Unlocks, Flag);
}

bool AZorvGameState::HasCompletedOrder(FStringView OrderId) const
{
    return ContainsName(CompletedOrders, OrderId);
}
