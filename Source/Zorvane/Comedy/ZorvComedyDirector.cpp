/*
 * Runs the camp's comedy on the server and replicates the results. Tick watches the incident
 * count, times workers at camp, stages Kevin's appearances and answers suggestions, while methods
 * such as OnIncident and NoteKevinTheft take in single events. Tallies per worker gather in
 * ShiftStats until AwardShift turns them into titles and clears them; PlayShiftJingle has to
 * follow it, because it starts the critters' new shift. Sounds leave through PlaySfx and radio
 * lines through SayOnRadio. SaveState and RestoreState carry the lasting counters and Kevin's
 * stash between sessions.
 */
#include "Zorvane/Comedy/ZorvComedyDirector.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioStatics.h"
#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/Comedy/ZorvCampPoster.h"
#include "Zorvane/Comedy/ZorvCritterLinks.h"
#include "Zorvane/Comedy/ZorvComedyText.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Comedy/ZorvIncidentSign.h"
#include "Zorvane/Comedy/ZorvPAHorn.h"
#include "Zorvane/Comedy/ZorvShiftPlaque.h"
#include "Zorvane/Comedy/ZorvSuggestionBox.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvHandedClass.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Physics/ZorvSlapCause.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSavedComedy.h"
#include "Zorvane/Save/ZorvSavedItem.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvComedyDirector)

// The floors below make and find the director through its link, from this class.
static const bool GDirectorClassHandedIn = (TZorvHandedClass<FZorvComedyDirectorSlot>::Set(&AZorvComedyDirector::StaticClass), true);
// Unreliable, so a machine may miss a call. Use it for sounds only, not for state that has to
// arrive.
ZNET_FUNCTION(AZorvComedyDirector, MulticastSfx, Multicast, Unreliable, (const FString& Sound, const FVector& At, float Volume, float RadiusCm),
              Sound, At, Volume, RadiusCm)

namespace
{
// Kevin is kept as a plain actor, so his interface is reached by a run-time cast. The result is
// null without a director, without Kevin or when the actor lacks the interface, so callers need to
// test just this pointer.
IZorvKevinLink* KevinOf(const AZorvComedyDirector* Director)
{
    return Director ? dynamic_cast<IZorvKevinLink*>(Director->Kevin.Get()) : nullptr;
}

IZorvFrankieLink* FrankieOf(const AZorvComedyDirector* Director)
{
    return Director ? dynamic_cast<IZorvFrankieLink*>(Director->Frankie.Get()) : nullptr;
}

// Null while the world has no game state, or has one of another class, so callers test the result
// before use.
AZorvGameState* SiteState(const AActor* Actor)
{
    const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    return World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
}

FActorSpawnParameters AlwaysSpawn()
{
    FActorSpawnParameters Params;
    // Without this override a spawn that overlaps something already standing there could be moved
    // or refused.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return Params;
}

FRandomStream& ComedyRandom()
{
    // The seed is fixed, so every run draws the same sequence. Hats, sound pitches and suggestions
    // share this stream, and an added draw in one of them shifts the later draws of the others.
    static FRandomStream Stream(0x5EED);
    return Stream;
}

double HorizontalDistance(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

USoundBase* LoadCue(const FString& Name)
{
    // An object path names the asset twice: SFX_Bonk becomes
    // /Game/Zorvane/Audio/SFX_Bonk.SFX_Bonk. The cast gives null for an asset that is not a sound.
    return Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Audio/" + Name + "." + Name));
}
} // namespace

FZorvComedyTunables& FZorvComedyTunables::Get()
{
    static FZorvComedyTunables Tunables;
    return Tunables;
}

const TArray<FString>& AZorvComedyDirector::GetCueNames()
{
    // BeginPlay loads these ahead of time, so that their first play does not wait for a load. A
    // sound outside the list still works: MulticastSfx_Implementation loads and caches it on first
    // use.
    static const TArray<FString> Names = {"SFX_Bonk",      "SFX_Clang",     "SFX_SlideWhistle", "SFX_SignFlip",  "SFX_PAJingle", "SFX_Chitter_1",
                                          "SFX_Chitter_2", "SFX_Chitter_3", "SFX_HatOn",        "SFX_Squeak",    "SFX_LidClunk", "SFX_PaperSlip",
                                          "SFX_MemoDing",  "SFX_TailSlap",  "SFX_Gnaw",         "SFX_Sorry",     "SFX_WoodDrop"};
    return Names;
}

// Kept shallowest first, because TickKevinSightings works on the first mark that is reached and
// still locked.
const TArray<AZorvComedyDirector::FDepthMark>& AZorvComedyDirector::GetDepthMarks()
{
    // Every mark is the depth its flag names.
    static const TArray<FDepthMark> Marks = {{75, "Kevin.Seen75"}, {225, "Kevin.Seen225"}, {300, "Kevin.Seen300"}, {450, "Kevin.Seen450"}};
    return Marks;
}

AZorvComedyDirector::AZorvComedyDirector()
{
    PrimaryActorTick.bCanEverTick = true;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
    SetReplicates(true);
    // Relevant at any distance, so a worker far down the mine still receives the awards, the
    // counters and the pointers to the camp's props.
    bAlwaysRelevant = true;
    // Four updates a second can hold a change back for a quarter of a second, which is why the
    // methods below call ForceNetUpdate after changing replicated fields.
    NetUpdateFrequency = 4.f;
}

void AZorvComedyDirector::DeclareProperties(TPropertyBuilder<AZorvComedyDirector>& P)
{
    ZPROP(P, DaysWithoutIncident).Replicated();
    ZPROP(P, RecordDays).Replicated();
    ZPROP(P, SignResets).Replicated();
    // Awards and AwardsShift share one notify, so clients stamp a new AwardsTime even when a shift
    // brings the same titles as the one before and only the day differs.
    ZPROP(P, Awards).Replicated().RepNotify(&AZorvComedyDirector::OnRep_Awards);
    ZPROP(P, AwardsShift).Replicated().RepNotify(&AZorvComedyDirector::OnRep_Awards);
    ZPROP(P, Plaque).Replicated();
    ZPROP(P, MachineAwards).Replicated();
    ZPROP(P, SuggestionsFiled).Replicated();
    ZPROP(P, KevinThefts).Replicated();
    ZPROP(P, FrankieVisits).Replicated();
    ZPROP(P, FrankieGifts).Replicated();
    ZPROP(P, FrankieSticks).Replicated();
    ZPROP(P, FrankieSticksFiled).Replicated();
    ZPROP(P, FrankieReturns).Replicated();
    ZPROP(P, Frankie).Replicated();
    ZPROP(P, Kevin).Replicated();
    ZPROP(P, Dumpster).Replicated();
    ZPROP(P, Sign).Replicated();
    ZPROP(P, SuggestionBox).Replicated();
    ZPROP(P, Horn).Replicated();
    ZPROP(P, PlaqueBoard).Replicated();
}

// The director is made through its link, and the cast turns the link's actor back into this class.
// Null when the link made nothing or its actor is of another class.
AZorvComedyDirector* AZorvComedyDirector::Spawn(const UObject* WorldContext)
{
    IZorvComedyLink* Link = IZorvComedyLink::Spawn(WorldContext ? WorldContext->GetWorld() : nullptr);
    return Link ? dynamic_cast<AZorvComedyDirector*>(Link->GetDirectorActor()) : nullptr;
}

AZorvComedyDirector* AZorvComedyDirector::Get(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    // Takes the first director found; the code counts on one per world.
    TActorIterator<AZorvComedyDirector> It(World);
    return It ? *It : nullptr;
}

// Call it once, on the server, and before RestoreState: the saved stash goes into the dumpster
// made here, and without a dumpster it is not restored. Clients receive the actors through the
// replicated pointers.
void AZorvComedyDirector::SpawnCampProps()
{
    UWorld* World = GetWorld();
    if (!World || !HasAuthority())
    {
        return;
    }
    const FActorSpawnParameters Params = AlwaysSpawn();
    Sign = World->SpawnActor<AZorvIncidentSign>(FVector(-4020, -800, 0), FRotator::ZeroRotator, Params);
    Horn = World->SpawnActor<AZorvPAHorn>(FVector(-4250, -640, 0), FRotator::ZeroRotator, Params);
    PlaqueBoard = World->SpawnActor<AZorvShiftPlaque>(FVector(-4020, 800, 0), FRotator::ZeroRotator, Params);
    SuggestionBox = World->SpawnActor<AZorvSuggestionBox>(FVector(-4235, 360, 18), FRotator::ZeroRotator, Params);
    // The critters' classes come from slots that other code fills, so this file needs no include
    // of them. An empty slot gives a null class, SpawnCritter returns null, and the rest of the
    // camp runs without that critter.
    Dumpster = SpawnCritter(TZorvHandedClass<FZorvKevinDumpsterSlot>::Get(), FVector(-5950, -350, 0), 0.f);
    Kevin = SpawnCritter(TZorvHandedClass<FZorvKevinSlot>::Get(), FVector(-5650, -350, 22), 180.f);
    Frankie = SpawnCritter(TZorvHandedClass<FZorvFrankieSlot>::Get(), FVector(-6300, -1500, 30), 0.f);
    ForceNetUpdate();
}

AActor* AZorvComedyDirector::SpawnCritter(UClass* Class, const FVector& At, float Yaw)
{
    UWorld* World = GetWorld();
    if (!World || !Class)
    {
        return nullptr;
    }
    return World->SpawnActor<AActor>(Class, At, FRotator(0.0, Yaw, 0.0), AlwaysSpawn());
}

void AZorvComedyDirector::BeginPlay()
{
    AActor::BeginPlay();
    // Called before the dedicated-server exit, so it runs on every machine; only the loading of
    // sounds is left out on a dedicated server.
    SpawnCampPosters();
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    for (const FString& Name : GetCueNames())
    {
        SoundCache[Name] = LoadCue(Name);
    }
}

void AZorvComedyDirector::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    // Comes before the authority check because each machine settles its own copy of the dam.
    // Everything after the check is server work.
    TickFrankieDam(DeltaSeconds);
    if (!HasAuthority())
    {
        return;
    }
    CheckIncidents();
    TickCampTime(DeltaSeconds);
    TickClaySlips(DeltaSeconds);
    TickSuggestionReplies();
    TickKevinSightings(DeltaSeconds);
    TickStartJingle(DeltaSeconds);
}

