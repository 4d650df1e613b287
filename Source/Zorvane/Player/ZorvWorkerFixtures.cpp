/*
 * Keeps two process-wide lists of weakly held actors, one of everything and one without spoil
 * piles, and answers which are live in a given world. Adding and removing go through both lists,
 * so they agree on order. Actors of different worlds share the lists; the world is compared only
 * on reading.
 */
#include "Zorvane/Player/ZorvWorkerFixtures.h"

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/Actor.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Everything listed, in the order it was put on.
TArray<TWeakObjectPtr<AActor>>& List()
{
    static TArray<TWeakObjectPtr<AActor>> Fixtures;
    return Fixtures;
}

/// The same without the spoil piles, in the same order.
TArray<TWeakObjectPtr<AActor>>& NonPiles()
{
    static TArray<TWeakObjectPtr<AActor>> Fixtures;
    return Fixtures;
}

void RemoveFrom(TArray<TWeakObjectPtr<AActor>>& L, const AActor* Fixture)
{
    // Expired entries go along with Fixture, so every add or remove also tidies the list.
    L.erase(std::remove_if(L.begin(), L.end(), [Fixture](const TWeakObjectPtr<AActor>& W) { return !W.Get() || W.Get() == Fixture; }),
            L.end());
}

TArray<AActor*> LiveIn(const TArray<TWeakObjectPtr<AActor>>& L, const UWorld* World)
{
    TArray<AActor*> Out;
    for (const TWeakObjectPtr<AActor>& W : L)
    {
        AActor* Actor = W.Get();
        if (Actor && !Actor->IsActorBeingDestroyed() && Actor->GetWorld() == World)
        {
            Out.push_back(Actor);
        }
    }
    return Out;
}
} // namespace

void ZorvWorkerFixtures::Add(AActor* Fixture)
{
    if (Fixture)
    {
        // Removing first keeps an actor listed once; adding it again moves it to the end.
        Remove(Fixture);
        List().push_back(Fixture);
        if (!dynamic_cast<IZorvSpoilPile*>(Fixture))
        {
            NonPiles().push_back(Fixture);
        }
    }
}

void ZorvWorkerFixtures::Remove(AActor* Fixture)
{
    RemoveFrom(List(), Fixture);
    RemoveFrom(NonPiles(), Fixture);
}

TArray<AActor*> ZorvWorkerFixtures::Listed(const UWorld* World)
{
    return LiveIn(List(), World);
}

TArray<AActor*> ZorvWorkerFixtures::ListedFixtures(const UWorld* World)
{
    return LiveIn(NonPiles(), World);
}

bool ZorvWorkerFixtures::CapsuleOverlapsBox(const UBoxComponent* Box, const FVector& Centre, float RadiusCm, float HalfHeightCm)
{
    if (!Box)
    {
        return false;
    }
    const FVector Local = Box->GetComponentTransform().InverseTransformPosition(Centre);
    const FVector Extent = Box->GetScaledBoxExtent();
    // The capsule counts as a box: an extent of 30 with a radius of 35 reaches 65 cm from the
    // centre, and touching counts.
    return std::fabs(Local.X) <= Extent.X + RadiusCm && std::fabs(Local.Y) <= Extent.Y + RadiusCm && std::fabs(Local.Z) <= Extent.Z + HalfHeightCm;
}
