/*
 * Measures and looks up what the haul scenarios need from the live world, keeping no state between
 * calls. Lookups walk the world's actors afresh each time, so results hold for the moment of the
 * call, and distances to piles ignore height.
 */
#include "Zorvane/Test/ZorvAutoTestHaul.h"

#include "Engine/Core/Math/Vector2D.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"

namespace ZorvAutoTestHaul
{
namespace
{
FVector PointOf(const AActor* Vehicle, const FVector& Local)
{
    // The full transform applies, scale included: at scale 2 the handle point lies 80 cm ahead of
    // the vehicle's origin.
    return Vehicle ? Vehicle->GetActorTransform().TransformPosition(Local) : FVector::ZeroVector;
}

double Flat(const FVector& A, const FVector& B) { return FVector2D(A.X - B.X, A.Y - B.Y).Size(); }
} // namespace

FVector HaulGroundZ(const UWorld* World, double X, double Y) { return ZorvAutoTest::SurfacePoint(World, X, Y); }

FVector BarrowHandlePoint(const AActor* Vehicle) { return PointOf(Vehicle, FVector(40, 0, 10)); }

FVector BarrowSidePoint(const AActor* Vehicle) { return PointOf(Vehicle, FVector(40, -190, 0)); }

int32 CountPilesNear(const UWorld* World, const FVector& At, double Radius)
{
    int32 Count = 0;
    for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        // The edge counts as inside: with Radius 200 a pile exactly 200 cm away is included.
        // LitresInPilesNear uses the same test, so both cover the same piles.
        Count += Flat(Pile->GetActorLocation(), At) <= Radius ? 1 : 0;
    }
    return Count;
}

float LitresInPilesNear(const UWorld* World, const FVector& At, double Radius)
{
    float Sum = 0.f;
    for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        Sum += Flat(Pile->GetActorLocation(), At) <= Radius ? Pile->Litres : 0.f;
    }
    return Sum;
}

AZorvCharacter* FindOtherCrewCharacter(UWorld* World, const AZorvCharacter* Mine)
{
    for (AZorvCharacter* Character : TActorRange<AZorvCharacter>(World))
    {
        // Requiring a controller passes over unpossessed workers such as the one SpawnDave makes.
        if (Character && Character != Mine && Character->GetController())
        {
            return Character;
        }
    }
    return nullptr;
}

AZorvSellHopper* FindHopperNear(const UWorld* World) { return ZorvAutoTest::FindSellHopper(World); }

UStaticMeshComponent* HopperTierArt(const AZorvSellHopper* Hopper, int32 Tier)
{
    // The lower bound is tested first because a negative index cast to size_t would become huge.
    // With three parts, tiers 2 to 4 give parts 0 to 2 and tier 5 gives null.
    if (!Hopper || Tier < 2 || size_t(Tier - 2) >= Hopper->TierParts.size())
    {
        return nullptr;
    }
    return Hopper->TierParts[size_t(Tier - 2)].Get();
}

AZorvCharacter* SpawnDave(UWorld* World, const FVector& Point)
{
    AZorvCharacter* Dave = ZorvAutoTest::SpawnCrewWorker(World, Point + FVector(0, 0, 95.0), 0.f);
    ZorvAutoTest::DressCrewmate(Dave, "Dave", 0);
    return Dave;
}
} // namespace ZorvAutoTestHaul
