#pragma once
// AZorvSiteOffice: the wooden site office at the camp, placed in the site's map with its origin
// on the office door's office point. It shows the building ("SM_SiteOffice") and gives every
// solid of the same plan a box that stops workers, so the crew leaves the office only through
// its front door (the door actor's own blocker holds the doorway while the door is shut). Lamps
// light the room and the veranda. Tagged "CampOffice". Purely local, never replicated: every
// machine loads it with the map. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UBoxComponent;
class UPointLightComponent;
class UStaticMeshComponent;

class AZorvSiteOffice : public AActor
{
    ZCLASS(AZorvSiteOffice, AActor, Zorvane)
public:
    AZorvSiteOffice();
    void BeginPlay() override;

    /// The building's look.
    TObjectPtr<UStaticMeshComponent> Shell;
    /// One box per solid of the plan, in the plan's order.
    TArray<TObjectPtr<UBoxComponent>> Solids;
    /// Two lamps in the room, one over the door outside.
    TArray<TObjectPtr<UPointLightComponent>> Lamps;
};
