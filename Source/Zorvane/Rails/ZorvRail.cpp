#include "Zorvane/Rails/ZorvRail.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvRail)

AZorvRail::AZorvRail() = default;

bool AZorvRail::CheckTrackSlope(const UWorld* World, const FVector& Point, float YawDeg, FTransform& InOutTransform, FText& OutReason,
                                const AActor* IgnoreRail)
{
    (void)World;
    (void)OutReason;
    (void)IgnoreRail;
    InOutTransform = FTransform(FRotator(0.0, double(YawDeg), 0.0), Point);
    return true;
}
