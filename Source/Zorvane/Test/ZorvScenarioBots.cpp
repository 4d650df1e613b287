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

#include <algorithm>
#include <cmath>

namespace
{
// Both points have Z=0 only as a base height. PlaceKit traces for the real ground around them,
// while spills, the pit and the worker are set by plain offsets from the point.
const FVector BotCfgPoint(-5000.0, 1200.0, 0.0);
const FVector DronePoint(-1000.0, -2200.0, 0.0);

// A kit's placeable set down on the ground straight below Point, from UpCm above it to DownCm
// below it, as a worker's placement would; "bot" puts it at the origin when the trace misses.
AZorvPlaceable* PlaceKit(FZorvScenarioContext& C, const char* ToolId, const FVector& Point, double UpCm, double DownCm, bool bOriginWhenMissed = false)
{
    // The trace window is relative to Point, not to the terrain. With Point at Z=-200, UpCm 500
    // and DownCm 800 it runs from Z=300 down to Z=-1000, so ground outside that span counts as
    // missed.
    ZorvAutoTest::FZorvKitGround Ground;
    Ground.AboveCm = UpCm;
    Ground.BelowCm = DownCm;
    Ground.bOriginWhenMissed = bOriginWhenMissed;
    return ZorvAutoTest::SpawnKit(C.World, C.Registry, FName(ToolId), Point, 0.f, Ground);
}

// Looked up afresh on each tick, so no actor pointer is kept between calls of a body. Returns
// nullptr when there is none, and callers must test for that.
template <typename T> T* First(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        // An actor already on its way out can still turn up in the range; skipping it keeps the
        // caller from watching a dying hauler.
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

// A bin without a resource still counts in Bins but adds no key to ByResource, so readers must
// test for the key before asking for its value.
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
        // The class test comes first so that other bulk containers are left out of the totals. The
        // cast has to be dynamic because AActor itself knows nothing of the bulk interface.
        const IZorvBulkContainer* Bin = IsStorageBin(Actor) ? dynamic_cast<const IZorvBulkContainer*>(Actor) : nullptr;
        if (!Bin)
        {
            continue;
        }
        ++Totals.Bins;
        Totals.Litres += Bin->GetBulkLitres();
        if (const UZorvResourceDef* Held = Bin->GetBulkResource())
        {
            // A resource seen for the first time starts at zero here, so two clay bins of 15 L and
            // 20 L add up to one entry of 35 L.
            Totals.ByResource[Held->ResourceId] += Bin->GetBulkLitres();
        }
    }
    return Totals;
}

// A None id sums every pile, even one without a resource; with a real id, a pile that has no
// resource is passed over.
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

// What one hauler did, watched tick by tick: the most it carried, the fastest it loaded and
// poured (litres a second over one tick), the litres it poured out, how fast it went over the
// ground and how high it flew.
struct FHaulWatch
{
    // False until the first sample. Without it, the first tick would be compared with a zero carry
    // and the world origin and record an absurd speed.
    bool bStarted = false;
    float LastCarry = 0.f;
    FVector LastAt = FVector::ZeroVector;
    float MostCarried = 0.f;
    float FastestLoad = 0.f;
    float FastestPour = 0.f;
    float Poured = 0.f;
    double FastestFlat = 0.0;
    double HighestZ = -1e30;

    // Must be called once per tick with that tick's delta, since every rate comes from the
    // difference to the previous call. A skipped tick would put two ticks of change over one
    // tick's time.
    void Watch(const AZorvCollectorBot& Bot, float DeltaSeconds)
    {
        const FVector At = Bot.GetActorLocation();
        if (bStarted && DeltaSeconds > 0.f)
        {
            // The sign tells loading from pouring. Going from 10.0 L to 10.4 L in 0.02 s is a load
            // at 20 L/s; going from 10.4 L to 9.6 L in the same time is a pour at 40 L/s and adds
            // 0.8 L to Poured.
            const float Change = Bot.CarryLitres - LastCarry;
            FastestLoad = std::max(FastestLoad, Change / DeltaSeconds);
            FastestPour = std::max(FastestPour, -Change / DeltaSeconds);
            Poured += std::max(-Change, 0.f);
            // Height is left out, so climbing or descending doesn't raise the ground speed.
            FastestFlat = std::max(FastestFlat, std::hypot(At.X - LastAt.X, At.Y - LastAt.Y) / DeltaSeconds);
        }
        // The baseline moves on even when the delta was zero and no rate was taken, so the next
        // rate covers only its own tick.
        bStarted = true;
        LastCarry = Bot.CarryLitres;
        LastAt = At;
        MostCarried = std::max(MostCarried, Bot.CarryLitres);
        HighestZ = std::max(HighestZ, At.Z);
    }

