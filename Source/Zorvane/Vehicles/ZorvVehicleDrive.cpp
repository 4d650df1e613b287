// AZorvVehicle: the drive step, the bed, following on clients, the looks and the controls.

#include "Zorvane/Vehicles/ZorvVehicle.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Input/InputModifiers.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <algorithm>
#include <cmath>

namespace
{
/// cm/s^2 of gravity that one of four wheels carries a quarter of.
constexpr double QuarterWeightAccel = 245.0;

// The result is null when the asset does not load, so BuildVisuals tests it before handing it to
// the cargo mesh.
UMaterialInterface* PileMaterial()
{
    return Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Terrain/M_Pile.M_Pile"));
}

// Gives the mesh a material instance of its own the first time and reuses it afterwards. Later
// calls find the instance through the cast and just change the colour, so repeated cargo updates
// do not pile up new instances.
void Tint(UStaticMeshComponent* Mesh, const FLinearColor& Colour, UObject* Outer)
{
    UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(0));
    if (!Dynamic)
    {
        Dynamic = UMaterialInstanceDynamic::Create(Mesh->GetMaterial(0), Outer);
        Mesh->SetMaterial(0, Dynamic);
    }
    Dynamic->SetVectorParameterValue(FName("Color"), Colour);
}
} // namespace

// Blends from the full speed when empty to 70 % of it when full. With MaxSpeed 1000 and 500 of
// 1000 litres it gives 1000 + 0.5 * (700 - 1000) = 850. The floor of 1 on the capacity keeps a
// zero capacity from dividing by zero.
float AZorvVehicle::PoweredTopSpeed(float MaxSpeed, float Litres, float Capacity)
{
    return MaxSpeed + (Litres / std::max(Capacity, 1.f)) * (0.7f * MaxSpeed - MaxSpeed);
}

// Tilt runs from 0 (flat) to 1 (fully raised) at 0.6 a second, so a full lift takes about 1.7 s
// and lowering takes as long. A negative time step counts as zero and cannot move the bed
// backwards.
float AZorvVehicle::StepBedTilt(float Tilt, bool bRaise, float DeltaSeconds)
{
    const float Step = 0.6f * std::max(DeltaSeconds, 0.f);
    return bRaise ? std::min(Tilt + Step, 1.f) : std::max(Tilt - Step, 0.f);
}

