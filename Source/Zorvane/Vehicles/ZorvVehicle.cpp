/*
 * Builds the dumper's parts, seats and removes its driver, and moves loose material in and out of
 * its bed. The server owns the state: Interact leads to SeatDriver, which sets Driver and hands
 * the player's controller to the vehicle, and EjectDriver undoes both. Driver replicates, and
 * ApplyDriverLooks repeats the change on clients by comparing it with ShownDriver, the worker last
 * shown aboard. Calls from the driving client store pedals, lever and lights, and count only while
 * Driver is set. A server change to cargo or lights calls the matching OnRep function by hand,
 * then forces a net update.
 */
#include "Zorvane/Vehicles/ZorvVehicle.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

// The dump, exit and lights calls below are reliable because each reports a single event: a lost
// release of the tip key would leave bDumpHeld set. The input call may be lost, since the next one
// carries the whole state again.
ZCLASS_IMPL(AZorvVehicle)
ZNET_FUNCTION(AZorvVehicle, ServerSetInput, Server, Unreliable, (float InThrottle, float InSteer, bool bInBrake), InThrottle, InSteer, bInBrake)
ZNET_FUNCTION(AZorvVehicle, ServerDump, Server, Reliable, (bool bStart), bStart)
ZNET_FUNCTION(AZorvVehicle, ServerExit, Server, Reliable, ())
ZNET_FUNCTION(AZorvVehicle, ServerSetLights, Server, Reliable, (bool bOn), bOn)

AZorvVehicle::AZorvVehicle()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    SetReplicateMovement(true);
    NetUpdateFrequency = 30.f;

    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    // Half sizes: the box is 420 x 200 x 110 cm, and the placeholder cube of 100 cm gets the scale
    // 4.2, 2.0, 1.1 to match it.
    Body->SetBoxExtent(FVector(210.0, 100.0, 55.0));
    Body->SetCollisionProfileName(FName("Vehicle"));
    // Switched on for every machine here; BeginPlay turns it off again on clients, where the body
    // follows the server.
    Body->SetSimulatePhysics(true);
    Body->SetLinearDamping(0.05f);
    Body->SetAngularDamping(1.5f);
    // A heavy body on four rays must not tunnel into the ground in a fall or a fast turn.
    Body->SetUseCCD(true);
    RootComponent = Body.Get();

    UStaticMesh* Cube = BasicShape("Cube");
    BodyMesh = MakeMeshPart("BodyMesh", Body.Get(), Cube);
    BodyMesh->SetRelativeScale3D(FVector(4.2, 2.0, 1.1));
    BedHinge = CreateDefaultSubobject<USceneComponent>("BedHinge");
    BedHinge->SetupAttachment(Body.Get());
    // The hinge sits near the rear end of the body (the box ends at -210), so pitching it swings
    // the bed up about its back edge. BedMesh, 220 cm long, is centred 110 cm ahead of it and so
    // starts right at the hinge.
    BedHinge->SetRelativeLocation(FVector(-205.0, 0.0, 50.0));
    BedMesh = MakeMeshPart("BedMesh", BedHinge.Get(), Cube);
    BedMesh->SetRelativeLocation(FVector(110.0, 0.0, 40.0));
    BedMesh->SetRelativeScale3D(FVector(2.2, 1.9, 0.8));
    CargoMesh = MakeMeshPart("CargoMesh", BedHinge.Get(), Cube);
    CargoMesh->SetVisibility(false, true);

    // The offsets, spin, compression and WheelMeshes share one index per wheel, so adding or
    // reordering a wheel means changing all four alike.
    WheelOffsets = {FVector(125, 78, -15), FVector(125, -78, -15), FVector(-125, 78, -15), FVector(-125, -78, -15)};
    WheelSpinDeg.assign(4, 0.f);
    WheelCompressionCm.assign(4, 0.f);
    UStaticMesh* Cylinder = BasicShape("Cylinder");
    for (int32 I = 0; I < 4; ++I)
    {
        UStaticMeshComponent* Wheel = MakeMeshPart(FName(Str::Printf("Wheel%d", I)), Body.Get(), Cylinder);
        // Scaled from a 100 cm cylinder: 110 cm across, which agrees with WheelRadiusCm of 55, and
        // 40 cm wide.
        Wheel->SetRelativeScale3D(FVector(1.1, 1.1, 0.4));
        WheelMeshes.push_back(Wheel);
    }

    auto MakeLight = [this](const char* Name, const FVector& At) {
        USpotLightComponent* Light = CreateDefaultSubobject<USpotLightComponent>(FName(Name));
        Light->SetupAttachment(Body.Get());
        Light->SetRelativeLocation(At);
        Light->SetIntensity(2500.f);
        Light->SetIntensityUnits(ELightUnits::Lumens);
        Light->SetOuterConeAngle(40.f);
        Light->SetAttenuationRadius(4000.f);
        // Starts dark to agree with bLightsOn, which is false until a driver switches it.
        Light->SetVisibility(false, true);
        return Light;
    };
    // At 215 cm the lamps sit 5 cm ahead of the body's front face.
    HeadlightL = MakeLight("HeadlightL", FVector(215, 70, 40));
    HeadlightR = MakeLight("HeadlightR", FVector(215, -70, 40));
    // The driver's view turns freely around the machine; only the physics may turn the body.
    bUseControllerRotationYaw = false;
}

