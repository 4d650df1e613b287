// "digdown": sinks a shaft straight down with the starter shovel by holding the button and
// looking a little around the feet, then checks the depth reached, that the crew's depth follows
// the worker's feet, that the shaft is open down its axis with vertical walls (no cone), and
// that digging the shaft wall sideways cuts a level recess: the start of a tunnel.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
// Kept for the whole run.
FVector2D GOrigin(0, 0);
// Height of the ground under the probe before any digging. Step 2 measures its sample depths down
// from it, and step 4 uses it to put the worker back at surface level.
double GGroundZ = 0.0;
// Where the worker stood once settled in step 1. Its X and Y are the shaft's axis for the aim, the
// ring, the samples and the drift, so it must not change while the shaft is dug.
FVector GStart = FVector::ZeroVector;
double GStartFeetZ = 0.0;
// The excavated volume is a running total, so what this shaft yielded is the difference from this
// baseline.
double GStartExcavatedM3 = 0.0;

// The aim circles at 34 cm, so a ring at 100 cm lies 66 cm outside it. Ground there stays solid if
// the walls go straight down and opens if the hole widens like a cone.
constexpr double RingRadiusCm = 100.0;

// K counts eighths of a turn, so K = 2 gives the point 100 cm from the axis along +Y.
FVector RingPoint(int32 K, double Z)
{
    return FVector(GStart.X + RingRadiusCm * std::cos(K * UE_DOUBLE_PI / 4.0), GStart.Y + RingRadiusCm * std::sin(K * UE_DOUBLE_PI / 4.0), Z);
}

// Returns 0 to 8. Step 2 counts a depth as walled only at the full 8, so a gap on one side is
// enough to lose it.
int32 SolidRingPoints(const AZorvTerrainActor& Terrain, double Z)
{
    int32 Solid = 0;
    for (int32 K = 0; K < 8; ++K)
    {
        Solid += Terrain.IsSolidAt(RingPoint(K, Z)) ? 1 : 0;
    }
    return Solid;
}

void EmptySack(AZorvCharacter& Character) { Character.Sack.clear(); }

// Where the worker looks while sinking: the centre, then six points on a 34 cm circle, one
// every 0.6 s, the circle turning half a radian on each pass.
FVector SinkAimPoint(float StepTime, double FeetZ)
{
    // At 5.0 s, N is 8, so K is 1 on the second pass (N / 7 = 1). The angle is 0 + 0.5 rad and the
    // aim lies about 29.8 cm along X and 16.3 cm along Y from the axis.
    const int32 N = int32(std::floor(StepTime / 0.6f));
    const int32 K = N % 7;
    // The height hangs on the feet as they are this tick, so the aim goes down with the worker
    // instead of staying at the surface.
    FVector Aim(GStart.X, GStart.Y, FeetZ - 15.0);
    if (K >= 1)
    {
        const double Angle = (K - 1) * UE_DOUBLE_PI / 3.0 + (N / 7) * 0.5;
        Aim.X += 34.0 * std::cos(Angle);
        Aim.Y += 34.0 * std::sin(Angle);
    }
    return Aim;
}

// Cubic metres become litres: 0.35 above the baseline is 350 L. Without a game state the result is
// 0.
double DugLitres(const AZorvGameState* GameState)
{
    return GameState ? (double(GameState->TotalExcavatedM3) - GStartExcavatedM3) * 1000.0 : 0.0;
}
} // namespace