// Every two seconds this takes the dam through three stages: find the actor tagged FrankieDam,
// lower it onto the terrain, then, on the server only, unlock Frankie.Dam once a worker comes
// within 10 m. Each stage is repeated on later calls until it has succeeded, the search at most
// three times.
void AZorvComedyDirector::TickFrankieDam(float DeltaSeconds)
{
    DamTimer -= DeltaSeconds;
    UWorld* World = GetWorld();
    if (DamTimer > 0.f || !World)
    {
        return;
    }
    DamTimer = 2.f;
    AActor* Dam = FrankieDam.Get();
    if (!Dam)
    {
        if (DamSearches >= 3)
        {
            return;
        }
        ++DamSearches;
        for (AActor* Actor : TActorRange<AActor>(World))
        {
            if (Actor->ActorHasTag(FName("FrankieDam")) && !Actor->IsActorBeingDestroyed())
            {
                Dam = Actor;
                break;
            }
        }
        if (!Dam)
        {
            // A level without the dam: look again a while later, three times in all.
            DamTimer = 20.f;
            return;
        }
        FrankieDam = Dam;
    }
    if (!bDamSettled)
    {
        // The level places the dam roughly; it rests on whatever ground the Grotto really has,
        // looking past props and lamps in the way.
        const FVector At = Dam->GetActorLocation();
        AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
        // The trace runs from 3 m above the dam to 9 m below it, so that stretch of ground has to
        // be ready first; otherwise the dam stays put and is tried again on the next call. Without
        // a terrain actor the trace runs but cannot settle the dam, since only a terrain hit
        // counts.
        const bool bGroundIn = !Terrain || Terrain->IsGroundReadyBetween(At + FVector(0, 0, 300), At - FVector(0, 0, 900));
        FCollisionQueryParams Params{FName("ZorvFrankieDam")};
        Params.AddIgnoredActor(uint64(Dam->GetUniqueID()) + 1);
        // Each hit on something other than terrain goes on the ignore list and the trace is
        // repeated, so one call can look past five actors and still reach the ground with the
        // sixth trace. The list is built afresh on the next call.
        for (int32 Trace = 0; bGroundIn && Trace < 6; ++Trace)
        {
            FHitResult Hit;
            if (!World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 300), At - FVector(0, 0, 900), ECC_WorldStatic, Params) || !Hit.bBlockingHit)
            {
                break;
            }
            AActor* HitActor = Hit.GetActor();
            if (!Cast<AZorvTerrainActor>(HitActor))
            {
                if (!HitActor)
                {
                    break;
                }
                Params.AddIgnoredActor(uint64(HitActor->GetUniqueID()) + 1);
                continue;
            }
            // The dam's origin goes 4 cm below the surface: ground hit at z -1000 puts it at
            // -1004.
            Dam->SetActorLocation(Hit.ImpactPoint - FVector(0, 0, 4));
            bDamSettled = true;
            UE_LOG(LogZorvane, Log, "[Comedy] Frankie's dam settled on the Grotto floor at z %.0f", Dam->GetActorLocation().Z);
            break;
        }
    }
    AZorvGameState* GS = SiteState(this);
    // Once the flag is granted the players' distances are no longer checked.
    if (!HasAuthority() || !GS || GS->IsUnlocked(FName("Frankie.Dam")))
    {
        return;
    }
    const FVector DamAt = Dam->GetActorLocation();
    for (const TObjectPtr<APlayerState>& Player : GS->PlayerArray)
    {
        const APawn* Pawn = Player ? Player->GetPawn() : nullptr;
        if (Pawn && FVector::Dist(Pawn->GetActorLocation(), DamAt) <= 1000.0)
        {
            GS->GrantUnlock(FName("Frankie.Dam"));
            UE_LOG(LogZorvane, Log, "[Comedy] someone found Frankie's dam in the Grotto");
            return;
        }
    }
}

