#pragma once
// The flat test slab (its top at z = 0) the vehicle and wheelbarrow tests drive on, with sand,
// clay and soil in the site's content. The world's play begins when the test says so, so a test
// can put its actors down first.

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"

struct FZorvVehicleTestSite
{
    static constexpr float Frame = 1.f / 60.f;

    FZorvTestSite Site;
    UZorvResourceDef* Sand = nullptr;
    UZorvResourceDef* Clay = nullptr;
    UZorvResourceDef* Soil = nullptr;

    FZorvVehicleTestSite()
    {
        Sand = Site.AddResource("Sand");
        Clay = Site.AddResource("Clay");
        Soil = Site.AddResource("Soil");
        Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
    }
    template <typename T> T* Spawn(const FVector& At) { return Site.World->SpawnActor<T>(nullptr, At, FRotator()); }
    void Tick(float Seconds)
    {
        for (float T = 0.f; T < Seconds - 1e-4f; T += Frame)
        {
            Site.World->Tick(LEVELTICK_All, Frame);
        }
    }
    float PileLitres() const
    {
        float Sum = 0.f;
        for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(Site.World))
        {
            Sum += Pile->Litres;
        }
        return Sum;
    }
};
