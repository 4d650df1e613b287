/*
 * Plans, previews, lays and takes back lines of segments, with a client half and a host half. On
 * the client, UpdatePreview refreshes the plan and ghost, OnClick sends a commit and moves on
 * before the answer, and HandleResult settles that guess. On the host, Commit finds the start and
 * plans again, charges, spawns, cuts the line it branches from and adds a record to Laid; Undo
 * works back from the newest record. Each segment's LaidBy points to the planner holding its
 * record, so splits and upgrades made by others still reach the right one.
 */
#include "Zorvane/Rails/ZorvSplinePlanner.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvLineAccounts.h"
#include "Zorvane/Rails/ZorvLineHost.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

#define LOCTEXT_NAMESPACE "ZorvSpline"

ZCLASS_IMPL(UZorvSplinePlanner)

namespace
{
const FLinearColor MarkerGreen(0.1f, 0.9f, 0.2f, 1.f);
const FLinearColor MarkerRed(0.95f, 0.15f, 0.1f, 1.f);
const FLinearColor MarkerBlue(0.2f, 0.6f, 1.0f, 1.f);
const FLinearColor MarkerGrey(0.9f, 0.9f, 0.9f, 1.f);

long long Dollars(int64 Cents) { return static_cast<long long>(Cents / 100); }

FString LaidStatus(const FZorvLinePlan& Laid)
{
    // Rounds to the nearest tenth of a metre before printing: 1234 cm gives 123.4, then 123 after
    // the floor, and so 12.3 m. Dollars drops any odd cents.
    return Str::Printf("Laid %.1f m: $%lld", std::floor(double(Laid.LengthCm) * 0.1 + 0.5) * 0.1, Dollars(Laid.PriceCents));
}
} // namespace

UZorvSplinePlanner::UZorvSplinePlanner() = default;

double UZorvSplinePlanner::Now() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

bool UZorvSplinePlanner::GetAimPoint(const IZorvLineHost* Host, FVector& OutPoint) const
{
    // The override replaces the trace altogether, so an aim point exists even without a host.
    if (bAimOverride)
    {
        OutPoint = AimOverride;
        return true;
    }
    return Host && Host->TraceLineAim(AimTraceCm, OutPoint);
}

void UZorvSplinePlanner::ClearLine()
{
    // Drops the pending plans too, so an answer that arrives after this finds none and reports an
    // empty plan. The status text is left to run out by itself.
    Start = FZorvLineStart();
    StartHistory.clear();
    PendingPlans.clear();
    Plan = FZorvLinePlan();
    HideGhost();
}

// --- Owning client ---

void UZorvSplinePlanner::UpdatePreview(IZorvLineHost* Host, UZorvSplineKind* InKind, float DeltaSeconds)
{
    (void)DeltaSeconds;
    if (!Host || !InKind)
    {
        // The marker outlives the line once created, so its presence also triggers the clear; this
        // hides a hover marker when no line was begun.
        if (Start.bSet || Marker.Get())
        {
            ClearLine();
        }
        Kind.Reset();
        return;
    }
    const UZorvToolDef* Kit = Host->GetLineKit();
    // A start found under one kind or kit means nothing under another, so changing either abandons
    // the line in progress.
    if (InKind != Kind.Get() || Kit != Tool.Get())
    {
        Kind = InKind;
        Tool = Kit;
        ClearLine();
    }
    InKind->GetRules(Kit, Rules);
    FVector Aim;
    bAimValid = GetAimPoint(Host, Aim);
    bStraightShown = Host->IsLineStraightHeld();
    if (Start.bSet)
    {
        // With no aim point the last plan and its ghost stay as they are, rather than jumping to a
        // stale or empty target.
        if (bAimValid)
        {
            AimPoint = Aim;
            // Planning runs at most about 20 times a second, while the ghost is refreshed on every
            // call. Code that changes the start sets NextPlanTime to 0 to force a new plan on the
            // next update.
            if (Now() >= NextPlanTime)
            {
                NextPlanTime = Now() + 0.05;
                PlanSegment(GetWorld(), InKind, Rules, Start, AimPoint, bStraightShown, Plan);
            }
        }
        ShowGhost(Host, Plan, Plan.Points.size() >= 2);
        ShowMarker(Host, Start.Point, Plan.bOk ? MarkerGreen : MarkerRed, true);
        return;
    }
    // Hides the pieces left from the last line while the player is only choosing a start.
    ShowGhost(Host, Plan, false);
    if (!bAimValid)
    {
        ShowMarker(Host, FVector::ZeroVector, MarkerGrey, false);
        return;
    }
    FindStart(GetWorld(), InKind, Rules, Aim, Hover);
    const FLinearColor Colour = Hover.Kind == EZorvLineStartKind::LineEnd    ? MarkerGreen
                                : Hover.Kind == EZorvLineStartKind::LineSide ? MarkerBlue
                                                                             : MarkerGrey;
    ShowMarker(Host, Hover.Point, Colour, true);
}

