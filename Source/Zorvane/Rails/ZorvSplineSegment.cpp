/*
 * Keeps a line's curve as a list of knots and derives everything else from it. MakeStraight,
 * SetKnotsWorld and ApplyLineSettings replace the knots and end in OnRep_Knots, which refills the
 * distance table and then calls RebuildPieces. Distance queries go through that table to a knot
 * parameter, from there to a point or tangent on the curve, and then through the actor transform
 * into the world. Links, free ends, price and take-up rest on those queries, so a change to Knots
 * that skips OnRep_Knots leaves them answering for the old curve.
 */
#include "Zorvane/Rails/ZorvSplineSegment.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvLineAccounts.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/Rails/ZorvTrackJunction.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#define LOCTEXT_NAMESPACE "ZorvSpline"

ZCLASS_IMPL(AZorvSplineSegment)

namespace
{
/// One decimal, in single precision, as the settings text writes it.
float OneDecimal(double X) { return float(std::floor(float(X) * 10.f + 0.5f)) * 0.1f; }

FVector OneDecimal(const FVector& V) { return FVector(OneDecimal(V.X), OneDecimal(V.Y), OneDecimal(V.Z)); }

// Each span covers one unit of parameter, so sample 3 of the span that starts at knot 2 lies at 2
// + 3/12 = 2.25.
constexpr float SampleStep = 1.f / float(AZorvSplineSegment::SamplesPerSpan);
} // namespace

AZorvSplineSegment::AZorvSplineSegment()
{
    // A line is touched through its hit boxes: neither the root nor the placeable's body
    // collides, and nothing of a plain segment ticks.
    PrimaryActorTick.bCanEverTick = false;
    BoxSizeCm = FVector(200.0, 100.0, 18.0);
    // NeedsPower tests for a demand above zero, so a segment stays off the power supply until
    // something raises this.
    PowerDemandKW = 0.f;
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    if (UBoxComponent* Box = Body.Get())
    {
        Box->SetCollisionProfileName(FName("NoCollision"));
        // The box takes half extents, so the 200 x 100 x 18 cm size is halved to 100 x 50 x 9.
        Box->SetBoxExtent(BoxSizeCm * 0.5, false);
    }
}

void AZorvSplineSegment::DeclareProperties(TPropertyBuilder<AZorvSplineSegment>& P)
{
    // Only the knots are declared here. The distance table and the pieces are worked out from them
    // on each machine by OnRep_Knots.
    ZPROP(P, Knots).RepNotify(&AZorvSplineSegment::OnRep_Knots);
}

// --- Geometry ---

float AZorvSplineSegment::GetLength() const { return SampleDistances.empty() ? 0.f : SampleDistances.back(); }

// The whole part of T picks the span and the fraction is the position within it: 2.25 is a quarter
// of the way from knot 2 to knot 3.
FVector AZorvSplineSegment::GetLocalPointAtParam(float T) const
{
    const int32 N = int32(Knots.size());
    if (N < 2)
    {
        return FVector::ZeroVector;
    }
    // Stopping at N - 2 keeps knot I + 1 in range. With 4 knots, T = 3 gives span 2 with U = 1,
    // which is exactly the last knot. Values outside the curve land on its nearer end.
    const int32 I = std::clamp(int32(std::floor(T)), 0, N - 2);
    const double U = std::clamp(double(T) - I, 0.0, 1.0);
    const FZorvSplineKnot& K0 = Knots[size_t(I)];
    const FZorvSplineKnot& K1 = Knots[size_t(I) + 1];
    return ZorvSplines::HermitePoint(K0.P, K0.T, K1.P, K1.T, U);
}

