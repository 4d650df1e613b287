/*
 * Builds the hatch, chooses its looks and delivers items through it. Dispense runs on the server:
 * it spawns the item, places it by the size of its box, remembers it in LastDispensed and then
 * calls MulticastDropped. That call stamps FlapStart and FlapUntil and speeds up the tick. Tick
 * reads the stamps to swing the flap and blink the lamp, and on the server it nudges the
 * remembered item while it lies still on the rack. The rack constants tie panels, blockers and
 * item placement to one sloped line.
 */
#include "Zorvane/Building/ZorvDispenser.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Log.h"
#include "Engine/Object/Class.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Building/ZorvDispenserChute.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <cmath>

ZCLASS_IMPL(AZorvDispenser)
ZNET_FUNCTION(AZorvDispenser, MulticastDropped, Multicast, Unreliable, ())

namespace
{
// The rack line, from the hatch down to the stop.
const FVector RackTop(-70.0, 0.0, 110.0);
const FVector RackBottom(80.0, 0.0, 35.0);
const FVector RackMid = (RackTop + RackBottom) * 0.5;
// Half the distance from RackTop to RackBottom: sqrt(150 * 150 + 75 * 75) = 167.7, halved. It has
// to be changed together with the two end points, as do the pitch, normal and slope below.
constexpr double RackHalfLength = 83.85;
// About -26.6 degrees: the rack drops 75 cm over a run of 150 cm, and a negative pitch tips its +X
// end down.
const double RackPitch = -std::atan2(75.0, 150.0) * 180.0 / 3.14159265358979;
// Square to RackSlope, since 75 * 150 - 150 * 75 = 0. Offsets along it move a part straight off
// the rack's surface.
const FVector RackNormal = FVector(75.0, 0.0, 150.0).GetSafeNormal();
const FVector RackSlope = FVector(150.0, 0.0, -75.0).GetSafeNormal();

// Size is the full size in cm. The factor 0.01 turns it into a scale for a cube 100 cm wide, so 88
// cm becomes 0.88.
UStaticMeshComponent* MakePanel(AActor* Owner, USceneComponent* Parent, const char* Name, const FVector& Centre, const FVector& Size,
                                double Pitch, bool bCollides)
{
    UStaticMeshComponent* Panel = Owner->CreateDefaultSubobject<UStaticMeshComponent>(Name);
    Panel->SetupAttachment(Parent);
    Panel->SetRelativeLocation(Centre);
    Panel->SetRelativeRotation(FRotator(Pitch, 0.0, 0.0));
    Panel->SetRelativeScale3D(Size * 0.01);
    Panel->SetCollisionProfileName(FName(bCollides ? "BlockAll" : "NoCollision"));
    return Panel;
}

// A has to be the lower corner on all three axes, or the scale turns negative. Corners (-80, -60,
// 0) and (-72, 60, 200) give a centre of (-76, 0, 100) and a size of 8 x 120 x 200.
UStaticMeshComponent* MakeCorners(AActor* Owner, USceneComponent* Parent, const char* Name, const FVector& A, const FVector& B, bool bCollides)
{
    return MakePanel(Owner, Parent, Name, (A + B) * 0.5, B - A, 0.0, bCollides);
}

// Takes half extents, unlike MakePanel, which takes full sizes.
UBoxComponent* MakeBlocker(AActor* Owner, USceneComponent* Parent, const char* Name, const FVector& Centre, const FVector& Half, double Pitch)
{
    UBoxComponent* Box = Owner->CreateDefaultSubobject<UBoxComponent>(Name);
    Box->SetupAttachment(Parent);
    Box->SetRelativeLocation(Centre);
    Box->SetRelativeRotation(FRotator(Pitch, 0.0, 0.0));
    Box->SetBoxExtent(Half, false);
    Box->SetCollisionProfileName(FName("BlockAll"));
    return Box;
}

// Folder and asset name both come from Name: "SteelDark" loads MI_SteelDark.MI_SteelDark. The
// result can be null, so callers test it before use.
UMaterialInterface* PropMaterial(const char* Name)
{
    return Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath(FString("/Game/Zorvane/Art/PropMaterials/MI_") + Name + ".MI_" + Name));
}

UStaticMesh* LoadMesh(const char* Path)
{
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path));
}

double Component(const FVector& V, int32 Axis)
{
    return Axis == 0 ? V.X : (Axis == 1 ? V.Y : V.Z);
}
} // namespace

