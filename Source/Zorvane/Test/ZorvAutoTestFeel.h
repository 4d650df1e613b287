#pragma once
// The feel self-tests "pt1feel" and "pt1pose": how digging and carrying look and feel to a
// player. "pt1feel" finds spots on the camp's turf, measures the grass's wind and what it
// costs a frame, checks that no grass overhangs a dug hole, takes the starter shovel's bite
// and dent, carries, holds out, fills and pours the starter bucket into the camp hopper, and
// watches a crewmate do the same in third person. "pt1pose" shoots the held bucket and a
// crewmate's arm in a series of poses. Both share one step function (AZorvAutoTest::StepFeel)
// and the helpers below. Game thread only (the pure ones: any thread).

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"

class AActor;
class AZorvAutoTest;
class AZorvCharacter;
class AZorvItemActor;
class APlayerController;
class AZorvPlayerController;
class AZorvSellHopper;
class AZorvTerrainActor;
class UStaticMeshComponent;
class UWorld;

/// What "pt1feel" keeps between ticks: one record per process, reset at its step 0.
struct FZorvFeelTestState
{
    FVector CampEye = FVector::ZeroVector;
    FRotator CampEyeRotation = FRotator::ZeroRotator;
    /// Ground point of the flat turf chosen for the shovel bite.
    FVector BiteSpot = FVector::ZeroVector;
    /// Ground point 320 cm to the side of the bite: the grass holes and the bucket views.
    FVector HoleSpot = FVector::ZeroVector;
    /// Ground point by a grass cell border; zero when none was found.
    FVector CellBorderSpot = FVector::ZeroVector;
    /// Horizontal unit direction from the bite spot towards the claim centre.
    FVector BiteDir = FVector(1.0, 0.0, 0.0);
    TArray<float> BaselineHeights;
    float StartExcavatedM3 = 0.f;
    int32 StartPileCount = 0;
    int32 SwingsDone = 0;
    int32 SwingTarget = 0;
    int32 DentPhase = 0;
    int32 LastPileCount = 0;
    float LastExcavatedM3 = 0.f;
    float PhaseStartTime = 0.f;
    float FirstSwingTime = -1.f;
    float LastSwingTime = -1.f;
    TArray<int32> ClodsPerSwing;
    TArray<float> LitresPerSwing;
    TWeakObjectPtr<AZorvItemActor> DroppedShovel;
    float DentAfter3Cm = 0.f;
    TWeakObjectPtr<AZorvSellHopper> CampHopper;
    TWeakObjectPtr<AZorvCharacter> Crewmate;
    double ClickTime = -1.0;
    float MaxSquatPercent = 0.f;
    float HopperBaseScaleZ = 0.f;
    float SquatTime = -1.f;
    float LandTime = -1.f;
    int32 MaxClodsInAir = 0;
    TArray<float> TipAngles;
    TArray<FVector> HeldSamples;
    float MaxReach = 0.f;
    float FullTime = -1.f;
    /// Per wind phase (0 on, 1 off): sums of frame, GPU and game-thread milliseconds.
    double WindSumsMs[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    double WindWorstMs[2] = {0.0, 0.0};
    int32 WindFrames[2] = {0, 0};
    TArray<float> WindFrameMs[2];
    TArray<float> WindGpuMs[2];
    int32 ShotSeriesNext = 0;
    /// Wall-clock time of the previous wind sample, seconds (frame times are measured, not the
    /// fixed step a self-test may run at); negative: none yet.
    double LastWindSampleAt = -1.0;
};

extern FZorvFeelTestState GZorvFeelTestState;

/// A view model's box on screen, fractions of the viewport (0 at the left or top).
struct FZorvScreenBox
{
    double MinX = 0.0;
    double MinY = 0.0;
    double MaxX = 0.0;
    double MaxY = 0.0;
    bool bValid = false;