// The first click picks a start or, on a line the kit can upgrade, asks for the upgrade; later
// clicks each lay a segment. Every path returns true, even when nothing could be done.
bool UZorvSplinePlanner::OnClick(IZorvLineHost* Host)
{
    UZorvSplineKind* Current = Kind.Get();
    FVector Aim;
    if (!Host || !Current || !GetAimPoint(Host, Aim))
    {
        return true;
    }
    if (!Start.bSet)
    {
        FZorvLineStart Found;
        FindStart(GetWorld(), Current, Rules, Aim, Found);
        AZorvSplineSegment* On = Found.Segment.Get();
        int64 Cost = 0;
        // Crouching skips the upgrade, so the same click begins a branch instead. GetPromptText
        // makes the same test on the hovered line; keep the two alike or the prompt will promise
        // the wrong action.
        if (Found.Kind != EZorvLineStartKind::Ground && On && !Host->IsLineOwnerCrouching() &&
            Current->CanUpgradeInPlace(On, Host->GetLineKit(), Cost))
        {
            Host->SendLineUpgrade(On);
            return true;
        }
        Start = Found;
        StartHistory.clear();
        Plan = FZorvLinePlan();
        NextPlanTime = 0.0;
        return true;
    }
    const bool bStraight = Host->IsLineStraightHeld();
    FZorvLinePlan Next;
    // A plan that already fails here is reported locally and never sent; the start stays set so
    // the player can aim again.
    if (!PlanSegment(GetWorld(), Current, Rules, Start, Aim, bStraight, Next))
    {
        Status = Next.Error.ToString();
        bStatusError = true;
        StatusUntil = Now() + 2.5;
        return true;
    }
    Host->SendLineCommit(Start.Point, Start.Dir, Aim, bStraight);
    // The start is kept so a refusal can restore it, and the plan so the answer can be reported
    // with its length and price.
    StartHistory.push_back(Start);
    PendingPlans.push_back(Next);
    // Go on from the planned end at once; the host's answer confirms it or puts the start back.
    const bool bFinished = Next.JoinSegment.IsValid() || Next.MergeSegment.IsValid();
    Start = FZorvLineStart();
    // A segment that joins or merges into another line ends the run; any other end becomes the
    // next start.
    Start.bSet = !bFinished;
    Start.Kind = EZorvLineStartKind::LineEnd;
    Start.Point = Next.Points.back();
    // The end tangent becomes the next heading, so the following segment leaves in the direction
    // this one arrived.
    Start.Dir = Next.Tangents.back().GetSafeNormal(1e-8);
    Plan = Next;
    NextPlanTime = 0.0;
    if (bFinished)
    {
        HideGhost();
    }
    return true;
}

bool UZorvSplinePlanner::Finish()
{
    if (!Start.bSet)
    {
        return false;
    }
    // Pending plans are kept, because commits already sent will still be answered. The history is
    // emptied, so a late refusal cannot bring the finished line back.
    Start = FZorvLineStart();
    StartHistory.clear();
    HideGhost();
    return true;
}

bool UZorvSplinePlanner::RequestUndo(IZorvLineHost* Host)
{
    if (Host)
    {
        Host->SendLineUndo();
    }
    return true;
}

