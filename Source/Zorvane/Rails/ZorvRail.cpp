#include "Zorvane/Rails/ZorvRail.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Rails/ZorvSplines.h"

ZCLASS_IMPL(AZorvRail)

AZorvRail::AZorvRail() = default;

void AZorvRail::RebuildPieces()
{
    // Until the track's own sleepers-and-rails mesh arrives a span shows as a bar 1.2 m wide
    // and 12 cm deep, so laid track can be seen and aimed at.
    BuildPieces(ZorvSplines::SlicedBarMesh(), nullptr, true, 60.f, 6.f, false, FVector2D(1.2, 0.12));
}

bool AZorvRail::CheckTrackSlope(const UWorld* World, const FVector& Point, float YawDeg, FTransform& InOutTransform, FText& OutReason,
                                const AActor* IgnoreRail)
{
    (void)World;
    (void)OutReason;
    (void)IgnoreRail;
    InOutTransform = FTransform(FRotator(0.0, double(YawDeg), 0.0), Point);
    return true;
}

bool AZorvRail::CheckPlacement(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason) const
{
    return CheckTrackSlope(World, Point, YawDeg, OutTransform, OutReason);
}