// The last three values are declared without replication, so a change to them at run time on the
// server does not reach clients. Material and litres share one notify, which must therefore cope
// with either of them having changed.
void AZorvVehicle::DeclareProperties(TPropertyBuilder<AZorvVehicle>& P)
{
    ZPROP(P, bLightsOn).RepNotify(&AZorvVehicle::OnRep_Lights);
    ZPROP(P, CargoResource).RepNotify(&AZorvVehicle::OnRep_Cargo);
    ZPROP(P, CargoLitres).RepNotify(&AZorvVehicle::OnRep_Cargo);
    ZPROP(P, BedTilt).Replicated();
    ZPROP(P, SourceTool).Replicated();
    ZPROP(P, Driver).RepNotify(&AZorvVehicle::OnRep_Driver);
    ZPROP(P, ReplicatedVelocity).Replicated();
    ZPROP(P, CapacityLitres);
    ZPROP(P, MaxSpeedCm);
    ZPROP(P, MassKg);
}

UStaticMesh* AZorvVehicle::LoadVehicleProp(const char* Name)
{
    const FString Path = Str::Printf("/Game/Zorvane/Art/Props/%s.%s", Name, Name);
    // Quiet: a prop that is not built leaves the placeholder, which is expected, not a fault.
    if (!FAssetRegistry::Get().HasBuilder(Str::Printf("/Game/Zorvane/Art/Props/%s", Name)))
    {
        return nullptr;
    }
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path));
}

UStaticMesh* AZorvVehicle::BasicShape(const char* Name)
{
    return Cast<UStaticMesh>(FSoftObjectPath(Str::Printf("/Engine/BasicShapes/%s.%s", Name, Name)).TryLoad());
}

// Call it from a constructor only, as CreateDefaultSubobject demands. A null Mesh is fine: the
// component exists but shows nothing until a mesh is set.
UStaticMeshComponent* AZorvVehicle::MakeMeshPart(FName Name, USceneComponent* Parent, UStaticMesh* Mesh)
{
    UStaticMeshComponent* Part = CreateDefaultSubobject<UStaticMeshComponent>(Name);
    Part->SetupAttachment(Parent);
    Part->SetCollisionProfileName(FName("NoCollision"));
    Part->SetMobility(EComponentMobility::Movable);
    if (Mesh)
    {
        Part->SetStaticMesh(Mesh);
    }
    return Part;
}

// --- Remote calls ---

void AZorvVehicle::ServerSetInput_Implementation(float InThrottle, float InSteer, bool bInBrake)
{
    // Input still in flight from a driver who has just left is for nobody.
    if (!Driver.Get())
    {
        return;
    }
    // A non-finite axis from a client is dropped whole: the last good input stands.
    if (!std::isfinite(InThrottle) || !std::isfinite(InSteer))
    {
        UE_LOG(LogZorvane, Warning, "[Vehicle] %s: refused an input that is not a number.", GetName().c_str());
        return;
    }
    bBrake = bInBrake;
    // The check for finite numbers has to come first, because std::clamp hands a NaN back
    // unchanged. A throttle of 3 becomes 1 here.
    Throttle = std::clamp(InThrottle, -1.f, 1.f);
    Steer = std::clamp(InSteer, -1.f, 1.f);
}

void AZorvVehicle::ServerDump_Implementation(bool bStart)
{
    // A press that arrives after the driver has left must not raise the bed again. A late release
    // can be dropped as well, since EjectDriver has already cleared the flag.
    if (Driver.Get())
    {
        bDumpHeld = bStart;
    }
}

// Needs no check of its own: EjectDriver returns at once when nobody is driving.
void AZorvVehicle::ServerExit_Implementation() { EjectDriver(); }

