#include "Zorvane/Haulage/ZorvHeadframe.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <cmath>

ZCLASS_IMPL(AZorvHeadframe)
ZCLASS_IMPL(AZorvHeadframeElectric)

AZorvHeadframe::AZorvHeadframe() = default;

AZorvHeadframeElectric::AZorvHeadframeElectric() { bElectric = true; }

bool AZorvHeadframe::FindShaftFit(const UObject* WorldContext, const FVector& AimPoint, float TopZ, FVector& OutCollar, float& OutMajorCm,
                                  FText& OutReason, float& OutMinorCm)
{
    (void)WorldContext;
    (void)AimPoint;
    (void)TopZ;
    (void)OutCollar;
    (void)OutMajorCm;
    (void)OutMinorCm;
    OutReason = NSLOCTEXT("ZorvHoist", "NoShaft", "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)");
    return false;
}

void AZorvHeadframe::AddCranker(AZorvCharacter* Character) { (void)Character; }

void AZorvHeadframe::SetBottomStop(AZorvCharacter* Character)
{
    if (!HasAuthority())
    {
        return;
    }
    if (DepthCm > 0.5f && DepthCm >= 100.f)
    {
        BottomStopCm = DepthCm;
        if (Character)
        {
            Character->ClientMessage(FText::Format(NSLOCTEXT("ZorvHoist", "StopHere", "Bottom stop set here: the skip now stops {0} m down."),
                                                   FText::AsNumber(std::floor(double(DepthCm) * 0.1 + 0.5) * 0.1)));
        }
        return;
    }
    BottomStopCm = 0.f;
    if (Character)
    {
        Character->ClientMessage(NSLOCTEXT("ZorvHoist", "StopFloor", "Bottom stop: all the way down to the shaft floor."));
    }
}
