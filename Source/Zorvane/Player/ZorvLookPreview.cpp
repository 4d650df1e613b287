/*
 * Turns a dressed figure about its vertical axis. The constructor builds the body with the hat on
 * its head bone, and BeginPlay loads the meshes; ApplyLook hands body and hat to the look
 * component. Tick advances the yaw through StepYaw, spinning or easing to the front, and turns the
 * body while the actor itself stays unrotated.
 */
#include "Zorvane/Player/ZorvLookPreview.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Player/ZorvLookComponent.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvLookPreview)

namespace
{
constexpr const char* HardHatMeshPath = "/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat";

// Brings an angle into (-180, 180]: 190 gives 10 - 180 = -170, and -190 gives a remainder of -10,
// raised to 350, then 170.
float Wrap180(float Deg)
{
    float W = std::fmod(Deg + 180.f, 360.f);
    W = W <= 0.f ? W + 360.f : W;
    return W - 180.f;
}
} // namespace

AZorvLookPreview::AZorvLookPreview()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bTickEvenWhenPaused = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    RootComponent = Root;
    Body = CreateDefaultSubobject<USkeletalMeshComponent>("Body");
    Body->SetupAttachment(Root);
    Body->SetRelativeRotation(FRotator(0, -90, 0));
    Body->SetCollisionProfileName(FName("NoCollision"));
    HardHat = CreateDefaultSubobject<UStaticMeshComponent>("HardHat");
    HardHat->SetupAttachment(Body, FName("head"));
    HardHat->SetCollisionProfileName(FName("NoCollision"));
    Look = CreateDefaultSubobject<UZorvLookComponent>("Look");
    Look->bPiecesOwnerNoSee = false;
}

void AZorvLookPreview::BeginPlay()
{
    AActor::BeginPlay();
    if (ZorvLook::ApplyWorkerSkeletalMesh(Body.Get()))
    {
        Body->SetBaseAnimation(Body->GetSkeletalMesh()->FindAnimation(FName("Idle")));
    }
    if (UStaticMesh* Hat = Cast<UStaticMesh>(FSoftObjectPath(HardHatMeshPath).TryLoad()))
    {
        HardHat->SetStaticMesh(Hat);
        HardHat->SetRelativeLocationAndRotation(FVector(19.2, -1.3, 0.0), FRotator(0.0, 90.0, -90.0));
    }
    CurrentYaw = FrontYaw;
    // Repeated once the body mesh is set, so a colour stored before play began reaches its
    // material slot here.
    SetCrewColor(CrewColor);
}

void AZorvLookPreview::ApplyLook(const FZorvLook& InLook)
{
    Look->ApplyLook(InLook, Body.Get(), HardHat.Get());
}

void AZorvLookPreview::SetCrewColor(const FLinearColor& Color)
{
    CrewColor = Color;
    UZorvLookComponent::SetSlotColor(Body.Get(), FName("M_HiVis"), Color);
}

void AZorvLookPreview::HoldFrontFor(double Seconds)
{
    // Counted on the platform clock, the one Tick compares with. A later call replaces the end
    // time, even with an earlier one.
    HoldFrontUntil = FPlatformTime::Seconds() + Seconds;
}

FVector AZorvLookPreview::GetHeadLocation() const
{
    if (Body->DoesSocketExist(FName("head")))
    {
        return Body->GetSocketTransform(FName("head")).GetLocation() + FVector(0, 0, 12);
    }
    return GetActorLocation() + FVector(0, 0, 165);
}

float AZorvLookPreview::StepYaw(float Yaw, float Front, float Speed, bool bSpinning, float Seconds)
{
    // Caps a long frame at 0.1 s, so a hitch does not swing the figure far round.
    const float Dt = std::min(Seconds, 0.1f);
    if (bSpinning)
    {
        return Wrap180(Yaw + Speed * Dt);
    }
    // Goes the short way round and covers a share of what is left: from 170 to -170 the gap is 20,
    // so 0.1 s moves 12 degrees, to 182. The min keeps the step from passing the front.
    return Yaw + std::min(6.f * Dt, 1.f) * Wrap180(Front - Yaw);
}

void AZorvLookPreview::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    CurrentYaw = StepYaw(CurrentYaw, FrontYaw, SpinSpeed, bSpin && FPlatformTime::Seconds() > HoldFrontUntil, DeltaSeconds);
    Body->SetRelativeRotation(FRotator(0, CurrentYaw - 90.f, 0));
}