// Settles one answer from the host. An undo carries its new start with it, whereas a commit answer
// is matched to the oldest pending plan, so answers must arrive in the order the commits were
// sent.
void UZorvSplinePlanner::HandleResult(bool bOk, const FText& Reason, const FVector& NewStart, const FVector& NewDir, bool bUndo, uint8 StartKind)
{
    if (bUndo)
    {
        if (bOk)
        {
            Start = FZorvLineStart();
            Start.bSet = true;
            // The kind arrives as a plain byte; clamping it to 2 keeps larger values out of the
            // enum.
            Start.Kind = EZorvLineStartKind(std::min<uint8>(StartKind, 2));
            Start.Point = NewStart;
            Start.Dir = NewDir;
            // The answer carries no segment, and a start on a line's side needs one, so it is
            // looked up again at the returned point. If the search finds something else, the start
            // stays as received.
            if (Start.Kind == EZorvLineStartKind::LineSide && Kind.IsValid())
            {
                FZorvLineStart Again;
                FindStart(GetWorld(), Kind.Get(), Rules, NewStart, Again);
                if (Again.Kind == EZorvLineStartKind::LineSide)
                {
                    Start = Again;
                }
            }
            // The undone segment's start is now the current one, so its history entry is dropped;
            // otherwise a later refusal could return to it.
            if (!StartHistory.empty())
            {
                StartHistory.pop_back();
            }
            Status = "Took back the last segment (refunded)";
            bStatusError = false;
        }
        else
        {
            Status = Reason.ToString();
            bStatusError = true;
        }
        StatusUntil = Now() + 2.5;
    }
    else
    {
        FZorvLinePlan Answered;
        if (!PendingPlans.empty())
        {
            Answered = PendingPlans.front();
            PendingPlans.erase(PendingPlans.begin());
        }
        if (bOk)
        {
            // Only the host's answer says the segment was laid.
            Status = LaidStatus(Answered);
            bStatusError = false;
            StatusUntil = Now() + 2.0;
        }
        else
        {
            if (!StartHistory.empty())
            {
                Start = StartHistory.back();
                StartHistory.pop_back();
            }
            Status = Reason.ToString();
            bStatusError = true;
            StatusUntil = Now() + 3.0;
        }
    }
    NextPlanTime = 0.0;
}

// Builds the prompt for one of three states: a line that can be upgraded, a line being laid, or
// the choice of a start. False means there is no host or kind, and the outputs are then untouched.
bool UZorvSplinePlanner::GetPromptText(const IZorvLineHost* Host, FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus,
                                       FLinearColor& OutColour) const
{
    const UZorvSplineKind* Current = Kind.Get();
    if (!Host || !Current)
    {
        return false;
    }
    const double Time = Now();
    const bool bStatusShowing = Time < StatusUntil;
    const FString Ready = bStatusShowing ? Status : FString("Ready");
    OutTitle = FText::FromString(Rules.Title);
    OutColour = ZorvBuild::GhostColor(bStatusShowing && bStatusError ? 2 : 0);
    const FString Noun = Rules.Noun.ToString();
    int64 Cost = 0;
    const AZorvSplineSegment* On = Hover.Segment.Get();
    if (!Start.bSet && Hover.Kind != EZorvLineStartKind::Ground && On && !Host->IsLineOwnerCrouching() &&
        Current->CanUpgradeInPlace(On, Host->GetLineKit(), Cost))
    {
        const UZorvToolDef* Kit = Host->GetLineKit();
        OutLine = FText::FromString(Str::Printf("LMB: upgrade this %.1f m %s to %s in place ($%lld)   (crouch to branch off it instead)",
                                                double(On->GetLength()) / 100.0, Noun.c_str(), Kit ? Kit->DisplayName.ToString().c_str() : "",
                                                Dollars(Cost)));
        OutKeys = FText::FromString("LMB: upgrade   crouch + LMB: start a branch   E on a line: take it up");
        OutStatus = FText::FromString(Ready);
        return true;
    }
    if (Start.bSet)
    {
        // A plan radius of zero or less stands for no curve: 620 prints as 6.2 m, 0 as "straight".
        const FString Curve = Plan.MinRadiusCm > 0.f ? Str::Printf("curve radius %.1f m (min %.0f)", double(Plan.MinRadiusCm) / 100.0,
                                                                   double(Rules.MinRadiusCm) / 100.0)
                                                     : FString("straight");
        FString Legs;
        // Legs are mentioned only when they exceed the normal deck height by more than 50 cm. With
        // a deck at 100 cm, a 140 cm leg stays silent and a 160 cm one prints 1.6 m.
        if (Rules.bOnLegs && Plan.MaxLegCm > Rules.DeckHeightCm + 50.f)
        {
            Legs = Str::Printf("   on legs up to %.1f m", double(Plan.MaxLegCm) / 100.0);
            if (Plan.MaxSpanCm > 0.f)
            {
                Legs += Str::Printf("   spans a %.1f m gap", double(Plan.MaxSpanCm) / 100.0);
            }
        }
        OutLine = FText::FromString(Str::Printf(
            "%.1f m   $%lld   %s   grade %.0f deg (max %.0f)%s%s%s%s", double(Plan.LengthCm) / 100.0, Dollars(Plan.PriceCents), Curve.c_str(),
            double(Plan.MaxGradeDeg), double(Rules.MaxGradeDeg), Legs.c_str(), bStraightShown ? "   [STRAIGHT]" : "",
            Plan.JoinSegment.IsValid() ? "   joins up there" : "",
            Plan.MergeSegment.IsValid() ? Str::Printf("   merges into that %s", Noun.c_str()).c_str() : ""));
        OutKeys = FText::FromString("LMB: lay it (its end is the next start)   Shift: straight   RMB / E: finish   R: undo last");
        // A recent error outranks the state of the plan, so the reason for a refusal stays
        // readable even while the new plan is good.
        if (bStatusShowing && bStatusError)
        {
            OutStatus = FText::FromString(Status);
        }
        else if (Plan.bOk)
        {
            OutStatus = FText::FromString(bStatusShowing ? Status : FString("OK - click to lay it"));
            OutColour = ZorvBuild::GhostColor(0);
        }
        else
        {
            OutStatus = Plan.Error;
            OutColour = ZorvBuild::GhostColor(2);
        }
        return true;
    }
    switch (Hover.Kind)
    {
    case EZorvLineStartKind::LineEnd: OutLine = FText::FromString(Str::Printf("Start here: continue this %s end", Noun.c_str())); break;
    case EZorvLineStartKind::LineSide: OutLine = FText::FromString(Str::Printf("Start here: %s", Rules.BranchHint.c_str())); break;
    default: OutLine = FText::FromString(Str::Printf("Click the ground or a %s end to start a line", Noun.c_str())); break;
    }
    OutKeys = FText::FromString("LMB: start   then LMB: lay   Shift: straight   RMB / E: finish   R: undo last   E on a line: take it up");
    OutStatus = FText::FromString(Ready);
    return true;
}