// Picks the span as GetLocalPointAtParam does, then weighs the knots with the first derivative of
// the Hermite basis. The result is not a unit vector; GetDirectionAtDistance normalises it.
FVector AZorvSplineSegment::GetLocalTangentAtParam(float T) const
{
    const int32 N = int32(Knots.size());
    if (N < 2)
    {
        return FVector(1.0, 0.0, 0.0);
    }
    const int32 I = std::clamp(int32(std::floor(T)), 0, N - 2);
    const double U = std::clamp(double(T) - I, 0.0, 1.0);
    const double U2 = U * U;
    const FZorvSplineKnot& K0 = Knots[size_t(I)];
    const FZorvSplineKnot& K1 = Knots[size_t(I) + 1];
    return K0.P * (6 * U2 - 6 * U) + K0.T * (3 * U2 - 4 * U + 1) + K1.P * (6 * U - 6 * U2) + K1.T * (3 * U2 - 2 * U);
}

float AZorvSplineSegment::GetParamAtDistance(float DistanceCm) const
{
    const size_t Count = SampleDistances.size();
    // Written as a negated test so that a NaN distance also returns 0 instead of entering the
    // search.
    if (Count <= 1 || !(DistanceCm > 0.f))
    {
        return 0.f;
    }
    if (DistanceCm >= SampleDistances.back())
    {
        return SampleParams.back();
    }
    // The loop keeps SampleDistances[Lo] <= DistanceCm < SampleDistances[Hi]. The two early
    // returns make that true at the start, and it ends with Lo and Hi as neighbours.
    size_t Lo = 0, Hi = Count - 1;
    while (Hi - Lo > 1)
    {
        const size_t Mid = (Lo + Hi) / 2;
        (DistanceCm >= SampleDistances[Mid] ? Lo : Hi) = Mid;
    }
    // The floor avoids a division by zero where neighbouring samples coincide, as they do when
    // knots share a point and have zero tangents.
    const float Span = std::max(SampleDistances[Hi] - SampleDistances[Lo], 0.001f);
    // Interpolates between the two samples. With distances 100 and 120 and parameters 0.5 and
    // 0.583, a distance of 110 gives about 0.542.
    return SampleParams[Lo] + (DistanceCm - SampleDistances[Lo]) / Span * (SampleParams[Hi] - SampleParams[Lo]);
}

FVector AZorvSplineSegment::GetLocationAtDistance(float DistanceCm) const
{
    const FVector Local = GetLocalPointAtParam(GetParamAtDistance(DistanceCm));
    // Without a root component there is no actor frame, so the local point is returned as it is.
    return GetRootComponent() ? GetActorTransform().TransformPosition(Local) : Local;
}

FVector AZorvSplineSegment::GetDirectionAtDistance(float DistanceCm) const
{
    const FVector Local = GetLocalTangentAtParam(GetParamAtDistance(DistanceCm));
    const FVector Dir = GetRootComponent() ? GetActorTransform().GetRotation().RotateVector(Local) : Local;
    const double Sq = Dir.SizeSquared();
    // Skips the square root when the vector is already of unit length.
    if (Sq == 1.0)
    {
        return Dir;
    }
    // A tangent shorter than 0.001 has no dependable direction, for example at a knot with a zero
    // tangent. The actor's forward axis is used then, so callers always have a direction to work
    // with.
    if (Sq >= 1e-6)
    {
        return Dir / std::sqrt(Sq);
    }
    return GetRootComponent() ? GetActorTransform().GetUnitAxisX() : FVector(1.0, 0.0, 0.0);
}

void AZorvSplineSegment::GetKnotDistances(TArray<float>& OutDistances) const
{
    OutDistances.clear();
    for (size_t K = 0; K < Knots.size(); ++K)
    {
        // Relies on the table layout made by OnRep_Knots: knot K is entry K * 12, so knot 2 is
        // entry 24. A lone knot has no table and gets the length, which is 0.
        const size_t Entry = K * size_t(SamplesPerSpan);
        OutDistances.push_back(Entry < SampleDistances.size() ? SampleDistances[Entry] : GetLength());
    }
}

