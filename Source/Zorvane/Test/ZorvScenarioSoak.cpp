// "soakhost" / "soakclient": a crew at work for a long time ("ZorvSoakSeconds=", 120 unless
// given). The host sets up a fuelled generator, a belt it keeps fed, a collector bot by the
// belt's end and a dumper, then runs one-minute rounds (each begins with the last round's piles
// hauled off, as players sell their spoil): every worker digs for 15 s at one of four spots of
// its own, the host blasts a stick of dynamite away from the crew and drives the dumper round
// for 15 s. The host autosaves every "ZorvSoakAutosave=" seconds (120 unless given) and logs its
// resident memory and the heap it holds every 10 s ("SOAK host t=... rss=... KB heap=... KB").
// At the end it posts "SOAKSTOP", lets the ground settle, then posts its ground hash
// ("GROUNDHASH %08x %u": hash and terrain sequence) and its belts' fingerprint ("BELTHASH");
// each client, once its ground has reached that sequence, checks its own hash and fingerprint
// against the host's. A client given "ZorvSoakLeaveAfter=" leaves after that many seconds (the
// runner starts it again to rejoin).

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
constexpr float RoundSeconds = 60.f;
constexpr float DigSeconds = 15.f;
constexpr float BlastAt = 20.f;
constexpr float DriveFrom = 30.f;
constexpr float DriveSeconds = 15.f;
constexpr float ReportEverySeconds = 10.f;
constexpr float SettleSeconds = 10.f;
const FVector2D HostHome(-1800, -600);
const FVector2D BeltBase(-3600, -1700);
const FVector2D DumperSpot(-3900, 1400);
const FVector2D BlastSpot(-600, 2600);

struct FSoak
{
    TWeakObjectPtr<AZorvConveyor> Belt;
    TWeakObjectPtr<AZorvGenerator> Generator;
    TWeakObjectPtr<AZorvCollectorBot> Bot;
    TWeakObjectPtr<AZorvVehicle> Dumper;
    int32 Round = -1;
    int32 MostCrew = 0;
    int32 Blasts = 0;
    bool bDigging = false;
    float StopTime = -1.f;
};

FSoak& Soak()
{
    static FSoak State;
    return State;
}

bool IsHost(const FZorvScenarioContext& C) { return Str::EqualsIgnoreCase(C.Runner.Scenario, "soakhost"); }

float SwitchSeconds(const char* Key, float Default) { return ZorvAutoTest::ParseSeconds(FCommandLine::Get(), Key, Default); }

int32 MpIndex() { return int32(SwitchSeconds("ZorvMpIndex=", 0.f)); }

int32 CrewCount(const FZorvScenarioContext& C) { return C.GameState ? int32(C.GameState->PlayerArray.size()) : 0; }

/// This process's resident size from /proc/self/status, KB; 0 where it cannot be read.
long long ResidentKb()
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
    {
        long long Kb = 0;
        if (std::sscanf(Line.c_str(), "VmRSS: %lld", &Kb) == 1)
        {
            return Kb;
        }
    }
    return 0;
}

/// Where a worker digs in a round: one of four spots a metre and a half apart around its home.
FVector2D DigSpot(int32 Index, int32 Round)
{
    const FVector2D Home = Index == 0 ? HostHome : FVector2D(-1800 + 500 * (Index - 1), 700);
    const int32 K = Round % 4;
    return Home + FVector2D(K % 2 ? 150 : -150, K / 2 ? 150 : -150);
}

