// "mphost" / "mpclient": what two crew members see of each other on one site, each process
// reading its own world. Both check that the ground came from the host's seed and that 0 m is
// the same height on both machines, then dig for ten seconds at their own spots. The host then
// places and bolts a scaffold jack and pole, lights a stick of dynamite by the client's spot,
// rakes, backfills and compacts, holds a bucket out vacuuming and pours it; the client watches
// the fuse burn with its spark, counts the bolted scaffold, the host's name tag and chosen look
// and the bucket's reach, heap and pour. The client's lamp toggle is its ready signal: the host
// knocks the client's worker over with a blast beside it, sends Frankie on a visit, and judges
// the get-up at the server's spot; the client sees its own ragdoll, flying hat, follow camera,
// the comedy props and Frankie, and gets up. When the client has gone, the host keeps its kit.

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Camp/ZorvCamp.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestCrewmate.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundProbe.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
const FVector2D HostSpot(-1800, -600);
const FVector2D ClientSpot(-1800, 600);
// Three metres in X and 20 cm in Y from ClientSpot, so the client can see the burning stick from
// where it digs.
const FVector DynamiteSpot(-1500, 620, 0);
// ClientStep2 looks for the full beard and the party hat by piece id and mesh name, so a change
// here has to be made there too.
const char* HostLook = "skin=3;shirt=1;haircol=3;hair=mullet;beard=full;hat=party;eyes=nerd;extra=none";

/// The pair's state between ticks; one side plays per process.
struct FCoopPair
{
    // Both sides.
    float KnockTime = -1.f;
    // Set once the get-up has been judged, whether it passed or failed, so that it is judged once.
    // On the host it also lets step 2 end.
    bool bGetUpSettled = false;
    // Host.
    TWeakObjectPtr<AZorvCharacter> Knocked;
    // The jack and pole that were placed; HostScaffold hands them to TightenNextBolt on each tick.
    ZorvAutoTest::FZorvScaffoldTower Tower;
    TWeakObjectPtr<AZorvExplosive> Charge;
    // Step time at which the host first counted two players, or -1 before that. Groundwork,
    // vacuuming and pouring are timed from it, so the client is there to receive them.
    float JoinedTime = -1.f;
    // The slot in hand before the bucket; -1 means nothing was put aside, and then nothing is put
    // back.
    int32 SavedActiveSlot = -1;
    FZorvItemInstance SavedSlot2;
    // Client.
    float GetUpTime = 0.f;
    // The greatest values seen so far. ClientWatch raises them on each tick, since the host's
    // bucket work may come during any of the client's steps.
    float GreatestReach = 0.f;
    bool bPourSeen = false;
    int32 GreatestHeap = 0;
};

// One static per process, never reset. Host and client are separate processes, so the knock time
// and the settled flag that both use hold each side's own view.
FCoopPair& Pair()
{
    static FCoopPair State;
    return State;
}

// Any scenario name other than "mphost" counts as the client.
bool IsHost(const FZorvScenarioContext& C) { return Str::EqualsIgnoreCase(C.Runner.Scenario, "mphost"); }

const char* Side(const FZorvScenarioContext& C) { return IsHost(C) ? "host" : "client"; }

// Without a game state the count is 0, which the callers take as nobody having joined.
int32 CrewCount(const FZorvScenarioContext& C) { return C.GameState ? int32(C.GameState->PlayerArray.size()) : 0; }

FString VectorText(const FVector& V) { return Str::Printf("X=%3.3f Y=%3.3f Z=%3.3f", V.X, V.Y, V.Z); }

/// The first worker of the world that is not Own, or null.
AZorvCharacter* FirstOtherWorker(UWorld* World, const AZorvCharacter* Own)
{
    // With two in the crew, the worker found on the client is the host's.
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        if (Worker != Own)
        {
            return Worker;
        }
    }
    return nullptr;
}

/// Ground straight below (X, Y) on Channel between 3000 cm above and below, or none.
TOptional<FVector> GroundBelow(const UWorld* World, double X, double Y, ECollisionChannel Channel)
{
    FHitResult Hit;
    FCollisionQueryParams Params{FName("ZorvCoopPairGround")};
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000), FVector(X, Y, -3000), Channel, Params))
    {
        return Hit.ImpactPoint;
    }
    return {};
}

FZorvItemInstance ToolItem(const FZorvScenarioContext& C, const char* Id)
{
    return ZorvAutoTest::MakeToolItem(C.Registry, FName(Id));
}

