/*
 * Makes an actor that is only a mesh without collision, left empty here for the site office to
 * fill.
 */
#include "Zorvane/Camp/ZorvOfficePiece.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"

ZCLASS_IMPL(AZorvOfficePiece)

AZorvOfficePiece::AZorvOfficePiece()
{
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    Tags.push_back("CampOffice");
}
