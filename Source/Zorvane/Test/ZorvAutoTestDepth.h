#pragma once
// The helpers of the depth scenarios ("depth", "depthcheck", "depthmigrate"): feet and site-zero
// heights, the survey cell under a point, the scenarios' ground probe and a pad key sent to the
// controller. Game thread only.

#include "Engine/Core/Math/Vector.h"

class AActor;
class AZorvCharacter;
class AZorvPlayerController;
class AZorvSiteTerrain;
class AZorvTerrainActor;
class FZorvDepthSurvey;
class UWorld;
struct FKey;
struct FZorvSurveySpan;

namespace ZorvAutoTestDepth
{
/// World height of the pawn's feet: its root less the capsule's scaled half height.
double FeetZ(const AZorvCharacter* Pawn);
/// World height of the site terrain's own zero height (0 without a terrain).
float SiteZeroWorldZ(const AZorvSiteTerrain* Site);
/// The survey's 50 cm cell under a world point (the voxel column halved, rounding down), or null.
const FZorvSurveySpan* FindSurveyCellAt(const FZorvDepthSurvey& Survey, const AZorvTerrainActor* Terrain, const FVector& World);
/// "DepthTestGround": (x, y, 3000) down to (x, y, -3000) ignoring the pawn; (x, y, 0) on a miss.
FVector DepthGroundZ(const UWorld* World, const AActor* Pawn, double X, double Y);
/// One press of Key on the controller's own input device.
void PressKeyOnController(AZorvPlayerController* Controller, const FKey& Key);
} // namespace ZorvAutoTestDepth
