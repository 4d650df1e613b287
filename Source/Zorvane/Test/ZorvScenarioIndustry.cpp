// "industry": the powered machinery of a site beside its sell hopper. Three belt pieces run
// towards the hopper, a coal generator and an ore washer stand beside them. The belts stay
// unpowered until coal goes into the generator, then carry soil fed at the far end into the
// hopper for money; the washer turns iron ore into concentrate at its chute, and a mining bot
// put down by the generator digs on its own. The run ends by logging the generator's fuel.
//
// Everything is found again by walking the actors of its class whenever a step needs it, so the
// run keeps no pointers between ticks beyond the balance it started from.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvMiningBot.h"
#include "Zorvane/Processing/ZorvProcessor.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
/// The company balance when the machines went down, cents.
int64& BalanceAtStart()
{
    static int64 Cents = 0;
    return Cents;
}

template <typename T> T* FirstOf(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        if (!Actor->IsActorBeingDestroyed())
        {
            return Actor;
        }
    }
    return nullptr;
}

template <typename T> T* LastOf(UWorld* World)
{
    T* Last = nullptr;
    for (T* Actor : TActorRange<T>(World))
    {
        if (!Actor->IsActorBeingDestroyed())
        {
            Last = Actor;
        }
    }
    return Last;
}

/// Offers Litres of the resource to every actor of class T.
template <typename T> void FeedAll(UWorld* World, UZorvResourceDef* Resource, float Litres)
{
    if (!Resource)
    {
        return;
    }
    for (T* Actor : TActorRange<T>(World))
    {
        Actor->AddBulk(Resource, Litres, nullptr);
    }
}

int32 PoweredBelts(UWorld* World)
{
    int32 Count = 0;
    for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(World))
    {
        Count += Belt->bPowered ? 1 : 0;
    }
    return Count;
}

AZorvPlaceable* PlaceKit(FZorvScenarioContext& C, const char* ToolId, const FVector& Point, float YawDeg)
{
    return ZorvAutoTest::SpawnKit(C.World, C.Registry, FName(ToolId), Point, YawDeg);
}
} // namespace

