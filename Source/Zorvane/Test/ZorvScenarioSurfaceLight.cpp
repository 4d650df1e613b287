// "ground", "sun" and "daynight": the surface and its light on a fresh site. "ground" stands the
// worker on three meadow spots and photographs the ground; "sun" photographs the camp at four
// moments of the shift; both judge what their pictures show. "daynight" holds the sun at eight
// hours and watches it steady, follows the shift clock to Duruda's last call, skips the night
// after the whistle and dawns at 07:00.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Test/ZorvShotRegion.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FGroundView
{
    const char* Name;
    FVector2D Stand;
    FVector LookOverFeet; ///< Z relative to the feet
};

const FGroundView GroundViews[] = {
    {"meadow_low", {-2600.0, 2200.0}, {-1600.0, 2600.0, -60.0}},
    {"meadow_feet", {-1800.0, -600.0}, {-1500.0, -500.0, -150.0}},
    {"meadow_wide", {1500.0, 2500.0}, {-500.0, 0.0, -100.0}},
};

struct FSunMoment
{
    float Fraction;
    const char* Name;
};

const FSunMoment SunMoments[] = {{0.03f, "0700"}, {0.45f, "1225"}, {0.9f, "1750"}, {0.99f, "1855"}};

const float DayNightHours[] = {7.0f, 10.0f, 13.0f, 16.5f, 18.6f, 19.3f, 22.0f, 29.8f};


AZorvDayNight* FindDayNight(UWorld* World)
{
    for (TActorIterator<AZorvDayNight> It(World); It; ++It)
    {
        return *It;
    }
    return nullptr;
}

/// The elevation of the sun the frame is drawn with, degrees: minus the pitch of the direction
/// the light travels.
TOptional<float> DrawnSunElevation()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport || !Viewport->GetScene().bSunEnabled)
    {
        return {};
    }
    const FRenderVec3& D = Viewport->GetScene().Sun.Direction;
    const double Len = std::sqrt(double(D.X) * D.X + double(D.Y) * D.Y + double(D.Z) * D.Z);
    if (Len <= 1e-6)
    {
        return {};
    }
    const double PitchDeg = std::asin(std::clamp(double(D.Z) / Len, -1.0, 1.0)) * 180.0 / 3.14159265358979;
    return float(-PitchDeg);
}

float GWorstDrift = 0.f;

// The parts of a surface picture the interface leaves free at every size: a strip of sky over
// the treeline right of the work order, the view just below it, and the ground ahead of the
// feet between the hands.
FZorvShotRegion SkyStrip(const FImage& Shot) { return FZorvShotRegion::Measure(Shot, 0.63f, 0.f, 0.79f, 0.12f); }
FZorvShotRegion BelowSkyStrip(const FImage& Shot) { return FZorvShotRegion::Measure(Shot, 0.63f, 0.12f, 0.79f, 0.3f); }
FZorvShotRegion AheadOfFeet(const FImage& Shot) { return FZorvShotRegion::Measure(Shot, 0.4f, 0.72f, 0.6f, 0.92f); }

// What each meadow view shows: grass ahead of the feet in all three; across the meadow low, sky
// over the treeline and trees below it; down at the feet, ground to the top of the view; wide,
// open sky above the horizon.
void JudgeGroundView(AZorvAutoTest& Runner, int32 View, const FImage& Shot)
{
    const FZorvShotRegion Sky = SkyStrip(Shot);
    const FZorvShotRegion Below = BelowSkyStrip(Shot);
    const FZorvShotRegion Feet = AheadOfFeet(Shot);
    const char* Name = GroundViews[View].Name;
    UE_LOG(LogZorvane, Display, "AUTOTEST ground %s: sky strip %s; below it %s; ahead of the feet %s", Name, Sky.Describe().c_str(), Below.Describe().c_str(),
           Feet.Describe().c_str());
    Runner.Check(Feet.GreenShare >= 0.6f, Str::Printf("%s: grass ahead of the feet (%.2f of it green)", Name, Feet.GreenShare));
    if (View == 0)
    {
        Runner.Check(Sky.SkyShare >= 0.15f && Below.GreenShare >= 0.6f,
                     Str::Printf("%s: the horizon in view, sky over the treeline (%.2f) and green below it (%.2f)", Name, Sky.SkyShare, Below.GreenShare));
    }
    else if (View == 1)
    {
        Runner.Check(Sky.SkyShare <= 0.05f && Sky.GreenShare >= 0.6f,
                     Str::Printf("%s: ground to the top of the view, no sky (%.2f sky, %.2f green)", Name, Sky.SkyShare, Sky.GreenShare));
    }
    else
    {
        Runner.Check(Sky.SkyShare >= 0.7f, Str::Printf("%s: open sky above the horizon (%.2f of the strip)", Name, Sky.SkyShare));
    }
}