// Draws the plan with a pool of spline pieces, one per span between neighbouring points. The pool
// only grows: spare pieces are hidden and used again for a longer plan.
void UZorvSplinePlanner::ShowGhost(IZorvLineHost* Host, const FZorvLinePlan& Shown, bool bShow)
{
    // Four points need three pieces. The check for two points also keeps the unsigned subtraction
    // from wrapping on an empty plan.
    const size_t Wanted = bShow && Shown.Points.size() >= 2 ? Shown.Points.size() - 1 : 0;
    const UZorvSplineKind* Current = Kind.Get();
    UStaticMesh* Mesh = Current && Current->GetPieceMesh() ? Current->GetPieceMesh() : ZorvSplines::SlicedBarMesh();
    AActor* Owner = Host ? Host->GetLineGhostOwner() : nullptr;
    if (!GhostMID.Get() && Wanted > 0 && Owner)
    {
        GhostMID = UMaterialInstanceDynamic::Create(ZorvBuild::LoadHoloMaterial(), Owner, FName("MI_LineGhost"));
    }
    const FLinearColor Colour = ZorvBuild::GhostColor(Shown.bOk ? 0 : 2);
    if (UMaterialInstanceDynamic* MID = GhostMID.Get())
    {
        MID->SetVectorParameterValue(FName("BaseColor"), Colour * 0.3f);
        MID->SetVectorParameterValue(FName("EmissiveColor"), Colour);
        MID->SetScalarParameterValue(FName("EmissiveStrength"), 1.6f);
        MID->SetScalarParameterValue(FName("Metallic"), 0.f);
    }
    // Existing pieces must be given the new mesh here, since the loop below sets it only on pieces
    // it creates.
    if (Mesh != PieceMesh.Get())
    {
        PieceMesh = Mesh;
        for (const TObjectPtr<USplineMeshComponent>& Piece : GhostPieces)
        {
            if (Piece.Get())
            {
                Piece->SetStaticMesh(Mesh);
            }
        }
    }
    // Without an owner no pieces can be made, and the loop is skipped instead of running forever.
    while (Owner && GhostPieces.size() < Wanted)
    {
        USplineMeshComponent* Piece = NewObject<USplineMeshComponent>(Owner, FName(Str::Printf("LineGhost%d", int32(GhostPieces.size()))));
        Piece->SetMobility(EComponentMobility::Movable);
        Piece->SetupAttachment(Owner->GetRootComponent());
        // Absolute location, rotation and scale keep the piece in world space although it is
        // attached to the owner; otherwise the ghost would move with the player.
        Piece->SetAbsolute(true, true, true);
        Piece->SetCollisionProfileName(FName("NoCollision"));
        Piece->SetCastShadow(false);
        Piece->SetStaticMesh(Mesh);
        Piece->RegisterComponent();
        Piece->SetWorldLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
        GhostPieces.push_back(Piece);
    }
    const FVector Lift(0.0, 0.0, 3.0);
    for (size_t I = 0; I < GhostPieces.size(); ++I)
    {
        USplineMeshComponent* Piece = GhostPieces[I].Get();
        if (!Piece)
        {
            continue;
        }
        Piece->SetVisibility(I < Wanted);
        if (I < Wanted)
        {
            Piece->SetMaterial(0, GhostMID.Get());
            Piece->SetCrossScale(FVector2D(1.2, 0.12));
            Piece->SetSplineUpDir(FVector(0.0, 0.0, 1.0));
            // Neighbouring pieces share a point and its tangent, so the ghost runs on without a
            // kink. The lift raises it 3 cm above the planned curve.
            Piece->SetStartAndEnd(Shown.Points[I] + Lift, Shown.Tangents[I], Shown.Points[I + 1] + Lift, Shown.Tangents[I + 1]);
        }
    }
}

