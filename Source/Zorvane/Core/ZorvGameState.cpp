// AZorvGameState: construction, replication, the tick, the working day as the site's actors see
// it, company messages and the start of site play. The other sections are in ZorvGameState*.cpp.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <random>

// Keeps the site's shared company state on the authority and passes it on in two ways: replicated
// fields carry standing values, multicast calls carry moments such as messages, sirens and
// incident reports. Tick drives the shift clock, last call, shift end, story and radio on the
// authority; a client leaves it after the base tick. The _Implementation functions shown here
// stamp what arrives with the receiving machine's own world time. BeginPlay seeds the line picker
// and fills the clock, BeginSitePlay sets up the depth survey and the shift's baselines. The
// survey follows the terrain through a delegate, and a restore loads its blob or rebuilds it from
// the dug ground.
ZCLASS_IMPL(AZorvGameState)
ZNET_FUNCTION(AZorvGameState, MulticastShiftSummary, Multicast, Reliable,
              (int32 EndedDay, const TArray<FZorvShiftSummaryLine>& Lines, int64 ShiftEarnings, const FZorvShiftReport& Report), EndedDay,
              Lines, ShiftEarnings, Report)
ZNET_FUNCTION(AZorvGameState, MulticastEvent, Multicast, Reliable, (const FString& Message), Message)
ZNET_FUNCTION(AZorvGameState, MulticastSiteCall, Multicast, Unreliable, (EZorvSfx Sfx, float Volume), Sfx, Volume)
ZNET_FUNCTION(AZorvGameState, MulticastRadioLine, Multicast, Reliable,
              (EZorvRadioSpeaker Kind, FName BeatId, const FString& Speaker, const FString& Message, bool bUnknown), Kind, BeatId, Speaker,
              Message, bUnknown)
ZNET_FUNCTION(AZorvGameState, MulticastRadio, Multicast, Reliable, (const FString& Speaker, const FString& Message, bool bUnknown), Speaker,
              Message, bUnknown)
ZNET_FUNCTION(AZorvGameState, MulticastIncident, Multicast, Reliable, (int32 Number, const FString& Report), Number, Report)
ZNET_FUNCTION(AZorvGameState, MulticastCatalogNews, Multicast, Reliable, (const TArray<FName>& ToolIds, const FString& DurudaLine), ToolIds,
              DurudaLine)

namespace
{
// When a thirteenth message arrives, KeepRecentMessage drops the oldest.
constexpr int32 MaxRecentMessages = 12;

// Tick picks from these with the fixed range 0 to 4, so a change in the number of lines needs the
// same change there.
const char* const LastCallLines[5] = {
    "Last call, Site 7. Thirty minutes to the whistle. Anything not in the hopper by then is a hobby.",
    "Half an hour left. Harold says \"finish strong\". Harold is at home.",
    "Last call. Loads to the hopper, please. The hopper misses you.",
    "Thirty minutes. If you're at the bottom of the shaft, start climbing now. I am not coming to get you.",
    "Last call for dirt. Last call for dirt. That's it, that's the announcement.",
};

// Whether this machine has a local player with a pawn, and where that pawn stands.
bool FindLocalPawnLocation(const UWorld* World, FVector& OutLocation)
{
    if (!World)
    {
        return false;
    }
    APlayerController* Controller = World->GetFirstPlayerController();
    // The first controller in a world need not belong to this machine: on a dedicated server it is
    // a remote player's. OutLocation is written only when the result is true.
    if (!Controller || !Controller->IsLocalController())
    {
        return false;
    }
    APawn* Pawn = Controller->GetPawn();
    if (!Pawn)
    {
        return false;
    }
    OutLocation = Pawn->GetActorLocation();
    return true;
}
} // namespace


AZorvGameState::AZorvGameState()
{
    PrimaryActorTick.bCanEverTick = true;
    // Ordinary field changes may wait about a quarter of a second for the next update, so a change
    // that must show sooner calls ForceNetUpdate.
    NetUpdateFrequency = 4.f;
    SetReplicates(true);
    bAlwaysRelevant = true;
}

