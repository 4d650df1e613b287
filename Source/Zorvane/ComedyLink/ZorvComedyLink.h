#pragma once
// IZorvComedyLink: the site's comedy director as the floors below it see it. The director
// itself stands high (it reads the game state, spawns camp props and throws hard hats), while
// the callers that ask it for things stand low: the slapstick incidents and blasts, the
// dispenser's and the time capsule's cameos, the shift end's awards and jingle, the site save,
// the HUD's daily report and plaque toast. They reach it through this interface, and the site
// game mode makes it from the class the director hands in at start-up
// (TZorvHandedClass<FZorvComedyDirectorSlot>), so none of them depends on the director's class. Every
// caller copes with none: there is no director with the switch "ZorvNoComedy". Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/ComedyLink/ZorvAward.h"

class AActor;
class APawn;
class UObject;
class UWorld;
enum class EZorvSlapCause : uint8;
struct FZorvSavedComedy;
struct FZorvShiftSummaryLine;

class IZorvComedyLink
{
public:
    virtual ~IZorvComedyLink() = default;


    /// The first director of the context's world that is not being destroyed, or none.
    static IZorvComedyLink* Find(const UObject* WorldContext);
    /// Server, start of play. None without a world, on a network client, with the switch
    /// "ZorvNoComedy" or without the director's class; the existing director when there is one;
    /// otherwise a new director, which then spawns its camp props.
    static IZorvComedyLink* Spawn(UWorld* World);

    /// The director as an actor.
    virtual AActor* GetDirectorActor() = 0;
    /// Server, once, right after Spawn made the director: the camp props and critters.
    virtual void SpawnCampProps() = 0;

    // --- What the HUD reads (every machine, replicated) ---
    /// The last ended shift's awards, at most six (element 0 the employee of the shift).
    virtual const TArray<FZorvAward>& GetAwards() const = 0;
    /// The shift (day) the awards belong to.
    virtual int32 GetAwardsShift() const = 0;
    /// World seconds at which the awards were set (server) or arrived (client).
    virtual double GetAwardsTime() const = 0;
    /// The number on the incident sign and the site's best.
    virtual int32 GetDaysWithoutIncident() const = 0;
    virtual int32 GetRecordDays() const = 0;

    // --- Server calls ---
    /// A slapstick incident was applied to Victim (a worker): the impact cue and the hard hat.
    virtual void OnIncident(AActor* Victim, EZorvSlapCause Cause, bool bKnockedDown, const FVector& Launch, AActor* Instigator) = 0;
    /// A blast of Radius cm went off At (world cm).
    virtual void NoteBlast(const FVector& At, float Radius) = 0;
    /// Once per tag and site, a sighting of Kevin for Viewer; whether he was seen.
    virtual bool TryKevinCameo(AActor* Viewer, const FString& Tag) = 0;
    /// The shift that ended on Day: sign, records, awards and plaque.
    virtual void AwardShift(int32 Day, const TArray<FZorvShiftSummaryLine>& Lines, const FString& EmployeeName, bool bNoIncident) = 0;
    /// After the day has advanced: the jingle on the horn and the critters' new shift.
    virtual void PlayShiftJingle(int32 NewDay) = 0;
    /// The comedy part of the site save.
    virtual void SaveState(FZorvSavedComedy& OutSaved) const = 0;
    virtual void RestoreState(const FZorvSavedComedy& Saved) = 0;
};