// The camp's ground ahead of the feet at each of the four moments, as the pictures came back.
FZorvShotRegion GSunGround[4];

// The light over the camp follows the shift: the noon sun lights it brighter than the early
// morning one under a blue sky, and the evening dims it towards the whistle.
void JudgeSunMoment(AZorvAutoTest& Runner, int32 Moment, const FImage& Shot)
{
    GSunGround[Moment] = AheadOfFeet(Shot);
    const FZorvShotRegion Sky = SkyStrip(Shot);
    UE_LOG(LogZorvane, Display, "AUTOTEST sun %s: ground %s; sky strip %s", SunMoments[Moment].Name, GSunGround[Moment].Describe().c_str(),
           Sky.Describe().c_str());
    if (Moment == 1)
    {
        Runner.Check(Sky.SkyShare >= 0.5f, Str::Printf("1225: a blue sky over the camp at noon (%.2f of the strip)", Sky.SkyShare));
    }
    if (Moment != 3)
    {
        return;
    }
    const float Morning = GSunGround[0].Luma(), Noon = GSunGround[1].Luma(), Evening = GSunGround[2].Luma(), Whistle = GSunGround[3].Luma();
    Runner.Check(Noon > 1.3f * Morning, Str::Printf("the noon sun lights the camp brighter than the 07:00 one (%.0f against %.0f)", Noon, Morning));
    Runner.Check(Evening < Noon && Whistle < 0.85f * Evening,
                 Str::Printf("the light fades towards the whistle (%.0f at noon, %.0f at 17:50, %.0f at 18:55)", Noon, Evening, Whistle));
}
} // namespace

