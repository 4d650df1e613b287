#include "Zorvane/Physics/ZorvRagdollComponent.h"

#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/World/Pawn.h"

ZCLASS_IMPL(UZorvRagdollComponent)

// A flinch seen by everyone; a lost one is only a missed twitch.
ZNET_FUNCTION(UZorvRagdollComponent, MulticastHitReact, Multicast, Unreliable, (const FVector& Push), Push)

UZorvRagdollComponent::UZorvRagdollComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    SetIsReplicatedByDefault(true);
}

void UZorvRagdollComponent::SetPhase(EZorvRagdollPhase NewPhase)
{
    Phase = NewPhase;
    PhaseSeconds = 0.0;
    QuietSeconds = 0.0;
}

float UZorvRagdollComponent::GetPelvisSpeed() const
{
    const APawn* Owner = Cast<APawn>(GetOwner());
    return Owner ? static_cast<float>(Owner->GetVelocity().Size()) : 0.f;
}

bool UZorvRagdollComponent::FlingHeldItem(const FVector&) { return false; }

void UZorvRagdollComponent::MulticastHitReact_Implementation(const FVector&) {}

void UZorvRagdollComponent::TickComponent(float DeltaTime, ELevelTick, FActorComponentTickFunction*)
{
    PhaseSeconds += DeltaTime;
    if (Phase != EZorvRagdollPhase::Limp)
    {
        return;
    }
    // The quiet time starts counting 0.6 s into Limp and breaks at any quick pelvis movement.
    if (PhaseSeconds < 0.6 || GetPelvisSpeed() >= 60.f)
    {
        QuietSeconds = 0.0;
    }
    else
    {
        QuietSeconds += DeltaTime;
    }
}
