/*
 * Builds a pendulum lamp from separate components in BeginPlay and keeps its cable drawn each
 * frame. The lamp sphere is simulated and held by a ball joint at the hook, so physics decides
 * where it is, while the shade and the light are attached to it and follow. UpdateCable runs after
 * physics and spans the gap from the hook to the top of the lamp with a rope, or else with a
 * stretched cylinder. EndPlay takes down the joint first, then the parts. On a dedicated server
 * nothing is built, so later calls must cope with a missing lamp.
 */
#include "Zorvane/Physics/ZorvHangingLampComponent.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvCableComponent.h"
#include "Zorvane/Physics/ZorvRope.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvHangingLampComponent)

namespace
{
/// The basic cylinder is 100 cm tall and 100 across.
constexpr double BasicSizeCm = 100.0;
// Used for both the rope and the cylinder, so the cable looks equally thick either way; the
// cylinder's scale across is 1.4 / 100 = 0.014.
constexpr double CableWidthCm = 1.4;
} // namespace

UZorvHangingLampComponent::UZorvHangingLampComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Physics moves the lamp during the frame; ticking after it lets the cable meet the lamp's new
    // position instead of trailing a frame behind.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

void UZorvHangingLampComponent::DeclareProperties(TPropertyBuilder<UZorvHangingLampComponent>& P)
{
    ZPROP(P, DropCm).Edit();
    ZPROP(P, Lumens).Edit();
}

// A drop of 220 gives 206; a drop of 20 would give 6 and is raised to 10, so the length never
// reaches zero or below.
float UZorvHangingLampComponent::CableLengthFor(float Drop) { return std::max(Drop - 14.f, 10.f); }

UZorvHangingLampComponent* UZorvHangingLampComponent::AddHangingLamp(AActor* Actor, USceneComponent* Parent, const FVector& RelativeLocation,
                                                                     float Drop)
{
    const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    if (!Actor || !Parent || (World && World->IsNetMode(NM_DedicatedServer)))
    {
        return nullptr;
    }
    UZorvHangingLampComponent* Lamp = NewObject<UZorvHangingLampComponent>(Actor);
    // BeginPlay reads the drop and the hook's location to place the body and the joint, so both
    // are set before the component is registered.
    Lamp->DropCm = Drop;
    Lamp->SetupAttachment(Parent);
    Lamp->SetRelativeLocation(RelativeLocation);
    Lamp->RegisterComponent();
    return Lamp;
}

// The part comes back without a parent and unregistered: the caller attaches and registers it.
UStaticMeshComponent* UZorvHangingLampComponent::MakeShape(const char* Shape, const FLinearColor& Colour)
{
    AActor* Owner = GetOwner();
    UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Owner);
    // The asset name is the shape's name twice, so "Cone" loads "/Engine/BasicShapes/Cone.Cone".
    Part->SetStaticMesh(Cast<UStaticMesh>(FSoftObjectPath(std::string("/Engine/BasicShapes/") + Shape + "." + Shape).TryLoad()));
    Part->SetCollisionProfileName(FName("NoCollision"));
    Part->SetCastShadow(false);
    // The tint goes on an instance of this part's own, so other users of the basic shape keep
    // their colour; without an instance the part keeps its default material.
    if (UMaterialInstanceDynamic* Tint = UMaterialInstanceDynamic::Create(Part->GetMaterial(0), Part))
    {
        Tint->SetVectorParameterValue(FName("Color"), Colour);
        Part->SetMaterial(0, Tint);
    }
    return Part;
}

