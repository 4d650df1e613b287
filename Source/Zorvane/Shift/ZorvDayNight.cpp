/*
 * Turns the shift clock into an hour, the hour into a sun pose, and writes that pose with matching
 * sky colours into the active viewport's scene. The calculations are free functions without state;
 * the actor keeps the sun and sky it found when it bound to a view. Each pose is worked out from
 * those saved values, so binding has to come before the first write, and EndPlay puts them back.
 */
#include "Zorvane/Shift/ZorvDayNight.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <algorithm>
#include <cctype>
#include <cmath>

ZCLASS_IMPL(AZorvDayNight)

namespace
{
constexpr float NightFactor = 0.004f;
constexpr float SweepSeconds = 8.f;

// Works on the way the light travels, so a sun overhead has a negative pitch. A vector of almost
// no length has no direction and gets the same angles as the actor's default BaseRotation.
FRotator RotationFromDirection(const FRenderVec3& D)
{
    const double Len = std::sqrt(double(D.X) * D.X + double(D.Y) * D.Y + double(D.Z) * D.Z);
    if (Len <= 1e-6)
    {
        return FRotator(-38.0, -35.0, 0.0);
    }
    const double Pitch = std::asin(std::clamp(D.Z / Len, -1.0, 1.0)) * 180.0 / 3.14159265358979;
    const double Yaw = std::atan2(double(D.Y), double(D.X)) * 180.0 / 3.14159265358979;
    return FRotator(Pitch, Yaw, 0.0);
}

FRenderVec3 DirectionFromRotation(const FRotator& R)
{
    const FVector F = R.Vector();
    return {float(F.X), float(F.Y), float(F.Z)};
}

bool MapIsMenu(const FString& MapName)
{
    FString Lower = MapName;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Lower.find("l_menu") != FString::npos;
}
} // namespace

float ZorvDayNight::HourFromClock(float FixedHour, float S, float Remaining, float Length)
{
    if (FixedHour >= 0.f)
    {
        return FixedHour;
    }
    // Outside the sweep the hour runs from 7 to 19: 300 s left of 600 gives 7 + 12 * 0.5 = 13. The
    // summary time of -1000 that stands for "none yet" makes S large and lands here too.
    if (S < 0.f || S >= SweepSeconds || !std::isfinite(S))
    {
        const float Done = FMath::Clamp(1.f - Remaining / std::max(Length, 1.f), 0.f, 1.f);
        return 7.f + 12.f * Done;
    }
    // The sweep's halves meet at S = 4, where both give 25 (01:00); it starts at 19 and nears 31,
    // the next 07:00, as S nears 8.
    if (S < 4.f)
    {
        return 19.f + 6.f * std::pow(S / 4.f, 0.6f);
    }
    return 31.f - 6.f * std::pow(2.f * (1.f - S / SweepSeconds), 0.6f);
}

// The sine is zero at 5:00 and again near 19:42, with its 55 degree peak about 12:21. The second
// fmod brings negative hours into range: -1 becomes 23.
float ZorvDayNight::ElevationAt(float Hour)
{
    const float HH = std::fmod(std::fmod(Hour, 24.f) + 24.f, 24.f);
    return 55.f * std::sin((HH - 5.f) * 0.2137138f);
}

FZorvSunPose ZorvDayNight::SunAt(float Hour, double BaseYaw, float Base, const FLinearColor& Daylight)
{
    const float HH = std::fmod(std::fmod(Hour, 24.f) + 24.f, 24.f);
    FZorvSunPose Pose;
    const float E = ElevationAt(HH);
    Pose.ElevationDeg = E;
    if (E > -4.f)
    {
        // F goes from 0 at 6 degrees to 1 at 28. At 17 degrees it is 0.5, which gives 0.775 of
        // Base.
        const float F = FMath::Clamp((E - 6.f) / 22.f, 0.f, 1.f);
        Pose.Color = FLinearColor::LerpUsingHSV(FLinearColor(1.f, 0.62f, 0.36f, 1.f), Daylight, F);
        // The pitch stays at least 1.5 degrees downward, so a sun just under the horizon does not
        // light the ground from below. The yaw equals BaseYaw at 13:00.
        Pose.Rotation = FRotator(-std::max(E, 1.5f), (HH - 13.f) * 11.f + BaseYaw, 0.0);
        float K = 1.f;
        if (E < 4.f)
        {
            // A smoothstep over the 8 degrees from -4 to 4: K is 0.5 at the horizon and 0 at -4,
            // where the strength meets the moon's without a jump.
            const float L = E + 4.f;
            K = (0.046875f - L * 0.00390625f) * L * L;
        }
        Pose.Intensity = ((0.55f + 0.45f * F) * Base - NightFactor * Base) * K + NightFactor * Base;
    }
    else
    {
        // A moon from the other side of the sky.
        Pose.Rotation = FRotator(-35.0, BaseYaw + 160.0, 0.0);
        Pose.Color = FLinearColor(0.55f, 0.65f, 1.f, 1.f);
        Pose.Intensity = NightFactor * Base;
    }
    return Pose;
}

