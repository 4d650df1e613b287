/*
 * Answers the line planner's questions about belt kits and carries out upgrades, both for belts
 * laid as lines and for machines placed from a kit. Every question about a kit starts from its
 * placeable class, which decides whether it lays belts, whether the belt is flat or cleated, and
 * so its rules and segment class. A laid belt is upgraded by pricing the difference per metre,
 * charging it and then swapping the kit; a placed machine swaps its kit first and then gets the
 * old price refunded. The ZorvBelts functions hold the look, texts and clod figures that these
 * paths share. The only state kept here is weakly cached assets.
 */
#include "Zorvane/Processing/ZorvBeltKind.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Processing/ZorvBeltJunction.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvInclineBelt.h"
#include "Zorvane/Rails/ZorvLineAccounts.h"
#include "Zorvane/Rails/ZorvLineRules.h"
#include "Zorvane/Shift/ZorvCompanyDesk.h"

#include <algorithm>
#include <cctype>
#include <cmath>

ZCLASS_IMPL(UZorvBeltKind)

#define LOCTEXT_NAMESPACE "ZorvBelts"

namespace
{
// Loads the class a kit places. A null kit gives a null class, so LaysBelt and IsInclineKit both
// answer false for it without a check of their own.
UClass* KitClass(const UZorvToolDef* Tool) { return Tool ? UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass) : nullptr; }

// The factor agrees with the 12 litres per clod in ClodCount: 60 seconds / 12 litres = 5. A rate
// of 30 litres a second reads as 150 clods a minute. Change both together.
int32 ClodsPerMinute(float LitresPerSec) { return int32(std::lround(LitresPerSec * 5.f)); }

bool ContainsNoCase(const FString& Text, const char* Word)
{
    FString Lower = Text;
    // Going through unsigned char matters: std::tolower is undefined for a negative char, which a
    // non-ASCII byte can be.
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    FString Needle = Word;
    std::transform(Needle.begin(), Needle.end(), Needle.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Lower.find(Needle) != FString::npos;
}

UMaterialInterface* BeltMaterial(bool bSurface)
{
    // One weak cache per material. It doesn't keep the asset alive, so a collected material is
    // loaded again on the next call, and a failed load is also tried again then.
    static TWeakObjectPtr<UMaterialInterface> Surface, Tier;
    TWeakObjectPtr<UMaterialInterface>& Kept = bSurface ? Surface : Tier;
    if (!Kept.Get())
    {
        Kept = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath(bSurface ? "/Game/Zorvane/Art/Belts/MM_BeltSurface.MM_BeltSurface"
                                                                                         : "/Game/Zorvane/Art/Belts/MM_BeltTier.MM_BeltTier"));
    }
    return Kept.Get();
}

const UZorvToolDef* KitOf(const AActor* Machine)
{
    const AZorvPlaceable* Placed = Cast<AZorvPlaceable>(Machine);
    return Placed ? Placed->SourceTool.Get() : nullptr;
}
} // namespace

UZorvBeltKind::UZorvBeltKind() = default;

bool UZorvBeltKind::LaysBelt(const UZorvToolDef* Tool)
{
    const UClass* Class = KitClass(Tool);
    return Class && Class->IsChildOf(AZorvConveyor::StaticClass());
}

bool UZorvBeltKind::IsInclineKit(const UZorvToolDef* Tool)
{
    const UClass* Class = KitClass(Tool);
    return Class && Class->IsChildOf(AZorvInclineBelt::StaticClass());
}

// Whole-cent division, so an odd price drops half a cent: 6001 gives 3000 a metre.
// CanUpgradeInPlace and UpgradeInPlace repeat this halving on their own, so a change here has to
// be made there too.
int64 UZorvBeltKind::CentsPerMetre(const UZorvToolDef* Tool) { return Tool ? Tool->PriceCents / 2 : DefaultCentsPerMetre; }

