#pragma once
// AZorvBucketCart: a small open cart driven like the dumper that carries spoil in the crew's own
// buckets: six holders on a bed hinged at the front. A worker racks the bucket in hand, takes the
// fullest one back, or pours into the racked ones; tipping pours every racked bucket forward into
// the nearest container ahead (or onto the ground) and leaves them racked, empty. Up to three
// more workers ride its steps while somebody drives; a hard stop or a roll-over throws them off.
// Nobody at the wheel: it holds itself on a slope. The racks are saved in its settings text.
// Game thread only.

#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"

class AZorvBucketCart : public AZorvVehicle
{
    ZCLASS(AZorvBucketCart, AZorvVehicle, Zorvane)
public:
    AZorvBucketCart();

    static void DeclareProperties(TPropertyBuilder<AZorvBucketCart>& P);

    static constexpr int32 NumRacks = 6;
    static constexpr int32 NumSteps = 3;

    /// The bucket in each holder (no tool: an empty holder).
    TArray<FZorvItemInstance> Racks;
    /// Who stands on each step (none: free).
    TArray<TWeakObjectPtr<AZorvCharacter>> Riders;
    TArray<TObjectPtr<UStaticMeshComponent>> RackBuckets;
    TArray<TObjectPtr<UStaticMeshComponent>> RackFills;

    struct FVelocitySample
    {
        double Time = 0.0;
        FVector Velocity = FVector::ZeroVector;
    };
    TArray<TWeakObjectPtr<AZorvCharacter>> TrackedRiders;
    TArray<FVelocitySample> VelocityHistory;
    FVector LastVelocity = FVector::ZeroVector;
    double LastCrashAt = -100.0;
    TWeakObjectPtr<AActor> TipTarget;
    bool bTipTargetChosen = false;

    void OnRep_Racks();
    void OnRep_Riders();

    bool IsAimingAtBed(const AZorvCharacter* Worker) const;
    int32 CountRackedBuckets() const;
    float GetRackedLitres() const;
    bool RackHeldBucket(AZorvCharacter* Worker);
    bool TakeRackedBucket(AZorvCharacter* Worker);
    bool HopOn(AZorvCharacter* Worker, int32 Step);
    void RemoveRider(AZorvCharacter* Worker, bool bThrown, const FVector& LaunchVelocity);
    void UpdateTipping(float DeltaSeconds);
    void CheckCrash();
    void HoldOnSlope();
    /// The world point of a step (0..2) or, with -1, of the driver's seat.
    FVector GetStepPoint(int32 Step) const;
    /// A holder's capacity: its bucket's litres, 0 for anything but a container tool.
    float HolderCapacity(int32 Holder) const;
    /// Whether the worker's active item is a bucket (a container tool that is not a kit).
    static bool HoldsBucket(const AZorvCharacter* Worker);

    /// The crash rule over the samples of the last 0.12 s: appends (Time, V), drops old samples
    /// and answers whether this is a hit (a peak above 380 cm/s, more than 320 cm/s of it lost
    /// and less than 0.45 of it left), with the peak's velocity and the speed lost.
    static bool DetectHit(TArray<FVelocitySample>& History, double Time, const FVector& V, FVector& OutPeak, double& OutLost);
    /// The crew's line after a crash that threw N riders.
    static FString CrewMessage(int32 N);

    // AZorvVehicle
    FString GetControlHints() const override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void BuildVisuals() override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;
    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
    // IZorvBulkContainer
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    float TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator) override;
    float GetBulkLitres() const override { return GetRackedLitres(); }
    UZorvResourceDef* GetBulkResource() const override;
    FText GetBulkDescription() const override;

protected:
    float BedPitchDeg() const override { return -58.f * BedTilt; }
    bool HidesDriver() const override { return false; }
    /// The racked bucket holding the most (lower holder on a tie), or -1; with bAny empty ones count.
    int32 FullestHolder(bool bAny) const;
    void SetOnPoint(AZorvCharacter* Worker, const FVector& Point) const;
};