namespace ZorvScenarios
{
void Ground(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    if (Runner.Step == 0)
    {
        if (Runner.After(5.0f) && C.IsTerrainReady())
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= 3)
    {
        const FGroundView& View = GroundViews[Runner.Step - 1];
        if (C.bFirstTickOfStep)
        {
            const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, View.Stand.X, View.Stand.Y);
            ZorvAutoTest::PlacePawn(Pawn, Ground + FVector(0.0, 0.0, 95.0));
        }
        const double Feet = Pawn->GetActorLocation().Z - 95.0;
        AZorvAutoTest::LookAt(Pawn, FVector(View.LookOverFeet.X, View.LookOverFeet.Y, Feet + View.LookOverFeet.Z));
        if (Runner.AtTime(2.0f))
        {
            const int32 Index = Runner.Step - 1;
            Runner.JudgeShot(View.Name, [Index](AZorvAutoTest& R, const FImage& Shot) { JudgeGroundView(R, Index, Shot); });
        }
        if (Runner.After(2.4f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 4 && C.bFirstTickOfStep)
    {
        Runner.Finish();
    }
}

void Sun(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    if (Runner.Step == 0)
    {
        if (Runner.After(4.0f) && C.IsTerrainReady() && C.GameState)
        {
            if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
            {
                Move->GravityScale = 0.f;
            }
            ZorvAutoTest::PlacePawn(Pawn, FVector(-4200.0, -1500.0, 420.0));
            AZorvAutoTest::LookAt(Pawn, FVector(-6000.0, 800.0, 200.0));
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= 4)
    {
        const FSunMoment& Moment = SunMoments[Runner.Step - 1];
        if (C.bFirstTickOfStep && C.GameState)
        {
            C.GameState->ShiftSecondsRemaining = (1.f - Moment.Fraction) * C.GameState->ShiftLengthSeconds;
        }
        if (Runner.AtTime(3.0f))
        {
            const int32 Index = Runner.Step - 1;
            Runner.JudgeShot(Moment.Name, [Index](AZorvAutoTest& R, const FImage& Shot) { JudgeSunMoment(R, Index, Shot); });
        }
        if (Runner.After(3.5f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 5 && C.bFirstTickOfStep)
    {
        Runner.Finish();
    }
}

void DayNight(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    AZorvDayNight* Light = FindDayNight(C.World);
    if (Runner.Step == 0)
    {
        if (!Runner.After(5.0f) || !C.IsTerrainReady())
        {
            return;
        }
        Runner.Check(Light != nullptr, "the surface day/night is running");
        if (!Light)
        {
            Runner.Finish();
            return;
        }
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, -1500.0, 1100.0);
        ZorvAutoTest::PlacePawn(Pawn, Ground + FVector(0.0, 0.0, 260.0));
        if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
        {
            Move->GravityScale = 0.f;
        }
        Pawn->Inventory->SetActiveSlot(3);
        ZorvAutoTest::ShowViewModelAndHud(Pawn, C.Controller, false);
        AZorvAutoTest::LookAt(Pawn, Ground + FVector(-2200.0, -1500.0, 450.0));
        Runner.NextStep();
        return;
    }
    if (!Light)
    {
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= 8)
    {
        const float Hour = DayNightHours[Runner.Step - 1];
        if (C.bFirstTickOfStep)
        {
            Light->FixedHour = Hour;
            GWorstDrift = 0.f;
        }
        const float E = ZorvDayNight::ElevationAt(Hour);
        if (Runner.After(0.5f) && E > 2.f)
        {
            if (const TOptional<float> Drawn = DrawnSunElevation())
            {
                GWorstDrift = std::max(GWorstDrift, std::fabs(*Drawn - E));
            }
            else
            {
                // No drawn sun at all is no steady sun.
                GWorstDrift = std::max(GWorstDrift, 180.f);
            }
        }
        if (Runner.After(1.6f))
        {
            if (E > 2.f)
            {
                Runner.Check(GWorstDrift < 2.0f, Str::Printf("the sun holds steady at %.1f h (elevation %.1f deg, worst drift %.1f deg)", Hour, E, GWorstDrift));
            }
            Runner.Shot(ZorvAutoTest::DayNightShotName(Runner.Step, Hour));
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 9)
    {
        if (C.bFirstTickOfStep)
        {
            Light->FixedHour = -1.f;
            if (C.GameState)
            {
                C.GameState->ShiftSecondsRemaining = C.GameState->ShiftLengthSeconds / 24.f + 0.5f;
            }
        }
        if (Runner.After(2.0f))
        {
            const TArray<FZorvRadioLogEntry>* Log = C.GameState ? &C.GameState->RadioLog : nullptr;
            const FZorvRadioLogEntry* Last = Log && !Log->empty() ? &Log->back() : nullptr;
            const float Hour = Light->CurrentHour;
            if (C.Controller)
            {
                C.Controller->ConsoleCommand("ZorvEndShift");
            }
            const FString Said = Last ? Last->Message.substr(0, 60) : FString("-");
            const bool bDuruda = Last && Str::Contains(Last->Speaker, "Duruda", ESearchCase::IgnoreCase);
            Runner.Check(C.GameState && C.GameState->bLastCallFired && bDuruda, Str::Printf("Duruda's last call went out before the whistle (\"%s\")", Said.c_str()));
            Runner.Check(Hour > 18.3f && Hour < 19.0f, Str::Printf("the sun follows the shift clock (%.2f h at last call)", Hour));
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 10)
    {
        if (Runner.AtTime(3.5f))
        {
            const float Hour = Light->CurrentHour;
            Runner.Check(Hour > 21.f && Hour < 29.f, Str::Printf("after the whistle the night skips by (%.1f h, 3.5 s in)", Hour));
            Runner.Shot("10_night_skip");
        }
        if (Runner.After(9.0f))
        {
            const int32 Day = C.GameState ? C.GameState->Day : 0;
            const float Hour = Light->CurrentHour;
            Runner.Check(Hour > 6.9f && Hour < 7.5f && Day >= 2, Str::Printf("dawn of day %d: back to 07:00 (%.2f h)", Day, Hour));
            Runner.Shot("11_next_morning");
            Runner.Finish();
        }
    }
}
} // namespace ZorvScenarios