// A kit with a zero or negative rate falls back to 30 as well, so the planner's title and the
// upgrade message show 150 clods a minute for it rather than 0.
float UZorvBeltKind::RateOf(const UZorvToolDef* Tool) { return Tool && Tool->BeltLitresPerSec > 0.f ? Tool->BeltLitresPerSec : 30.f; }

bool UZorvBeltKind::AcceptsTool(const UZorvToolDef* Tool) const { return LaysBelt(Tool); }

void UZorvBeltKind::GetRules(const UZorvToolDef* Tool, FZorvLineRules& OutRules) const
{
    // Starting from a fresh struct clears whatever the caller's rules held from another kit;
    // fields not set below keep their defaults.
    OutRules = FZorvLineRules();
    const bool bIncline = IsInclineKit(Tool);
    OutRules.Noun = LOCTEXT("BeltNoun", "belt");
    OutRules.CostPerMetreCents = CentsPerMetre(Tool);
    // Reads the price set just above, so that assignment has to stay first. Without a kit the
    // title is "BELT  -  $30.00 a metre, 150 clods/min". The 35 degrees in the text is a literal,
    // separate from MaxGradeDeg.
    OutRules.Title = Str::Printf("%s  -  $%.2f a metre, %d clods/min%s", Tool ? Tool->DisplayName.ToString().c_str() : "BELT",
                                 double(OutRules.CostPerMetreCents) * 0.01, ClodsPerMinute(RateOf(Tool)),
                                 bIncline ? ", cleated: climbs to 35 deg" : "");
    OutRules.MinRadiusCm = 300.f;
    OutRules.MaxGradeDeg = bIncline ? 35.f : 20.f;
    // {0} is left unfilled here. The limits 35 and 20 are written out in both texts, so they have
    // to change along with MaxGradeDeg.
    OutRules.SteepMessage =
        bIncline ? LOCTEXT("BeltSteepC", "Too steep for a belt: {0} degrees (an incline belt climbs 35 at most) - place a bucket elevator")
                 : LOCTEXT("BeltSteep",
                           "Too steep for a flat belt: {0} degrees (20 at most) - lay it with an incline belt (35) or place a bucket elevator");
    OutRules.KnotSpacingCm = 200.f;
    OutRules.MaxLengthCm = 3000.f;
    OutRules.MinLengthCm = 100.f;
    OutRules.EndClearanceCm = 60.f;
    OutRules.bOnLegs = true;
    OutRules.MaxLegCm = 900.f;
    OutRules.MaxSpanCm = 800.f;
    OutRules.DeckHeightCm = 90.f;
    OutRules.bOneWay = true;
    OutRules.BranchHint = "split it: a branch leaves its side (E on the plough sets a filter)";
}

UClass* UZorvBeltKind::GetSegmentClass() const { return AZorvConveyor::StaticClass(); }

UClass* UZorvBeltKind::GetSegmentClassFor(const UZorvToolDef* Tool) const
{
    return IsInclineKit(Tool) ? AZorvInclineBelt::StaticClass() : AZorvConveyor::StaticClass();
}

bool UZorvBeltKind::SplitsAtBranch() const { return false; }

UStaticMesh* UZorvBeltKind::GetPieceMesh() const
{
    static TWeakObjectPtr<UStaticMesh> Mesh;
    if (!Mesh.Get())
    {
        Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_BeltSpline_2m.SM_BeltSpline_2m"));
    }
    return Mesh.Get();
}

AActor* UZorvBeltKind::MakeJoint(UWorld* World, const FVector& Point, const UZorvToolDef* Tool, AZorvSplineSegment* Line, float DistanceCm,
                                 AZorvSplineSegment* NewSegment, bool bMerge)
{
    (void)Point;
    // Point isn't needed, as the junction is placed by its distance along the main belt. A Line
    // that is no conveyor casts to null, and SpawnJunction makes nothing without a main belt.
    return AZorvBeltJunction::SpawnJunction(World, Cast<AZorvConveyor>(Line), DistanceCm, Cast<AZorvConveyor>(NewSegment), bMerge, Tool);
}

