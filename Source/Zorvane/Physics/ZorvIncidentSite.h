#pragma once
// IZorvIncidentSite: the site's incident book as the slapstick sees it: the running incident
// number, the numbered report on every machine, the short line in the crew's feed, the flags a
// knock-down earns and the employees' knock-down records. The site's game state implements it,
// so the slapstick never depends on the game state's own class. Server calls, game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class APlayerState;
class UWorld;

class IZorvIncidentSite
{
public:
    virtual ~IZorvIncidentSite() = default;

    /// The game state of World when it keeps an incident book; null otherwise.
    static IZorvIncidentSite* Find(const UWorld* World);

    /// Raises the site's incident number by one; the new number.
    virtual int32 RaiseIncidentNumber() = 0;
    /// The numbered report to every machine.
    virtual void AnnounceIncident(int32 Number, const FString& Report) = 0;
    /// One company message to the whole crew.
    virtual void PostIncidentLine(const FString& Line) = 0;
    /// Sets a flag of the site.
    virtual void GrantIncidentFlag(FName Flag) = 0;
    /// A knock-down of Victim's worker caused by Instigator's (either may be null): both
    /// records rise by one and go out at once.
    virtual void NoteKnockDown(APlayerState* Victim, APlayerState* Instigator) = 0;
    /// The incident number and flags go out at once.
    virtual void PushIncidentState() = 0;
};