// Polls the game state's counter and reacts to a rise, however large. If LastIncidents is 4 and
// the count reads 7, the sign falls to zero and SignResets goes up by one, not three.
void AZorvComedyDirector::CheckIncidents()
{
    const AZorvGameState* GS = SiteState(this);
    const UWorld* World = GetWorld();
    if (!GS || !World || !HasAuthority())
    {
        return;
    }
    const int32 Count = GS->Incidents;
    // A negative LastIncidents means there is no baseline yet, and a count that fell means the
    // counter was set back. Both cases just adopt the new count and leave the sign alone.
    if (LastIncidents < 0 || Count < LastIncidents)
    {
        LastIncidents = Count;
        return;
    }
    if (Count == LastIncidents)
    {
        return;
    }
    // Stored before the frame test, so a second rise in the same frame is used up here and does
    // not reset the sign again in the next one.
    LastIncidents = Count;
    // However many incidents land in one frame, the sign goes back to zero once.
    if (LastResetFrame == World->GetFrameCount())
    {
        return;
    }
    LastResetFrame = World->GetFrameCount();
    SignResets += 1;
    const int32 OldDays = DaysWithoutIncident;
    DaysWithoutIncident = 0;
    ForceNetUpdate();
    if (const AActor* SignActor = Sign.Get())
    {
        PlaySfx("SFX_SignFlip", SignActor->GetActorLocation() + FVector(0, 0, 180), 1.f, 6500.f);
    }
    // A sign already at zero had nothing to lose, so the radio stays silent. The line is forced,
    // so a recent radio line cannot suppress it.
    if (OldDays >= 1)
    {
        SayOnRadio(Str::Printf("The sign by the trailer was on %d. It's on zero now. I didn't see who. I've written 'everyone'. Logged.", OldDays),
                   true);
    }
}

void AZorvComedyDirector::TickCampTime(float DeltaSeconds)
{
    CampTimer += DeltaSeconds;
    if (CampTimer < 0.5f)
    {
        return;
    }
    // The time really gathered is charged, not the nominal half second: if a slow frame brings the
    // timer to 0.8, the worker gets 0.8 seconds.
    const float Spent = CampTimer;
    CampTimer = 0.f;
    const AZorvGameState* GS = SiteState(this);
    if (!GS)
    {
        return;
    }
    const FVector Centre(CampCentreX, CampCentreY, 0.0);
    for (const TObjectPtr<APlayerState>& Player : GS->PlayerArray)
    {
        AZorvCharacter* Worker = Player ? Player->GetPawn<AZorvCharacter>() : nullptr;
        if (!Worker)
        {
            continue;
        }
        FZorvShiftComedyStats& Stats = GetShiftStats(Worker);
        // Being 3 m down counts as away even inside the camp radius, so a worker digging straight
        // below the camp is not taken for an idler.
        const bool bAway = HorizontalDistance(Worker->GetActorLocation(), Centre) >= CampRadiusCm || ZorvDepth::GetActorDepthBelowSurfaceM(Worker) >= 3.f;
        (bAway ? Stats.AwaySeconds : Stats.CampSeconds) += Spent;
    }
}

// Once a second this tries to show Kevin for at most one depth mark. The 75 m mark opens when the
// site's DeepestM reaches 75, needs a worker on their feet at 71 m or deeper, and lapses when
// DeepestM passes 105 or after 31 tries.
void AZorvComedyDirector::TickKevinSightings(float DeltaSeconds)
{
    SightingTimer += DeltaSeconds;
    if (SightingTimer < 1.f)
    {
        return;
    }
    SightingTimer = 0.f;
    AZorvGameState* GS = SiteState(this);
    if (!GS || !Kevin.Get())
    {
        return;
    }
    for (const FDepthMark& Mark : GetDepthMarks())
    {
        if (GS->DeepestM < float(Mark.Metres) || GS->IsUnlocked(FName(Mark.Flag)))
        {
            continue;
        }
        int32& Attempts = SightingAttempts[Mark.Metres];
        // Lapsed marks are all unlocked in the same pass. A site already at 500 m closes all four
        // at once, as even the last lapses at 480, and shows no belated sightings.
        if (GS->DeepestM > float(Mark.Metres + 30) || Attempts >= 31)
        {
            // Given up: the mark counts as seen.
            GS->GrantUnlock(FName(Mark.Flag));
            continue;
        }
        // A try counts even when no worker is deep enough or no spot is found, so one mark holds
        // up the deeper ones for about half a minute at most.
        Attempts += 1;
        AZorvCharacter* Deepest = nullptr;
        float DeepestDepth = 0.f;
        for (const TObjectPtr<APlayerState>& Player : GS->PlayerArray)
        {
            AZorvCharacter* Worker = Player ? Player->GetPawn<AZorvCharacter>() : nullptr;
            if (!Worker || Worker->Knock.bDown)
            {
                continue;
            }
            const float Depth = ZorvDepth::GetActorDepthBelowSurfaceM(Worker);
            if (Depth >= float(Mark.Metres - 4) && (!Deepest || Depth > DeepestDepth))
            {
                Deepest = Worker;
                DeepestDepth = Depth;
            }
        }
        if (Deepest && StageKevinSighting(Deepest, Mark.Metres))
        {
            GS->GrantUnlock(FName(Mark.Flag));
        }
        // Ends the pass whether or not he appeared, so a deeper mark waits until this one is
        // unlocked.
        return;
    }
}

void AZorvComedyDirector::TickStartJingle(float DeltaSeconds)
{
    if (bStartJinglePlayed)
    {
        return;
    }
    StartJingleDelay -= DeltaSeconds;
    if (StartJingleDelay > 0.f)
    {
        return;
    }
    // Set before the horn is looked up, so a camp without a horn does not keep trying.
    bStartJinglePlayed = true;
    if (const AActor* HornActor = Horn.Get())
    {
        PlaySfx("SFX_PAJingle", HornActor->GetActorLocation() + FVector(0, 0, 500), 0.9f, 7000.f);
    }
}

// Does nothing on a client, so code that runs on every machine can call it without a sound being
// played twice. The server's multicast is what reaches the others.
void AZorvComedyDirector::PlaySfx(const FString& Sound, const FVector& At, float Volume, float RadiusCm)
{
    if (HasAuthority())
    {
        MulticastSfx(Sound, At, Volume, RadiusCm);
    }
}