// Drives the body purely through forces: a ray per wheel finds the ground, a spring and damper
// hold the body up, and side grip, engine push and drag act near the contact. Tick calls it where
// the vehicle has authority, and it leaves WheelCompressionCm behind for UpdateLooks.
void AZorvVehicle::UpdateDrive(float DeltaSeconds)
{
    (void)DeltaSeconds;
    UBoxComponent* Box = Body.Get();
    UWorld* World = GetWorld();
    if (!Box || !World || !Box->IsSimulatingPhysics())
    {
        return;
    }
    const double M = Box->GetMass();
    const double W = M * QuarterWeightAccel;
    // The spring is sized so that half the travel carries a quarter of the weight: with 30 cm of
    // suspension, 15 cm * K equals W. That makes half compression the resting height, which
    // BuildVisuals and UpdateLooks also assume. The floor of 1 guards the division.
    const double K = 2.0 * W / std::max(double(SuspensionCm), 1.0);
    // Critical damping for a quarter of the mass would be 2 * sqrt(K * M / 4), so 0.9 gives 45 %
    // of it: the body dips and settles after a bump with a little bounce.
    const double C = 0.9 * std::sqrt(K * M * 0.25);
    const FTransform T = Box->GetComponentTransform();
    const FVector U = T.GetRotation().GetUpVector(), F = T.GetRotation().GetForwardVector();
    const double VMax = PoweredTopSpeed(MaxSpeedCm, CargoLitres, CapacityLitres);
    // Signed speed along the nose: negative in reverse, which is why the tests below take its
    // absolute value.
    const double S = F | Box->GetPhysicsLinearVelocity();

    FCollisionQueryParams Params(FName("ZorvVehicle"), false, uint64(GetUniqueID()) + 1);
    if (const AZorvCharacter* Seated = Driver.Get())
    {
        // The driver sits within the vehicle, so a wheel ray could otherwise meet the driver and
        // take that for ground.
        Params.AddIgnoredActor(uint64(Seated->GetUniqueID()) + 1);
    }
    // The ray runs from the wheel's mounting point to the bottom of the tyre at full droop.
    const double Reach = double(SuspensionCm) + double(WheelRadiusCm);
    for (int32 I = 0; I < 4 && I < int32(WheelOffsets.size()); ++I)
    {
        const FVector P = T.TransformPosition(WheelOffsets[size_t(I)]);
        FHitResult Hit;
        if (!World->LineTraceSingleByChannel(Hit, P, P - U * Reach, ECC_WorldStatic, Params))
        {
            // A wheel off the ground gets no spring, drive, grip or brake force, and its
            // compression is cleared so that the drawn wheel hangs down.
            WheelCompressionCm[size_t(I)] = 0.f;
            continue;
        }
        // With 30 cm of travel and a 50 cm wheel the reach is 80, so a hit at 65 cm means 15 cm of
        // compression. Hits closer than 50 cm stay at the full 30.
        const double X = std::clamp(Reach - double(Hit.Distance), 0.0, double(SuspensionCm));
        WheelCompressionCm[size_t(I)] = float(X);
        const FVector Vp = Box->GetPhysicsLinearVelocityAtPoint(P);
        // The damper works on the vertical speed at this wheel, not at the body's centre, so it
        // also calms pitch and roll. The outer max stops a fast rebound from turning the spring
        // into a pull towards the ground.
        Box->AddForceAtLocation(U * std::max(0.0, X * K - C * (Vp | U)), P);

        FVector D = F;
        // The first two offsets are the steered wheels: a Steer of 0.5 turns their rolling
        // direction by 14 degrees about the body's up axis. The other two drive, so the order of
        // WheelOffsets matters.
        if (I < 2)
        {
            D = FQuat(U, FMath::DegreesToRadians(double(Steer) * 28.0)).RotateVector(F);
        }
        const FVector Cross = U ^ D;
        const FVector L = Cross.Size() < 1e-4 ? FVector::ZeroVector : Cross.GetSafeNormal();
        // Side grip cancels sideways speed at this wheel, up to 1.2 times its share of the weight.
        // The cap is reached at about 131 cm/s of sideways speed (1.2 * 245 / 2.25); beyond that
        // the wheel slides instead of gripping harder.
        FVector Sum = L * std::clamp(-(Vp | L) * M * 0.25 * 9.0, -1.2 * W, 1.2 * W);
        // Two wheels at 0.55 of a quarter weight give about 270 cm/s^2 at full throttle with both
        // on the ground. At the load's top speed, forwards or backwards, the push drops out and
        // drag takes over.
        if (I >= 2 && std::fabs(Throttle) > 0.01f && std::fabs(S) < VMax)
        {
            Sum += D * (double(Throttle) * W * 0.55);
        }
        // Nobody in the seat, or no throttle at a crawl: the handbrake holds, so a machine left
        // standing stays where it was left on the site's gentle slopes instead of creeping off
        // under its own weight (the plain rolling drag lets it run at g sin(slope) / 0.9).
        const bool bHeld = bBrake || !Driver.Get() || (std::fabs(Throttle) < 0.01f && std::fabs(S) < 60.0);
        // These are rates per second: with all four wheels down, speed fades at 5 times itself
        // when held, 0.15 under throttle and 0.9 when coasting. At 200 cm/s coasting, that is 180
        // cm/s^2 of slowing.
        const double Drag = bHeld ? 5.0 : (std::fabs(Throttle) >= 0.01f ? 0.15 : 0.9);
        Sum -= D * ((Vp | D) * M * 0.25 * Drag);
        // The force acts 10 cm above the contact, which shortens its lever on the body and so
        // softens the pitch and roll that grip, drive and braking cause.
        Box->AddForceAtLocation(Sum, Hit.ImpactPoint + U * 10.0);
    }
    // Turns the body's up axis towards the world's. The torque is zero when level and grows with
    // the sine of the lean, so 30 degrees gives half of M * 4000. It sits outside the wheel loop
    // and therefore works in the air too.
    Box->AddTorqueInRadians((U ^ FVector::UpVector) * (M * 4000.0));
}