// Works in two passes: the nearest table sample first, then 17 evenly spaced points between that
// sample's neighbours. On a straight 200 cm line samples lie 16.7 cm apart, so inside the line the
// second pass steps about 2.1 cm. The result is close, not exact.
float AZorvSplineSegment::FindClosestDistance(const FVector& Point, float& OutDistanceCm) const
{
    OutDistanceCm = 0.f;
    const int32 Count = int32(SampleDistances.size());
    if (Count == 0)
    {
        // An empty segment reports the largest float as its gap, so it loses any comparison for
        // the nearest line.
        return std::numeric_limits<float>::max();
    }
    double Best = std::numeric_limits<double>::max();
    int32 BestK = 0;
    for (int32 K = 0; K < Count; ++K)
    {
        const double Sq = FVector::DistSquared(Point, GetLocationAtDistance(SampleDistances[size_t(K)]));
        if (Sq < Best)
        {
            Best = Sq;
            BestK = K;
        }
    }
    // The neighbours are clamped to the table, so at either end of the line the second pass covers
    // one interval instead of two.
    const float Lo = SampleDistances[size_t(std::max(BestK - 1, 0))];
    const float Hi = SampleDistances[size_t(std::min(BestK + 1, Count - 1))];
    OutDistanceCm = SampleDistances[size_t(BestK)];
    for (int32 I = 0; I <= 16; ++I)
    {
        const float D = Lo + float(I) * (Hi - Lo) / 16.f;
        const double Sq = FVector::DistSquared(Point, GetLocationAtDistance(D));
        if (Sq < Best)
        {
            Best = Sq;
            OutDistanceCm = D;
        }
    }
    return float(std::sqrt(Best));
}

FVector AZorvSplineSegment::GetInwardDirection(bool bAtEnd) const
{
    const float L = GetLength();
    // Measures a chord of up to 3 m instead of the tangent at the very end, so a small kink there
    // hardly turns the result. A shorter segment uses its whole chord.
    const float C = std::min(L, 300.f);
    const FVector Inward = bAtEnd ? GetLocationAtDistance(L - C) - GetLocationAtDistance(L) : GetLocationAtDistance(C) - GetLocationAtDistance(0.f);
    // Used when the chord is almost zero, as on an empty segment or one whose ends meet. At the
    // end the curve's direction points out, hence the minus sign.
    const FVector Fallback = bAtEnd ? -GetDirectionAtDistance(L) : GetDirectionAtDistance(0.f);
    return Inward.GetSafeNormal(1e-4, Fallback);
}

// Slope of the straight line from start to end, positive when the end is higher: 100 cm up over
// 100 cm of ground gives 45 degrees. Dips and humps between the ends don't show;
// GetMaxGradeDegrees finds those.
float AZorvSplineSegment::GetGradeDegrees() const
{
    const FVector Delta = GetLocationAtDistance(GetLength()) - GetLocationAtDistance(0.f);
    // The ground distance counts as at least 1 cm, so a vertical line gives a value just under 90
    // degrees.
    return float(std::atan2(Delta.Z, std::max(Delta.Size2D(), 1.0)) * 180.0 / UE_DOUBLE_PI);
}

float AZorvSplineSegment::GetMaxGradeDegrees() const
{
    double Steepest = 0.0;
    for (const float D : SampleDistances)
    {
        // Rounding can push the Z of a unit vector slightly past 1, where asin would return NaN.
        const double Z = std::clamp(GetDirectionAtDistance(D).Z, -1.0, 1.0);
        Steepest = std::max(Steepest, std::fabs(std::asin(Z)) * 180.0 / UE_DOUBLE_PI);
    }
    return float(Steepest);
}

