#pragma once
// AZorvKevin: the camp's raccoon, not an employee. He wanders and idles about the camp and his
// dumpster, chitters, watches the crew, and goes for loose things left unattended in the camp,
// which he carries in his mouth to his dumpster. A shoo, a swing, a thrown item, a passing
// vehicle or a blast scares him: he drops what he carries and runs. He is never seen to vanish
// or pop up: he leaves by getting out of everybody's sight or diving into a hiding place, and
// comes back only where nobody looks (or rises out of the ground where somebody does). The
// server runs his brain; every machine with a screen runs his visual step and poses his body
// with the critter rig. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Comedy/ZorvCritterLinks.h"
#include "Zorvane/Critters/ZorvCritterRig.h"
#include "Zorvane/Critters/ZorvCritterWalker.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvItemInstance.h"

#include <utility>

class AZorvItemActor;
class UPoseableMeshComponent;
class USphereComponent;
class UStaticMeshComponent;

enum class EZorvKevinMode : uint8
{
    Wander = 0,
    Idle = 1,
    GoSteal = 2,
    Carry = 3,
    Deposit = 4,
    Flee = 5,
    Sighting = 6,
    Hidden = 7,
    Leave = 8,
    Slip = 9,
};

/// What ends a Hidden spell.
enum class EZorvKevinReappear : uint8
{
    Home = 0,
    NearTarget = 1,
    AtDumpster = 2,
};

/// Kevin's timings, which the self-tests may lower.
struct FZorvKevinTunables
{
    /// Seconds after his begin play before his first theft.
    float FirstTheftDelay = 150.f;
    /// Seconds an item must lie unattended before he takes it.
    float UnattendedTime = 45.f;
    static FZorvKevinTunables& Get();
};

class AZorvKevin : public AActor, public IZorvInteractable, public IZorvKevinLink
{
    ZCLASS(AZorvKevin, AActor, Zorvane)
public:
    AZorvKevin();
    static void DeclareProperties(TPropertyBuilder<AZorvKevin>& P);

    /// The first Kevin of the context's world, or none.
    static AZorvKevin* Find(const UObject* WorldContext);

    // --- Places ---
    static constexpr double CampCentreX = -4800.0, CampCentreY = 0.0;
    /// Near the camp: above this world height and within this horizontal radius of its centre.
    static constexpr double NearCampMinZ = -150.0, NearCampRadiusCm = 4500.0;
    /// He steals only what lies in the camp itself: within this radius of the camp centre (the
    /// radius the director counts camp time by) and above NearCampMinZ, never down a shaft.
    static constexpr double TheftRadiusCm = 2300.0;
    static constexpr double FeetDrop = 22.0, BodyHeight = 45.0, BodyLength = 85.0;
    /// His scurry: a quick turn, low probes, steps up to 40 cm and down to 70.
    static FZorvCritterWalkSettings WalkSettings();
    /// After a grab, no theft for this long; after a scare, for at least ScareTheftBlock.
    static constexpr double TheftCooldownSeconds = 1800.0, ScareTheftBlockSeconds = 90.0;
    static bool IsNearCamp(const FVector& Point);
    static bool IsInTheftArea(const FVector& Point);

    // --- Replicated ---
    EZorvKevinMode Mode = EZorvKevinMode::Wander;
    FZorvItemInstance Carried;
    bool bShown = true;

    TObjectPtr<USphereComponent> Root;
    TObjectPtr<USceneComponent> Visual;
    TObjectPtr<UPoseableMeshComponent> Skin;
    TObjectPtr<UStaticMeshComponent> CarryMesh;