// OutCostCents is written only when the answer is true; on false the caller's value stays as it
// was.
bool UZorvBeltKind::CanUpgradeInPlace(const AZorvSplineSegment* Segment, const UZorvToolDef* Tool, int64& OutCostCents) const
{
    const AZorvConveyor* Belt = Cast<AZorvConveyor>(Segment);
    const UZorvToolDef* Current = Belt ? Belt->SourceTool.Get() : nullptr;
    // The order of the tests guards the pointers. Current is non-null only when Belt is, so
    // Belt->IsCleated() can follow, and LaysBelt rejects a null Tool before its Tier is read. An
    // equal tier is refused.
    if (!Current || !LaysBelt(Tool) || IsInclineKit(Tool) != Belt->IsCleated() || !(Current->Tier < Tool->Tier))
    {
        return false;
    }
    // A negative price per metre on the belt falls back to half its kit's price. Zero counts as a
    // real price, so the upgrade then costs the new kit's full rate.
    const int64 Paid = Belt->CostPerMetreCents < 0 ? Current->PriceCents / 2 : Belt->CostPerMetreCents;
    // Length is in centimetres, hence the division by 100. With a new kit of 10000 cents, 3000
    // paid per metre and 1250 cm of belt: (5000 - 3000) * 1250 / 100 = 25000 cents, or $250.
    const double Cost = double(Tool->PriceCents / 2 - Paid) * double(Belt->GetLength()) / 100.0;
    // A higher tier can be cheaper per metre than what was paid; the difference then becomes 0
    // instead of paying money out.
    OutCostCents = std::max<int64>(0, int64(std::llround(Cost)));
    return true;
}

bool UZorvBeltKind::UpgradeInPlace(AZorvSplineSegment* Segment, const UZorvToolDef* Tool, IZorvWorker* Worker, FText& OutReason)
{
    AZorvConveyor* Belt = Cast<AZorvConveyor>(Segment);
    int64 Cost = 0;
    // The price is worked out again here rather than taken from the caller, so the charge fits the
    // belt's kit and length at this moment.
    if (!Belt || !CanUpgradeInPlace(Belt, Tool, Cost))
    {
        OutReason = LOCTEXT("NoUpgrade", "That belt can't be upgraded with this kit");
        return false;
    }
    // The desk is an interface the game state may or may not implement. Where it doesn't, or there
    // is no world, no charge is made and the upgrade goes ahead.
    if (IZorvCompanyDesk* Desk = dynamic_cast<IZorvCompanyDesk*>(Belt->GetWorld() ? Belt->GetWorld()->GetGameState() : nullptr))
    {
        // Payment comes before the belt is touched, so a refused spend leaves the old kit in
        // place.
        if (!Desk->TrySpend(Cost, "Belt upgrade"))
        {
            OutReason = FText::Format(LOCTEXT("UpgBroke", "Not enough money: upgrading it costs ${0}"), Cost / 100);
            return false;
        }
    }
    // Taken before SetSourceKit, because afterwards the belt's SourceTool is the new kit and the
    // message would name it twice.
    const FText OldName = Belt->SourceTool ? Belt->SourceTool->DisplayName : FText();
    Belt->SetSourceKit(const_cast<UZorvToolDef*>(Tool), Tool->PriceCents / 2);
    if (Worker)
    {
        // The length is rounded to a tenth of a metre: 1234 cm becomes 123.4, then 123, then 12.3
        // m.
        Worker->ClientMessage(FText::Format(LOCTEXT("BeltUpgraded", "Upgraded {0} m of {1} to {2} ({3} clods a minute): ${4}"),
                                            FText::AsNumber(std::round(Belt->GetLength() / 10.f) / 10.f), OldName, Tool->DisplayName,
                                            ClodsPerMinute(RateOf(Tool)), Cost / 100));
    }
    return true;
}

