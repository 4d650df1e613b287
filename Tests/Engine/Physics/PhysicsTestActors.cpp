/*
 * Builds the actors that the physics tests spawn. Each base actor makes one component its root, so
 * moving that component moves the actor, and collision profiles decide what it meets. The counted
 * box hangs its counter on the box that its base constructor has already made, and the walker
 * records each landing.
 */
#include "PhysicsTestActors.h"

ZCLASS_IMPL(APhysicsTestBox)
ZCLASS_IMPL(APhysicsTestGround)
ZCLASS_IMPL(APhysicsTestWalker)
ZCLASS_IMPL(APhysicsTestChunkActor)
ZCLASS_IMPL(UPhysicsTestTransformCounter)
ZCLASS_IMPL(APhysicsTestCountedBox)

APhysicsTestChunkActor::APhysicsTestChunkActor()
{
    Chunk = CreateDefaultSubobject<UProceduralMeshComponent>("Chunk_0_0_0");
    Chunk->bUseAsyncCooking = true;
    Chunk->SetCollisionProfileName(FName("BlockAll"));
    RootComponent = Chunk;
}

APhysicsTestBox::APhysicsTestBox()
{
    Box = CreateDefaultSubobject<UBoxComponent>("PhysBox");
    // Half extents: the box is 30 cm a side and rests with its centre at 15.
    Box->SetBoxExtent(FVector(15, 15, 15));
    Box->SetCollisionProfileName(FName("PhysicsActor"));
    Box->SetSimulatePhysics(true);
    Box->SetLinearDamping(0.4f);
    Box->SetAngularDamping(0.6f);
    Box->SetUseCCD(true);
    Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    RootComponent = Box;
}

APhysicsTestCountedBox::APhysicsTestCountedBox()
{
    Counter = CreateDefaultSubobject<UPhysicsTestTransformCounter>("Counter");
    Counter->SetupAttachment(Box.Get());
}

APhysicsTestGround::APhysicsTestGround()
{
    Chunk = CreateDefaultSubobject<UPrimitiveComponent>("Chunk_0_0_0");
    Chunk->SetCollisionProfileName(FName("BlockAll"));
    RootComponent = Chunk;
}

APhysicsTestWalker::APhysicsTestWalker()
{
    Capsule = CreateDefaultSubobject<UCapsuleComponent>("CollisionCylinder");
    Capsule->SetCapsuleSize(34.f, 92.f);
    Capsule->SetCollisionProfileName(FName("Pawn"));
    RootComponent = Capsule;
}

void APhysicsTestWalker::Landed(const FHitResult&)
{
    ++Landings;
    // Copied during the callback, because the movement's fall speed is zero once the step is over.
    LandingVelocity = GetCharacterMovement()->Velocity;
}
