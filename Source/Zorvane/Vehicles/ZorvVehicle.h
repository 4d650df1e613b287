#pragma once
// AZorvVehicle: the drivable machine of the site, and itself the site dumper: a box body that
// only the server simulates, on four suspension rays of its own (spring, side grip, rear drive
// and rolling drag at each wheel that touches), with a self-righting torque. A worker enters
// with [E] and the vehicle takes over his controls; his client sends throttle, steering and
// brake unreliably (and again every 0.1 s) and follows the replicated movement with its own
// smoothing. The bed holds up to 1500 L of one loose material and tips it out behind. The
// excavator and the bucket cart derive from it and replace a few hooks. Game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Pawn.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"

class AZorvCharacter;
class UAudioComponent;
class UBoxComponent;
class UEnhancedInputComponent;
class UInputAction;
class UInputMappingContext;
class USpotLightComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UZorvResourceDef;
class UZorvToolDef;
struct FInputActionValue;

class AZorvVehicle : public APawn, public IZorvInteractable, public IZorvBulkContainer, public IZorvSlapstickMover
{
    ZCLASS(AZorvVehicle, APawn, Zorvane)
public:
    AZorvVehicle();

    static void DeclareProperties(TPropertyBuilder<AZorvVehicle>& P);

    // --- Replicated state ---
    bool bLightsOn = false;
    /// The one material in the bed (null when empty) and its litres.
    TObjectPtr<UZorvResourceDef> CargoResource;
    float CargoLitres = 0.f;
    /// Bed capacity, litres (not replicated: every machine builds the same class).
    float CapacityLitres = 1500.f;
    /// How far the bed is raised: 0 down, 1 fully tipped.
    float BedTilt = 0.f;
    /// The kit this was placed from; its name titles the HUD's panel. Vehicles without one are
    /// not saved.
    TObjectPtr<UZorvToolDef> SourceTool;
    /// The worker driving; set only on the server.
    TWeakObjectPtr<AZorvCharacter> Driver;
    /// The body's velocity as the server last sent it with the movement (cm/s).
    FVector ReplicatedVelocity = FVector::ZeroVector;

    /// Powered top speed (cm/s) and the body's mass on the server (kg).
    float MaxSpeedCm = 1000.f;
    float MassKg = 3000.f;

    // --- Components ---
    TObjectPtr<UBoxComponent> Body;
    TObjectPtr<UStaticMeshComponent> BodyMesh;
    TObjectPtr<USceneComponent> BedHinge;
    TObjectPtr<UStaticMeshComponent> BedMesh;
    TObjectPtr<UStaticMeshComponent> CargoMesh;
    TArray<TObjectPtr<UStaticMeshComponent>> WheelMeshes;
    TObjectPtr<USpotLightComponent> HeadlightL;
    TObjectPtr<USpotLightComponent> HeadlightR;
    TObjectPtr<UAudioComponent> EngineAudio;
    /// The third-person driving camera's arm: its length behind the view and the raised point
    /// it swings about (cm, in the body's frame; a camera that hits the ground is pulled in).
    float BoomLengthCm = 950.f;
    FVector BoomSocketOffset = FVector(0.0, 0.0, 260.0);

    // --- Input, built once on the driving player's machine ---
    TSharedPtr<UInputMappingContext> InputContext;
    TSharedPtr<UInputAction> IA_Throttle, IA_Steer, IA_Look, IA_Brake, IA_Exit, IA_Dump, IA_Lights, IA_Dig;

    // --- Server and local state (never replicated) ---
    /// Wheel contact points in the body's frame: front-left, front-right, rear-left, rear-right.
    TArray<FVector> WheelOffsets;
    TArray<float> WheelSpinDeg;
    TArray<float> WheelCompressionCm;
    float WheelRadiusCm = 55.f;
    float SuspensionCm = 55.f;
    float Throttle = 0.f;
    float Steer = 0.f;
    bool bBrake = false;
    float LocalThrottle = 0.f;
    float LocalSteer = 0.f;
    bool bLocalBrake = false;
    float InputResendIn = 0.f;
    bool bDumpHeld = false;
    FVector NetLocation = FVector::ZeroVector;
    FQuat NetRotation = FQuat::Identity;
    FVector NetVelocity = FVector::ZeroVector;
    double NetReceivedAt = -1.0;
    bool bHeapArt = false;
    bool bDirtPileHeap = false;

    // --- Remote calls from the driving client ---
    void ServerSetInput(float InThrottle, float InSteer, bool bInBrake);
    virtual void ServerSetInput_Implementation(float InThrottle, float InSteer, bool bInBrake);
    void ServerDump(bool bStart);
    virtual void ServerDump_Implementation(bool bStart);
    void ServerExit();
    virtual void ServerExit_Implementation();
    void ServerSetLights(bool bOn);
    virtual void ServerSetLights_Implementation(bool bOn);
    void OnRep_Lights();
    void OnRep_Cargo();
    void OnRep_Driver();

