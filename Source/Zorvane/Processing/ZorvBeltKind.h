#pragma once
// UZorvBeltKind: the line kind of belt kits. It tells the line planner which kits lay belts and
// which belt class (flat or cleated), the rules and the price of a belt line, how a belt meets
// the side of another (a junction), and what an in-place upgrade with a better kit costs and
// does. Holds no data. Game thread only; upgrades and clean-ups run on the server.
//
// ZorvBelts: what the belt machines share: the tier look of a kit on a mesh, the belt
// animation's speed, and the kit upgrade of a splitter or an elevator with its refund.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Rails/ZorvSplineKind.h"

class AActor;
class AZorvPlaceable;
class IZorvWorker;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UZorvToolDef;

class UZorvBeltKind : public UZorvSplineKind
{
    ZCLASS(UZorvBeltKind, UZorvSplineKind, Zorvane)
public:
    UZorvBeltKind();

    /// Price per metre without a kit, cents.
    static constexpr int64 DefaultCentsPerMetre = 3000;

    bool AcceptsTool(const UZorvToolDef* Tool) const override;
    void GetRules(const UZorvToolDef* Tool, FZorvLineRules& OutRules) const override;
    UClass* GetSegmentClass() const override;
    UClass* GetSegmentClassFor(const UZorvToolDef* Tool) const override;
    /// A branch leaves through a junction; the belt stays in one piece.
    bool SplitsAtBranch() const override;
    UStaticMesh* GetPieceMesh() const override;
    /// A junction on Line at DistanceCm with NewSegment as its branch.
    AActor* MakeJoint(UWorld* World, const FVector& Point, const UZorvToolDef* Tool, AZorvSplineSegment* Line, float DistanceCm,
                      AZorvSplineSegment* NewSegment, bool bMerge) override;
    /// A belt with a kit of a lower tier takes a kit of the same build (flat or cleated); the
    /// cost is the difference in price per metre over its length, never below 0.
    bool CanUpgradeInPlace(const AZorvSplineSegment* Segment, const UZorvToolDef* Tool, int64& OutCostCents) const override;
    bool UpgradeInPlace(AZorvSplineSegment* Segment, const UZorvToolDef* Tool, IZorvWorker* Worker, FText& OutReason) override;
    /// Junctions within 250 cm of Point whose belts are gone or going go too.
    void CleanUpJointsAt(UWorld* World, const FVector& Point) override;

    /// Whether Tool's placeable class is a belt, a cleated belt.
    static bool LaysBelt(const UZorvToolDef* Tool);
    static bool IsInclineKit(const UZorvToolDef* Tool);
    /// PriceCents / 2; 3000 without a kit.
    static int64 CentsPerMetre(const UZorvToolDef* Tool);
    /// BeltLitresPerSec; 30 without a kit or a rate.
    static float RateOf(const UZorvToolDef* Tool);
};

namespace ZorvBelts
{
/// The belt colour without a kit.
FLinearColor DefaultTint();
/// Gives Mesh the belt tier look of Kit by slot name ("Rubber", "BeltTier", "SafetyYellow");
/// OutAnimated receives the instances that carry the belt's "Speed".
void ApplyTierMaterials(UStaticMeshComponent* Mesh, const UZorvToolDef* Kit, TArray<TWeakObjectPtr<UMaterialInstanceDynamic>>& OutAnimated);
/// Sets "Speed" on every instance of the list that still exists.
void SetSpeedParam(const TArray<TWeakObjectPtr<UMaterialInstanceDynamic>>& Mids, float Value);
/// Whether Kit upgrades Machine: the same placeable class as the machine's kit, a higher tier.
bool IsKitUpgradeFor(const AActor* Machine, const UZorvToolDef* Kit);
/// After a belt machine took NewKit in place of OldKit: the old kit's price goes straight back
/// to the company's balance (not counted as earnings) and Worker (may be null) is told.
/// Returns the refund in cents. Server.
int64 FinishKitUpgrade(AActor* Machine, const UZorvToolDef* OldKit, const UZorvToolDef* NewKit, IZorvWorker* Worker);
/// The kit upgrade of a splitter or an elevator: when Kit upgrades Machine, the machine takes
/// it, redraws, replicates and refunds its old kit (FinishKitUpgrade). Returns whether it took
/// the kit; a refused kit changes nothing. Server.
bool ApplyKitUpgrade(AZorvPlaceable* Machine, UZorvToolDef* Kit, IZorvWorker* Worker);
/// The prompt suffix offering the kit in Worker's hand as an upgrade; empty when it is none.
FText GetUpgradeHint(const AActor* Machine, IZorvWorker* Worker);
/// "$" and the whole dollars.
FText MoneyText(int64 Cents);
/// Litres a second as clods a minute (x 5, rounded).
FText ClodsPerMinuteText(float LitresPerSec);
/// Clods shown for Litres: 0 at 0.01 litre or less, else max(1, round(litres / 12)).
int32 ClodCount(float Litres);
/// The active item's tool of Worker, or none.
const UZorvToolDef* HeldTool(IZorvWorker* Worker);
} // namespace ZorvBelts
