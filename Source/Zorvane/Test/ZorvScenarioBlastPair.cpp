// "blastmphost" / "blastmpclient": a real blast in the ground as a crewmate sees it. The host of
// the pair waits for one crew member, places a stick of dynamite on bare ground well away from
// both workers, and lights it once the client has seen it lying there (the client's lamp toggle
// is its signal); the blast digs its crater. When the host's ground has settled it posts its
// ground hash and the last edit that changed the ground ("BLASTHASH %08x %u"). The client, a
// process of its own, waits until its own terrain has every edit up to that one, then checks in
// its own terrain that where the charge lay is air now and that its ground hash is the host's.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestFeel.h"
#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
/// How far under the charge the ground is tested: solid before the blast, air after.
constexpr double ProbeDepthCm = 30.0;
/// The least distance from the charge to any worker, so the blast knocks nobody over.
constexpr double ClearOfWorkersCm = 600.0;

/// The pair's state between ticks; one side plays per process.
struct FBlastPair
{
    TWeakObjectPtr<AZorvExplosive> Charge;
    FVector Spot = FVector::ZeroVector;
    bool bSeen = false;
    bool bLitSeen = false;
    float ExcavatedBefore = 0.f;
    float LitTime = -1.f;
    uint32 SettledSeq = 0;
    float SettledSince = -1.f;
};

FBlastPair& Pair()
{
    static FBlastPair State;
    return State;
}

/// The crewmate's worker on the host: the first that is not the host's own.
AZorvCharacter* OtherWorker(const FZorvScenarioContext& C)
{
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(C.World))
    {
        if (Worker != C.Character)
        {
            return Worker;
        }
    }
    return nullptr;
}

double NearestWorker(UWorld* World, const FVector& At)
{
    double Nearest = 1e9;
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        Nearest = std::min(Nearest, FVector::Dist2D(Worker->GetActorLocation(), At));
    }
    return Nearest;
}

AZorvExplosive* FirstCharge(UWorld* World)
{
    for (AZorvExplosive* Charge : TActorRange<AZorvExplosive>(World))
    {
        return Charge;
    }
    return nullptr;
}

bool SolidUnder(const AZorvTerrainActor* Terrain, const FVector& Spot) { return Terrain && Terrain->IsSolidAt(Spot - FVector(0, 0, ProbeDepthCm)); }

/// Ten metres from the host in the first of eight directions where the terrain itself is hit
/// and no worker is near; false when none is.
bool PickSpot(FZorvScenarioContext& C, FVector& OutGround)
{
    const FVector From = C.Character->GetActorLocation();
    for (int32 K = 0; K < 8; ++K)
    {
        const double Angle = K * (3.14159265358979 / 4.0);
        const double X = From.X + 1000.0 * std::cos(Angle);
        const double Y = From.Y + 1000.0 * std::sin(Angle);
        double Z = 0.0;
        if (ZorvAutoTestFeel::ProbeGround(C.World, C.Terrain, X, Y, Z) && NearestWorker(C.World, FVector(X, Y, Z)) >= ClearOfWorkersCm)
        {
            OutGround = FVector(X, Y, Z);
            return true;
        }
    }
    return false;
}

void StepHost(FZorvScenarioContext& C)
{
    FBlastPair& S = Pair();
    AZorvAutoTest& Runner = C.Runner;
    switch (Runner.Step)
    {
    case 0:
        if (C.GameState && C.Character && OtherWorker(C) && C.IsTerrainReady() && C.Registry)
        {
            Runner.NextStep();
        }
        else if (Runner.After(180.f))
        {
            Runner.Check(false, "blastmphost: the client joined");
            Runner.Finish();
        }
        break;
    case 1:
    {
        FVector Ground;
        AZorvExplosive* Charge = nullptr;
        if (PickSpot(C, Ground))
        {
            Charge = ZorvBlast::SpawnCharge(C.Character, C.Registry->FindTool(FName("Dynamite")), FTransform(Ground + FVector(0, 0, 3)), true,
                                            FVector(0, 0, 1), FVector::ZeroVector, C.Character);
        }
        S.Charge = Charge;
        S.Spot = Charge ? Charge->GetActorLocation() : Ground;
        const double Clear = NearestWorker(C.World, S.Spot);
        Runner.Check(Charge && Charge->bPlaced && !Charge->bLit && Clear >= ClearOfWorkersCm && SolidUnder(C.Terrain, S.Spot),
                     Str::Printf("blastmphost: a stick of dynamite placed on solid ground %.0f m from the nearest worker", Clear / 100.0));
        UE_LOG(LogZorvane, Display, "AUTOTEST blastmphost: charge at X=%.1f Y=%.1f Z=%.1f", S.Spot.X, S.Spot.Y, S.Spot.Z);
        if (!Charge)
        {
            Runner.Finish();
            return;
        }
        Runner.NextStep();
        break;
    }
    case 2:
    {
        // The client toggles its lamp once it has seen the charge lying on its ground.
        const AZorvCharacter* Crewmate = OtherWorker(C);
        AZorvExplosive* Charge = S.Charge.Get();
        if (Crewmate && Crewmate->bLampManual && Charge)
        {
            S.ExcavatedBefore = C.GameState->TotalExcavatedM3;
            Charge->Light(ZorvBlast::ServerSeconds(C.World) + 4.0, C.Character);
            S.LitTime = Runner.StepTime;
            Runner.Check(Charge->bLit, "blastmphost: the client saw the charge; its fuse is lit (4 s)");
            Runner.NextStep();
        }
        else if (Runner.After(200.f))
        {
            Runner.Check(false, "blastmphost: the client's signal that it sees the charge came");
            Runner.Finish();
        }
        break;
    }
    case 3:
        if (!S.Charge.IsValid())
        {
            const float Dug = C.GameState->TotalExcavatedM3 - S.ExcavatedBefore;
            Runner.Check(Dug > 0.05f && !SolidUnder(C.Terrain, S.Spot),
                         Str::Printf("blastmphost: the blast dug its crater (%.2f m3; %.0f cm under where the charge lay is %s)", Dug, ProbeDepthCm,
                                     SolidUnder(C.Terrain, S.Spot) ? "still ground" : "air"));
            Runner.NextStep();
        }
        else if (Runner.After(30.f))
        {
            Runner.Check(false, "blastmphost: the lit charge went off");
            Runner.Finish();
        }
        break;
    case 4:
        // The blast's spill follows it: the hash is posted once the ground has stopped changing.
        if (C.Terrain->LastChangedSeq != S.SettledSeq || S.SettledSince < 0.f)
        {
            S.SettledSeq = C.Terrain->LastChangedSeq;
            S.SettledSince = Runner.StepTime;
        }
        else if (Runner.StepTime - S.SettledSince >= 2.f)
        {
            const FString Line = Str::Printf("BLASTHASH %08x %u", C.Terrain->GetTerrainHash(), S.SettledSeq);
            UE_LOG(LogZorvane, Display, "AUTOTEST blastmphost: %s", Line.c_str());
            C.GameState->PostEvent(Line);
            Runner.NextStep();
        }
        break;
    default:
        // The site stays open while the client compares.
        if (Runner.After(15.f))
        {
            Runner.Finish();
        }
        break;
    }
}

