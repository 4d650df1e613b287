#pragma once
// AZorvSplineSegment: one laid length of a line (rail track, lift rail, conveyor or incline
// belt) along a cubic Hermite curve through its knots, kept in the actor's own frame. It owns
// the geometry and what others ask of a line: its length; the point, direction and knot
// parameter at a distance along it (one binary search in the distance table and one curve
// evaluation, so carts and belts can ask every frame); the distance nearest a point; which
// segments touch its ends; its settings text; its value and the refund when it is taken up.
// Rails and belts derive from it and build their visible pieces in RebuildPieces. It is a
// powered placeable: it keeps the kit it was laid with, is never picked up as an item, and a
// line that draws power (a belt) is fed by the generator nearest one of its knots.
//
// The distance table has 12 samples a span and is rebuilt whenever the knots change (directly
// on the host, through the replication notice on clients). Every query is defined for a
// segment without knots: length 0, parameter 0, the origin, the forward axis, no ends.
// Game thread only; take-up and knot changes run on the server.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Rails/ZorvLineEnd.h"
#include "Zorvane/Rails/ZorvSplineKnot.h"

class APlayerState;
class IZorvWorker;
class UBoxComponent;
class UMaterialInterface;
class UStaticMesh;
class UStaticMeshComponent;
class USplineMeshComponent;
class UZorvSplineKind;
class UZorvSplinePlanner;
class UZorvToolDef;

