// The site's automatic haulers.
//   "bot"     the worker digs for ten seconds with the starter shovel (no sack: the spoil lies in
//             piles), sets a storage bin and a collector bot down beside the piles, steps back and
//             watches the bot carry them into the bin or to the sell hopper for fifty seconds.
//   "botcfg"  a collector bot and a bin beside a soil pile and a clay pile: the panel's commands
//             set the bot's filter to clay and step its radius, the panel is opened for a photo,
//             and after 28 s the bot has hauled clay and left the soil alone.
//   "drone"   a pit dug with a soil pile at its bottom, a delivery drone beside the pile and a bin
//             outside the pit: after 40 s the drone has flown the soil into the bin.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvDrone.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"

#include <cmath>

namespace
{
const FVector BotCfgPoint(-5000.0, 1200.0, 0.0);
const FVector DronePoint(-1000.0, -2200.0, 0.0);

// A kit's placeable set down on the ground straight below Point, from UpCm above it to DownCm
// below it, as a worker's placement would; "bot" puts it at the origin when the trace misses.
AZorvPlaceable* PlaceKit(FZorvScenarioContext& C, const char* ToolId, const FVector& Point, double UpCm, double DownCm, bool bOriginWhenMissed = false)
{
    ZorvAutoTest::FZorvKitGround Ground;
    Ground.AboveCm = UpCm;
    Ground.BelowCm = DownCm;
    Ground.bOriginWhenMissed = bOriginWhenMissed;
    return ZorvAutoTest::SpawnKit(C.World, C.Registry, FName(ToolId), Point, 0.f, Ground);
}

template <typename T> T* First(UWorld* World)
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

bool IsStorageBin(const AActor* Actor)
{
    return Actor->IsA(AZorvStorageBin::StaticClass());
}

struct FBinTotals
{
    int32 Bins = 0;
    float Litres = 0.f;
    TMap<FName, float> ByResource;
};

FBinTotals SumBins(UWorld* World)
{
    FBinTotals Totals;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        const IZorvBulkContainer* Bin = IsStorageBin(Actor) ? dynamic_cast<const IZorvBulkContainer*>(Actor) : nullptr;
        if (!Bin)
        {
            continue;
        }
        ++Totals.Bins;
        Totals.Litres += Bin->GetBulkLitres();
        if (const UZorvResourceDef* Held = Bin->GetBulkResource())
        {
            Totals.ByResource[Held->ResourceId] += Bin->GetBulkLitres();
        }
    }
    return Totals;
}

float PileLitres(UWorld* World, FName ResourceId)
{
    float Litres = 0.f;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        if (ResourceId.IsNone() || (Pile->Resource && Pile->Resource->ResourceId == ResourceId))
        {
            Litres += Pile->Litres;
        }
    }
    return Litres;
}

FString Where(const FVector& V)
{
    return Str::Printf("X=%3.3f Y=%3.3f Z=%3.3f", V.X, V.Y, V.Z);
}

void Spill(FZorvScenarioContext& C, const char* ResourceId, float Litres, const FVector& At)
{
    if (UZorvResourceDef* Resource = C.Registry->FindResource(FName(ResourceId)))
    {
        AZorvPileActor::SpawnOrTopUp(C.World, Resource, Litres, At);
    }
}
} // namespace

