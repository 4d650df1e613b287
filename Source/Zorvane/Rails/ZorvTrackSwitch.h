#pragma once
// AZorvTrackSwitch: the lever on a stand beside a junction of three rail ends, with a knob lamp
// and a signal disc: green for the main line, amber for the branch. It decides where a cart
// coming along the trunk goes; carts off either leg always go onto the trunk. Players throw it
// with [E]; powered carts that work switches throw it as they leave the trunk. It stands 130 cm
// behind the junction on the side away from the branch, retrying its placement every second
// until its junction exists (a loading site spawns its rails after it). Never picked up; saved
// as "sw=0" or "sw=1". Game thread only; throws happen on the server.

#include "Engine/Object/ObjectPtr.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Rails/ZorvLineEnd.h"

class UMaterialInstanceDynamic;
class USceneComponent;
class UStaticMeshComponent;
struct FZorvTrackJunction;

class AZorvTrackSwitch : public AZorvPlaceable
{
    ZCLASS(AZorvTrackSwitch, AZorvPlaceable, Zorvane)
public:
    AZorvTrackSwitch();
    static void DeclareProperties(TPropertyBuilder<AZorvTrackSwitch>& P);

    /// The lever's lean either way, degrees.
    static constexpr float LeverThrowDeg = 32.f;
    /// How fast the lever swings, degrees a second.
    static constexpr float LeverSpeedDegPerSec = 110.f;

    /// False: set for the main line; true: for the branch. Replicated (OnRep_Lever).
    bool bDiverging = false;
    /// Times the lever was thrown (server).
    int32 ThrowCount = 0;
    TObjectPtr<UStaticMeshComponent> Stand;
    TObjectPtr<USceneComponent> Pivot;
    TObjectPtr<UStaticMeshComponent> Arm;
    TObjectPtr<UStaticMeshComponent> Knob;
    TObjectPtr<UStaticMeshComponent> Target;
    TObjectPtr<UMaterialInstanceDynamic> KnobMID;
    TObjectPtr<UMaterialInstanceDynamic> TargetMID;
    float LeverAngle = -LeverThrowDeg;
    /// +1 when the branch leaves to the switch's right, -1 to its left.
    float LeverSign = 1.f;
    /// Time until the placement is tried again; negative once placed.
    float RecheckTimer = 0.f;

    bool FindRail(FZorvTrackJunction& OutJunction) const;
    /// The junction's branch when diverging, else its main line; empty without a junction.
    FZorvLineLink GetSelectedLink() const;
    /// Server: flips the lever, forces an update, and (unless dedicated) lights the lamps and
    /// plays the clunk here. Instigator is not used.
    void Throw(AActor* Instigator);
    /// Puts stand, lever and disc beside the junction; retries in a second without one.
    void UpdatePlacement();
    /// The lamps' colour, and on clients the clunk of a replicated throw.
    void OnRep_Lever();

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
    bool CanPickUp(AZorvCharacter* By) const override;
    void OnRep_Source() override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    static const FLinearColor MainColour;
    static const FLinearColor BranchColour;
};
