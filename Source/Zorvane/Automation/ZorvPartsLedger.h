#pragma once
// IZorvPartsLedger: a store of finished parts (ingots and glass blocks) as the catalog purchase,
// the HUD's catalog card and the machines see it. The company's parts bins implement it and
// stand higher up with the machines; the operations below run over every store of a world
// together, in the world's actor order, so a price is paid from all the bins at once.
//
// A part is a Processed, Discrete resource; counts are whole parts. Costs name parts by resource
// id. Operations that change stock act only on the server. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class UObject;
class UWorld;
class UZorvResourceDef;

class IZorvPartsLedger
{
public:
    virtual ~IZorvPartsLedger() = default;

    /// How many parts of ResourceId this store holds.
    virtual int32 CountOf(FName ResourceId) const = 0;
    /// Server: takes up to Count parts of ResourceId, drops its emptied entries and tells its
    /// looks and the net; returns how many it gave. Runs for a store holding none too.
    virtual int32 TakeParts(FName ResourceId, int32 Count) = 0;

    /// The part test: Processed and Discrete (a null resource is no part).
    static bool IsPartResource(const UZorvResourceDef* Resource);
    /// The sum of CountOf over every store of the context's world; 0 without a world.
    static int32 CountInWorld(const UObject* WorldContext, FName ResourceId);
    /// Whether the stores together hold every part of PartCosts (an empty map always); fills
    /// OutMissing, when given, with the short parts as "%s (have %d)" joined by ", ".
    static bool HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString* OutMissing = nullptr);
    static bool HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString& OutMissing)
    {
        return HasParts(WorldContext, PartCosts, &OutMissing);
    }
    /// Server: takes every part of PartCosts out of the stores, first store first; all or
    /// nothing (false, taking nothing, on a client or when HasParts fails).
    static bool ConsumeParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts);
    /// "2 Iron Ingots, 1 Glass Block"; with bWithHave each followed by " (%d/%d)" of what the
    /// stores hold (at most the cost) and the cost.
    static FString PartCostText(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, bool bWithHave);
    /// "%d %s" of N and the display name ("?" without a resource), with an "s" added when N is
    /// not 1 and the name does not end in one.
    static FString PartCountText(const UZorvResourceDef* Resource, int32 N);
    /// A float amount as whole parts: rounded half up.
    static int32 RoundParts(float Amount);
    /// The stores of World in actor order.
    static TArray<IZorvPartsLedger*> GatherStores(const UWorld* World);
};
