#include "Zorvane/Player/ZorvWorkerFixtures.h"

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/Actor.h"

#include <algorithm>
#include <cmath>

namespace
{
TArray<TWeakObjectPtr<AActor>>& List()
{
    static TArray<TWeakObjectPtr<AActor>> Fixtures;
    return Fixtures;
}
} // namespace

void ZorvWorkerFixtures::Add(AActor* Fixture)
{
    if (Fixture)
    {
        Remove(Fixture);
        List().push_back(Fixture);
    }
}

void ZorvWorkerFixtures::Remove(AActor* Fixture)
{
    auto& L = List();
    L.erase(std::remove_if(L.begin(), L.end(), [Fixture](const TWeakObjectPtr<AActor>& W) { return !W.Get() || W.Get() == Fixture; }),
            L.end());
}

TArray<AActor*> ZorvWorkerFixtures::Listed(const UWorld* World)
{
    TArray<AActor*> Out;
    for (const TWeakObjectPtr<AActor>& W : List())
    {
        AActor* Actor = W.Get();
        if (Actor && !Actor->IsActorBeingDestroyed() && Actor->GetWorld() == World)
        {
            Out.push_back(Actor);
        }
    }
    return Out;
}

bool ZorvWorkerFixtures::CapsuleOverlapsBox(const UBoxComponent* Box, const FVector& Centre, float RadiusCm, float HalfHeightCm)
{
    if (!Box)
    {
        return false;
    }
    const FVector Local = Box->GetComponentTransform().InverseTransformPosition(Centre);
    const FVector Extent = Box->GetScaledBoxExtent();
    return std::fabs(Local.X) <= Extent.X + RadiusCm && std::fabs(Local.Y) <= Extent.Y + RadiusCm && std::fabs(Local.Z) <= Extent.Z + HalfHeightCm;
}
