#pragma once
// AZorvComedyDirector: the site's running-gag manager, one invisible replicated actor per site
// that the server makes at the start of play. It spawns and remembers the camp's gag props,
// counts the days without incident and the sign's resets, hands out the end-of-shift awards and
// keeps the plaque, takes and answers suggestions, keeps each worker's shift tallies, reacts to
// slapstick incidents with sounds and flying hard hats, speaks on the crew radio as "Comedy",
// plays named comedy cues for the whole crew, and writes and reads the comedy part of the site
// save. Everything that changes state runs on the server; clients get the replicated counters
// and the multicast cues. The floors below reach it through IZorvComedyLink. It spawns the
// critters (Frankie, Kevin and his dumpster) from the classes they hand in and reaches them through their links;
// where one is missing the step that needs it is skipped. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"

#include <map>

class APawn;
class AZorvCampPoster;
class AZorvCharacter;
class USoundAttenuation;
class USoundBase;
struct FZorvItemInstance;

/// One worker's comic tallies of the running shift.
struct FZorvShiftComedyStats
{
    float CampSeconds = 0.f;
    float AwaySeconds = 0.f;
    int32 HatsLost = 0;
    int32 ClaySlips = 0;
    int32 Suggestions = 0;
};

/// A suggestion waiting for Compliance's reply.
struct FZorvPendingSuggestion
{
    TWeakObjectPtr<APawn> Author;
    /// World seconds.
    double ReplyAt = 0.0;
    int32 SuggestionNumber = 0;
    FString SuggestionText;
    bool bPayroll = false;
};

/// The process-wide comedy timings, which self-test scenarios may lower.
struct FZorvComedyTunables
{
    float RadioCooldownSeconds = 50.f;
    float SuggestionReplyDelaySeconds = 25.f;
    /// Chance per second that a sprinting worker on clay slips.
    float ClaySlipChancePerSecond = 0.12f;
    float FlyingHatLifetimeSeconds = 90.f;
    float FrankieNextVisitSeconds = 420.f;
    float FrankieVisitPeriodSeconds = 1500.f;

    static FZorvComedyTunables& Get();
};

class AZorvComedyDirector : public AActor, public IZorvComedyLink
{
    ZCLASS(AZorvComedyDirector, AActor, Zorvane)
public:
    AZorvComedyDirector();
    static void DeclareProperties(TPropertyBuilder<AZorvComedyDirector>& P);

    /// The camp centre and the radius within which a worker counts as at camp (world cm).
    static constexpr double CampCentreX = -4800.0, CampCentreY = 0.0, CampRadiusCm = 2300.0;
    /// The 17 cues begin play loads, in order.
    static const TArray<FString>& GetCueNames();

    /// Server, start of play: the site's director (the existing one when there is one), or none
    /// without a world, on a client or with "ZorvNoComedy".
    static AZorvComedyDirector* Spawn(const UObject* WorldContext);
    /// The first live director of the context's world; none when there is none.
    static AZorvComedyDirector* Get(const UObject* WorldContext);

    // --- Replicated ---
    int32 DaysWithoutIncident = 0;
    int32 RecordDays = 0;
    int32 SignResets = 0;
    TArray<FZorvAward> Awards;
    int32 AwardsShift = 0;
    /// Newest first, at most seven.
    TArray<FString> Plaque;
    int32 MachineAwards = 0;
    int32 SuggestionsFiled = 0;
    int32 KevinThefts = 0;
    int32 FrankieVisits = 0, FrankieGifts = 0, FrankieSticks = 0, FrankieSticksFiled = 0, FrankieReturns = 0;
    TWeakObjectPtr<AActor> Frankie, Kevin, Dumpster;
    TWeakObjectPtr<AActor> Sign, SuggestionBox, Horn, PlaqueBoard;

