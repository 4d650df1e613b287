#include "Zorvane/Blasting/ZorvFiringBox.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

IZorvFiringBox* IZorvFiringBox::FindCountingNear(const UWorld* World, const FVector& Point, double ReachCm)
{
    static UClass* BoxClass = UClass::FindClass("AZorvBlastingBox");
    if (!World || !BoxClass)
    {
        return nullptr;
    }
    for (TActorIterator<AActor> It(World, BoxClass); It; ++It)
    {
        IZorvFiringBox* Box = dynamic_cast<IZorvFiringBox*>(*It);
        if (Box && Box->GetFireAt() > 0.0 && FVector::Dist((*It)->GetActorLocation(), Point) <= ReachCm)
        {
            return Box;
        }
    }
    return nullptr;
}
