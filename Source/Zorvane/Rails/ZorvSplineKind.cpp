/*
 * Supplies the do-nothing defaults for a kind of line and, on top of them, the behaviour of rail
 * track. The planner calls these hooks in the course of its work: rules before planning, the spawn
 * and split hooks while a segment is laid, joints once its knots are set, and clean-up after one
 * is removed. Neither kind keeps state; the track kind hands its switch work to ZorvRails and its
 * carts to their own track search.
 */
#include "Zorvane/Rails/ZorvSplineKind.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Rails/ZorvLineRules.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"

ZCLASS_IMPL(UZorvSplineKind)
ZCLASS_IMPL(UZorvTrackKind)

UZorvSplineKind::UZorvSplineKind() = default;
UZorvTrackKind::UZorvTrackKind() = default;

bool UZorvSplineKind::AcceptsTool(const UZorvToolDef* Tool) const
{
    (void)Tool;
    return false;
}

void UZorvSplineKind::GetRules(const UZorvToolDef* Tool, FZorvLineRules& OutRules) const
{
    (void)Tool;
    (void)OutRules;
}

UClass* UZorvSplineKind::GetSegmentClass() const { return nullptr; }

UClass* UZorvSplineKind::GetSegmentClassFor(const UZorvToolDef* Tool) const
{
    (void)Tool;
    // Goes through the virtual GetSegmentClass, so a kind with a single class overrides only that
    // one and every kit spawns it.
    return GetSegmentClass();
}

bool UZorvSplineKind::SplitsAtBranch() const { return true; }

UStaticMesh* UZorvSplineKind::GetPieceMesh() const { return nullptr; }

void UZorvSplineKind::OnSegmentSpawned(AZorvSplineSegment* Segment, const UZorvToolDef* Tool)
{
    (void)Segment;
    (void)Tool;
}

void UZorvSplineKind::OnSegmentSplit(AZorvSplineSegment* Cut, AZorvSplineSegment* Added)
{
    (void)Cut;
    (void)Added;
}

AActor* UZorvSplineKind::MakeJoint(UWorld* World, const FVector& Point, const UZorvToolDef* Tool, AZorvSplineSegment* Line, float DistanceCm,
                                   AZorvSplineSegment* NewSegment, bool bMerge)
{
    (void)World, (void)Point, (void)Tool, (void)Line, (void)DistanceCm, (void)NewSegment, (void)bMerge;
    return nullptr;
}

bool UZorvSplineKind::CanUpgradeInPlace(const AZorvSplineSegment* Segment, const UZorvToolDef* Tool, int64& OutCostCents) const
{
    (void)Segment;
    (void)Tool;
    (void)OutCostCents;
    return false;
}

bool UZorvSplineKind::UpgradeInPlace(AZorvSplineSegment* Segment, const UZorvToolDef* Tool, IZorvWorker* Worker, FText& OutReason)
{
    (void)Segment, (void)Tool, (void)Worker, (void)OutReason;
    return false;
}

void UZorvSplineKind::CleanUpJointsAt(UWorld* World, const FVector& Point)
{
    (void)World;
    (void)Point;
}

// --- Track ---

#define LOCTEXT_NAMESPACE "ZorvTrack"

bool UZorvTrackKind::AcceptsTool(const UZorvToolDef* Tool) const { return Tool && Tool->ToolId == FName("Rail"); }

void UZorvTrackKind::GetRules(const UZorvToolDef* Tool, FZorvLineRules& OutRules) const
{
    (void)Tool;
    // Starts from default rules, because the planner passes the same object again on each preview
    // and values from another kind could linger in it.
    OutRules = FZorvLineRules();
    OutRules.Noun = LOCTEXT("Noun", "track");
    // The 4 dollars in the title are written separately from the 400 cents charged below; change
    // both together.
    OutRules.Title = Str::Printf("TRACK KIT  -  $%lld a metre, billed as you lay it", 4LL);
    OutRules.MinRadiusCm = 400.f;
    OutRules.MaxGradeDeg = 30.f;
    OutRules.SteepAdvice = LOCTEXT("SteepAdvice", "dig a gentler ramp");
    OutRules.CostPerMetreCents = 400;
    OutRules.BranchHint = "branch off this track (a switch goes in)";
}

UClass* UZorvTrackKind::GetSegmentClass() const { return AZorvRail::StaticClass(); }

UStaticMesh* UZorvTrackKind::GetPieceMesh() const { return AZorvRail::TrackMesh(); }

void UZorvTrackKind::OnSegmentSplit(AZorvSplineSegment* Cut, AZorvSplineSegment* Added)
{
    (void)Added;
    if (!Cut)
    {
        return;
    }
    // The cut rail now holds only its first part, so a cart that stood beyond the cut is no longer
    // on it. Carts on other rails, and carts this machine has no authority over, are left alone.
    for (AZorvMineCart* Cart : TActorRange<AZorvMineCart>(Cut->GetWorld()))
    {
        if (Cart->HasAuthority() && Cart->Segment.Get() == Cut)
        {
            Cart->RefindTrack();
        }
    }
}

AActor* UZorvTrackKind::MakeJoint(UWorld* World, const FVector& Point, const UZorvToolDef* Tool, AZorvSplineSegment* Line, float DistanceCm,
                                  AZorvSplineSegment* NewSegment, bool bMerge)
{
    (void)Line, (void)DistanceCm, (void)NewSegment, (void)bMerge;
    // The knots of the new rail and of both cut parts must be in place by now, since the switch is
    // spawned only if exactly three rail ends meet at Point. Otherwise the result is null and the
    // caller records no joint.
    return ZorvRails::SpawnSwitchAtJunction(World, Point, Tool);
}

void UZorvTrackKind::CleanUpJointsAt(UWorld* World, const FVector& Point) { ZorvRails::RemoveLoneSwitch(World, Point); }

#undef LOCTEXT_NAMESPACE