namespace ZorvScenarios
{
void Industry(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvSellHopper* Hopper = FirstOf<AZorvSellHopper>(C.World);
    UZorvResourceDef* Coal = C.Registry ? C.Registry->FindResource("Coal") : nullptr;
    if (Runner.Step == 0)
    {
        if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !Hopper || !C.Registry || !C.GameState)
        {
            return;
        }
        const FVector H = Hopper->GetActorLocation();
        BalanceAtStart() = C.GameState->BalanceCents;
        // A line of three pieces running towards the hopper.
        for (double X : {700.0, 500.0, 300.0})
        {
            PlaceKit(C, "Conveyor", H + FVector(X, 0, 0), 180.f);
        }
        const bool bGenerator = PlaceKit(C, "Generator", H + FVector(500, 500, 0), 0.f) != nullptr;
        const bool bWasher = PlaceKit(C, "OreWasher", H + FVector(500, -700, 0), 0.f) != nullptr;
        Runner.Check(bGenerator && bWasher, "generator, washer and belts placed");
        Runner.NextStep();
        return;
    }
    if (!Hopper)
    {
        return;
    }
    const FVector H = Hopper->GetActorLocation();
    if (Runner.Step == 1)
    {
        if (Runner.AtTime(1.5f))
        {
            Runner.Check(PoweredBelts(C.World) == 0, "belts unpowered while generator has no fuel");
            FeedAll<AZorvGenerator>(C.World, Coal, 60.f);
        }
        if (Runner.AtTime(3.0f))
        {
            const int32 Powered = PoweredBelts(C.World);
            Runner.Check(Powered == 3, Str::Printf("coal-fuelled generator powers belts (%d/3)", Powered));
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 2)
    {
        AZorvConveyor* Far = nullptr;
        double FarDistance = -1.0;
        for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(C.World))
        {
            const double D = FVector::Dist(Belt->GetActorLocation(), H);
            if (D > FarDistance)
            {
                Far = Belt;
                FarDistance = D;
            }
        }
        if (Far && Runner.StepTime < 8.0f && std::fmod(Runner.StepTime, 0.6f) < Runner.LastDeltaSeconds)
        {
            Far->AddBulk(C.Registry->FindResource("Soil"), 15.f, nullptr);
        }
        if (Far && Runner.AtTime(4.0f))
        {
            C.Character->SetActorLocation(Far->GetActorLocation() + FVector(250, 350, 200), false, nullptr, ETeleportType::TeleportPhysics);
            AZorvAutoTest::LookAt(C.Character, H + FVector(200, 0, 80));
        }
        if (Runner.AtTime(6.0f))
        {
            Runner.Shot("belts");
        }
        if (Runner.PastTime(16.0f))
        {
            const int64 Gained = C.GameState->BalanceCents - BalanceAtStart();
            Runner.Check(Gained > 0, Str::Printf("belts carried soil into the hopper (+$%.2f)", double(Gained) / 100.0));
            FeedAll<AZorvProcessor>(C.World, C.Registry->FindResource("IronOre"), 40.f);
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 3)
    {
        if (!Runner.PastTime(8.0f))
        {
            return;
        }
        float Concentrate = 0.f;
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
        {
            if (Pile->Resource && Pile->Resource->ResourceId == FName("IronConc"))
            {
                Concentrate += Pile->Litres;
            }
        }
        const AZorvProcessor* Washer = LastOf<AZorvProcessor>(C.World);
        const int32 bPowered = Washer && Washer->bPowered ? 1 : 0;
        Runner.Check(Concentrate > 10.f, Str::Printf("ore washer produced %.0f L iron concentrate (powered=%d)", Concentrate, bPowered));
        const bool bBot = PlaceKit(C, "MiningBot", H + FVector(800, 800, 0), 0.f) != nullptr;
        Runner.Check(bBot, "mining bot placed next to the generator");
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 4)
    {
        if (Runner.AtTime(4.0f))
        {
            for (AZorvMiningBot* Bot : TActorRange<AZorvMiningBot>(C.World))
            {
                // Behind the bot on the side away from the generator, so the bot and the box it
                // digs ahead both show.
                const FVector At = Bot->GetActorLocation() - Bot->GetActorForwardVector() * 260.0 + Bot->GetActorRightVector() * 260.0;
                C.Character->SetActorLocation(At + FVector(0, 0, 200), false, nullptr, ETeleportType::TeleportPhysics);
                ZorvAutoTest::ShowViewModel(C.Character, false);
            }
        }
        // Looking at the bot and the ground it digs in front of itself, every tick while the
        // worker settles on the ground, the shovel out of the picture.
        if (Runner.PastTime(4.0f) && !Runner.PastTime(9.5f))
        {
            for (AZorvMiningBot* Bot : TActorRange<AZorvMiningBot>(C.World))
            {
                AZorvAutoTest::LookAt(C.Character, Bot->GetActorLocation() + Bot->GetActorForwardVector() * 80.0);
            }
        }
        if (Runner.AtTime(9.0f))
        {
            Runner.Shot("miner");
        }
        if (Runner.PastTime(12.0f))
        {
            const AZorvMiningBot* Bot = LastOf<AZorvMiningBot>(C.World);
            const float Mined = Bot ? Bot->LitresMined : 0.f;
            const FString Status = Bot ? Bot->StatusText : FString();
            Runner.Check(Mined > 50.f, Str::Printf("mining bot excavated %.0f L on its own (%s)", Mined, Status.c_str()));
            const AZorvGenerator* Generator = LastOf<AZorvGenerator>(C.World);
            UE_LOG(LogZorvane, Display, "AUTOTEST generator fuel left %.1f kWh", Generator ? double(Generator->FuelKWh) : 0.0);
            Runner.Finish();
        }
    }
}
} // namespace ZorvScenarios
