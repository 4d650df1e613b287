#pragma once
// AZorvRail: a segment of track, laid in lines with the track kit or put down by hand as one
// straight 2 m piece. Rails link with every kind of rail (lift rails too), show sleepers and
// steel bent along their curve with hit boxes that only aim traces meet, stay put while a mine
// cart rides them, and give the running surface the carts' axles roll on. A single piece put
// down by hand settles onto the slope under it, starting at a free rail end within reach, and is
// refused when it would climb more than 30 degrees. Game thread only; take-up runs on the server.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Zorvane/Items/ZorvPlacementCheck.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

class UMaterialInterface;
class UStaticMesh;
class UWorld;

class AZorvRail : public AZorvSplineSegment, public IZorvPlacementCheck
{
    ZCLASS(AZorvRail, AZorvSplineSegment, Zorvane)
public:
    AZorvRail();

    /// Height of the running surface above the centre line, cm.
    static constexpr float SurfaceHeightCm = 17.8f;
    /// The steepest single piece, degrees (the half degree spares a piece that reads 30).
    static constexpr float MaxPieceGradeDeg = 30.5f;

    // --- Segment operations ---
    /// Rails link with any rail class, lift rails included.
    bool CanConnectTo(const AZorvSplineSegment* Other) const override;
    /// The segment's free ends, counting every rail class as a neighbour.
    void GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const override;
    /// Refused while a mine cart rides this rail.
    bool CanTakeUp(FText& OutReason) const override;
    /// SM_RailTrack bent along each span with the rail materials, and (HasHitBoxes) a box a span
    /// that only aim traces meet. On a dedicated server a rail without hit boxes builds nothing.
    void RebuildPieces() override;
    /// Whether the pieces carry hit boxes; true for a rail.
    virtual bool HasHitBoxes() const;

    // --- Interactable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: [E] with the Track Kit in hand takes the rail up for its value.
    void Interact(IZorvWorker* Worker) override;

    // --- Single pieces ---
    /// Where a straight 2 m piece put down at Point turned to YawDeg lies (OutTransform, written
    /// in every case) and whether it may: false with the "TooSteep" reason when it would climb
    /// more than 30.5 degrees. SkipRail is a rail whose ends are not snapped to.
    static bool CheckTrackSlope(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason,
                                const AZorvRail* SkipRail = nullptr);
    bool CheckPlacement(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason) const override;
    /// Self-tests: lays this spawned rail as a straight 2 m piece where the slope check puts it;
    /// false, changing nothing, when the check refuses.
    bool InitStraight();

    // --- Track ---
    /// The world point on the running surface above the centre line at DistanceCm.
    FVector GetTrackSurfaceAtDistance(float DistanceCm) const;
    /// The rail a cart rolls onto past this rail's end (true) or start (false), or none.
    AZorvRail* GetNeighbourRail(bool bAtEnd) const;
    /// The material for slot Slot of Mesh: the shared wood, dark steel or bare steel by the
    /// slot's name, the slot's own otherwise; none for a missing mesh or slot.
    static UMaterialInterface* GetRailMaterial(const UStaticMesh* Mesh, int32 Slot);
    /// "/Game/Zorvane/Art/Props/SM_RailTrack.SM_RailTrack", loaded once.
    static UStaticMesh* TrackMesh();
};