// Runs on each machine the multicast reaches. SfxPlayed and LastSfx are set before the early
// exits, so a dedicated server records sounds it never plays, and so does a machine whose cue is
// missing.
void AZorvComedyDirector::MulticastSfx_Implementation(const FString& Sound, const FVector& At, float Volume, float RadiusCm)
{
    SfxPlayed += 1;
    LastSfx = Sound;
    UWorld* World = GetWorld();
    if (!World || GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    auto Found = SoundCache.find(Sound);
    if (Found == SoundCache.end())
    {
        // A failed load is cached as null, so a missing cue is looked up once and stays silent
        // from then on.
        Found = SoundCache.emplace(Sound, LoadCue(Sound)).first;
    }
    USoundBase* Cue = Found->second.Get();
    if (!Cue)
    {
        return;
    }
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
    // The effects subsystem may turn a sound down; where there is no subsystem, nothing is held
    // back.
    if (FX && !FX->AllowOneShot(Sound, Volume))
    {
        return;
    }
    USoundAttenuation* Attenuation = nullptr;
    // Settings are shared between sounds whose radius differs by no more than 1 cm, so the list
    // grows with the number of distinct radii and not with the number of sounds played.
    for (const TObjectPtr<USoundAttenuation>& Existing : Attenuations)
    {
        if (Existing && std::abs(Existing->Attenuation.FalloffDistance - RadiusCm) <= 1.f)
        {
            Attenuation = Existing.Get();
            break;
        }
    }
    if (!Attenuation)
    {
        Attenuation = NewObject<USoundAttenuation>(this);
        Attenuation->Attenuation.bAttenuate = true;
        Attenuation->Attenuation.bSpatialize = true;
        // The inner extent is 12 percent of the radius: a 2500 cm sound gets an extent of 300 cm
        // and a falloff of 2500 cm.
        Attenuation->Attenuation.AttenuationShapeExtents = FVector(0.12 * RadiusCm, 0, 0);
        Attenuation->Attenuation.FalloffDistance = RadiusCm;
        Attenuations.push_back(Attenuation);
    }
    // The jingle is a recording; everything else varies a little each time.
    const float Pitch = Sound == "SFX_PAJingle" ? 1.f : ComedyRandom().FRandRange(0.94f, 1.07f);
    UAudioStatics::PlaySoundAtLocation(this, Cue, At, FRotator::ZeroRotator, Volume, Pitch, 0.f, Attenuation);
}

// A line that falls within the cooldown is dropped, not kept for later. bForce skips the cooldown
// but still restarts it, so ordinary chatter also keeps its distance from a forced line.
void AZorvComedyDirector::SayOnRadio(const FString& Text, bool bForce)
{
    AZorvGameState* GS = SiteState(this);
    const UWorld* World = GetWorld();
    if (!HasAuthority() || !GS || !World || Text.empty())
    {
        return;
    }
    const double Now = World->GetTimeSeconds();
    if (!bForce && Now - LastRadioAt < FZorvComedyTunables::Get().RadioCooldownSeconds)
    {
        return;
    }
    LastRadioAt = Now;
    GS->QueueRadioLine(EZorvRadioSpeaker::Duruda, Text, FName("Comedy"));
}

// Names are cut to 20 characters, and a worker without a player state or a name is called "Dave".
// GetShiftStats uses the same result as its key, so the tallies carry the names that the awards
// show.
FString AZorvComedyDirector::DisplayNameOf(const AActor* Worker)
{
    const APawn* Pawn = dynamic_cast<const APawn*>(Worker);
    const APlayerState* Player = Pawn ? Pawn->GetPlayerState() : nullptr;
    const FString Name = Player ? Player->GetPlayerName().substr(0, 20) : FString();
    return Name.empty() ? FString("Dave") : Name;
}

// Finds the worker's tally by name, ignoring case, and adds an empty one on first mention. Because
// the key is the name and not the actor, a worker who gets a new body in mid-shift keeps their
// tally. Callers use the reference at once, before another call can add an entry.
FZorvShiftComedyStats& AZorvComedyDirector::GetShiftStats(const AActor* Worker)
{
    const FString Name = DisplayNameOf(Worker);
    for (auto& Entry : ShiftStats)
    {
        if (Str::EqualsIgnoreCase(Entry.first, Name))
        {
            return Entry.second;
        }
    }
    ShiftStats.emplace_back(Name, FZorvShiftComedyStats());
    return ShiftStats.back().second;
}

// Field is a pointer to a member, so one loop serves every integer tally. Only a strictly greater
// value takes the lead: tallies of 2, 3 and 3 give the second worker. If all are zero, the result
// is 0 and OutName is empty.
int32 AZorvComedyDirector::FindTopShiftStat(int32 FZorvShiftComedyStats::*Field, FString& OutName) const
{
    int32 Best = 0;
    OutName.clear();
    for (const auto& Entry : ShiftStats)
    {
        if (Entry.second.*Field > Best)
        {
            Best = Entry.second.*Field;
            OutName = Entry.first;
        }
    }
    return Best;
}

// Gives a slap its sounds, sends the hat flying and keeps the worker's tallies. The incident sign
// is not touched here; CheckIncidents finds the change in the game state's count.
void AZorvComedyDirector::OnIncident(AActor* Victim, EZorvSlapCause Cause, bool bKnockedDown, const FVector& Launch, AActor* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || !Victim)
    {
        return;
    }
    const FVector At = Victim->GetActorLocation() + FVector(0, 0, 70);
    // A hit that leaves the victim standing ends here: one bonk, no lost hat and no clay slip.
    if (!bKnockedDown)
    {
        PlaySfx("SFX_Bonk", At, 0.9f, 2500.f);
        return;
    }
    // Metal for machines and thrown things, a squeak for a slip; everything else is a bonk.
    const bool bClang = Cause == EZorvSlapCause::Vehicle || Cause == EZorvSlapCause::Cart || Cause == EZorvSlapCause::Thrown;
    PlaySfx(bClang ? "SFX_Clang" : (Cause == EZorvSlapCause::Slip ? "SFX_Squeak" : "SFX_Bonk"), At, 1.f, 2500.f);
    // The whistle marks the big flights: more than 480 upward, more than 950 in all, or one of the
    // listed causes whatever the speed. A flat launch of (800, 600, 0) has a size of 1000 and
    // earns it.
    if (Launch.Z > 480.0 || Launch.Size() > 950.0 || Cause == EZorvSlapCause::Blast || Cause == EZorvSlapCause::HeldBlast || Cause == EZorvSlapCause::ReturnBlast ||
        Cause == EZorvSlapCause::Toss)
    {
        PlaySfx("SFX_SlideWhistle", At, 0.75f, 2500.f);
    }
    FVector Flat(0.4 * Launch.X, 0.4 * Launch.Y, 0.0);
    // The hat takes 40 percent of the launch's horizontal speed, held to 420: a launch of 1500
    // gives 600 and is cut to 420. The random part comes after the cut, so the final speed can be
    // a little higher.
    if (Flat.Size() > 420.0)
    {
        Flat = Flat.GetSafeNormal() * 420.0;
    }
    FRandomStream& Random = ComedyRandom();
    // The upward speed is 0.3 of the launch's plus 330, kept between 380 and 620. A flat launch
    // gives 330 and is raised to 380, 500 gives 480, and 1000 gives 630 and is cut to 620.
    const FVector HatVelocity(Flat.X + Random.FRandRange(-120.0, 120.0), Flat.Y + Random.FRandRange(-120.0, 120.0),
                              FMath::Clamp(0.3 * Launch.Z + 330.0, 380.0, 620.0));
    // The hat counts as lost only when KnockOff reports success.
    if (AZorvCharacter* Worker = dynamic_cast<AZorvCharacter*>(Victim); Worker && AZorvFlyingHat::KnockOff(Worker, HatVelocity))
    {
        HatsKnockedOff += 1;
        GetShiftStats(Worker).HatsLost += 1;
    }
    // The clay slip gag's falls are the floor inspector's tally and the site's clay flag.
    if (Cause == EZorvSlapCause::Slip)
    {
        ClaySlips += 1;
        GetShiftStats(Victim).ClaySlips += 1;
        if (AZorvGameState* GS = SiteState(this))
        {
            GS->GrantUnlock(FName("Slap.Clay"));
        }
    }
}

void AZorvComedyDirector::NoteBlast(const FVector& At, float Radius)
{
    IZorvKevinLink* KevinLink = KevinOf(this);
    const AActor* KevinActor = Kevin.Get();
    if (!HasAuthority() || !KevinLink || !KevinActor)
    {
        return;
    }
    // The blast scares him out to three times its radius, but at least 6 m: a radius of 150 gives
    // 450 and is raised to 600, while 400 gives 1200.
    if (FVector::Dist(KevinActor->GetActorLocation(), At) < std::max(3.0 * Radius, 600.0))
    {
        KevinLink->Scare(At, nullptr, "blast");
    }
}

