/*
 * Builds a climb box above the ladder's root and answers two questions about it: how fast it is
 * climbed and whether a capsule overlaps it. The ladder is listed in ZorvWorkerFixtures from
 * BeginPlay until EndPlay.
 */
#include "Zorvane/World/ZorvLadder.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"


ZCLASS_IMPL(AZorvLadder)

AZorvLadder::AZorvLadder()
{
    // The ladder stands on its root; the climbable volume rises 4 m above it.
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    ClimbVolume = CreateDefaultSubobject<UBoxComponent>("ClimbVolume");
    ClimbVolume->SetupAttachment(RootComponent.Get());
    ClimbVolume->SetBoxExtent(FVector(30, 30, 200));
    // A box extends both ways from its centre, so the half height of 200 raised by 200 spans 0 to
    // 400 cm above the root. Change both numbers together.
    ClimbVolume->SetRelativeLocation(FVector(0, 0, 200));
    ClimbVolume->SetCollisionProfileName(FName("Trigger"));
}

float AZorvLadder::GetClimbSpeed() const
{
    if (const UZorvToolDef* Kit = SourceTool.Get())
    {
        if (auto Found = Kit->Stats.find(FName("ClimbSpeed")); Found != Kit->Stats.end())
        {
            return Found->second;
        }
    }
    return DefaultClimbSpeed;
}

bool AZorvLadder::OverlapsCapsule(const FVector& Centre, float RadiusCm, float HalfHeightCm) const
{
    return ZorvWorkerFixtures::CapsuleOverlapsBox(ClimbVolume.Get(), Centre, RadiusCm, HalfHeightCm);
}

void AZorvLadder::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    ZorvWorkerFixtures::Add(this);
}

void AZorvLadder::EndPlay(EEndPlayReason Reason)
{
    ZorvWorkerFixtures::Remove(this);
    AZorvPlaceable::EndPlay(Reason);
}
