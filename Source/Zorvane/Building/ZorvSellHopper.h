#pragma once
// AZorvSellHopper: the company's delivery hopper at camp, where loose material becomes money.
// Buckets, sacks, barrows and machines pour into it; each load joins the queue of the buffer and
// is sold over time at the tier's rate, priced at the resource's value, the day's market, the
// small-crew bonus and the tier's own factor, and credited to the company and the deliverer. A
// held resource stack is sold at once with [E]. Five tiers (the "Upgrade.Hopper" cards) sell
// faster, hold more and bolt on a part each; the gauge on the sign shows the buffer, and every
// delivery makes the hopper gulp. Placed in the site map; lives for the whole site.
//
// Game thread only. The queue and money change on the server; clients see BufferedLitres,
// PriceMultiplier and ThroughputLitresPerSec and play the unreliable gulp and sell effects.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Building/ZorvGroundSettle.h"

class AZorvCharacter;
class UBoxComponent;
class UStaticMeshComponent;
class UZorvResourceDef;

/// One load waiting in the buffer.
struct FZorvHopperLoad
{
    TObjectPtr<UZorvResourceDef> Resource;
    float Litres = 0.f;
    /// Who delivered it; empty for machines.
    TWeakObjectPtr<AActor> Seller;
};

namespace ZorvHopper
{
/// The tier rows by number, clamped to 1..5.
float TierRateLitresPerSec(int32 Tier);
float TierCapacityLitres(int32 Tier);
float TierPriceMultiplier(int32 Tier);
FText TierName(int32 Tier);
/// The bolted-on part of a tier ("SM_HopperT2_Sideboards"); empty for tier 1.
const char* TierPartMesh(int32 Tier);
/// The tier a company with that many "Upgrade.Hopper" flags has: 1 + Count, at most 5.
int32 TierForUpgrades(int32 Count);
} // namespace ZorvHopper

class AZorvSellHopper : public AActor, public IZorvBulkContainer, public IZorvInteractable, public IZorvSaleContainer
{
    ZCLASS(AZorvSellHopper, AActor, Zorvane)
public:
    AZorvSellHopper();
    static void DeclareProperties(TPropertyBuilder<AZorvSellHopper>& P);

    // --- Reflected ---
    float ThroughputLitresPerSec = 40.f;
    float BufferCapacityLitres = 400.f;
    float PriceMultiplier = 1.f;
    float BufferedLitres = 0.f;
    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UStaticMeshComponent> SignPlate;
    TObjectPtr<UStaticMeshComponent> GaugeNeedle;
    TArray<TObjectPtr<UStaticMeshComponent>> TierParts;
    /// The hopper's collision (what pours and traces hit).
    TObjectPtr<UBoxComponent> Body;
    /// Stands on the ground under its placed spot once the ground is built.
    bool bSettleOnGround = true;
    FZorvGroundSettle Settle;

    // --- Server and cosmetic state ---
    TArray<FZorvHopperLoad> SellQueue;
    int32 AppliedTier = 0;
    float FeederPhase = 0.f;
    float NeedleFill = 0.f;
    double LastSellFxTime = -10.0;
    double SaleRemainder = 0.0;
    double GulpStartTime = -100.0;
    double LastGulpTime = -100.0;
    bool bGulpPending = false;
    float GulpLitres = 0.f;
    double PendingSellFxTime = -1.0;
    FVector MeshBaseScale = FVector::OneVector;
    FVector SignBaseLocation = FVector::ZeroVector;
    FRotator SignBaseRotation = FRotator::ZeroRotator;

    /// 1 + the company's "Upgrade.Hopper" flags, at most 5; 1 without a site.
    int32 GetTier() const;
    float GetThroughputFactor() const;
    FText GetTierName() const;

    // IZorvBulkContainer: takes what fits in the buffer (server); never gives anything back.
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    FText GetBulkDescription() const override;

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: sells the resource stack in the worker's hand at once.
    void Interact(IZorvWorker* Worker) override;

    /// Server: one sale; the cents credited (fractions of a cent carry to the next sale).
    int64 SellLitres(UZorvResourceDef* Resource, float Litres, AZorvCharacter* Seller);
    /// Server: puts back the queue and the carried fraction of a cent of a saved site, in
    /// place of what is queued. Loads without a resource or litres are dropped, and no more
    /// than the largest tier's buffer is taken. No gulp, and nothing is counted again: the
    /// shift counted these litres when they were delivered.
    void RestoreQueue(const TArray<FZorvHopperLoad>& Loads, double Remainder);

    void MulticastGulp(float Litres, float Delay);
    void MulticastGulp_Implementation(float Litres, float Delay);
    void MulticastSellFX();
    void MulticastSellFX_Implementation();
    void AnimateGulp(float Seconds);

    void OnConstruction(const FTransform& Transform) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void UpdateTierParts(float DeltaSeconds);
    void SellQueued(float DeltaSeconds);
    void PlayGulpEffects();
    void PlaySellEffects();
    double Now() const;
};