// Pouring depends on the tilt and not on the button: a bed going up from flat starts to pour after
// about 0.9 s, and one let down from the top goes on for 0.75 s until it falls to 0.55.
void AZorvVehicle::UpdateBed(float DeltaSeconds)
{
    BedTilt = StepBedTilt(BedTilt, bDumpHeld, DeltaSeconds);
    if (BedTilt > 0.55f && CargoLitres > 0.f)
    {
        // 500 litres a second, capped at what is left, so the last step cannot take the cargo
        // below zero.
        const float Q = std::min(DeltaSeconds * 500.f, CargoLitres);
        const FVector Behind = GetActorLocation() - GetActorForwardVector() * 340.0;
        AZorvPileActor::SpawnOrTopUp(GetWorld(), CargoResource.Get(), Q, Behind, true);
        CargoLitres -= Q;
        // A remainder this small counts as empty, and the resource is dropped with it. It must
        // come after the pile call, which still needs the resource.
        if (CargoLitres <= 0.01f)
        {
            CargoLitres = 0.f;
            CargoResource = nullptr;
        }
        // Called directly here so that the heap on the authority's side shows the new amount as
        // well.
        OnRep_Cargo();
    }
}

// Rebuilds the look of the heap from CargoLitres and CargoResource alone, so it can be called at
// any time and in any order with other updates. An empty bed, a missing resource or a refusal from
// ShowsBedHeap hides it.
void AZorvVehicle::OnRep_Cargo()
{
    UStaticMeshComponent* Heap = CargoMesh.Get();
    if (!Heap)
    {
        return;
    }
    const float Fill = std::clamp(CargoLitres / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    if (Fill <= 0.f || !CargoResource || !ShowsBedHeap())
    {
        Heap->SetVisibility(false, true);
        return;
    }
    // BuildVisuals sets these two flags, and the branch has to match the mesh it chose. The dirt
    // pile keeps its base on the bed and grows upwards, from a height scale of 0.1 to 1.8, while
    // the other two shapes also rise as they fill.
    if (bHeapArt && bDirtPileHeap)
    {
        Heap->SetRelativeLocation(FVector(105, 0, 12));
        Heap->SetRelativeScale3D(FVector(2.3, 1.95, std::max(1.8 * Fill, 0.1)));
    }
    else if (bHeapArt)
    {
        Heap->SetRelativeLocation(FVector(105, 0, 30.0 * Fill + 18.0));
        Heap->SetRelativeScale3D(FVector(2.05, 1.72, std::max(double(Fill), 0.08)));
    }
    else
    {
        Heap->SetRelativeLocation(FVector(110, 0, 55.0 * Fill + 15.0));
        Heap->SetRelativeScale3D(FVector(1.95, 1.7, std::max(0.6 * Fill, 0.05)));
    }
    Tint(Heap, CargoResource->PileColor, this);
    Heap->SetVisibility(true, true);
}

// Each piece of art is optional: where a mesh does not load, that component keeps the shape and
// placing it already had.
void AZorvVehicle::BuildVisuals()
{
    // Lowers the art by the wheel radius, half the suspension travel and 15 cm more: a 50 cm wheel
    // with 30 cm of travel gives -80. Half the travel is where the springs of UpdateDrive settle.
    const double Z0 = -double(WheelRadiusCm) - (double(SuspensionCm) * 0.5 + 15.0);
    if (UStaticMesh* Art = LoadVehicleProp("SM_DumpTruck_Body"))
    {
        BodyMesh->SetStaticMesh(Art);
        BodyMesh->SetRelativeScale3D(FVector(1.0));
        BodyMesh->SetRelativeLocation(FVector(0, 0, Z0));
        BedHinge->SetRelativeLocation(FVector(-195, 0, Z0 + 100));
        HeadlightL->SetRelativeLocation(FVector(230, 55, Z0 + 120));
        HeadlightR->SetRelativeLocation(FVector(230, -55, Z0 + 120));
    }
    if (UStaticMesh* Art = LoadVehicleProp("SM_DumpTruck_Bed"))
    {
        BedMesh->SetStaticMesh(Art);
        BedMesh->SetRelativeScale3D(FVector(1.0));
        BedMesh->SetRelativeLocation(FVector::ZeroVector);
        UStaticMesh* Heap = LoadVehicleProp("SM_DirtPile");
        // Has to be noted before the sphere steps in, since afterwards Heap no longer tells which
        // mesh was found. OnRep_Cargo picks the heap's scale and height by it.
        bDirtPileHeap = Heap != nullptr;
        Heap = Heap ? Heap : BasicShape("Sphere");
        if (Heap)
        {
            bHeapArt = true;
            CargoMesh->SetStaticMesh(Heap);
            if (UMaterialInterface* Pile = PileMaterial())
            {
                CargoMesh->SetMaterial(0, Pile);
            }
        }
    }
    if (UStaticMesh* Art = LoadVehicleProp("SM_DumpTruck_Wheel"))
    {
        for (UStaticMeshComponent* Wheel : WheelMeshes)
        {
            Wheel->SetStaticMesh(Art);
            Wheel->SetRelativeScale3D(FVector(1.0));
        }
    }
}

// --- Every frame ---

void AZorvVehicle::Tick(float DeltaSeconds)
{
    APawn::Tick(DeltaSeconds);
    if (IsDrivenHere())
    {
        // Repeats the held input about ten times a second even when no key event fires, on top of
        // the sends that the bindings make themselves.
        InputResendIn -= DeltaSeconds;
        if (InputResendIn <= 0.f)
        {
            InputResendIn = 0.1f;
            SendLocalInput();
        }
    }
    if (HasAuthority())
    {
        // Drive and bed come before UpdateLooks, which draws the wheel compression and bed tilt
        // they have just worked out.
        UpdateDrive(DeltaSeconds);
        UpdateBed(DeltaSeconds);
        if (Body && Body->IsSimulatingPhysics())
        {
            ReplicatedVelocity = Body->GetPhysicsLinearVelocity();
        }
    }
    else
    {
        FollowOnClient(DeltaSeconds);
    }
    UpdateLooks(DeltaSeconds);
}

// On a client the pose is stored as a goal and FollowOnClient eases towards it. Where the body is
// simulated, or with authority, the pawn's own handling applies instead.
void AZorvVehicle::PostNetReceiveTransform(const FTransform& Replicated)
{
    if (HasAuthority() || (Body && Body->IsSimulatingPhysics()))
    {
        APawn::PostNetReceiveTransform(Replicated);
        return;
    }
    const UWorld* World = GetWorld();
    // A negative time means that no pose has arrived yet, so this must be read before
    // NetReceivedAt is overwritten below.
    const bool bFirst = NetReceivedAt < 0.0;
    NetLocation = Replicated.GetLocation();
    NetRotation = Replicated.GetRotation();
    NetVelocity = ReplicatedVelocity;
    NetReceivedAt = World ? World->GetTimeSeconds() : 0.0;
    // The first pose and jumps of more than 4 m are taken at once; easing over such a distance
    // would show the vehicle gliding across the site.
    if (bFirst || FVector::Dist(NetLocation, GetActorLocation()) > 400.0)
    {
        SetActorLocationAndRotation(NetLocation, NetRotation.Rotator(), false, nullptr, ETeleportType::TeleportPhysics);
    }
}

void AZorvVehicle::FollowOnClient(float DeltaSeconds)
{
    const UWorld* World = GetWorld();
    if (NetReceivedAt < 0.0 || !World)
    {
        return;
    }
    // The velocity is read again each frame, since it is a separate value that may change between
    // two poses.
    NetVelocity = ReplicatedVelocity;
    // Looks ahead by the age of the pose, up to 0.2 s. At 1000 cm/s the goal runs at most 200 cm
    // past the last pose and then waits there if updates stop.
    const double Age = std::clamp(World->GetTimeSeconds() - NetReceivedAt, 0.0, 0.2);
    const FVector Target = NetLocation + NetVelocity * Age;
    // The exponential form makes the easing independent of frame rate: a step of 1/30 s covers 45
    // % of the gap, and so do two steps of 1/60 s at 26 % each.
    const double Alpha = 1.0 - std::exp(-18.0 * double(DeltaSeconds));
    const FVector At = FMath::Lerp(GetActorLocation(), Target, Alpha);
    const FQuat Turn = FQuat::Slerp(GetActorQuat(), NetRotation, Alpha).GetNormalized();
    SetActorLocationAndRotation(At, Turn.Rotator(), false, nullptr, ETeleportType::TeleportPhysics);
}

void AZorvVehicle::UpdateLooks(float DeltaSeconds)
{
    if (GetNetMode() != NM_DedicatedServer)
    {
        if (!EngineAudio.Get())
        {
            EngineAudio = ZorvBlast::MakeKitSound(this, GetRootComponent(), "AMB_Diesel", 4000.f, FVector::ZeroVector);
        }
        if (UAudioComponent* Audio = EngineAudio.Get())
        {
            const float V = GetSpeedKmh();
            if (Driver.Get() && !Audio->IsPlaying())
            {
                Audio->Play();
            }
            // Without a driver the loop goes on almost silently instead of stopping. With one, the
            // volume climbs from 0.55 to 1 at 18 km/h and the pitch from 0.85 to 1.65 at about 22
            // km/h.
            Audio->SetVolumeMultiplier(Driver.Get() ? std::min(0.025f * V, 0.45f) + 0.55f : 0.0001f);
            Audio->SetPitchMultiplier(std::min(V / 28.f, 0.8f) + 0.85f);
        }
    }
    const FVector F = GetActorForwardVector();
    // Distance over radius gives radians, and 57.3 turns them into degrees: 10 cm on a 50 cm wheel
    // is about 11.5 degrees. The sign follows the direction of travel.
    const double Roll = (F | GetVelocity()) * double(DeltaSeconds) / std::max(double(WheelRadiusCm), 1.0) * 57.3;
    for (int32 I = 0; I < int32(WheelMeshes.size()) && I < 4 && I < int32(WheelOffsets.size()); ++I)
    {
        UStaticMeshComponent* Wheel = WheelMeshes[size_t(I)].Get();
        if (!Wheel)
        {
            continue;
        }
        WheelSpinDeg[size_t(I)] += float(Roll);
        // UpdateDrive does not run on clients, so they draw the wheels at half travel, the height
        // at which the springs rest.
        const float Compression = HasAuthority() ? WheelCompressionCm[size_t(I)] : SuspensionCm * 0.5f;
        const double SteerDeg = I < 2 ? double(Steer) * 28.0 : 0.0;
        const FVector Offset = WheelOffsets[size_t(I)];
        Wheel->SetRelativeLocation(Offset - FVector(0, 0, double(SuspensionCm - Compression)));
        const UStaticMesh* Mesh = Wheel->GetStaticMesh();
        if (Mesh && Mesh->GetName() == "SM_DumpTruck_Wheel")
        {
            // Wheels on the negative Y side are turned half round so that the same model faces
            // outwards there. That reverses the axle, so the spin changes sign to keep both sides
            // rolling the same way.
            Wheel->SetRelativeRotation(Offset.Y < 0 ? FRotator(WheelSpinDeg[size_t(I)], SteerDeg + 180.0, 0.0)
                                                    : FRotator(-WheelSpinDeg[size_t(I)], SteerDeg, 0.0));
        }
        else
        {
            Wheel->SetRelativeRotation(FRotator(-WheelSpinDeg[size_t(I)], SteerDeg, 90.0));
        }
    }
    if (BedHinge)
    {
        BedHinge->SetRelativeRotation(FRotator(BedPitchDeg(), 0.0, 0.0));
    }
}

FVector AZorvVehicle::GetPawnViewLocation() const
{
    // The boom: the camera hangs behind the raised socket along the view, pulled in where the
    // ground or a wall is in the way.
    const FVector Socket = GetActorLocation() + BoomSocketOffset;
    const FVector Back = Socket - GetControlRotation().Vector() * double(BoomLengthCm);
    const UWorld* World = GetWorld();
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvVehicleCam"), false, uint64(GetUniqueID()) + 1);
    if (World && World->LineTraceSingleByChannel(Hit, Socket, Back, ECC_Camera, Params))
    {
        // Stops 12 cm short of the hit, back towards the socket, so that the view does not sit in
        // the surface.
        return Hit.Location + (Socket - Back).GetSafeNormal() * 12.0;
    }
    return Back;
}

// --- Controls ---

bool AZorvVehicle::IsDrivenHere() const
{
    const APlayerController* PC = GetController<APlayerController>();
    return PC && PC->IsLocalController() && GetNetMode() != NM_DedicatedServer;
}

// Sends the whole input state together, so repeating it does no harm and a later send replaces an
// earlier one completely.
void AZorvVehicle::SendLocalInput() { ServerSetInput(LocalThrottle, LocalSteer, bLocalBrake); }

namespace
{
// Turns a key's +1 into -1, which lets S and A share the throttle and steer actions with W and D.
TSharedPtr<UInputModifier> NegateX()
{
    auto M = std::make_shared<UInputModifierNegate>();
    M->bX = true;
    M->bY = false;
    M->bZ = false;
    return M;
}

TSharedPtr<UInputModifier> NegateY()
{
    auto M = std::make_shared<UInputModifierNegate>();
    M->bX = false;
    M->bY = true;
    M->bZ = false;
    return M;
}
} // namespace

// The actions and key map are made once per vehicle, while the bindings are added on each call.
// PossessedBy therefore clears the old bindings first.
void AZorvVehicle::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    if (!InputContext)
    {
        using V = EInputActionValueType;
        IA_Throttle = std::make_shared<UInputAction>(FString("IA_VThrottle"), V::Axis1D);
        IA_Steer = std::make_shared<UInputAction>(FString("IA_VSteer"), V::Axis1D);
        IA_Look = std::make_shared<UInputAction>(FString("IA_VLook"), V::Axis2D);
        IA_Brake = std::make_shared<UInputAction>(FString("IA_VBrake"), V::Boolean);
        IA_Exit = std::make_shared<UInputAction>(FString("IA_VExit"), V::Boolean);
        IA_Dump = std::make_shared<UInputAction>(FString("IA_VDump"), V::Boolean);
        IA_Lights = std::make_shared<UInputAction>(FString("IA_VLights"), V::Boolean);
        IA_Dig = std::make_shared<UInputAction>(FString("IA_VDig"), V::Boolean);
        auto Context = std::make_shared<UInputMappingContext>(FString("IMC_Vehicle"));
        Context->MapKey(IA_Throttle, EKeys::W);
        Context->MapKey(IA_Throttle, EKeys::S).Modifiers = {NegateX()};
        Context->MapKey(IA_Throttle, EKeys::Gamepad_RightTriggerAxis);
        Context->MapKey(IA_Steer, EKeys::D);
        Context->MapKey(IA_Steer, EKeys::A).Modifiers = {NegateX()};
        Context->MapKey(IA_Steer, EKeys::Gamepad_LeftX);
        Context->MapKey(IA_Look, EKeys::Mouse2D).Modifiers = {NegateY()};
        Context->MapKey(IA_Brake, EKeys::SpaceBar);
        Context->MapKey(IA_Exit, EKeys::E);
        Context->MapKey(IA_Dump, EKeys::RightMouseButton);
        Context->MapKey(IA_Dig, EKeys::LeftMouseButton);
        Context->MapKey(IA_Lights, EKeys::F);
        InputContext = Context;
    }
    UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
    if (Input)
    {
        using E = ETriggerEvent;
        // The handlers hold a weak pointer and do nothing once the vehicle is gone, so a binding
        // neither keeps it alive nor reaches into a dead one.
        TWeakObjectPtr<AZorvVehicle> Weak(this);
        auto Axis = [Weak](float AZorvVehicle::*Field) {
            return [Weak, Field](const FInputActionValue& Value) {
                if (AZorvVehicle* Self = Weak.Get())
                {
                    Self->*Field = Value.GetAxis1D();
                    Self->SendLocalInput();
                }
            };
        };
        auto Brake = [Weak](bool bOn) {
            return [Weak, bOn](const FInputActionValue&) {
                if (AZorvVehicle* Self = Weak.Get())
                {
                    Self->bLocalBrake = bOn;
                    Self->SendLocalInput();
                }
            };
        };
        Input->BindAction(IA_Throttle, E::Triggered, Axis(&AZorvVehicle::LocalThrottle));
        // The release has to be bound too: without it the last held value would stay in the field
        // and Tick would keep sending it.
        Input->BindAction(IA_Throttle, E::Completed, Axis(&AZorvVehicle::LocalThrottle));
        Input->BindAction(IA_Steer, E::Triggered, Axis(&AZorvVehicle::LocalSteer));
        Input->BindAction(IA_Steer, E::Completed, Axis(&AZorvVehicle::LocalSteer));
        Input->BindAction(IA_Look, E::Triggered, [Weak](const FInputActionValue& Value) {
            if (AZorvVehicle* Self = Weak.Get())
            {
                Self->AddControllerYawInput(Value.GetAxis2D().X);
                Self->AddControllerPitchInput(Value.GetAxis2D().Y);
                Self->OnLookInput();
            }
        });
        Input->BindAction(IA_Brake, E::Started, Brake(true));
        Input->BindAction(IA_Brake, E::Completed, Brake(false));
        Input->BindAction(IA_Exit, E::Started, [Weak](const FInputActionValue&) {
            if (AZorvVehicle* Self = Weak.Get())
            {
                Self->ServerExit();
            }
        });
        Input->BindAction(IA_Lights, E::Started, [Weak](const FInputActionValue&) {
            if (AZorvVehicle* Self = Weak.Get())
            {
                Self->ServerSetLights(!Self->bLightsOn);
            }
        });
        Input->BindAction(IA_Dump, E::Started, this, &AZorvVehicle::OnDumpPressed);
        Input->BindAction(IA_Dump, E::Completed, this, &AZorvVehicle::OnDumpReleased);
        Input->BindAction(IA_Dig, E::Started, this, &AZorvVehicle::OnDigPressed);
        Input->BindAction(IA_Dig, E::Completed, this, &AZorvVehicle::OnDigReleased);
    }
    // Must come after the context has been built, because NotifyControllerChanged gives up while
    // InputContext is empty.
    NotifyControllerChanged();
}

