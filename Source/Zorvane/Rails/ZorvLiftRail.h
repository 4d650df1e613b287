#pragma once
// AZorvLiftRail: the short stub of track a mine cage carries. Carts roll onto it, ride the cage
// and roll off at the other level. It links with rails like any rail but offers no branch from
// its side, no prompt and no take-up, and builds no hit boxes. Its free ends are where its end
// lies at each of its cage's stops; a stub without a cage has none. Game thread only.

#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Rails/ZorvRail.h"

class AZorvLiftRail : public AZorvRail
{
    ZCLASS(AZorvLiftRail, AZorvRail, Zorvane)
public:
    AZorvLiftRail();
    static void DeclareProperties(TPropertyBuilder<AZorvLiftRail>& P);

    /// The cage whose stub this is (an IZorvCartCage); replicated; set by the cage. Not saved.
    TWeakObjectPtr<AActor> Lift;

    /// Track joins a stub only at its end, at a cage stop; none without a cage.
    void GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const override;
    bool CanBranchFrom() const override;
    bool HasHitBoxes() const override;
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
};