// Checks nine points on each span and uses only X and Y, so climbing does not count as turning.
// The knots are taken in the local frame, without the actor's scale.
float AZorvSplineSegment::MinTurnRadius() const
{
    double Tightest = 1e9;
    for (size_t I = 0; I + 1 < Knots.size(); ++I)
    {
        const FZorvSplineKnot& K0 = Knots[I];
        const FZorvSplineKnot& K1 = Knots[I + 1];
        for (int32 Step = 0; Step <= 8; ++Step)
        {
            const double U = Step / 8.0;
            const FVector V = K0.P * (6 * U * U - 6 * U) + K0.T * (3 * U * U - 4 * U + 1) + K1.P * (6 * U - 6 * U * U) + K1.T * (3 * U * U - 2 * U);
            const FVector A = K0.P * (12 * U - 6) + K0.T * (6 * U - 4) + K1.P * (6 - 12 * U) + K1.T * (6 * U - 2);
            // Radius is speed cubed over the cross product of velocity V and acceleration A. With
            // V = (100, 0) and A = (0, 50) that is 1000000 / 5000 = 200 cm. A cross product near
            // zero means the curve is straight there, and the point is skipped.
            const double Cross = std::fabs(V.X * A.Y - V.Y * A.X);
            if (Cross > 0.001)
            {
                const double Speed = std::sqrt(V.X * V.X + V.Y * V.Y);
                Tightest = std::min(Tightest, Speed * Speed * Speed / Cross);
            }
        }
    }
    return float(Tightest);
}

void AZorvSplineSegment::GetWorldKnots(TArray<FVector>& OutPoints, TArray<FVector>& OutTangents) const
{
    OutPoints.clear();
    OutTangents.clear();
    const FTransform Frame = GetRootComponent() ? GetActorTransform() : FTransform();
    for (const FZorvSplineKnot& Knot : Knots)
    {
        OutPoints.push_back(Frame.TransformPosition(Knot.P));
        // A tangent is rotated and scaled but not moved, unlike a point. SetKnotsWorld undoes both
        // steps.
        OutTangents.push_back(Frame.TransformVector(Knot.T));
    }
}

// --- Shaping ---

void AZorvSplineSegment::OnRep_Knots()
{
    // Cleared before the knot count is looked at, so a segment that drops below two knots also
    // loses its old length and ends.
    SampleParams.clear();
    SampleDistances.clear();
    const int32 N = int32(Knots.size());
    if (N >= 2)
    {
        // Entry 0 is the start of the line, and each span then adds 12 entries, ending on its far
        // knot. N knots give 12 * (N - 1) + 1 entries, so 3 knots give 25. GetKnotDistances
        // depends on this layout.
        SampleParams.push_back(0.f);
        SampleDistances.push_back(0.f);
        FVector Previous = GetLocalPointAtParam(0.f);
        float Total = 0.f;
        for (int32 I = 0; I <= N - 2; ++I)
        {
            for (int32 J = 1; J <= SamplesPerSpan; ++J)
            {
                const float T = float(I) + float(J) * SampleStep;
                const FVector Point = GetLocalPointAtParam(T);
                // Adds up straight chords between samples, so on a bend the length comes out
                // slightly below that of the true curve.
                Total += float(FVector::Dist(Previous, Point));
                Previous = Point;
                SampleParams.push_back(T);
                SampleDistances.push_back(Total);
            }
        }
    }
    // Comes last so that subclasses can use the finished table. It also runs with too few knots,
    // which lets BuildPieces remove what is left over.
    RebuildPieces();
}

void AZorvSplineSegment::MakeStraight(float LengthCm)
{
    const FVector Tangent(LengthCm, 0.0, 0.0);
    // Tangents as long as the line make the curve run at even speed: half the parameter is half
    // the length.
    Knots = {FZorvSplineKnot{FVector::ZeroVector, Tangent}, FZorvSplineKnot{Tangent, Tangent}};
    OnRep_Knots();
}

void AZorvSplineSegment::SetKnotsWorld(const TArray<FVector>& Points, const TArray<FVector>& Tangents)
{
    const FTransform Frame = GetRootComponent() ? GetActorTransform() : FTransform();
    const FVector Scale = Frame.GetScale3D();
    const auto Unscale = [&Scale](const FVector& V)
    {
        // An axis with no scale cannot be undone, so it becomes 0 instead of a division by zero.
        const auto Axis = [](double Value, double S) { return std::fabs(S) <= 1e-8 ? 0.0 : Value / S; };
        return FVector(Axis(V.X, Scale.X), Axis(V.Y, Scale.Y), Axis(V.Z, Scale.Z));
    };
    Knots.clear();
    for (size_t K = 0; K < Points.size(); ++K)
    {
        const FVector Tangent = K < Tangents.size() ? Tangents[K] : FVector(1.0, 0.0, 0.0);
        // Takes off translation, rotation and scale in that order, the reverse of the way the
        // transform applies them.
        const FVector P = Unscale(Frame.GetRotation().UnrotateVector(Points[K] - Frame.GetTranslation()));
        const FVector T = Unscale(Frame.GetRotation().UnrotateVector(Tangent));
        Knots.push_back(FZorvSplineKnot{OneDecimal(P), OneDecimal(T)});
    }
    OnRep_Knots();
    ForceNetUpdate();
}