void AZorvGameState::DeclareProperties(TPropertyBuilder<AZorvGameState>& P)
{
    // Replicated members in the order clients apply them.
    ZPROP(P, BalanceCents).Replicated();
    ZPROP(P, LifetimeEarningsCents).Replicated();
    ZPROP(P, CompanyXP).Replicated();
    ZPROP(P, CompanyLevel).Replicated();
    ZPROP(P, FootageRecordM).Replicated();
    ZPROP(P, Unlocks).Replicated();
    ZPROP(P, ActiveOrders).Replicated();
    ZPROP(P, CompletedOrders).Replicated();
    ZPROP(P, DeepestM).Replicated();
    ZPROP(P, TotalExcavatedM3).Replicated();
    ZPROP(P, Day).Replicated();
    ZPROP(P, ShiftSecondsRemaining).Replicated();
    ZPROP(P, bShiftGateShut).Replicated();
    ZPROP(P, Discoveries).Replicated();
    ZPROP(P, Blackouts).Replicated();
    ZPROP(P, bRelaxed).Replicated();
    ZPROP(P, Rockfalls).Replicated();
    ZPROP(P, PiecesBuilt).Replicated();
    ZPROP(P, SlapstickMode).Replicated();
    ZPROP(P, Incidents).Replicated();
    // The notify stamps the time of the act change on a receiving client; the authority gets its
    // first stamp in BeginSitePlay.
    ZPROP(P, CurrentAct).RepNotify(&AZorvGameState::OnRep_CurrentAct);
    ZPROP(P, CatalogNew).Replicated();
    ZPROP(P, SiteZeroZ).Replicated();
    ZPROP(P, bSiteZeroSet).Replicated();
    ZPROP(P, ShiftDeepestM).Replicated();
    ZPROP(P, DayStartDeepestM).Replicated();
    ZPROP(P, ShiftTargetLitres).Replicated();
    ZPROP(P, ShiftHopperLitres).Replicated();
    ZPROP(P, ShiftTargetStreak).Replicated();
    ZPROP(P, LastTargetResult).Replicated();
    ZPROP(P, SiteName).Replicated();
    ZPROP(P, HostName).Replicated();
    ZPROP(P, HostPlayerId).Replicated();
    ZPROP(P, bShiftReportOpen).Replicated();
    ZPROP(P, SiteGen).Replicated();
    // Editable defaults and the transient order list.
    ZPROP(P, ShiftLengthSeconds).Edit();
    ZPROP(P, MaxActiveOrders).Edit();
    ZPROP(P, AllOrders).Transient();
}

void AZorvGameState::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    if (World && GetNetMode() != NM_DedicatedServer)
    {
        // The mine's air deepens with the depth of this machine's own worker.
        FZorvUndergroundAtmosphere::SetDepthProbe([](const APawn* Pawn, float& OutDepthM) {
            // Returning false leaves OutDepthM untouched, so a pawn that is not a worker supplies
            // no depth.
            if (!Pawn || !Pawn->IsA<AZorvCharacter>())
            {
                return false;
            }
            OutDepthM = ZorvDepth::GetActorDepthBelowSurfaceM(Pawn);
            return true;
        });
        // The lighting is a local effect of every machine with a view: never saved, never kept.
        if (AZorvDayNight* DayNight = World->SpawnActor<AZorvDayNight>())
        {
            DayNight->SetFlags(RF_Transient);
        }
    }
    if (HasAuthority())
    {
        // The mask clears the sign bit, so the seed is never negative: 0xffffffff becomes
        // 2147483647 instead of -1. The seed comes from the random device and not from the site's
        // seed, so the spoken lines are not reproducible from the site.
        LineRandom.Initialize(static_cast<int32>(std::random_device{}() & 0x7fffffff));
        ShiftSecondsRemaining = ShiftLengthSeconds;
        ShiftStartBalanceCents = BalanceCents;
        bLastCallFired = false;
    }
}

