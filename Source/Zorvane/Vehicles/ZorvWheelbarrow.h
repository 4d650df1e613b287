#pragma once
// AZorvWheelbarrow: the barrow a worker pushes and fills. Until the haulage machines arrive no
// barrow exists, so no worker pushes one. Game thread only.

#include "Engine/World/Actor.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"


class AZorvWheelbarrow : public AActor, public IZorvPushable
{
    ZCLASS(AZorvWheelbarrow, AActor, Zorvane)
public:
    AZorvWheelbarrow();
    /// The barrow the character pushes, or null ("not pushing a barrow").
    static AZorvWheelbarrow* FindPushedBy(const AActor* Character);
    /// Nobody pushes a barrow until pushing arrives.
    bool IsPushedBy(const AActor* Worker) const override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
};
