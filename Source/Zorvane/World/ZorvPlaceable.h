#pragma once
// AZorvPlaceable: the base of everything a worker puts down from a kit (ladders, lights,
// terminals, machines...). Placeables without a SourceTool are not saved. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UZorvToolDef;

class AZorvPlaceable : public AActor
{
    ZCLASS(AZorvPlaceable, AActor, Zorvane)
public:
    AZorvPlaceable();

    static void DeclareProperties(TPropertyBuilder<AZorvPlaceable>& P);

    /// The kit this was placed from; read by the save, HavePlaced orders and the shift report.
    TObjectPtr<UZorvToolDef> SourceTool;

    /// The class's settings text ("key=value;key=value"); empty for the base class.
    virtual FString CaptureSettings() const;
    /// Takes the key/value map parsed from a saved settings text; the base class ignores it.
    virtual void ApplySettings(const TMap<FString, FString>& Settings);

    /// The installed upgrade cards' product for EffectKey on the kit's family; 1.0 without a
    /// site game state or a SourceTool. Any machine.
    float CardModifier(FName EffectKey) const;
};
