#pragma once
// AZorvVehicle: the base of the site's drivable machines (dumper, bucket cart, excavator). A
// worker drives one by possessing it; the worker's character waits as the Driver. Game thread.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Pawn.h"

class AZorvCharacter;
class UZorvResourceDef;
class UZorvToolDef;

class AZorvVehicle : public APawn
{
    ZCLASS(AZorvVehicle, APawn, Zorvane)
public:
    AZorvVehicle();

    static void DeclareProperties(TPropertyBuilder<AZorvVehicle>& P);

    /// The kit this was placed from; vehicles without it are not saved.
    TObjectPtr<UZorvToolDef> SourceTool;
    /// What the load bed holds, and how many litres of it.
    TObjectPtr<UZorvResourceDef> CargoResource;
    float CargoLitres = 0.f;
    /// Litres the load bed takes.
    float CapacityLitres = 0.f;
    /// The worker driving, whose character waits while the vehicle is possessed.
    TWeakObjectPtr<AZorvCharacter> Driver;

    /// Makes the driver leave: the vehicle's controller possesses the driver's character again
    /// and Driver is cleared. Nothing without a driver. Server only.
    virtual void EjectDriver();

    /// Ground speed in km/h (velocity length x 0.036).
    float GetSpeedKmh() const;
    /// The keys of driving it, shown while a worker drives; empty for the base vehicle.
    virtual FString GetControlHint() const;

    /// The class's settings text ("key=value;..."); empty for the base vehicle.
    virtual FString CaptureSettings() const;
    /// Takes the saved settings map; the base vehicle ignores it.
    virtual void ApplySettings(const TMap<FString, FString>& Settings);
};
