#pragma once
// ZorvSplines: what lines share beyond one segment: whether a point is a free line end, the
// ground under a line, the laid segment's spawn, and the metre and price arithmetic that the
// planner's price and a segment's refund both use, so the two never disagree. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

class AZorvSplineSegment;
class UClass;
class UStaticMesh;
class UWorld;

namespace ZorvSplines
{
/// The cubic Hermite point between (P0, T0) and (P1, T1) at U in 0 ... 1.
FVector HermitePoint(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double U);
/// The length of the Hermite curve through Points and Tangents measured as a segment measures
/// itself: 12 chords a span.
float CurveLengthCm(const TArray<FVector>& Points, const TArray<FVector>& Tangents);
/// Length in metres times CentsPerMetre (never below 0), rounded half up to whole cents.
int64 PriceCents(float LengthCm, int64 CentsPerMetre);
/// Metres rounded to 0.1, as a number ("10", "2.5").
FText MetresText(float LengthCm);

/// Whether no segment of Class (or a subclass; any segment without a class) other than the
/// two skipped has its start or end within 30 cm of Point. True without a world.
bool IsEndFree(const UWorld* World, UClass* Class, const FVector& Point, const AZorvSplineSegment* Skip, const AZorvSplineSegment* Skip2);
/// The ground height under Point, tracing world-static bodies from UpCm above to DownCm below
/// and looking through placeables and pawns (six tries at most).
bool TraceGround(const UWorld* World, const FVector& Point, float UpCm, float DownCm, float& OutHeight);
/// The ground under (X, Y) near the reference height Z, starting the trace above buried
/// points from the first air above them (up to 650 cm).
bool TraceGroundFrom(const UWorld* World, double X, double Y, double Z, float& OutHeight);
/// A deferred spawn of a segment of Class at Transform that always spawns; none when the
/// class is not a segment's. The caller finishes the spawn.
AZorvSplineSegment* SpawnSegment(UWorld* World, UClass* Class, const FTransform& Transform);
/// A 1 m cube cut into 16 slices along X, so that it bends smoothly along a span: the plain
/// look of a line's pieces until a kind brings its own mesh. Made once per run.
UStaticMesh* SlicedBarMesh();
} // namespace ZorvSplines