    FString Describe() const
    {
        return Str::Printf("carried at most %.1f L, loaded at up to %.1f L/s, poured %.1f L at up to %.1f L/s, up to %.0f cm/s over the ground, highest at Z=%.0f",
                           MostCarried, FastestLoad, Poured, FastestPour, FastestFlat, HighestZ);
    }
};

// A body runs for one tick and returns, so what it gathers must live outside it. Bot and Drone
// share these two values, and each resets both just before its watch begins.
FHaulWatch GWatch;
float GPilesAtStart = 0.f;

void Spill(FZorvScenarioContext& C, const char* ResourceId, float Litres, const FVector& At)
{
    // An id the registry doesn't know spills nothing and reports nothing; the failure then shows
    // only in the litre checks later on.
    if (UZorvResourceDef* Resource = C.Registry->FindResource(FName(ResourceId)))
    {
        AZorvPileActor::SpawnOrTopUp(C.World, Resource, Litres, At);
    }
}
} // namespace

namespace ZorvScenarios
{
// Step 0 puts the worker on the ground, step 1 digs and places the kits, step 2 watches and
// judges. After NextStep the body returns at once, so each step starts on a tick of its own.
void Bot(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (Runner.Step == 0)
    {
        // The trace below needs terrain to hit, so the elapsed time alone isn't enough to go on.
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
        // The aim sways 120 cm to either side about once every 4.2 s (2 pi / 1.5), so ten seconds
        // of digging are spread over a strip instead of one hole. It is set before the button goes
        // down so the first bite already lands there.
        AZorvAutoTest::LookAt(&Worker, Here + FVector(160, 120 * std::sin(1.5 * Runner.StepTime), -150));
        if (C.bFirstTickOfStep)
        {
            // Pressed once and held for the whole step; the matching release comes after the ten
            // seconds.
            Worker.OnPrimaryStarted();
        }
        if (!Runner.After(10.f))
        {
            return;
        }
        // Digging must end before the piles are summed. Spoil added later would be missing from
        // GPilesAtStart and make the litres taken by the bot come out too low.
        Worker.OnPrimaryCompleted();
        // Summed before the bot exists, so nothing has been hauled away yet.
        const float Piles = PileLitres(C.World, FName());
        PlaceKit(C, "StorageBin", Here + FVector(-500, -300, 0), 2000.0, 2000.0, true);
        AZorvPlaceable* Bot = PlaceKit(C, "CollectorBot", Here + FVector(-300, 250, 0), 2000.0, 2000.0, true);
        // Off to the side of the bot's round (the piles here, the bin and the hopper behind),
        // watching it with the shovel out of the picture.
        Worker.SetActorLocation(Here + FVector(-250, 650, 150), false, nullptr, ETeleportType::TeleportPhysics);
        ZorvAutoTest::ShowViewModel(&Worker, false);
        Runner.Check(Piles > 20.f, Str::Printf("piles to collect: %.0f L", Piles));
        // Also fails when no kit was spawned at all. The run goes on regardless, and the checks at
        // the end fail as well because the watch stays empty.
        Runner.Check(Cast<AZorvCollectorBot>(Bot) != nullptr, "collector bot placed");
        GWatch = FHaulWatch();
        GPilesAtStart = Piles;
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
        // Sampled on every tick of the step, including the last, before any of the early returns
        // below.
        GWatch.Watch(*Bot, Runner.LastDeltaSeconds);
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
    // Sales are what the balance holds above 2000 cents: a balance of 2650 gives 650 cents, logged
    // as 6.50.
    const double Sales = C.GameState ? double(C.GameState->BalanceCents - 2000) : 0.0;
    UE_LOG(LogZorvane, Display, "AUTOTEST bot final status: %s, carrying %.1f L, bin %.1f L, hopper sales %.2f", Bot ? Bot->StatusText.c_str() : "none",
           Bot ? double(Bot->CarryLitres) : 0.0, double(BinLitres), Sales / 100.0);
    // Either destination is enough, because the bot may choose the bin or the hopper.
    Runner.Check(BinLitres > 0.f || Sales > 0.0, Str::Printf("bot moved material into storage (%.0f L) / hopper ($%.2f)", BinLitres, Sales / 100.0));
    // A Mk1 bot (no upgrades on a fresh site) carries 40 L, loads 20 L a second, pours at
    // twice that and drives at 170 cm/s; what it took from the piles is what it poured out
    // plus what it still carries.
    UE_LOG(LogZorvane, Display, "AUTOTEST bot watch: %s; piles %.1f L at the start, %.1f L now", GWatch.Describe().c_str(), double(GPilesAtStart),
           double(PileLitres(C.World, FName())));
    const float Carrying = Bot ? Bot->CarryLitres : 0.f;
    const float Taken = GPilesAtStart - PileLitres(C.World, FName());
    // The lower bound proves that a load was really full, and the upper one leaves only a hair for
    // float rounding.
    Runner.Check(GWatch.MostCarried > 39.5f && GWatch.MostCarried <= 40.01f,
                 Str::Printf("bot filled up to its 40 L and no further (at most %.1f L aboard)", GWatch.MostCarried));
    // The peaks are compared, not the averages, because the last tick of a load or pour may move
    // only a remainder.
    Runner.Check(std::abs(GWatch.FastestLoad - 20.f) < 0.2f && std::abs(GWatch.FastestPour - 40.f) < 0.4f,
                 Str::Printf("bot loaded at 20 L/s and poured at 40 L/s (%.1f and %.1f)", GWatch.FastestLoad, GWatch.FastestPour));
    // Five loads of 40 L make the 200 L. The balance must close: 230 L gone from the piles fits
    // 200 L poured and 30 L aboard. The bin may hold less than was poured, since the rest can have
    // gone to the hopper, but never more.
    Runner.Check(GWatch.Poured >= 200.f && std::abs(Taken - (GWatch.Poured + Carrying)) < 1.f && BinLitres <= GWatch.Poured + 0.5f,
                 Str::Printf("bot hauled at least five full loads, every litre it took poured out or aboard (%.1f L taken, %.1f L poured, %.1f L aboard, %.1f L in the bin)",
                             Taken, GWatch.Poured, Carrying, BinLitres));
    Runner.Check(GWatch.FastestFlat > 150.0 && GWatch.FastestFlat < 172.0,
                 Str::Printf("bot drove at its 170 cm/s and no faster (%.0f cm/s at most)", GWatch.FastestFlat));
    Runner.Shot("bot_end");
    Runner.Finish();
}

// Step 0 sets the scene and step 1 does everything else by the clock: commands at 1 s, the photo
// at 2.5 s, the panel closed at 3 s and the verdict at 28 s.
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
        // The soil lies nearer to the bot than the clay, about 472 cm against 541 cm, so a bot
        // that goes by distance alone would not pass the final check.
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
    // Without a bot there is nothing to configure, so the run ends here with a failed check
    // instead of waiting out the clock.
    if (!Bot)
    {
        Runner.Check(false, "bot placed");
        Runner.Finish();
        return;
    }
    if (Runner.AtTime(1.f))
    {
        // Command 2 moves the filter on by one choice, and a null filter counts as not yet clay.
        // The limit of 40 keeps the loop from running forever if clay never comes up.
        for (int32 Tries = 0; Tries < 40 && !(Bot->FilterResource && Bot->FilterResource->ResourceId == FName("Clay")); ++Tries)
        {
            Bot->HandleConfig(2, C.Character);
        }
        Runner.Check(Bot->FilterResource && Bot->FilterResource->ResourceId == FName("Clay"), "bot filter set to Clay");
        const float Before = Bot->WorkRadiusCm;
        Bot->HandleConfig(0, C.Character);
        // Read before command 1 is sent, so the check judges the effect of command 0 alone.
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
    // The key is tested first because asking for a missing one is an error; a resource that no bin
    // holds counts as zero.
    const float ClayInBins = Bins.ByResource.count(FName("Clay")) ? Bins.ByResource.at(FName("Clay")) : 0.f;
    const float SoilInBins = Bins.ByResource.count(FName("Soil")) ? Bins.ByResource.at(FName("Soil")) : 0.f;
    const float SoilLeft = PileLitres(C.World, FName("Soil"));
    // Counted against the 60 L spilled at the start, so clay still aboard the bot counts as moved:
    // 15 L left in the pile means 45 L moved.
    const float ClayMoved = 60.f - PileLitres(C.World, FName("Clay"));
    UE_LOG(LogZorvane, Display, "AUTOTEST botcfg: clay moved %.0f L (bin %.0f), bin soil %.0f L, soil pile left %.0f L, carrying %.0f %s, status '%s'",
           double(ClayMoved), double(ClayInBins), double(SoilInBins), double(SoilLeft), double(Bot->CarryLitres),
           Bot->CarryResource ? Bot->CarryResource->ResourceId.ToString().c_str() : "-", Bot->StatusText.c_str());
    // The soil pile may lose a few litres and still pass, but not a drop of soil may be in a bin.
    Runner.Check(ClayMoved > 20.f && SoilInBins <= 0.f && SoilLeft > 55.f, "filtered bot hauled only clay and left the soil");
    Runner.Finish();
}

// Step 0 only digs the pit. The pile, drone and bin follow one second into step 1, and the same
// step then watches the flight and judges it at 40 s.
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
        // Terrain edits take their centre in the terrain's own space, so the world point has to be
        // converted; without a root component the two spaces are treated as one.
        const FTransform ToWorld = C.Terrain->GetRootComponent() ? C.Terrain->GetRootComponent()->GetComponentTransform() : FTransform();
        // Six spheres of 260 cm radius, each 60 cm below the last, overlap into one shaft. The
        // lowest centre is at 300 cm, so the pit reaches about 560 cm below DronePoint.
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
        // The trace for the drone starts 300 cm above DronePoint, so the pit must already be open
        // by now; uncut ground would catch it and leave the drone up on the surface.
        PlaceKit(C, "DeliveryDrone", D + FVector(-60, 0, -200), 500.0, 800.0);
        PlaceKit(C, "StorageBin", D + FVector(0, 900, 0), 500.0, 800.0);
        if (UCharacterMovementComponent* Move = C.Character->GetCharacterMovement())
        {
            // The camera spot hangs in the air above the pit, and with gravity on the worker would
            // fall out of the view.
            Move->GravityScale = 0.f;
        }
        C.Character->SetActorLocation(D + FVector(-900, 300, 500), false, nullptr, ETeleportType::TeleportPhysics);
        AZorvAutoTest::LookAt(C.Character, D + FVector(0, 400, 0));
        GWatch = FHaulWatch();
        // Taken after the spill, so the 100 L are part of the starting amount.
        GPilesAtStart = PileLitres(C.World, FName());
    }
    // Held back until after the first second, when the drone is placed and the watch reset. A
    // drone can be passed to Watch as a collector bot, so one watch serves both scenarios.
    if (const AZorvDrone* Watched = First<AZorvDrone>(C.World); Watched && Runner.StepTime > 1.f)
    {
        GWatch.Watch(*Watched, Runner.LastDeltaSeconds);
    }
    if (Runner.AtTime(5.f))
    {
        // Logs each drone against each pile, with the flat distance from the drone's home next to
        // its work radius, so the log shows whether a pile was in reach.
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
    // A drone without upgrades carries 60 L and flies at 520 cm/s, 450 cm over the higher end
    // of its leg (the bin's rim stands above the pit); the 100 L pile goes in two loads.
    UE_LOG(LogZorvane, Display, "AUTOTEST drone watch: %s; piles %.1f L at the start", GWatch.Describe().c_str(), double(GPilesAtStart));
    const AZorvDrone* Flyer = First<AZorvDrone>(C.World);
    const AActor* Bin = nullptr;
    for (AActor* Actor : TActorRange<AActor>(C.World))
    {
        // Keeps the first bin found: once Bin is set, the condition fails and the old value is
        // assigned again.
        Bin = (!Bin && IsStorageBin(Actor)) ? Actor : Bin;
    }
    // With home at Z=-540 and the bin at Z=0, the higher end is the bin and cruise is Z=450.
    // Measured from the home alone it would be Z=-90, below the rim.
    const double Cruise = Flyer && Bin ? std::max(Flyer->HomeLocation.Z, Bin->GetActorLocation().Z) + 450.0 : 0.0;
    Runner.Check(GWatch.MostCarried > 59.5f && GWatch.MostCarried <= 60.01f,
                 Str::Printf("drone filled up to its 60 L and no further (at most %.1f L aboard)", GWatch.MostCarried));
    // Stricter than the bot's check: the bin must hold just what was poured, so no litre may have
    // gone elsewhere, and less than 1 L may be left lying in piles.
    Runner.Check(Bins.Litres > 99.f && PileLitres(C.World, FName()) < 1.f && std::abs(Bins.Litres - GWatch.Poured) < 0.5f,
                 Str::Printf("drone flew the whole 100 L pile into the bin (%.1f L in the bin, %.1f L poured)", double(Bins.Litres), GWatch.Poured));
    // The top height may stay up to 31 cm under cruise but rise no more than 1 cm above it, so
    // overshooting fails sooner than falling short.
    Runner.Check(GWatch.FastestFlat > 500.0 && GWatch.FastestFlat < 522.0 && GWatch.HighestZ > Cruise - 31.0 && GWatch.HighestZ < Cruise + 1.0,
                 Str::Printf("drone flew at its 520 cm/s (%.0f at most) at cruise height (top Z=%.0f, cruise Z=%.0f)", GWatch.FastestFlat, GWatch.HighestZ, Cruise));
    Runner.Finish();
}
} // namespace ZorvScenarios
