// AZorvGameState: achievements and the crew's depth records.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"

#include <algorithm>

// --- Achievements and depth records ---

void AZorvGameState::CheckAchievements()
{
    if (!HasAuthority())
    {
        return;
    }
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    for (const TObjectPtr<UZorvAchievementDef>& Ptr : Registry->Achievements)
    {
        const UZorvAchievementDef* Achievement = Ptr.Get();
        if (!Achievement)
        {
            continue;
        }
        const FName Key(Str::Printf("Ach.%s", Achievement->AchievementId.ToString().c_str()));
        if (IsUnlocked(Key))
        {
            continue;
        }
        bool bEarned = false;
        if (Achievement->Stat == FName("Flag"))
        {
            // A flag achievement without its flag can never be earned (None would count as set).
            bEarned = !Achievement->Flag.IsNone() && IsUnlocked(Achievement->Flag);
        }
        else
        {
            bEarned = GetStat(Achievement->Stat) >= Achievement->Threshold;
        }
        if (bEarned)
        {
            GrantUnlock(Key);
            PostEvent(Str::Printf("ACHIEVEMENT: %s - %s", Achievement->Title.ToString().c_str(), Achievement->Description.ToString().c_str()));
        }
    }
}

void AZorvGameState::TrackCrewDepths()
{
    if (!HasAuthority())
    {
        return;
    }
    EnsureDepthSurvey();
    if (!bSiteZeroSet || bShiftReportOpen)
    {
        return;
    }
    const UWorld* World = GetWorld();
    const float Dt = World ? World->GetDeltaSeconds() : 0.f;
    // Trackers of employees who left go with them.
    for (auto It = DepthTrackers.begin(); It != DepthTrackers.end();)
    {
        const bool bListed = std::any_of(PlayerArray.begin(), PlayerArray.end(), [&It](const TObjectPtr<APlayerState>& P) { return P.Get() == It->first; });
        It = bListed ? std::next(It) : DepthTrackers.erase(It);
    }
    const TArray<TObjectPtr<APlayerState>> Players = PlayerArray;
    for (const TObjectPtr<APlayerState>& Ptr : Players)
    {
        AZorvPlayerState* Player = Cast<AZorvPlayerState>(Ptr.Get());
        if (!Player)
        {
            continue;
        }
        AZorvCharacter* Character = Cast<AZorvCharacter>(Player->GetPawn());
        if (!Character || Character->Knock.bDown)
        {
            DepthTrackers.erase(Player);
            continue;
        }
        const FVector Location = Character->GetActorLocation();
        double FootZ = Location.Z;
        if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Character->GetRootComponent()))
        {
            FootZ -= Capsule->GetScaledCapsuleHalfHeight();
        }
        const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        // Walking mode alone is no proof of a floor (a restored worker starts walking wherever it
        // is put): it stands only where the character mover's last floor search hit something.
        bool bStanding = false;
        if (Movement && Movement->IsMovingOnGround())
        {
            const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World);
            const FCharacterMover* Mover = Physics ? Physics->FindMover(Movement) : nullptr;
            if (Mover && Mover->GetCurrentFloor().bBlockingHit)
            {
                FootZ -= Mover->GetCurrentFloor().FloorDist;
                bStanding = true;
            }
        }
        FZorvDepthTracker& Tracker = DepthTrackers[Player];
        const bool bBarelyMoving = Dt > 0.f && Tracker.bHasLastLocation && FVector::Dist(Location, Tracker.LastLocation) < 25.0 * Dt + 0.5;
        Tracker.LastLocation = Location;
        Tracker.bHasLastLocation = true;
        // A worker wedged in a falling state (caught on a ledge the floor search misses) counts
        // where it hangs once it has not moved for 0.4 s.
        const float GravityZ = -980.f * (Movement ? Movement->GravityScale : 1.f);
        if (!bStanding && Movement && Movement->IsFalling() && GravityZ < -10.f && bBarelyMoving)
        {
            Tracker.StuckSeconds += Dt;
            bStanding = Tracker.StuckSeconds >= 0.4f;
        }
        else
        {
            Tracker.StuckSeconds = 0.f;
        }
        if (!bStanding)
        {
            continue;
        }
        const float DepthM = static_cast<float>((GetSiteZeroZ() - FootZ) / 100.0);
        if (DepthM > 0.f && (DepthM > ShiftDeepestM + 0.01f || DepthM > Player->DeepestM + 0.01f || DepthM > DeepestM + 0.01f))
        {
            PayFootage(FMath::FloorToInt(DepthM), Player);
            NoteDepth(DepthM, Player);
        }
    }
}

void AZorvGameState::NoteFirstIngot(const AActor* Processor, const UZorvResourceDef* Output)
{
    UWorld* World = Processor ? Processor->GetWorld() : nullptr;
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    if (!GameState || !GameState->HasAuthority() || !Output || !Str::Contains(Output->ResourceId.ToString(), "Ingot", ESearchCase::IgnoreCase))
    {
        return;
    }
    if (GameState->IsUnlocked("First.Ingot"))
    {
        return;
    }
    GameState->GrantUnlock("First.Ingot");
    // The nearest worker would be offered to the comedy director for its cameo; the director
    // is not on this site yet, so the flag is all that happens.
}
