#include "Zorvane/Test/ZorvScenarioShaft.h"

#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
FVector GCentre = FVector::ZeroVector;
double GGroundZ = 0.0;
} // namespace

void ZorvScenarioShaft::Sink(FZorvScenarioContext& C, const FVector& Near, float DepthCm)
{
    const double X = std::floor(Near.X / 50.0 + 0.5) * 50.0, Y = std::floor(Near.Y / 50.0 + 0.5) * 50.0;
    const double Probed = ZorvAutoTest::ProbeTerrainZ(C.World, C.Terrain, C.Character, FVector(X, Y, Near.Z));
    GGroundZ = Probed == ZorvAutoTest::NoGroundZ ? Near.Z : Probed;
    GCentre = FVector(X, Y, GGroundZ);
    ZorvAutoTest::GShaftCentre = FVector2D(X, Y);
    ZorvAutoTest::SinkShaft(C.Terrain, float(GGroundZ + 300.0), float(GGroundZ - DepthCm));
}

bool ZorvScenarioShaft::IsReady(const FZorvScenarioContext& C) { return ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain); }

FVector ZorvScenarioShaft::Centre() { return GCentre; }

double ZorvScenarioShaft::GroundZ() { return GGroundZ; }
