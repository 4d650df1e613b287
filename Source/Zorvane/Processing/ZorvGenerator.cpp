/*
 * Keeps the generator's fuel account in kWh and shows it as text and on the lamp. EnergyPerLitreOf
 * decides what counts as fuel, and both CanAcceptBulk and AddBulk go through it. Changes of
 * FuelKWh or LoadKW reach clients through OnRep_Power, which redraws the lamp; the server redraws
 * its own after a refuel.
 */
#include "Zorvane/Processing/ZorvGenerator.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvGenerator)

// The headframe, a floor below, tips into generators.
static const bool GZorvGeneratorHandedIn = (TZorvHandedClass<FZorvGeneratorSlot>::Set(&AZorvGenerator::StaticClass), true);

namespace
{
// Half up, as the description shows its figures.
FText Whole(float Value)
{
    return FText::AsNumber(int64(std::floor(double(Value) + 0.5)));
}
} // namespace

AZorvGenerator::AZorvGenerator()
{
    BoxSizeCm = FVector(180.0, 90.0, 110.0);
    StatusLamp.Create(*this, Mesh.Get());
}

void AZorvGenerator::DeclareProperties(TPropertyBuilder<AZorvGenerator>& P)
{
    ZPROP(P, FuelKWh).RepNotify(&AZorvGenerator::OnRep_Power);
    ZPROP(P, MaxFuelKWh).Edit();
    ZPROP(P, CapacityKW).Edit();
    ZPROP(P, RadiusCm).Edit();
    ZPROP(P, EnergyPerLitre).Edit();
    ZPROP(P, LoadKW).RepNotify(&AZorvGenerator::OnRep_Power);
}

float AZorvGenerator::EnergyPerLitreOf(const UZorvResourceDef* Resource) const
{
    // Null and anything that is not a fuel give 0, which CanAcceptBulk reads as a refusal. A
    // FuelValue of 1.5 gives 2 * 1.5 = 3 kWh with the default rate.
    return Resource && Resource->IsFuel() ? EnergyPerLitre * Resource->FuelValue : 0.f;
}

bool AZorvGenerator::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    // The last 1 kWh counts as full: with a maximum of 240, fuel is refused from 239 on.
    return EnergyPerLitreOf(Resource) > 0.f && FuelKWh < MaxFuelKWh - 1.f;
}

float AZorvGenerator::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // Written as a negated comparison so that a litre count that is not a number is turned away as
    // well.
    if (!HasAuthority() || !(Litres > 0.f) || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    const float PerLitre = EnergyPerLitreOf(Resource);
    // CanAcceptBulk has made sure PerLitre is above 0. At 230 of 240 kWh and 2 kWh a litre, 10
    // litres offered means 5 taken, and the result tells the caller so.
    const float Taken = std::min(Litres, (MaxFuelKWh - FuelKWh) / PerLitre);
    FuelKWh = std::min(MaxFuelKWh, FuelKWh + Taken * PerLitre);
    ForceNetUpdate();
    RefreshLamp();
    return Taken;
}

FText AZorvGenerator::GetBulkDescription() const
{
    // Rounds to one decimal: 3.26 becomes 33 tenths, so 3.3.
    const FText Load = FText::AsNumber(std::floor(double(LoadKW) * 10.0 + 0.5) / 10.0);
    return FText::Format(NSLOCTEXT("ZorvIndustry", "Gen", "Coal generator: fuel {0}/{1} kWh, load {2}/{3} kW, range {4} m"), Whole(FuelKWh),
                         Whole(MaxFuelKWh), Load, Whole(CapacityKW), Whole(RadiusCm / 100.f));
}

FText AZorvGenerator::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    // The same test as in CanPickUp, so the prompt offers the pick up just when it is allowed.
    if (FuelKWh <= 0.f)
    {
        return NSLOCTEXT("ZorvIndustry", "GenEmpty", "Coal generator - OUT OF FUEL. Pour coal in (LMB with a bucket).  [E] pick up");
    }
    return FText::Format(NSLOCTEXT("ZorvIndustry", "GenPrompt", "{0}  [LMB bucket of coal: refuel]"), GetBulkDescription());
}

bool AZorvGenerator::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return FuelKWh <= 0.f;
}

void AZorvGenerator::OnRep_Power() { RefreshLamp(); }

void AZorvGenerator::RefreshLamp()
{
    const UWorld* World = GetWorld();
    if (World && World->GetNetMode() != NM_DedicatedServer)
    {
        StatusLamp.Show(FZorvStatusLamp::ForGenerator(FuelKWh, LoadKW), World->GetTimeSeconds());
    }
}

void AZorvGenerator::OnRep_Source()
{
    AZorvPlaceable::OnRep_Source();
    const UStaticMesh* Shown = Mesh ? Mesh->GetStaticMesh() : nullptr;
    // Follows the base call, since the lamp's fit depends on whether a real model or the plain
    // cube is shown.
    StatusLamp.Fit(*this, Shown && Shown != DefaultCubeMesh(), LampLocation);
    RefreshLamp();
}