// Looks for a spot the viewer has a clear line to, puts Kevin there facing them and returns true.
// On false he has not been moved or counted, so a caller can simply try again later. He is not
// used while he carries an item.
bool AZorvComedyDirector::StageKevinSighting(APawn* Viewer, int32 DepthTag)
{
    IZorvKevinLink* KevinLink = KevinOf(this);
    AActor* KevinActor = Kevin.Get();
    const AZorvCharacter* Worker = dynamic_cast<const AZorvCharacter*>(Viewer);
    UWorld* World = GetWorld();
    if (!HasAuthority() || !KevinLink || !KevinActor || !Worker || !World || !KevinLink->GetCarriedItem().IsEmpty())
    {
        return false;
    }
    const FVector Eye = Worker->Camera.Get() ? Worker->Camera->GetComponentLocation() : Worker->GetActorLocation();
    const double ViewYaw = Worker->GetViewRotation().Yaw;
    // The viewer's location less 92 cm stands for their floor; candidate floors are compared with
    // this height.
    const double FloorZ = Worker->GetActorLocation().Z - 92.0;
    FCollisionQueryParams Params{FName("ZorvKevinSighting")};
    // The viewer and Kevin are both ignored, so neither body can block a trace.
    Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
    Params.AddIgnoredActor(uint64(KevinActor->GetUniqueID()) + 1);
    const FCollisionObjectQueryParams Objects = FCollisionObjectQueryParams::AllStaticObjects();
    // True when nothing static stands between the eye and a point 30 cm above the spot. Aiming
    // above the floor keeps the floor itself from counting as the obstacle.
    auto Clear = [&](const FVector& Spot) {
        FHitResult Hit;
        return !(World->LineTraceSingleByObjectType(Hit, Eye, Spot + FVector(0, 0, 30), Objects, Params) && Hit.bBlockingHit);
    };
    auto Down = [&](const FVector& From, double Depth, FHitResult& Hit) {
        return World->LineTraceSingleByObjectType(Hit, From, From - FVector(0, 0, Depth), Objects, Params) && Hit.bBlockingHit;
    };
    bool bFound = false;
    FVector Spot;
    FString Where;
    const AZorvOfficeDoor* Door = AZorvOfficeDoor::Find(this);
    if (Door && Door->IsInsideOffice(Worker->GetActorLocation()))
    {
        // Kevin would be standing outside a shut door, where the viewer could not see him.
        if (Door->DoorState == EZorvOfficeDoorState::Shut)
        {
            return false;
        }
        // He looks in at the office door.
        const FTransform Frame = Door->GetOfficePoint();
        // With the door's default HingeToOffice the hinge lies at x 287 in this frame, so x 370 is
        // 83 cm beyond it, outside the doorway. The three sideways places are tried in turn, and
        // the first with ground below and a clear line wins.
        for (const double Side : {30.0, -40.0, 90.0})
        {
            FHitResult Hit;
            if (Down(Frame.TransformPosition(FVector(370, Side, 150)), 400.0, Hit) && Clear(Hit.ImpactPoint))
            {
                Spot = Hit.ImpactPoint;
                bFound = true;
                Where = "at the office door";
                break;
            }
        }
    }
    else
    {
        // Far distances come before near ones, and straight ahead comes before the sides, so he
        // appears as far off as the surroundings allow. At most 60 places are tried.
        for (const double Distance : {520.0, 420.0, 320.0, 230.0, 150.0, 100.0})
        {
            for (const double Offset : {0.0, 25.0, -25.0, 50.0, -50.0, 80.0, -80.0, 120.0, -120.0, 180.0})
            {
                const double Yaw = (ViewYaw + Offset) * UE_PI / 180.0;
                const FVector Dir(std::cos(Yaw), std::sin(Yaw), 0);
                FVector Target = Eye + Dir * Distance;
                FHitResult Hit;
                if (World->LineTraceSingleByObjectType(Hit, Eye, Target, Objects, Params) && Hit.bBlockingHit)
                {
                    // A wall too close in front of the viewer rules the direction out. The limit
                    // is the smaller of 60 percent of the distance and 120 cm: 120 at 520 cm, 90
                    // at 150 cm, 60 at 100 cm. Against a wall farther off he stands 40 cm in front
                    // of it.
                    if (Hit.Distance < std::min(0.6 * Distance, 120.0))
                    {
                        continue;
                    }
                    Target = Hit.ImpactPoint - Dir * 40.0;
                }
                FHitResult Floor;
                // A normal with Z below 0.6 is a slope steeper than about 53 degrees. A floor more
                // than 3.5 m above or below the viewer's is refused as well, which keeps him out
                // of shafts and off high ledges.
                if (!Down(Target, 600.0, Floor) || Floor.ImpactNormal.Z < 0.6 || std::fabs(Floor.ImpactPoint.Z - FloorZ) > 350.0 || !Clear(Floor.ImpactPoint))
                {
                    continue;
                }
                Spot = Floor.ImpactPoint;
                bFound = true;
                Where = Str::Printf("at %d m", DepthTag);
                break;
            }
            if (bFound)
            {
                break;
            }
        }
    }
    if (!bFound)
    {
        return false;
    }
    const FVector ToViewer = Worker->GetActorLocation() - Spot;
    // The angle points from the spot to the viewer, so Kevin looks at them.
    KevinLink->AppearForSighting(Spot, float(std::atan2(ToViewer.Y, ToViewer.X) * 180.0 / UE_PI), 6.f);
    KevinLink->SightingCount() += 1;
    UE_LOG(LogZorvane, Log, "[Comedy] Kevin sighted %s (%.1f m from %s)", Where.c_str(), FVector::Dist(Worker->GetActorLocation(), Spot) / 100.0,
           DisplayNameOf(Worker).c_str());
    return true;
}

// Shows Kevin once per Tag: the tag Lift would use the unlock flag Kevin.Cameo.Lift. The flag is
// granted only after he was really staged, so a call that found no spot can be repeated.
bool AZorvComedyDirector::TryKevinCameo(AActor* ViewerActor, const FString& Tag)
{
    APawn* Viewer = dynamic_cast<APawn*>(ViewerActor);
    AZorvGameState* GS = SiteState(this);
    IZorvKevinLink* KevinLink = KevinOf(this);
    if (!HasAuthority() || !Viewer || !KevinLink || !GS || !KevinLink->GetCarriedItem().IsEmpty() || KevinLink->IsBusyForCameo())
    {
        return false;
    }
    // Self-tests other than the comedy's own (and the polish pass) keep Kevin out of their pictures.
    const FString Line = Str::ToLower(FCommandLine::Get());
    if (const size_t At = Line.find("zorvautotest="); At != FString::npos)
    {
        // 13 is the length of "zorvautotest=", and the value runs to the next space or tab, or to
        // the end of the line. "-ZorvAutoTest=Comedy_Hats -log" gives "comedy_hats", lowercased
        // above, which is why the names here are compared in lower case.
        const FString Scenario = Line.substr(At + 13, Line.find_first_of(" \t", At) == FString::npos ? FString::npos : Line.find_first_of(" \t", At) - At - 13);
        if (Scenario != "polish" && !Str::StartsWith(Scenario, "comedy"))
        {
            return false;
        }
    }
    const FName Flag(Str::Printf("Kevin.Cameo.%s", Tag.c_str()));
    if (GS->IsUnlocked(Flag))
    {
        return false;
    }
    // A cameo is no sighting: the count stays as it was.
    const int32 SightingsBefore = KevinLink->SightingCount();
    const bool bStaged = StageKevinSighting(Viewer, -1);
    // A successful StageKevinSighting has raised the count by one; after a failed one this changes
    // nothing.
    KevinLink->SightingCount() = SightingsBefore;
    if (!bStaged)
    {
        return false;
    }
    GS->GrantUnlock(Flag);
    UE_LOG(LogZorvane, Log, "[Comedy] Kevin cameo: %s", Tag.c_str());
    return true;
}