void UZorvSplinePlanner::ShowMarker(IZorvLineHost* Host, const FVector& Point, const FLinearColor& Colour, bool bShow)
{
    UStaticMeshComponent* Disc = Marker.Get();
    AActor* Owner = Host ? Host->GetLineGhostOwner() : nullptr;
    // The disc is created the first time it has to be shown, then kept and only moved, recoloured
    // or hidden.
    if (!Disc && bShow && Owner)
    {
        Disc = NewObject<UStaticMeshComponent>(Owner, FName("LineMarker"));
        Disc->SetupAttachment(Owner->GetRootComponent());
        Disc->SetAbsolute(true, true, true);
        Disc->SetCollisionProfileName(FName("NoCollision"));
        Disc->SetCastShadow(false);
        Disc->SetStaticMesh(Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Cylinder.Cylinder")));
        MarkerMID = UMaterialInstanceDynamic::Create(ZorvBuild::LoadHoloMaterial(), Owner, FName("MI_LineMarker"));
        Disc->SetMaterial(0, MarkerMID.Get());
        Disc->SetRelativeScale3D(FVector(0.7, 0.7, 0.06));
        Disc->RegisterComponent();
        Marker = Disc;
    }
    if (!Disc)
    {
        return;
    }
    Disc->SetVisibility(bShow);
    if (bShow)
    {
        Disc->SetWorldLocation(Point + FVector(0.0, 0.0, 6.0));
        if (UMaterialInstanceDynamic* MID = MarkerMID.Get())
        {
            MID->SetVectorParameterValue(FName("Color"), Colour);
        }
    }
}

void UZorvSplinePlanner::HideGhost()
{
    // Hidden pieces stay in the pool, so the next preview need not create them again.
    for (const TObjectPtr<USplineMeshComponent>& Piece : GhostPieces)
    {
        if (Piece.Get())
        {
            Piece->SetVisibility(false);
        }
    }
    if (UStaticMeshComponent* Disc = Marker.Get())
    {
        Disc->SetVisibility(false);
    }
}

// --- Host ---

AZorvSplineSegment* UZorvSplinePlanner::Commit(UWorld* World, UZorvSplineKind* InKind, UZorvToolDef* Kit, const FZorvLineStart& Requested,
                                               const FVector& Aim, bool bStraight, IZorvWorker* Worker, APlayerState* Builder, FText& OutReason)
{
    // The class for this kit may differ from the kind's general class, and both must exist. A
    // missing world, kind or class returns null with no reason given.
    UClass* Class = InKind ? InKind->GetSegmentClassFor(Kit) : nullptr;
    if (!World || !InKind || !InKind->GetSegmentClass() || !Class)
    {
        return nullptr;
    }
    FZorvLineRules LineRules;
    InKind->GetRules(Kit, LineRules);
    FZorvLineStart From;
    // The start is found afresh in the host's own world, so the segment and distance the client
    // believed in are not used; only the requested point and direction count.
    FindStart(World, InKind, LineRules, Requested.Point, From);
    // Open ground gives no heading of its own, so the requested one is kept, made unit length. A
    // line found at the point keeps the heading from the search.
    if (From.Kind == EZorvLineStartKind::Ground && !Requested.Dir.IsNearlyZero(0.001))
    {
        From.Dir = Requested.Dir.GetSafeNormal();
    }
    FZorvLinePlan Laying;
    if (!PlanSegment(World, InKind, LineRules, From, Aim, bStraight, Laying))
    {
        OutReason = Laying.Error;
        return nullptr;
    }
    AZorvSplineSegment* Line = Laying.Start.Kind == EZorvLineStartKind::LineSide ? Laying.Start.Segment.Get() : nullptr;
    const bool bCuts = Line && InKind->SplitsAtBranch();
    // Cutting changes an existing line, so that line must allow it. This is asked before any money
    // moves, so a refusal needs no refund.
    if (bCuts && !Line->CanTakeUp(OutReason))
    {
        return nullptr;
    }
    const int64 Price = Laying.PriceCents;
    IZorvLineAccounts* Books = IZorvLineAccounts::Find(World);
    if (Books)
    {
        // The tests run in order and the charge comes last, so nothing is taken if an earlier one
        // fails. A negative price is refused, and without accounts the segment is laid free.
        if (!Books->CanChargeForLines() || Price < 0 || Books->GetLineBalanceCents() < Price || !Books->ChargeForLine(Price))
        {
            OutReason = FText::Format(LOCTEXT("Broke", "Not enough money: that's ${0} of {1}"), Price / 100, LineRules.Noun);
            return nullptr;
        }
    }
    // Every failure after the charge must call this before returning, or the builder pays for
    // nothing.
    const auto PayBack = [Books, Price] {
        if (Books)
        {
            Books->RefundLine(Price);
        }
    };

    // The new segment is spawned before anything is cut, so a failed spawn leaves the line it
    // branches from whole.
    const FTransform Transform(FRotator(0.0, Laying.Tangents[0].Rotation().Yaw, 0.0), Laying.Points[0]);
    AZorvSplineSegment* Segment = ZorvSplines::SpawnSegment(World, Class, Transform);
    if (!Segment)
    {
        PayBack();
        return nullptr;
    }
    // Kit and price are set, and the kind's hook is run, before FinishSpawning completes the
    // spawn.
    Segment->SourceTool = Kit;
    Segment->CostPerMetreCents = LineRules.CostPerMetreCents;
    InKind->OnSegmentSpawned(Segment, Kit);
    // The new segment is still unfinished here, so a failed cut can simply destroy it and return
    // the money.
    if (bCuts && !SplitAt(World, InKind, Line, Laying.Start.Dist, Kit))
    {
        Segment->Destroy();
        PayBack();
        OutReason = LOCTEXT("NoBranch", "Can't branch off there");
        return nullptr;
    }
    Segment->FinishSpawning(Transform);
    Segment->SetKnotsWorld(Laying.Points, Laying.Tangents);

    FZorvLaidRecord Record;
    Record.Segment = Segment;
    Record.Kind = InKind;
    Record.PriceCents = Price;
    Record.StartPoint = Requested.Point;
    // A branch stores no heading, so undoing it gives back a start on the side of the line with a
    // zero direction.
    Record.StartDir = Laying.Start.Kind == EZorvLineStartKind::LineSide ? FVector::ZeroVector : Laying.Start.Dir;
    Record.StartKind = Laying.Start.Kind;
    if (Line)
    {
        // After a cut, Line holds only its first part and the old distance falls at or near its
        // new end, so the joint uses the branch's first point. An uncut line is still measured by
        // distance.
        const FVector JointAt = bCuts ? Laying.Points[0] : Line->GetLocationAtDistance(Laying.Start.Dist);
        if (AActor* Joint = InKind->MakeJoint(World, JointAt, Kit, Line, Laying.Start.Dist, Segment, false))
        {
            Record.Joints.push_back(Joint);
        }
    }
    if (AZorvSplineSegment* Merge = Laying.MergeSegment.Get())
    {
        if (AActor* Joint = InKind->MakeJoint(World, Merge->GetLocationAtDistance(Laying.MergeDist), Kit, Merge, Laying.MergeDist, Segment, true))
        {
            Record.Joints.push_back(Joint);
        }
    }
    Laid.push_back(Record);
    // This link lets a later split or upgrade by any planner find the record just added.
    Segment->LaidBy = this;

    if (Books && Books->CanChargeForLines())
    {
        Books->CountLineBuilt(Builder, 1);
        Segment->bCountsAsBuilt = true;
        Segment->BuiltBy = Builder;
    }
    if (Worker)
    {
        const FText Junction = Line ? FText::Format(LOCTEXT("WithJunction", " ({0})"), LineRules.BranchHint) : FText();
        const FText Merges = Laying.MergeSegment.IsValid() ? FText::Format(LOCTEXT("WithMerge", " (merges into the {0} there)"), LineRules.Noun) : FText();
        Worker->ClientMessage(FText::Format(LOCTEXT("Laid", "Laid {0} m of {1}: ${2}{3}{4}"), ZorvSplines::MetresText(Segment->GetLength()),
                                            LineRules.Noun, Price / 100, Junction, Merges));
    }
    return Segment;
}

// Cuts Line at a distance: Line keeps the first part and a new segment takes the rest. The cut
// falls on an inner knot within 5 cm, or anywhere on a line of two knots; in other cases it
// returns null and changes nothing.
AZorvSplineSegment* UZorvSplinePlanner::SplitAt(UWorld* World, UZorvSplineKind* InKind, AZorvSplineSegment* Line, float DistanceCm,
                                                UZorvToolDef* Kit)
{
    if (!World || !Line)
    {
        return nullptr;
    }
    TArray<FVector> Points, Tangents;
    Line->GetWorldKnots(Points, Tangents);
    TArray<float> KnotDistances;
    Line->GetKnotDistances(KnotDistances);
    TArray<FVector> FirstP, FirstT, SecondP, SecondT;
    bool bParts = false;
    // End knots are left out, since a cut there would leave one part empty. Of five knots cut at
    // index 2, the first part gets 0 to 2 and the second 2 to 4, so both share the knot and its
    // tangent.
    for (size_t I = 1; I + 1 < Points.size(); ++I)
    {
        if (std::fabs(KnotDistances[I] - DistanceCm) <= 5.f)
        {
            FirstP.assign(Points.begin(), Points.begin() + long(I) + 1);
            FirstT.assign(Tangents.begin(), Tangents.begin() + long(I) + 1);
            SecondP.assign(Points.begin() + long(I), Points.end());
            SecondT.assign(Tangents.begin() + long(I), Tangents.end());
            bParts = true;
            break;
        }
    }
    if (!bParts && Points.size() == 2)
    {
        const FVector M = Line->GetLocationAtDistance(DistanceCm);
        const FVector U = (Points[1] - Points[0]).GetSafeNormal();
        // Tangents are measured per span, so each part needs one of its own length: a 1000 cm line
        // cut at 300 gets tangents of 300 and 700.
        const FVector A = U * (M - Points[0]).Size();
        const FVector B = U * (Points[1] - M).Size();
        FirstP = {Points[0], M};
        FirstT = {A, A};
        SecondP = {M, Points[1]};
        SecondT = {B, B};
        bParts = true;
    }
    if (!bParts)
    {
        return nullptr;
    }
    const FTransform Transform(FRotator(0.0, SecondT[0].Rotation().Yaw, 0.0), SecondP[0]);
    // Spawned from Line's own class, before Line is touched, so the parts stay alike and a failed
    // spawn leaves Line whole.
    AZorvSplineSegment* Added = ZorvSplines::SpawnSegment(World, Line->GetClass(), Transform);
    if (!Added)
    {
        return nullptr;
    }
    Added->SourceTool = Line->SourceTool;
    Added->CostPerMetreCents = Line->CostPerMetreCents;
    if (InKind)
    {
        InKind->OnSegmentSpawned(Added, Line->SourceTool.Get() ? Line->SourceTool.Get() : Kit);
    }
    Added->FinishSpawning(Transform);
    // Both parts need their final knots before NoteSplit, which divides the price by their
    // lengths, and before the kind's split hook.
    Added->SetKnotsWorld(SecondP, SecondT);
    Line->SetKnotsWorld(FirstP, FirstT);
    // The part cut off keeps its share of what its layer paid, on a record of its own.
    if (UZorvSplinePlanner* Layer = Line->LaidBy.Get())
    {
        Layer->NoteSplit(Line, Added);
    }
    if (InKind)
    {
        InKind->OnSegmentSplit(Line, Added);
    }
    return Added;
}

void UZorvSplinePlanner::NoteSplit(AZorvSplineSegment* Cut, AZorvSplineSegment* Added)
{
    for (size_t I = 0; I < Laid.size(); ++I)
    {
        if (Laid[I].Segment.Get() != Cut)
        {
            continue;
        }
        const double Total = double(Cut->GetLength()) + double(Added->GetLength());
        // The price is shared by length: of 4000 cents on 10 m, a 7 m part takes 2800 and 1200
        // stays. Subtracting the rounded share keeps the total exact, and a total length of zero
        // moves nothing.
        const int64 Share = Total > 0.0 ? int64(std::floor(double(Laid[I].PriceCents) * double(Added->GetLength()) / Total + 0.5)) : 0;
        FZorvLaidRecord Part;
        Part.Segment = Added;
        Part.Kind = Laid[I].Kind;
        Part.PriceCents = Share;
        Part.StartPoint = Added->GetLocationAtDistance(0.f);
        Part.StartDir = Added->GetDirectionAtDistance(0.f);
        Part.StartKind = EZorvLineStartKind::LineEnd;
        Laid[I].PriceCents -= Share;
        // Placed right after the record it came from, so Undo reaches this part before the first
        // one. Joints stay with the original record. The insertion may move the array, hence the
        // immediate return.
        Laid.insert(Laid.begin() + long(I) + 1, Part);
        Added->LaidBy = this;
        return;
    }
}

void UZorvSplinePlanner::NoteUpgradePaid(const AZorvSplineSegment* Segment, int64 Cents)
{
    UZorvSplinePlanner* Layer = Segment ? Segment->LaidBy.Get() : nullptr;
    if (!Layer || Cents <= 0)
    {
        return;
    }
    // Adds the payment to the layer's record, so a later undo refunds the upgrade as well: 4000
    // laid plus 1500 paid gives back 5500.
    for (FZorvLaidRecord& Record : Layer->Laid)
    {
        if (Record.Segment.Get() == Segment)
        {
            Record.PriceCents += Cents;
            return;
        }
    }
}

bool UZorvSplinePlanner::Undo(IZorvWorker* Worker, FText& OutReason, FVector& OutStartPoint, FVector& OutStartDir, uint8& OutStartKind)
{
    // Segments may have gone by other means, so dead records at the back are dropped until a
    // living one is newest.
    while (!Laid.empty() && !Laid.back().Segment.IsValid())
    {
        Laid.pop_back();
    }
    if (Laid.empty())
    {
        OutReason = LOCTEXT("NothingToUndo", "Nothing of yours to take back");
        return false;
    }
    AZorvSplineSegment* Segment = Laid.back().Segment.Get();
    // On refusal the record stays in place, so the undo can be tried again.
    if (!Segment->CanTakeUp(OutReason))
    {
        return false;
    }
    // Copied before the pop, because the refund, joints and start are still needed afterwards.
    const FZorvLaidRecord Record = Laid.back();
    Laid.pop_back();
    UWorld* World = Segment->GetWorld();
    if (IZorvLineAccounts* Books = IZorvLineAccounts::Find(World))
    {
        Books->RefundLine(Record.PriceCents);
    }
    // Both ends are read while the segment still stands; the clean-up needs them after its
    // removal.
    const FVector StartPoint = Segment->GetLocationAtDistance(0.f);
    const FVector EndPoint = Segment->GetLocationAtDistance(Segment->GetLength());
    for (const TWeakObjectPtr<AActor>& Joint : Record.Joints)
    {
        if (AActor* Standing = Joint.Get())
        {
            Standing->Destroy();
        }
    }
    Segment->Remove();
    if (UZorvSplineKind* RecordKind = Record.Kind.Get())
    {
        // Must follow Remove, so a switch is judged by the track that is left. Joints this record
        // made are gone already; this catches others left alone at either end.
        RecordKind->CleanUpJointsAt(World, StartPoint);
        RecordKind->CleanUpJointsAt(World, EndPoint);
    }
    OutStartPoint = Record.StartPoint;
    OutStartDir = Record.StartDir;
    OutStartKind = uint8(Record.StartKind);
    if (Worker)
    {
        Worker->ClientMessage(FText::Format(LOCTEXT("Undone", "Took back the last segment: ${0} refunded."), Record.PriceCents / 100));
    }
    return true;
}

#undef LOCTEXT_NAMESPACE