    // --- Local ---
    TMap<FString, TObjectPtr<USoundBase>> SoundCache;
    TArray<TObjectPtr<USoundAttenuation>> Attenuations;
    TArray<TObjectPtr<AZorvCampPoster>> Posters;
    /// When the awards were set (server) or arrived (client), world seconds.
    double AwardsTime = -100.0;
    /// Every cue played through MulticastSfx on this machine, and the last one's name.
    int32 SfxPlayed = 0;
    FString LastSfx;
    int32 HatsKnockedOff = 0, HatsReturned = 0, ClaySlips = 0, RepliesSent = 0;
    FString LastReply;
    TArray<FZorvPendingSuggestion> PendingSuggestions;
    /// The game state's incident count last seen; -1 before the first look.
    int32 LastIncidents = -1;
    /// The world frame of the sign's last reset.
    uint64 LastResetFrame = ~uint64(0);
    double LastRadioAt = -1000.0;
    float CampTimer = 0.f, ClayTimer = 0.f, SightingTimer = 0.f;
    /// Sighting attempts by Kevin's depth mark (m); never saved.
    TMap<int32, int32> SightingAttempts;
    int32 KevinTheftsAtShiftEnd = 0;
    bool bStartJinglePlayed = false;
    float StartJingleDelay = 4.f;
    /// Frankie's stick dam, the level's actor tagged "FrankieDam": looked for at most three
    /// times, settled on the floor under it once per opening, on every machine.
    TWeakObjectPtr<AActor> FrankieDam;
    int32 DamSearches = 0;
    float DamTimer = 0.f;
    bool bDamSettled = false;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Plays a comedy cue for the whole crew. Server only; nothing elsewhere.
    void PlaySfx(const FString& Sound, const FVector& At, float Volume, float RadiusCm);
    void MulticastSfx(const FString& Sound, const FVector& At, float Volume, float RadiusCm);
    virtual void MulticastSfx_Implementation(const FString& Sound, const FVector& At, float Volume, float RadiusCm);
    /// Server: a line on the crew radio as "Comedy"; unless bForce, at most one per cooldown.
    void SayOnRadio(const FString& Text, bool bForce);

    /// Server: the game state's incident count against the last one seen; a rise resets the
    /// sign, once a frame however many incidents it brings.
    void CheckIncidents();
    /// The worker's tallies of this shift (made empty on first use), by display name.
    FZorvShiftComedyStats& GetShiftStats(const AActor* Worker);
    /// The largest of one tally over this shift's workers and whose it is (strictly greater
    /// leads, in tally order, from 0).
    int32 FindTopShiftStat(int32 FZorvShiftComedyStats::*Field, FString& OutName) const;
    /// Server: a suggestion for Worker; false while Worker already has one waiting.
    bool FileSuggestion(APawn* Worker);
    void TickSuggestionReplies();
    void TickClaySlips(float DeltaSeconds);
    /// Every machine: finds and settles Frankie's dam; the server grants "Frankie.Dam" to the
    /// crew once somebody comes within 10 m of it.
    void TickFrankieDam(float DeltaSeconds);
    void SpawnCampPosters();
    void OnRep_Awards();

    /// A critter (or Kevin's dumpster) of the class its floor handed in, at At facing Yaw; none
    /// when none was handed in.
    AActor* SpawnCritter(UClass* Class, const FVector& At, float Yaw);
    /// Server: Kevin pops up where Viewer sees him; false without Kevin.
    bool StageKevinSighting(APawn* Viewer, int32 DepthTag);
    static bool IsKevinIdleNearDumpster(const UObject* WorldContext);
    /// Server, after each of Kevin's grabs: counts it, grants "Kevin.Stole" on the first and
    /// tells the crew about later ones on the radio; every theft posts an event.
    void NoteKevinTheft(const FZorvItemInstance& Item);
    /// The name a worker is called by: the player name cut to 20 characters, "Dave" without one.
    static FString DisplayNameOf(const AActor* Worker);
    /// The Kevin depth marks, in metres, and the flag each one grants.
    struct FDepthMark
    {
        int32 Metres;
        const char* Flag;
    };
    static const TArray<FDepthMark>& GetDepthMarks();

    // --- IZorvComedyLink ---
    AActor* GetDirectorActor() override { return this; }
    void SpawnCampProps() override;
    const TArray<FZorvAward>& GetAwards() const override { return Awards; }
    int32 GetAwardsShift() const override { return AwardsShift; }
    double GetAwardsTime() const override { return AwardsTime; }
    int32 GetDaysWithoutIncident() const override { return DaysWithoutIncident; }
    int32 GetRecordDays() const override { return RecordDays; }
    void OnIncident(AActor* Victim, EZorvSlapCause Cause, bool bKnockedDown, const FVector& Launch, AActor* Instigator) override;
    void NoteBlast(const FVector& At, float Radius) override;
    bool TryKevinCameo(AActor* Viewer, const FString& Tag) override;
    void AwardShift(int32 Day, const TArray<FZorvShiftSummaryLine>& Lines, const FString& EmployeeName, bool bNoIncident) override;
    void PlayShiftJingle(int32 NewDay) override;
    void SaveState(FZorvSavedComedy& OutSaved) const override;
    void RestoreState(const FZorvSavedComedy& Saved) override;

private:
    /// Tallies by display name, compared without regard to case, in the order workers appeared.
    TArray<std::pair<FString, FZorvShiftComedyStats>> ShiftStats;
    void TickCampTime(float DeltaSeconds);
    void TickKevinSightings(float DeltaSeconds);
    void TickStartJingle(float DeltaSeconds);
};