// May be asked in a world without a director: every pointer is then null and the answer is false.
// The distance to the dumpster ignores height and has to be under 30 m.
bool AZorvComedyDirector::IsKevinIdleNearDumpster(const UObject* WorldContext)
{
    const AZorvComedyDirector* Director = Get(WorldContext);
    const IZorvKevinLink* KevinLink = KevinOf(Director);
    const AActor* KevinActor = Director ? Director->Kevin.Get() : nullptr;
    const AActor* Bin = Director ? Director->Dumpster.Get() : nullptr;
    return KevinLink && KevinActor && Bin && KevinLink->GetCarriedItem().IsEmpty() && KevinLink->IsShownOnSite() && KevinLink->IsAtLeisure() &&
           FVector::Dist2D(KevinActor->GetActorLocation(), Bin->GetActorLocation()) < 3000.0;
}

void AZorvComedyDirector::NoteKevinTheft(const FZorvItemInstance& Item)
{
    AZorvGameState* GS = SiteState(this);
    if (!HasAuthority() || !GS)
    {
        return;
    }
    // Counted first, so that the radio line gets this theft's own number.
    KevinThefts += 1;
    const FString Thing = ZorvComedy::WithArticle(Item.DisplayName().ToString());
    if (!GS->IsUnlocked(FName("Kevin.Stole")))
    {
        // The first one goes by quietly: only the event says so.
        GS->GrantUnlock(FName("Kevin.Stole"));
    }
    else
    {
        // Not forced, so the cooldown can swallow the line; the event below is posted for every
        // theft either way.
        SayOnRadio(ZorvComedy::KevinTheftLine(KevinThefts, Thing), false);
    }
    GS->PostEvent(Str::Printf("KEVIN took %s. It's in Kevin's dumpster now.", Thing.c_str()));
    ForceNetUpdate();
}

void AZorvComedyDirector::OnRep_Awards()
{
    const UWorld* World = GetWorld();
    // The stamp is the receiving machine's own world time. AwardShift stamps the server's copy
    // directly.
    AwardsTime = World ? World->GetTimeSeconds() : 0.0;
}

// Closes a shift: sign and record, titles, plaque, then the reset for the next shift. The titles
// read ShiftStats and compare KevinThefts with KevinTheftsAtShiftEnd, so both may be reset only
// after the list is complete. An empty EmployeeName hands the title to the Delivery Hopper.
void AZorvComedyDirector::AwardShift(int32 Day, const TArray<FZorvShiftSummaryLine>& Lines, const FString& EmployeeName, bool bNoIncident)
{
    const UWorld* World = GetWorld();
    if (!HasAuthority() || !World)
    {
        return;
    }
    // 1. The sign and the record.
    if (bNoIncident)
    {
        DaysWithoutIncident += 1;
        if (const AActor* SignActor = Sign.Get())
        {
            PlaySfx("SFX_SignFlip", SignActor->GetActorLocation() + FVector(0, 0, 180), 0.8f, 6500.f);
        }
        // Equalling the record is not news: with a record of 5 the radio speaks when the sign
        // reaches 6, and again for each further day.
        if (DaysWithoutIncident > RecordDays)
        {
            const int32 OldRecord = RecordDays;
            RecordDays = DaysWithoutIncident;
            SayOnRadio(ZorvComedy::RecordLine(RecordDays, OldRecord), true);
        }
    }
    else
    {
        DaysWithoutIncident = 0;
    }

    // 2. The employee of the shift: a machine unless somebody earned it.
    const FString Employee = EmployeeName.empty() ? FString("the Delivery Hopper") : EmployeeName;
    // A winner whose name starts with "the " counts as a machine, which changes the note and feeds
    // MachineAwards below.
    const bool bMachine = Str::StartsWith(Employee, "the ", ESearchCase::IgnoreCase);
    FString Winner = Employee;
    // Employee is never empty at this point, so there is a first letter to raise: "the Delivery
    // Hopper" is shown as "The Delivery Hopper".
    Winner[0] = Str::ToUpperChar(Winner[0]);
    TArray<FZorvAward> List;
    List.push_back({"EMPLOYEE OF THE SHIFT", Winner, ZorvComedy::EmployeeNote(Day, bMachine)});

    // A later line takes the lead only with a strictly greater value above zero.
    auto TopLine = [&Lines](auto Value) -> const FZorvShiftSummaryLine*
    {
        const FZorvShiftSummaryLine* Top = nullptr;
        for (const FZorvShiftSummaryLine& Line : Lines)
        {
            if (Value(Line) > 0 && (!Top || Value(Line) > Value(*Top)))
            {
                Top = &Line;
            }
        }
        return Top;
    };
    auto Plural = [](int32 N) { return N >= 2 ? "times" : "time"; };

    // 3. The summary lines.
    if (const FZorvShiftSummaryLine* Top = TopLine([](const FZorvShiftSummaryLine& L) { return L.Litres; }); Top && Top->Litres >= 1.f)
    {
        List.push_back({"MOST CLODS MOVED", Top->Name,
                        Str::Printf("%s clods. The clods have been informed.", ZorvComedy::FormatThousands(ZorvComedy::ClodsFromLitres(Top->Litres)).c_str())});
    }
    if (const FZorvShiftSummaryLine* Top = TopLine([](const FZorvShiftSummaryLine& L) { return L.Ragdolled; }))
    {
        List.push_back({"MOST TIMES LAUNCHED", Top->Name, Str::Printf("%d times. Frequent Flyer miles do not apply.", Top->Ragdolled)});
    }
    if (const FZorvShiftSummaryLine* Top = TopLine([](const FZorvShiftSummaryLine& L) { return L.Launched; }))
    {
        List.push_back({"MOST WORKPLACE INCIDENTS CAUSED", Top->Name,
                        Str::Printf("%d coworkers. A disciplinary memo is in the post. It's a coupon.", Top->Launched)});
    }

    // 4. The worker who was mostly at camp.
    const FString* CampName = nullptr;
    float BestShare = 0.f;
    for (const auto& Entry : ShiftStats)
    {
        const float Total = Entry.second.CampSeconds + Entry.second.AwaySeconds;
        // Less than 20 seconds on record, or less than 15 at camp, is too little to judge by, so a
        // worker who joined at the very end cannot win on a few seconds.
        if (Total < 20.f || Entry.second.CampSeconds < 15.f)
        {
            continue;
        }
        const float Share = Entry.second.CampSeconds / Total;
        if (!CampName || Share > BestShare)
        {
            CampName = &Entry.first;
            BestShare = Share;
        }
    }
    // 120 seconds at camp and 180 away make a share of 0.4, just enough for the title.
    if (CampName && BestShare >= 0.4f)
    {
        // Rounds to the nearest whole percent by working in half percents: 0.404 gives 81.3,
        // rounded to 81 and halved to 40, while 0.406 gives 81.7, then 82, then 41.
        const int32 Percent = int32(std::lround(200.0 * double(BestShare) + 0.5)) / 2;
        List.push_back({"LEAST SEEN NEAR WORK", *CampName, Str::Printf("%d%% of the shift at camp. Last seen near the cooler.", Percent)});
    }

    // 5. Hats and clay.
    FString Name;
    // FindTopShiftStat clears Name on every call, so one variable serves hats, clay and
    // suggestions without an old winner showing through.
    if (const int32 Hats = FindTopShiftStat(&FZorvShiftComedyStats::HatsLost, Name); !Name.empty() && Hats >= 1)
    {
        List.push_back({"LEAST ATTACHED TO THEIR HARD HAT", Name, Str::Printf("Lost it %d %s. Hard hats are mandatory and decorative.", Hats, Plural(Hats))});
    }
    if (const int32 Slips = FindTopShiftStat(&FZorvShiftComedyStats::ClaySlips, Name); !Name.empty() && Slips >= 1)
    {
        List.push_back({"FLOOR INSPECTOR", Name, Str::Printf("Found the clay %d %s. The floor was clay.", Slips, Plural(Slips))});
    }

    // 6. Kevin, who is never absent.
    if (KevinThefts > KevinTheftsAtShiftEnd)
    {
        // KevinThefts runs on from shift to shift, so only thefts since the last shift end earn
        // this title. RestoreState sets the same baseline, which keeps loaded thefts out of it.
        List.push_back({"BEST ATTENDANCE", "Kevin (not an employee)", "Took one thing. Turned up every single day."});
    }

    // 7. Frankie is not on payroll, but he turned up: always right after the employee.
    if (const IZorvFrankieLink* FrankieLink = FrankieOf(this); FrankieLink && FrankieLink->GetVisitsThisShift() >= 1)
    {
        // The employee's entry is always there, so the second place exists. Because he goes in
        // ahead of the others, the cut to six can never remove him.
        List.insert(List.begin() + 1, FZorvAward{"ALSO NOMINATED", "FRANKIE (NOT AN EMPLOYEE)", ZorvComedy::FrankieNote(Day)});
    }

    // 8.-10. Value, building and suggestions.
    if (const FZorvShiftSummaryLine* Top = TopLine([](const FZorvShiftSummaryLine& L) { return L.ValueCents; }); Top && Top->ValueCents >= 100)
    {
        // Whole dollars, with the cents cut off: 12345 cents are shown as $123.
        List.push_back({"MOST VALUE DELIVERED", Top->Name,
                        Str::Printf("$%s. Davozezu was briefly pleased.", ZorvComedy::FormatThousands(int64(double(Top->ValueCents) * 0.01)).c_str())});
    }
    if (const FZorvShiftSummaryLine* Top = TopLine([](const FZorvShiftSummaryLine& L) { return L.Built; }))
    {
        List.push_back({"MASTER BUILDER", Top->Name, Str::Printf("%d pieces bolted. None of them has fallen down yet.", Top->Built)});
    }
    if (const int32 Filed = FindTopShiftStat(&FZorvShiftComedyStats::Suggestions, Name); !Name.empty() && Filed >= 1)
    {
        List.push_back({"MOST SUGGESTIONS FILED", Name, Str::Printf("%d. All of them have been filed.", Filed)});
    }

    // 11.-12. At most six.
    if (List.size() > 6)
    {
        // The titles added last are dropped: a list of nine loses its last three. The order of the
        // steps above is therefore also their priority.
        List.resize(6);
    }
    // List must not be read after the move; the log line at the end counts Awards instead.
    Awards = std::move(List);
    AwardsShift = Day;
    AwardsTime = World->GetTimeSeconds();

    // 13. The plaque keeps the last seven.
    Plaque.insert(Plaque.begin(), Str::Printf("SHIFT %d   %s", Day, Str::ToUpper(Employee).c_str()));
    if (Plaque.size() > 7)
    {
        // New lines go in at the front, so the cut removes the oldest shift.
        Plaque.resize(7);
    }

    // 14. Machines collect their own achievement.
    if (bMachine)
    {
        MachineAwards += 1;
        // MachineAwards is saved and restored, so the three wins may be spread over several
        // sessions and need not be in a row.
        if (AZorvGameState* GS = SiteState(this); GS && MachineAwards >= 3)
        {
            GS->GrantUnlock(FName("First.Award"));
        }
    }

    // 15.-16.
    ShiftStats.clear();
    KevinTheftsAtShiftEnd = KevinThefts;
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Comedy] shift %d ended: sign %d (record %d), %d awards, employee %s", Day, DaysWithoutIncident, RecordDays,
           int32(Awards.size()), Employee.c_str());
}