// Sets up the parts in dispenser space. The rack's visible panels have no collision; the separate
// box blockers carry the goods, so swapping or hiding the art does not change how items slide.
AZorvDispenser::AZorvDispenser()
{
    SetReplicates(true);
    NetUpdateFrequency = 1.f;
    PrimaryActorTick.bCanEverTick = true;
    // The resting rate. MulticastDropped sets the interval to 0 so the flap moves smoothly, and
    // Tick puts 0.05 back after the swing.
    PrimaryActorTick.TickInterval = 0.05f;

    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root.Get());
    USceneComponent* R = Root.Get();
    Base = MakeCorners(this, R, "Base", FVector(-80, -60, 0), FVector(-72, 60, 200), true);
    HatchTop = MakeCorners(this, R, "HatchTop", FVector(-80, -60, 175), FVector(-50, 60, 205), true);
    // Lowered by half its 3 cm thickness, so the upper face lies on the rack line. The Ramp
    // blocker does the same with its half thickness of 2, which keeps the visible and the solid
    // surface level.
    RackPlate = MakePanel(this, R, "RackPlate", RackMid - RackNormal * 1.5, FVector(2.0 * RackHalfLength, 88.0, 3.0), RackPitch, false);
    // Centred 3.5 cm up and 13 cm high, the rail runs from 3 cm below the rack line, level with
    // the plate's underside, to 10 cm above it.
    RailL = MakePanel(this, R, "RailL", RackMid + RackNormal * 3.5 + FVector(0, -46, 0), FVector(2.0 * RackHalfLength, 4.0, 13.0), RackPitch, false);
    RailR = MakePanel(this, R, "RailR", RackMid + RackNormal * 3.5 + FVector(0, 46, 0), FVector(2.0 * RackHalfLength, 4.0, 13.0), RackPitch, false);
    Lamp = MakeCorners(this, R, "Lamp", FVector(-62, -8, 205), FVector(-50, 8, 215), false);
    RackStop = MakeCorners(this, R, "RackStop", FVector(76, -48, 31), FVector(82, 48, 61), false);
    Ramp = MakeBlocker(this, R, "Ramp", RackMid - RackNormal * 2.0, FVector(RackHalfLength, 44, 2), RackPitch);
    // The solid rails reach 6 + 8 = 14 cm above the rack line, 4 cm more than the visible ones.
    RampRailL = MakeBlocker(this, R, "RampRailL", RackMid + RackNormal * 6.0 + FVector(0, -46, 0), FVector(RackHalfLength, 2, 8), RackPitch);
    RampRailR = MakeBlocker(this, R, "RampRailR", RackMid + RackNormal * 6.0 + FVector(0, 46, 0), FVector(RackHalfLength, 2, 8), RackPitch);
    // Solid counterpart of RackStop: 79 +/- 3 and 46 +/- 15 give the same x 76 to 82 and z 31 to
    // 61. It is left out of the roller loop below and keeps its own surface.
    RampLip = MakeBlocker(this, R, "RampLip", FVector(79, 0, 46), FVector(3, 46, 15), 0.0);
    // The rollers: goods slide down them almost without friction.
    for (UBoxComponent* Roller : {Ramp.Get(), RampRailL.Get(), RampRailR.Get()})
    {
        Roller->SetSurface(0.02, 0.05);
    }
    FlapHinge = CreateDefaultSubobject<USceneComponent>("FlapHinge");
    FlapHinge->SetupAttachment(R);
    FlapHinge->SetRelativeLocation(FVector(-52, 0, 177));
    Flap = CreateDefaultSubobject<UStaticMeshComponent>("Flap");
    Flap->SetupAttachment(FlapHinge.Get());
    // The flap is 58 cm high and hangs 29 cm below the hinge, so its top edge sits at the hinge
    // and turning FlapHinge swings it from there.
    Flap->SetRelativeLocation(FVector(1, 0, -29));
    Flap->SetRelativeScale3D(FVector(0.02, 0.74, 0.58));
    Flap->SetCollisionProfileName(FName("NoCollision"));
    Flap->SetCastShadow(false);
    SpawnPoint = CreateDefaultSubobject<USceneComponent>("SpawnPoint");
    SpawnPoint->SetupAttachment(R);
    SpawnPoint->SetRelativeLocation(FVector(-48, 0, 135));
    Light = CreateDefaultSubobject<UPointLightComponent>("Light");
    Light->SetupAttachment(R);
    Light->SetRelativeLocation(FVector(-40, 0, 190));
    // Equals the resting value Tick sets, LampIntensity's 400 times 0.01, so the light does not
    // jump on the first tick.
    Light->SetIntensity(400.f * 0.01f);
    Light->SetAttenuationRadius(260.f);
    Light->SetLightColor(FLinearColor(1.f, 0.65f, 0.15f, 1.f));
}

