/*
 * Tick gathers frame time on the server and hands it to Allocate, which works in three passes:
 * collect the placeables that want power, let the generators claim them, then write the result to
 * the machines. The set of machines already fed is shared by all the generators of a round, so no
 * machine is fed, or charged for, twice. Each generator ends its turn with its load, fuel and lamp
 * brought up to date.
 */
#include "Zorvane/Processing/ZorvPowerSubsystem.h"

#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Processing/ZorvGenerator.h"

#include <algorithm>
#include <unordered_set>

ZCLASS_IMPL(UZorvPowerSubsystem)

void UZorvPowerSubsystem::Tick(float DeltaTime)
{
    UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_Client || !World->HasBegunPlay())
    {
        return;
    }
    Accumulated += DeltaTime;
    if (Accumulated < AllocationPeriod)
    {
        return;
    }
    const float Seconds = Accumulated;
    Accumulated = 0.f;
    Allocate(Seconds);
}

void UZorvPowerSubsystem::Allocate(float Seconds)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    TArray<AZorvPoweredPlaceable*> Consumers;
    for (AZorvPoweredPlaceable* Machine : TActorRange<AZorvPoweredPlaceable>(World))
    {
        if (Machine->NeedsPower())
        {
            Consumers.push_back(Machine);
        }
    }
    std::unordered_set<const AZorvPoweredPlaceable*> Powered;
    const AZorvGenerator* Defaults = AZorvGenerator::StaticClass()->GetDefaultObject<AZorvGenerator>();
    TArray<std::pair<float, AZorvPoweredPlaceable*>> ByDistance;
    for (AZorvGenerator* Generator : TActorRange<AZorvGenerator>(World))
    {
        // Worked out from the class defaults each round, never from the generator's current
        // values, so card modifiers do not compound.
        Generator->CapacityKW = Defaults->CapacityKW * Generator->CardModifier("Power");
        Generator->RadiusCm = Defaults->RadiusCm * Generator->CardModifier("Radius");
        float Available = Generator->FuelKWh > 0.f ? Generator->CapacityKW : 0.f;
        const FVector At = Generator->GetRootComponent() ? Generator->GetActorLocation() : FVector::ZeroVector;
        ByDistance.clear();
        for (AZorvPoweredPlaceable* Machine : Consumers)
        {
            ByDistance.push_back({Machine->PowerDistanceTo(At), Machine});
        }
        std::sort(ByDistance.begin(), ByDistance.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
        float Load = 0.f;
        for (const auto& [Distance, Machine] : ByDistance)
        {
            if (Powered.count(Machine))
            {
                continue;
            }
            if (Distance > Generator->RadiusCm)
            {
                break;
            }
            // A machine gets its whole demand or nothing. With 6 kW and demands of 2.5, 2.5, 2.5
            // and 1 kW by distance, the first two leave 1 kW, the third is passed over and the
            // fourth runs.
            if (Available >= Machine->PowerDemandKW)
            {
                Powered.insert(Machine);
                Available -= Machine->PowerDemandKW;
                Load += Machine->PowerDemandKW;
            }
        }
        Generator->LoadKW = Load;
        // Energy is charged by the formula LoadKW x T / 60: a full 240 kWh firebox carries 6 kW
        // for 2400 s, the forty minutes the kit promises.
        Generator->FuelKWh = std::max(0.f, Generator->FuelKWh - Load * Seconds / 60.f);
        Generator->RefreshLamp();
    }
    // Written once after all generators have chosen, so only machines whose power really changed
    // send an update.
    for (AZorvPoweredPlaceable* Machine : Consumers)
    {
        const bool bNow = Powered.count(Machine) > 0;
        if (Machine->bPowered != bNow)
        {
            Machine->bPowered = bNow;
            Machine->ForceNetUpdate();
        }
    }
}