void StepClient(FZorvScenarioContext& C)
{
    FBlastPair& S = Pair();
    AZorvAutoTest& Runner = C.Runner;
    if (const AZorvExplosive* Charge = FirstCharge(C.World))
    {
        S.bSeen = true;
        S.bLitSeen = S.bLitSeen || Charge->bLit;
        S.Spot = Charge->GetActorLocation();
    }
    switch (Runner.Step)
    {
    case 0:
    {
        const AZorvExplosive* Charge = FirstCharge(C.World);
        if (Charge && Charge->bPlaced && C.Character && C.Terrain && C.Terrain->bSynced && Runner.After(1.f))
        {
            Runner.Check(SolidUnder(C.Terrain, S.Spot), Str::Printf("blastmpclient: the host's charge lies on solid ground in its own terrain (X=%.0f Y=%.0f Z=%.0f)",
                                                                    S.Spot.X, S.Spot.Y, S.Spot.Z));
            C.Character->ToggleLamp();
            Runner.NextStep();
        }
        else if (Runner.After(200.f))
        {
            Runner.Check(false, Str::Printf("blastmpclient: the host's charge arrived (%s, terrain %s)", S.bSeen ? "seen" : "never seen",
                                            C.Terrain && C.Terrain->bSynced ? "synced" : "not synced"));
            Runner.Finish();
        }
        break;
    }
    default:
    {
        const FString Host = ZorvAutoTest::FindLayoutMessage(C.GameState, "BLASTHASH");
        unsigned HostHash = 0;
        unsigned HostSeq = 0;
        const bool bLine = !Host.empty() && std::sscanf(Host.c_str() + 10, "%x %u", &HostHash, &HostSeq) == 2;
        if (bLine && C.Terrain && !FirstCharge(C.World) && C.Terrain->LastSeq >= HostSeq)
        {
            const uint32 Mine = C.Terrain->GetTerrainHash();
            Runner.Check(S.bLitSeen, "blastmpclient: it saw the charge's fuse lit");
            Runner.Check(!SolidUnder(C.Terrain, S.Spot),
                         Str::Printf("blastmpclient: its own terrain has the crater (%.0f cm under where the charge lay is %s)", ProbeDepthCm,
                                     SolidUnder(C.Terrain, S.Spot) ? "still ground" : "air"));
            Runner.Check(Mine == HostHash, Str::Printf("blastmpclient: its ground hash is the host's (%08x at seq %u, host %08x at seq %u)", Mine,
                                                       C.Terrain->LastSeq, HostHash, HostSeq));
            Runner.Finish();
        }
        else if (Runner.After(90.f))
        {
            Runner.Check(false, Str::Printf("blastmpclient: the blast reached the client (host's line %s, charge %s, seq %u)",
                                            bLine ? Host.c_str() : "never came", FirstCharge(C.World) ? "still there" : "gone",
                                            C.Terrain ? C.Terrain->LastSeq : 0u));
            Runner.Finish();
        }
        break;
    }
    }
}
} // namespace

namespace ZorvScenarios
{
void BlastPair(FZorvScenarioContext& C)
{
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "blastmphost"))
    {
        StepHost(C);
    }
    else
    {
        StepClient(C);
    }
}
} // namespace ZorvScenarios