void AZorvVehicle::ServerSetLights_Implementation(bool bOn)
{
    if (!Driver.Get())
    {
        return;
    }
    bLightsOn = bOn;
    OnRep_Lights();
    ForceNetUpdate();
}

void AZorvVehicle::OnRep_Lights()
{
    for (USpotLightComponent* Light : {HeadlightL.Get(), HeadlightR.Get()})
    {
        if (Light)
        {
            Light->SetVisibility(bLightsOn, true);
        }
    }
}

// --- Bulk container ---

bool AZorvVehicle::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    // Takes material while there is room, the bed is down (tilt under 0.1) and the kinds agree. A
    // bed with 0 litres accepts any kind, even if CargoResource still names the last one.
    return Resource && CargoLitres < CapacityLitres && BedTilt < 0.1f && (!CargoResource || CargoLitres <= 0.f || CargoResource.Get() == Resource);
}

float AZorvVehicle::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker*)
{
    if (!HasAuthority() || !std::isfinite(Litres) || Litres <= 0.f || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    // With 1400 of 1500 L aboard, an offer of 250 L puts in 100 and returns 100; the caller must
    // keep the other 150 itself.
    const float Taken = std::min(CapacityLitres - CargoLitres, Litres);
    CargoResource = Resource;
    CargoLitres += Taken;
    OnRep_Cargo();
    ForceNetUpdate();
    return Taken;
}

float AZorvVehicle::TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker*)
{
    // On a return of 0 OutResource is left untouched, so callers must look at the litres before
    // using it.
    if (!HasAuthority() || !CargoResource || CargoLitres <= 0.f || !std::isfinite(Litres) || Litres <= 0.f)
    {
        return 0.f;
    }
    const float Taken = std::min(CargoLitres, Litres);
    OutResource = CargoResource.Get();
    CargoLitres -= Taken;
    // Rounding can leave a trace behind: 20.005 L less 20 leaves 0.005, which would tie the bed to
    // that material. Such a rest is dropped and not counted in Taken.
    if (CargoLitres <= 0.01f)
    {
        CargoLitres = 0.f;
        CargoResource = nullptr;
    }
    OnRep_Cargo();
    ForceNetUpdate();
    return Taken;
}

UZorvResourceDef* AZorvVehicle::GetBulkResource() const { return CargoLitres > 0.f ? CargoResource.Get() : nullptr; }

FText AZorvVehicle::GetBulkDescription() const
{
    const FText Capacity = FText::FromString(ZorvUnits::ClodCountText(CapacityLitres));
    if (CargoLitres <= 0.f || !CargoResource)
    {
        return FText::Format(NSLOCTEXT("ZorvVehicle", "Empty", "Site Dumper (empty, holds {0} clods)"), Capacity);
    }
    return FText::Format(NSLOCTEXT("ZorvVehicle", "Load", "Site Dumper: {0}/{1} clods of {2}"), FText::FromString(ZorvUnits::ClodCountText(CargoLitres)),
                         Capacity, CargoResource->DisplayName);
}

// --- Interactable ---

FText AZorvVehicle::GetPromptText(IZorvWorker*) const
{
    if (Driver.Get())
    {
        return FText::Format(NSLOCTEXT("ZorvVehicle", "Occupied", "{0} (someone is driving)"), GetBulkDescription());
    }
    return FText::Format(NSLOCTEXT("ZorvVehicle", "Drive", "{0}  [E] drive   [LMB bucket: load]"), GetBulkDescription());
}

void AZorvVehicle::Interact(IZorvWorker* Worker)
{
    // Any IZorvWorker may interact, but only an AZorvCharacter can be seated.
    AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker);
    if (!HasAuthority() || !Character || Driver.Get())
    {
        return;
    }
    SeatDriver(Character, true);
}

void AZorvVehicle::SetAboard(AZorvCharacter* Worker, bool bAboard)
{
    // The actor's switch alone leaves the capsule in the physics scene: a worker moved onto a
    // seat or a step inside the body's box would shove the machine down through the ground.
    Worker->SetActorEnableCollision(!bAboard);
    if (UCapsuleComponent* Capsule = Worker->Capsule.Get())
    {
        Capsule->SetCollisionEnabled(bAboard ? ECollisionEnabled::NoCollision : ECollisionEnabled::QueryAndPhysics);
    }
}

