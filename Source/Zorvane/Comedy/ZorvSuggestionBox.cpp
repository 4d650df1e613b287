/*
 * Offers a usable prop that passes each use on to the comedy director. GetPromptText reads the
 * director's count for the prompt, and Interact hands the worker's pawn to FileSuggestion on the
 * server; a refusal comes back as false and is answered with a message. The box itself keeps no
 * record of who has posted.
 */
#include "Zorvane/Comedy/ZorvSuggestionBox.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/Pawn.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Items/ZorvWorker.h"

ZCLASS_IMPL(AZorvSuggestionBox)

AZorvSuggestionBox::AZorvSuggestionBox()
{
    SetReplicates(true);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Mesh.Get());
    using namespace ZorvComedy;
    Label = AddPropText(this, "Label", Mesh.Get(), FVector(21.5, 0, 114), 6.8f, Cream, "SUGGESTIONS");
    PostNote = AddPropText(this, "PostNote", Mesh.Get(), FVector(21.5, 0, 105.5), 2.5f, Cream, "ALL SUGGESTIONS ARE READ.*\n*EVENTUALLY");
    // The same size and centre as those given to SetPropMesh in BeginPlay; change both together so
    // that the aim fits the box.
    AimBox = AddAimBox(this, Mesh.Get(), FVector(45, 55, 150), FVector(0, 0, 75));
}

void AZorvSuggestionBox::BeginPlay()
{
    AActor::BeginPlay();
    ZorvComedy::SetPropMesh(Mesh.Get(), "SM_SuggestionBox", FVector(45, 55, 150), FVector(0, 0, 75));
}

FText AZorvSuggestionBox::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    return FText::FromString(Str::Printf("[E] Post a suggestion  (%d filed so far)", Director ? Director->SuggestionsFiled : 0));
}

void AZorvSuggestionBox::Interact(IZorvWorker* Character)
{
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    APawn* Worker = dynamic_cast<APawn*>(Character);
    // Uses on a client, without a director or by a worker that is no pawn end here without a
    // message.
    if (!HasAuthority() || !Director || !Worker)
    {
        return;
    }
    if (!Director->FileSuggestion(Worker))
    {
        Character->ClientMessage(NSLOCTEXT("ZorvSuggestionBox", "StillReading", "Your last suggestion is still with Compliance. Compliance is reading it. Slowly."));
    }
}
