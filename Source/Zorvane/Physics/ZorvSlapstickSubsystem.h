#pragma once
// UZorvSlapstickSubsystem: counts, announces and applies the site's slapstick incidents (falls,
// blasts, thrown items, tosses). Until the slapstick arrives an incident is neither counted nor
// applied: RecordIncident answers "not applied" and the worker stays on his feet. The site's
// mode is the game state's. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/World/WorldSubsystem.h"
#include "Zorvane/Physics/ZorvSlapCause.h"

class AActor;
class AZorvCharacter;

class UZorvSlapstickSubsystem : public UWorldSubsystem
{
    ZCLASS(UZorvSlapstickSubsystem, UWorldSubsystem, Zorvane)
public:
    /// The subsystem of the actor's world, or null.
    static UZorvSlapstickSubsystem* Get(const AActor* Actor);
    /// The site's mode: Full 0, Friendly 1, Off 2 (Full without a site).
    uint8 GetSiteMode() const;
    /// The mode's name as the HUD shows it: "FULL", "FRIENDLY" or "OFF" (any other value).
    static FString GetModeName(uint8 Mode);
    /// Server. Records an incident; true when the hit was applied (knock-down or stagger).
    bool RecordIncident(AZorvCharacter* Victim, const FVector& Push, EZorvSlapCause Cause, AZorvCharacter* Instigator, bool bApplyHit,
                        const FString& Detail);
    /// Server. Remembers a thrown item so that a hit can be blamed on the thrower.
    void TrackFlyingItem(AActor* Item, AActor* Thrower, bool bFlag);
    /// Server. A blast of radius Radius at Location (on a surface facing Normal) knocks the
    /// workers in reach about and records the incidents named after Cause; Instigator is held
    /// responsible, LitBy lit it, bInHand when it went off in the instigator's hand. Until the
    /// slapstick arrives nobody is knocked about.
    void ApplyBlast(const FVector& Location, float Radius, AActor* Instigator, const FVector& Normal, const FString& Cause, AActor* LitBy,
                    bool bInHand);
};
