/*
 * Carries a component through registration, activation, play and destruction, in step with its
 * owning actor. RegisterComponent adds it to the owner's list and, if the owner already plays,
 * initialises and begins it on the spot; otherwise the actor does that later. The flags for
 * registered, initialised and begun make repeated calls harmless, so both routes can meet the same
 * component. World, net mode and role are taken from the owner, with fallbacks when there is none.
 */
#include "Engine/World/ActorComponent.h"

#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(UActorComponent)

UActorComponent::UActorComponent()
{
}

AActor* UActorComponent::GetOwner() const
{
    return GetTypedOuter<AActor>();
}

UWorld* UActorComponent::GetWorld() const
{
    AActor* Owner = GetOwner();
    return Owner ? Owner->GetWorld() : UObject::GetWorld();
}

void UActorComponent::RegisterComponent()
{
    if (bRegistered || IsGarbage())
    {
        return;
    }
    // Set before OnRegister, so a nested RegisterComponent call returns early. The owner's list is
    // also updated first, which lets OnRegister find the component there.
    bRegistered = true;
    if (AActor* Owner = GetOwner())
    {
        Owner->AddOwnedComponent(this);
    }
    OnRegister();
    if (bAutoActivate && !bIsActive)
    {
        Activate();
    }
    AActor* Owner = GetOwner();
    // A component added to a live actor joins its play at once.
    if (Owner && Owner->HasActorBegunPlay() && !bHasBegunPlay)
    {
        if (bWantsInitializeComponent && !bHasBeenInitialized)
        {
            InitializeComponent();
            bHasBeenInitialized = true;
        }
        InternalBeginPlay();
    }
}

// Leaves the component in its owner's list and does not end play; DestroyComponent takes care of
// both.
void UActorComponent::UnregisterComponent()
{
    if (!bRegistered)
    {
        return;
    }
    bRegistered = false;
    OnUnregister();
}

// Undoes the life cycle in reverse: play, initialisation, registration, ownership. The garbage
// mark comes last, and from then on further calls return at once.
void UActorComponent::DestroyComponent(bool)
{
    if (IsGarbage())
    {
        return;
    }
    if (bHasBegunPlay)
    {
        InternalEndPlay(EEndPlayReason::Destroyed);
    }
    if (bHasBeenInitialized)
    {
        UninitializeComponent();
        bHasBeenInitialized = false;
    }
    UnregisterComponent();
    if (AActor* Owner = GetOwner())
    {
        Owner->RemoveOwnedComponent(this);
    }
    MarkAsGarbage();
}

void UActorComponent::BeginPlay()
{
}

void UActorComponent::EndPlay(EEndPlayReason)
{
}

void UActorComponent::TickComponent(float, ELevelTick, FActorComponentTickFunction*)
{
}

void UActorComponent::InternalBeginPlay()
{
    if (bHasBegunPlay)
    {
        return;
    }
    bHasBegunPlay = true;
    PrimaryComponentTick.SetTickFunctionEnable(PrimaryComponentTick.bStartWithTickEnabled);
    PrimaryComponentTick.TimeUntilNextTick = PrimaryComponentTick.TickInterval;
    BeginPlay();
}

void UActorComponent::InternalEndPlay(EEndPlayReason Reason)
{
    if (!bHasBegunPlay)
    {
        return;
    }
    // Cleared before EndPlay, so destroying the component from inside EndPlay does not call it a
    // second time. It also lets the component begin play again later.
    bHasBegunPlay = false;
    EndPlay(Reason);
}

void UActorComponent::Activate(bool)
{
    bIsActive = true;
}

void UActorComponent::Deactivate()
{
    bIsActive = false;
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
    if (bNewActive)
    {
        Activate(bReset);
    }
    else
    {
        Deactivate();
    }
}

bool UActorComponent::ComponentHasTag(FName Tag) const
{
    for (const FName& Existing : ComponentTags)
    {
        if (Existing == Tag)
        {
            return true;
        }
    }
    return false;
}

ENetMode UActorComponent::GetNetMode() const
{
    AActor* Owner = GetOwner();
    return Owner ? Owner->GetNetMode() : NM_Standalone;
}

// Without an owner the role is ROLE_None, so HasAuthority is false even though GetNetMode reports
// standalone.
ENetRole UActorComponent::GetOwnerRole() const
{
    AActor* Owner = GetOwner();
    return Owner ? Owner->GetLocalRole() : ROLE_None;
}

bool UActorComponent::HasAuthority() const
{
    return GetOwnerRole() == ROLE_Authority;
}
