#include "Zorvane/Vehicles/ZorvVehicle.h"

#include "Engine/Object/Class.h"
#include "Engine/World/Controller.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"

ZCLASS_IMPL(AZorvVehicle)

AZorvVehicle::AZorvVehicle()
{
    SetReplicates(true);
}

void AZorvVehicle::DeclareProperties(TPropertyBuilder<AZorvVehicle>& P)
{
    ZPROP(P, SourceTool).Replicated();
    ZPROP(P, CargoResource).Replicated();
    ZPROP(P, CargoLitres).Replicated();
    ZPROP(P, CapacityLitres).Replicated();
}

float AZorvVehicle::GetSpeedKmh() const { return float(GetVelocity().Size() * 0.036); }

FString AZorvVehicle::GetControlHint() const { return FString(); }

void AZorvVehicle::EjectDriver()
{
    if (!HasAuthority())
    {
        return;
    }
    AZorvCharacter* Character = Driver.Get();
    Driver = nullptr;
    if (!Character)
    {
        return;
    }
    if (AController* Controller = GetController())
    {
        Controller->Possess(Character);
    }
}

FString AZorvVehicle::CaptureSettings() const
{
    return FString();
}

void AZorvVehicle::ApplySettings(const TMap<FString, FString>& Settings)
{
    (void)Settings;
}