// If the tool or the registry is missing, the item comes back without soil.
FZorvItemInstance SoilBucket(const FZorvScenarioContext& C, float Litres)
{
    FZorvItemInstance Bucket = ToolItem(C, "Bucket");
    if (Bucket.Tool && C.Registry)
    {
        Bucket.Resource = C.Registry->FindResource(FName("Soil"));
        Bucket.Amount = Litres;
    }
    return Bucket;
}

// The slot is filled before it is made active, so the worker takes up the new item and not what
// lay there before.
void Hold(AZorvCharacter& Worker, int32 Slot, const FZorvItemInstance& Item)
{
    Worker.Inventory->SetSlot(Slot, Item);
    Worker.Inventory->SetActiveSlot(Slot);
}

/// The unit vector from the worker's camera to a ground point dx, dy cm along the world axes
/// from the worker and 150 cm below its centre.
FVector AimAt(const AZorvCharacter& Worker, double Dx, double Dy, FVector& OutEye)
{
    // A worker without a camera aims from the actor's own location.
    OutEye = Worker.Camera ? Worker.Camera->GetComponentLocation() : Worker.GetActorLocation();
    return (Worker.GetActorLocation() + FVector(Dx, Dy, -150) - OutEye).GetSafeNormal();
}

// One stroke with whatever tool is in hand, aimed by AimAt. Returns the soil moved, which the
// callers add up and report in litres.
float GroundworkAt(AZorvCharacter& Worker, double Dx, double Dy, bool bNewStroke)
{
    FVector Eye;
    const FVector Dir = AimAt(Worker, Dx, Dy, Eye);
    return Worker.DoGroundwork(Eye, Dir, bNewStroke);
}

/// How many of the breakables a new site of Seed plans stand in this world: a breakable of the
/// spot's kind within 60 cm of it, seen from above.
int32 PlannedBreakablesStanding(const UWorld* World, int32 Seed)
{
    // The plan is worked out again from the seed on this machine, so the host's actors are
    // compared with a list that did not come from the host.
    int32 Standing = 0;
    for (const ZorvCamp::FBreakableSpot& Spot : ZorvCamp::PlanBreakables(Seed))
    {
        for (const AZorvBreakable* Breakable : TActorRange<AZorvBreakable>(World))
        {
            const FVector At = Breakable->GetActorLocation();
            if (Breakable->Kind == Spot.Kind && FVector::Dist2D(At, FVector(Spot.X, Spot.Y, At.Z)) < 60.0)
            {
                ++Standing;
                // Stopping at the first match counts a spot once, so the result cannot exceed the
                // size of the plan.
                break;
            }
        }
    }
    return Standing;
}

// The limit holds for each axis by itself and not for the distance: an offset of 5, 5, 5 still
// passes, though the points are about 8.7 cm apart.
bool Within5CmEachAxis(const FVector& A, const FVector& B)
{
    return std::fabs(A.X - B.X) <= 5.0 && std::fabs(A.Y - B.Y) <= 5.0 && std::fabs(A.Z - B.Z) <= 5.0;
}

// --- Steps 0 and 1, both sides ---

