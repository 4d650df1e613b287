#pragma once
// AZorvDrone: the delivery drone, a flying collector bot. It does the collector bot's job with
// the same states, task choice, panel and progress watch, but it flies: it climbs straight up
// to its cruising height, flies level to above its target and sinks onto it, so it fetches spoil
// out of pits and over obstacles that stop a ground bot. Its capacity, speed, unload reach and
// work radius come from the company's "Drone" upgrades and stay its own at every task choice
// (the collector bot's Mk table only names its level). It never hauls into a storage bin within
// 6 m of its home. Server decides; clients see it by replication and spin its rotors.
// Game thread only.

#include "Zorvane/Processing/ZorvCollectorBot.h"

class UStaticMeshComponent;

class AZorvDrone : public AZorvCollectorBot
{
    ZCLASS(AZorvDrone, AZorvCollectorBot, Zorvane)
public:
    AZorvDrone();
    static void DeclareProperties(TPropertyBuilder<AZorvDrone>& P);

    /// Height over the higher of the two ends (or of home and target) it flies at, cm.
    float CruiseHeightCm = 450.f;
    /// The four rotors, turned every frame on every machine.
    TObjectPtr<UStaticMeshComponent> Rotors[4];
    /// Where the rotors sit on the body, cm.
    static const FVector RotorOffsets[4];

    /// Capacity, speed, reach and radius from the "Drone" upgrades (and the Mk for the panel).
    void RefreshFigures() override;
    /// The flight step: climb, level, sink; no sweep (the path check and the watch stop it).
    bool MoveToward(AActor* TargetActor, float DeltaSeconds, float ArrivalCm) override;
    /// Whether the three legs of the flight are clear ("DroneFlight" traces).
    bool PlanRoute(const FVector& From, const FVector& To, FString& OutReason, AActor* TargetActor) override;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void OnRep_Source() override;
    void Tick(float DeltaSeconds) override;

protected:
    const char* MotorCuePath() const override;
    void TickSound(float DeltaSeconds) override;

private:
    float RotorAngle = 0.f;
    float RotorSpeed = 0.f;
};
