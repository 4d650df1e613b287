/*
 * Pools the parts of the world's stores so that a price can be checked, shown and paid as if from
 * one stock. Each query walks the actors afresh and keeps no state between calls. Paying runs the
 * check first and then draws on the stores in the order they were gathered, relying on nothing
 * else changing the stock in between.
 */
#include "Zorvane/Automation/ZorvPartsLedger.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Data/ZorvResourceDef.h"

#include <algorithm>
#include <cmath>

namespace
{
const UWorld* WorldOf(const UObject* WorldContext)
{
    return WorldContext ? WorldContext->GetWorld() : nullptr;
}

const UZorvResourceDef* KnownPart(const UObject* WorldContext, FName ResourceId)
{
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(WorldContext);
    return Registry ? Registry->FindResource(ResourceId) : nullptr;
}
} // namespace

bool IZorvPartsLedger::IsPartResource(const UZorvResourceDef* Resource)
{
    return Resource && Resource->Category == EZorvResourceCategory::Processed && Resource->Form == EZorvResourceForm::Discrete;
}

TArray<IZorvPartsLedger*> IZorvPartsLedger::GatherStores(const UWorld* World)
{
    TArray<IZorvPartsLedger*> Stores;
    if (!World)
    {
        return Stores;
    }
    for (AActor* Actor : TActorRange<AActor>(const_cast<UWorld*>(World)))
    {
        // The cast finds actors of any class that implements the interface; one being destroyed is
        // left out, so its stock neither counts nor pays.
        if (IZorvPartsLedger* Store = dynamic_cast<IZorvPartsLedger*>(Actor); Store && !Actor->IsActorBeingDestroyed())
        {
            Stores.push_back(Store);
        }
    }
    return Stores;
}

int32 IZorvPartsLedger::CountInWorld(const UObject* WorldContext, FName ResourceId)
{
    int32 Total = 0;
    for (const IZorvPartsLedger* Store : GatherStores(WorldOf(WorldContext)))
    {
        Total += Store->CountOf(ResourceId);
    }
    return Total;
}

bool IZorvPartsLedger::HasParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, FString* OutMissing)
{
    FString Missing;
    for (const auto& [Id, Needed] : PartCosts)
    {
        const int32 Have = CountInWorld(WorldContext, Id);
        if (Have >= Needed)
        {
            continue;
        }
        // A short part without a definition is still reported, by its raw id and without the
        // needed number.
        const UZorvResourceDef* Known = KnownPart(WorldContext, Id);
        const FString Name = Known ? PartCountText(Known, Needed) : Id.ToString();
        Missing += (Missing.empty() ? "" : ", ") + Str::Printf("%s (have %d)", Name.c_str(), Have);
    }
    if (OutMissing)
    {
        *OutMissing = Missing;
    }
    return Missing.empty();
}

bool IZorvPartsLedger::ConsumeParts(const UObject* WorldContext, const TMap<FName, int32>& PartCosts)
{
    const UWorld* World = WorldOf(WorldContext);
    // Checking the whole price before the first take is what makes this all or nothing; the loop
    // below has no way to give parts back.
    if (!World || World->GetNetMode() == NM_Client || !HasParts(WorldContext, PartCosts))
    {
        return false;
    }
    const TArray<IZorvPartsLedger*> Stores = GatherStores(World);
    for (const auto& [Id, Needed] : PartCosts)
    {
        int32 Remaining = Needed;
        for (IZorvPartsLedger* Store : Stores)
        {
            if (Remaining < 1)
            {
                break;
            }
            // With 5 needed and stores holding 3 and 4, the first gives 3 and the second is asked
            // for 2.
            Remaining -= Store->TakeParts(Id, Remaining);
        }
    }
    return true;
}

FString IZorvPartsLedger::PartCostText(const UObject* WorldContext, const TMap<FName, int32>& PartCosts, bool bWithHave)
{
    FString Out;
    for (const auto& [Id, Count] : PartCosts)
    {
        const UZorvResourceDef* Known = KnownPart(WorldContext, Id);
        FString Piece = Known ? PartCountText(Known, Count) : Str::Printf("%d %s", Count, Id.ToString().c_str());
        if (bWithHave)
        {
            // Held stock is capped at the cost, so 7 held against a cost of 2 reads (2/2).
            Piece += Str::Printf(" (%d/%d)", std::min(CountInWorld(WorldContext, Id), Count), Count);
        }
        Out += (Out.empty() ? "" : ", ") + Piece;
    }
    return Out;
}

FString IZorvPartsLedger::PartCountText(const UZorvResourceDef* Resource, int32 N)
{
    FString Name = Resource ? Resource->DisplayName.ToString() : FString("?");
    if (N != 1 && !Str::EndsWith(Name, "s", ESearchCase::IgnoreCase))
    {
        Name += "s";
    }
    return Str::Printf("%d %s", N, Name.c_str());
}

int32 IZorvPartsLedger::RoundParts(float Amount)
{
    // Adding in double keeps 0.49999997 from rounding up to 1; 2.5 gives 3 and -2.5 gives -2.
    const double Rounded = std::floor(double(Amount) + 0.5);
    // The clamp comes before the cast because converting an out-of-range double to int32 is
    // undefined; NaN and infinities give 0.
    return std::isfinite(Rounded) ? int32(std::clamp(Rounded, -2147483648.0, 2147483647.0)) : 0;
}
