#pragma once
// AZorvHeadframe: the timber frame a worker puts over a shaft opening. A rope runs from the
// winch on the ground behind it, over the sheave at its head and down to the skip hanging in
// the shaft. Workers fill the skip at the shaft bottom and ring its bell; the skip is hoisted
// and at the top tips its load into the best bulk container within reach (the sell hopper
// first) or spills it in front of the frame. The hand frame is cranked by up to four workers
// holding the interact key at its winch; the electric frame runs on site power and cycles by
// itself. The builder finds the opening with FindShaftFit.
//
// The server runs the hoist (Idle, Lowering, Raising, Tipping); clients see the replicated
// depth, state and status, and draw the ropes, the turning sheave and drum themselves. Game
// thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"

class AZorvCharacter;
class AZorvHoistWinch;
class AZorvSkipBucket;
class UObject;
class UStaticMeshComponent;
class UZorvCableComponent;

/// What the hoist is doing (replicated inside the headframe).
enum class EZorvHoistState : uint8
{
    Idle = 0,
    Lowering = 1,
    Raising = 2,
    Tipping = 3,
};
ZENUM(EZorvHoistState, Idle, Lowering, Raising, Tipping)

class AZorvHeadframe : public AZorvPoweredPlaceable
{
    ZCLASS(AZorvHeadframe, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvHeadframe();
    static void DeclareProperties(TPropertyBuilder<AZorvHeadframe>& P);

    /// The skip's rest point above the frame's origin, cm; the skip hangs DepthCm below it.
    static constexpr double SkipRestCm = 130.0;
    /// Half the skip's width (its body is 96 cm square).
    static constexpr double SkipHalfWidthCm = 48.0;
    /// The most workers counted at one winch, and how near and how recent a crank must be.
    static constexpr int32 MaxCrankers = 4;
    static constexpr double CrankReachCm = 450.0;
    static constexpr double CrankHoldSeconds = 0.45;

    // --- Reflected ---
    /// Motor-driven: powered running and an automatic cycle.
    bool bElectric = false;
    /// The winch and the skip spawned with the frame (replicated).
    TWeakObjectPtr<AZorvHoistWinch> Winch;
    TWeakObjectPtr<AZorvSkipBucket> Skip;
    /// How far the skip hangs below its rest point, cm; 0 at the top (replicated).
    float DepthCm = 0.f;
    /// Where lowering stops: the measured shaft bottom or the bottom stop, cm (replicated).
    float BottomCm = 0.f;
    /// The stop set from the winch, cm; 0: down to the floor (replicated).
    float BottomStopCm = 0.f;
    EZorvHoistState State = EZorvHoistState::Idle;
    /// A line that overrides the state text when not empty: no power, rope, blocked (replicated).
    FString Status;
    /// Workers cranking now, at most MaxCrankers (replicated).
    uint8 NumCranking = 0;
    /// Rope length (the deepest the skip goes), hoisting speed (cm/s) and tipping rate (L/s),
    /// before upgrades.
    float RopeCm = 3000.f;
    float SpeedCmPerSec = 120.f;
    float TipLitresPerSec = 150.f;
    /// The sheave wheel on the frame's head, and the straight ropes shown when cables are off.
    TObjectPtr<UStaticMeshComponent> Sheave;
    TObjectPtr<UStaticMeshComponent> Rope;
    TObjectPtr<UStaticMeshComponent> BackRope;
    /// The simulated ropes, made on first use on every machine but a dedicated server.
    TObjectPtr<UZorvCableComponent> RopeCable;
    TObjectPtr<UZorvCableComponent> BackRopeCable;

    // --- Server state ---
    /// Workers cranking, by the world time of their last crank.
    TMap<TWeakObjectPtr<AZorvCharacter>, double> Crankers;
    /// Where the hand winch goes from a stop in mid-shaft: +1 down, -1 up.
    int8 NextDir = 1;
    float BottomRetraceTimer = 0.f;
    float TipBlockedSeconds = 0.f;
    /// How long the electric hoist waits at the top before it lowers again.
    float AutoCycleCooldown = 0.f;
    /// The container this tick of the tip pours into, chosen again every tick from TipCandidates;
    /// none: the load is spilled in front of the frame.
    TWeakObjectPtr<AActor> TipTarget;
    /// The bulk containers within reach of the frame, found once when the skip reaches the top.
    TArray<TWeakObjectPtr<AActor>> TipCandidates;
    bool bTipCandidatesFound = false;
    /// Tip-target searches made so far (each walks the world's actors once).
    int32 TipSearches = 0;
    /// The worker the lowering skip waits over (told once).
    TWeakObjectPtr<AZorvCharacter> SkipHeldOver;

    // --- Looks (any machine) ---
    /// The skip's height at the last rope update, for turning the sheave and drum.
    double LastSkipZ = 0.0;
    bool bLastSkipZKnown = false;

    /// The shaft opening under AimPoint (only its x and y count), probed from TopZ down: the
    /// collar point the rig stands on and the opening's larger and smaller spans. False with
    /// the reason ("NoShaft", "TooWide", "TooNarrow") when nothing fits; no reason without a
    /// terrain or before its ground exists.
    static bool FindShaftFit(const UObject* WorldContext, const FVector& AimPoint, float TopZ, FVector& OutCollar, float& OutMajorCm,
                             FText& OutReason, float& OutMinorCm);

    // --- Server ---
    /// The hoist cycle of one tick: upgrades, crankers, the bottom, the state step, the skip.
    void UpdateHoist(float DeltaSeconds);
    /// [E] at the winch by Worker (may be null).
    void WinchInteract(AZorvCharacter* Worker);
    /// A repeated crank from a worker holding [E] at a hand winch while the skip travels.
    void Crank(AZorvCharacter* Worker);
    /// [R] at the winch: the bottom stop where the skip hangs (100 cm down or more), else none.
    void SetBottomStop(AZorvCharacter* Worker);
    /// The skip's bell: every machine hears it, the crew reads the skip's load, and a powered
    /// electric hoist waiting below raises at once.
    void RingBell();
    /// The depth at which the skip stops, cm: the shaft floor under the frame (3 cm above it),
    /// the rope's length when the floor is out of reach (with OutMessage), or the bottom stop.
    float TraceBottom(FString& OutMessage) const;
    /// The best bulk container near the frame for what the skip holds now, or none. Only the
    /// first call of a tip walks the world (for the containers within reach); later ones choose
    /// among those, so a target that refuses what is left gives way to the next.
    AActor* FindTipTarget();
    /// Puts the skip where DepthCm and State say.
    void PositionSkip();
    bool IsSkipAtBottom() const { return BottomCm > 50.f && DepthCm >= BottomCm - 1.f; }

    // --- Any machine ---
    FText GetStatusText() const;
    FText GetWinchPrompt() const;
    /// The ropes, the sheave and drum turning with the skip, and the winch lever.
    void UpdateRopes();
    /// Every machine plays the bell at the skip and the winch.
    void MulticastBell();
    void MulticastBell_Implementation();

    // --- Placeable ---
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;
    FText GetPromptText(IZorvWorker* Viewer) const override;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

private:
    void UpdateCrankers(double Now);
    float TickSpeed() const;
    void StepTipping(float DeltaSeconds);
    /// True (the skip stays where it is) while a worker stands under it where it would come
    /// down to NextDepthCm.
    bool HoldForWorkerBelow(float NextDepthCm);
};

/// The headframe whose winch runs on a motor.
class AZorvHeadframeElectric : public AZorvHeadframe
{
    ZCLASS(AZorvHeadframeElectric, AZorvHeadframe, Zorvane)
public:
    AZorvHeadframeElectric();
};
