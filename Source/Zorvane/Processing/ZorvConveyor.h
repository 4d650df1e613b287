#pragma once
// AZorvConveyor: a laid conveyor belt. It carries loose material in parcels from its start to its
// end and hands them over there: to the belt it links onto, to the junction its end merges
// into, to the nearest container, or onto the ground as piles when nothing is there. Parcels
// move only while the belt is powered, never close up on the one ahead and pass the splitting
// junctions sitting on the belt, which may take them off. Piles lying on a running belt are
// swept onto it. Belt kits are laid with the line planner; the kit sets the rate (litres a
// second), the power draw and the colour. A belt spawned bare (the self-tests) lays its default
// straight 2 m piece and snaps its start onto a nearby belt end.
//
// The parcels are drawn as instances of one instanced mesh with their material's colour, and the
// legs as instances of another. The parcels ride in the belt's settings text, so a saved site
// keeps what was on its belts. Game thread only: the server changes the parcels; clients move
// their replicated copy between updates so the belt looks continuous.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Processing/ZorvParcel.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

class AZorvBeltJunction;
class UAudioComponent;
class UInstancedStaticMeshComponent;
class UMaterialInstanceDynamic;
class UZorvContentRegistry;

class AZorvConveyor : public AZorvSplineSegment, public IZorvBulkContainer
{
    ZCLASS(AZorvConveyor, AZorvSplineSegment, Zorvane)
public:
    AZorvConveyor();
    static void DeclareProperties(TPropertyBuilder<AZorvConveyor>& P);

    /// Litres a clod stands for in texts.
    static constexpr float ClodLitres = 12.f;
    /// Nothing left below this many litres.
    static constexpr float EmptyLitres = 0.01f;

    // --- Replicated ---
    /// Front first: index 0 is nearest the end.
    TArray<FZorvParcel> Parcels;
    bool bBlocked = false;

    // --- Configurable ---
    FVector BeltStartLocal = FVector(0.0, 0.0, 90.0);
    FVector BeltEndLocal = FVector(200.0, 0.0, 90.0);
    /// The deck height; the planner keeps its own, so the belt does not read it.
    float BeltHeightCm = 90.f;
    float SpeedCmPerSec = 100.f;
    float ParcelMaxLitres = 15.f;
    float ParcelSpacingCm = 50.f;

    TObjectPtr<UInstancedStaticMeshComponent> ParcelISM;
    TObjectPtr<UInstancedStaticMeshComponent> LegISM;
    TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> AnimMids;
    /// The running belt's rumble, made the first time it runs (not on a dedicated server).
    TObjectPtr<UAudioComponent> RumbleAudio;
    /// Each parcel instance's own turn, lift and scale, in parcel order (transient).
    TArray<FQuat> ParcelTurns;
    TArray<float> ParcelLift;
    TArray<float> ParcelScale;
    /// Where each parcel instance was last placed from: the parcel's Pos, the belt's transform
    /// and length then (transient; emptied when the belt's shape changes).
    TArray<float> PlacedPos;
    FTransform PlacedFrame;
    float PlacedLength = 0.f;
    float ClodRadius = 50.f;

    // --- Server (not replicated) ---
    /// Litres that left the belt at its end, handed over or spilled.
    float DeliveredLitres = 0.f;
    /// Litres picked up from piles lying on the belt.
    float SweptLitres = 0.f;
    bool bAnimRunning = false;
    float HandOverTimer = 0.f;
    TWeakObjectPtr<AActor> OutputTarget;
    /// The last search found a target (a vanished one is searched for again at once).
    bool bHadTarget = false;
    float TargetSearchTimer = 0.f;
    float SweepTimer = 0.f;
    float LegsTimer = 1.f;
    uint16 NextSeed = 1;
    TArray<TWeakObjectPtr<AZorvBeltJunction>> Junctions;
    /// Spawned bare as a single placeable: its start snaps to a belt end at begin play.
    bool bSnapOnBegin = false;

    // --- Kit values ---
    /// The kit's litres a second; 30 without a kit or a rate.
    float RateLitresPerSec() const;
    int32 NumLegs() const;
    virtual bool IsCleated() const;

    // --- Bulk container ---
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    float AddBulkAt(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator, const FVector& WorldPoint) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    FText GetBulkDescription() const override;

    /// Server: puts material on the belt DistanceCm along it; returns the litres placed.
    float AcceptAt(UZorvResourceDef* Resource, float Litres, float DistanceCm);
    /// Refreshes the parcel instances; the server calls it after every change of the parcels.
    void OnRep_Parcels();
    void AddJunction(AZorvBeltJunction* Junction);
    void RemoveJunction(AZorvBeltJunction* Junction);
    /// The container at the end, searched for in the order belt link, merge, nearest.
    AActor* FindOutputTarget() const;
    void RebuildLegs();
    void ApplyBeltLook();
    /// Server: moves a bare belt so its start lands on the nearest belt end within reach.
    void SnapToBeltEnd();
    /// The litres riding the belt.
    float LitresOnBelt() const;

    // --- Saving the parcels ("pc=<id>,<litres>,<pos>,<seed>|...") ---
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    /// Takes the parcels a settings text holds (unknown materials and broken entries are
    /// dropped with a log line); with Registry null the world's own registry is asked.
    void ApplyParcelSettings(const TMap<FString, FString>& Settings, const UZorvContentRegistry* Registry = nullptr);

    // --- Interactable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: [E] with a belt kit in hand takes the belt up for its value.
    void Interact(IZorvWorker* Worker) override;

    // --- Segment and placeable operations ---
    /// A belt is upgraded through the belt kind, never by a kit offered as a placeable.
    bool TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By) override;
    void OnRep_Source() override;
    /// Any belt, flat or cleated.
    bool CanConnectTo(const AZorvSplineSegment* Other) const override;
    void GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const override;
    /// Spills the parcels as piles and takes the junctions on this belt with it.
    void OnRemoving() override;
    void RebuildPieces() override;
    void LayDefault() override;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

protected:
    /// The server's hand-over of the front parcel at the end.
    void HandOver(float DeltaSeconds);
    void SweepPiles();
    void MoveParcels(float DeltaSeconds);
    void RecomputeKitValues();
    /// Moves the parcel instances to the parcels; bFull also remakes their tumble, size and
    /// colour (after the parcels changed rather than rode on).
    void RefreshParcelInstances(bool bFull);
    /// Starts or stops the rumble with the running look.
    void SetRumble(bool bRunning);
};
