// The director's camp side: the posters it puts up on every machine and the clay slips it
// checks for on the server.

#include "Zorvane/Comedy/ZorvComedyDirector.h"

#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvCampPoster.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <cmath>

// The posters are spawned on each machine for itself, so a dedicated server, which shows no
// picture, puts up none. One actor tagged CampOffice is enough to leave out the whole set.
void AZorvComedyDirector::SpawnCampPosters()
{
    UWorld* World = GetWorld();
    if (!World || GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // A map with its own camp office hangs its own notices.
    for (const AActor* Actor : World->GetActors())
    {
        if (Actor && Actor->ActorHasTag(FName("CampOffice")))
        {
            return;
        }
    }
    FActorSpawnParameters Params;
    // Camp geometry overlapping a spot neither moves nor stops a poster.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    for (const AZorvCampPoster::FPosterSpot& Spot : AZorvCampPoster::GetCampPosters())
    {
        if (AZorvCampPoster* Poster = World->SpawnActor<AZorvCampPoster>(FVector(Spot.X, Spot.Y, 0.0), FRotator(0.0, Spot.Yaw, 0.0), Params))
        {
            Poster->SetWords(Spot.Words, Spot.Colour, Spot.MaxWorldSize);
            Posters.push_back(Poster);
        }
    }
}

void AZorvComedyDirector::TickClaySlips(float DeltaSeconds)
{
    ClayTimer += DeltaSeconds;
    if (ClayTimer < 0.25f)
    {
        return;
    }
    // The chance uses the real time gathered, not a fixed quarter second, so a slow frame does not
    // lower the rate. At 0.25 s and 0.12 per second a check rolls against 0.03.
    const float Elapsed = ClayTimer;
    ClayTimer = 0.f;
    UWorld* World = GetWorld();
    if (!World || !HasAuthority())
    {
        return;
    }
    // One stream with a fixed seed serves all workers and advances only when somebody passes every
    // test below.
    static FRandomStream Slips(0xC1A7);
    const float Chance = Elapsed * FZorvComedyTunables::Get().ClaySlipChancePerSecond;
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        const UCharacterMovementComponent* Movement = Worker->GetCharacterMovement();
        const FVector Velocity = Worker->GetVelocity();
        // The clay test stands last because it traces the ground, so the cheap tests spare most
        // workers that cost.
        if (!Worker->bSprinting || Worker->Knock.bDown || Worker->GetAttachParentActor() || Worker->HasIncidentGrace() || Worker->IsHidden() ||
            !Movement || !Movement->IsMovingOnGround() || std::hypot(Velocity.X, Velocity.Y) < 450.0 || !ZorvComedy::IsOnClay(Worker))
        {
            continue;
        }
        if (Slips.FRand() >= Chance)
        {
            continue;
        }
        // Only the direction of the run counts: at 600 cm/s along X the launch is (480, 0, 400).
        // The 450 cm/s minimum above keeps the vector long enough to normalise.
        FVector Launch = FVector(Velocity.X, Velocity.Y, 0.0).GetSafeNormal() * 480.0;
        Launch.Z = 400.0;
        if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Worker))
        {
            Slapstick->RecordIncident(Worker, Launch, EZorvSlapCause::Slip, nullptr, true, "clay");
        }
    }
}