void Join(FZorvScenarioContext& C)
{
    // Waits until the world is ready, compares this machine's ground and zero level with what the
    // host sent, then puts the worker at its digging spot with slot 0 in hand.
    AZorvAutoTest& R = C.Runner;
    // The client also waits for bSynced; before that its terrain could still lack the host's
    // changes.
    if (!R.After(3.f) || !C.IsTerrainReady() || (!IsHost(C) && !C.Terrain->bSynced))
    {
        return;
    }
    R.Check(true, IsHost(C) ? "host up" : "client terrain synced with host");
    if (C.GameState)
    {
        const FZorvSiteGen& Gen = C.GameState->SiteGen;
        const FZorvTerrainConfig& Config = C.Terrain->VoxelWorld->Config;
        // The signature is computed from this machine's own terrain configuration. Equal seed and
        // version do not prove equal ground, so the result itself is compared; a host signature of
        // 0 fails.
        const int32 Own = FZorvGroundProbe(Config).ComputeGroundSignature();
        R.Check(Gen.bValid && Gen.Seed == Config.Seed && Gen.Version == Config.GeneratorVersion && Gen.Signature != 0 && Gen.Signature == Own,
                Str::Printf("%s: ground generated from the host's site seed (%s, signature %08x, host %08x)", Side(C),
                            AZorvSiteTerrain::DescribeSiteGen(Gen).c_str(), uint32(Own), uint32(Gen.Signature)));
        const AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(C.Terrain);
        // An unknown zero level becomes -1000000 cm, far from any height the host would send, so
        // it fails the 1 cm comparison instead of passing by chance.
        const double OwnZero =
            Site && Site->bSiteZeroKnown ? ZorvDepth::TerrainToWorld(Site, FVector(0, 0, Site->SiteZeroLocalZ)).Z : -1000000.0;
        R.Check(C.GameState->bSiteZeroSet && std::fabs(double(C.GameState->SiteZeroZ) - OwnZero) < 1.0,
                Str::Printf("%s: 0 m replicated (%.1f cm) and equal to this machine's own (%.1f cm)", Side(C), C.GameState->SiteZeroZ, OwnZero));
    }
    AZorvAutoTest::GrantSackUpgrades(C.World, 1);
    if (IsHost(C) && C.Controller)
    {
        // Parsing and writing the text again sends the look in the form that ToString(false)
        // gives, not as it was typed above.
        C.Controller->ServerSetLook(FZorvLook::Parse(HostLook).ToString(false));
    }
    const FVector2D Spot = IsHost(C) ? HostSpot : ClientSpot;
    const TOptional<FVector> Ground = GroundBelow(C.World, Spot.X, Spot.Y, ECC_Visibility);
    // The worker is put 100 cm above the ground that was found. If the trace hits nothing, the
    // world origin serves as ground.
    C.Character->SetActorLocation((Ground ? *Ground : FVector::ZeroVector) + FVector(0, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
    C.Character->Inventory->SetActiveSlot(0);
    // The slot is set here and also on the server, so both agree on the tool in hand before Dig
    // starts.
    C.Character->ServerSetSlot(0);
    R.NextStep();
}

// Digs by holding the primary action for ten seconds while the aim swings from side to side, then
// takes a picture.
void Dig(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    // The aim point is 150 cm away and 150 cm down and swings 90 cm to either side. One swing
    // takes 2 pi / 1.7, about 3.7 s, so ten seconds give nearly three and the hole becomes a wide
    // one.
    AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + FVector(150.0, 90.0 * std::sin(1.7 * R.StepTime), -150.0));
    if (C.bFirstTickOfStep)
    {
        // Pressed once and held; the matching OnPrimaryCompleted at ten seconds ends the stroke
        // before the step changes.
        Worker.OnPrimaryStarted();
    }
    if (R.After(10.f))
    {
        Worker.OnPrimaryCompleted();
        R.Shot(IsHost(C) ? "host_dug" : "client_dug");
        R.NextStep();
    }
}

/// The end of step 2 on either side: the terrain and what this machine sees of the site.
void ReportSite(FZorvScenarioContext& C)
{
    AZorvTerrainActor* Terrain = C.Terrain;
    const uint32 Seq = Terrain ? Terrain->LastSeq : 0u;
    const uint32 Hash = Terrain ? Terrain->GetTerrainHash() : 0u;
    UE_LOG(LogZorvane, Log, "AUTOTEST %s terrain seq=%u hash=%08x modified=%d", Side(C), Seq, Hash, Terrain ? Terrain->GetModifiedChunkCount() : 0);
    // The hash is sent with the sequence number it belongs to, as two hashes can be compared only
    // for the same state of the edits.
    if (!IsHost(C) && C.Controller && C.Controller->TerrainSync)
    {
        C.Controller->TerrainSync->ServerReportHash(Seq, Hash);
    }
    int32 Piles = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
    {
        Piles += Pile ? 1 : 0;
    }
    UE_LOG(LogZorvane, Log, "AUTOTEST %s sees %d piles, balance %.2f, players %d", Side(C), Piles,
           C.GameState ? double(C.GameState->BalanceCents) / 100.0 : 0.0, CrewCount(C));
}

// --- Host, step 2 ---

void HostBlast(FZorvScenarioContext& C)
{
    // Waits for the client's ready signal, then sets off one blast beside its worker and starts
    // Frankie's visit in the same tick, so the client can check both at once 0.8 s after it goes
    // down.
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Host = C.Character;
    // KnockTime turns non-negative when the blast is set off, which keeps it from being repeated
    // on later ticks.
    if (S.KnockTime >= 0.f || !R.After(5.f))
    {
        return;
    }
    AZorvCharacter* Target = nullptr;
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(C.World))
    {
        // bLampManual is the signal: ClientStep3 toggles the lamp when the client is ready to be
        // knocked over. Until such a worker is found, the search is made again on each tick.
        if (Worker != Host && !Worker->Knock.bDown && Worker->bLampManual)
        {
            Target = Worker;
            break;
        }
    }
    if (!Target)
    {
        return;
    }
    const FVector At = Target->GetActorLocation();
    UE_LOG(LogZorvane, Log, "AUTOTEST host: client employee at %s, host at %s", VectorText(At).c_str(), VectorText(Host->GetActorLocation()).c_str());
    const FVector Dir = (At - Host->GetActorLocation()).GetSafeNormal();
    // Up crossed with the line from host to client gives a level direction square to it: for a
    // client along +X it is +Y. The blast then sits 80 cm to the side and 85 cm below the worker's
    // centre, and not on the host's side.
    const FVector Beside = FVector::CrossProduct(FVector(0, 0, 1), Dir);
    if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Host))
    {
        Slapstick->ApplyBlast(At + Beside * 80.0 - FVector(0, 0, 85), 170.f, Host, FVector(0, 0, 1), FString(), nullptr, false);
    }
    S.Knocked = Target;
    // Set even if there was no slapstick subsystem to make the blast; the check below then fails,
    // and HostGetUpWatch still brings the step to an end.
    S.KnockTime = R.StepTime;
    R.Check(Target->Knock.bDown && ZorvAutoTest::IsBodySimulating(*Target), "host: a charge beside the client's employee knocks them over (server ragdoll)");
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(Host);
    AZorvFrankie* Frankie = Director ? Cast<AZorvFrankie>(Director->Frankie.Get()) : nullptr;
    R.Check(Frankie && Frankie->StartVisit(EZorvFrankieVisit::Stick), "host: Frankie sets off on a visit (one stick)");
    R.Check(!Host->Knock.bDown, "host: the host who set it stays up");
}

