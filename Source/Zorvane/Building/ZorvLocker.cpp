/*
 * Gives camp a locker that finds its ground by ticking, then goes quiet. BeginPlay picks the look:
 * the art mesh if it loads, else a scaled cube of about the size of the collision box. Use is
 * decided on the server, which passes the locker to the using worker's controller; GetViewPoint
 * gives a camera place worked out from the locker's transform.
 */
#include "Zorvane/Building/ZorvLocker.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Building/ZorvPlaceable.h"

ZCLASS_IMPL(AZorvLocker)

AZorvLocker::AZorvLocker()
{
    SetReplicates(true);
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root.Get());
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Root.Get());
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Root.Get());
    Body->SetRelativeLocation(FVector(0.0, 0.0, 95.0));
    // These are half extents: the box is 60 x 50 x 190 cm, and its centre 95 cm up puts its
    // underside at the root. Settling with a lift of 0 therefore stands it on the ground.
    Body->SetBoxExtent(FVector(30.0, 25.0, 95.0), false);
    Body->SetCollisionProfileName(FName("BlockAll"));
}

FText AZorvLocker::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return NSLOCTEXT("ZorvLocker", "Open", "[E] Your locker: EMPLOYEE FILE (hair, beard, hat, glasses...)");
}

void AZorvLocker::Interact(IZorvWorker* Worker)
{
    // A null Worker, or one that is not an AZorvCharacter, gives null here and is turned away
    // below.
    AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker);
    if (!HasAuthority() || !Character)
    {
        return;
    }
    if (AZorvPlayerController* Controller = Cast<AZorvPlayerController>(Character->GetController()))
    {
        Controller->ClientOpenLocker(this);
    }
}

FVector AZorvLocker::GetViewPoint() const
{
    const FTransform& Transform = GetActorTransform();
    // Leaving scale out keeps the distance at 45 cm on a scaled locker.
    const FVector Side = Transform.TransformVectorNoScale(FVector(0.0, 1.0, 0.0)) * 45.0;
    return GetActorLocation() + Side + FVector(0.0, 0.0, 160.0);
}

void AZorvLocker::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (Settle.Update(*this, 0.0))
    {
        SetActorTickEnabled(false);
    }
}

void AZorvLocker::BeginPlay()
{
    AActor::BeginPlay();
    if (UStaticMesh* Look = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Looks/SM_Look_Locker.SM_Look_Locker")))
    {
        Mesh->SetStaticMesh(Look);
        // Only a first slot whose material name starts with M_Tint is painted, through an instance
        // of its own, so other users of that material keep their colour.
        if (UMaterialInterface* Slot = Mesh->GetMaterial(0); Slot && Str::StartsWith(Slot->GetName(), "M_Tint", ESearchCase::IgnoreCase))
        {
            UMaterialInstanceDynamic* Tint = UMaterialInstanceDynamic::Create(Slot, this);
            Tint->SetVectorParameterValue(FName("BaseColor"), LockerGreen());
            Mesh->SetMaterial(0, Tint);
        }
        return;
    }
    Mesh->SetStaticMesh(AZorvPlaceable::DefaultCubeMesh());
    Mesh->SetRelativeLocation(FVector(0.0, 0.0, 95.0));
    Mesh->SetRelativeScale3D(FVector(0.6, 0.5, 1.9));
}
