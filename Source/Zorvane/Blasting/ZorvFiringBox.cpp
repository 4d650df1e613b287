/*
 * Finds the blasting box that threatens a point: it walks the actors of the handed-in class and
 * returns the first one counting down within reach.
 */
#include "Zorvane/Blasting/ZorvFiringBox.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvHandedClass.h"

IZorvFiringBox* IZorvFiringBox::FindCountingNear(const UWorld* World, const FVector& Point, double ReachCm)
{
    UClass* Class = TZorvHandedClass<FZorvBlastingBoxSlot>::Get();
    if (!World || !Class)
    {
        return nullptr;
    }
    for (TActorIterator<AActor> It(World, Class); It; ++It)
    {
        // A cross-cast from the actor to its interface; an actor without it gives null and is
        // skipped.
        IZorvFiringBox* Box = dynamic_cast<IZorvFiringBox*>(*It);
        if (Box && Box->GetFireAt() > 0.0 && FVector::Dist((*It)->GetActorLocation(), Point) <= ReachCm)
        {
            return Box;
        }
    }
    return nullptr;
}
