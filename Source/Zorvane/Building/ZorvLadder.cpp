#include "Zorvane/Building/ZorvLadder.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"


ZCLASS_IMPL(AZorvLadder)

AZorvLadder::AZorvLadder()
{
    BoxSizeCm = FVector(10.0, 50.0, 300.0);
    OwnMeshName = "SM_Ladder";
    Mesh->SetCollisionProfileName(FName("BlockAllDynamic"));
    // Workers climb through the rails rather than bump into them.
    Body->SetCollisionProfileName(FName("BlockAllDynamic"));
    Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    // The ladder stands on its root: the climbable volume wraps its 3 m from just below the
    // feet to just above the top rung, wide enough to step onto from either side.
    ClimbVolume = CreateDefaultSubobject<UBoxComponent>("ClimbVolume");
    ClimbVolume->SetupAttachment(Mesh.Get());
    ClimbVolume->SetAbsolute(false, false, true);
    ClimbVolume->SetBoxExtent(FVector(60, 40, 160));
    ClimbVolume->SetRelativeLocation(FVector(0, 0, 150));
    ClimbVolume->SetCollisionProfileName(FName("OverlapAllDynamic"));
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
