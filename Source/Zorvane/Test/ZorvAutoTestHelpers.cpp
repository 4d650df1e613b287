/*
 * Supplies the self-test scenarios with eye points, view angles, points at an actor's feet and the
 * order of the signs tour, and puts a critter puppet's item away. The sign functions depend on one
 * another: SortVisits first has AssignHeightBands store a band in each visit, and SignVisitLess
 * then compares those stored bands, so its answer means something only after the banding has run.
 * The other functions are independent of one another.
 */
#include "Zorvane/Test/ZorvAutoTestHelpers.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/SceneComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ZorvAutoTest
{
FVector EyePoint(const AZorvCharacter* Character)
{
    if (!Character)
    {
        return FVector::ZeroVector;
    }
    const USceneComponent* Camera = Character->Camera.Get();
    return Camera ? Camera->GetComponentLocation() : Character->GetPawnViewLocation();
}

FRotator LookRotation(const FVector& Eye, const FVector& Point)
{
    const FVector D = Point - Eye;
    constexpr double RadToDeg = 180.0 / UE_DOUBLE_PI;
    // For D = (0, 100, -100) the yaw is 90 and the pitch -45. When Eye and Point coincide both
    // atan2 calls get zeros and return 0, so the view falls back to the zero rotation.
    const double Yaw = std::atan2(D.Y, D.X) * RadToDeg;
    const double Pitch = std::atan2(D.Z, std::sqrt(D.X * D.X + D.Y * D.Y)) * RadToDeg;
    return FRotator(Pitch, Yaw, 0.0);
}

FVector FeetPoint(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    return Location - FVector(0.0, 0.0, 30.0);
}
} // namespace ZorvAutoTest

namespace ZorvAutoTestCritters
{
void HidePuppetItem(const TSharedPtr<FZorvCritterPuppet>& Puppet)
{
    if (!Puppet)
    {
        return;
    }
    if (USceneComponent* Item = Puppet->ItemComponent.Get())
    {
        Item->SetVisibility(false, false);
    }
    Puppet->bItemShown = false;
    Puppet->Pose.Carry = 0.f;
}
} // namespace ZorvAutoTestCritters

namespace ZorvAutoTestSigns
{
void AssignHeightBands(TArray<FZorvSignVisit>& Visits)
{
    // Indices are sorted instead of the visits, so the array keeps its order here while the bands
    // are written through Order.
    TArray<size_t> Order(Visits.size());
    std::iota(Order.begin(), Order.end(), size_t(0));
    std::stable_sort(Order.begin(), Order.end(), [&Visits](size_t A, size_t B)
    {
        return Visits[A].ReferencePoint.Z > Visits[B].ReferencePoint.Z;
    });
    int32 Band = 0;
    for (size_t I = 0; I < Order.size(); ++I)
    {
        // The gap is measured to the previous sign, not to the top of the band: heights 100, 99.5,
        // 98.7 and 90 get bands 0, 0, 0 and 1, although the first and third lie 1.3 cm apart.
        if (I > 0 && Visits[Order[I - 1]].ReferencePoint.Z - Visits[Order[I]].ReferencePoint.Z > SameHeightToleranceCm)
        {
            ++Band;
        }
        Visits[Order[I]].HeightBand = Band;
    }
}

bool SignVisitLess(const FZorvSignVisit& A, const FZorvSignVisit& B)
{
    if (A.HeightBand != B.HeightBand)
    {
        return A.HeightBand < B.HeightBand;
    }
    const int32 Names = Str::CompareIgnoreCase(A.Name, B.Name);
    if (Names != 0)
    {
        return Names < 0;
    }
    return A.ReferencePoint.Z > B.ReferencePoint.Z;
}

void SortVisits(TArray<FZorvSignVisit>& Visits)
{
    AssignHeightBands(Visits);
    std::sort(Visits.begin(), Visits.end(), &SignVisitLess);
}
} // namespace ZorvAutoTestSigns