// Follows the knocked worker from the blast until it is up, then judges time and place once.
void HostGetUpWatch(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    if (S.KnockTime < 0.f || S.bGetUpSettled)
    {
        return;
    }
    AZorvCharacter* Knocked = S.Knocked.Get();
    if (Knocked && R.AtTime(S.KnockTime + 0.8f))
    {
        R.Shot("host_sees_client_ragdoll");
    }
    const float Since = R.StepTime - S.KnockTime;
    if (!Knocked || Knocked->Knock.bDown)
    {
        // Gives up when the worker is gone or still down after 8 s. The flag is set before the
        // failed check, so HostStep2 need not wait for its own time limit.
        if (!Knocked || Since > 8.f)
        {
            S.bGetUpSettled = true;
            R.Check(false, "host: client's employee got up");
        }
        return;
    }
    S.bGetUpSettled = true;
    // Getting up counts within 5.5 s; a worker up after 6 s is settled here as a failure, without
    // waiting for the 8 s limit. The place must match RecoverAt.
    R.Check(Since <= 5.5f && Within5CmEachAxis(Knocked->GetActorLocation(), Knocked->Knock.RecoverAt),
            Str::Printf("host: client's employee got up after %.1f s at the server's spot", Since));
}

// Places a jack and a pole on the first tick of the step and tightens their bolts over the
// following ticks, so the client can later count both pieces as built.
void HostScaffold(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Host = *C.Character;
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(&Host);
    if (!Builder)
    {
        return;
    }
    if (C.bFirstTickOfStep && C.Registry && C.GameState)
    {
        // Raises the balance to at least 10000 cents, 100.00 as ReportSite prints it, so the
        // placing does not fail for want of money; a larger balance is left alone.
        C.GameState->BalanceCents = std::max<int64>(C.GameState->BalanceCents, 10000);
        Hold(Host, 3, ToolItem(C, "ScaffoldKit"));
        const FVector P = Host.GetActorLocation() + FVector(250, -250, 0);
        FHitResult Hit;
        FCollisionObjectQueryParams Static;
        // The trace looks for static objects alone, so a worker or another moving thing in the way
        // is not taken for ground.
        Static.AddObjectTypesToQuery(ECC_WorldStatic);
        const FVector Ground = C.World->LineTraceSingleByObjectType(Hit, P + FVector(0, 0, 500), P - FVector(0, 0, 1500), Static,
                                                                           FCollisionQueryParams(FName("ZorvCoopPairJack")))
                                   ? FVector(Hit.ImpactPoint)
                                   : P - FVector(0, 0, 1500);
        FText Reason;
        // The jack is placed with structure id 0 and brings back the id of its structure. The pole
        // is then placed with that id, so it joins the jack and does not start a structure of its
        // own.
        AZorvScaffoldPiece* Jack = Builder->TryPlacePiece(uint8(EZorvScafPiece::BaseJack), 0, FIntVector(0, 0, 0), 0, Ground + FVector(0, 0, 25), 0.f, Reason);
        if (Jack)
        {
            S.Tower.Pieces.push_back(Jack);
            S.Tower.StructureId = Jack->StructureId;
            if (AZorvScaffoldPiece* Pole = Builder->TryPlacePiece(uint8(EZorvScafPiece::Pole), Jack->StructureId, FIntVector(0, 0, 0), 0,
                                                                  Ground + FVector(0, 0, 25), 0.f, Reason))
            {
                S.Tower.Pieces.push_back(Pole);
            }
        }
        R.Check(S.Tower.Pieces.size() == 2u, Str::Printf("host placed a scaffold base jack and pole (%s)", Reason.ToString().c_str()));
    }
    // Called on each tick. TightenNextBolt takes the tower in its present state, so it must come
    // after the placing.
    ZorvAutoTest::TightenNextBolt(&Host, S.Tower);
}