void AZorvGameState::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!HasAuthority())
    {
        return;
    }
    TrackCrewDepths();
    AchievementCheckTimer -= DeltaSeconds;
    if (AchievementCheckTimer <= 0.f)
    {
        // The timer restarts at a full two seconds instead of carrying the overshoot, so a long
        // frame brings one check and not several in a row.
        AchievementCheckTimer = 2.f;
        CheckAchievements();
    }
    // Tried again each tick until the flag is set, so a snapshot that cannot be taken yet is only
    // postponed.
    if (!bShiftStartUnlockedTaken)
    {
        TakeUnlockedToolsSnapshot();
    }
    // An open report or a shut gate stops the clock and the curve sampling together, so the curves
    // gain no samples for time the shift did not spend.
    if (!bShiftReportOpen && !bShiftGateShut)
    {
        ShiftSecondsRemaining -= DeltaSeconds;
        SampleShiftCurves();
    }
    // The factor is 1/24 of the shift: with a length of 1200 seconds the call comes at 50 seconds
    // left, which the messages present as thirty minutes. The flag keeps it to one call while the
    // clock runs through that window. A frame that jumps from above the window to zero or below
    // skips the call and goes straight to EndShift.
    if (!bLastCallFired && ShiftSecondsRemaining > 0.f && ShiftSecondsRemaining <= ShiftLengthSeconds * 0.041666668f)
    {
        bLastCallFired = true;
        MulticastRadio("Duruda", LastCallLines[LineRandom.RandRange(0, 4)], false);
        PostEvent("LAST CALL: 30 minutes to the whistle. Get your loads to the hopper.");
        MulticastSiteCall(EZorvSfx::LastCallSiren, 0.45f);
        RemindShiftTarget();
    }
    // Tested after the countdown, so the shift ends in the same tick that uses up the clock. The
    // gate is not asked here. The condition holds again next tick unless the report has opened or
    // the clock has been refilled.
    if (ShiftSecondsRemaining <= 0.f && !bShiftReportOpen)
    {
        EndShift();
    }
    StoryCheckTimer -= DeltaSeconds;
    if (StoryCheckTimer <= 0.f)
    {
        StoryCheckTimer = 1.f;
        TickStory();
        CheckCatalogNews();
    }
    TickRadio(DeltaSeconds);
}

void AZorvGameState::OnRep_CurrentAct()
{
    // This is the client's own clock at the moment the value arrived, so it must not be compared
    // with a time taken on the host.
    const UWorld* World = GetWorld();
    ActChangedAt = World ? World->GetTimeSeconds() : 0.0;
}

UZorvContentRegistry* AZorvGameState::GetRegistry() const
{
    // An override set on this game state wins over the shared registry; go through this function
    // so that both cases read the same content.
    if (UZorvContentRegistry* Override = ContentRegistry.Get())
    {
        return Override;
    }
    return UZorvContentRegistry::Get(this);
}

int32 AZorvGameState::GetNumPlayers() const
{
    return static_cast<int32>(PlayerArray.size());
}

// --- The working day as the site's actors see it ---

void AZorvGameState::SetShiftGateShut(bool bShut)
{
    bShiftGateShut = bShut;
    // Sends the gate's state without waiting for the next regular update.
    ForceNetUpdate();
}

// Returns an index from 0 to Count - 1, so Count must be at least 1; a Count of 5 gives 0 to 4.
// The generator is seeded in BeginPlay on the authority only.
int32 AZorvGameState::PickLine(int32 Count)
{
    return LineRandom.RandRange(0, Count - 1);
}

// The call is declared unreliable, so a machine may miss the sound; anything the crew must know
// has to travel by a reliable message as well.
void AZorvGameState::CallSite(EZorvSfx Sfx, float Volume)
{
    MulticastSiteCall(Sfx, Volume);
}

