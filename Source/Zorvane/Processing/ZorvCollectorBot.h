#pragma once
// AZorvCollectorBot: a small robot that cleans up loose spoil on its own. It drives to the
// nearest pile inside its work area (a circle around its home), loads it, hauls the load to the
// nearest container that takes it (a sell hopper counts as a little nearer than it is) and looks
// for the next pile. It does not path-find: it checks the straight line over the ground before it
// sets out and drives straight at its target. Capacity, radius and speed follow the company's bot
// upgrades (Mk1 to Mk5); a player shrinks its area, filters its material and moves its home from
// the bot panel. It needs no power.
//
// Everything it decides runs on the server; clients see its replicated state, status line and
// position. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Automation/ZorvBotConfig.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Processing/ZorvBotMotorSound.h"

class UPointLightComponent;
class UWorld;
class UZorvResourceDef;

enum class EZorvBotState : uint8
{
    Idle = 0,
    ToPile = 1,
    Loading = 2,
    ToUnload = 3,
    Unloading = 4,
    Blocked = 5,
};
ZENUM(EZorvBotState, Idle, ToPile, Loading, ToUnload, Unloading, Blocked)

/// What a site save keeps of a bot beyond its kit and place (validated by RestoreSaved).
struct FZorvBotSaved
{
    float RadiusScale = 1.f;
    UZorvResourceDef* Filter = nullptr;
    bool bHasHome = false;
    FVector Home = FVector::ZeroVector;
    UZorvResourceDef* Carry = nullptr;
    float CarryLitres = 0.f;
    int32 State = 0;
    int32 Level = 1;
};

class AZorvCollectorBot : public AZorvPlaceable, public IZorvBotConfig
{
    ZCLASS(AZorvCollectorBot, AZorvPlaceable, Zorvane)
public:
    AZorvCollectorBot();
    static void DeclareProperties(TPropertyBuilder<AZorvCollectorBot>& P);

    // --- Replicated ---
    /// Radius of the work area around HomeLocation, cm (recomputed at every task choice).
    float WorkRadiusCm = 1500.f;
    /// Litres it carries at most (recomputed at every task choice).
    float CapacityLitres = 40.f;
    EZorvBotState State = EZorvBotState::Idle;
    TObjectPtr<UZorvResourceDef> CarryResource;
    float CarryLitres = 0.f;
    /// The status line (plain text).
    FString StatusText;
    /// Centre of the work area, world cm.
    FVector HomeLocation = FVector::ZeroVector;
    /// Mk number, 1 to 5.
    int32 Level = 1;
    /// The player's work-area setting, 0.25 to 1 in steps of 0.25.
    float RadiusScale = 1.f;
    /// The only material it collects; none for any.
    TObjectPtr<UZorvResourceDef> FilterResource;

    // --- Server ---
    /// Driving speed, cm/s (recomputed at every task choice).
    float SpeedCmPerSec = 170.f;
    /// Loading rate, litres/s; unloading runs at twice this.
    float LoadRateLitresPerSec = 20.f;
    /// The pile or container it works on.
    TWeakObjectPtr<AActor> Target;
    /// How far from home an unload container may be, cm.
    float UnloadReachCm = 2600.f;
    /// Skips storage bins within 600 cm of home as unload targets (the drone's).
    bool bSkipBinsNearHome = false;
    float ThinkTimer = 0.f;
    float StuckSeconds = 0.f;
    float StuckWindowTime = 0.f;
    float StuckWindowMoved = 0.f;
    FVector LastLocation = FVector::ZeroVector;
    float BeaconPhase = 0.f;
    /// Piles and containers that failed recently; the searches skip them until the next reset.
    TArray<TWeakObjectPtr<AActor>> RefusedTargets;
    float RefusedResetTimer = 0.f;

    /// The warning light on top.
    TObjectPtr<UPointLightComponent> Beacon;

    /// Arrival radius at a pile and at a container, cm.
    static constexpr float PileArrivalCm = 110.f;
    static constexpr float UnloadArrivalCm = 190.f;

    // --- Movement, replaced by the drone ---
    /// One step towards TargetActor; true once arrived within ArrivalCm (horizontally).
    virtual bool MoveToward(AActor* TargetActor, float DeltaSeconds, float ArrivalCm);
    /// Whether the bot can get from From to To; on failure OutReason says why.
    virtual bool PlanRoute(const FVector& From, const FVector& To, FString& OutReason, AActor* TargetActor);
    /// The ground route check: traces ("BotRoute") about every 50 cm from Start to Goal, ignoring
    /// Ignore and TargetActor. OutReason may be null.
    static bool TraceRoute(UWorld* World, const FVector& Start, const FVector& Goal, const AActor* Ignore, FString* OutReason,
                           const AActor* TargetActor);

    /// Sets State and StatusText together.
    void SetState(EZorvBotState NewState, const FString& Status);
    /// Server: picks the next job.
    void ChooseTask();
    /// The nearest pile it may collect now, or null.
    AActor* FindPile() const;
    /// The best container for its load, or null.
    AActor* FindUnloadTarget() const;
    /// The Mk from the company's bot upgrades, then the level's capacity, radius and speed (the
    /// drone keeps its own figures). Server.
    virtual void RefreshFigures();

    // IZorvBotConfig: the panel's six actions (server).
    void HandleConfig(uint8 Action, AZorvCharacter* Character) override;
    /// Eight in a burst, refilled at eight a second.
    bool TakeConfigCall() override;

    /// The panel's material list: none (any material) first, then every bulk resource of the
    /// content in its order.
    TArray<UZorvResourceDef*> FilterChoices() const;

    /// Server, after a site save spawned it: its settings, home, load, state and level.
    void RestoreSaved(const FZorvBotSaved& Saved);

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Opens the bot panel on that player's machine.
    void Interact(IZorvWorker* Worker) override;
    /// Only while it carries nothing.
    bool CanPickUp(AZorvCharacter* By) const override;

    /// The kit's look, then the bot at work ("SM_CollectorBotBody") when it loads.
    void OnRep_Source() override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

protected:
    /// The motor's loop cue and how loud it runs (0..1); every machine.
    virtual void TickSound(float DeltaSeconds);
    /// The cue path of the motor loop.
    virtual const char* MotorCuePath() const;
    /// Whether the motor runs now (driving or flying).
    bool IsTravelling() const { return State == EZorvBotState::ToPile || State == EZorvBotState::ToUnload; }

    FZorvBotMotorSound Motor;

private:
    /// Players' panel calls it takes in a burst; refilled at 8 a second.
    float ConfigTokens = 8.f;

    bool IsRefused(const AActor* Actor) const;
    void Refuse(AActor* Actor);
    void TickBeacon(float DeltaSeconds);
    void TickWork(float DeltaSeconds);
    void TickProgressWatch(float DeltaSeconds);
    /// "the hopper", "the <kit name>" or "the drop-off".
    static FString UnloadName(const AActor* Actor);
};
