/*
 * Builds a replicated prop from one blocking mesh, which is also the root, and gives it its shape
 * in BeginPlay; nothing here plays a sound.
 */
#include "Zorvane/Comedy/ZorvPAHorn.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"

ZCLASS_IMPL(AZorvPAHorn)

AZorvPAHorn::AZorvPAHorn()
{
    SetReplicates(true);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Mesh.Get());
}

void AZorvPAHorn::BeginPlay()
{
    AActor::BeginPlay();
    ZorvComedy::SetPropMesh(Mesh.Get(), "SM_PAHorn", FVector(14, 14, 520), FVector(0, 0, 260));
}
