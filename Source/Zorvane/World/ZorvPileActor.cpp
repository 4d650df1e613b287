/*
 * Drops loose material on the ground as replicated piles. SpawnOrTopUp first checks the amount,
 * then on a crowded site tries to add it all to one nearby pile, and otherwise splits it evenly
 * over new piles laid out around the point.
 */
#include "Zorvane/World/ZorvPileActor.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvPileActor)

AZorvPileActor::AZorvPileActor()
{
    SetReplicates(true);
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root.Get());
}

void AZorvPileActor::DeclareProperties(TPropertyBuilder<AZorvPileActor>& P)
{
    ZPROP(P, Resource).Replicated();
    ZPROP(P, Litres).Replicated();
}

AZorvPileActor* AZorvPileActor::SpawnOrTopUp(UWorld* World, UZorvResourceDef* Resource, float Litres, const FVector& Point, bool bScatter,
                                             int32 Count, const FVector& Direction)
{
    // The negated comparison also rejects NaN, which fails every comparison; infinity would pass
    // it and needs the second check.
    if (!World || !Resource || !(Litres >= MinLitres) || !std::isfinite(Litres))
    {
        return nullptr;
    }
    AZorvPileActor* Last = nullptr;
    float Left = Litres;

    int32 NumPiles = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        (void)Pile;
        ++NumPiles;
    }
    if (NumPiles >= CrowdedPileCount)
    {
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            if (Pile->Resource.Get() == Resource && FVector::Dist(Pile->GetActorLocation(), Point) <= TopUpRadius)
            {
                // The first match found takes the whole amount, even if another pile is nearer.
                // MaxPileLitres limits new piles only. Without a match, Left stays as it was and
                // new piles are spawned despite the crowding.
                Pile->Litres += Left;
                Left = 0.f;
                Last = Pile;
                break;
            }
        }
    }
    if (Left < MinLitres)
    {
        return Last;
    }

    // Rounding up keeps each pile within the limit: 300 litres need 3 piles of 100. A larger Count
    // wins, so 5 gives piles of 60, while a smaller one is raised to 3.
    const int32 Needed = static_cast<int32>(std::ceil(Left / MaxPileLitres));
    const int32 Piles = std::max(Needed, Count);
    const float Each = Left / static_cast<float>(Piles);
    const FVector Side = Direction.IsNearlyZero() ? FVector::ZeroVector : Direction.GetSafeNormal();
    for (int32 Index = 0; Index < Piles; ++Index)
    {
        FVector At = Point;
        if (bScatter && Piles > 1)
        {
            const double Angle = 2.399963 * Index; // golden angle: an even ring without a random stream
            // The first pile stays on the point. The square root keeps the spacing even as the
            // ring grows: index 4 lies 30 cm out.
            At += FVector(std::cos(Angle), std::sin(Angle), 0.0) * (15.0 * std::sqrt(static_cast<double>(Index)));
        }
        At += Side * (20.0 * Index);
        AZorvPileActor* Pile = World->SpawnActor<AZorvPileActor>(At, FRotator::ZeroRotator);
        if (!Pile)
        {
            break;
        }
        Pile->Resource = Resource;
        Pile->Litres = Each;
        Last = Pile;
    }
    return Last;
}
