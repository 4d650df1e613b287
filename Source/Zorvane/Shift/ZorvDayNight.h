#pragma once
// AZorvDayNight: the day-night lighting actor that follows the shift clock. The game state
// spawns one, transient, on every machine with a view. It drives the sun of the frame the
// machine draws (the viewport's scene): from the replicated shift clock it works out the hour
// (07:00 at clock-in, 19:00 at the end of the shift, an eight-second sweep through the night
// once the end-of-shift summary arrives) and poses the sun for it; the sky's colours follow
// that sun (a glow at dusk, a dark night). Nothing is sent over the network. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Render/RenderScene.h"
#include "Engine/World/Actor.h"

/// How the sun stands at one hour.
struct FZorvSunPose
{
    FRotator Rotation;
    FLinearColor Color;
    float Intensity = 0.f;
    float ElevationDeg = 0.f;
};

namespace ZorvDayNight
{
/// The hour (7 to 31; past 24 is the next morning) from the shift clock: FixedHour when it is 0
/// or more; else the night sweep for SecondsSinceSummary in [0, 8); else the day's progress.
float HourFromClock(float FixedHour, float SecondsSinceSummary, float ShiftSecondsRemaining, float ShiftLengthSeconds);
/// The sun's elevation in degrees at hour Hour (any value; taken modulo 24).
float ElevationAt(float Hour);
/// The sun at Hour for a level sun that started at BaseYawDeg with full-daylight intensity
/// BaseIntensity and midday colour Daylight.
FZorvSunPose SunAt(float Hour, double BaseYawDeg, float BaseIntensity, const FLinearColor& Daylight);
/// Colours Sky (zenith, horizon, ground) as DaySky looks under the sun of Pose; the sky's
/// ambient intensity is left alone.
void ApplySky(FRenderSky& Sky, const FRenderSky& DaySky, const FZorvSunPose& Pose);
} // namespace ZorvDayNight

class AZorvDayNight : public AActor
{
    ZCLASS(AZorvDayNight, AActor, Zorvane)
public:
    AZorvDayNight();
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    /// Gives the view back the sun it had, so the next map starts from the same light.
    void EndPlay(EEndPlayReason Reason) override;

    /// Replaces the shift clock while 0 or more (self-tests pose the light with it).
    float FixedHour = -1.f;
    /// The hour of the last update, 7 to 31.
    float CurrentHour = 7.f;

    FRotator BaseRotation{-38.0, -35.0, 0.0};
    float BaseIntensity = 75000.f;
    FLinearColor DaylightColor{1.f, 0.92f, 0.78f, 1.f};

    /// Whether the view's sun was found (a world without a drawn view has none).
    bool HasSun() const { return bHasSun; }
    /// The pose of the last update.
    const FZorvSunPose& GetLastPose() const { return LastPose; }

private:
    /// Takes the view's sun as the one to drive, once a view exists; whether there is one.
    bool TryBindSun();
    bool bHasSun = false;
    FRenderSun SavedSun;
    FRenderSky SavedSky; ///< the view's sky as found: its full-daylight colours
    FZorvSunPose LastPose;
};
