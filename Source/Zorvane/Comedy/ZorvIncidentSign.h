#pragma once
// AZorvIncidentSign: the camp's "DAYS WITHOUT INCIDENT" flip-card board. Two cards carry the
// digits; each machine animates its own cards from the director's replicated counters: a new
// day turns the cards once, a reset (a new SignResets) spins them four times through random
// numbers before they land on zero. The first look shows the number at once. Spawned by the
// director on the server; replicated. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UStaticMeshComponent;
class UTextRenderComponent;

class AZorvIncidentSign : public AActor
{
    ZCLASS(AZorvIncidentSign, AActor, Zorvane)
public:
    AZorvIncidentSign();

    /// One card turn, s.
    static constexpr double FlipSeconds = 0.17;
    /// Card turns for a reset and for a new day.
    static constexpr int32 ResetFlips = 4, DayFlips = 1;

    TObjectPtr<UStaticMeshComponent> Board;
    TObjectPtr<UStaticMeshComponent> CardTens, CardOnes;
    /// The painted digits on the cards' faces, turning with them.
    TObjectPtr<UStaticMeshComponent> PaintTens, PaintOnes;
    TObjectPtr<UTextRenderComponent> DigitTens, DigitOnes, Header, LeftText, RecordText, Legal;

    /// Completed flip animations.
    int32 Flips = 0;
    /// The number the cards show (-1 before the first look), and the resets seen.
    int32 ShownDays = -1;
    int32 ShownResets = 0;
    int32 TargetDays = 0;
    int32 FlipCount = 0;
    int32 LastFlipIndex = -1;
    /// World seconds the running flip began; -100 when none runs.
    double FlipStart = -100.0;
    /// The number the digits show now.
    int32 DigitsShown = 0;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    /// One animation step at world time Now against the director's counters.
    void UpdateCards(double Now, int32 Days, int32 Resets, int32 Record);
    /// Shows Value (clamped to 0..99) on the two digit cards.
    void ShowDigits(int32 Value);

private:
    FString ShownRecordText;
};
