/*
 * Turns a worker's worn hat into a loose physics box and later gives it back. KnockOff, on the
 * server, spawns the actor deferred, sets Wearer and only then finishes the spawn, so that
 * BeginPlay can hide the worn hat. From then on the server's Tick decides when the hat ends: the
 * wearer is gone, time is up, it fell too deep or the wearer walked over it. Each of those endings
 * goes through Destroy, and EndPlay shows the worn hat again, so no branch has to restore it
 * itself.
 */
#include "Zorvane/Comedy/ZorvFlyingHat.h"

#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <cmath>

ZCLASS_IMPL(AZorvFlyingHat)

// The hands, floors below, know a hat by its class.
static const bool GZorvFlyingHatHandedIn = (TZorvHandedClass<FZorvFlyingHatSlot>::Set(&AZorvFlyingHat::StaticClass), true);

AZorvFlyingHat::AZorvFlyingHat()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    SetReplicateMovement(true);
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->SetBoxExtent(FVector(18, 14, 10));
    Box->SetCollisionProfileName(FName("PhysicsActor"));
    // Pawns don't bump into the loose hat, so picking it up rests on the distance test in Tick;
    // view and camera traces pass through it as well.
    Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    Box->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
    Box->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
    Box->SetSimulatePhysics(true);
    Box->SetLinearDamping(0.3f);
    Box->SetAngularDamping(0.4f);
    SetRootComponent(Box.Get());
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Box.Get());
    Mesh->SetRelativeLocation(FVector(-3, 0, -9.3));
    Mesh->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvFlyingHat::DeclareProperties(TPropertyBuilder<AZorvFlyingHat>& P)
{
    ZPROP(P, Wearer).Replicated().RepNotify(&AZorvFlyingHat::OnRep_Wearer);
}

// All bounds are exclusive. With the wearer at height 100, a hat between -70 and 210 qualifies;
// offsets of 60 and 70 cm give about 92 cm and are in reach, 70 and 70 give about 99 and are not.
bool AZorvFlyingHat::IsInPickUpReach(const FVector& WearerLocation, const FVector& HatLocation)
{
    return std::hypot(WearerLocation.X - HatLocation.X, WearerLocation.Y - HatLocation.Y) < PickUpRadiusCm &&
           HatLocation.Z > WearerLocation.Z - PickUpBelowCm && HatLocation.Z < WearerLocation.Z + PickUpAboveCm;
}

AZorvFlyingHat* AZorvFlyingHat::FindForWearer(const APawn* Worker)
{
    UWorld* World = Worker ? Worker->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    for (AZorvFlyingHat* Hat : TActorRange<AZorvFlyingHat>(World))
    {
        if (Hat->Wearer.Get() == Worker)
        {
            return Hat;
        }
    }
    return nullptr;
}

AZorvFlyingHat* AZorvFlyingHat::KnockOff(AZorvCharacter* Worker, const FVector& Velocity)
{
    UWorld* World = Worker ? Worker->GetWorld() : nullptr;
    UStaticMeshComponent* Worn = Worker ? Worker->HardHat.Get() : nullptr;
    if (!World || !Worker->HasAuthority() || FindForWearer(Worker) || !Worn || !Worn->GetStaticMesh() || Worn->bHiddenInGame)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    Params.bDeferConstruction = true;
    const FVector At = Worn->GetComponentLocation() + FVector(0, 0, 10);
    AZorvFlyingHat* Hat = World->SpawnActor<AZorvFlyingHat>(At, Worn->GetComponentRotation(), Params);
    if (!Hat)
    {
        return nullptr;
    }
    Hat->Wearer = Worker;
    Hat->FinishSpawning(FTransform(Worn->GetComponentRotation(), At));
    // One stream serves all hats of the process, so successive hats tumble differently while the
    // sequence is the same on each run.
    static FRandomStream Spin(0x4A7);
    Hat->Box->SetMassOverrideInKg(FName(), 0.45f);
    Hat->Box->SetPhysicsLinearVelocity(Velocity);
    Hat->Box->SetPhysicsAngularVelocityInDegrees(Spin.VRand() * Spin.FRandRange(500.0, 900.0));
    if (AZorvComedyDirector* Director = AZorvComedyDirector::Get(Worker))
    {
        Director->PlaySfx("SFX_Bonk", At, 1.f, 2500.f);
    }
    return Hat;
}

void AZorvFlyingHat::SetWearerHatHidden(bool bHidden) const
{
    const AZorvCharacter* Worker = dynamic_cast<const AZorvCharacter*>(Wearer.Get());
    if (Worker && Worker->HardHat)
    {
        Worker->HardHat->SetHiddenInGame(bHidden);
    }
}

// On a client Wearer may resolve before or after BeginPlay, so both hide the worn hat; hiding it
// twice changes nothing.
void AZorvFlyingHat::OnRep_Wearer()
{
    SetWearerHatHidden(true);
}

void AZorvFlyingHat::BeginPlay()
{
    AActor::BeginPlay();
    const UWorld* World = GetWorld();
    SpawnTime = World ? World->GetTimeSeconds() : 0.0;
    if (UStaticMesh* Hat = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat").TryLoad()))
    {
        Mesh->SetStaticMesh(Hat);
    }
    if (!HasAuthority())
    {
        // The server flies the hat; clients follow its replicated movement.
        Box->SetSimulatePhysics(false);
    }
    SetWearerHatHidden(true);
}

void AZorvFlyingHat::EndPlay(EEndPlayReason Reason)
{
    // Runs on clients too when the replicated hat goes away, which brings the worn hat back on
    // their side; with the wearer gone the call does nothing.
    SetWearerHatHidden(false);
    AActor::EndPlay(Reason);
}

void AZorvFlyingHat::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    if (!HasAuthority() || !World)
    {
        return;
    }
    AZorvCharacter* Worker = dynamic_cast<AZorvCharacter*>(Wearer.Get());
    if (!Worker || Worker->IsActorBeingDestroyed())
    {
        Destroy();
        return;
    }
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    const double Age = World->GetTimeSeconds() - SpawnTime;
    const FVector At = GetActorLocation();
    // Tested before the knock-down check below, so a worker still on the ground gets the hat back
    // when time is up.
    if (Age > FZorvComedyTunables::Get().FlyingHatLifetimeSeconds || At.Z < -70000.0)
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvComedy", "HatReturned", "Rozo found your hard hat and put it back on you. Rozo also has a plaster."));
        if (Director)
        {
            Director->HatsReturned += 1;
        }
        Destroy();
        return;
    }
    // A fresh hat starts at the wearer's head, well within reach, and without the one-second wait
    // it could be put back on at once.
    if (Worker->Knock.bDown || Age < 1.0)
    {
        return;
    }
    if (!bToldWearer)
    {
        bToldWearer = true;
        Worker->ClientMessage(NSLOCTEXT("ZorvComedy", "HatOff", "Your hard hat came off. Walk over it to put it back on. Hard hats are mandatory and decorative."));
    }
    // A worker attached to another actor can't pick up the hat by passing it; it waits until they
    // are detached or the lifetime ends.
    if (IsInPickUpReach(Worker->GetActorLocation(), At) && !Worker->GetAttachParentActor())
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvComedy", "HatOn", "Hard hat back on. Compliance is satisfied."));
        if (Director)
        {
            Director->HatsReturned += 1;
            Director->PlaySfx("SFX_HatOn", At, 0.9f, 1500.f);
        }
        Destroy();
    }
}
