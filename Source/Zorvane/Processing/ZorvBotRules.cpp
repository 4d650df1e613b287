/*
 * Holds the arithmetic behind the bots: levels and work radii, route checks, single movement steps
 * and mining cells. The functions keep no state; each step function takes the present pose and
 * returns the next, which the caller has to apply and pass in again. Ground heights come only
 * through the caller's Probe.
 */
#include "Zorvane/Processing/ZorvBotRules.h"

#include "Engine/Core/Math/Math.h"

#include <algorithm>
#include <cmath>

namespace ZorvBotRules
{
namespace
{
// Mk1 to Mk5: what each bot upgrade buys.
constexpr FBotLevel LevelTable[5] = {
    {40.f, 15.f, 1.0f}, {64.f, 21.f, 1.25f}, {88.f, 27.f, 1.5f}, {140.f, 31.f, 1.75f}, {200.f, 35.f, 2.0f},
};

// The ground a route may climb or fall between two samples, cm.
constexpr double MaxStepUpCm = 45.0;
constexpr double MaxStepDownCm = 90.0;

double Horizontal(const FVector& From, const FVector& To)
{
    return std::hypot(To.X - From.X, To.Y - From.Y);
}

float YawTowards(const FVector& From, const FVector& To, float Fallback)
{
    const double DX = To.X - From.X;
    const double DY = To.Y - From.Y;
    // Within a thousandth of a centimetre there is no usable direction, so the present yaw is
    // kept.
    if (DX * DX + DY * DY < 1e-6)
    {
        return Fallback;
    }
    return float(FMath::RadiansToDegrees(std::atan2(DY, DX)));
}
} // namespace

// No upgrades give level 1 and four or more give level 5; a negative count is treated as none.
int32 LevelFromUpgrades(int32 UpgradeCount)
{
    return std::min(std::max(UpgradeCount, 0), 4) + 1;
}

FBotLevel LevelRow(int32 Level)
{
    return LevelTable[std::clamp(Level, 1, 5) - 1];
}

float ClampRadiusScale(float RadiusScale)
{
    return std::min(std::max(RadiusScale, 0.25f), 1.f);
}

// The scale is held to 0.25..1 first: with a radius of 15 m, 0.5 gives 750 cm and 0.1 gives 375
// cm.
float WorkRadiusCm(float RadiusScale, float RadiusM)
{
    return ClampRadiusScale(RadiusScale) * RadiusM * 100.f;
}

// The factor acts on the squared distance, so it is worth about 12 percent of distance: a hopper
// at 11 m scores 96.8 against 100 for a bin at 10 m.
double UnloadScore(double DistanceSquared, bool bSellHopper)
{
    // The hopper pays for what it takes: worth a little detour over a bin.
    return bSellHopper ? DistanceSquared * 0.8 : DistanceSquared;
}

int32 StepFilterIndex(int32 Current, int32 Count, bool bNext)
{
    const int32 N = std::max(Count, 1);
    const int32 Raw = bNext ? Current + 1 : Current + N - 1;
    // Wraps both ways: of 3 entries, back from 0 gives 2 and on from 2 gives 0. The second modulo
    // brings a negative index into range.
    return ((Raw % N) + N) % N;
}

int32 RouteSampleCount(double HorizontalCm)
{
    // A sample at least every 50 cm, so 120 cm needs 3. The minimum of 1 keeps CheckGroundRoute
    // from dividing by zero.
    return std::max(1, int32(std::ceil(HorizontalCm / 50.0)));
}

bool CheckGroundRoute(const FVector& Start, const FVector& Goal, const FGroundProbe& Probe, FString* OutReason)
{
    const int32 Samples = RouteSampleCount(Horizontal(Start, Goal));
    double Z = Start.Z;
    for (int32 I = 1; I <= Samples; ++I)
    {
        const double T = double(I) / double(Samples);
        const double X = Start.X + (Goal.X - Start.X) * T;
        const double Y = Start.Y + (Goal.Y - Start.Y) * T;
        const TOptional<double> Ground = Probe(X, Y, Z + 120.0, Z - 400.0);
        const char* Reason = !Ground                         ? "no ground (drop-off)"
                             : *Ground > Z + MaxStepUpCm     ? "step too high"
                             : *Ground < Z - MaxStepDownCm   ? "drop too steep"
                                                             : nullptr;
        if (Reason)
        {
            if (OutReason)
            {
                *OutReason = Reason;
            }
            return false;
        }
        // Each sample is judged against the ground before it, so a long slope passes as long as no
        // single step is too large. Goal's own height is not compared.
        Z = *Ground;
    }
    return true;
}

float TurnYaw(float FromYaw, float TargetYaw, float DegreesPerSecond, float DeltaSeconds)
{
    const float Delta = FMath::FindDeltaAngleDegrees(FromYaw, TargetYaw);
    const float MaxTurn = DegreesPerSecond * DeltaSeconds;
    // Turns the shorter way: from 350 to 10 degrees at 220 a second, a 0.05 s frame adds 11 and
    // gives 1. DeltaSeconds must not be negative, or the clamp bounds cross.
    return FMath::UnwindDegrees(FromYaw + std::clamp(Delta, -MaxTurn, MaxTurn));
}

FGroundStep GroundStep(const FVector& From, float YawDegrees, const FVector& Target, float SpeedCmPerSec, float DeltaSeconds,
                       float ArrivalCm, const FGroundProbe& Probe)
{
    FGroundStep Step;
    Step.Location = From;
    Step.YawDegrees = YawDegrees;
    const double Distance = Horizontal(From, Target);
    if (Distance <= ArrivalCm)
    {
        Step.bArrived = true;
        return Step;
    }
    Step.YawDegrees = TurnYaw(YawDegrees, YawTowards(From, Target, YawDegrees), 220.f, DeltaSeconds);
    // Capped at the distance left, so a long frame cannot overshoot the target.
    const double Stride = std::min(double(DeltaSeconds) * SpeedCmPerSec, Distance);
    const double X = From.X + (Target.X - From.X) / Distance * Stride;
    const double Y = From.Y + (Target.Y - From.Y) / Distance * Stride;
    const double H = From.Z;
    const TOptional<double> Ground = Probe(X, Y, H + 80.0, H - 300.0);
    // Without ground only the turn is kept; unlike too large a step, this does not set bBlocked.
    if (!Ground)
    {
        return Step;
    }
    if (*Ground > H + MaxStepUpCm || *Ground < H - MaxStepDownCm)
    {
        Step.bBlocked = true;
        return Step;
    }
    Step.bMoved = true;
    Step.Location = FVector(X, Y, *Ground);
    return Step;
}

FDroneValues DroneValues(float RadiusScale, float CapacityMod, float SpeedMod, float ReachMod, float RadiusMod)
{
    FDroneValues Values;
    Values.CapacityLitres = 60.f * CapacityMod;
    Values.SpeedCmPerSec = 520.f * SpeedMod;
    Values.UnloadReachCm = 4500.f * ReachMod;
    // RadiusMod applies after the clamp, so it can take the radius beyond 2500 cm.
    Values.WorkRadiusCm = ClampRadiusScale(RadiusScale) * 2500.f * RadiusMod;
    return Values;
}

TArray<FVector> FlightLegs(const FVector& Start, const FVector& Goal, float CruiseCm)
{
    // Cruise height is counted from the higher end: from Z 0 to Z 300 with 500 of cruise, the legs
    // run through 60, 800, 800 and 380.
    const double Cruise = std::max(Start.Z, Goal.Z) + CruiseCm;
    return {FVector(Start.X, Start.Y, Start.Z + 60.0), FVector(Start.X, Start.Y, Cruise), FVector(Goal.X, Goal.Y, Cruise),
            FVector(Goal.X, Goal.Y, Goal.Z + 80.0)};
}

FFlightStep FlightStep(const FVector& From, float YawDegrees, const FVector& Target, double HomeZ, float CruiseCm, float SpeedCmPerSec,
                       float DeltaSeconds, float ArrivalCm)
{
    FFlightStep Step;
    Step.Location = From;
    Step.YawDegrees = YawDegrees;
    const double Distance = Horizontal(From, Target);
    const double Climb = double(DeltaSeconds) * SpeedCmPerSec * 0.8;
    if (Distance > ArrivalCm)
    {
        const double Cruise = std::max(HomeZ, Target.Z) + CruiseCm;
        // Below cruise height the drone only climbs, unless it is within 200 cm of the arrival
        // ring, where climbing first is not worth it.
        if (From.Z >= Cruise - 30.0 || Distance <= ArrivalCm + 200.0)
        {
            const double Stride = std::min(double(DeltaSeconds) * SpeedCmPerSec, Distance);
            Step.Location.X += (Target.X - From.X) / Distance * Stride;
            Step.Location.Y += (Target.Y - From.Y) / Distance * Stride;
            Step.YawDegrees = TurnYaw(YawDegrees, YawTowards(From, Target, YawDegrees), 180.f, DeltaSeconds);
        }
        else
        {
            Step.Location.Z = std::min(From.Z + Climb, Cruise);
        }
        return Step;
    }
    const double Landing = Target.Z + 90.0;
    // Over the target it sinks towards 90 cm above it, and arrives once within 10 cm of that
    // height or below it.
    if (From.Z > Landing + 10.0)
    {
        Step.Location.Z = std::max(From.Z - Climb, Landing);
        return Step;
    }
    Step.bArrived = true;
    return Step;
}

TArray<FVector> MiningCells(const FVector& BoxMin, const FVector& BoxMax, float StepCm)
{
    TArray<FVector> Cells;
    // A zero step would never end the loops below; the negated test also catches NaN.
    if (!(StepCm > 0.f))
    {
        return Cells;
    }
    // Single-precision counters, as the box's figures are given: the cells land on whole
    // centimetres for the default box.
    for (float Z = float(BoxMax.Z); Z >= float(BoxMin.Z); Z -= StepCm)
    {
        for (float X = float(BoxMin.X); X <= float(BoxMax.X); X += StepCm)
        {
            for (float Y = float(BoxMin.Y); Y <= float(BoxMax.Y); Y += StepCm)
            {
                Cells.push_back(FVector(X, Y, Z));
            }
        }
    }
    return Cells;
}
} // namespace ZorvBotRules