namespace ZorvScenarios
{
void Bot(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.f) || !C.IsTerrainReady())
        {
            return;
        }
        FHitResult Hit;
        C.World->LineTraceSingleByChannel(Hit, FVector(-2300, 1400, 3000), FVector(-2300, 1400, -3000), ECC_Visibility);
        Worker.SetActorLocation(Hit.ImpactPoint + FVector(0, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
        Worker.OnSlotKey(0);
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 1)
    {
        const FVector Here = Worker.GetActorLocation();
        AZorvAutoTest::LookAt(&Worker, Here + FVector(160, 120 * std::sin(1.5 * Runner.StepTime), -150));
        if (C.bFirstTickOfStep)
        {
            Worker.OnPrimaryStarted();
        }
        if (!Runner.After(10.f))
        {
            return;
        }
        Worker.OnPrimaryCompleted();
        const float Piles = PileLitres(C.World, FName());
        PlaceKit(C, "StorageBin", Here + FVector(-500, -300, 0), 2000.0, 2000.0, true);
        AZorvPlaceable* Bot = PlaceKit(C, "CollectorBot", Here + FVector(-300, 250, 0), 2000.0, 2000.0, true);
        // Off to the side of the bot's round (the piles here, the bin and the hopper behind),
        // watching it with the shovel out of the picture.
        Worker.SetActorLocation(Here + FVector(-250, 650, 150), false, nullptr, ETeleportType::TeleportPhysics);
        ZorvAutoTest::ShowViewModel(&Worker, false);
        Runner.Check(Piles > 20.f, Str::Printf("piles to collect: %.0f L", Piles));
        Runner.Check(Cast<AZorvCollectorBot>(Bot) != nullptr, "collector bot placed");
        Runner.NextStep();
        return;
    }
    if (Runner.Step != 2)
    {
        return;
    }
    const AZorvCollectorBot* Bot = First<AZorvCollectorBot>(C.World);
    if (Bot)
    {
        AZorvAutoTest::LookAt(&Worker, Bot->GetActorLocation());
    }
    if (Runner.AtTime(12.f))
    {
        Runner.Shot("bot_working");
    }
    if (Bot && (Runner.AtTime(5.f) || Runner.AtTime(20.f)))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST bot status: %s", Bot->StatusText.c_str());
    }
    if (!Runner.After(50.f))
    {
        return;
    }
    const float BinLitres = SumBins(C.World).Litres;
    const double Sales = C.GameState ? double(C.GameState->BalanceCents - 2000) : 0.0;
    UE_LOG(LogZorvane, Display, "AUTOTEST bot final status: %s, carrying %.1f L, bin %.1f L, hopper sales %.2f", Bot ? Bot->StatusText.c_str() : "none",
           Bot ? double(Bot->CarryLitres) : 0.0, double(BinLitres), Sales / 100.0);
    Runner.Check(BinLitres > 0.f || Sales > 0.0, Str::Printf("bot moved material into storage (%.0f L) / hopper ($%.2f)", BinLitres, Sales / 100.0));
    Runner.Shot("bot_end");
    Runner.Finish();
}

void BotCfg(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector B = BotCfgPoint;
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.f) || !C.IsTerrainReady() || !C.Registry)
        {
            return;
        }
        PlaceKit(C, "CollectorBot", B, 500.0, 500.0);
        PlaceKit(C, "StorageBin", B + FVector(-300, 0, 0), 500.0, 500.0);
        Spill(C, "Soil", 60.f, B + FVector(400, -250, 100));
        Spill(C, "Clay", 60.f, B + FVector(450, 300, 100));
        C.Character->SetActorLocation(B + FVector(-150, -250, 150), false, nullptr, ETeleportType::TeleportPhysics);
        AZorvAutoTest::LookAt(C.Character, B + FVector(0, 0, 40));
        Runner.NextStep();
        return;
    }
    if (Runner.Step != 1)
    {
        return;
    }
    AZorvCollectorBot* Bot = First<AZorvCollectorBot>(C.World);
    if (!Bot)
    {
        Runner.Check(false, "bot placed");
        Runner.Finish();
        return;
    }
    if (Runner.AtTime(1.f))
    {
        for (int32 Tries = 0; Tries < 40 && !(Bot->FilterResource && Bot->FilterResource->ResourceId == FName("Clay")); ++Tries)
        {
            Bot->HandleConfig(2, C.Character);
        }
        Runner.Check(Bot->FilterResource && Bot->FilterResource->ResourceId == FName("Clay"), "bot filter set to Clay");
        const float Before = Bot->WorkRadiusCm;
        Bot->HandleConfig(0, C.Character);
        const float After = Bot->WorkRadiusCm;
        Runner.Check(After < Before, Str::Printf("radius setting shrinks the work area (%.0f -> %.0f m)", Before / 100.f, After / 100.f));
        Bot->HandleConfig(1, C.Character);
        C.Controller->OpenBotPanel(Bot);
    }
    if (Runner.AtTime(2.5f))
    {
        Runner.Shot("panel");
    }
    if (Runner.AtTime(3.f))
    {
        C.Controller->RestoreGameInput();
    }
    if (!Runner.AtTime(28.f))
    {
        return;
    }
    const FBinTotals Bins = SumBins(C.World);
    const float ClayInBins = Bins.ByResource.count(FName("Clay")) ? Bins.ByResource.at(FName("Clay")) : 0.f;
    const float SoilInBins = Bins.ByResource.count(FName("Soil")) ? Bins.ByResource.at(FName("Soil")) : 0.f;
    const float SoilLeft = PileLitres(C.World, FName("Soil"));
    const float ClayMoved = 60.f - PileLitres(C.World, FName("Clay"));
    UE_LOG(LogZorvane, Display, "AUTOTEST botcfg: clay moved %.0f L (bin %.0f), bin soil %.0f L, soil pile left %.0f L, carrying %.0f %s, status '%s'",
           double(ClayMoved), double(ClayInBins), double(SoilInBins), double(SoilLeft), double(Bot->CarryLitres),
           Bot->CarryResource ? Bot->CarryResource->ResourceId.ToString().c_str() : "-", Bot->StatusText.c_str());
    Runner.Check(ClayMoved > 20.f && SoilInBins <= 0.f && SoilLeft > 55.f, "filtered bot hauled only clay and left the soil");
    Runner.Finish();
}