void GoTo(FZorvScenarioContext& C, const FVector2D& Spot)
{
    C.Character->SetActorLocation(ZorvAutoTest::SurfacePoint(C.World, Spot.X, Spot.Y) + FVector(0, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
    C.Character->Inventory->SetActiveSlot(0);
    C.Character->ServerSetSlot(0);
}

/// One round's digging for either side: 15 s of the primary held at a spot of this round.
void DigRound(FZorvScenarioContext& C, float InRound, int32 Round)
{
    FSoak& S = Soak();
    AZorvCharacter& Worker = *C.Character;
    if (!S.bDigging && InRound < DigSeconds)
    {
        GoTo(C, DigSpot(MpIndex(), Round));
        Worker.OnPrimaryStarted();
        S.bDigging = true;
    }
    if (S.bDigging)
    {
        AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + FVector(150.0, 90.0 * std::sin(1.7 * C.Runner.StepTime), -150.0));
    }
    if (S.bDigging && InRound >= DigSeconds)
    {
        Worker.OnPrimaryCompleted();
        S.bDigging = false;
    }
}

void StopDigging(FZorvScenarioContext& C)
{
    FSoak& S = Soak();
    if (S.bDigging)
    {
        C.Character->OnPrimaryCompleted();
        S.bDigging = false;
    }
}

// --- Host ---

void HostSetUp(FZorvScenarioContext& C)
{
    FSoak& S = Soak();
    AZorvAutoTest& R = C.Runner;
    if (!R.After(3.f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
    {
        return;
    }
    if (AZorvGameMode* Mode = C.World->GetAuthGameMode<AZorvGameMode>())
    {
        Mode->AutosaveSeconds = SwitchSeconds("ZorvSoakAutosave=", 120.f);
        Mode->AutosaveCountdown = Mode->AutosaveSeconds;
    }
    const FVector Base = ZorvAutoTest::SurfacePoint(C.World, BeltBase.X, BeltBase.Y);
    S.Generator = Cast<AZorvGenerator>(ZorvAutoTest::SpawnKit(C.World, C.Registry, "Generator", Base + FVector(300, -380, 0), 0.f));
    // The belt is laid through the builder, as a worker's click does, with the kit in hand.
    UZorvInventoryComponent& Slots = *C.Character->Inventory;
    const FZorvItemInstance Shovel = Slots.GetSlot(0);
    Slots.SetSlot(0, FZorvItemInstance::MakeTool(C.Registry->FindTool("Conveyor")));
    Slots.SetActiveSlot(0);
    C.GameState->AddMoney(100000, "AutoTest");
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(C.Character);
    if (Builder && Builder->SplineCommit(Base, FVector::ZeroVector, Base + FVector(1000, 0, 0), true))
    {
        for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(C.World))
        {
            S.Belt = Belt;
        }
    }
    Slots.SetSlot(0, Shovel);
    S.Bot = Cast<AZorvCollectorBot>(ZorvAutoTest::SpawnKit(C.World, C.Registry, "CollectorBot", Base + FVector(1300, 300, 0), 0.f));
    const FVector DumperAt = ZorvAutoTest::SurfacePoint(C.World, DumperSpot.X, DumperSpot.Y) + FVector(0, 0, 60);
    const FTransform Place(DumperAt);
    if (AZorvVehicle* Dumper = C.World->SpawnActorDeferred<AZorvVehicle>(AZorvVehicle::StaticClass(), Place, nullptr, nullptr,
                                                                        ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
    {
        Dumper->SourceTool = C.Registry->FindTool("Dumper");
        Dumper->FinishSpawning(Place);
        S.Dumper = Dumper;
    }
    R.Check(S.Generator.Get() && S.Belt.Get() && S.Bot.Get() && S.Dumper.Get(),
            Str::Printf("soakhost: generator %d, belt %d, collector bot %d and dumper %d set up", S.Generator.Get() ? 1 : 0, S.Belt.Get() ? 1 : 0,
                        S.Bot.Get() ? 1 : 0, S.Dumper.Get() ? 1 : 0));
    R.NextStep();
}

void HostMachines(FZorvScenarioContext& C, float InRound, int32 Round, bool bNewRound)
{
    FSoak& S = Soak();
    AZorvCharacter& Host = *C.Character;
    if (bNewRound)
    {
        if (AZorvGenerator* Generator = S.Generator.Get())
        {
            Generator->AddBulk(C.Registry->FindResource("Coal"), 10.f, &Host);
        }
        // The crew's spoil is hauled off each round, as players sell theirs: the piles a long
        // shift would leave are not what the soak measures.
        int32 Cleared = 0;
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
        {
            Pile->Destroy();
            Cleared += 1;
        }
        UE_LOG(LogZorvane, Log, "SOAK host round %d: %d piles hauled off", Round + 1, Cleared);
    }
    // A load on the belt every five seconds; it pours off the end into the bot's reach.
    if (AZorvConveyor* Belt = S.Belt.Get(); Belt && std::floor((C.Runner.StepTime - C.Runner.LastDeltaSeconds) / 5.f) != std::floor(C.Runner.StepTime / 5.f))
    {
        Belt->AddBulk(C.Registry->FindResource("IronOre"), 15.f, &Host);
    }
    if (InRound >= BlastAt && InRound - C.Runner.LastDeltaSeconds < BlastAt)
    {
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, BlastSpot.X + 300.0 * (Round % 3), BlastSpot.Y);
        if (AZorvExplosive* Charge = ZorvBlast::SpawnCharge(&Host, C.Registry->FindTool(FName("Dynamite")), FTransform(Ground + FVector(0, 0, 3)), true,
                                                             FVector(0, 0, 1), FVector::ZeroVector, &Host))
        {
            const double Now = C.GameState ? C.GameState->GetServerWorldTimeSeconds() : C.World->GetTimeSeconds();
            Charge->Light(Now + 3.0, &Host);
            S.Blasts += 1;
        }
    }
    AZorvVehicle* Dumper = S.Dumper.Get();
    if (!Dumper)
    {
        return;
    }
    const bool bDriving = C.Controller && C.Controller->GetPawn() == Dumper;
    if (!bDriving && InRound >= DriveFrom && InRound < DriveFrom + DriveSeconds)
    {
        Host.SetActorLocation(Dumper->GetActorLocation() + FVector(0, -250, 50), false, nullptr, ETeleportType::TeleportPhysics);
        Dumper->Interact(&Host);
    }
    else if (bDriving && InRound < DriveFrom + DriveSeconds)
    {
        ZorvAutoTest::DriveVehicle(Dumper, 0.6f, 0.5f, false);
    }
    else if (bDriving)
    {
        ZorvAutoTest::DriveVehicle(Dumper, 0.f, 0.f, true);
        Dumper->EjectDriver();
    }
}

/// The bytes the allocator has handed out and not had back, KB: what the host holds, apart from
/// what the allocator keeps for reuse (which VmRSS counts too).
long long HeapInUseKb()
{
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<long long>((Info.uordblks + Info.hblkhd) / 1024);
}

void HostReport(FZorvScenarioContext& C)
{
    FSoak& S = Soak();
    int32 Piles = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
    {
        Piles += Pile ? 1 : 0;
    }
    const AZorvCollectorBot* Bot = S.Bot.Get();
    const AZorvVehicle* Dumper = S.Dumper.Get();
    UE_LOG(LogZorvane, Log, "SOAK host t=%.0f rss=%lld KB heap=%lld KB crew=%d seq=%u modified=%d piles=%d blasts=%d belt parcels=%d bot '%s' dumper %.1f km/h", C.Runner.StepTime,
           ResidentKb(), HeapInUseKb(), CrewCount(C), C.Terrain ? C.Terrain->LastSeq : 0u, C.Terrain ? C.Terrain->GetModifiedChunkCount() : 0, Piles, S.Blasts,
           S.Belt.Get() ? int32(S.Belt->Parcels.size()) : -1, Bot ? Bot->StatusText.c_str() : "none", Dumper ? double(Dumper->GetSpeedKmh()) : -1.0);
}

void HostRun(FZorvScenarioContext& C)
{
    FSoak& S = Soak();
    AZorvAutoTest& R = C.Runner;
    S.MostCrew = std::max(S.MostCrew, CrewCount(C));
    const int32 Round = int32(R.StepTime / RoundSeconds);
    const float InRound = R.StepTime - float(Round) * RoundSeconds;
    const bool bNewRound = Round != S.Round;
    S.Round = Round;
    const bool bDriving = C.Controller && C.Controller->GetPawn() == S.Dumper.Get();
    if (!bDriving)
    {
        DigRound(C, InRound, Round);
    }
    HostMachines(C, InRound, Round, bNewRound);
    if (std::floor((R.StepTime - R.LastDeltaSeconds) / ReportEverySeconds) != std::floor(R.StepTime / ReportEverySeconds))
    {
        HostReport(C);
    }
    if (R.StepTime >= SwitchSeconds("ZorvSoakSeconds=", 120.f))
    {
        StopDigging(C);
        if (AZorvVehicle* Dumper = S.Dumper.Get(); Dumper && bDriving)
        {
            Dumper->EjectDriver();
        }
        C.GameState->PostEvent("SOAKSTOP down tools");
        HostReport(C);
        R.NextStep();
    }
}

void HostEnd(FZorvScenarioContext& C)
{
    FSoak& S = Soak();
    AZorvAutoTest& R = C.Runner;
    bool bLit = false;
    for (AZorvExplosive* Charge : TActorRange<AZorvExplosive>(C.World))
    {
        bLit = bLit || Charge->bLit;
    }
    if (S.StopTime < 0.f && R.After(SettleSeconds) && !bLit && C.Terrain)
    {
        S.StopTime = R.StepTime;
        const FString Ground = Str::Printf("GROUNDHASH %08x %u", C.Terrain->GetTerrainHash(), C.Terrain->LastSeq);
        const FString Belts = ZorvAutoTest::BeltLayoutLine(C.World);
        C.GameState->PostEvent(Ground);
        C.GameState->PostEvent(Belts);
        UE_LOG(LogZorvane, Log, "SOAK host posted: %s; %s; %d modified chunks", Ground.c_str(), Belts.c_str(), C.Terrain->GetModifiedChunkCount());
        R.Check(S.Blasts >= 1 && S.Round >= 1, Str::Printf("soakhost: %d rounds played, %d charges blasted", S.Round + 1, S.Blasts));
    }
    // The site stays open until every client has compared and gone.
    if (S.StopTime >= 0.f && (CrewCount(C) <= 1 || R.After(S.StopTime + 180.f)))
    {
        const int32 Wanted = int32(SwitchSeconds("ZorvMpCrew=", 1.f));
        R.Check(S.MostCrew >= Wanted, Str::Printf("soakhost: the whole crew was on site (%d of %d)", S.MostCrew, Wanted));
        R.Check(CrewCount(C) <= 1, Str::Printf("soakhost: every client left after comparing (%d still on site)", CrewCount(C) - 1));
        R.Finish();
    }
}

// --- Client ---

void ClientRun(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const int32 Round = int32(R.StepTime / RoundSeconds);
    DigRound(C, R.StepTime - float(Round) * RoundSeconds, Round + MpIndex());
    const float LeaveAfter = SwitchSeconds("ZorvSoakLeaveAfter=", 0.f);
    if (LeaveAfter > 0.f && R.StepTime >= LeaveAfter)
    {
        StopDigging(C);
        R.Check(true, Str::Printf("soakclient: left the site after %.0f s of work", LeaveAfter));
        R.Finish();
        return;
    }
    if (!ZorvAutoTest::FindLayoutMessage(C.GameState, "SOAKSTOP").empty())
    {
        StopDigging(C);
        R.NextStep();
    }
}

void ClientCompare(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FString Posted = ZorvAutoTest::FindLayoutMessage(C.GameState, "GROUNDHASH");
    const FString HostBelts = ZorvAutoTest::FindLayoutMessage(C.GameState, "BELTHASH");
    unsigned HostHash = 0, HostSeq = 0;
    const bool bPosted = !Posted.empty() && !HostBelts.empty() && std::sscanf(Posted.c_str(), "%*s %x %u", &HostHash, &HostSeq) == 2;
    const bool bCaughtUp = bPosted && C.Terrain && C.Terrain->LastSeq >= HostSeq;
    if (!bCaughtUp && !R.After(120.f))
    {
        return;
    }
    const uint32 Hash = C.Terrain ? C.Terrain->GetTerrainHash() : 0u;
    const uint32 Seq = C.Terrain ? C.Terrain->LastSeq : 0u;
    if (C.Controller && C.Controller->TerrainSync)
    {
        C.Controller->TerrainSync->ServerReportHash(Seq, Hash);
    }
    UE_LOG(LogZorvane, Log, "SOAK client %d: ground hash %08x seq %u, host %s", MpIndex(), Hash, Seq, Posted.empty() ? "none" : Posted.c_str());
    R.Check(bCaughtUp && Hash == HostHash && Seq == HostSeq,
            Str::Printf("soakclient: the ground is the host's (hash %08x seq %u, host %08x seq %u)", Hash, Seq, HostHash, HostSeq));
    const FString Belts = ZorvAutoTest::BeltLayoutLine(C.World);
    R.Check(!HostBelts.empty() && Str::EqualsIgnoreCase(Belts, HostBelts),
            Str::Printf("soakclient: the belts are the host's (%s, host %s)", ZorvAutoTest::LayoutLineTail(Belts).c_str(),
                        HostBelts.empty() ? "none" : ZorvAutoTest::LayoutLineTail(HostBelts).c_str()));
    int32 Bots = 0, Dumpers = 0;
    for (AZorvCollectorBot* Bot : TActorRange<AZorvCollectorBot>(C.World))
    {
        Bots += Bot ? 1 : 0;
    }
    for (AZorvVehicle* Dumper : TActorRange<AZorvVehicle>(C.World))
    {
        Dumpers += Dumper ? 1 : 0;
    }
    R.Check(Bots == 1 && Dumpers == 1, Str::Printf("soakclient: the host's collector bot and dumper are here (%d bots, %d vehicles)", Bots, Dumpers));
    R.Finish();
}
} // namespace

namespace ZorvScenarios
{
void CoopSoak(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (IsHost(C))
    {
        switch (R.Step)
        {
        case 0:
            HostSetUp(C);
            break;
        case 1:
            HostRun(C);
            break;
        default:
            HostEnd(C);
            break;
        }
        return;
    }
    switch (R.Step)
    {
    case 0:
        if (R.After(3.f) && C.IsTerrainReady() && C.Terrain->bSynced)
        {
            R.Check(true, "soakclient: joined, the ground synced");
            R.NextStep();
        }
        break;
    case 1:
        ClientRun(C);
        break;
    default:
        ClientCompare(C);
        break;
    }
}
} // namespace ZorvScenarios
