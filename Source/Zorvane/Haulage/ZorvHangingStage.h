#pragma once
// AZorvHangingStage: the sinking stage, a railed 2 x 2 m deck that hangs on four ropes from a
// fixed frame over a shaft and carries the crew down to the shaft floor and back up to the
// collar. A worker on the deck presses [E] to send it down or up and again to stop it; it
// stops by itself 40 cm above the floor it finds below and at the collar. Riders stand on its
// deck, a moving solid floor that lifts them as it rises (each machine lifts the riders it moves
// itself). The deck never comes down on a worker standing under it, and never rises while a
// worker it carries has no room overhead: it stops instead. The server moves it; the depth, direction and collar replicate and every
// machine draws the frame and ropes itself. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvCharacter;
class UBoxComponent;
class UStaticMeshComponent;

class AZorvHangingStage : public AZorvPlaceable
{
    ZCLASS(AZorvHangingStage, AZorvPlaceable, Zorvane)
public:
    AZorvHangingStage();
    static void DeclareProperties(TPropertyBuilder<AZorvHangingStage>& P);

    /// How far the deck stops above the floor it finds, cm.
    static constexpr double FloorClearanceCm = 40.0;

    /// How far above the deck's boards the feet of a carried worker may be, cm.
    static constexpr double CarryGapCm = 20.0;

    // --- Reflected ---
    /// How far the stage hangs below the collar, and where lowering stops, cm (replicated).
    float DepthCm = 0.f;
    float BottomCm = 0.f;
    /// +1 going down, -1 going up, 0 standing (replicated).
    int8 Dir = 0;
    /// The shaft collar point the stage hangs from; the frame stands here (world cm, replicated).
    FVector CollarPos = FVector::ZeroVector;
    float SpeedCmPerSec = 90.f;
    /// The deepest the stage goes, cm.
    float RopeCm = 6000.f;
    /// The deck riders stand on, the root: 2 x 2 m, 10 cm thick.
    TObjectPtr<UBoxComponent> Floor;
    /// The second deck board.
    TObjectPtr<UStaticMeshComponent> DeckB;
    /// Four corner poles and three guard rails (the -X edge stays open for boarding).
    TArray<TObjectPtr<UStaticMeshComponent>> Rails;
    /// What riders meet at the three railed edges (meshes carry no collision of their own).
    TArray<TObjectPtr<UBoxComponent>> Guards;
    /// The four hanging ropes and the six pieces of the fixed frame at the collar.
    TArray<TObjectPtr<UStaticMeshComponent>> Ropes;
    TArray<TObjectPtr<UStaticMeshComponent>> Frame;

    float BottomRetraceTimer = 0.f;

    /// Whether Character stands on the deck: within 110 cm of its centre each way and between 0
    /// and 200 cm above it.
    bool IsOnStage(const AZorvCharacter* Character) const;
    /// The depth below the collar at which the stage stops over the floor below (server).
    float TraceBottom() const;
    /// A worker standing under the deck who would be met by it going down to NewDepthCm, or none.
    AZorvCharacter* FindWorkerUnderDeck(float NewDepthCm) const;
    /// Whether the deck, its top at DeckTopZ, carries Worker: within its footprint, the feet on
    /// the boards or just above them.
    bool IsCarried(const AZorvCharacter* Worker, double DeckTopZ) const;
    /// A worker the deck carries who has no room overhead for the deck to rise RiseCm (a ceiling,
    /// the ground over the shaft's side, a frame above the collar), or none.
    AZorvCharacter* FindWorkerWithoutHeadroom(float RiseCm) const;
    /// The frame at the collar and the ropes down to the deck; every machine, every tick.
    void UpdateFrameAndRopes();

    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// [E] on the stage (server): stop it, ride it down or up, or pick it up at the collar.
    void Interact(IZorvWorker* Worker) override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    /// A client's deck moves as the host's does, its rider with it in the same instant.
    void PostNetReceiveTransform(const FTransform& Replicated) override;

private:
    void MoveToDepth(bool bForce);
    void Beep();
    /// Tells Worker, and everybody else on the deck, why the stage stopped.
    void TellStopped(AZorvCharacter* Worker, const FText& Why);
    /// The deck rose from LastDeckZ: the riders this machine moves itself go up with it.
    void CarryRiders();

    /// The deck's height when this machine last looked, cm (every machine).
    double LastDeckZ = 0.0;
    bool bLastDeckZKnown = false;
};
