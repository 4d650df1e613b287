#pragma once
// AZorvBlastingBox: the placeable that fires placed charges from a distance. Every placed,
// unlit charge within 30 m counts as wired to it; [E] arms them all to go off 5 s later, sounds
// the siren, blinks the beacon, counts down on the two-digit LEDs and tells the crew. While idle
// the LEDs show how many charges are wired. Picked up again with [E] when nothing is wired.
// The server owns FireAt, FiredBy and ArmedCount; clients react in OnRep_FireAt and their tick.
// Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Zorvane/Blasting/ZorvFiringBox.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvExplosive;
class UAudioComponent;
class UMaterialInstanceDynamic;
class UPointLightComponent;

class AZorvBlastingBox : public AZorvPlaceable, public IZorvFiringBox
{
    ZCLASS(AZorvBlastingBox, AZorvPlaceable, Zorvane)
public:
    /// Seconds from firing to the bang.
    static constexpr double CountdownSeconds = 5.0;
    /// Countdown announcements reach the crew this close, cm.
    static constexpr double AnnounceReachCm = 8000.0;

    AZorvBlastingBox();

    // --- Replicated ---
    /// Server seconds at which the armed charges go off; 0: idle.
    double FireAt = 0.0;
    /// Who fired it last ("Somebody" when nobody is known).
    FString FiredBy;
    /// Charges armed by the last firing; 0 while idle.
    int32 ArmedCount = 0;

    // --- Local ---
    TObjectPtr<UStaticMeshComponent> LedPlateA;
    TObjectPtr<UStaticMeshComponent> LedPlateB;
    TArray<TObjectPtr<UStaticMeshComponent>> LedSegs;
    TObjectPtr<UMaterialInstanceDynamic> LedOff;
    TObjectPtr<UMaterialInstanceDynamic> LedRed;
    TObjectPtr<UMaterialInstanceDynamic> LedAmber;
    TObjectPtr<UPointLightComponent> Beacon;
    TObjectPtr<UAudioComponent> Siren;
    int32 LastAnnouncedSecond = -1;
    FString LedText;
    uint8 LedMode = 0;
    float LedTimer = 0.f;

    /// The nearest box within 30 m of Charge; null when there is none.
    static AZorvBlastingBox* FindFor(const AZorvExplosive* Charge);
    /// Appends every placed, unlit, unarmed charge with a tool within 30 m.
    void GatherWiredCharges(TArray<AZorvExplosive*>& OutCharges) const;
    /// Server: arms every wired charge for now + 5 s (Firer, when given, becomes their handler)
    /// and starts the countdown; the number armed (0: nothing wired, or counting already).
    int32 Fire(AActor* Firer);
    float GetSecondsToFire() const;
    bool IsCountingDown() const { return FireAt > 0.0; }
    double GetFireAt() const override { return FireAt; }

    /// What the LED shows while idle with Wired charges ("--", "03", at most "99") and while
    /// counting with SecondsLeft (" 4", " 0", "99" above 98).
    static FString IdleLedText(int32 Wired);
    static FString CountdownLedText(float SecondsLeft);
    /// The seven-segment pattern of a character: bit k lights segment k (a top ... g middle).
    static uint8 SegmentPattern(char C);
    /// Shows Text (two characters) in red (mode 1) or amber (0) on both plates.
    void SetLedText(const FString& Text, uint8 Mode);

    void OnRep_FireAt();
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    static void DeclareProperties(TPropertyBuilder<AZorvBlastingBox>& P);
};