void AZorvDispenser::DeclareProperties(TPropertyBuilder<AZorvDispenser>& P)
{
    ZPROP(P, bBuiltIn).Edit();
    ZPROP(P, bSettleOnGround).Edit();
}

// The looks depend on bBuiltIn, which still has its default value in the constructor, so they are
// applied here.
void AZorvDispenser::PostInitializeComponents()
{
    AActor::PostInitializeComponents();
    ApplyLooks();
}

// Gives the panels a plain cube first and then swaps in the art that loads, so a missing mesh
// leaves a usable shape where nothing hides it.
void AZorvDispenser::ApplyLooks()
{
    UStaticMesh* Cube = AZorvPlaceable::DefaultCubeMesh();
    for (UStaticMeshComponent* Panel : {Base.Get(), HatchTop.Get(), RackPlate.Get(), RailL.Get(), RailR.Get(), Lamp.Get(), RackStop.Get(), Flap.Get()})
    {
        Panel->SetStaticMesh(Cube);
    }
    if (UMaterialInterface* Steel = PropMaterial("SteelDark"))
    {
        Flap->SetMaterial(0, Steel);
    }
    // Takes the collision away along with the picture, so a hidden Base no longer blocks. The box
    // blockers are not touched.
    const auto Hide = [](UStaticMeshComponent* Panel)
    {
        Panel->SetVisibility(false, true);
        Panel->SetCollisionProfileName(FName("NoCollision"));
    };
    if (bBuiltIn)
    {
        for (UStaticMeshComponent* Panel : {HatchTop.Get(), RackPlate.Get(), RailL.Get(), RailR.Get(), Lamp.Get(), RackStop.Get()})
        {
            Hide(Panel);
        }
        // The camp has no hatch wall of its own to show: the cabinet's art stands in for it, so
        // the built-in chute is not a flap hanging in the air.
        if (UStaticMesh* Cabinet = LoadMesh("/Game/Zorvane/Art/Machines/SM_Dispenser.SM_Dispenser"))
        {
            Base->SetStaticMesh(Cabinet);
            // Base was moved and stretched to serve as a cube wall. The cabinet mesh needs the
            // dispenser's origin and a scale of 1, or it would be drawn distorted.
            Base->SetRelativeLocation(FVector::ZeroVector);
            Base->SetRelativeScale3D(FVector::OneVector);
        }
        else
        {
            Hide(Base.Get());
        }
        if (UStaticMesh* HatchFlap = LoadMesh("/Game/Zorvane/Art/Camp/SM_Camp_HatchFlap.SM_Camp_HatchFlap"))
        {
            Flap->SetStaticMesh(HatchFlap);
            Flap->SetRelativeLocation(FVector::ZeroVector);
            Flap->SetRelativeScale3D(FVector::OneVector);
        }
        return;
    }
    if (UStaticMesh* Cabinet = LoadMesh("/Game/Zorvane/Art/Machines/SM_Dispenser.SM_Dispenser"))
    {
        Base->SetStaticMesh(Cabinet);
        Base->SetRelativeLocation(FVector::ZeroVector);
        Base->SetRelativeScale3D(FVector::OneVector);
        for (UStaticMeshComponent* Panel : {HatchTop.Get(), RackPlate.Get(), RailL.Get(), RailR.Get(), Lamp.Get(), RackStop.Get()})
        {
            Hide(Panel);
        }
        // The cabinet's back wall still stops goods behind the hatch.
        return;
    }
    // Reached only by a stand-alone dispenser whose cabinet mesh did not load: the cubes stay
    // visible and get colours. A material that is missing leaves the panel as it was.
    const auto Paint = [](UStaticMeshComponent* Panel, const char* Material)
    {
        if (UMaterialInterface* M = PropMaterial(Material))
        {
            Panel->SetMaterial(0, M);
        }
    };
    Paint(Base.Get(), "SafetyYellow");
    Paint(HatchTop.Get(), "SafetyYellow");
    Paint(RackStop.Get(), "SafetyYellow");
    Paint(RackPlate.Get(), "SteelBare");
    Paint(RailL.Get(), "SteelDark");
    Paint(RailR.Get(), "SteelDark");
    Paint(Lamp.Get(), "EmissiveAmber");
}