void UZorvBeltKind::CleanUpJointsAt(UWorld* World, const FVector& Point)
{
    if (!World)
    {
        return;
    }
    for (AZorvBeltJunction* Junction : TActorRange<AZorvBeltJunction>(World))
    {
        // Measured in three dimensions from the junction's own location; one at exactly 250 cm is
        // still looked at.
        if (FVector::Dist(Junction->GetActorLocation(), Point) > 250.0)
        {
            continue;
        }
        const AZorvConveyor* MainBelt = Junction->Main.Get();
        const AZorvConveyor* BranchBelt = Junction->Branch.Get();
        // A belt being destroyed can still be reached through its pointer, so a null check alone
        // would keep a junction whose belt is on its way out. Losing either belt is enough.
        if (!MainBelt || !BranchBelt || MainBelt->IsActorBeingDestroyed() || BranchBelt->IsActorBeingDestroyed())
        {
            Junction->Destroy();
        }
    }
}

// --- Shared by the belt machines ---

namespace ZorvBelts
{
FLinearColor DefaultTint() { return FLinearColor(0.672f, 0.042f, 0.025f, 1.f); }

void ApplyTierMaterials(UStaticMeshComponent* Mesh, const UZorvToolDef* Kit, TArray<TWeakObjectPtr<UMaterialInstanceDynamic>>& OutAnimated)
{
    // Cleared before the early return, so a mesh that has gone leaves no old instances for
    // SetSpeedParam to drive.
    OutAnimated.clear();
    const UStaticMesh* Shown = Mesh ? Mesh->GetStaticMesh() : nullptr;
    if (!Shown)
    {
        return;
    }
    const FLinearColor Colour = Kit ? Kit->TintColor : DefaultTint();
    for (int32 Slot = 0; Slot < int32(Shown->MaterialSlotNames.size()); ++Slot)
    {
        const FString Name = Shown->MaterialSlotNames[size_t(Slot)].ToString();
        // Rubber is tested first and picks the surface material, so a slot name holding both words
        // is treated as rubber.
        const bool bRubber = ContainsNoCase(Name, "Rubber");
        if (bRubber || ContainsNoCase(Name, "BeltTier"))
        {
            UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(BeltMaterial(bRubber), Mesh);
            if (!Mid)
            {
                continue;
            }
            Mid->SetVectorParameterValue(FName("TierColor"), Colour);
            // The renderer tints by "Color": the painted parts take the kit's colour, the
            // rubber keeps its own.
            if (!bRubber)
            {
                Mid->SetVectorParameterValue(FName("Color"), Colour);
            }
            // New instances stand still. After a change of kit the caller has to set the speed
            // again through SetSpeedParam or a running belt looks stopped.
            Mid->SetScalarParameterValue(FName("Speed"), 0.f);
            Mesh->SetMaterial(Slot, Mid);
            OutAnimated.push_back(Mid);
        }
        else if (ContainsNoCase(Name, "SafetyYellow"))
        {
            // Built over the slot's present material, so only its colours change. It is left out
            // of OutAnimated because it has no belt motion to drive.
            if (UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(Mesh->GetMaterial(Slot), Mesh))
            {
                Mid->SetVectorParameterValue(FName("BaseColor"), Colour);
                Mid->SetVectorParameterValue(FName("Color"), Colour);
                Mesh->SetMaterial(Slot, Mid);
            }
        }
    }
}

void SetSpeedParam(const TArray<TWeakObjectPtr<UMaterialInstanceDynamic>>& Mids, float Value)
{
    for (const TWeakObjectPtr<UMaterialInstanceDynamic>& Weak : Mids)
    {
        if (UMaterialInstanceDynamic* Mid = Weak.Get())
        {
            Mid->SetScalarParameterValue(FName("Speed"), Value);
        }
    }
}

bool IsKitUpgradeFor(const AActor* Machine, const UZorvToolDef* Kit)
{
    const UZorvToolDef* Current = KitOf(Machine);
    // The IsNull test keeps two kits that both lack a placeable class from matching each other.
    // The tier must be strictly higher, so a swap between equals is refused.
    return Current && Kit && Kit != Current && !Kit->PlaceableClass.IsNull() && Kit->PlaceableClass == Current->PlaceableClass &&
           Kit->Tier > Current->Tier;
}

// Both kits are passed in because the machine's SourceTool already points to the new one by now. A
// null OldKit refunds 0.
int64 FinishKitUpgrade(AActor* Machine, const UZorvToolDef* OldKit, const UZorvToolDef* NewKit, IZorvWorker* Worker)
{
    const int64 Refund = OldKit ? OldKit->PriceCents : 0;
    if (IZorvLineAccounts* Books = IZorvLineAccounts::Find(Machine ? Machine->GetWorld() : nullptr))
    {
        Books->RefundLine(Refund);
    }
    if (Worker && NewKit)
    {
        Worker->ClientMessage(FText::Format(LOCTEXT("Upgraded", "Upgraded to {0} ({1} clods a minute). The old {2} was refunded: +{3}."),
                                            NewKit->DisplayName, ClodsPerMinute(NewKit->BeltLitresPerSec), OldKit ? OldKit->DisplayName : FText(),
                                            MoneyText(Refund)));
    }
    return Refund;
}

bool ApplyKitUpgrade(AZorvPlaceable* Machine, UZorvToolDef* Kit, IZorvWorker* Worker)
{
    if (!Machine || !Machine->HasAuthority() || !IsKitUpgradeFor(Machine, Kit))
    {
        return false;
    }
    // Kept before the overwrite, since the refund is the old kit's price. OnRep_Source then runs
    // directly so that the server's own copy redraws too, not just the clients'.
    const UZorvToolDef* Old = Machine->SourceTool.Get();
    Machine->SourceTool = Kit;
    Machine->OnRep_Source();
    Machine->ForceNetUpdate();
    FinishKitUpgrade(Machine, Old, Kit, Worker);
    return true;
}

FText GetUpgradeHint(const AActor* Machine, IZorvWorker* Worker)
{
    const UZorvToolDef* Held = HeldTool(Worker);
    const UZorvToolDef* Current = KitOf(Machine);
    // Uses the same test as ApplyKitUpgrade, so the prompt and the click agree on a kit. The
    // refund shown is the current kit's price, the amount FinishKitUpgrade pays back.
    if (!Held || !Current || !IsKitUpgradeFor(Machine, Held))
    {
        return FText();
    }
    return FText::Format(LOCTEXT("UpgHint", "  [LMB] upgrade to {0} ({1} clods/min, refunds {2})"), Held->DisplayName,
                         ClodsPerMinuteText(Held->BeltLitresPerSec), MoneyText(Current->PriceCents));
}

// Cents are cut off, not rounded: 1999 shows as $19.
FText MoneyText(int64 Cents) { return FText::FromString("$" + FText::AsNumber(Cents / 100).ToString()); }

FText ClodsPerMinuteText(float LitresPerSec) { return FText::AsNumber(ClodsPerMinute(LitresPerSec)); }

// A small remainder still shows one clod: 5 litres round to 0 and are lifted to 1. Halves round
// up, so 30 litres / 12 = 2.5 shows 3.
int32 ClodCount(float Litres) { return Litres <= 0.01f ? 0 : std::max(1, int32(std::lround(Litres / 12.f))); }

const UZorvToolDef* HeldTool(IZorvWorker* Worker)
{
    const UZorvInventoryComponent* Hotbar = Worker ? Worker->GetHotbar() : nullptr;
    return Hotbar ? Hotbar->GetActiveItem().Tool.Get() : nullptr;
}
} // namespace ZorvBelts

#undef LOCTEXT_NAMESPACE