    // --- Server state ---
    double ModeStart = 0.0, ModeEnd = 0.0;
    float Yaw = 0.f;
    FVector WanderTarget = FVector::ZeroVector;
    FVector FleeFrom = FVector::ZeroVector;
    double NextTheftAt = 0.0;
    bool bStoleThisShift = false;
    float TheftCheckTimer = 1.f;
    double NextChitterAt = 0.0;
    /// His walking: the blocked state, the walk's progress (its stuck time is his seconds
    /// without progress) and its detours.
    FZorvCritterWalker Walker;
    TWeakObjectPtr<AZorvItemActor> Target;
    TWeakObjectPtr<AActor> Watcher;
    FZorvCritterSpot LeaveSpot;
    int32 LeaveAttempts = 0;
    float ReplanTimer = 0.f;
    float HideSeconds = 2.f;
    EZorvKevinReappear HideKind = EZorvKevinReappear::Home;
    float UnseenSeconds = 0.f, SeenCheckTimer = 0.f;
    bool bSeen = true;
    FVector DiveStart = FVector::ZeroVector;
    bool bRising = false;
    double AppearTime = 0.0;
    FVector AppearPoint = FVector::ZeroVector;
    FVector HidePoint = FVector::ZeroVector;
    double HiddenSince = 0.0;
    EZorvKevinReappear Reappear = EZorvKevinReappear::Home;
    int32 Thefts = 0, Spooks = 0, Deposits = 0, Sightings = 0, Slips = 0;
    /// Since when each watched item has lain unattended (world seconds).
    TArray<std::pair<TWeakObjectPtr<AZorvItemActor>, double>> Unattended;

    // --- Visual state (every machine) ---
    FVector LastVisualLocation = FVector::ZeroVector;
    bool bHasLastVisual = false;
    float SmoothedSpeed = 0.f;
    float SitWeight = 0.f, RearWeight = 0.f, ArmsUpWeight = 0.f;
    float AnimClock = 0.f;
    float CarryScale = 1.f;
    FQuat CarryRotation = FQuat::Identity;
    FVector CarryBoundsCentre = FVector::ZeroVector;
    FVector CarryBoundsExtent = FVector::ZeroVector;
    FZorvCritterRig Rig;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    // --- Server operations used by others ---
    void AppearAt(const FVector& Point, float InYaw, EZorvKevinMode InMode, float Seconds);
    void StartSighting(AActor* InWatcher, const FVector& Point, float Seconds);
    void Spook(const FVector& From, AActor* Instigator, const FString& Reason);
    void ResetShiftTheft() { bStoleThisShift = false; }

    // --- IZorvInteractable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    // --- IZorvKevinLink ---
    bool IsShownOnSite() const override { return bShown; }
    bool IsAtLeisure() const override { return Mode == EZorvKevinMode::Wander || Mode == EZorvKevinMode::Idle; }
    bool IsBusyForCameo() const override
    {
        return Mode == EZorvKevinMode::GoSteal || Mode == EZorvKevinMode::Deposit || Mode == EZorvKevinMode::Sighting;
    }
    const FZorvItemInstance& GetCarriedItem() const override { return Carried; }
    void AppearForSighting(const FVector& Spot, float AtYaw, float Seconds) override { AppearAt(Spot, AtYaw, EZorvKevinMode::Sighting, Seconds); }
    int32& SightingCount() override { return Sightings; }
    void Scare(const FVector& From, AActor* Instigator, const FString& Reason) override { Spook(From, Instigator, Reason); }
    void NewShift() override { ResetShiftTheft(); }

    // --- Inside Kevin ---
    void UpdateBrain(float Dt);
    void UpdateVisual(float Dt);
    void CheckHits();
    bool StepToward(const FVector& Goal, float Speed, float Dt);
    bool WalkTo(const FVector& Goal, float Speed, float Dt);
    void PickWanderTarget();
    void StartLeave(float Seconds, EZorvKevinReappear Kind);
    void Hide(float Seconds, EZorvKevinReappear Kind);
    void Chitter();
    FVector GetFootLocation() const;
    bool FindGroundUnder(const FVector& Point, float Up, float Down, FVector& OutGround) const;
    bool IsSeen() const;
    bool IsBodySeenAt(const FVector& Point, float AtYaw) const;

    // --- Thefts ---
    void ConsiderStealing(float Dt);
    AZorvItemActor* FindStealTarget();
    void GrabTarget();
    void DepositCarried();
    void UpdateCarryMesh();
    void OnRep_Carried();
    void OnRep_Shown();
    FVector GetMouthLocation() const;

    /// The shoo line for a scare that finds him carrying nothing, by the spook count.
    static const char* ShooLine(int32 SpookCount);

private:
    void SetMode(EZorvKevinMode NewMode, double Seconds);
    void ApplyShown();
    void TickGoSteal(float Dt);
    void TickCarry(float Dt);
    void TickFlee(float Dt);
    void TickSighting(float Dt);
    void TickHidden();
    void TickLeave(float Dt);
    void TickSlip();
    void ReappearHome();
    AActor* GetDumpster() const;
    FVector GetHome() const;
    double Now() const;
};