// Expects to run on the server with the seat free, which Interact checks beforehand. A worker
// without a player controller is refused before anything has changed.
bool AZorvVehicle::SeatDriver(AZorvCharacter* Worker, bool bHide)
{
    APlayerController* PC = Worker ? Worker->GetController<APlayerController>() : nullptr;
    if (!PC)
    {
        return false;
    }
    Driver = Worker;
    if (UCharacterMovementComponent* Move = Worker->GetCharacterMovement())
    {
        Move->StopMovementImmediately();
        // Without a movement mode the worker neither walks nor falls, so his own movement does not
        // work against the attachment.
        Move->SetMovementMode(MOVE_None);
    }
    SetAboard(Worker, true);
    if (bHide)
    {
        Worker->SetActorHiddenInGame(true);
    }
    Worker->AttachToComponent(Body.Get(), FAttachmentTransformRules::KeepWorldTransform);
    // ApplyDriverLooks does nothing on the server, so the worker shown aboard is recorded here.
    ShownDriver = Worker;
    PC->Possess(this);
    // The worker stays his player's: calls his machine still has in flight for him (a last
    // move) are his to send, and a call from a player for something he does not own is
    // refused hard enough to drop him.
    Worker->SetOwner(PC);
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Vehicle] %s takes the wheel of %s", Worker->GetName().c_str(), GetName().c_str());
    return true;
}

TArray<FVector> AZorvVehicle::GetExitSpots() const
{
    const FVector B = GetActorLocation() + FVector(0, 0, 80);
    const FVector R = GetActorRightVector(), F = GetActorForwardVector();
    // Either side, behind, then on top, which is 80 + 220 = 300 cm above the centre. The first
    // three follow the body's axes, so on a machine lying on its side one of them points into the
    // ground and the trace in EjectDriver has to reject it.
    return {B + R * 260.0, B - R * 260.0, B - F * 320.0, B + FVector(0, 0, 220)};
}

void AZorvVehicle::EjectDriver()
{
    AZorvCharacter* Character = Driver.Get();
    if (!HasAuthority() || !Character)
    {
        return;
    }
    // Read before control goes back to the worker. It is null when the player has dropped out; the
    // worker is still set down, just without being possessed.
    APlayerController* PC = GetController<APlayerController>();
    // Cleared first, so that a second call stops at the check above and late input calls are
    // ignored.
    Driver = nullptr;
    // Nobody is left to hold the pedals or the tip lever: a driver who leaves while tipping (or
    // is thrown, or drops out) must not leave the bed pouring with nobody in it.
    Throttle = 0.f;
    Steer = 0.f;
    bBrake = false;
    bDumpHeld = false;
    Character->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);

    const TArray<FVector> Spots = GetExitSpots();
    const FVector Base = GetActorLocation() + FVector(0, 0, 80);
    // Should all four spots fail, the worker is put at the first one rather than kept aboard.
    FVector Chosen = Spots[0];
    // The vehicle and the worker are both left out of the trace, or they could block the way out
    // themselves.
    FCollisionQueryParams Params(FName("VehicleExit"), false, uint64(GetUniqueID()) + 1);
    Params.AddIgnoredActor(uint64(Character->GetUniqueID()) + 1);
    for (const FVector& Spot : Spots)
    {
        FHitResult Hit;
        FVector Fitted = Spot;
        // A spot counts when no static geometry lies between the vehicle and it, which keeps him
        // from being set down behind a wall, and when the worker fits there. FindTeleportSpot may
        // shift Fitted, so that point is used, not Spot.
        if (!GetWorld()->LineTraceSingleByChannel(Hit, Base, Spot, ECC_WorldStatic, Params) && Character->FindTeleportSpot(Fitted))
        {
            Chosen = Fitted;
            break;
        }
    }
    // Only the yaw is kept, so he stands upright even beside an overturned machine. He is moved
    // before his collision returns, since a capsule switched on inside the body would push the two
    // apart.
    Character->SetActorLocationAndRotation(Chosen, FRotator(0.0, GetActorRotation().Yaw, 0.0), false, nullptr, ETeleportType::TeleportPhysics);
    SetAboard(Character, false);
    Character->SetActorHiddenInGame(false);
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        // The spots lie above the ground, so he drops the rest and lands by himself.
        Move->SetMovementMode(MOVE_Falling);
    }
    ShownDriver = nullptr;
    if (PC)
    {
        PC->Possess(Character);
        // The last driver's machine may still have a few input calls in flight for the vehicle:
        // they arrive at a vehicle he still owns and are ignored, rather than counted against
        // his connection as calls on something of somebody else's.
        SetOwner(PC);
    }
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        // The worker's own machine moves him: it hears of the new spot at once.
        Move->ServerSendCorrection();
    }
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Vehicle] %s gets out of %s", Character->GetName().c_str(), GetName().c_str());
}

