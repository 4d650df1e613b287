/*
 * Keeps the fan's reach up to date and answers the air, vent and prompt queries from it. The fan
 * is listed in ZorvWorkerFixtures from BeginPlay until EndPlay, which removes it before the base
 * class shuts down.
 */
#include "Zorvane/Building/ZorvAirStation.h"

#include "Engine/Object/Class.h"

#include <cmath>

ZCLASS_IMPL(AZorvAirStation)

AZorvAirStation::AZorvAirStation()
{
    PrimaryActorTick.bCanEverTick = true;
    BoxSizeCm = FVector(90.0, 90.0, 110.0);
    OwnMeshName = "SM_VentFan";
}

void AZorvAirStation::DeclareProperties(TPropertyBuilder<AZorvAirStation>& P)
{
    ZPROP(P, RadiusCm).Edit();
}

bool AZorvAirStation::GivesAirAt(const FVector& Location) const
{
    return FVector::Dist(GetActorLocation(), Location) < double(RadiusCm);
}

FText AZorvAirStation::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    // Rounds to the nearest metre: 1400 cm shows 14, 1450 cm shows 15.
    const int32 Metres = int32(std::floor(RadiusCm / 100.f + 0.5f));
    return FText::Format(NSLOCTEXT("ZorvPlaceable", "Vent", "Ventilation fan - fresh air within {0} m.  [E] pick up"), Metres);
}

void AZorvAirStation::OnRep_Source()
{
    AZorvPlaceable::OnRep_Source();
    AttachSpinPart("SM_VentFan_Blades", FVector(4.0, 0.0, 64.0));
}

void AZorvAirStation::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    // Starts from the base each time, so the card factor never compounds: a factor of 1.5 gives
    // 2100 cm on every tick.
    RadiusCm = BaseRadiusCm * CardModifier(FName("Radius"));
    TurnSpinPart(DeltaSeconds, 900.f);
}

void AZorvAirStation::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    ZorvWorkerFixtures::Add(this);
}

void AZorvAirStation::EndPlay(EEndPlayReason Reason)
{
    ZorvWorkerFixtures::Remove(this);
    AZorvPlaceable::EndPlay(Reason);
}