// Brings the components in line with the knots and reuses those that exist, so it can be called
// after every change. A span is the stretch between two knots: 4 knots need 3 pieces, and 3 boxes
// when hit boxes are wanted.
void AZorvSplineSegment::BuildPieces(UStaticMesh* PieceMesh, const TFunction<UMaterialInterface*(int32)>& PickMaterial, bool bHitBoxes,
                                     float HalfWidthCm, float ZOffsetCm, bool bBlockAll, const FVector2D& CrossScale)
{
    const size_t Spans = Knots.size() >= 2 ? Knots.size() - 1 : 0;
    while (Pieces.size() < Spans)
    {
        USplineMeshComponent* Piece = NewObject<USplineMeshComponent>(this, FName(Str::Printf("Piece%d", int32(Pieces.size()))));
        Piece->SetMobility(EComponentMobility::Movable);
        Piece->SetupAttachment(Mesh.Get());
        Piece->SetCollisionProfileName(FName("NoCollision"));
        Piece->RegisterComponent();
        Pieces.push_back(Piece);
    }
    while (Pieces.size() > Spans)
    {
        if (USplineMeshComponent* Extra = Pieces.back().Get())
        {
            Extra->DestroyComponent();
        }
        Pieces.pop_back();
    }
    for (size_t I = 0; I < Spans; ++I)
    {
        USplineMeshComponent* Piece = Pieces[I].Get();
        if (!Piece)
        {
            continue;
        }
        // Materials are set only when the mesh changes, so a later call with the same mesh leaves
        // them alone. A null PieceMesh keeps whatever mesh the piece has.
        if (PieceMesh && Piece->GetStaticMesh() != PieceMesh)
        {
            Piece->SetStaticMesh(PieceMesh);
            // Asks for slot 0 even when the mesh lists no slot names.
            for (int32 Slot = 0; Slot < std::max<int32>(int32(PieceMesh->MaterialSlotNames.size()), 1); ++Slot)
            {
                if (UMaterialInterface* Material = PickMaterial ? PickMaterial(Slot) : nullptr)
                {
                    Piece->SetMaterial(Slot, Material);
                }
            }
        }
        Piece->SetCrossScale(CrossScale);
        Piece->SetSplineUpDir(FVector(0.0, 0.0, 1.0));
        // Neighbouring pieces share a knot's point and tangent, so they meet without a gap or
        // kink.
        Piece->SetStartAndEnd(Knots[I].P, Knots[I].T, Knots[I + 1].P, Knots[I + 1].T);
    }
    const size_t Boxes = bHitBoxes ? Spans : 0;
    while (HitBoxes.size() < Boxes)
    {
        UBoxComponent* Box = NewObject<UBoxComponent>(this, FName(Str::Printf("HitBox%d", int32(HitBoxes.size()))));
        Box->SetMobility(EComponentMobility::Movable);
        Box->SetupAttachment(Mesh.Get());
        // Collision is chosen when a box is created; boxes kept from an earlier call keep the
        // setting they were made with.
        if (bBlockAll)
        {
            Box->SetCollisionProfileName(FName("BlockAll"));
        }
        else
        {
            // Aim and interaction traces find the line; bodies pass through it.
            Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
            Box->SetCollisionResponseToAllChannels(ECR_Ignore);
            Box->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
        }
        Box->SetHiddenInGame(true);
        Box->RegisterComponent();
        HitBoxes.push_back(Box);
    }
    while (HitBoxes.size() > Boxes)
    {
        if (UBoxComponent* Extra = HitBoxes.back().Get())
        {
            Extra->DestroyComponent();
        }
        HitBoxes.pop_back();
    }
    for (size_t I = 0; I < Boxes; ++I)
    {
        if (UBoxComponent* Box = HitBoxes[I].Get())
        {
            const FVector Chord = Knots[I + 1].P - Knots[I].P;
            // The box is as long as the span's straight chord, given as a half extent: a 400 cm
            // span gets 200. The minimum of 10 keeps very short spans easy to hit.
            Box->SetBoxExtent(FVector(std::max(Chord.Size() / 2.0, 10.0), HalfWidthCm, 10.0));
            Box->SetRelativeRotation(Chord.Rotation());
            // Centred on the curve's own midpoint, not the chord's, so on a bend the box sits on
            // the visible line.
            Box->SetRelativeLocation(GetLocalPointAtParam(float(I) + 0.5f) + FVector(0.0, 0.0, ZOffsetCm));
        }
    }
}

