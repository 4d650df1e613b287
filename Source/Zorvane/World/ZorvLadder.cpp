#include "Zorvane/World/ZorvLadder.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"

ZCLASS_IMPL(AZorvLadder)

AZorvLadder::AZorvLadder()
{
    ClimbVolume = CreateDefaultSubobject<UBoxComponent>("ClimbVolume");
    ClimbVolume->SetBoxExtent(FVector(30, 30, 200));
    ClimbVolume->SetRelativeLocation(FVector(0, 0, 200));
    ClimbVolume->SetCollisionProfileName(FName("Trigger"));
    RootComponent = ClimbVolume;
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
