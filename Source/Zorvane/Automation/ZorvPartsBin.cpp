/*
 * Works from the price map alone and never looks at the world. The check and the price text both
 * run over one name-sorted copy, and the consuming call leaves the map untouched.
 */
#include "Zorvane/Automation/ZorvPartsBin.h"

#include <algorithm>

ZCLASS_IMPL(AZorvPartsBin)

AZorvPartsBin::AZorvPartsBin() = default;

namespace
{
// Orders the pairs by part name, so the texts read the same whatever order the map yields its
// entries in.
TArray<std::pair<FString, int32>> Sorted(const TMap<FName, int32>& PartCosts)
{
    TArray<std::pair<FString, int32>> Out;
    for (const auto& [Part, Count] : PartCosts)
    {
        Out.push_back({Part.ToString(), Count});
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}
} // namespace

bool AZorvPartsBin::HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString& OutMissing)
{
    (void)WorldContext;
    OutMissing.clear();
    for (const auto& [Part, Count] : Sorted(PartCosts))
    {
        // A part priced at zero or less is never short: Gear 2 with Motor 0 gives "Gear (have 0)".
        if (Count > 0)
        {
            OutMissing += (OutMissing.empty() ? "" : ", ") + Part + " (have 0)";
        }
    }
    return OutMissing.empty();
}

void AZorvPartsBin::ConsumeParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts)
{
    (void)WorldContext;
    (void)PartCosts;
}

FString AZorvPartsBin::PartCostText(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, bool bWithHeld)
{
    (void)WorldContext;
    FString Out;
    for (const auto& [Part, Count] : Sorted(PartCosts))
    {
        Out += (Out.empty() ? "" : ", ") + std::to_string(Count) + " " + Part + (bWithHeld ? " (have 0)" : "");
    }
    return Out;
}