void AZorvGameState::RadioCrew(const FString& Speaker, const FString& Message, bool bUnknown)
{
    MulticastRadio(Speaker, Message, bUnknown);
}

// --- Company messages ---

void AZorvGameState::KeepRecentMessage(double Time, const FString& Message)
{
    RecentMessages.push_back({Time, Message});
    while (static_cast<int32>(RecentMessages.size()) > MaxRecentMessages)
    {
        RecentMessages.erase(RecentMessages.begin());
    }
}

// Plays at the local pawn's position, so a machine without a local pawn, such as a dedicated
// server, stays silent.
void AZorvGameState::PlayLocalCue(EZorvSfx Cue, float Volume)
{
    FVector At;
    if (FindLocalPawnLocation(GetWorld(), At))
    {
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(Cue, At, Volume);
        }
    }
}

void AZorvGameState::PostEvent(const FString& Message)
{
    // A client's call is dropped here; otherwise its message would not be one the whole crew
    // shares.
    if (!HasAuthority())
    {
        return;
    }
    MulticastEvent(Message);
}

void AZorvGameState::MulticastEvent_Implementation(const FString& Message)
{
    UWorld* World = GetWorld();
    // Stored before the broadcast, so a listener that reads RecentMessages already finds this
    // message there.
    KeepRecentMessage(World ? World->GetTimeSeconds() : 0.0, Message);
    OnCompanyEvent.Broadcast(Message);
    UE_LOG(LogZorvane, Log, "[Company] %s", Message.c_str());
    static const char* const Fanfares[] = {"WORK ORDER COMPLETE", "COMPANY LEVEL", "DISCOVERY", "ACHIEVEMENT"};
    // Only the start of the text counts, in either case: "Company level 3" gets the fanfare, "New
    // company level" does not. Rewording one of these messages at its source therefore silences
    // its cue.
    const bool bFanfare =
        std::any_of(std::begin(Fanfares), std::end(Fanfares), [&Message](const char* Prefix) { return Str::StartsWith(Message, Prefix, ESearchCase::IgnoreCase); });
    if (bFanfare)
    {
        PlayLocalCue(EZorvSfx::OrderComplete, 0.7f);
    }
}

// Counts up first and returns the new total, so with 7 incidents recorded the next one is number
// 8. Incidents is replicated, so the number has to be drawn on the authority.
int32 AZorvGameState::RaiseIncidentNumber()
{
    Incidents += 1;
    return Incidents;
}

void AZorvGameState::NoteKnockDown(APlayerState* Victim, APlayerState* Instigator)
{
    // The cast gives null for a missing player state as well as for one of another type, so either
    // argument may be null and the other is still counted.
    if (AZorvPlayerState* Down = dynamic_cast<AZorvPlayerState*>(Victim))
    {
        Down->TimesRagdolled += 1;
        Down->ShiftRagdolled += 1;
        Down->ForceNetUpdate();
    }
    // Someone who knocks themselves down gets the fall counted above but no credit for a launch.
    if (AZorvPlayerState* By = dynamic_cast<AZorvPlayerState*>(Instigator); By && Instigator != Victim)
    {
        By->CrewLaunched += 1;
        By->ShiftLaunched += 1;
        By->ForceNetUpdate();
    }
}

void AZorvGameState::MulticastIncident_Implementation(int32 Number, const FString& Report)
{
    const UWorld* World = GetWorld();
    LastIncidentText = Report;
    // The number travels with the report because the replicated Incidents counter may arrive
    // earlier or later than this call. Only the latest report is kept.
    LastIncidentNumber = Number;
    LastIncidentAt = World ? World->GetTimeSeconds() : 0.0;
    UE_LOG(LogZorvane, Log, "[Incident #%d] %s", Number, Report.c_str());
}

