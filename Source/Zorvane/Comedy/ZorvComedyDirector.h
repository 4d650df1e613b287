#pragma once
// AZorvComedyDirector: the site's comedy director, who hands out the end-of-shift awards,
// keeps the record of days without incident and stages the critters' cameos. The daily report
// and the plaque toast read its awards; purchases and notes ask it for cameos. Until the
// critters arrive no director is spawned, so Get answers none and every caller keeps its
// plain behaviour. Game thread only.

#include "Engine/World/Actor.h"
#include "Zorvane/Comedy/ZorvAward.h"

class AActor;
class UObject;

class AZorvComedyDirector : public AActor
{
    ZCLASS(AZorvComedyDirector, AActor, Zorvane)
public:
    AZorvComedyDirector();

    /// The first live director of the context's world; none when there is none.
    static AZorvComedyDirector* Get(const UObject* WorldContext);

    /// The latest shift's awards (element 0 the employee of the shift), the shift day they
    /// belong to, and when they last arrived on this machine (world seconds).
    TArray<FZorvAward> Awards;
    int32 AwardsShift = 0;
    double AwardsTime = -100.0;
    /// The site's record of days without incident.
    int32 RecordDays = 0;

    /// Authority only. Once per tag, stages a sighting of the critter Kevin for Player.
    void TryKevinCameo(AActor* Player, const FString& Tag);
};
