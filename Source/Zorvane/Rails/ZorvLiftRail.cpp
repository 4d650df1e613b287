#include "Zorvane/Rails/ZorvLiftRail.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Rails/ZorvCartCage.h"
#include "Zorvane/Rails/ZorvSplines.h"

ZCLASS_IMPL(AZorvLiftRail)

AZorvLiftRail::AZorvLiftRail() = default;

void AZorvLiftRail::DeclareProperties(TPropertyBuilder<AZorvLiftRail>& P) { ZPROP(P, Lift).Replicated(); }

void AZorvLiftRail::GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const
{
    const IZorvCartCage* Cage = dynamic_cast<const IZorvCartCage*>(Lift.Get());
    const float L = GetLength();
    if (!Cage || !(L > 0.f))
    {
        return;
    }
    // Track meets a stub at its end only, where that end lies when the cage stands at a stop:
    // the bottom stop always, the top stop once the shaft is deep enough to be one.
    const float Now = float(Lift.Get()->GetActorLocation().Z);
    const float Bottom = Cage->GetBottomStopZ();
    const float Top = Cage->GetTopStopZ();
    const FVector End = GetLocationAtDistance(L);
    for (const float StopZ : {Bottom, Top})
    {
        if (StopZ == Top && Top - Bottom < 100.f)
        {
            continue;
        }
        const FVector Point = End + FVector(0.0, 0.0, double(StopZ - Now));
        if (ZorvSplines::IsEndFree(GetWorld(), AZorvRail::StaticClass(), Point, this, Skip))
        {
            OutEnds.push_back({Point, GetDirectionAtDistance(L), const_cast<AZorvLiftRail*>(this), true});
        }
    }
}

bool AZorvLiftRail::CanBranchFrom() const { return false; }

bool AZorvLiftRail::HasHitBoxes() const { return false; }

FText AZorvLiftRail::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText();
}

void AZorvLiftRail::Interact(IZorvWorker* Worker) { (void)Worker; }
