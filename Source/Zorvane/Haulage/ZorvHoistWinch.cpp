/*
 * Gives a headframe's winch its body, look and controls, and hands prompts and key presses on to
 * the headframe, which holds the hoist's state. Everything hangs on the Headframe reference: its
 * notification picks the hand or electric look, and the other methods read it afresh on each call
 * and cope with its absence.
 */
#include "Zorvane/Haulage/ZorvHoistWinch.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoist.h"
#include "Zorvane/Player/ZorvCharacter.h"

ZCLASS_IMPL(AZorvHoistWinch)

namespace
{
const FVector ElectricDrum(32.0, 0.0, 52.0), HandDrum(0.0, 0.0, 75.0);
// Local to the winch. Each exit lies straight above its drum's centre, by 16.4 cm on the electric
// winch and 14.2 cm on the hand one, so a moved drum needs its exit moved too.
const FVector ElectricRopeExit(32.0, 0.0, 68.4), HandRopeExit(0.0, 0.0, 89.2);
const FVector ElectricLever(-62.0, 40.0, 117.2);
} // namespace

AZorvHoistWinch::AZorvHoistWinch()
{
    SetReplicates(true);
    Base = CreateDefaultSubobject<UStaticMeshComponent>("Base");
    SetRootComponent(Base.Get());
    Base->SetCollisionProfileName(FName("BlockAll"));
    Drum = CreateDefaultSubobject<UStaticMeshComponent>("Drum");
    Drum->SetupAttachment(Base.Get());
    // Keeps its own scale, because the fallback cube in OnRep_Headframe scales Base unevenly and
    // would squash the drum.
    Drum->SetAbsolute(false, false, true);
    // Meshes carry no collision of their own here: the aim meets the winch through Body.
    Drum->SetCollisionProfileName(FName("NoCollision"));
    Lever = CreateDefaultSubobject<UStaticMeshComponent>("Lever");
    Lever->SetupAttachment(Base.Get());
    Lever->SetAbsolute(false, false, true);
    Lever->SetCollisionProfileName(FName("NoCollision"));
    Lever->SetVisibility(false);
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Base.Get());
    Body->SetAbsolute(false, false, true);
    Body->SetRelativeLocation(FVector(0.0, 0.0, 55.0));
    // Half sizes: with the centre at 55 the box reaches from the base's origin up to 110 cm.
    Body->SetBoxExtent(FVector(55.0, 50.0, 55.0), false);
    Body->SetCollisionProfileName(FName("BlockAll"));
}

void AZorvHoistWinch::DeclareProperties(TPropertyBuilder<AZorvHoistWinch>& P)
{
    ZPROP(P, Headframe).RepNotify(&AZorvHoistWinch::OnRep_Headframe);
}

bool AZorvHoistWinch::IsHandCranked() const
{
    const AZorvHeadframe* Frame = Headframe.Get();
    // False without a headframe as well, so a false result does not prove that the winch is
    // electric.
    return Frame && !Frame->bElectric;
}

FVector AZorvHoistWinch::GetRopeExitPoint() const
{
    const AZorvHeadframe* Frame = Headframe.Get();
    return GetActorTransform().TransformPosition(Frame && Frame->bElectric ? ElectricRopeExit : HandRopeExit);
}

void AZorvHoistWinch::OnRep_Headframe()
{
    AZorvHeadframe* Frame = Headframe.Get();
    // The frame's own reference to its winch was sent before the winch reached this machine.
    if (Frame && !HasAuthority() && Frame->GetWorld() == GetWorld())
    {
        Frame->Winch = this;
    }
    // Tested after the link above, so each notification with a frame can renew the link while the
    // look is set only once. A null frame leaves the flag clear, and a later notification can
    // still apply the look.
    if (bLookApplied || !Frame)
    {
        return;
    }
    bLookApplied = true;
    const bool bElectric = Frame->bElectric;
    if (UStaticMesh* Own = ZorvHoist::LoadPropMesh(bElectric ? "SM_Winch_Electric" : "SM_Winch_Hand"))
    {
        Base->SetStaticMesh(Own);
    }
    else
    {
        Base->SetStaticMesh(AZorvPlaceable::DefaultCubeMesh());
        Base->SetRelativeScale3D(FVector(1.0, 0.9, 0.8));
    }
    Drum->SetStaticMesh(ZorvHoist::LoadPropMesh(bElectric ? "SM_Winch_Electric_Drum" : "SM_Winch_Hand_Drum"));
    Drum->SetRelativeLocation(bElectric ? ElectricDrum : HandDrum);
    if (bElectric)
    {
        Lever->SetStaticMesh(ZorvHoist::LoadPropMesh("SM_Winch_Electric_Lever"));
        Lever->SetRelativeLocation(ElectricLever);
    }
    Lever->SetVisibility(bElectric);
}

FText AZorvHoistWinch::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    const AZorvHeadframe* Frame = Headframe.Get();
    return Frame ? Frame->GetWinchPrompt() : FText();
}

void AZorvHoistWinch::Interact(IZorvWorker* Worker)
{
    if (AZorvHeadframe* Frame = Headframe.Get(); Frame && HasAuthority())
    {
        // The cast yields null for a worker that is not an AZorvCharacter, which WinchInteract
        // accepts. Without authority the key press does nothing here.
        Frame->WinchInteract(dynamic_cast<AZorvCharacter*>(Worker));
    }
}
