#pragma once
// AZorvGameState: the replicated state of one dig site: the company's money, experience and
// level, the site's flag set, the catalog and its upgrades, the market, the work orders, the
// site counters, the shift figures, the story act and the site identity.
//
// One class in several sources, one a section: ZorvGameState.cpp (start-up, tick, company
// messages, site start), ...Economy (money, experience, flags), ...Catalog (catalog, upgrades,
// market, deliveries, footage), ...Orders (work orders), ...Achievements (achievements and
// depth records), ...Story (story and radio), ...Shift (shift clock, target, end of shift) and
// ...Record (the company's part of a site save).
//
// The server owns it: every operation that changes it acts only with authority (on a client it
// does nothing and returns false where it returns a value), and those that change money,
// experience, flags or work orders end with ForceNetUpdate so clients see them at once. The
// queries run on every machine over the replicated copy. Game thread only.
//
// Units: money in cents (int64), depths in metres below site zero, volumes in litres unless a
// name says cubic metres, world times in seconds.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/World/GameStateBase.h"
#include "Zorvane/Core/ZorvCompanyMessage.h"
#include "Zorvane/Core/ZorvDepthTracker.h"
#include "Zorvane/Core/ZorvRadioLine.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "Zorvane/Core/ZorvSlapstickMode.h"
#include "Zorvane/Core/ZorvToolStats.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/FX/ZorvSfx.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvIncidentSite.h"
#include "Zorvane/Rails/ZorvLineAccounts.h"
#include "Zorvane/Save/ZorvSiteRecord.h"
#include "Zorvane/Shift/ZorvCompanyDesk.h"
#include "Zorvane/Site/ZorvSiteGen.h"
#include "Zorvane/Site/ZorvSiteGround.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

class AActor;
class AZorvCharacter;
class AZorvPlayerState;
class FZorvDepthSurvey;
class UZorvActDef;
class UZorvContentRegistry;
class UZorvResourceDef;
class UZorvStoryBeatDef;
class UZorvToolDef;
class UZorvWorkOrderDef;

