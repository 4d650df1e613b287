#include "Zorvane/Rails/ZorvSplineKind.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UZorvSplineKind)
ZCLASS_IMPL(UZorvTrackKind)
ZCLASS_IMPL(UZorvBeltKind)

UZorvSplineKind::UZorvSplineKind() = default;
UZorvTrackKind::UZorvTrackKind() = default;
UZorvBeltKind::UZorvBeltKind() = default;

bool UZorvSplineKind::AcceptsTool(const UZorvToolDef* Tool) const
{
    (void)Tool;
    return false;
}

bool UZorvSplineKind::UpgradeSegment(AZorvSplineSegment* Segment, const UZorvToolDef* Tool, AZorvCharacter* Character, FText& OutReason)
{
    (void)Segment;
    (void)Tool;
    (void)Character;
    (void)OutReason;
    return false;
}
