#pragma once
// UZorvSplineKind: one kind of line a worker lays with the line planner. It tells the planner
// and the segments which segment class a kit lays, its rules, the mesh of its pieces, and what
// happens at joints, at a split, at an upgrade and when a segment goes. The base accepts no kit,
// spawns nothing and joins nothing; a kind that only names its kits, rules and class gets lines
// that split at branches, with no joints, no upgrades and no ghost mesh. The builder keeps one
// of each concrete kind. Holds no data. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/Object.h"

class AActor;
class AZorvSplineSegment;
class IZorvWorker;
class UClass;
class UStaticMesh;
class UWorld;
class UZorvToolDef;
struct FZorvLineRules;

class UZorvSplineKind : public UObject
{
    ZCLASS(UZorvSplineKind, UObject, Zorvane)
public:
    UZorvSplineKind();

    // --- The twelve kind operations, in this order ---
    /// Whether Tool is a kit of this kind; a pure test of the kit.
    virtual bool AcceptsTool(const UZorvToolDef* Tool) const;
    /// Fills the rules for Tool (may be null); the base changes nothing.
    virtual void GetRules(const UZorvToolDef* Tool, FZorvLineRules& OutRules) const;
    /// The class whose segments (and subclasses') are lines of this kind; none for the base.
    virtual UClass* GetSegmentClass() const;
    /// The class actually spawned for Tool.
    virtual UClass* GetSegmentClassFor(const UZorvToolDef* Tool) const;
    /// Whether a branch from a line's side cuts that line in two there.
    virtual bool SplitsAtBranch() const;
    /// The mesh of the ghost's pieces; none for the base.
    virtual UStaticMesh* GetPieceMesh() const;
    virtual void OnSegmentSpawned(AZorvSplineSegment* Segment, const UZorvToolDef* Tool);
    /// After a split, with both parts' knots in place.
    virtual void OnSegmentSplit(AZorvSplineSegment* Cut, AZorvSplineSegment* Added);
    /// The joint made where a branch leaves (bMerge false) or a merge meets (true) Line at
    /// DistanceCm; none for the base.
    virtual AActor* MakeJoint(UWorld* World, const FVector& Point, const UZorvToolDef* Tool, AZorvSplineSegment* Line, float DistanceCm,
                              AZorvSplineSegment* NewSegment, bool bMerge);
    /// Whether Tool upgrades Segment in place, and for how much; changes nothing.
    virtual bool CanUpgradeInPlace(const AZorvSplineSegment* Segment, const UZorvToolDef* Tool, int64& OutCostCents) const;
    /// Server: pays, changes the segment's kit and price and tells Worker; false with a reason
    /// (may be empty) when it cannot.
    virtual bool UpgradeInPlace(AZorvSplineSegment* Segment, const UZorvToolDef* Tool, IZorvWorker* Worker, FText& OutReason);
    /// After a segment went, once for each of its former ends: joints left alone there go.
    virtual void CleanUpJointsAt(UWorld* World, const FVector& Point);
};

/// Rail track laid in lines with the Track Kit.
class UZorvTrackKind : public UZorvSplineKind
{
    ZCLASS(UZorvTrackKind, UZorvSplineKind, Zorvane)
public:
    UZorvTrackKind();
    bool AcceptsTool(const UZorvToolDef* Tool) const override;
    void GetRules(const UZorvToolDef* Tool, FZorvLineRules& OutRules) const override;
    UClass* GetSegmentClass() const override;
    UStaticMesh* GetPieceMesh() const override;
    /// Server: the carts on the cut rail find the part now under them.
    void OnSegmentSplit(AZorvSplineSegment* Cut, AZorvSplineSegment* Added) override;
    /// A switch beside the junction the branch makes.
    AActor* MakeJoint(UWorld* World, const FVector& Point, const UZorvToolDef* Tool, AZorvSplineSegment* Line, float DistanceCm,
                      AZorvSplineSegment* NewSegment, bool bMerge) override;
    /// A switch left without its junction goes.
    void CleanUpJointsAt(UWorld* World, const FVector& Point) override;
};
