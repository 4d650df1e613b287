#pragma once
// AZorvFrankie: the site's beaver, not an employee. A few times a shift he comes onto the site
// from where nobody sees him, walks over the dug ground to a worker (or to the claim), says
// sorry, puts down a gift (a tool or one of his sticks), gnaws for a moment and leaves by diving
// into the river or slipping into the undergrowth. Now and then he fetches back what Kevin
// filed in his dumpster instead, with a note. The server plans his visits and runs his mode
// script with the real sight test and his walking; every machine with a screen draws his body on
// the critter rig from what replicates. The comedy director spawns him, saves him and starts his
// shifts through IZorvFrankieLink. Game thread only.

#include "Engine/Core/RandomStream.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Comedy/ZorvCritterLinks.h"
#include "Zorvane/Critters/ZorvCritterRig.h"
#include "Zorvane/Critters/ZorvCritterWalker.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvFrankieModeScript.h"
#include "Zorvane/Critters/ZorvFrankieVisitPlan.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvItemInstance.h"

class AZorvCharacter;
class AZorvKevinDumpster;
class UPoseableMeshComponent;
class USphereComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UZorvToolDef;

class AZorvFrankie : public AActor, public IZorvInteractable, public IZorvFrankieLink
{
    ZCLASS(AZorvFrankie, AActor, Zorvane)
public:
    AZorvFrankie();
    static void DeclareProperties(TPropertyBuilder<AZorvFrankie>& P);

    /// The first Frankie of the context's world, or none.
    static AZorvFrankie* Find(const UObject* WorldContext);

    /// His origin stands this far above his feet; his body for the sight test; his dive depth.
    static constexpr double FeetDrop = 30.0, BodyHeight = 55.0, DiveDepth = 115.0;
    /// Within this of a goal he has arrived (horizontal cm).
    static constexpr double ArriveCm = 35.0;
    /// The ground he steps on may rise or drop this much (cm).
    static constexpr double MaxRise = 45.0, MaxDrop = 80.0;
    /// His trot: a wide turn, probes at his shoulder height, steps up to 45 cm and down to 80.
    static FZorvCritterWalkSettings WalkSettings();
    /// An apology or a thank-you at most this often (seconds).
    static constexpr double ThanksCooldown = 2.5;

    // --- Replicated ---
    EZorvFrankieMode Mode = EZorvFrankieMode::Away;
    uint8 ModeSeq = 0;
    FZorvItemInstance Carried;
    bool bCarryingStick = false;
    bool bShown = false;

    TObjectPtr<USphereComponent> Root;
    TObjectPtr<USceneComponent> Visual;
    TObjectPtr<UPoseableMeshComponent> Skin;
    TObjectPtr<UStaticMeshComponent> CarryMesh;
    TObjectPtr<UStaticMeshComponent> StickMesh;

    // --- Server: the visit ---
    FZorvFrankieModeScript Script;
    FZorvFrankieVisitPlan Plan;
    EZorvFrankieVisit Visit = EZorvFrankieVisit::None, LastVisit = EZorvFrankieVisit::None;
    bool bReturningLoot = false;
    TWeakObjectPtr<AZorvCharacter> TargetWorker;
    FVector DropSpot = FVector::ZeroVector, StandPoint = FVector::ZeroVector, WalkTarget = FVector::ZeroVector;
    float ApproachYaw = 0.f;
    FVector EntryPoint = FVector::ZeroVector, PopUpPoint = FVector::ZeroVector, VanishPoint = FVector::ZeroVector;
    EZorvFrankieMode ShortcutResume = EZorvFrankieMode::Arrive;
    float FacingYaw = 0.f;
    double ModeStart = 0.0, ModeEnd = 0.0;
    double LastThanksAt = -100.0;
    int32 BoxedInCount = 0;
    double NextBoxedInAt = 0.0;
    int32 Standoffs = 0, Shortcuts = 0, Exits = 0, Emerges = 0;
    TWeakObjectPtr<AActor> LastGift, LastNote, StandoffKevin;
    float RetargetTimer = 2.f;
    /// His own draws (visit timing, gift choice, boxed-in pauses): the same run after run.
    mutable FRandomStream Random{0xF4A7};

    // --- Server: walking and leaving ---
    FZorvCritterWalker Walker;
    FZorvCritterSpot ExitSpot;
    int32 ExitAttempts = 0;
    FVector DiveStart = FVector::ZeroVector;
    float SeenTimer = 0.f;
    bool bSeenLast = true;
    FZorvCritterSpot EmergeSpot;

