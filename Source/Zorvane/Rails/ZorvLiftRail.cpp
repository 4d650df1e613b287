#include "Zorvane/Rails/ZorvLiftRail.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvLiftRail)

AZorvLiftRail::AZorvLiftRail() = default;

void AZorvLiftRail::DeclareProperties(TPropertyBuilder<AZorvLiftRail>& P) { ZPROP(P, Lift).Replicated(); }

void AZorvLiftRail::GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const
{
    // The ends a stub offers are its cage's stops; the cage (its own machine) is not here yet,
    // and a stub without a cage offers none.
    (void)OutEnds;
    (void)Skip;
}

bool AZorvLiftRail::CanBranchFrom() const { return false; }

bool AZorvLiftRail::HasHitBoxes() const { return false; }

FText AZorvLiftRail::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText();
}

void AZorvLiftRail::Interact(IZorvWorker* Worker) { (void)Worker; }
