#pragma once
// AZorvMineCart: a wagon that rides rails. Put down on a rail it parks with the brake on; a push
// sends it off at 240 cm/s away from the pusher; it rolls under gravity against rolling
// resistance and air drag, brakes, runs away down steep track (1000 cm/s at most), hands over
// from rail to rail (taking the switch's way from a trunk), bounces back at 30 % from the end of
// its line and tips its load into a container there, and knocks into other carts. Powered (a
// generator in reach) it shuttles by itself from end to end, waiting 4 s at each end, and may
// throw the switches it runs through. It holds 300 litres of one loose resource. All motion is
// decided on the server; clients smooth the replicated movement. An incline winch (IZorvCartWinch)
// hooks the cart to its rope through Winch and then sets its speed; a mine cage (IZorvCartCage)
// carries it while bOnCage. A worker in its way is shoved aside, or stops it. Game thread only.

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"

class AZorvCharacter;
class AZorvRail;
class UAudioComponent;
class UZorvResourceDef;

class AZorvMineCart : public AZorvPoweredPlaceable, public IZorvBulkContainer, public IZorvSlapstickMover
{
    ZCLASS(AZorvMineCart, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvMineCart();
    static void DeclareProperties(TPropertyBuilder<AZorvMineCart>& P);

    // --- Motion constants ---
    /// Half the wheelbase: the axles sit this far either side of the cart's distance (cm).
    static constexpr float HalfWheelbaseCm = 35.f;
    /// Carts whose centres are closer than this touch (cm).
    static constexpr float CartLengthCm = 155.f;
    /// A cart put down farther than this from every rail stays off the track (cm).
    static constexpr float TrackSnapCm = 120.f;
    static constexpr int32 MaxHandOversPerTick = 8;

    // --- Load (replicated, OnRep_Load) ---
    TObjectPtr<UZorvResourceDef> LoadResource;
    float LoadLitres = 0.f;
    float CapacityLitres = 300.f;
    float SpeedCmPerSec = 220.f;
    float PushSpeedCmPerSec = 240.f;
    float MaxSpeedCmPerSec = 1000.f;
    /// Replicated: -1, 0 or +1, the sign of Speed with a 1 cm/s dead band.
    int32 Direction = 0;
    /// Replicated status line.
    FString StatusText;
    bool bBrake = true;
    /// A powered cart told to stop stays (free-rolling rules apply).
    bool bHold = false;
    /// A powered cart throws the switches it runs through from the trunk.
    bool bWorkSwitches = false;
    TWeakObjectPtr<AZorvCharacter> LastPusher;
    double LastPushTime = -100.0;
    float PeakSpeed = 0.f;
    int32 BumpCount = 0;
    int32 CartHitCount = 0;
    /// The rail the cart is on.
    TWeakObjectPtr<AZorvRail> Segment;
    /// The incline winch (an IZorvCartWinch) whose rope holds the cart (set by the winch).
    TWeakObjectPtr<AActor> Winch;
    float Distance = 0.f;
    /// Signed speed along Segment, cm/s (positive towards its end).
    float Speed = 0.f;
    int32 ShuttleDir = 0;
    float WaitTimer = 0.f;
    int32 LastShuttleDir = 0;
    bool bOnCage = false;
    float ResnapTimer = 0.f;
    FString StopReason;
    double LastRunawayTime = -100.0;
    double LastCartBumpTime = -100.0;
    FVector Velocity = FVector::ZeroVector;
    bool bHasSavedMotion = false;
    FVector SavedVelocity = FVector::ZeroVector;
    FVector SavedMotion = FVector::ZeroVector;
    FVector NetTargetLocation = FVector::ZeroVector;
    FRotator NetTargetRotation = FRotator::ZeroRotator;
    FVector NetVelocity = FVector::ZeroVector;
    double NetReceiveTime = 0.0;
    bool bHasNetTarget = false;
    TObjectPtr<UStaticMeshComponent> LoadMesh;
    TObjectPtr<UAudioComponent> RollAudio;
    /// How long the tub shows tipped over the end of the line after it poured its load, s.
    static constexpr float TipShowSeconds = 1.6f;
    /// Replicated (OnRep_Tip): the end the tub is tipped over, +1 its front, -1 its back; 0 upright.
    int32 TipSign = 0;
    /// Server: seconds the tub stays tipped.
    float TipSeconds = 0.f;

    // --- Track position (server) ---
    void FindTrack();
    void RefindTrack();
    void SetTrackPosition(AZorvRail* Rail, float DistanceCm);
    /// Sends the cart off along its rail in Dir (-1 or +1).
    void ResnapToTrack(int32 Dir);
    /// Brake and hold off (self-tests).
    void Release();
    /// The winch hooks (Winch) or lets go (null) of the cart.
    void SetWinch(AActor* InWinch);
    /// World velocity along the track; zero off a rail.
    FVector GetVelocity() const;

    // --- IZorvSlapstickMover: what the slapstick and the breakables read ---
    bool IsSlapstickCart() const override { return true; }
    /// On a rail and rolling faster than 1 cm/s.
    bool IsSlapstickMoving() const override;
    FVector GetSlapstickVelocity() const override { return GetVelocity(); }
    /// The last pusher within 30 s of the push.
    AActor* GetSlapstickInstigator() const override;
    /// "powered cart" or "mine cart".
    FString GetSlapstickName() const override;
    /// The running surface at a distance that may lie beyond either end of Segment.
    FVector GetAxlePoint(float X) const;
    /// One server step of the motion along the track, with the hand-over and the line's end.
    void MoveAlongTrack(float DeltaSeconds);
    int32 ChooseShuttleDirection() const;
    void PlaceOnTrack();
    void UpdateCageBoarding();
    /// Once a frame in a world: pushes touching carts apart and trades their speeds.
    static void ResolveCartCollisions(UWorld* World);

    // --- Controls and load (Part of the cart's feedback) ---
    void PushFrom(int32 Dir, AZorvCharacter* By);
    void UnloadAtEnd(int32 EndSign);
    /// Server: shows the tub tipped over the end EndSign for TipShowSeconds.
    void StartTip(int32 EndSign);
    /// The body as TipSign says: tipped over that end ("SM_MineCartTipped" or
    /// "SM_MineCartTippedBack", the heap hidden) or upright.
    void OnRep_Tip();
    void OnRep_Load();
    void SetStatus(const FString& Status);
    /// The bump on every machine: the cue and, above 300, debris.
    void MulticastBump(float Impact);
    void MulticastBump_Implementation(float Impact);
    void UpdateRollSound();
    static bool ParseVector3(const FString& Text, FVector& Out);
    /// Clods as players count them: none up to 0.01 L, else litres / 12 rounded half up (one at least).
    static int32 ClodCount(float Litres);

    // --- Placeable, interactable, container ---
    bool CanPickUp(AZorvCharacter* By) const override;
    /// The cart at its own size on the track ("SM_MineCartBody"), not the kit's look.
    void OnRep_Source() override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    float TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float GetBulkLitres() const override { return LoadLitres; }
    UZorvResourceDef* GetBulkResource() const override;
    FText GetBulkDescription() const override;

    void BeginPlay() override;
    /// Server: a winch still holding the cart hears that it is gone.
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;
    /// Client: a replicated movement becomes the smoothing target (a jump of more than 4 m, or
    /// the first one, is taken at once).
    void PostNetReceiveTransform(const FTransform& Replicated) override;
    /// Client: the replicated velocity the smoothing predicts with.
    void PostNetReceiveVelocity(const FVector& NewVelocity);
    /// The world velocity the server sends with the movement (OnRep_NetVelocity).
    FVector ReplicatedVelocity = FVector::ZeroVector;
    void OnRep_NetVelocity();

private:
    void TickOnServer(float DeltaSeconds);
    void TickOnClient(float DeltaSeconds);
    /// The speed the motion rules give for this step (winch, cage, free rolling, powered run).
    float NextSpeed(float DeltaSeconds);
    void ReachLineEnd(bool bAtEnd);
    /// After a step from From: shoves the workers in the cart's new place aside; false when one
    /// could not be moved clear.
    bool GiveWayToWorkers(const FVector& From);
    void UpdateStatus();
    void WarnRunaway();
    void DetachFromCage();
};
