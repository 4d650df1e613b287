#pragma once
// AZorvMiningBot: a drill rig a worker carries as a kit and sets down. While the power network
// keeps it powered it digs out a fixed box of ground in front of itself, one 32 cm bite a step,
// and drops the spoil as loose piles in front of it; what it removes counts towards the
// company's excavation. Its progress is a replicated status line. [E] picks it back up.
//
// The box: cells StepCm apart between BoxMin and BoxMax in the bot's own frame (X forward, Z up),
// 486 with the defaults, taken off from the top layer down. A step examines up to 40 cells and
// stops at its first real bite, so a bot over an emptied box is done after 13 steps. A cell is
// examined once: rock too hard for its bite and ground a scaffold stands on stay where they are.
//
// The digging runs on the server only; clients see StatusText, Progress and LitresMined by
// replication and the ground through the terrain's own edits. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Processing/ZorvBotMotorSound.h"
#include "ZorvTerrain/Public/ZorvOp.h"

class AZorvTerrainActor;

class AZorvMiningBot : public AZorvPoweredPlaceable
{
    ZCLASS(AZorvMiningBot, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvMiningBot();
    static void DeclareProperties(TPropertyBuilder<AZorvMiningBot>& P);

    /// Corners of the work box in the bot's own frame, cm.
    FVector BoxMin = FVector(120.0, -200.0, -220.0);
    FVector BoxMax = FVector(520.0, 200.0, 40.0);
    /// Spacing of the cell centres, cm.
    float StepCm = 45.f;
    /// Seconds between dig steps and each bite's tool power: the class defaults with the
    /// company's "Speed" and "Power" cards, refreshed every tick.
    float Interval = 0.5f;
    float Power = 55.f;
    int32 Tier = 2;

    // --- Replicated ---
    FString StatusText;
    /// Share of the cells examined, 0..1.
    float Progress = 0.f;
    /// Litres dug since it was set down.
    float LitresMined = 0.f;

    // --- Server ---
    TArray<FVector> Cells;
    int32 NextCell = 0;
    float StepTimer = 0.f;
    /// Bites the terrain refused as too hard.
    int32 TooHardCount = 0;
    /// Cells passed over because a scaffold's footing stands in the bite.
    int32 GuardedCount = 0;

    /// Cells examined in one step at most; a bite's radius, cm.
    static constexpr int32 CellsPerStep = 40;
    static constexpr float BiteRadiusCm = 32.f;

    /// The status line once every cell was examined.
    static FString ClearedText(float LitresMined, int32 TooHardCount);

    /// The rig's bite at LocalCentre (the terrain's own frame, cm): a BiteRadiusCm sphere cut
    /// with the drill at the given power and tier.
    static FZorvOp BiteOp(const FVector& LocalCentre, float BitePower, int32 BiteTier);

    /// Server: one dig step now (the tick runs one every Interval while powered).
    void RunStep(AZorvTerrainActor* Terrain);

    FText GetPromptText(IZorvWorker* Viewer) const override;
    bool CanPickUp(AZorvCharacter* By) const override;
    void OnRep_Source() override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    FZorvBotMotorSound Motor;
};