AZorvDispenser* AZorvDispenser::FindNearest(const UObject* WorldContext, const FVector& Point, float MaxDistance)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    AZorvDispenser* Best = nullptr;
    // Starting from MaxDistance makes the limit and the best so far one test: a dispenser exactly
    // at MaxDistance is not taken.
    double BestDistance = double(MaxDistance);
    for (AZorvDispenser* Dispenser : TActorRange<AZorvDispenser>(World))
    {
        const USceneComponent* At = Dispenser->GetRootComponent();
        const double Distance = FVector::Dist(At ? At->GetComponentLocation() : FVector::ZeroVector, Point);
        if (Distance < BestDistance)
        {
            BestDistance = Distance;
            Best = Dispenser;
        }
    }
    return Best;
}

FVector AZorvDispenser::GetChuteEnd() const
{
    return GetActorTransform().TransformPosition(RackBottom);
}

// The item is spawned at SpawnPoint first and placed afterwards, because the placement needs the
// size of its real box.
AZorvItemActor* AZorvDispenser::Dispense(const FZorvItemInstance& Item)
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !World || (!Item.Tool && !Item.Resource))
    {
        return nullptr;
    }
    AZorvItemActor* Spawned = AZorvItemActor::SpawnItem(World, Item, SpawnPoint->GetComponentLocation(), FVector::ZeroVector);
    if (!Spawned)
    {
        return nullptr;
    }
    // Only the yaw is used to turn offsets and directions, so a tilt of the dispenser does not
    // tilt the item's placement.
    const double Yaw = GetActorRotation().Yaw;
    const FRotator Turn(0.0, Yaw, 0.0);
    const UBoxComponent* Box = Spawned->Box.Get();
    const FString Name = Item.DisplayName().ToString();
    if (bBuiltIn)
    {
        const FVector Extent = Box ? Box->GetUnscaledBoxExtent() * Box->GetComponentTransform().GetScale3D() : FVector(15.0);
        const ZorvDispenserChute::FChuteDecision D = ZorvDispenserChute::Decide(Extent);
        if (D.bTooBig)
        {
            // Puts the item's near face 100 cm in front of the origin, beyond the rack stop that
            // ends at 82, and its underside 1 cm above the dispenser's base. Half extents of 40 x
            // 40 x 20 come here, since the middle side of 80 cm is over 70.
            const FVector At = GetActorLocation() + Turn.RotateVector(FVector(Extent.X + 100.0, 0.0, Extent.Z + 1.0));
            Spawned->SetActorLocationAndRotation(At, Turn, false, nullptr, ETeleportType::TeleportPhysics);
            Spawned->Box->SetPhysicsLinearVelocity(FVector::ZeroVector);
            if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(World))
            {
                Day->PostEvent(Name + ": too big for the hatch. Rozo carried it round to the end of the chute.");
            }
            UE_LOG(LogTemp, Display, "Dispenser (built in): %s, %.0f x %.0f x %.0f cm - too big for the hatch, set down past the chute", Name.c_str(),
                   2.0 * Extent.X, 2.0 * Extent.Y, 2.0 * Extent.Z);
        }
        else
        {
            const FVector Slope = Turn.RotateVector(RackSlope);
            const FVector Normal = Turn.RotateVector(RackNormal);
            FVector Axes[3];
            Axes[D.LongestAxis] = Slope;
            Axes[D.ShortestAxis] = Normal;
            // The middle axis must complete a right-handed basis, as a mirrored one is no
            // rotation. With X longest and Z shortest, Y follows X, so it is Normal x Slope; with
            // Y shortest, Z is Slope x Normal.
            const bool bCyclic = (D.MiddleAxis == (D.LongestAxis + 1) % 3);
            Axes[D.MiddleAxis] = bCyclic ? FVector::CrossProduct(Normal, Slope) : FVector::CrossProduct(Slope, Normal);
            const double Longest = Component(Extent, D.LongestAxis);
            const double Shortest = Component(Extent, D.ShortestAxis);
            // Half the length along the slope puts the item's rear end at the hatch, and adding
            // Shortest makes the clearance count from its underside. An item 140 cm long reaches
            // 140 * 0.894 - 51 = 74 cm, over the limit of 70, and is lifted 28 cm; one of 120 cm
            // reaches 56 and gets 14.
            const FVector At = GetActorLocation() + Turn.RotateVector(FVector(-51.0, 0.0, 101.0)) + Slope * Longest +
                               Normal * (double(D.ClearanceCm) + Shortest);
            Spawned->SetActorLocationAndRotation(At, FQuat::MakeFromBasis(Axes[0], Axes[1], Axes[2]).Rotator(), false, nullptr,
                                                 ETeleportType::TeleportPhysics);
            Spawned->Box->SetPhysicsLinearVelocity(Slope * 60.0);
            UE_LOG(LogTemp, Display, "Dispenser (built in): %s, %.0f x %.0f x %.0f cm, axis %d down the chute, %d up, lifted %.0f cm", Name.c_str(),
                   2.0 * Extent.X, 2.0 * Extent.Y, 2.0 * Extent.Z, D.LongestAxis, D.ShortestAxis, double(D.ClearanceCm));
        }
    }
    else
    {
        // An item taller than it is wide is rolled 90 degrees to lie flatter: half extents of Y 10
        // and Z 20 become 20 wide and 10 high. It stays at SpawnPoint.
        const bool bOnSide = Box && Box->GetUnscaledBoxExtent().Z > Box->GetUnscaledBoxExtent().Y;
        Spawned->SetActorRotation(FRotator(0.0, Yaw, bOnSide ? 90.0 : 0.0), ETeleportType::TeleportPhysics);
        Spawned->Box->SetPhysicsLinearVelocity(GetActorForwardVector() * 80.0);
    }
    // One item is watched at a time; a new drop replaces the one before, which then gets no more
    // nudges.
    LastDispensed = Spawned;
    LastDispensedAt = World->GetTimeSeconds();
    MulticastDropped();
    return Spawned;
}