void AZorvVehicle::PossessedBy(AController* NewController)
{
    APawn::PossessedBy(NewController);
    APlayerController* PC = Cast<APlayerController>(NewController);
    if (!PC || !PC->IsLocalController())
    {
        return;
    }
    UEnhancedInputLocalPlayerSubsystem* Local = UEnhancedInputLocalPlayerSubsystem::Get(PC);
    if (!Local)
    {
        return;
    }
    if (!VehicleInput.Get())
    {
        VehicleInput = NewObject<UEnhancedInputComponent>(this, nullptr, FName("VehicleInput"));
        VehicleInput->SetInputSystem(&Local->GetInputSystem());
    }
    // The component is kept from one driver to the next. Without this, a second entry would bind
    // everything twice and one press of E would call ServerExit twice.
    VehicleInput->ClearActionBindings();
    SetupPlayerInputComponent(VehicleInput.Get());
}

void AZorvVehicle::NotifyControllerChanged()
{
    APlayerController* PC = GetController<APlayerController>();
    if (!PC || !PC->IsLocalController() || !InputContext)
    {
        return;
    }
    if (UEnhancedInputLocalPlayerSubsystem* Local = UEnhancedInputLocalPlayerSubsystem::Get(PC))
    {
        // Removing before adding keeps the context from being listed twice when both possession
        // and a controller change lead here.
        Local->RemoveMappingContext(InputContext);
        Local->AddMappingContext(InputContext, 20);
        bContextAdded = true;
    }
}

void AZorvVehicle::UnPossessed()
{
    // The controller is fetched before the base call at the end, which lets go of it; the key map
    // could not be taken off that player afterwards.
    APlayerController* PC = GetController<APlayerController>();
    if (bContextAdded && PC && InputContext)
    {
        if (UEnhancedInputLocalPlayerSubsystem* Local = UEnhancedInputLocalPlayerSubsystem::Get(PC))
        {
            Local->RemoveMappingContext(InputContext);
        }
    }
    bContextAdded = false;
    if (UEnhancedInputComponent* Input = VehicleInput.Get())
    {
        Input->ClearActionBindings();
    }
    // Clears the held input so that the next driver does not set off with the last one's throttle
    // or brake.
    LocalThrottle = LocalSteer = 0.f;
    bLocalBrake = false;
    APawn::UnPossessed();
}
