#include "Zorvane/Blasting/ZorvFiringBox.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

namespace
{
using FClassOf = UClass* (*)();

FClassOf& BoxClassOf()
{
    static FClassOf ClassOf = nullptr;
    return ClassOf;
}
} // namespace

void IZorvFiringBox::SetBoxClass(UClass* (*ClassOf)()) { BoxClassOf() = ClassOf; }

UClass* IZorvFiringBox::BoxClass()
{
    const FClassOf ClassOf = BoxClassOf();
    return ClassOf ? ClassOf() : nullptr;
}

IZorvFiringBox* IZorvFiringBox::FindCountingNear(const UWorld* World, const FVector& Point, double ReachCm)
{
    UClass* Class = BoxClass();
    if (!World || !Class)
    {
        return nullptr;
    }
    for (TActorIterator<AActor> It(World, Class); It; ++It)
    {
        IZorvFiringBox* Box = dynamic_cast<IZorvFiringBox*>(*It);
        if (Box && Box->GetFireAt() > 0.0 && FVector::Dist((*It)->GetActorLocation(), Point) <= ReachCm)
        {
            return Box;
        }
    }
    return nullptr;
}
