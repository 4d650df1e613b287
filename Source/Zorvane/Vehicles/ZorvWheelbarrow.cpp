#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvWheelbarrow)

AZorvWheelbarrow::AZorvWheelbarrow() = default;

AZorvWheelbarrow* AZorvWheelbarrow::FindPushedBy(const AActor* Character)
{
    for (IZorvPushable* Barrow : ZorvWorkerFixtures::All<IZorvPushable>(Character ? Character->GetWorld() : nullptr))
    {
        if (Barrow->IsPushedBy(Character))
        {
            return dynamic_cast<AZorvWheelbarrow*>(Barrow);
        }
    }
    return nullptr;
}

bool AZorvWheelbarrow::IsPushedBy(const AActor*) const { return false; }

void AZorvWheelbarrow::BeginPlay()
{
    AActor::BeginPlay();
    ZorvWorkerFixtures::Add(this);
}

void AZorvWheelbarrow::EndPlay(EEndPlayReason Reason)
{
    ZorvWorkerFixtures::Remove(this);
    AActor::EndPlay(Reason);
}
