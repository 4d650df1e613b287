#pragma once
// UZorvSplinePlanner: the line planner a worker lays track and belts with (the builder's
// "LinePlanner"). It turns a start and an aim into a planned segment: where a line may start
// (a free end, a line's side, the ground), joining a free end or merging onto a one-way line,
// the horizontal arc, the knots, the height profile over the ground with its legs and spans,
// the checks against the kind's rules and the price. The same planning runs on the owning
// client for the preview (at most twenty times a second) and on the host for the commit, so
// both agree on what is laid.
//
// On the owning client it shows the ghost and the start marker, answers the keys and writes
// the held-kit card; the laid message waits for the host's answer, and a refused commit puts
// the previous start back. On the host it commits (money, the branch cut, the spawn, joints,
// the work count) and undoes the worker's own segments, newest first, refunding what was paid.
// Every player has a planner of their own on the host. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Rails/ZorvLaidRecord.h"
#include "Zorvane/Rails/ZorvLinePlan.h"
#include "Zorvane/Rails/ZorvLineRules.h"
#include "Zorvane/Rails/ZorvLineStart.h"

class APlayerState;
class AZorvSplineSegment;
class IZorvLineHost;
class IZorvWorker;
class UMaterialInstanceDynamic;
class UStaticMesh;
class USplineMeshComponent;
class UStaticMeshComponent;
class UWorld;
class UZorvSplineKind;
class UZorvToolDef;

class UZorvSplinePlanner : public UObject
{
    ZCLASS(UZorvSplinePlanner, UObject, Zorvane)
public:
    UZorvSplinePlanner();

    /// The view trace of the aim, cm; a commit's aim lies within 4800 cm of the worker.
    static constexpr float AimTraceCm = 4500.f;

    /// Where the self-tests aim the planner instead of the view; used when bAimOverride.
    bool bAimOverride = false;
    FVector AimOverride = FVector::ZeroVector;

    // --- Client state ---
    TWeakObjectPtr<UZorvSplineKind> Kind;
    TWeakObjectPtr<const UZorvToolDef> Tool;
    FZorvLineRules Rules;
    FZorvLineStart Start;
    FZorvLineStart Hover;
    FZorvLinePlan Plan;
    bool bAimValid = false;
    FVector AimPoint = FVector::ZeroVector;
    bool bStraightShown = false;
    FString Status;
    double StatusUntil = 0.0;
    bool bStatusError = false;
    double NextPlanTime = 0.0;
    /// The starts of the segments sent for commit and not yet answered or undone, newest last.
    TArray<FZorvLineStart> StartHistory;
    /// The segments sent for commit and not yet answered: their length and price, oldest first,
    /// so the laid message can wait for the host's answer.
    TArray<FZorvLinePlan> PendingPlans;
    TArray<TObjectPtr<USplineMeshComponent>> GhostPieces;
    TObjectPtr<UStaticMeshComponent> Marker;
    TObjectPtr<UMaterialInstanceDynamic> GhostMID;
    TObjectPtr<UMaterialInstanceDynamic> MarkerMID;
    TWeakObjectPtr<UStaticMesh> PieceMesh;

    // --- Host state ---
    /// The segments this player laid, newest last.
    TArray<FZorvLaidRecord> Laid;

    // --- Planning (any machine) ---
    static void FindStart(const UWorld* World, const UZorvSplineKind* Kind, const FZorvLineRules& Rules, const FVector& Point,
                          FZorvLineStart& OutStart);
    static bool PlanSegment(const UWorld* World, const UZorvSplineKind* Kind, const FZorvLineRules& Rules, const FZorvLineStart& From,
                            const FVector& Aim, bool bStraight, FZorvLinePlan& OutPlan);
    /// Keeps the first message and always marks the plan failed.
    static void SetError(FZorvLinePlan& Plan, const FText& Message);

    // --- Owning client ---
    /// The per-frame ghost of the next segment for InKind (none: no line kit in hand).
    virtual void UpdatePreview(IZorvLineHost* Host, UZorvSplineKind* InKind, float DeltaSeconds);
    /// The primary button with a line kit: starts a line or sends its next segment. Always true.
    virtual bool OnClick(IZorvLineHost* Host);
    /// Ends the line in progress; whether there was one.
    virtual bool Finish();
    /// Asks the host to take back the last segment. Always true.
    virtual bool RequestUndo(IZorvLineHost* Host);
    /// The held-kit card while a line kit is in hand; false when there is nothing to show.
    virtual bool GetPromptText(const IZorvLineHost* Host, FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus,
                               FLinearColor& OutColour) const;
    /// The aim: the override when set, else the host's view trace over 4500 cm.
    bool GetAimPoint(const IZorvLineHost* Host, FVector& OutPoint) const;
    /// The host's answer to a commit or an undo.
    virtual void HandleResult(bool bOk, const FText& Reason, const FVector& NewStart, const FVector& NewDir, bool bUndo, uint8 StartKind);
    void ShowGhost(IZorvLineHost* Host, const FZorvLinePlan& Shown, bool bShow);
    void ShowMarker(IZorvLineHost* Host, const FVector& Point, const FLinearColor& Colour, bool bShow);
    void HideGhost();

    // --- Host ---
    /// Lays one segment of InKind with Kit from the requested start toward Aim; none with
    /// OutReason (may be empty). Worker (may be null) hears the laid message; Builder (may be
    /// null) gets the work count.
    virtual AZorvSplineSegment* Commit(UWorld* World, UZorvSplineKind* InKind, UZorvToolDef* Kit, const FZorvLineStart& Requested,
                                       const FVector& Aim, bool bStraight, IZorvWorker* Worker, APlayerState* Builder, FText& OutReason);
    /// Takes back this player's last segment still standing; on success the start it was laid
    /// from.
    virtual bool Undo(IZorvWorker* Worker, FText& OutReason, FVector& OutStartPoint, FVector& OutStartDir, uint8& OutStartKind);
    /// An in-place upgrade of Segment cost Cents more: its layer's undo refunds that too.
    static void NoteUpgradePaid(const AZorvSplineSegment* Segment, int64 Cents);
    /// Cut was split and Added is its second part: Added gets a record of its own after Cut's
    /// with its share of the price.
    void NoteSplit(AZorvSplineSegment* Cut, AZorvSplineSegment* Added);

    /// Server: splits Line at DistanceCm into two parts; the added second part, or none (with
    /// nothing changed) when it cannot be split there.
    static AZorvSplineSegment* SplitAt(UWorld* World, UZorvSplineKind* InKind, AZorvSplineSegment* Line, float DistanceCm,
                                       UZorvToolDef* Kit);

private:
    double Now() const;
    void ClearLine();
};
