#pragma once
// A small shaft for the hoist and stage tests: the site's game state and content (Sand, Clay),
// a slab of ground round the collar at height 0 (where the winch and the crew stand) and the
// shaft's floor, a slab whose top lies FloorDepthCm below the collar.

#include "../Core/ZorvTestSite.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"

class AZorvHaulageTestSlab : public AActor
{
    ZCLASS(AZorvHaulageTestSlab, AActor, Zorvane)
public:
    AZorvHaulageTestSlab()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Slab");
        Box->SetCollisionProfileName(FName("BlockAll"));
        RootComponent = Box;
    }
    TObjectPtr<UBoxComponent> Box;
};

struct FZorvHaulageTestSite : FZorvTestSite
{
    UZorvResourceDef* Sand = nullptr;
    UZorvResourceDef* Clay = nullptr;
    AZorvHaulageTestSlab* ShaftFloor = nullptr;

    explicit FZorvHaulageTestSite(double FloorDepthCm = 1000.0)
    {
        Sand = AddResource(FName("Sand"));
        Clay = AddResource(FName("Clay"));
        World->BeginPlay();
        // The collar ground stops short of the shaft; the floor lies under the shaft only.
        Slab(FVector(-700, 0, -10), FVector(350, 400, 10));
        ShaftFloor = Slab(FVector(0, 0, -FloorDepthCm - 10.0), FVector(150, 150, 10));
        Run(0.05f);
    }

    AZorvHaulageTestSlab* Slab(const FVector& Centre, const FVector& HalfExtent)
    {
        AZorvHaulageTestSlab* S = World->SpawnActor<AZorvHaulageTestSlab>(Centre, FRotator());
        S->Box->SetBoxExtent(HalfExtent);
        return S;
    }

    AZorvCharacter* Worker(const FVector& At)
    {
        AZorvCharacter* W = World->SpawnActor<AZorvCharacter>(At, FRotator());
        return W;
    }

    /// Ticks the world for Seconds in Step steps, calling Each before every step.
    template <typename F> void Run(float Seconds, float Step, F&& Each)
    {
        const int32 Steps = int32(Seconds / Step + 0.5f);
        for (int32 I = 0; I < Steps; ++I)
        {
            Each();
            World->Tick(LEVELTICK_All, Step);
        }
    }
    void Run(float Seconds, float Step = 0.05f)
    {
        Run(Seconds, Step, [] {});
    }

    static FString LastMessage(const AZorvCharacter* W) { return W->Messages.empty() ? FString() : W->Messages.back().Text.ToString(); }
};
