#pragma once
// AZorvPartsBin: the company's bins of machine parts, as the terminal's purchase asks them. The
// bins themselves come with the site's processing; until they stand on the site no parts are
// held: a purchase that needs parts is refused with what is missing, one that needs none goes
// through. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class UObject;

class AZorvPartsBin
{
public:
    /// Whether the bins of the world together hold every part of PartCosts; OutMissing lists
    /// what is short as "%s (have %d)" entries joined by ", ".
    static bool HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString& OutMissing);
    /// Takes the parts out of the bins (after HasParts succeeded).
    static void ConsumeParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts);
    /// The parts of a catalog item, "2 Gear, 1 Motor"; with bWithStock each with what is held.
    static FString PartCostText(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, bool bWithStock);
};
