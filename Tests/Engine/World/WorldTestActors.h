/*
 * Declares the observable actor, component and subsystem that the world tests put into play. They
 * report in two ways: journal lines show the order of events across objects, while public fields
 * hold the counts and last values of one object.
 */
#pragma once
// Actors and components that write what happens to them into a shared journal.

#include "Engine/World/Actor.h"
#include "Engine/World/WorldSubsystem.h"

namespace WorldTestJournal
{
/// What happened, in order ("Tick:PrePhysics:A", "BeginPlay:A").
TArray<FString>& Journal();
} // namespace WorldTestJournal

class UWorldTestComponent : public UActorComponent
{
    ZCLASS(UWorldTestComponent, UActorComponent, Engine)
public:
    UWorldTestComponent();
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
};

class AWorldTestActor : public AActor
{
    ZCLASS(AWorldTestActor, AActor, Engine)
public:
    AWorldTestActor();
    static void DeclareProperties(TPropertyBuilder<AWorldTestActor>& P);

    FString Label = "Unset";
    // Counts calls to Tick, so it stays at 0 while the actor is paused or its tick is disabled.
    int32 Ticks = 0;
    int32 TimerCalls = 0;
    // Label as it was when OnConstruction ran; it shows whether the label was set before
    // construction.
    FString SeenAtConstruction;
    // Meaningful only once bEnded is true, since the initial value is also a real reason.
    EEndPlayReason LastEndPlay = EEndPlayReason::Destroyed;
    bool bEnded = false;
    TObjectPtr<UWorldTestComponent> Part;

    void OnConstruction(const FTransform& Transform) override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;
    void OnTimer() { ++TimerCalls; }
};

class UWorldTestTickingSubsystem : public UTickableWorldSubsystem
{
    ZCLASS(UWorldTestTickingSubsystem, UTickableWorldSubsystem, Engine)
public:
    int32 Ticks = 0;
    bool bBegunPlay = false;
    void Tick(float DeltaTime) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