void AZorvVehicle::OnRep_Driver() { ApplyDriverLooks(); }

void AZorvVehicle::ApplyDriverLooks()
{
    // SeatDriver and EjectDriver have already done all this on the server.
    if (HasAuthority())
    {
        return;
    }
    AZorvCharacter* Now = Driver.Get();
    AZorvCharacter* Was = ShownDriver.Get();
    // Covers a driver who left and one replaced by another within a single update: the old one is
    // released before the new one is put aboard.
    if (Was && Was != Now)
    {
        Was->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
        Was->SetActorHiddenInGame(false);
        SetAboard(Was, false);
        if (UCharacterMovementComponent* Move = Was->GetCharacterMovement())
        {
            Move->SetMovementMode(MOVE_Falling);
        }
        // Our own worker takes back our controls.
        if (APlayerController* PC = GetController<APlayerController>(); PC && Was->GetLocalRole() == ROLE_AutonomousProxy)
        {
            PC->Possess(Was);
        }
    }
    ShownDriver = Now;
    if (!Now)
    {
        return;
    }
    if (UCharacterMovementComponent* Move = Now->GetCharacterMovement())
    {
        Move->StopMovementImmediately();
        Move->SetMovementMode(MOVE_None);
    }
    SetAboard(Now, true);
    Now->SetActorHiddenInGame(HidesDriver());
    // A repeated call for the same driver finds him attached and leaves him where he is.
    if (Now->GetAttachParentActor() != this)
    {
        Now->AttachToComponent(Body.Get(), FAttachmentTransformRules::KeepWorldTransform);
    }
    // The driving client's own controller drives the vehicle here too, so that its keys and view
    // are the vehicle's.
    if (Now->GetLocalRole() == ROLE_AutonomousProxy)
    {
        if (APlayerController* PC = Now->GetController<APlayerController>())
        {
            PC->Possess(this);
        }
    }
}

// --- Save ---

FString AZorvVehicle::CaptureSettings() const { return FString(); }

void AZorvVehicle::ApplySettings(const TMap<FString, FString>& Settings) { (void)Settings; }

// 1 cm/s is 0.036 km/h, so the default top speed of 1000 cm/s reads 36.
float AZorvVehicle::GetSpeedKmh() const { return float(GetVelocity().Size() * 0.036); }

FString AZorvVehicle::GetControlHints() const { return "WASD drive   Space brake   RMB tip bed   F lights   E get out"; }

FVector AZorvVehicle::GetVelocity() const
{
    if (HasAuthority() && Body && Body->IsSimulatingPhysics())
    {
        return Body->GetPhysicsLinearVelocity();
    }
    // A server body that is not simulated stands still; clients report the velocity kept from the
    // replicated movement.
    return HasAuthority() ? FVector::ZeroVector : NetVelocity;
}

// --- Play ---

void AZorvVehicle::BeginPlay()
{
    APawn::BeginPlay();
    BuildVisuals();
    if (HasAuthority())
    {
        // Set at the start of play rather than in the constructor, so that a MassKg changed by a
        // derived class counts.
        Body->SetMassOverrideInKg(FName(), MassKg);
        // 45 cm below the middle, only 10 cm above the underside of the box, which makes the
        // machine harder to roll over.
        Body->SetCenterOfMass(FVector(0.0, 0.0, -45.0));
    }
    else
    {
        Body->SetSimulatePhysics(false);
    }
    // Brings the looks in line with the starting values, for which no notify need ever arrive.
    OnRep_Cargo();
    OnRep_Lights();
}

void AZorvVehicle::EndPlay(EEndPlayReason Reason)
{
    // A worker still attached, hidden and without collision would be stranded when the vehicle is
    // destroyed, so he is let out while the body still exists. Other reasons for ending leave him
    // be.
    if (HasAuthority() && Driver.Get() && Reason == EEndPlayReason::Destroyed)
    {
        EjectDriver();
    }
    APawn::EndPlay(Reason);
}

void AZorvVehicle::OnDumpPressed() { ServerDump(true); }

void AZorvVehicle::OnDumpReleased() { ServerDump(false); }

AActor* AZorvVehicle::GetSlapstickInstigator() const { return Driver.Get(); }

FString AZorvVehicle::GetSlapstickName() const
{
    // A kit with an empty display name is treated like no kit.
    return SourceTool && !SourceTool->DisplayName.ToString().empty() ? SourceTool->DisplayName.ToString() : FString("Site Dumper");
}
