/*
 * Scans the world's rails for a spot where three ends meet, and places or removes the switch
 * standing there. SpawnSwitchAtJunction takes position and facing from FindJunction's answer,
 * while RemoveLoneSwitch asks it whether a switch still has a junction. Nothing is cached, so
 * callers must finish changing rails before they ask.
 */
#include "Zorvane/Rails/ZorvRails.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvTrackJunction.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"

namespace ZorvRails
{
bool IsTrackKit(const UZorvToolDef* Tool) { return Tool && Tool->ToolId == FName("Rail"); }

bool FindJunction(const UWorld* World, const FVector& Point, FZorvTrackJunction& OutJunction)
{
    OutJunction = FZorvTrackJunction();
    if (!World)
    {
        return false;
    }
    TArray<FZorvLineLink> Ends;
    constexpr double Reach = double(JunctionRadiusCm) * JunctionRadiusCm;
    for (AZorvRail* Rail : TActorRange<AZorvRail>(World))
    {
        // A zero-length rail would have both ends at one place and count twice; the negated test
        // also skips a length that is not a number.
        if (!(Rail->GetLength() > 0.f))
        {
            continue;
        }
        if (FVector::DistSquared(Rail->GetLocationAtDistance(0.f), Point) < Reach)
        {
            Ends.push_back({Rail, false});
        }
        if (FVector::DistSquared(Rail->GetLocationAtDistance(Rail->GetLength()), Point) < Reach)
        {
            Ends.push_back({Rail, true});
        }
    }
    if (Ends.size() != 3)
    {
        return false;
    }
    FVector U[3];
    for (int32 I = 0; I < 3; ++I)
    {
        U[I] = Ends[size_t(I)].Segment->GetInwardDirection(Ends[size_t(I)].bAtEnd);
    }
    // The trunk is the end least like the other two.
    const float S0 = float(U[1] | U[0]) + float(U[2] | U[0]);
    const float S1 = float(U[1] | U[0]) + float(U[2] | U[1]);
    const float S2 = float(U[2] | U[0]) + float(U[2] | U[1]);
    // The lowest sum marks the trunk. For inward directions (-1,0), (1,0) and (0.8,0.6) the sums
    // are -1.8, -0.2 and 0, so K stays 0. Ties keep the lower index.
    int32 K = S1 < S0 ? 1 : 0;
    if (S2 < std::min(S0, S1))
    {
        K = 2;
    }
    const int32 A = (K + 1) % 3;
    const int32 B = (K + 2) % 3;
    // The main line is the end most nearly opposite the trunk: in that example 1 beats 0.8, so A
    // wins, as it does on a tie.
    const bool bAIsMain = -(U[K] | U[A]) >= -(U[K] | U[B]);
    OutJunction.Trunk = Ends[size_t(K)];
    OutJunction.Main = Ends[size_t(bAIsMain ? A : B)];
    OutJunction.Branch = Ends[size_t(bAIsMain ? B : A)];
    const AZorvSplineSegment* Trunk = OutJunction.Trunk.Segment.Get();
    OutJunction.Point = Trunk->GetLocationAtDistance(OutJunction.Trunk.bAtEnd ? Trunk->GetLength() : 0.f);
    OutJunction.bFound = true;
    return true;
}

AZorvTrackSwitch* FindSwitchNear(const UWorld* World, const FVector& Point, float RadiusCm)
{
    for (AZorvTrackSwitch* Switch : TActorRange<AZorvTrackSwitch>(World))
    {
        if (FVector::Dist(Switch->GetActorLocation(), Point) < double(RadiusCm))
        {
            return Switch;
        }
    }
    return nullptr;
}

AZorvTrackSwitch* FindSwitchAtEnd(const AZorvSplineSegment* Segment, bool bAtEnd)
{
    if (!Segment)
    {
        return nullptr;
    }
    return FindSwitchNear(Segment->GetWorld(), Segment->GetLocationAtDistance(bAtEnd ? Segment->GetLength() : 0.f), SwitchRadiusCm);
}

AZorvTrackSwitch* SpawnSwitchAtJunction(UWorld* World, const FVector& Point, const UZorvToolDef* Kit)
{
    FZorvTrackJunction Junction;
    if (!World || !FindJunction(World, Point, Junction))
    {
        return nullptr;
    }
    const FVector IntoFork = -Junction.Trunk.Segment->GetInwardDirection(Junction.Trunk.bAtEnd);
    // Only the yaw is kept, so the switch stands upright even where the track slopes.
    const FRotator Facing(0.0, IntoFork.Rotation().Yaw, 0.0);
    const FTransform At(Facing, Junction.Point);
    AZorvTrackSwitch* Switch =
        World->SpawnActorDeferred<AZorvTrackSwitch>(AZorvTrackSwitch::StaticClass(), At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Switch)
    {
        return nullptr;
    }
    // Set before FinishSpawning, so the switch has its kit when its spawning completes.
    Switch->SourceTool = const_cast<UZorvToolDef*>(Kit);
    Switch->FinishSpawning(At);
    return Switch;
}

void RemoveLoneSwitch(UWorld* World, const FVector& Point)
{
    FZorvTrackJunction Junction;
    // The junction is sought at the switch's own position, because Point may lie up to 60 cm from
    // it.
    if (AZorvTrackSwitch* Switch = FindSwitchNear(World, Point, SwitchRadiusCm); Switch && !FindJunction(World, Switch->GetActorLocation(), Junction))
    {
        Switch->Destroy();
    }
}
} // namespace ZorvRails