// Uses the local world's clock, so the animation does not depend on the server's time. The call is
// unreliable: a machine that misses it shows no swing or blinking for that drop.
void AZorvDispenser::MulticastDropped_Implementation()
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    FlapUntil = Now + 0.7;
    FlapStart = Now;
    SetActorTickInterval(0.f);
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlaySfx(EZorvSfx::Dispense, SpawnPoint->GetComponentLocation(), 1.f);
    }
}

void AZorvDispenser::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const double Now = World->GetTimeSeconds();
    if (bSettleOnGround)
    {
        Settle.Update(*this, 0.0);
    }
    if (AZorvItemActor* Item = LastDispensed.Get(); HasAuthority() && Item)
    {
        UBoxComponent* Body = Item->Box.Get();
        // In dispenser space X runs down the rack, so one comparison tells how far the item has
        // come, whichever way the dispenser faces.
        const FVector P = GetActorTransform().InverseTransformPosition(Item->GetActorLocation());
        // Stops watching after 8 seconds, once the item is past x = 30, or when it has no
        // simulating body to push.
        if (Now - LastDispensedAt > 8.0 || P.X > 30.0 || !Body || !Body->IsSimulatingPhysics())
        {
            LastDispensed = nullptr;
        }
        else if (Now - LastDispensedAt > 1.0 && Now >= NextNudgeAt && Body->GetPhysicsLinearVelocity().Size() < 15.0)
        {
            // Leaves at least 0.6 seconds between nudges, so each push can take effect before the
            // speed is judged again.
            NextNudgeAt = Now + 0.6;
            // A body that has come to rest may be asleep, so it is woken before the push.
            Body->WakeRigidBody();
            Body->AddImpulse(GetActorForwardVector() * 140.0 + FVector(0.0, 0.0, 90.0), NAME_None, true);
            if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
            {
                FX->PlaySfx(EZorvSfx::Place, Item->GetActorLocation(), 0.4f);
            }
        }
    }
    // Flap and lamp are only for show, so a dedicated server skips them.
    if (GetNetMode() != NM_DedicatedServer)
    {
        // FlapStart begins at -100, so before the first drop A is already over 2 and the flap
        // rests.
        const float A = float(Now - FlapStart);
        if (A < 0.f || A > 2.f)
        {
            if (FlapHinge->GetRelativeRotation().Pitch != 0.0)
            {
                FlapHinge->SetRelativeRotation(FRotator::ZeroRotator);
            }
            if (PrimaryActorTick.TickInterval == 0.f && A > 2.f)
            {
                SetActorTickInterval(0.05f);
            }
        }
        else
        {
            FlapHinge->SetRelativeRotation(FRotator(ZorvDispenserChute::FlapPitchAt(A), 0.0, 0.0));
        }
        // The lamp blinks in steps of 0.24 seconds: with 0.70 left the remainder is 0.22, over
        // 0.12, so it is bright at 90; with 0.58 left it is 0.10 and the lamp is at 4.
        Light->SetIntensity(ZorvDispenserChute::LampIntensity(float(FlapUntil - Now)) * 0.01f);
    }
}
