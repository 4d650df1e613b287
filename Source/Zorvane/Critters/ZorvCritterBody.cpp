/*
 * Builds the component tree a critter stands on: the sphere is the root, Visual hangs below it,
 * and the skin and carried mesh hang below Visual. The struct it returns merely points at
 * components created on the owner.
 */
#include "Zorvane/Critters/ZorvCritterBody.h"

#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Actor.h"

FZorvCritterBody FZorvCritterBody::Build(AActor& Owner, float Radius, double FeetDrop, const char* CarryName)
{
    Owner.PrimaryActorTick.bCanEverTick = true;
    Owner.SetReplicates(true);
    Owner.SetReplicateMovement(true);
    Owner.NetUpdateFrequency = 20.f;
    FZorvCritterBody Body;
    Body.Root = Owner.CreateDefaultSubobject<USphereComponent>("Root");
    Body.Root->SetSphereRadius(Radius);
    Body.Root->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Body.Root->SetCollisionObjectType(ECC_WorldDynamic);
    // View and tool traces find a critter; it walks by its own traces, not by collision.
    Body.Root->SetCollisionResponseToAllChannels(ECR_Ignore);
    // This has to follow the call that ignores every channel, which would otherwise wipe out the
    // block again.
    Body.Root->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
    Owner.SetRootComponent(Body.Root);
    Body.Visual = Owner.CreateDefaultSubobject<USceneComponent>("Visual");
    Body.Visual->SetupAttachment(Body.Root);
    // Lowering Visual moves skin and carried mesh together, while the sphere stays centred on the
    // actor. A FeetDrop of 12 puts Visual at -12.
    Body.Visual->SetRelativeLocation(FVector(0, 0, -FeetDrop));
    Body.Skin = Owner.CreateDefaultSubobject<UPoseableMeshComponent>("Skin");
    Body.Skin->SetupAttachment(Body.Visual);
    Body.CarryMesh = Owner.CreateDefaultSubobject<UStaticMeshComponent>(CarryName);
    Body.CarryMesh->SetupAttachment(Body.Visual);
    Body.CarryMesh->SetHiddenInGame(true);
    return Body;
}