void UZorvHangingLampComponent::BeginPlay()
{
    USceneComponent::BeginPlay();
    AActor* Owner = GetOwner();
    UWorld* World = GetWorld();
    if (!Owner || !World || World->IsNetMode(NM_DedicatedServer))
    {
        return;
    }
    const FVector Hook = GetComponentLocation();
    UStaticMesh* LampMesh = Cast<UStaticMesh>(FSoftObjectPath(LampMeshPath).TryLoad());

    // The swinging body: a small sphere that carries the shade and the light.
    Lamp = NewObject<USphereComponent>(Owner);
    // UpdateCable adds the same 10 cm to find the top of the lamp; change the two together.
    Lamp->SetSphereRadius(10.f, false);
    Lamp->SetCollisionProfileName(FName("PhysicsActor"));
    // Pawns pass through the lamp, so a worker walking under it neither bumps it nor is stopped by
    // it.
    Lamp->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    // The sphere has no parent, so it is placed in world space: a hook at height 300 with a drop
    // of 220 puts it at 80.
    Lamp->SetWorldLocation(Hook - FVector(0, 0, DropCm));
    Lamp->SetMassOverrideInKg(FName(), 3.f);
    Lamp->SetLinearDamping(0.12f);
    Lamp->SetAngularDamping(1.2f);
    Lamp->RegisterComponent();
    Lamp->SetSimulatePhysics(true);

    // Without the lamp mesh a dark green cone stands in, and the offsets and scales below switch
    // with it.
    Shade = LampMesh ? NewObject<UStaticMeshComponent>(Owner) : MakeShape("Cone", FLinearColor(0.08f, 0.12f, 0.06f, 1.f));
    if (LampMesh)
    {
        Shade->SetStaticMesh(LampMesh);
        Shade->SetCollisionProfileName(FName("NoCollision"));
        Shade->SetCastShadow(false);
        // The bulb glows on its own: the lamp's light sits under it and would leave its glass dark.
        const int32 BulbSlot = LampMesh->FindMaterialSlot(FName("Bulb"));
        // Without a "Bulb" slot or the glow material, the mesh keeps the material it came with.
        UMaterialInterface* Glow = BulbSlot >= 0 ? Cast<UMaterialInterface>(FSoftObjectPath(BulbMaterialPath).TryLoad()) : nullptr;
        if (Glow)
        {
            Shade->SetMaterial(BulbSlot, Glow);
        }
    }
    Shade->SetupAttachment(Lamp.Get());
    Shade->SetRelativeLocation(LampMesh ? FVector::ZeroVector : FVector(0, 0, -6));
    Shade->SetRelativeScale3D(LampMesh ? FVector(1, 1, 1) : FVector(0.34, 0.34, 0.18));
    Shade->RegisterComponent();

    Light = NewObject<UPointLightComponent>(Owner);
    Light->SetupAttachment(Lamp.Get());
    // The body is not scaled here: the lamp's own offsets are in world centimetres.
    Light->SetRelativeLocation(LampMesh ? FVector(0, 0, -26) : FVector(0, 0, -14));
    Light->SetIntensityUnits(ELightUnits::Lumens);
    // Read once here: changing Lumens later does not reach a light already built.
    Light->SetIntensity(Lumens);
    Light->SetAttenuationRadius(1600.f);
    Light->SetLightColor(FLinearColor(1.0f, 0.86f, 0.62f, 1.f));
    Light->RegisterComponent();

    // The ball joint at the hook: the lamp keeps its distance and swings freely about it.
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World); Physics && Physics->GetScene().IsValid(Lamp->GetBodyHandle()))
    {
        FPhysicsConstraintDesc Desc;
        Desc.Kind = EConstraintKind::Ball;
        Desc.BodyA = Lamp->GetBodyHandle();
        // The pivot is the hook and not the lamp's centre, which makes the drop the arm of the
        // pendulum.
        Desc.FrameWorld = FTransform(Hook);
        Desc.bDisableCollision = true;
        Joint = Physics->GetScene().CreateConstraint(Desc);
    }

    // The cable: a thin dark cylinder from the hook to the top of the lamp, kept there each frame.
    Cable = MakeShape("Cylinder", FLinearColor(0.05f, 0.05f, 0.05f, 1.f));
    Cable->SetupAttachment(this);
    Cable->RegisterComponent();
    // Places the cable at once, so it is not seen at its unstretched size before the first tick.
    UpdateCable();
}

void UZorvHangingLampComponent::UpdateCable()
{
    if (!Cable || !Lamp)
    {
        return;
    }
    const FVector Hook = GetComponentLocation();
    const FVector Top = Lamp->GetComponentLocation() + FVector(0, 0, 10);
    // The lamp hangs on the same rope as the hoists; a straight cable only while ropes are off.
    const bool bRope = ZorvPhysics::UpdateCableRope(CableRope, this, Hook, Top, nullptr, float(CableWidthCm), 0.02f) != nullptr;
    // Just one of the two cables shows; this is set each frame, so the cylinder comes back if the
    // rope goes away.
    Cable->SetVisibility(!bRope);
    if (bRope)
    {
        return;
    }
    const FVector Span = Top - Hook;
    // At least 1 cm, so the cylinder's scale never falls to zero when the lamp is at the hook.
    const double Length = std::max(Span.Size(), 1.0);
    // Turns the cylinder's down axis onto the span; a span too short to have a direction counts as
    // straight down.
    const FQuat Turn = FQuat::FindBetweenNormals(FVector(0, 0, -1), Span.GetSafeNormal(UE_SMALL_NUMBER, FVector(0, 0, -1)));
    // The cylinder's origin is its middle, so it sits halfway; a span of 210 cm then gives a
    // length scale of 2.1.
    Cable->SetWorldLocationAndRotation((Hook + Top) * 0.5, Turn.Rotator());
    Cable->SetWorldScale3D(FVector(CableWidthCm / BasicSizeCm, CableWidthCm / BasicSizeCm, Length / BasicSizeCm));
}

void UZorvHangingLampComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    USceneComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    UpdateCable();
}

void UZorvHangingLampComponent::EndPlay(EEndPlayReason Reason)
{
    // The joint goes before the lamp, while the body it holds still exists.
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld()); Physics && Physics->GetScene().IsValid(Joint))
    {
        Physics->GetScene().DestroyConstraint(Joint);
    }
    Joint = FPhysicsConstraintHandle();
    // The lamp comes last because the shade and the light are attached to it.
    for (USceneComponent* Part : {static_cast<USceneComponent*>(Cable.Get()), static_cast<USceneComponent*>(Light.Get()),
                                  static_cast<USceneComponent*>(Shade.Get()), static_cast<USceneComponent*>(Lamp.Get())})
    {
        if (Part && Part->IsRegistered())
        {
            Part->DestroyComponent();
        }
    }
    USceneComponent::EndPlay(Reason);
}

void UZorvHangingLampComponent::Push(const FVector& Velocity)
{
    if (Lamp && Lamp->IsSimulatingPhysics())
    {
        // The last argument makes this a change of velocity, so the lamp's mass does not matter.
        Lamp->AddImpulse(Velocity, FName(), true);
    }
}

float UZorvHangingLampComponent::GetSwingAngleDeg() const
{
    if (!Lamp)
    {
        return 0.f;
    }
    const FVector Down = (Lamp->GetComponentLocation() - GetComponentLocation()).GetSafeNormal();
    // The dot product with straight down is the cosine of the angle: a lamp 100 cm below and 100
    // cm beside the hook gives 45 degrees. Rounding can push the product just past 1, where acos
    // returns NaN, hence the clamp.
    return float(std::acos(std::clamp(Down | FVector(0, 0, -1), -1.0, 1.0)) * 57.295776);
}