void AZorvSplineSegment::SetSourceKit(UZorvToolDef* Kit, int64 CentsPerMetre)
{
    SourceTool = Kit;
    CostPerMetreCents = CentsPerMetre;
    // Called directly so the change also takes effect on the machine that made it. Pieces that
    // exist are not rebuilt by this.
    OnRep_Source();
    ForceNetUpdate();
}

// --- Ends and links ---

void AZorvSplineSegment::GetLinksAtEnd(bool bAtEnd, TArray<FZorvLineLink>& OutLinks) const
{
    OutLinks.clear();
    if (SampleDistances.empty())
    {
        return;
    }
    const FVector End = GetLocationAtDistance(bAtEnd ? GetLength() : 0.f);
    // Compares squared distances, so 30 cm becomes 900 and no square root is needed for each
    // segment.
    const double Reach = double(LinkRadiusCm) * LinkRadiusCm;
    for (TActorIterator<AZorvSplineSegment> It(GetWorld()); It; ++It)
    {
        AZorvSplineSegment* Other = *It;
        if (Other == this || Other->SampleDistances.empty() || !CanConnectTo(Other))
        {
            continue;
        }
        // The flag stored in a link tells which end of Other touches. Both ends are tested, so a
        // segment that starts and finishes here appears twice.
        if (FVector::DistSquared(Other->GetLocationAtDistance(0.f), End) < Reach)
        {
            OutLinks.push_back({Other, false});
        }
        if (FVector::DistSquared(Other->GetLocationAtDistance(Other->GetLength()), End) < Reach)
        {
            OutLinks.push_back({Other, true});
        }
    }
}

bool AZorvSplineSegment::GetNextLink(bool bAtEnd, FZorvLineLink& OutLink) const
{
    OutLink = FZorvLineLink();
    TArray<FZorvLineLink> Links;
    GetLinksAtEnd(bAtEnd, Links);
    if (Links.empty())
    {
        return false;
    }
    if (Links.size() == 1)
    {
        OutLink = Links[0];
        return true;
    }
    FZorvTrackJunction Junction;
    // A switch is looked up only when exactly two other ends meet here. Any other number goes to
    // the straightest way on.
    const AZorvTrackSwitch* Switch = Links.size() == 2 ? ZorvRails::FindSwitchAtEnd(this, bAtEnd) : nullptr;
    if (Switch && ZorvRails::FindJunction(GetWorld(), Switch->GetActorLocation(), Junction))
    {
        // Along the trunk the lever decides; off either leg the way is the trunk.
        const bool bFromTrunk = Junction.Trunk.Segment.Get() == this && Junction.Trunk.bAtEnd == bAtEnd;
        OutLink = bFromTrunk ? (Switch->bDiverging ? Junction.Branch : Junction.Main) : Junction.Trunk;
        return OutLink.Segment.Get() != nullptr;
    }
    const FVector Out = bAtEnd ? GetDirectionAtDistance(GetLength()) : -GetDirectionAtDistance(0.f);
    // The dot product of two unit vectors is never below -1, so the first valid link always beats
    // this.
    double Best = -2.0;
    for (const FZorvLineLink& Link : Links)
    {
        const AZorvSplineSegment* Next = Link.Segment.Get();
        if (!Next)
        {
            continue;
        }
        // Direction of travel after rolling onto Next. Entered at its end, a cart runs against the
        // curve, hence the minus sign.
        const FVector Away = Link.bAtEnd ? -Next->GetDirectionAtDistance(Next->GetLength()) : Next->GetDirectionAtDistance(0.f);
        // Scores 1 for straight on, 0 for a right-angle turn and -1 for doubling back. On a tie
        // the link found first stays.
        if (const double Score = Away | Out; Score > Best)
        {
            Best = Score;
            OutLink = Link;
        }
    }
    return OutLink.Segment.Get() != nullptr;
}