// Lights one long fuse for the client to watch and takes the stick away again before it can burn
// down.
void HostDynamite(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    if (!C.Registry)
    {
        return;
    }
    if (C.bFirstTickOfStep)
    {
        FHitResult Hit;
        FCollisionQueryParams Params{FName("ZorvCoopPairCharge")};
        const FVector From = DynamiteSpot + FVector(0, 0, 3000);
        const FVector Ground = C.World->LineTraceSingleByChannel(Hit, From, DynamiteSpot - FVector(0, 0, 3000), ECC_WorldStatic, Params)
                                   ? FVector(Hit.ImpactPoint)
                                   : DynamiteSpot - FVector(0, 0, 3000);
        AZorvExplosive* Charge = ZorvBlast::SpawnCharge(C.Character, C.Registry->FindTool(FName("Dynamite")), FTransform(Ground + FVector(0, 0, 3)), true,
                                                        FVector(0, 0, 1), FVector::ZeroVector, C.Character);
        if (Charge)
        {
            // The end of the fuse is given in server time, the clock the machines share. World
            // time is used when there is no game state.
            const double Now = C.GameState ? C.GameState->GetServerWorldTimeSeconds() : C.World->GetTimeSeconds();
            Charge->Light(Now + 90.0, C.Character);
            S.Charge = Charge;
        }
        R.Check(Charge && Charge->bLit, "host: lit a stick of dynamite by the client's spot (90 s fuse)");
    }
    // At 55 s the 90 s fuse still has about 35 s to burn.
    if (R.After(55.f))
    {
        if (AZorvExplosive* Charge = S.Charge.Get())
        {
            // It must never go off by the crew: the blast that counts is the scripted one.
            Charge->Destroy();
            S.Charge.Reset();
        }
    }
}

// Runs once, 4 s after the client joined: rake, backfill, then compact. The order matters, since
// the compactor needs the loose soil that the two buckets leave.
void HostGroundwork(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Host = *C.Character;
    if (!C.Registry || S.JoinedTime < 0.f || !R.AtTime(S.JoinedTime + 4.f))
    {
        return;
    }
    UZorvInventoryComponent& Slots = *Host.Inventory;
    // The active slot and the contents of slot 2 are kept, because three tools pass through that
    // slot, and both are put back at the end.
    const int32 Active = Slots.ActiveSlot;
    const FZorvItemInstance Slot2 = Slots.GetSlot(2);
    Hold(Host, 2, ToolItem(C, "GardenRake"));
    float Raked = 0.f;
    // Four rake strokes 40 cm apart, from 60 cm on one side to 60 cm on the other, all 150 cm
    // ahead.
    for (const double Dy : {-60.0, -20.0, 20.0, 60.0})
    {
        Raked += GroundworkAt(Host, 150.0, Dy, false);
    }
    for (int32 I = 0; I < 2; ++I)
    {
        Hold(Host, 2, SoilBucket(C, 20.f));
        FVector Eye;
        const FVector Dir = AimAt(Host, 215.0, 0.0, Eye);
        Host.DoBackfill(Eye, Dir);
    }
    Hold(Host, 2, ToolItem(C, "PlateCompactor"));
    // The first stroke is marked as new and lies at 330 cm; the five after it go on from there at
    // 215 cm, where the buckets were emptied.
    float Compacted = GroundworkAt(Host, 330.0, 0.0, true);
    for (int32 I = 0; I < 5; ++I)
    {
        Compacted += GroundworkAt(Host, 215.0, 0.0, false);
    }
    Slots.SetSlot(2, Slot2);
    Slots.SetActiveSlot(Active);
    UE_LOG(LogZorvane, Log, "AUTOTEST host groundwork: rake moved %.1f L, compactor moved %.1f L, seq now %u", Raked, Compacted,
           C.Terrain ? C.Terrain->LastSeq : 0u);
    R.Check(Raked > 0.5f && Compacted > 0.5f, Str::Printf("host raked (%.0f L) and compacted (%.0f L) with the client connected", Raked, Compacted));
}

