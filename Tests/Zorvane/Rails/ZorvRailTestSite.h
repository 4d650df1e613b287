#pragma once
// A small site for the rail and cart tests: a world without terrain, ground from a slab (flat,
// or tilted to a slope), straight rails between two points, carts put on them, and a worker
// with a hotbar who hears messages.

#include "../Core/ZorvTestGroundSlab.h"
#include "../Core/ZorvTestSite.h"
#include "ZorvStraightLine.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"

#include <algorithm>
#include <cmath>

/// A worker with a hotbar who only listens.
class FRailTestWorker : public IZorvWorker
{
public:
    UZorvInventoryComponent* Hotbar = NewObject<UZorvInventoryComponent>();
    ~FRailTestWorker() override { Hotbar->MarkAsGarbage(); }
    UZorvInventoryComponent* GetHotbar() const override { return Hotbar; }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }
    TArray<FString> Lines;
};

struct FRailSite : FZorvTestSite
{
    /// Ground rising by RisePerMetre cm a metre along +X through the origin (0: flat at z 0),
    /// or none at all.
    explicit FRailSite(double RisePerMetre = 0.0, bool bGround = true) : FZorvTestSite(NM_Standalone)
    {
        if (bGround)
        {
            const double Pitch = std::atan(RisePerMetre / 100.0) * 180.0 / UE_DOUBLE_PI;
            const FRotator Tilt(Pitch, 0.0, 0.0);
            // The slab's top passes through the origin.
            const FVector Centre = -Tilt.RotateVector(FVector(0, 0, AZorvTestGroundSlab::HalfThicknessCm));
            World->SpawnActor<AZorvTestGroundSlab>(nullptr, Centre, Tilt);
        }
        World->BeginPlay();
    }

    /// A straight rail from A to B with a knot at least every 2 m, as the planner lays them.
    AZorvRail* Rail(const FVector& A, const FVector& B)
    {
        return LayStraightLine<AZorvRail>(World, A, B);
    }

    /// A cart put down on Rail at DistanceCm (it finds the rail under it itself).
    AZorvMineCart* Cart(AZorvRail* OnRail, float DistanceCm)
    {
        const FVector At = OnRail->GetTrackSurfaceAtDistance(DistanceCm);
        return World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(OnRail->GetDirectionAtDistance(DistanceCm).Rotation(), At));
    }

    void Step(double Seconds, double Dt = 1.0 / 60.0)
    {
        for (double T = 0.0; T < Seconds - 1e-9; T += Dt)
        {
            World->Tick(LEVELTICK_All, float(Dt));
        }
    }
};