class AZorvSplineSegment : public AZorvPoweredPlaceable
{
    ZCLASS(AZorvSplineSegment, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvSplineSegment();

    static void DeclareProperties(TPropertyBuilder<AZorvSplineSegment>& P);

    /// Samples of the distance table per span.
    static constexpr int32 SamplesPerSpan = 12;
    /// Two ends closer than this touch (cm).
    static constexpr float LinkRadiusCm = 30.f;

    /// The curve; replicated (OnRep_Knots). Two knots or more make a line.
    TArray<FZorvSplineKnot> Knots;
    /// Price per metre in cents; saved in the settings text.
    int64 CostPerMetreCents = 400;
    /// The distance table: knot parameter and cumulative length (cm) of every sample.
    TArray<float> SampleParams;
    TArray<float> SampleDistances;
    /// One visible piece and (when asked for) one hit box a span; not replicated.
    TArray<TObjectPtr<USplineMeshComponent>> Pieces;
    TArray<TObjectPtr<UBoxComponent>> HitBoxes;

    // --- Geometry and queries (any machine) ---
    float GetLength() const;
    FVector GetLocalPointAtParam(float T) const;
    /// The derivative of the local curve with respect to the span parameter.
    FVector GetLocalTangentAtParam(float T) const;
    float GetParamAtDistance(float DistanceCm) const;
    FVector GetLocationAtDistance(float DistanceCm) const;
    /// World unit direction of the curve at DistanceCm.
    FVector GetDirectionAtDistance(float DistanceCm) const;
    /// The distance along the segment of every knot, in knot order.
    void GetKnotDistances(TArray<float>& OutDistances) const;
    /// The gap (cm) from Point to the nearest point of the segment, with that point's distance
    /// along it.
    float FindClosestDistance(const FVector& Point, float& OutDistanceCm) const;
    /// World unit direction at the start (false) or end (true) pointing into the segment.
    FVector GetInwardDirection(bool bAtEnd) const;
    float GetGradeDegrees() const;
    float GetMaxGradeDegrees() const;
    /// The tightest horizontal curve radius, cm; 1e9 for a line that never curves.
    float MinTurnRadius() const;
    void GetWorldKnots(TArray<FVector>& OutPoints, TArray<FVector>& OutTangents) const;

    // --- Shaping ---
    /// Rebuilds the distance table, then the pieces.
    void OnRep_Knots();
    /// Two knots: a straight line of LengthCm along local X.
    void MakeStraight(float LengthCm);
    /// Server: replaces the knots with world points and tangents, rounded to one decimal in
    /// the local frame so they survive the settings text unchanged.
    void SetKnotsWorld(const TArray<FVector>& Points, const TArray<FVector>& Tangents);
    /// The pieces a subclass shows: one Mesh bent along each span (its material slots from
    /// PickMaterial, none keeping the mesh's own), and with bHitBoxes one box a span, HalfWidthCm
    /// wide and raised by ZOffsetCm, blocking everything (bBlockAll) or only aim traces.
    void BuildPieces(UStaticMesh* PieceMesh, const TFunction<UMaterialInterface*(int32)>& PickMaterial, bool bHitBoxes, float HalfWidthCm,
                     float ZOffsetCm, bool bBlockAll, const FVector2D& CrossScale = FVector2D(1.0, 1.0));
    /// Server: replaces the kit and the price per metre in place (belt upgrades).
    void SetSourceKit(UZorvToolDef* Kit, int64 CentsPerMetre);

    // --- Ends and links ---
    /// Every segment whose start or end touches this segment's start (false) or end (true)
    /// and that this one can connect to.
    void GetLinksAtEnd(bool bAtEnd, TArray<FZorvLineLink>& OutLinks) const;
    /// The segment a cart rolls onto when it leaves this one at that end: the only link; at a
    /// switched junction the lever's leg from the trunk and the trunk from either leg; else the
    /// straightest way on. False when nothing links there.
    bool GetNextLink(bool bAtEnd, FZorvLineLink& OutLink) const;

    // --- Value and removal (server) ---
    /// Length in metres times the price per metre, rounded half up to whole cents.
    int64 GetValueCents() const;
    /// Server: the planner that laid this segment (its undo record), and whether laying it
    /// counted one piece of work for BuiltBy; not saved.
    TWeakObjectPtr<UZorvSplinePlanner> LaidBy;
    bool bCountsAsBuilt = false;
    TWeakObjectPtr<APlayerState> BuiltBy;
    /// Server: removes the segment (take-up and undo): the work it counted is taken back, then
    /// OnRemoving, then it is destroyed.
    void Remove();
    /// Takes the segment up for its current value; false with the subclass's reason when it
    /// refuses. Kind (may be null) cleans up joints left alone at the ends; Worker (may be
    /// null) hears the refund.
    bool TakeUp(UZorvSplineKind* Kind, IZorvWorker* Worker, FText& OutReason);

    // --- Settings text ("cpm=400;tk=x,y,z,tx,ty,tz|...") ---
    FString CaptureSettings() const override;
    /// Takes the price and the knots the text holds; true when it took knots (two or more
    /// well-formed knots of finite numbers), false leaving the knots as they were.
    bool ApplyLineSettings(const TMap<FString, FString>& Settings);
    void ApplySettings(const TMap<FString, FString>& Settings) override;

    // --- Placeable operations ---
    /// A segment shows its pieces, never the kit's placed look: the first kit to arrive on a
    /// segment with knots and no pieces builds them.
    void OnRep_Source() override;
    /// Lines are taken up with their kit for their value, never picked up as an item.
    bool CanPickUp(AZorvCharacter* By) const override;
    /// A line draws power only when it has a demand (belts); rails never take part.
    bool NeedsPower() const override { return PowerDemandKW > 0.f; }
    /// The distance from From to the nearest knot (to the actor without knots).
    float PowerDistanceTo(const FVector& From) const override;

    // --- Class operations, in this order ---
    /// Whether a link to Other counts: the same class exactly.
    virtual bool CanConnectTo(const AZorvSplineSegment* Other) const;
    /// Appends the ends no other segment of this class touches.
    virtual void GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const;
    virtual bool CanBranchFrom() const;
    virtual bool CanTakeUp(FText& OutReason) const;
    /// Called just before take-up or undo destroys the segment.
    virtual void OnRemoving();
    /// Subclasses build their visible pieces here; nothing for the base.
    virtual void RebuildPieces();
    virtual float GetDefaultLength() const;
    virtual void LayDefault();
    void BeginPlay() override;
};