namespace ZorvScenarios
{
void DigDown(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    UCharacterMovementComponent* Movement = Character.GetCharacterMovement();
    const auto Teleport = [&](const FVector& To) {
        // The speed is cleared first so that a fall in progress does not carry on at the new
        // place.
        if (Movement)
        {
            Movement->Velocity = FVector::ZeroVector;
        }
        Character.SetActorLocation(To, false, nullptr, ETeleportType::TeleportPhysics);
    };
    switch (Runner.Step)
    {
    case 0:
        // Both conditions must hold, so a terrain that is slow to load delays this step instead of
        // failing it.
        if (Runner.PastTime(4.0f) && C.IsTerrainReady())
        {
            // The site's origin is where the shaft goes; the site map keeps it at the world origin.
            GOrigin = FVector2D(0, 0);
            const FVector Top(GOrigin.X, GOrigin.Y, 3000.0);
            const FVector Bottom(GOrigin.X, GOrigin.Y, -3000.0);
            const TOptional<FVector> Hit = ZorvAutoTest::ProbeGround(C.World, "DigdownGround", ZorvAutoTest::EZorvProbeQuery::StaticChannel,
                                                                     ZorvAutoTest::EZorvProbeIgnore::Pawn, Top, Bottom, &Character);
            // An empty hit's impact point is the world origin.
            const FVector Impact = Hit ? *Hit : FVector::ZeroVector;
            GGroundZ = Impact.Z;
            // The actor's location is above its feet, so it is placed 95 cm over the ground and
            // not on it. Step 1 then waits a second before reading where the worker came to rest.
            Teleport(Impact + FVector(0, 0, 95));
            if (Character.Inventory)
            {
                Character.Inventory->SetActiveSlot(0);
            }
            Runner.NextStep();
        }
        break;
    case 1:
        if (Runner.PastTime(1.0f))
        {
            GStart = Character.GetActorLocation();
            GStartFeetZ = ZorvDepth::GetFeetZ(&Character);
            // The button goes down here and stays down across the change of step. Step 2 releases
            // it.
            Character.OnPrimaryStarted();
            Runner.NextStep();
        }
        break;
    case 2:
    {
        if (C.bFirstTickOfStep)
        {
            GStartExcavatedM3 = C.GameState ? C.GameState->TotalExcavatedM3 : 0.0;
        }
        const double FeetZ = ZorvDepth::GetFeetZ(&Character);
        AZorvAutoTest::LookAt(&Character, SinkAimPoint(Runner.StepTime, FeetZ));
        if (Runner.AtTime(8.0f))
        {
            Runner.Shot("00_sinking");
        }
        // Logged while the button is still held. The figure for a swing divides by a fixed 50 and
        // not by a count of swings: 400 L is reported as 8 L.
        if (Runner.AtTime(29.5f))
        {
            const double Litres = DugLitres(C.GameState);
            UE_LOG(LogZorvane, Display, "AUTOTEST digdown dug %.0f L in 30 s (about %.0f L a swing)", Litres, Litres / 50.0);
        }
        if (Runner.AtTime(30.0f))
        {
            Character.OnPrimaryCompleted();
        }
        if (Runner.PastTime(31.0f))
        {
            Character.OnPrimaryCompleted();
            EmptySack(Character);
            const double Depth = GStartFeetZ - FeetZ;
            // Without ready terrain every sample below counts as neither open nor walled, so the
            // shaft checks fail rather than pass on no data.
            const AZorvTerrainActor* Terrain = C.IsTerrainReady() ? C.Terrain : nullptr;
            FString Column;
            // One entry for each 10 cm, from just above the surface to just under the feet. "
            // 120:.8" means that at height 120 the axis is open and all eight ring points are
            // solid.
            for (double Z = GGroundZ + 20.0; Z > FeetZ - 30.0; Z -= 10.0)
            {
                const bool bSolid = Terrain && Terrain->IsSolidAt(FVector(GStart.X, GStart.Y, Z));
                Column += Str::Printf(" %.0f:%c%d", Z, bSolid ? '#' : '.', Terrain ? SolidRingPoints(*Terrain, Z) : 0);
            }
            UE_LOG(LogZorvane, Display, "AUTOTEST digdown surface %.0f startfeet %.0f feet %.0f axis(%s) column:%s", GGroundZ, GStartFeetZ, FeetZ,
                   FVector(GStart.X, GStart.Y, 0).ToString().c_str(), Column.c_str());
            int32 Depths = 0;
            int32 Open = 0;
            int32 Walled = 0;
            // Samples stop 30 cm short of the feet to stay off the shaft's floor. A depth of 150
            // cm gives 40, 65, 90 and 115. The checks want at least three samples, so they need
            // more than 120 cm, although the depth check passes above 60.
            for (double D = 40.0; D < Depth - 30.0; D += 25.0)
            {
                ++Depths;
                const double Z = GGroundZ - D;
                Open += Terrain && !Terrain->IsSolidAt(FVector(GStart.X, GStart.Y, Z)) ? 1 : 0;
                Walled += Terrain && SolidRingPoints(*Terrain, Z) == 8 ? 1 : 0;
            }
            // Heights grow upwards, so feet below the site's zero give a positive depth: zero at
            // 100 cm and feet at -50 cm make 1.5 m.
            const double FeetBelowZeroM = C.GameState ? (double(C.GameState->GetSiteZeroZ()) - FeetZ) * 0.01 : 0.0;
            const double CrewDepthM = C.GameState ? C.GameState->DeepestM : -1.0;
            const int32 Mode = Movement ? int32(Movement->MovementMode) : 0;
            // The movement keeps no floor record of its own: standing on ground is a walkable floor.
            const char* Floor = Movement && Movement->IsMovingOnGround() ? "walkable" : "none";
            const double Vz = Movement ? Movement->Velocity.Z : 0.0;
            const FVector Here = Character.GetActorLocation();
            const double Drift = FVector2D(Here.X - GStart.X, Here.Y - GStart.Y).Size();
            Runner.Check(Depth > 60.0, Str::Printf("dug down %.2f m in 30 s with the starter shovel, a shovelful at a time", Depth / 100.0));
            // Feet above the site's zero count as depth 0, and the crew's figure may differ from
            // the feet by up to 0.3 m.
            Runner.Check(C.GameState && std::abs(CrewDepthM - std::max(0.0, FeetBelowZeroM)) <= 0.3,
                         Str::Printf("standing in the %.2f m hole you dug: the crew's depth is %.2f m (your feet %.2f m below 0 m; movement mode %d, "
                                     "floor %s, vz %.0f)",
                                     Depth / 100.0, CrewDepthM, FeetBelowZeroM, Mode, Floor, Vz));
            Runner.Check(Depths >= 3 && Open == Depths, Str::Printf("shaft is open down its axis (%d/%d depths)", Open, Depths));
            // One broken ring is tolerated, so 4 walled depths out of 5 still pass. The axis check
            // above tolerates none.
            Runner.Check(Depths >= 3 && Depths - Walled <= 1,
                         Str::Printf("shaft walls are vertical: solid ground 1 m out at %d/%d depths (no cone; digger drifted %.0f cm)", Walled, Depths,
                                     Drift));
            Runner.NextStep();
        }
        break;
    }
    case 3:
        if (C.bFirstTickOfStep)
        {
            // Step 2 let go of the button, so the sideways dig needs a new press.
            Character.OnPrimaryStarted();
        }
        // The target moves with the worker and lies 3 m along +Y, which keeps the gaze nearly
        // level. The recess test at the end looks along the same axis.
        AZorvAutoTest::LookAt(&Character, Character.GetActorLocation() + FVector(0, 300, 10));
        // Emptied during the dig as well, so that the load does not build up over the six seconds.
        if (Character.GetSackLitres() > 150.f)
        {
            EmptySack(Character);
        }
        for (const int32 Index : {0, 2, 4})
        {
            if (Runner.AtTime(0.1f + float(Index)))
            {
                // The focus is refreshed first so that the logged distance and material belong to
                // the current aim.
                Character.UpdateFocus();
                UE_LOG(LogZorvane, Display, "AUTOTEST digdown tunnel t=%d dist=%.0f mat=%s sack=%.0f eye=%s", Index, Character.FocusDistance,
                       Character.FocusMaterialName.ToString().c_str(), Character.GetSackLitres(),
                       ZorvAutoTest::EyePoint(&Character).ToString().c_str());
            }
        }
        if (Runner.PastTime(6.0f))
        {
            Character.OnPrimaryCompleted();
            EmptySack(Character);
            const FVector Eye = ZorvAutoTest::EyePoint(&Character);
            // Tests a point 75 cm in front of the eye and 10 cm below it. Missing terrain counts
            // as no recess.
            const bool bRecess = C.Terrain && !C.Terrain->IsSolidAt(Eye + FVector(0, 75, -10));
            Runner.Check(bRecess, "digging the shaft wall cuts a level recess into it (tunnel start)");
            Runner.Shot("01_tunnel");
            Runner.NextStep();
        }
        break;
    case 4:
        if (C.bFirstTickOfStep)
        {
            // 140 cm along both axes is about 198 cm from the centre, outside the 100 cm ring. It
            // is also on the side away from the recess, which was cut towards +Y.
            Teleport(FVector(GStart.X - 140, GStart.Y - 140, GGroundZ + 95));
        }
        AZorvAutoTest::LookAt(&Character, FVector(GStart.X, GStart.Y, GGroundZ - 120));
        if (Runner.PastTime(1.5f))
        {
            Runner.Shot("02_shaft_from_rim");
            Runner.Finish();
        }
        break;
    default: break;
    }
}
} // namespace ZorvScenarios