void AZorvComedyDirector::PlayShiftJingle(int32 NewDay)
{
    (void)NewDay;
    if (!HasAuthority())
    {
        return;
    }
    // Without a horn only the sound is missing; the critters still get their new shift.
    if (const AActor* HornActor = Horn.Get())
    {
        PlaySfx("SFX_PAJingle", HornActor->GetActorLocation() + FVector(0, 0, 500), 0.9f, 7000.f);
    }
    // The critters start their new shift with the jingle, after the awards have counted them.
    if (IZorvKevinLink* KevinLink = KevinOf(this))
    {
        KevinLink->NewShift();
    }
    if (IZorvFrankieLink* FrankieLink = FrankieOf(this))
    {
        FrankieLink->NewShift();
    }
}

// Posts a suggestion for Worker and sets the time of its reply; false means nothing was filed. A
// worker can have one open suggestion at a time and may file again once TickSuggestionReplies has
// taken it off the list.
bool AZorvComedyDirector::FileSuggestion(APawn* Worker)
{
    const UWorld* World = GetWorld();
    if (!HasAuthority() || !Worker || !World)
    {
        return false;
    }
    for (const FZorvPendingSuggestion& Pending : PendingSuggestions)
    {
        if (Pending.Author.Get() == Worker)
        {
            return false;
        }
    }
    SuggestionsFiled += 1;
    FZorvPendingSuggestion Entry;
    Entry.Author = Worker;
    // The counter has already gone up, so the first suggestion is number 1. It is saved with the
    // game, and the numbering continues after a load.
    Entry.SuggestionNumber = SuggestionsFiled;
    Entry.ReplyAt = World->GetTimeSeconds() + FZorvComedyTunables::Get().SuggestionReplyDelaySeconds;
    const TArray<FString>& Canned = ZorvComedy::GetCannedSuggestions();
    // Seven times the number plus 0 to 3, wrapped to the table: number 5 picks from 35 to 38
    // modulo its size. The table must not be empty, as its size is the divisor.
    Entry.SuggestionText = Canned[size_t((7 * Entry.SuggestionNumber + ComedyRandom().RandRange(0, 3)) % int32(Canned.size()))];
    AZorvGameState* GS = SiteState(this);
    if (GS && GS->IsUnlocked(FName("Frankie.Met")) && !GS->IsUnlocked(FName("Frankie.Suggested")))
    {
        // Once Frankie has been met, the next suggestion filed is replaced by the payroll one. The
        // flag granted here keeps that from happening twice, and bPayroll makes the reply match.
        Entry.SuggestionText = ZorvComedy::PayrollSuggestion;
        Entry.bPayroll = true;
        GS->GrantUnlock(FName("Frankie.Suggested"));
    }
    PendingSuggestions.push_back(Entry);
    GetShiftStats(Worker).Suggestions += 1;
    if (GS)
    {
        GS->GrantUnlock(FName("Comedy.Suggested"));
    }
    if (AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker))
    {
        Character->ClientMessage(FText::FromString(
            Str::Printf("Suggestion #%d posted: \"%s\" Compliance will reply.", Entry.SuggestionNumber, Entry.SuggestionText.c_str())));
    }
    if (const AActor* Box = SuggestionBox.Get())
    {
        PlaySfx("SFX_PaperSlip", Box->GetActorLocation() + FVector(0, 0, 140), 0.9f, 1500.f);
    }
    ForceNetUpdate();
    return true;
}