// Acts out bucket work for the client to see: swings for three seconds, then a pour. Both are sent
// by multicast, and no soil is dug here.
void HostVacuumAndPour(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Host = *C.Character;
    if (!C.Registry || S.JoinedTime < 0.f)
    {
        return;
    }
    // Eight seconds after the join is four after HostGroundwork, which has put slot 2 back by
    // then; the contents saved here are therefore the host's own.
    const float V = S.JoinedTime + 8.f;
    if (R.AtTime(V))
    {
        S.SavedActiveSlot = Host.Inventory->ActiveSlot;
        S.SavedSlot2 = Host.Inventory->GetSlot(2);
        const UZorvToolDef* Bucket = C.Registry->FindTool(FName("Bucket"));
        // Half full, so that the client has a heap in the bucket to count.
        Hold(Host, 2, SoilBucket(C, Bucket ? Bucket->CapacityLitres * 0.5f : 0.f));
    }
    // Swings when the step time passes a multiple of 0.3 s in this tick: from 1.19 to 1.21 the
    // rounded-down quotient goes from 3 to 4. The rate is thus the same at any frame rate that
    // keeps up with it.
    if (R.StepTime > V + 0.5f && R.StepTime < V + 3.5f &&
        std::floor((R.StepTime - R.LastDeltaSeconds) / 0.3f) != std::floor(R.StepTime / 0.3f))
    {
        Host.MulticastSwing();
    }
    if (R.AtTime(V + 4.f))
    {
        Host.MulticastPour(Host.GetActorLocation() + Host.GetActorForwardVector() * 120.0 - FVector(0, 0, 60), 5,
                           FLinearColor(0.25f, 0.15f, 0.075f, 1.f).ToFColor(true));
        UE_LOG(LogZorvane, Log, "AUTOTEST host: vacuumed with a bucket for 3 s, then poured it (multicast)");
    }
    if (R.AtTime(V + 6.f) && S.SavedActiveSlot >= 0)
    {
        Hold(Host, 2, S.SavedSlot2);
        Host.Inventory->SetActiveSlot(S.SavedActiveSlot);
    }
}

// Runs all the host's jobs side by side on each tick. Each one keeps its own time, and the step
// ends when the waiting time is over and the get-up has been settled, or after 100 s at the
// latest.
void HostStep2(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    HostBlast(C);
    HostGetUpWatch(C);
    HostScaffold(C);
    HostDynamite(C);
    // Noted before the groundwork and the pour are called, as both do nothing while JoinedTime is
    // negative.
    if (C.Registry && C.GameState && S.JoinedTime < 0.f && CrewCount(C) >= 2)
    {
        S.JoinedTime = R.StepTime;
    }
    HostGroundwork(C);
    HostVacuumAndPour(C);
    if (R.After(AZorvAutoTest::GetHostWaitSeconds()) && (S.bGetUpSettled || R.After(100.f)))
    {
        ReportSite(C);
        R.NextStep();
    }
}

void HostStep3(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    // Waits at least 4 s, then until the client has left, but no longer than 25 s, so a client
    // that stays cannot hold up the run.
    if (!R.After(4.f) || (CrewCount(C) > 1 && !R.After(25.f)))
    {
        return;
    }
    if (const AZorvGameMode* Mode = C.World->GetAuthGameMode<AZorvGameMode>())
    {
        R.Check(!Mode->Session.Crew.RejoinKits.empty(), "host kept the departed client's kit for rejoin");
    }
    R.Finish();
}

// --- Client ---

void ClientWatch(FZorvScenarioContext& C)
{
    // Keeps the best of what the host's bucket has shown. Reach, heap and pour last for moments,
    // so looking once at a fixed time could miss them.
    FCoopPair& S = Pair();
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(C.World))
    {
        if (Worker == C.Character)
        {
            continue;
        }
        S.GreatestReach = std::max(S.GreatestReach, Worker->BucketReach());
        S.bPourSeen = S.bPourSeen || Worker->GetPourPhase() >= 0.f;
        S.GreatestHeap = std::max(S.GreatestHeap, Worker->HeapClodsThirdPerson());
    }
}