    // --- Visual (every machine with a screen) ---
    double AnimClock = 0.0;
    FVector LastVisualLocation = FVector::ZeroVector;
    bool bHasLastVisual = false;
    float SmoothedSpeed = 0.f;
    FZorvCritterRig Rig;
    FVector CarryOffset = FVector::ZeroVector, CarryAxis = FVector(0, 1, 0), CarryBoundsCentre = FVector::ZeroVector;
    FVector CarrySize = FVector(50, 50, 50);
    float CarryScale = 1.f;
    bool bCarryDragged = false;
    FVector StickBoundsCentre = FVector::ZeroVector, StickSize = FVector::ZeroVector;
    FQuat StickLayFlat = FQuat::Identity;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // --- Visits ---
    EZorvFrankieVisit ChooseVisit();
    bool StartVisit(EZorvFrankieVisit Kind);
    void SetNextDecisionIn(float Seconds);
    void SetMode(EZorvFrankieMode NewMode, float Duration);
    void GoAway();
    AZorvCharacter* FindTargetPlayer() const;
    FString TargetName() const;
    void ApologiseForBlocking(AZorvCharacter* Worker);
    void SayToNearby(const FString& Text, float Radius) const;
    void PlaySound(const FString& Name, float Volume, float Radius) const;

    // --- Gifts ---
    int32 GiftTier() const;
    UZorvToolDef* ChooseGiftTool() const;
    bool FindDropSpot(FVector& OutSpot) const;
    bool FindDropSpotNear(const AZorvCharacter* Worker, FVector& OutSpot) const;
    static bool IsSpotClear(const UWorld* World, const FVector& Point, const AActor* Frankie);
    void SetDropApproach(const FVector& From);
    void RetargetDropSpot(float DeltaSeconds);
    void DeliverGift();

    // --- Walking, entries and exits ---
    FVector GetFeet() const { return GetActorLocation() - FVector(0, 0, FeetDrop); }
    bool TraceGround(const FVector& Point, float Up, float Down, FVector& OutGround) const;
    bool StepToward(const FVector& Goal, float Speed, float DeltaSeconds);
    bool WalkTo(const FVector& Goal, float Speed, float DeltaSeconds);
    FVector FindEntryPoint(const FVector& Target, const FVector& Direction, bool& bOutUnseen) const;
    void AppearAt(const FVector& Feet, float Yaw, EZorvFrankieMode InMode, float Duration);
    void EmergeFrom(const FZorvCritterSpot& Spot, EZorvFrankieMode FollowUp);
    bool TakeShortcut(const FVector& Goal, EZorvFrankieMode Resume);
    void HideNear(const FVector& Goal, EZorvFrankieMode Resume);
    void SayBoxedIn();
    /// His body length for the sight test: longer while he drags a long item.
    float BodyLength() const { return bCarryDragged && !Carried.IsEmpty() ? 300.f : 100.f; }
    bool IsSeen() const;
    /// Something in his mouth: an item or his stick.
    bool IsCarrying() const { return !Carried.IsEmpty() || bCarryingStick; }
    /// Kevin's loot is in his mouth, on its way back to the crew.
    bool IsBringingBack() const { return bReturningLoot && !Carried.IsEmpty(); }

    // --- Drawn body ---
    void TickVisual(float DeltaSeconds);
    FVector GetMouthLocation() const;
    void PlaceMouthProps();
    void OnRep_Mode();
    void OnRep_Carried();
    void OnRep_Shown();

    // --- IZorvInteractable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    // --- IZorvFrankieLink ---
    void WriteSaved(FZorvSavedComedy& OutSaved) const override;
    void ApplySaved(const FZorvSavedComedy& Saved) override;
    void NewShift() override;
    int32 GetVisitsThisShift() const override { return Plan.VisitsThisShift; }
    int32 CountThingsLyingAbout() const override;

private:
    double Now() const;
    void SyncMode();
    void ResetWalk();
    void ApplyShown();
    void TickBehaviour(float DeltaSeconds);
    void TickLeave(float DeltaSeconds, FZorvFrankieSenses& Senses);
    void TickHidden();
    void RunCue(EZorvFrankieCue Cue);
    void StandoffCheck();
    void TakeLoot();
    bool FallbackGoal(FVector& OutGoal) const;
    void TurnToward(const FVector& Point);
    bool RefreshSeen(float DeltaSeconds);
    AZorvKevinDumpster* GetDumpster() const;
    bool IsLocked() const;
};
