/*
 * Answers part queries as if every bin were empty: a positive count is reported missing, and
 * ConsumeParts changes nothing. Both texts are built from the Sorted list, so their order does not
 * depend on the map's.
 */
#include "Zorvane/World/ZorvPartsBin.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

namespace
{
// Parts by id in name order, so texts read the same on every machine.
TArray<std::pair<FString, int32>> Sorted(const TMap<FName, int32>& PartCosts)
{
    TArray<std::pair<FString, int32>> Out;
    for (const auto& [Id, Count] : PartCosts)
    {
        Out.emplace_back(Id.ToString(), Count);
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}
} // namespace

bool AZorvPartsBin::HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString& OutMissing)
{
    (void)WorldContext;
    OutMissing.clear();
    for (const auto& [Id, Count] : Sorted(PartCosts))
    {
        // A count of zero or less asks for nothing and must not block a purchase. Costs of 2 Gear
        // and 0 Motor give "Gear (have 0)" and false; 0 Motor alone gives true.
        if (Count <= 0)
        {
            continue;
        }
        OutMissing += (OutMissing.empty() ? "" : ", ") + Str::Printf("%s (have %d)", Id.c_str(), 0);
    }
    return OutMissing.empty();
}

void AZorvPartsBin::ConsumeParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts)
{
    (void)WorldContext;
    (void)PartCosts;
}

FString AZorvPartsBin::PartCostText(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, bool bWithStock)
{
    (void)WorldContext;
    FString Text;
    for (const auto& [Id, Count] : Sorted(PartCosts))
    {
        Text += (Text.empty() ? "" : ", ") + Str::Printf("%d %s", Count, Id.c_str()) + (bWithStock ? " (have 0)" : "");
    }
    return Text;
}