void AZorvComedyDirector::TickSuggestionReplies()
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const double Now = World->GetTimeSeconds();
    // Runs backwards, so that erasing an entry shifts only those already visited.
    for (int32 I = int32(PendingSuggestions.size()) - 1; I >= 0; --I)
    {
        if (PendingSuggestions[size_t(I)].ReplyAt > Now)
        {
            continue;
        }
        // A copy, because the entry is erased before it is used. It is erased even when its author
        // is gone; such a suggestion gets no answer.
        const FZorvPendingSuggestion Due = PendingSuggestions[size_t(I)];
        PendingSuggestions.erase(PendingSuggestions.begin() + I);
        APawn* Author = Due.Author.Get();
        if (!Author)
        {
            continue;
        }
        const TArray<FString>& Replies = ZorvComedy::GetSuggestionReplies();
        // The payroll suggestion has a fixed reply. The others use 13 times the number plus 0 to
        // 34, wrapped to the table: number 5 picks from 65 to 99 modulo its size.
        const FString Reply = Due.bPayroll ? FString(ZorvComedy::PayrollReply)
                                           : Replies[size_t((13 * Due.SuggestionNumber + ComedyRandom().RandRange(0, 34)) % int32(Replies.size()))];
        if (AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Author))
        {
            const FString Body = Str::Printf("Your suggestion:\n    \"%s\"\n\nOur reply:\n%s\n\n- Redivaru Zaroraruza Do., Compliance\n  (accepts no "
                                             "liability for suggestions at any depth)",
                                             Due.SuggestionText.c_str(), ZorvComedy::WrapText(Reply, 60).c_str());
            Character->ClientShowNote(Str::Printf("RE: SUGGESTION #%d", Due.SuggestionNumber), Body);
        }
        PlaySfx("SFX_MemoDing", Author->GetActorLocation() + FVector(0, 0, 60), 0.7f, 900.f);
        LastReply = Reply;
        RepliesSent += 1;
        UE_LOG(LogZorvane, Log, "[Comedy] suggestion #%d (\"%s\") answered: %s", Due.SuggestionNumber, Due.SuggestionText.c_str(), Reply.c_str());
    }
}

// Writes what outlasts a session. The awards on show, the running shift's tallies and suggestions
// still waiting for a reply are not written.
void AZorvComedyDirector::SaveState(FZorvSavedComedy& OutSaved) const
{
    OutSaved.DaysWithoutIncident = DaysWithoutIncident;
    OutSaved.RecordDays = RecordDays;
    OutSaved.SuggestionsFiled = SuggestionsFiled;
    OutSaved.MachineAwards = MachineAwards;
    OutSaved.KevinThefts = KevinThefts;
    OutSaved.Plaque = Plaque;
    // What Kevin took is the crew's: the stash in filing order, what is in his mouth on top.
    OutSaved.KevinStash.clear();
    auto SaveItem = [&OutSaved](const FZorvItemInstance& Item) {
        if (Item.IsEmpty())
        {
            return;
        }
        FZorvSavedItem Saved;
        // Tool and resource are written as ids, with an empty name for the one the item lacks;
        // RestoreState looks them up in the content registry.
        Saved.ToolId = Item.Tool ? Item.Tool->ToolId : FName();
        Saved.ResourceId = Item.Resource ? Item.Resource->ResourceId : FName();
        Saved.Amount = Item.Amount;
        Saved.Durability = Item.Durability;
        Saved.ChargeWh = Item.ChargeWh;
        OutSaved.KevinStash.push_back(Saved);
    };
    if (const IZorvStashLink* Stash = dynamic_cast<const IZorvStashLink*>(Dumpster.Get()))
    {
        for (const FZorvItemInstance& Item : Stash->GetStashItems())
        {
            SaveItem(Item);
        }
    }
    if (const IZorvKevinLink* KevinLink = KevinOf(this))
    {
        // The item he carries is written after the stash, and RestoreState puts the whole list
        // into the dumpster: two stashed items and one in his mouth come back as three in the
        // dumpster.
        SaveItem(KevinLink->GetCarriedItem());
    }
    // Frankie's props and visits come with Frankie.
    OutSaved.FrankieVisits = FrankieVisits;
    OutSaved.FrankieGifts = FrankieGifts;
    OutSaved.FrankieSticks = FrankieSticks;
    OutSaved.FrankieSticksFiled = FrankieSticksFiled;
    OutSaved.FrankieReturns = FrankieReturns;
    // Cleared even when there is no Frankie, so a record used before does not keep its old props.
    OutSaved.FrankieProps.clear();
    if (const IZorvFrankieLink* FrankieLink = FrankieOf(this))
    {
        FrankieLink->WriteSaved(OutSaved);
    }
}

// Brings back the counters, then the stash, then Frankie's things. The camp's props have to exist
// by now, since the stash and Frankie's part are passed to the live actors and are skipped where
// one is missing.
void AZorvComedyDirector::RestoreState(const FZorvSavedComedy& Saved)
{
    DaysWithoutIncident = Saved.DaysWithoutIncident;
    // Keeps the record from falling below the sign: 5 days with a saved record of 3 give a record
    // of 5.
    RecordDays = std::max(Saved.RecordDays, Saved.DaysWithoutIncident);
    SuggestionsFiled = Saved.SuggestionsFiled;
    MachineAwards = Saved.MachineAwards;
    KevinThefts = Saved.KevinThefts;
    KevinTheftsAtShiftEnd = Saved.KevinThefts;
    Plaque = Saved.Plaque;
    if (Plaque.size() > 7)
    {
        Plaque.resize(7);
    }
    FrankieVisits = Saved.FrankieVisits;
    FrankieGifts = Saved.FrankieGifts;
    FrankieSticks = Saved.FrankieSticks;
    FrankieSticksFiled = Saved.FrankieSticksFiled;
    FrankieReturns = Saved.FrankieReturns;
    int32 Restored = 0;
    if (IZorvStashLink* Stash = dynamic_cast<IZorvStashLink*>(Dumpster.Get()))
    {
        // The game state names a catalogue only where a test gives it one; the game's is the
        // game instance's.
        const AZorvGameState* GS = SiteState(this);
        const UZorvContentRegistry* Registry = GS && GS->ContentRegistry ? GS->ContentRegistry.Get() : UZorvContentRegistry::Get(this);
        TArray<FZorvItemInstance> Items;
        // Inside the loop Saved means the single item and hides the parameter; the list being
        // walked, and the call to ApplySaved after the loop, still use the parameter.
        for (const FZorvSavedItem& Saved : Saved.KevinStash)
        {
            // A damaged file's bucket comes back no fuller and no more worn than a bucket can be.
            FZorvItemInstance Item = Saved.ToItemWithinLimits(Registry);
            if (Item.IsEmpty())
            {
                UE_LOG(LogZorvane, Warning, "[Comedy] Kevin's dumpster: saved item %s/%s is not in the catalogue; left out", Saved.ToolId.ToString().c_str(),
                       Saved.ResourceId.ToString().c_str());
                continue;
            }
            Items.push_back(Item);
        }
        Stash->ReplaceStash(Items);
        Restored = int32(Items.size());
    }
    int32 LyingAbout = 0;
    if (IZorvFrankieLink* FrankieLink = FrankieOf(this))
    {
        FrankieLink->ApplySaved(Saved);
        LyingAbout = FrankieLink->CountThingsLyingAbout();
    }
    // The next tick takes the restored incident count as its baseline.
    LastIncidents = -1;
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log,
           "[Comedy] restored: sign %d (record %d), %d plaque lines, %d in Kevin's dumpster; Frankie %d visits, %d gifts, %d sticks (%d logged), "
           "%d returns, %d things lying about",
           DaysWithoutIncident, RecordDays, int32(Plaque.size()), Restored, FrankieVisits, FrankieGifts, FrankieSticks, FrankieSticksFiled, FrankieReturns,
           LyingAbout);
}