AZorvDayNight::AZorvDayNight()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
    PrimaryActorTick.bCanEverTick = true;
    SetActorTickInterval(0.1f);
}

void AZorvDayNight::BeginPlay()
{
    Super::BeginPlay();
    TryBindSun();
}

bool AZorvDayNight::TryBindSun()
{
    // The site's sun is the one of the frame this machine draws. A machine without a view keeps
    // looking on its ticks; a headless one never finds one and never lights anything.
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (bHasSun || !Viewport || !Viewport->GetScene().bSunEnabled)
    {
        return bHasSun;
    }
    const FRenderSun& Sun = Viewport->GetScene().Sun;
    bHasSun = true;
    // Copied before Tick writes to the scene; a later copy would take an already posed sun for
    // full daylight.
    SavedSun = Sun;
    SavedSky = Viewport->GetScene().Sky;
    BaseRotation = RotationFromDirection(Sun.Direction);
    BaseIntensity = Sun.Intensity;
    DaylightColor = FLinearColor(Sun.Color.R, Sun.Color.G, Sun.Color.B, 1.f);
    if (UWorld* World = GetWorld(); World && MapIsMenu(World->GetMapName()))
    {
        FixedHour = 15.5f;
    }
    return true;
}

void AZorvDayNight::EndPlay(EEndPlayReason Reason)
{
    if (FGameViewport* Viewport = FGameViewport::GetActive(); Viewport && bHasSun)
    {
        Viewport->GetScene().Sun = SavedSun;
        FRenderSky& Sky = Viewport->GetScene().Sky;
        Sky.ZenithColor = SavedSky.ZenithColor;
        Sky.HorizonColor = SavedSky.HorizonColor;
        Sky.GroundColor = SavedSky.GroundColor;
    }
    bHasSun = false;
    Super::EndPlay(Reason);
}

void AZorvDayNight::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!TryBindSun())
    {
        return;
    }
    FGameViewport* Viewport = FGameViewport::GetActive();
    // Still needed after a successful bind, since TryBindSun goes on answering true once the view
    // has gone.
    if (!World || !Viewport)
    {
        return;
    }
    const IZorvWorkingDay* Day = IZorvWorkingDay::Find(World);
    if (!Day)
    {
        return;
    }
    const float S = static_cast<float>(World->GetTimeSeconds() - Day->GetShiftSummaryAt());
    CurrentHour = ZorvDayNight::HourFromClock(FixedHour, S, Day->GetShiftSecondsLeft(), Day->GetShiftLength());
    LastPose = ZorvDayNight::SunAt(CurrentHour, BaseRotation.Yaw, BaseIntensity, DaylightColor);
    FRenderSun& Sun = Viewport->GetScene().Sun;
    Sun.Direction = DirectionFromRotation(LastPose.Rotation);
    Sun.Color = {LastPose.Color.R, LastPose.Color.G, LastPose.Color.B, 1.f};
    Sun.Intensity = LastPose.Intensity;
    ZorvDayNight::ApplySky(Viewport->GetScene().Sky, SavedSky, LastPose);
}

void ZorvDayNight::ApplySky(FRenderSky& Sky, const FRenderSky& DaySky, const FZorvSunPose& Pose)
{
    // The sky follows the sun it is lit by; its light's strength stays the underground air's.
    const FRenderSky Lit = DaySky.UnderSun(Pose.ElevationDeg, {Pose.Color.R, Pose.Color.G, Pose.Color.B, 1.f});
    Sky.ZenithColor = Lit.ZenithColor;
    Sky.HorizonColor = Lit.HorizonColor;
    Sky.GroundColor = Lit.GroundColor;
}