    /// Grows the box by one projected point and makes it valid.
    void Add(double X, double Y);
    /// The box covers the crosshair at the centre of the screen.
    bool CoversCrosshair() const { return MinX < 0.5 && 0.5 < MaxX && MinY < 0.5 && 0.5 < MaxY; }
    double CentreX() const { return 0.5 * (MinX + MaxX); }
};

/// A dent's measure against its baseline profile.
struct FZorvDentMeasure
{
    float DepthCm = 0.f;
    int32 AlongCm = 0;
    int32 AcrossCm = 0;
    int32 LargerExtentCm() const { return AlongCm > AcrossCm ? AlongCm : AcrossCm; }
};

/// The tip angles of a pour read as one motion.
struct FZorvTipAnalysis
{
    int32 Turns = 0;
    float LargestDeg = 0.f;
};

namespace ZorvAutoTestFeel
{
// --- Pure helpers ---
/// The element at index count / 2 of a sorted copy (the upper middle); 0 when empty.
float Median(const TArray<float>& Values);
/// The index of a timed shot series due now, or -1: between From and To + 0.001 s the index
/// floor((t - From) / Interval), only when it is at least Next. A slow tick skips indexes.
int32 ShotSeriesIndex(float StepTime, float From, float To, float Interval, int32 Next);
/// Whether a series' shot Index is written: every Stride-th from 0 (Stride 1 or less: all), or
/// all of them when bEveryShot (the whole flip-book, for a look by eye).
bool ShotSeriesKeeps(int32 Index, int32 Stride, bool bEveryShot);
/// Depth and extents of a dent: the first half of each profile runs along the bite, the second
/// across it; a sample more than 4 cm below its baseline adds 5 cm to its half's extent.
FZorvDentMeasure MeasureDent(const TArray<float>& Baseline, const TArray<float>& Now);
/// Direction changes of the tip angle, ignoring moves within 4 degrees, and the largest angle.
FZorvTipAnalysis AnalyseTip(const TArray<float>& Angles);
/// The seconds a swing over the swings from the fourth on; 0 for four swings or fewer.
float SecondsPerSwing(int32 SwingsDone, float FirstSwingTime, float LastSwingTime);
/// A bucket's clods shown for Litres: round(Litres / 12), at least 1; 0 for 0.01 L or less.
int32 ClodsShown(float Litres);

// --- World helpers ---
/// "FeelGround": from (x, y, 3000) to (x, y, -3000) on world-static objects; true and the
/// height only when the terrain actor itself is hit first. OutZ is left alone otherwise.
bool ProbeGround(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y, double& OutZ);
/// (x, y, the probed height), height 0 when the probe misses.
FVector GroundPoint(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y);
/// Stops the pawn, moves it to the feet point raised by 100 cm and looks at the look point.
void PlacePawn(AZorvCharacter* Pawn, const FVector& Feet, const FVector& Look);
/// An untagged downward trace through the point hits the terrain with a normal steeper than 0.97 up.
bool IsFlatTurf(const UWorld* World, const AZorvTerrainActor* Terrain, const FVector& Point);
/// Holds the primary from From to To s of the step while the aim circles 35 cm around Target,
/// sinking 3 cm a second below a point 10 cm under it.
void HoldPrimaryCircling(AZorvAutoTest& Runner, AZorvCharacter* Pawn, const FVector& Target, float From, float To, float Rate);
/// Shoots "<name>_NN" while the series is due (see ShotSeriesIndex), every Stride-th of them
/// unless the game runs with -ZorvFeelEveryShot (see ShotSeriesKeeps).
void ShotSeries(AZorvAutoTest& Runner, const char* Name, float From, float To, float Interval, int32 Stride = 1);
/// Switches the grass and plants' wind on the terrain's instanced meshes; the number switched.
int32 SetTerrainWind(AActor* Terrain, bool bOn);
/// Spoil piles horizontally closer than Radius to P and their litres.
int32 CountPilesNear(const UWorld* World, const FVector& P, float RadiusCm, float* OutLitres = nullptr);
/// Grass clumps, tufts, ferns and turf lips within Radius of P whose blades hang more than
/// 12 cm over the ground below them: the offenders; OutTotal gets how many were looked at.
int32 CountGrassOverDrop(const UWorld* World, const AZorvTerrainActor* Terrain, const FVector& P, float RadiusCm, int32& OutTotal,
                         FString& OutWorst);
/// The screen box of the view model's mesh (its top capped at 32 units) in the controller's
/// view; invalid without a controller or a mesh.
FZorvScreenBox ViewModelScreenBox(const APlayerController* Controller, const UStaticMeshComponent* ViewModel);
/// The claim centre in world cm (terrain-local z 0); zero without a terrain.
FVector ClaimCentre(const AZorvTerrainActor* Terrain);
} // namespace ZorvAutoTestFeel