// --- Value and removal ---

int64 AZorvSplineSegment::GetValueCents() const
{
    return ZorvSplines::PriceCents(GetLength(), CostPerMetreCents);
}

void AZorvSplineSegment::Remove()
{
    if (bCountsAsBuilt)
    {
        if (IZorvLineAccounts* Books = IZorvLineAccounts::Find(GetWorld()))
        {
            Books->CountLineBuilt(BuiltBy.Get(), -1);
        }
        // Cleared even when no accounts are found, so one segment's work is never taken back
        // twice.
        bCountsAsBuilt = false;
    }
    OnRemoving();
    Destroy();
}

bool AZorvSplineSegment::TakeUp(UZorvSplineKind* Kind, IZorvWorker* Worker, FText& OutReason)
{
    if (!CanTakeUp(OutReason))
    {
        return false;
    }
    // The value and both end points are read before Remove destroys the segment. The joints are
    // cleaned up afterwards, when this line is no longer standing at them.
    const int64 Value = GetValueCents();
    UWorld* World = GetWorld();
    if (IZorvLineAccounts* Books = IZorvLineAccounts::Find(World))
    {
        Books->RefundLine(Value);
    }
    const FVector StartPoint = GetLocationAtDistance(0.f);
    const FVector EndPoint = GetLocationAtDistance(GetLength());
    Remove();
    if (Kind)
    {
        Kind->CleanUpJointsAt(World, StartPoint);
        Kind->CleanUpJointsAt(World, EndPoint);
    }
    if (Worker)
    {
        // The message shows whole dollars, while the full amount is refunded: 1050 cents reads as
        // $10.
        Worker->ClientMessage(FText::Format(LOCTEXT("TookUp", "Took it up: ${0} refunded."), Value / 100));
    }
    return true;
}

// --- Settings ---

FString AZorvSplineSegment::CaptureSettings() const
{
    // Writes the price, then six numbers for each knot, with a bar between knots. One decimal is
    // enough because SetKnotsWorld has already rounded to that.
    FString Text = Str::Printf("cpm=%lld;tk=", static_cast<long long>(CostPerMetreCents));
    for (size_t K = 0; K < Knots.size(); ++K)
    {
        const FZorvSplineKnot& Knot = Knots[K];
        Text += Str::Printf("%s%.1f,%.1f,%.1f,%.1f,%.1f,%.1f", K == 0 ? "" : "|", Knot.P.X, Knot.P.Y, Knot.P.Z, Knot.T.X, Knot.T.Y, Knot.T.Z);
    }
    return Text;
}

void AZorvSplineSegment::ApplySettings(const TMap<FString, FString>& Settings) { ApplyLineSettings(Settings); }