    /// Takes a worker's capsule out of the world's collision while he sits or stands aboard a
    /// machine (a seat, a step), and puts it back when he leaves.
    static void SetAboard(AZorvCharacter* Worker, bool bAboard);
    /// Server: takes the driver out, beside the vehicle; nothing without a driver.
    virtual void EjectDriver();
    /// The length of the velocity in km/h.
    float GetSpeedKmh() const;
    /// The one-line control help the HUD shows.
    virtual FString GetControlHints() const;
    /// The state text of the site save (empty for the dumper) and its reading back.
    virtual FString CaptureSettings() const;
    virtual void ApplySettings(const TMap<FString, FString>& Settings);
    /// Replaces the placeholder shapes with the art that loads.
    virtual void BuildVisuals();
    virtual void OnDigPressed() {}
    virtual void OnDigReleased() {}
    virtual void OnDumpPressed();
    virtual void OnDumpReleased();
    /// The driver turned the view (driving machine).
    virtual void OnLookInput() {}

    /// Server, every tick: the suspension, grip and drive forces, then the self-righting torque.
    void UpdateDrive(float DeltaSeconds);
    /// Server, every tick: raises or lowers the bed and pours what lies in it above 0.55.
    void UpdateBed(float DeltaSeconds);

    /// The powered top speed with a load: 70 % of MaxSpeed with a full bed.
    static float PoweredTopSpeed(float MaxSpeed, float Litres, float Capacity);
    /// The bed's raise after DeltaSeconds with the tip key held (or not): 0.6 a second.
    static float StepBedTilt(float Tilt, bool bRaise, float DeltaSeconds);
    /// The world points of the exit spots in the order they are tried.
    TArray<FVector> GetExitSpots() const;

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
    // IZorvBulkContainer
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    float TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float GetBulkLitres() const override { return CargoLitres; }
    UZorvResourceDef* GetBulkResource() const override;
    FText GetBulkDescription() const override;

    // Engine overrides.
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;
    void PossessedBy(AController* NewController) override;
    void UnPossessed() override;
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
    void PostNetReceiveTransform(const FTransform& Replicated) override;
    FVector GetVelocity() const override;

    // --- IZorvSlapstickMover: a driven machine runs a worker over from 300 cm/s ---
    bool IsSlapstickCart() const override { return false; }
    bool IsSlapstickMoving() const override { return true; }
    FVector GetSlapstickVelocity() const override { return GetVelocity(); }
    /// The driver; none when the machine runs away on its own.
    AActor* GetSlapstickInstigator() const override;
    /// The kit's display name, or "Site Dumper" without a kit.
    FString GetSlapstickName() const override;
    FVector GetPawnViewLocation() const override;
    bool IsMovedByOwningClient() const override { return false; }

protected:
    /// Adds the vehicle's controls on top of the local player's (priority 20).
    void NotifyControllerChanged();
    /// The driving player's machine: the vehicle's controls are this machine's.
    bool IsDrivenHere() const;
    /// Sends the local input to the server.
    void SendLocalInput();
    /// Seats Worker on the server (hidden, collision-free, attached) and possesses the vehicle.
    bool SeatDriver(AZorvCharacter* Worker, bool bHide);
    /// The looks of a driver on this machine: hidden and attached while driving.
    void ApplyDriverLooks();
    /// Clients: follows the replicated movement.
    void FollowOnClient(float DeltaSeconds);
    /// Wheels, bed pose and the engine sound.
    void UpdateLooks(float DeltaSeconds);
    /// The bed hinge's pitch for the current tilt; the bucket cart tips the other way.
    virtual float BedPitchDeg() const { return 50.f * BedTilt; }
    /// Whether the seated driver is hidden (the bucket cart's stays in view).
    virtual bool HidesDriver() const { return true; }
    /// Whether the load shows as a heap in the bed (the excavator shows it in its bucket).
    virtual bool ShowsBedHeap() const { return true; }
    /// Loads "/Game/Zorvane/Art/Props/Name.Name" quietly; null when it does not exist.
    static UStaticMesh* LoadVehicleProp(const char* Name);
    /// The engine's basic shape "/Engine/BasicShapes/Name.Name".
    static UStaticMesh* BasicShape(const char* Name);
    /// A component without collision on Parent.
    UStaticMeshComponent* MakeMeshPart(FName Name, USceneComponent* Parent, UStaticMesh* Mesh);

    TObjectPtr<UEnhancedInputComponent> VehicleInput;
    TWeakObjectPtr<AZorvCharacter> ShownDriver;
    bool bContextAdded = false;
};