void AZorvGameState::MulticastSiteCall_Implementation(EZorvSfx Sfx, float Volume)
{
    UWorld* World = GetWorld();
    // The time and the sound are recorded even where no effects subsystem exists to play it.
    SiteCallAt = World ? World->GetTimeSeconds() : 0.0;
    LastSiteCall = static_cast<int32>(Sfx);
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlayForListener(Sfx, Volume);
    }
}


void AZorvGameState::BeginSitePlay(bool bLoaded)
{
    if (!HasAuthority())
    {
        return;
    }
    EnsureDepthSurvey();
    RebaseShiftStart();
    // A target above zero, such as one already restored, is kept; only a shift without one gets a
    // new target.
    if (ShiftTargetLitres <= 0.f)
    {
        AnnounceShiftTarget();
    }
    // Incidents runs on across shifts, so this start value is needed to tell the shift's own: 7 at
    // the start and 9 later make 2.
    ShiftStartIncidents = Incidents;
    const UWorld* World = GetWorld();
    // In a self-test the act change is dated before the world's time zero, so at time 0 it already
    // counts as 100 seconds old.
    ActChangedAt = FZorvRunMode::Get().bSelfTest ? -100.0 : (World ? World->GetTimeSeconds() : 0.0);
    TickStory();
    if (bLoaded)
    {
        QueueShiftBeat(EZorvBeatTrigger::ShiftStart);
    }
}

// May be called repeatedly. Without a terrain actor the survey object is still created but the
// handle stays invalid, so a later call tries the hook-up again.
void AZorvGameState::EnsureDepthSurvey()
{
    if (!HasAuthority())
    {
        return;
    }
    if (!DepthSurvey)
    {
        DepthSurvey = std::make_shared<FZorvDepthSurvey>();
    }
    // A second handler would feed every terrain operation to the survey twice.
    if (DepthSurveyHandle.IsValid())
    {
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    // The handler holds neither the survey nor the terrain: either may go first.
    std::weak_ptr<FZorvDepthSurvey> WeakSurvey = DepthSurvey;
    TWeakObjectPtr<AZorvTerrainActor> WeakTerrain = Terrain;
    DepthSurveyHandle = Terrain->OnOpAppliedDelegate.AddLambda([WeakSurvey, WeakTerrain](const FZorvOp& Op, const FZorvOpResult& Result) {
        TSharedPtr<FZorvDepthSurvey> Survey = WeakSurvey.lock();
        AZorvTerrainActor* Actor = WeakTerrain.Get();
        // A subtraction that removed no litres left the ground as it was and needs no update.
        // Operations of other modes go through whatever their litres.
        if (!Survey || !Actor || (Op.Mode == EZorvOpMode::Subtract && !(Result.TotalLitres > 0.0)))
        {
            return;
        }
        Survey->UpdateForOp(Actor->VoxelWorld.get(), Op);
    });
}

void AZorvGameState::RestoreDepthSurvey(const TArray<uint8>& Blob)
{
    if (!HasAuthority())
    {
        return;
    }
    // Comes first because it creates the survey object even when no terrain is found, which makes
    // the dereference below valid.
    EnsureDepthSurvey();
    if (DepthSurvey->LoadBlob(Blob))
    {
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    // Without voxel data there is nothing to rebuild from, so the survey stays as the failed load
    // left it.
    if (!Terrain || !Terrain->VoxelWorld)
    {
        return;
    }
    const double Started = FPlatformTime::Seconds();
    DepthSurvey->RebuildFromWorld(Terrain->VoxelWorld.get());
    // Must follow the rebuild, so that the baseline is taken from the rebuilt cells. The rebuild
    // runs inside this call, so the caller waits for the milliseconds logged below.
    DepthSurvey->MarkBaseline();
    UE_LOG(LogZorvane, Log, "Depth survey rebuilt from the dug ground: %d cells in %.0f ms", DepthSurvey->NumCells(),
           (FPlatformTime::Seconds() - Started) * 1000.0);
}
