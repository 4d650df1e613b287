/*
 * Turns engine callbacks into journal lines of the form "Event:details", which the tests compare
 * as exact strings. Actors write their own Label, components their owner's Label plus ".Part", and
 * tick lines also name the tick group. Changing a format here breaks the expected lists in the
 * tests.
 */
#include "WorldTestActors.h"

ZCLASS_IMPL(UWorldTestComponent)
ZCLASS_IMPL(AWorldTestActor)
ZCLASS_IMPL(UWorldTestTickingSubsystem)

TArray<FString>& WorldTestJournal::Journal()
{
    // Built on first use and kept until the process ends, so lines pile up across tests unless
    // someone clears them.
    static TArray<FString> Lines;
    return Lines;
}

namespace
{
const char* GroupName(ETickingGroup Group)
{
    switch (Group)
    {
    case TG_PrePhysics: return "PrePhysics";
    case TG_StartPhysics: return "StartPhysics";
    case TG_DuringPhysics: return "DuringPhysics";
    case TG_EndPhysics: return "EndPhysics";
    case TG_PostPhysics: return "PostPhysics";
    case TG_PostUpdateWork: return "PostUpdateWork";
    default: return "?";
    }
}
} // namespace

UWorldTestComponent::UWorldTestComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

void UWorldTestComponent::BeginPlay()
{
    // The owner must be an AWorldTestActor, because its Label is read without a check; the same
    // holds for EndPlay and TickComponent.
    WorldTestJournal::Journal().push_back("BeginPlay:" + GetOwner<AWorldTestActor>()->Label + ".Part");
}

void UWorldTestComponent::EndPlay(EEndPlayReason)
{
    WorldTestJournal::Journal().push_back("EndPlay:" + GetOwner<AWorldTestActor>()->Label + ".Part");
}

void UWorldTestComponent::TickComponent(float, ELevelTick, FActorComponentTickFunction* ThisTickFunction)
{
    WorldTestJournal::Journal().push_back(FString("Tick:") + GroupName(ThisTickFunction->TickGroup) + ":" + GetOwner<AWorldTestActor>()->Label + ".Part");
}

AWorldTestActor::AWorldTestActor()
{
    PrimaryActorTick.bCanEverTick = true;
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    Part = CreateDefaultSubobject<UWorldTestComponent>("Part");
}

void AWorldTestActor::DeclareProperties(TPropertyBuilder<AWorldTestActor>& P)
{
    ZPROP(P, Label);
    ZPROP(P, Ticks).Transient();
}

void AWorldTestActor::OnConstruction(const FTransform&)
{
    SeenAtConstruction = Label;
    WorldTestJournal::Journal().push_back("Construction:" + Label);
}

void AWorldTestActor::BeginPlay()
{
    // The expected journal has the actor's line before its part's, although Super runs first here,
    // so the parts begin play after this method.
    Super::BeginPlay();
    WorldTestJournal::Journal().push_back("BeginPlay:" + Label);
}

void AWorldTestActor::EndPlay(EEndPlayReason Reason)
{
    LastEndPlay = Reason;
    bEnded = true;
    // Written before Super::EndPlay, so the actor's line comes ahead of anything Super causes.
    WorldTestJournal::Journal().push_back("EndPlay:" + Label + ":" + EnumToString(Reason));
    Super::EndPlay(Reason);
}

void AWorldTestActor::Tick(float)
{
    ++Ticks;
    WorldTestJournal::Journal().push_back(FString("Tick:") + GroupName(PrimaryActorTick.TickGroup) + ":" + Label);
}

void UWorldTestTickingSubsystem::Tick(float)
{
    ++Ticks;
    WorldTestJournal::Journal().push_back("Tick:Subsystem");
}

void UWorldTestTickingSubsystem::OnWorldBeginPlay(UWorld&)
{
    bBegunPlay = true;
}
