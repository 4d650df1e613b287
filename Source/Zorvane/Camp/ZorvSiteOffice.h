#pragma once
// AZorvSiteOffice: the wooden site office at the camp, placed in the site's map with its origin
// on the office door's office point. It gives every solid of its plan a box that stops workers,
// so the crew leaves the office only through its front door (the door actor's own blocker holds
// the doorway while the door is shut), and on BeginPlay stands up the building's parts
// (AZorvOfficePiece, one "SM_Camp_Office..." mesh each) and its six lamps (AZorvOfficeLamp) in
// its frame. Tagged "CampOffice", as are its parts and lamps. Purely local, never replicated:
// every machine loads it with the map and builds its own parts. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class AZorvOfficeLamp;
class AZorvOfficePiece;
class UBoxComponent;

class AZorvSiteOffice : public AActor
{
    ZCLASS(AZorvSiteOffice, AActor, Zorvane)
public:
    AZorvSiteOffice();
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;

    /// One box per solid of the plan, in the plan's order.
    TArray<TObjectPtr<UBoxComponent>> Solids;
    /// The building's parts in the plan's part order, and its lamps in the plan's lamp order.
    TArray<TWeakObjectPtr<AZorvOfficePiece>> Parts;
    TArray<TWeakObjectPtr<AZorvOfficeLamp>> Lamps;
};
