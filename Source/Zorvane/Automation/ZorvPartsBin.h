#pragma once
// AZorvPartsBin: the company's parts bins at camp, where machine parts wait until a catalog
// purchase takes them. The bins themselves come with processing; until then no bin stands in
// the world, so nothing is held and every part a price asks for is missing. Game thread only.

#include "Engine/World/Actor.h"

class AZorvPartsBin : public AActor
{
    ZCLASS(AZorvPartsBin, AActor, Zorvane)
public:
    AZorvPartsBin();
    /// Whether the bins of the world together hold every part of the map; OutMissing lists
    /// what is short as "%s (have %d)" entries. An empty map is always held.
    static bool HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString& OutMissing);
    /// Takes the parts out of the bins (only after HasParts succeeded).
    static void ConsumeParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts);
    /// The parts of a catalog item ("2 Gear, 1 Motor"), with what the bins hold when bWithHeld.
    static FString PartCostText(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, bool bWithHeld);
};