void Drone(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector D = DronePoint;
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.f) || !C.IsTerrainReady() || !C.Registry)
        {
            return;
        }
        const FTransform ToWorld = C.Terrain->GetRootComponent() ? C.Terrain->GetRootComponent()->GetComponentTransform() : FTransform();
        for (int32 I = 0; I <= 5; ++I)
        {
            FZorvOp Op;
            Op.Mode = EZorvOpMode::Subtract;
            Op.Center = ToWorld.InverseTransformPosition(D + FVector(0, 0, -60.0 * I));
            Op.Radius = 260.f;
            Op.Strength = 999.f;
            Op.Power = 999.f;
            Op.Tier = 9;
            Op.ToolClass = 5;
            C.Terrain->ApplyOpAuthority(Op);
        }
        Runner.NextStep();
        return;
    }
    if (Runner.Step != 1)
    {
        return;
    }
    if (Runner.AtTime(1.f))
    {
        Spill(C, "Soil", 100.f, D + FVector(80, 0, -200));
        PlaceKit(C, "DeliveryDrone", D + FVector(-60, 0, -200), 500.0, 800.0);
        PlaceKit(C, "StorageBin", D + FVector(0, 900, 0), 500.0, 800.0);
        if (UCharacterMovementComponent* Move = C.Character->GetCharacterMovement())
        {
            Move->GravityScale = 0.f;
        }
        C.Character->SetActorLocation(D + FVector(-900, 300, 500), false, nullptr, ETeleportType::TeleportPhysics);
        AZorvAutoTest::LookAt(C.Character, D + FVector(0, 400, 0));
    }
    if (Runner.AtTime(5.f))
    {
        for (AZorvDrone* Drone : TActorRange<AZorvDrone>(C.World))
        {
            for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
            {
                const FVector P = Pile->GetActorLocation();
                UE_LOG(LogZorvane, Display, "AUTOTEST drone debug: pile %.0f L at %s, home %s, dist2D %.0f, radius %.0f, drone at %s, status '%s'",
                       double(Pile->Litres), Where(P).c_str(), Where(Drone->HomeLocation).c_str(),
                       std::hypot(P.X - Drone->HomeLocation.X, P.Y - Drone->HomeLocation.Y), double(Drone->WorkRadiusCm),
                       Where(Drone->GetActorLocation()).c_str(), Drone->StatusText.c_str());
            }
        }
    }
    if (Runner.AtTime(9.f))
    {
        Runner.Shot("flying");
    }
    if (!Runner.AtTime(40.f))
    {
        return;
    }
    for (AActor* Actor : TActorRange<AActor>(C.World))
    {
        if (const IZorvBulkContainer* Bin = IsStorageBin(Actor) ? dynamic_cast<const IZorvBulkContainer*>(Actor) : nullptr)
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST drone bin at %s holds %.0f", Where(Actor->GetActorLocation()).c_str(), double(Bin->GetBulkLitres()));
        }
    }
    FString LastStatus;
    for (AZorvDrone* Drone : TActorRange<AZorvDrone>(C.World))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST drone at %s home %s", Where(Drone->GetActorLocation()).c_str(), Where(Drone->HomeLocation).c_str());
        LastStatus = Drone->StatusText;
    }
    const FBinTotals Bins = SumBins(C.World);
    UE_LOG(LogZorvane, Display, "AUTOTEST drone: bin holds %.0f L (%d bins), piles %.0f L, balance %.2f, drone '%s'", double(Bins.Litres), Bins.Bins,
           double(PileLitres(C.World, FName())), C.GameState ? double(C.GameState->BalanceCents) / 100.0 : 0.0, LastStatus.c_str());
    Runner.Check(Bins.Litres > 50.f, Str::Printf("drone flew soil out of the pit into the bin (%.0f L)", double(Bins.Litres)));
    Runner.Finish();
}
} // namespace ZorvScenarios