// Watches what the host has set up: the lit fuse at 7 s, the bolted scaffold at 7.5 s, then the
// host's name tag and look from close by at 8 s.
void ClientStep2(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Own = C.Character;
    AZorvExplosive* Charge = nullptr;
    for (AZorvExplosive* Each : TActorRange<AZorvExplosive>(C.World))
    {
        // If several sticks are lit, the last one found is used; an unlit one does not replace it.
        Charge = Each->bLit ? Each : Charge;
    }
    // The view turns to the stick 1.2 s before the picture at 6.6 s and stays there past the check
    // at 7 s.
    if (Charge && R.StepTime > 5.4f && R.StepTime < 7.2f)
    {
        AZorvAutoTest::LookAt(Own, Charge->GetActorLocation());
    }
    if (R.AtTime(6.6f))
    {
        R.Shot("client_sees_lit_fuse");
    }
    if (R.AtTime(7.0f))
    {
        const float Left = Charge ? Charge->GetSecondsLeft() : -1.f;
        const bool bSpark = Charge && Charge->Spark && Charge->Spark->IsActive();
        const AActor* LitBy = Charge ? Charge->LitBy.Get() : nullptr;
        // LitBy must be known and must not be this client's worker, which shows that the host's
        // name came across with the fuse.
        R.Check(Charge && Left > 1.f && bSpark && LitBy && LitBy != Own,
                Str::Printf("client sees the host's lit dynamite burning (replicated fuse: %.0f s left, spark %s)", Left, bSpark ? "on" : "off"));
    }
    if (R.AtTime(7.5f))
    {
        int32 Pieces = 0, Built = 0;
        for (AZorvScaffoldPiece* Piece : TActorRange<AZorvScaffoldPiece>(C.World))
        {
            Pieces += 1;
            Built += Piece->AreAllBoltsTight() ? 1 : 0;
        }
        // Two built pieces are wanted, the jack and the pole from HostScaffold. A piece counts as
        // built once all its bolts are tight.
        R.Check(Built >= 2, Str::Printf("client sees the host's scaffold, bolted (%d pieces, %d built)", Pieces, Built));
    }
    if (!R.After(8.f))
    {
        return;
    }
    ReportSite(C);
    if (AZorvCharacter* Host = FirstOtherWorker(C.World, Own))
    {
        const FVector At = Host->GetActorLocation();
        // Stands 300 cm in front of the host and a little to its right, so that face, beard and
        // hat are in the picture. HostBlast later finds the client's worker near this place.
        Own->SetActorLocation(At + Host->GetActorForwardVector() * 300.0 + Host->GetActorRightVector() * 60.0, false, nullptr, ETeleportType::TeleportPhysics);
        AZorvAutoTest::LookAt(Own, At + FVector(0, 0, 40));
        FString Tag = Host->NameTag ? Host->NameTag->Text.ToString() : FString();
        Tag = Str::Replace(Tag, "\n", " / ");
        R.Check(Str::Contains(Tag, "EMP-", ESearchCase::IgnoreCase), Str::Printf("client sees the host's name tag (%s)", Tag.c_str()));
        R.Shot("client_sees_host");
        // The meshes show what the host's body wears on this machine, and the player state shows
        // what was chosen; the check wants both to agree.
        const UStaticMesh* Beard = Host->LookComp ? Host->LookComp->GetPieceMesh(EZorvLookSlot::FacialHair) : nullptr;
        const UStaticMesh* Hat = Host->LookComp ? Host->LookComp->GetPieceMesh(EZorvLookSlot::Hat) : nullptr;
        const FString BeardName = Beard ? Beard->GetName() : FString("none");
        const FString HatName = Hat ? Hat->GetName() : FString("none");
        const AZorvPlayerState* HostState = Host->GetPlayerState<AZorvPlayerState>();
        const bool bFull = HostState && Str::EqualsIgnoreCase(ZorvLookCatalog::GetPiece(EZorvLookSlot::FacialHair, HostState->Look.FacialHair).Id, "full");
        R.Check(bFull && Str::EqualsIgnoreCase(BeardName, "SM_Look_Beard_Full") && Str::EqualsIgnoreCase(HatName, "SM_Look_Hat_Party"),
                Str::Printf("client sees the host's chosen beard and hat (%s, %s)", BeardName.c_str(), HatName.c_str()));
    }
    R.NextStep();
}