bool AZorvSplineSegment::ApplyLineSettings(const TMap<FString, FString>& Settings)
{
    if (const auto Found = Settings.find(FString("cpm")); Found != Settings.end())
    {
        // The price is taken on its own, so it changes even when the knots are missing or refused
        // and the function returns false.
        CostPerMetreCents = std::strtoll(Found->second.c_str(), nullptr, 10);
    }
    const auto Found = Settings.find(FString("tk"));
    if (Found == Settings.end())
    {
        return false;
    }
    TArray<FZorvSplineKnot> Read;
    for (const FString& Part : Str::Split(Found->second, "|"))
    {
        TArray<float> Numbers;
        for (const FString& Number : Str::Split(Part, ","))
        {
            Numbers.push_back(std::strtof(Number.c_str(), nullptr));
        }
        const bool bFinite = std::all_of(Numbers.begin(), Numbers.end(), [](float N) { return std::isfinite(N); });
        // A knot without exactly six finite numbers is skipped and the rest are kept: three knots
        // with one bad one still make a two-knot line. Read is filled first so that a refusal
        // leaves Knots untouched.
        if (Numbers.size() == 6 && bFinite)
        {
            Read.push_back({FVector(Numbers[0], Numbers[1], Numbers[2]), FVector(Numbers[3], Numbers[4], Numbers[5])});
        }
    }
    if (Read.size() >= 2)
    {
        Knots = std::move(Read);
        OnRep_Knots();
        ForceNetUpdate();
        return true;
    }
    return false;
}

// --- Class operations ---

bool AZorvSplineSegment::CanConnectTo(const AZorvSplineSegment* Other) const { return Other && Other->GetClass() == GetClass(); }

void AZorvSplineSegment::GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const
{
    if (SampleDistances.empty())
    {
        return;
    }
    UWorld* World = GetWorld();
    const FVector StartPoint = GetLocationAtDistance(0.f);
    if (ZorvSplines::IsEndFree(World, GetClass(), StartPoint, this, Skip))
    {
        // Both directions point out of the line, the way an extension would run, so the start's is
        // reversed and the end's is not.
        OutEnds.push_back({StartPoint, -GetDirectionAtDistance(0.f), const_cast<AZorvSplineSegment*>(this), false});
    }
    const float L = GetLength();
    const FVector EndPoint = GetLocationAtDistance(L);
    if (ZorvSplines::IsEndFree(World, GetClass(), EndPoint, this, Skip))
    {
        OutEnds.push_back({EndPoint, GetDirectionAtDistance(L), const_cast<AZorvSplineSegment*>(this), true});
    }
}

bool AZorvSplineSegment::CanBranchFrom() const { return true; }

bool AZorvSplineSegment::CanTakeUp(FText& OutReason) const
{
    (void)OutReason;
    return true;
}

void AZorvSplineSegment::OnRemoving() {}

void AZorvSplineSegment::RebuildPieces() {}

float AZorvSplineSegment::GetDefaultLength() const { return 200.f; }

void AZorvSplineSegment::LayDefault() { MakeStraight(GetDefaultLength()); }

void AZorvSplineSegment::OnRep_Source()
{
    // Does nothing once pieces exist, so a change of kit does not rebuild the line.
    if (Knots.size() >= 2 && Pieces.empty())
    {
        OnRep_Knots();
    }
}

bool AZorvSplineSegment::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return false;
}

// Measures to knots only, not to the curve between them. Beside the middle of a straight 4000 cm
// span the answer is about 2000, however close the line itself is.
float AZorvSplineSegment::PowerDistanceTo(const FVector& From) const
{
    if (Knots.empty())
    {
        return AZorvPoweredPlaceable::PowerDistanceTo(From);
    }
    const FTransform Frame = GetActorTransform();
    double Nearest = std::numeric_limits<double>::max();
    for (const FZorvSplineKnot& Knot : Knots)
    {
        Nearest = std::min(Nearest, FVector::Dist(From, Frame.TransformPosition(Knot.P)));
    }
    return float(Nearest);
}

void AZorvSplineSegment::BeginPlay()
{
    AZorvPoweredPlaceable::BeginPlay();
    // Knots set before play starts get their table and pieces here. With fewer than two,
    // LayDefault lays a starting line, which in this class is 200 cm straight.
    if (Knots.size() >= 2)
    {
        OnRep_Knots();
    }
    else
    {
        LayDefault();
    }
}

#undef LOCTEXT_NAMESPACE
