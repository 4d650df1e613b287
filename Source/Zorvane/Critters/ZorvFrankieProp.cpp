/*
 * Puts one of Frankie's leavings into the world as a replicated actor that a worker can use once.
 * Spawn runs on the server, fills in the kind and words before the actor begins play, and
 * BeginPlay then picks the mesh from the kind. Interact branches on that same kind, hands the
 * worker the note or files the stick, and ends by destroying the prop. The comedy director holds
 * the shared count of filed sticks, and the game state gets the unlocks and the event line.
 */
#include "Zorvane/Critters/ZorvFrankieProp.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvFrankieLines.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(AZorvFrankieProp)

AZorvFrankieProp::AZorvFrankieProp()
{
    SetReplicates(true);
    SetReplicateMovement(true);
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    SetRootComponent(Box.Get());
    // The interaction ray finds it; nothing else bumps into a stick.
    Box->SetBoxExtent(FVector(28, 28, 8));
    Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Box->SetCollisionObjectType(ECC_WorldDynamic);
    // Ignoring everything comes first, because the visibility response set next is the one
    // exception to it; in the other order this call would wipe it out.
    Box->SetCollisionResponseToAllChannels(ECR_Ignore);
    Box->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Box.Get());
}

void AZorvFrankieProp::DeclareProperties(TPropertyBuilder<AZorvFrankieProp>& P)
{
    ZPROP(P, Kind).Replicated().RepNotify(&AZorvFrankieProp::OnRep_Kind);
    ZPROP(P, Text).Replicated();
}

AZorvFrankieProp* AZorvFrankieProp::Spawn(UWorld* World, uint8 InKind, const FVector& Ground, float Yaw, const FString& InText)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return nullptr;
    }
    // The actor's origin is the centre of a box with a half height of 8, so a note's box rests
    // exactly on Ground and a stick's sits 2 cm into it.
    const FVector At = Ground + FVector(0, 0, InKind == NoteKind ? 8.0 : 6.0);
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // Construction is held back so that Kind and Text are in place before FinishSpawning;
    // BeginPlay reads Kind to choose the mesh.
    Params.bDeferConstruction = true;
    AZorvFrankieProp* Prop = World->SpawnActor<AZorvFrankieProp>(At, FRotator(0, Yaw, 0), Params);
    if (!Prop)
    {
        return nullptr;
    }
    Prop->Kind = InKind;
    Prop->Text = InText;
    Prop->FinishSpawning(FTransform(FRotator(0, Yaw, 0), At));
    return Prop;
}

void AZorvFrankieProp::BeginPlay()
{
    AActor::BeginPlay();
    // Spawn writes Kind directly on the server, so the mesh is chosen here by hand instead of
    // waiting for a replication notice.
    OnRep_Kind();
}

void AZorvFrankieProp::OnRep_Kind()
{
    if (UStaticMesh* Own = ZorvComedy::LoadPropMesh(Kind == NoteKind ? "SM_Frankie_Note" : "SM_Frankie_Stick"))
    {
        Mesh->SetStaticMesh(Own);
    }
}

FText AZorvFrankieProp::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText::FromString(Kind == NoteKind ? ZorvFrankieLines::NotePrompt : ZorvFrankieLines::StickPrompt);
}

void AZorvFrankieProp::Interact(IZorvWorker* Worker)
{
    AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker);
    // The check for a dying actor keeps a second use from filing the same stick or note twice.
    if (!HasAuthority() || !Character || IsActorBeingDestroyed())
    {
        return;
    }
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    AZorvGameState* GS = GetWorld() ? Cast<AZorvGameState>(GetWorld()->GetGameState()) : nullptr;
    if (Kind == NoteKind)
    {
        Character->ClientShowNote(ZorvFrankieLines::NoteTitle, ZorvFrankieLines::NoteBody(Text));
        Character->ClientMessage(FText::FromString("You keep Frankie's note. It's very neat."));
        if (GS)
        {
            GS->GrantUnlock(FName("Read.FrankieNote"));
        }
    }
    else
    {
        // One register for the site, whoever files the stick.
        int32 Number = 1;
        if (Director)
        {
            // The count goes up before it is read, so a count of 4 makes this stick number 5. With
            // no director the number stays 1.
            Number = ++Director->FrankieSticksFiled;
            Director->ForceNetUpdate();
        }
        Character->ClientMessage(FText::FromString(ZorvFrankieLines::StickFiledLine(Number)));
        if (GS)
        {
            GS->GrantUnlock(FName("Frankie.StickFiled"));
            GS->PostEvent(Str::Printf("Stick #%d logged as a company asset.", Number));
        }
    }
    if (Director)
    {
        Director->PlaySfx("SFX_PaperSlip", GetActorLocation() + FVector(0, 0, 20), 0.7f, 900.f);
    }
    UE_LOG(LogZorvane, Log, "[Frankie] %s %s", ZorvCrew::GetDisplayName(Character).c_str(), Kind == NoteKind ? "kept his note" : "filed his stick");
    // Destruction comes last because the sound and the log line above still read the prop's
    // location and kind.
    Destroy();
}
