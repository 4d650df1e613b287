/*
 * Digs a test shaft and reports on it for scenarios that need one. Sink snaps the position to a
 * grid, measures the ground and digs, leaving centre and ground height in file-level variables
 * that the getters and the fit search read. SinkBesideHopper spreads this over ticks: dig in step
 * 0, then wait in step 1 until IsReady before asking for the fit. There is one set of variables,
 * so a second Sink replaces the first shaft's values.
 */
#include "Zorvane/Test/ZorvScenarioShaft.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoist.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
FVector GCentre = FVector::ZeroVector;
double GGroundZ = 0.0;
} // namespace

void ZorvScenarioShaft::Sink(FZorvScenarioContext& C, const FVector& Near, float DepthCm)
{
    // Rounds to the nearest 50 cm, also below zero: 1234 becomes 1250 and -1234 becomes -1250.
    const double X = std::floor(Near.X / 50.0 + 0.5) * 50.0, Y = std::floor(Near.Y / 50.0 + 0.5) * 50.0;
    // Probed before digging, since afterwards the trace would go down the hole. If no ground is
    // found, the caller's height stands in.
    const double Probed = ZorvAutoTest::ProbeTerrainZ(C.World, C.Terrain, C.Character, FVector(X, Y, Near.Z));
    GGroundZ = Probed == ZorvAutoTest::NoGroundZ ? Near.Z : Probed;
    GCentre = FVector(X, Y, GGroundZ);
    // SinkShaft is passed only the two heights, so the centre is set here first.
    ZorvAutoTest::GShaftCentre = FVector2D(X, Y);
    ZorvAutoTest::SinkShaft(C.Terrain, float(GGroundZ + 300.0), float(GGroundZ - DepthCm));
}

bool ZorvScenarioShaft::IsReady(const FZorvScenarioContext& C)
{
    // The finds' trace colliders too: a dug-out find's old collider answers the rig's floor
    // sweep until its chunk's new one has cooked.
    const AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(C.Terrain);
    return ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain) && (!Site || Site->AreNodeCollidersCurrent());
}

FString ZorvScenarioShaft::DescribeFloorHit(const FZorvScenarioContext& C, const FVector& Collar)
{
    FHitResult Hit;
    // Starts 20 cm below the collar with a box 184 cm wide, which leaves 58 cm on each side when
    // centred in the 3 m shaft. The reported depth is still measured from the collar.
    const FVector Start = Collar - FVector(0, 0, 20);
    if (!ZorvHoist::SweepFloor(C.World, Hit, Start, Start - FVector(0, 0, 3000), FQuat::Identity, FCollisionShape::MakeBox(FVector(92, 92, 5)),
                               FCollisionQueryParams(FName("ZorvScenarioFloor"))))
    {
        return "nothing";
    }
    const UPrimitiveComponent* Met = Hit.GetComponent();
    const AActor* Owner = Hit.GetActor();
    return Str::Printf("%s of %s %.0f cm down", Met ? Met->GetName().c_str() : "?", Owner ? Owner->GetName().c_str() : "?", Collar.Z - Hit.ImpactPoint.Z);
}

FVector ZorvScenarioShaft::Centre() { return GCentre; }

double ZorvScenarioShaft::GroundZ() { return GGroundZ; }

bool ZorvScenarioShaft::SinkBesideHopper(FZorvScenarioContext& C, float DepthCm, FZorvScenarioShaftFit& Out)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step == 0)
    {
        AZorvSellHopper* Hopper = ZorvAutoTest::FindSellHopper(C.World);
        // A missing hopper is judged only after this wait, so a site still loading is not failed.
        if (!Runner.PastTime(4.f) || !C.IsTerrainReady())
        {
            return false;
        }
        if (!Hopper)
        {
            Runner.Check(false, "the camp has a sell hopper to dig beside");
            Runner.Finish();
            return false;
        }
        Sink(C, Hopper->GetActorLocation() + FVector(-420, 0, 0), DepthCm);
        Runner.NextStep();
        return false;
    }
    if (Runner.Step != 1)
    {
        return false;
    }
    // The rig goes up once the dug ground is the ground traces meet.
    if (!IsReady(C))
    {
        if (Runner.PastTime(20.f))
        {
            Runner.Check(false, "the shaft's ground settled within 20 s");
            Runner.Finish();
        }
        return false;
    }
    Out = FZorvScenarioShaftFit();
    // The step is not advanced here: the caller must move on after true, or the next tick searches
    // again.
    Out.bFits = AZorvHeadframe::FindShaftFit(C.World, GCentre, float(GGroundZ + 500.0), Out.Collar, Out.MajorCm, Out.Why, Out.MinorCm);
    return true;
}