class AZorvGameState : public AGameStateBase,
                       public IZorvWorkingDay,
                       public IZorvSiteRecord,
                       public IZorvWorkerSite,
                       public IZorvSiteGround,
                       public IZorvCompanyDesk,
                       public IZorvLineAccounts,
                       public IZorvIncidentSite
{
    ZCLASS(AZorvGameState, AGameStateBase, Zorvane)
public:
    AZorvGameState();

    static void DeclareProperties(TPropertyBuilder<AZorvGameState>& P);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // --- Replicated members (see DeclareProperties for the replication order) ---
    /// Company money in cents; may become negative through a negative credit.
    int64 BalanceCents = 0;
    /// Sum of every positive credit ever made.
    int64 LifetimeEarningsCents = 0;
    /// Company experience, cumulative, never reduced.
    int32 CompanyXP = 0;
    int32 CompanyLevel = 1;
    /// The site's flag set: unique keys such as "Tool.Drill", "Level.3", "Upgrade.Belt1".
    TArray<FName> Unlocks;
    TArray<FZorvWorkOrderState> ActiveOrders;
    /// Ids of completed work orders, unique.
    TArray<FName> CompletedOrders;
    /// Crew depth record, metres below site zero.
    float DeepestM = 0.f;
    float TotalExcavatedM3 = 0.f;
    int32 Day = 1;
    float ShiftSecondsRemaining = 0.f;
    /// Length of a shift in seconds (not replicated).
    float ShiftLengthSeconds = 1200.f;
    FString SiteName;
    FString HostName;
    /// Player id of the host's player state; -1 until the site starts. Marks the host on
    /// every machine (a name can be chosen by anyone, an id cannot).
    int32 HostPlayerId = -1;
    FZorvSiteGen SiteGen;
    bool bRelaxed = false;
    int32 Blackouts = 0;
    int32 Rockfalls = 0;
    int32 PiecesBuilt = 0;
    /// Host only: scaffold pieces that were counted as built and taken down since; the next
    /// completed piece uses one up instead of counting again. Kept in the site save, so
    /// building, taking down and reloading never counts a piece twice.
    int32 BuildCreditsTakenDown = 0;
    EZorvSlapstickMode SlapstickMode = EZorvSlapstickMode::Full;
    int32 Incidents = 0;
    /// Ids of the resources discovered on the site, unique.
    TArray<FName> Discoveries;
    /// Every work order this site offers, filled at start of play (transient, not replicated).
    TArray<TObjectPtr<UZorvWorkOrderDef>> AllOrders;
    /// Limit of main (not side) orders on offer at once (not replicated).
    int32 MaxActiveOrders = 3;
    int32 CurrentAct = 1;
    /// Ids of tools that became available and were not bought since.
    TArray<FName> CatalogNew;
    /// World height of site zero, cm; valid when bSiteZeroSet.
    float SiteZeroZ = 0.f;
    bool bSiteZeroSet = false;
    /// The centre of the site, where the shaft cheat digs: the world origin (not replicated).
    FVector SiteCentre = FVector(0, 0, 0);
    float ShiftDeepestM = 0.f;
    float DayStartDeepestM = 0.f;
    float ShiftTargetLitres = 0.f;
    float ShiftHopperLitres = 0.f;
    int32 ShiftTargetStreak = 0;
    FString LastTargetResult;
    /// Deepest whole metre already paid as footage.
    int32 FootageRecordM = 0;
    bool bShiftReportOpen = false;
    bool bShiftGateShut = false;

    /// World time at which the act last changed (the HUD's act banner); -100 before any.
    double ActChangedAt = -100.0;
    /// Clients: notes when the act changed.
    void OnRep_CurrentAct();

    // --- Server-side bookkeeping (not replicated) ---
    int64 ShiftEarningsCents = 0;
    int64 ShiftFootageCents = 0;
    int64 ShiftStartBalanceCents = 0;
    /// Incidents at the start of the shift.
    int32 ShiftStartIncidents = 0;
    /// Fraction of company experience carried from one delivery to the next.
    double DeliveryXpCarry = 0.0;
    /// The employee of the shift named at the last end of shift.
    FString LastEmployeeOfShift;
    bool bLastCallFired = false;
    TSet<FName> KnownCatalogTools;
    bool bCatalogNewsPrimed = false;
    int32 CatalogNewsLineIndex = 0;
    /// Kept on every machine by the catalog-news multicast.
    TArray<FString> CatalogNewsNames;
    FString CatalogNewsLine;
    double CatalogNewsTime = -100.0;
    TArray<FName> ShiftStartUnlockedTools;
    bool bShiftStartUnlockedTaken = false;

    /// Content to read instead of the game instance's registry (tests and previews); when
    /// unset the catalog, market and orders read UZorvContentRegistry::Get.
    TObjectPtr<UZorvContentRegistry> ContentRegistry;
    /// Where the last reward delivery put its items down (world cm), in delivery order.
    TArray<FVector> LastRewardDropLocations;

    // --- Company messages (every machine) ---
    /// The latest company messages, oldest first, at most 12.
    TArray<FZorvCompanyMessage> RecentMessages;
    /// Broadcast with every company message on this machine.
    TMulticastDelegate<void(const FString&)> OnCompanyEvent;

    // --- Money, experience, flags, statistics ---
    /// Credits (or, negative, debits) the company. Reason is a short label of the source
    /// ("Delivery", "Work Order", "Footage 12 m"); it is logged, not stored. Server only.
    void AddMoney(int64 Cents, const FString& Reason) override;
    /// Pays Cents from the balance when it suffices; false (nothing changed) for a negative or
    /// unaffordable amount or on a client. Spending 0 succeeds. Server only.
    bool TrySpend(int64 Cents, const FString& Reason) override;
    void Refund(int64 Cents, const FString& Reason) override;
    /// Adds company experience (ignored when <= 0) and raises levels. Server only.
    void AddCompanyXP(int32 XP);
    /// Adds a key to Unlocks once; None is never stored. Server only.
    void GrantUnlock(FName Key) override;
    /// Whether Key is in Unlocks; None counts as present. Any machine.
    bool IsUnlocked(FName Key) const override;
    /// A named statistic (case-insensitive name; 0 for unknown names). Any machine.
    float GetStat(FName Stat) const;
    /// The trigger condition of a story beat over the current state. Any machine.
    bool IsBeatConditionMet(const UZorvStoryBeatDef* Beat) const;
    /// The world height in cm of site zero: SiteZeroZ when set; else the site terrain's own
    /// zero once it knows it; else 0 (ZorvGameStateGround.cpp).
    float GetSiteZeroZ() const override;

    // --- Catalog and upgrades (queries on any machine) ---
    bool IsToolUnlocked(const UZorvToolDef* Tool) const override;
    bool IsBought(FName ToolId) const;
    bool IsCatalogVisible(const UZorvToolDef* Tool) const;
    /// What a locked tool still needs, as a sentence for the catalog terminal.
    FString GetUnlockRequirementsText(const UZorvToolDef* Tool) const;
    /// AllOrders when it has entries, else the registry's work orders.
    TArray<UZorvWorkOrderDef*> GetAllOrders() const;
    /// "work order “Title” (Id)", or the id alone when no definition has it.
    FString GetOrderRequirementText(FName OrderId) const;
    /// Product of the installed upgrade cards' Key effects on Family; 1.0 when none.
    float UpgradeModifier(FName Family, FName EffectKey) const override;
    FZorvToolStats GetUpgradedToolStats(const UZorvToolDef* Tool) const;
    /// The definition to use for a tool's work: an upgraded copy when cards change its figures.
    const UZorvToolDef* GetUpgradedToolDef(const UZorvToolDef* Tool) override;

    // --- Catalog (server) ---
    /// Records a purchase: "Bought." key, catalog news cleared, BuyEquipment orders advanced.
    void NotePurchase(const UZorvToolDef* Tool) override;
    /// Announces catalog tools unlocked since the last check (the first check only learns).
    void CheckCatalogNews();
    /// Records the catalog tools unlocked now in ShiftStartUnlockedTools.
    void TakeUnlockedToolsSnapshot();

    // --- Market, deliveries, footage ---
    /// The price multiplier of a resource on the current day (1.0 for none and Discovery).
    float MarketMultiplier(const UZorvResourceDef* Resource) const override;
    float MarketMultiplierOnDay(const UZorvResourceDef* Resource, int32 OnDay) const;
    /// The day's biggest movers: "Clay +12%, Iron Ore -8%" with at most Count entries.
    FString MarketReport(int32 Count) const;
    float SmallCrewMultiplier() const override;
    /// Replaces "{day}", "{market}", "{employee}", "{incidents}" and "{depth}" (exact case).
    FString ExpandMessageTokens(const FString& Text) const;
    /// A sale at the hopper (after its AddMoney): player statistics, orders, experience. Server.
    void NoteDelivery(const UZorvResourceDef* Resource, float Litres, int64 ValueCents, AZorvPlayerState* Seller);
    /// Pays every new whole metre down to Metres. Server.
    void PayFootage(int32 Metres, AZorvPlayerState* Player);
    /// Footage for the whole metres of DepthM, then the depth record. Server.
    void NoteDepthReached(float DepthM, AZorvPlayerState* Player);
    /// The depth record of the site, the shift and an employee; advances ReachDepth orders.
    void NoteDepth(float DepthM, AZorvPlayerState* Player);
    /// Puts a completed order's reward items on the catalog terminal's pad. Server.
    void DeliverRewardItems(const UZorvWorkOrderDef* Order);

    // --- Work orders (server unless marked) ---
    void RefreshOrders();
    void CompleteOrder(int32 Index);
    /// Completes the active order with that id as if it had reached its target.
    bool ForceCompleteOrder(FName OrderId);
    /// The progress rule for one order type: Object filters by target resource or tool.
    void AdvanceOrders(EZorvWorkOrderType Type, const UObject* Object, float Amount, bool bTakeLarger);
    void NoteBuilt(int32 Pieces, AZorvPlayerState* Player);

    // --- IZorvLineAccounts: laid track and belts (server) ---
    bool CanChargeForLines() const override { return HasAuthority(); }
    int64 GetLineBalanceCents() const override { return BalanceCents; }
    bool ChargeForLine(int64 Cents) override { return TrySpend(Cents, "Line"); }
    /// A refund goes back into the balance without counting as earnings.
    void RefundLine(int64 Cents) override;
    /// Laid (+1): as NoteBuilt. Taken back (-1): the worker's and the site's counts and the
    /// open Construct orders lose what the segment gave them, never going below 0.
    void CountLineBuilt(APlayerState* Builder, int32 Delta) override;
    void NoteExcavated(float Litres, AZorvPlayerState* Player);
    void NoteDiscovery(const UZorvResourceDef* Resource, AZorvPlayerState* Player);
    /// Re-measures HaveFlag, HavePlaced, CrewDepth and Stat orders and completes the satisfied.
    void UpdateMeasuredOrders();
    /// Current value of a measured order. Any machine.
    float GetOrderMeasure(const UZorvWorkOrderDef* Order) const;
    /// Any machine.
    bool IsOrderDone(FName OrderId) const;
    /// A feature-gated order whose prerequisites are all done. Any machine.
    bool IsOrderSkipped(const UZorvWorkOrderDef* Order) const;
    /// The crew-size factor of scaled targets. Any machine.
    float CrewScale() const;
    /// Number of entries in the player array.
    int32 GetNumPlayers() const;

    // --- Company messages ---
    /// Sends MulticastEvent with the message. Server only.
    void PostEvent(const FString& Message) override;
    // --- Achievements and depth records (server) ---
    /// Grants every achievement whose statistic or flag is reached; run every 2 s by the tick.
    void CheckAchievements();
    /// Follows every worker's feet each frame and notes the depths they stand at.
    void TrackCrewDepths();
    /// Run by a processing machine when whole output units are added: the site's first ingot
    /// sets "First.Ingot". Processor is the machine, Output its output resource (may be null).
    static void NoteFirstIngot(const AActor* Processor, const UZorvResourceDef* Output);
    /// Per-employee depth tracking (server).
    TMap<const AZorvPlayerState*, FZorvDepthTracker> DepthTrackers;

    // --- Incidents and site-wide calls (every machine) ---
    FString LastIncidentText;
    int32 LastIncidentNumber = 0;
    double LastIncidentAt = -100.0;
    /// The cue of the latest site-wide call, as its number.
    int32 LastSiteCall = 0;
    double SiteCallAt = -100.0;

    // --- Story and radio ---
    /// Lines waiting to go on air (server).
    TArray<FZorvRadioLine> RadioQueue;
    /// Seconds until the next line may go on air (server).
    float RadioCooldown = 2.f;
    /// Factor on every radio gap; self-tests shorten their runs with 0.25.
    float RadioGapScale = 1.f;
    /// The last 40 lines heard, oldest first (every machine).
    TArray<FZorvRadioLogEntry> RadioLog;
    /// The once-a-second story check: measured orders, acts, beats. Server only.
    void TickStory();
    /// True for a null beat or when its flag (or a legacy id's flag) is set. Any machine.
    bool HasStoryBeatPlayed(const UZorvStoryBeatDef* Beat) const;
    /// Fills the beat's placeholders and queues its line. Server only; nothing for null.
    void QueueStoryBeat(const UZorvStoryBeatDef* Beat);
    /// Queues the day's beat of the ShiftStart or ShiftEnd trigger; whether one was queued.
    bool QueueShiftBeat(EZorvBeatTrigger Trigger);
    /// Queues an ad-hoc line (critters, the comedy director). Server only; empty text ignored.
    void QueueRadioLine(EZorvRadioSpeaker Speaker, const FString& Text, FName LineId = FName("AdHoc"));
    /// The first act definition with that number; null without one or without a registry.
    const UZorvActDef* GetActDef(int32 Act) const;
    /// "Next: %.0f m - %s" for the nearest milestone deeper than the record; empty when none.
    FString NextMilestoneText() const;
    static FString SpeakerLabel(EZorvRadioSpeaker Kind);
    static FLinearColor SpeakerColor(EZorvRadioSpeaker Kind);
    /// "Story.<BeatId>".
    static FName StoryFlagFor(FName BeatId);

    // --- Shift clock, targets, end of shift (server unless marked) ---
    /// A load reached the delivery hopper (positive litres only).
    void NoteHopperLitres(float Litres) override;
    // IZorvCompanyDesk (ZorvGameStateCompanyDesk.cpp)
    void NoteSale(const UZorvResourceDef* Resource, float Litres, int64 Cents, APlayerState* Seller) override;
    void NoteFind(const UZorvResourceDef* Resource, APlayerState* Seller) override;
    void NoteHandedIn(APlayerState* Seller) override;
    /// The host closed the daily report: the clock runs again.
    void ConfirmShiftReport() override;
    void EndShift();
    void AnnounceShiftTarget();
    void RemindShiftTarget();
    void EvaluateShiftTarget();
    void SampleShiftCurves();
    /// The game state's part of the start of play once the site is loaded or created.
    void BeginSitePlay(bool bLoaded);
    /// Takes the shift's base again from the balance now in place. The site restore and the
    /// new-site start call it once the balance is set, so a shift never counts the balance it
    /// started with as gain.
    void RebaseShiftStart();
    void EnsureDepthSurvey();
    /// Installs a saved survey, or rebuilds it from the dug ground when the blob is unusable.
    void RestoreDepthSurvey(const TArray<uint8>& Blob);
    /// Whether at least one employee counts and all who count are clocked in. Any machine.
    bool IsCrewClockedIn() const override;
    /// Counted employees (not only-spectators) and how many of them are clocked in.
    void CountClockedIn(int32& OutCounted, int32& OutClockedIn) const override;
    /// The front-end attract scene's game state: no gate, no shifts there.
    bool IsAttractGameState() const { return bAttractScene; }
    bool bAttractScene = false;

    /// Clods (12 L each, rounded half up) and buckets (120 L each, rounded up) of a volume,
    /// written with thousands commas ("1,234").
    static FString ClodsText(float Litres);
    static FString BucketsText(float Litres);
    /// The comic title of a summary line.
    static FString ShiftTitleFor(const FZorvShiftSummaryLine& Line);
    /// The employee-of-the-shift name for Day over the summary lines (machines in the world).
    FString PickEmployeeOfShift(const TArray<FZorvShiftSummaryLine>& Lines) const;

    bool bTargetMetAnnounced = false;
    float LastShiftHopperLitres = 0.f;
    int64 LastTargetBonusCents = 0;
    float AchievementCheckTimer = 0.f;
    float StoryCheckTimer = 0.f;
    TSharedPtr<FZorvDepthSurvey> DepthSurvey;
    /// The survey's handler on the terrain actor's applied-edit delegate; unset until hooked.
    FDelegateHandle DepthSurveyHandle;
    /// The last shift's summary and report, on every machine.
    TArray<FZorvShiftSummaryLine> ShiftSummary;
    double ShiftSummaryAt = -1000.0;
    FZorvShiftReport LastShiftReport;
    /// Asked at the end of every shift to save the site with the players told; the game mode
    /// binds it. Unbound (tests, previews): no save.
    TMulticastDelegate<void()> OnSaveSiteRequested;
    /// Picks the random radio lines; seeded per site start.
    FRandomStream LineRandom;

    // --- Crew-wide broadcasts (multicasts in their fixed order) ---
    /// Reliable: the shift summary and daily report on every machine.
    void MulticastShiftSummary(int32 EndedDay, const TArray<FZorvShiftSummaryLine>& Lines, int64 ShiftEarnings, const FZorvShiftReport& Report);
    virtual void MulticastShiftSummary_Implementation(int32 EndedDay, const TArray<FZorvShiftSummaryLine>& Lines, int64 ShiftEarnings,
                                                      const FZorvShiftReport& Report);
    /// Reliable: a company message on every machine.
    void MulticastEvent(const FString& Message);
    virtual void MulticastEvent_Implementation(const FString& Message);
    /// Unreliable: a site-wide public-address cue, heard at full strength everywhere.
    void MulticastSiteCall(EZorvSfx Sfx, float Volume);
    virtual void MulticastSiteCall_Implementation(EZorvSfx Sfx, float Volume);
    /// Reliable: one radio line on air on every machine.
    void MulticastRadioLine(EZorvRadioSpeaker Kind, FName BeatId, const FString& Speaker, const FString& Message, bool bUnknown);
    virtual void MulticastRadioLine_Implementation(EZorvRadioSpeaker Kind, FName BeatId, const FString& Speaker, const FString& Message,
                                                   bool bUnknown);
    /// Reliable: a fixed announcement that bypasses the radio queue.
    void MulticastRadio(const FString& Speaker, const FString& Message, bool bUnknown);
    virtual void MulticastRadio_Implementation(const FString& Speaker, const FString& Message, bool bUnknown);
    /// Reliable: the catalog news on every machine.
    void MulticastCatalogNews(const TArray<FName>& ToolIds, const FString& DurudaLine);
    virtual void MulticastCatalogNews_Implementation(const TArray<FName>& ToolIds, const FString& DurudaLine);
    /// Reliable: a numbered incident's report on every machine.
    void MulticastIncident(int32 Number, const FString& Report);
    virtual void MulticastIncident_Implementation(int32 Number, const FString& Report);

    // --- IZorvIncidentSite: the slapstick's incident book (server) ---
    int32 RaiseIncidentNumber() override;
    void AnnounceIncident(int32 Number, const FString& Report) override { MulticastIncident(Number, Report); }
    void PostIncidentLine(const FString& Line) override { PostEvent(Line); }
    void GrantIncidentFlag(FName Flag) override { GrantUnlock(Flag); }
    void NoteKnockDown(APlayerState* Victim, APlayerState* Instigator) override;
    void PushIncidentState() override { ForceNetUpdate(); }

    /// The registry this site reads; null when there is none (every query then falls back).
    UZorvContentRegistry* GetRegistry() const;

    // --- The working day as the site's actors see it (see IZorvWorkingDay) ---
    bool IsAttractScene() const override { return bAttractScene; }
    int32 GetDay() const override { return Day; }
    float GetShiftLength() const override { return ShiftLengthSeconds; }
    float GetShiftSecondsLeft() const override { return ShiftSecondsRemaining; }
    double GetShiftSummaryAt() const override { return ShiftSummaryAt; }
    bool IsShiftReportOpen() const override { return bShiftReportOpen; }
    void SetShiftGateShut(bool bShut) override;
    int64 GetBalance() const override { return BalanceCents; }
    int32 PickLine(int32 Count) override;
    void CallSite(EZorvSfx Sfx, float Volume) override;
    void RadioCrew(const FString& Speaker, const FString& Message, bool bUnknown) override;

    // --- The company's part of a site save (see IZorvSiteRecord; ZorvGameStateRecord.cpp) ---
    const FZorvSiteGen& GetSiteGen() const override { return SiteGen; }
    void WriteCompanyRecord(UZorvSaveGame& Record, bool bPackLater = false) const override;
    void ReadCompanyRecord(const UZorvSaveGame& Record) override;

    // --- The site's ground (see IZorvSiteGround; ZorvGameStateGround.cpp) ---
    void SetSiteSignature(int32 Signature) override;
    bool IsSiteZeroSet() const override { return bSiteZeroSet; }
    void SetSiteZeroZ(float WorldZ) override;
    FVector GetSiteCentre() const override { return SiteCentre; }
    bool IsGroundAuthority() const override { return HasAuthority(); }
    void CountRockfall() override;
    /// Server: sinks a 2 m square shaft at the site centre from 60 cm above the generated
    /// surface down to DepthM below site zero, in slabs of at most 180 cm, and puts Pawn (when
    /// given) on its floor. The depth is clamped to 0 .. the site's shaft floor, so an absurd
    /// depth costs no more than the deepest shaft. Returns the depth dug to (0 when nothing
    /// was done).
    float SinkShaftToDepth(float DepthM, AZorvCharacter* Pawn = nullptr) override;
    void NoteWorkerDepth(const APawn* Worker) override;
    void SetHostName(const FString& Name) override { HostName = Name; }

    // --- The site as the worker sees it (see IZorvWorkerSite; ZorvGameStateWorker.cpp) ---
    int32 CountUnlocksWithPrefix(FStringView Prefix) const override;
    bool HasSiteUnlock(FStringView Flag) const override;
    bool HasCompletedOrder(FStringView OrderId) const override;
    float GetUpgradeModifier(FName Family, FName Key) const override { return UpgradeModifier(Family, Key); }
    bool IsRelaxedSite() const override { return bRelaxed; }
    bool IsShiftReportShowing() const override { return bShiftReportOpen; }
    uint8 GetSlapstickModeIndex() const override { return static_cast<uint8>(SlapstickMode); }
    bool CanBuyFromCatalog(const UZorvToolDef* Tool) const override;
    float GetToolUseIntervalSeconds(const UZorvToolDef* Tool) const override;
    float GetToolRangeCm(const UZorvToolDef* Tool) const override;
    void NoteBlackout(const FString& WorkerName) override;
    void SpillSpoil(UZorvResourceDef* Resource, float Litres, const FVector& Point) override;
    void NoteDugLitres(float Litres, APlayerState* Digger) override;
    void WakePilesNear(const FVector& Point, float Radius) override;
    void DropSpoil(UZorvResourceDef* Resource, float Litres, const FVector& Point, int32 Count, const FVector& Direction) override;
    void AddCheatMoney(int64 Cents) override { AddMoney(Cents, "Cheat"); }
    UZorvContentRegistry* GetContentRegistry() const override { return GetRegistry(); }
    void EndShiftNow() override { ShiftSecondsRemaining = 0.1f; }

private:
    /// Adds a line to RecentMessages, dropping the oldest past the last dozen.
    void KeepRecentMessage(double Time, const FString& Message);
    /// Plays Cue at the local player's pawn, when this machine has one (every machine).
    void PlayLocalCue(EZorvSfx Cue, float Volume);
    bool IsOrderDoneRecursive(FName OrderId, TArray<FName>& Visiting) const;
    void RebuildUpgradeCache() const;
    /// Walks the active orders once each, from the last to the first; Visit returns whether
    /// the order advanced, and a satisfied order is completed at once.
    template <typename FVisit> bool VisitOrdersOnce(FVisit&& Visit);

    mutable TMap<FName, TMap<FName, float>> UpgradeCache;
    mutable int32 UpgradeCacheUnlockCount = -1;
    /// Upgraded copies of tool definitions, owned by this game state (their outer).
    TMap<const UZorvToolDef*, TObjectPtr<UZorvToolDef>> EffectiveTools;
    /// Plays the next queued radio line when the cooldown has run out.
    void TickRadio(float DeltaSeconds);
};