// Signals that it is ready, waits to be knocked over, checks the props and the camera 0.8 s into
// the fall, then the getting up, and finishes 1.5 s after that.
void ClientStep3(FZorvScenarioContext& C)
{
    FCoopPair& S = Pair();
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Own = *C.Character;
    if (C.bFirstTickOfStep)
    {
        // The toggle sets off the host's blast, so the client should have nothing left to check on
        // its feet when it is made.
        Own.ToggleLamp();
        R.Check(S.GreatestReach > 0.7f && S.bPourSeen && S.GreatestHeap >= 1,
                Str::Printf("client: saw the host's bucket held out while vacuuming (reach %.2f), its heap (%d clods) and the pour's tip (%s)",
                            S.GreatestReach, S.GreatestHeap, S.bPourSeen ? "seen" : "not seen"));
    }
    // The time is taken when this machine sees the worker down, so the later delays run from the
    // client's own view of the knock and not from the host's clock.
    if (S.KnockTime < 0.f && Own.Knock.bDown)
    {
        S.KnockTime = R.StepTime;
        R.Check(ZorvAutoTest::IsBodySimulating(Own), "client: its own employee is ragdolled (server decided, simulated locally)");
    }
    if (S.KnockTime >= 0.f && R.AtTime(S.KnockTime + 0.8f))
    {
        const AZorvComedyDirector* Director = AZorvComedyDirector::Get(&Own);
        R.Check(Director && Director->Kevin.Get() && Director->Sign.Get() && Director->Dumpster.Get() && Director->SuggestionBox.Get() &&
                    Director->SignResets >= 1,
                Str::Printf("client: comedy replicated (Kevin, sign, dumpster, box; sign resets %d)", Director ? Director->SignResets : -1));
        // Without a game state the seed is 0; the planned count must also be above 0, so an empty
        // plan cannot pass as complete.
        const int32 Seed = C.GameState ? C.GameState->SiteGen.Seed : 0;
        const int32 Planned = int32(ZorvCamp::PlanBreakables(Seed).size());
        const int32 Standing = PlannedBreakablesStanding(C.World, Seed);
        R.Check(Planned > 0 && Standing == Planned,
                Str::Printf("client: the new site's crates, barrels and boulders stand where the host put them (%d of %d)", Standing, Planned));
        const AZorvFrankie* Frankie = Director ? Cast<AZorvFrankie>(Director->Frankie.Get()) : nullptr;
        R.Check(Frankie && Frankie->bShown && Frankie->Mode != EZorvFrankieMode::Away && Director->FrankieVisits >= 1,
                Str::Printf("client: Frankie replicated, on the visit the host sent him on (mode %d, shown %d, %d visits)",
                            Frankie ? int32(Frankie->Mode) : -1, Frankie ? int32(Frankie->bShown) : -1, Director ? Director->FrankieVisits : -1));
        R.Check(AZorvFlyingHat::FindForWearer(&Own) && Own.HardHat && Own.HardHat->bHiddenInGame,
                "client: its own hard hat flew off (replicated prop, the one on the head hidden)");
        // Stays 0 when controller or camera is missing, which then fails the check for more than
        // 100 cm.
        double Off = 0.0;
        if (C.Controller && Own.Camera)
        {
            FVector View;
            FRotator Facing;
            C.Controller->GetPlayerViewPoint(View, Facing);
            Off = FVector::Dist(View, Own.Camera->GetComponentLocation());
        }
        R.Check(Own.IsRagdollOrRecovering() && Off > 100.0, Str::Printf("client: follow camera on its own ragdoll (%.0f cm off the eyes)", Off));
        R.Shot("client_ragdoll");
    }
    if (S.KnockTime >= 0.f && !S.bGetUpSettled && !Own.Knock.bDown)
    {
        S.bGetUpSettled = true;
        S.GetUpTime = R.StepTime;
        const float Since = R.StepTime - S.KnockTime;
        const UCharacterMovementComponent* Move = Own.GetCharacterMovement();
        // Besides time and place, the movement mode must no longer be MOVE_None, or the worker
        // would stand at the right spot unable to walk.
        R.Check(Since <= 5.5f && Move && Move->MovementMode != MOVE_None && Within5CmEachAxis(Own.GetActorLocation(), Own.Knock.RecoverAt),
                Str::Printf("client: got up after %.1f s at the server's spot and can move", Since));
    }
    // The body gets 1.5 s to return from physics to the animation before that is checked.
    if (S.bGetUpSettled && R.StepTime > S.GetUpTime + 1.5f)
    {
        R.Check(!ZorvAutoTest::IsBodySimulating(Own), "client: the body is back on the animation (physics off) after getting up");
        R.Shot("client_up");
        R.Finish();
    }
    else if (R.After(40.f))
    {
        // Reached after 40 s if the worker was never knocked over, and also if it went down and
        // did not get up again.
        R.Check(false, "client: knocked over by the host's charge");
        R.Finish();
    }
}
} // namespace

namespace ZorvScenarios
{
// Called on each tick in both processes. Steps 0 and 1 are shared; from step 2 on, each side plays
// its own part, and the sides keep in time through the world they share and not through their step
// numbers.
void CoopPair(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const bool bHost = IsHost(C);
    if (!bHost)
    {
        // Runs before the step itself, so what is seen in this tick already counts when
        // ClientStep3 judges the bucket.
        ClientWatch(C);
    }
    switch (R.Step)
    {
    case 0:
        Join(C);
        break;
    case 1:
        Dig(C);
        break;
    case 2:
        bHost ? HostStep2(C) : ClientStep2(C);
        break;
    default:
        if (R.AtTime(1.5f))
        {
            R.Shot(bHost ? "host_end" : "client_end");
        }
        bHost ? HostStep3(C) : ClientStep3(C);
        break;
    }
}
} // namespace ZorvScenarios
