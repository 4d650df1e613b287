#pragma once
// AZorvBucketElevator: lifts loose material straight up a leg of 2 m sections. Put down at the
// foot of a step, a pit wall or a shaft side it fits itself: it stands on the floor and counts
// the sections that bring its spout (45 cm under the top of the leg) at least 110 cm above the
// ledge behind it. Workers, belts and machines fill its boot through the bulk-container
// interface; a chain of 7.5 litre buckets (one every 40 cm) carries the material up while the
// power network keeps it powered, and each bucket empties at the head into the nearest container
// under the spout (a belt, a hopper, a machine, a cart) or onto the ground as piles. A container
// that refuses part of a bucket stops the chain until it takes the rest: nothing is lost. The
// kit sets its rate R (litres a second; the chain runs at R x 16/3 cm/s), highest lift and power.
//
// Saved as "sections=%d;lifted=%.1f;boot=<id>:<litres>,..." after the placeable's own keys (the
// loads riding in the buckets go back into the boot). All changes run on the server; clients draw
// the chain from the replicated state and smooth it. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ScriptStruct.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Processing/ZorvLoopCue.h"

class UInstancedStaticMeshComponent;
class UStaticMeshComponent;
class UZorvResourceDef;

/// Material waiting in the boot: one entry per resource, in order of first arrival.
struct FZorvBootEntry
{
    ZSTRUCT(FZorvBootEntry)

    TObjectPtr<UZorvResourceDef> Resource;
    float Litres = 0.f;

    static void DeclareProperties(TPropertyBuilder<FZorvBootEntry>& P);
};

class AZorvBucketElevator : public AZorvPoweredPlaceable, public IZorvBulkContainer
{
    ZCLASS(AZorvBucketElevator, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvBucketElevator();
    static void DeclareProperties(TPropertyBuilder<AZorvBucketElevator>& P);

    // --- Figures ---
    static constexpr float SectionCm = 200.f;
    static constexpr float BucketPitchCm = 40.f;
    static constexpr float BucketCapacityLitres = 7.5f;
    /// Fill bytes count 1/34 litre (255 = 7.5 litres).
    static constexpr float FillStepsPerLitre = 34.f;

    // --- Replicated ---
    /// Leg sections, 1 to the kit's maximum; 0 until fitted (OnRep_Layout).
    int32 NumSections = 0;
    TArray<FZorvBootEntry> Boot;
    TArray<uint8> BucketFill;
    TObjectPtr<UZorvResourceDef> LiftResource;
    /// Chain travel within one loop, cm.
    float ChainCm = 0.f;
    /// Litres delivered at the head since it was placed (saved).
    float LitresLifted = 0.f;
    bool bBlocked = false;
    void OnRep_Layout();

    // --- Configurable ---
    float BootCapacity = 600.f;

    // --- Server ---
    TArray<TObjectPtr<UZorvResourceDef>> BucketRes;
    TArray<float> BucketLitres;
    int64 BlockedStep = -1;
    float RetryTimer = 0.f;
    TWeakObjectPtr<AActor> OutputTarget;
    float TargetSearchTimer = 0.f;

    // --- Looks (every machine but a dedicated server) ---
    float VisualChainCm = 0.f;
    int32 BuiltSections = -1;
    FLinearColor FillColor = FLinearColor(0.3f, 0.2f, 0.12f, 1.f);
    TObjectPtr<UInstancedStaticMeshComponent> SectionISM;
    TObjectPtr<UInstancedStaticMeshComponent> BucketISM;
    TObjectPtr<UInstancedStaticMeshComponent> FillISM;
    TObjectPtr<UStaticMeshComponent> BootMesh;
    TObjectPtr<UStaticMeshComponent> HeadMesh;
    TObjectPtr<UStaticMeshComponent> SpoutMesh;
    /// The chain's rattle while it runs.
    FZorvLoopCue RattleCue;

    // --- Derived figures ---
    /// The kit's highest lift (2000 cm without one), cm.
    float GetMaxLiftCm() const;
    int32 GetMaxSections() const;
    /// The kit's rate R (15 without one), litres a second.
    float GetRateLitresPerSec() const;
    /// Buckets a side for N sections: max(1, floor(5 N - 2)).
    static int32 BucketsPerSide(int32 Sections);
    /// R x 16/3, cm/s.
    float GetChainSpeedCmPerSec() const;
    float GetLoopCm() const { return 2.f * float(BucketsPerSide(NumSections)) * BucketPitchCm; }
    FVector GetSpoutLocation() const;
    float GetBootLitres() const;
    float GetLitresInBuckets() const;

    // --- Server ---
    /// Clamps to 1 ... the maximum, sets the power demand, resizes the buckets.
    void SetNumSections(int32 Sections);
    /// Stands on the floor and counts the sections for the ledge behind it.
    void FitSections();
    /// Every bucket's load back to the boot, then 2k empty buckets; the chain at 0.
    void ResizeBuckets();
    void LoadBucket(int32 Index);
    /// True when the bucket is empty afterwards.
    bool DischargeBucket(int32 Index);
    AActor* FindOutputTarget() const;
    /// One frame of the chain (server, powered).
    void AdvanceChain(float DeltaSeconds);

    // IZorvBulkContainer
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float GetBulkLitres() const override { return GetBootLitres(); }
    UZorvResourceDef* GetBulkResource() const override;
    FText GetBulkDescription() const override;

    // Placeable and interactable
    /// An elevator kit of a higher tier takes the place of its kit; the old one is refunded.
    bool TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By) override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    /// The placed leg of stacked sections with boot, head, spout and buckets, not the packed kit.
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;
    FText GetPromptText(IZorvWorker* Viewer) const override;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Rebuilds the sections, head and spout for NumSections (every machine).
    void RebuildVisuals();

private:
    void UpdateBucketInstances(float DeltaSeconds);
    static void AddToBoot(TArray<FZorvBootEntry>& Entries, UZorvResourceDef* Resource, float Litres);
};
