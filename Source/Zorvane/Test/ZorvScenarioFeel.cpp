// "pt1feel" and "pt1pose": the step function both share, the feel scenario's spots, the camp
// view with the grass's wind and what it costs a frame, and the holes whose rims must not carry
// grass hanging over the drop; and the helpers the bucket and pose steps use as well.

#include "Zorvane/Test/ZorvAutoTestFeel.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/MovementComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvScenarioFeelSteps.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

// One state for the whole run. Step 0 fills in the spots and the later steps only make sense after
// it. The wind samples and the counter of the running shot series live here too, because the step
// functions keep nothing between ticks.
FZorvFeelTestState GZorvFeelTestState;

namespace
{
bool NameContains(const FString& Name, const char* Part) { return Str::Contains(Name, Part, ESearchCase::IgnoreCase); }

FString MeshName(const UStaticMeshComponent* Component)
{
    const UStaticMesh* Mesh = Component ? Component->GetStaticMesh() : nullptr;
    return Mesh ? Mesh->GetName() : FString();
}

// Picks out the tall plants, which are the ones expected to sway. The plants-only view and the
// wind check both rely on this same choice.
bool IsTuftOrFern(const FString& Name) { return NameContains(Name, "GrassTuft") || NameContains(Name, "Fern"); }

// A null actor gives an empty list, so callers can loop over the result without a test of their
// own.
TArray<UInstancedStaticMeshComponent*> InstancedMeshesOf(const AActor* Actor)
{
    TArray<UInstancedStaticMeshComponent*> Out;
    if (Actor)
    {
        Actor->GetComponents(Out);
    }
    return Out;
}

FVector ToLocal(const AActor* Terrain, const FVector& World) { return Terrain->GetActorTransform().InverseTransformPosition(World); }

// The pawn must not be null: PlacePawn tests it first, and the other callers pass the context's
// character.
void StopAndTeleport(AZorvCharacter* Pawn, const FVector& Location)
{
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
    Pawn->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
}

// --- Step 0: spots ---

void FindSpots(FZorvScenarioContext& C)
{
    FZorvFeelTestState& S = GZorvFeelTestState;
    // Everything from an earlier run is dropped before the search. A zero vector left in BiteSpot
    // or CellBorderSpot afterwards means that no place was found.
    S = FZorvFeelTestState();
    S.CampEye = C.Character->GetActorLocation();
    if (C.Controller)
    {
        S.CampEyeRotation = C.Controller->GetControlRotation();
    }
    S.CampHopper = ZorvAutoTest::FindSellHopper(C.World);

    const FVector Claim = ZorvAutoTestFeel::ClaimCentre(C.Terrain);
    // Tried in this order and the first flat one wins. All lie between 650 and about 708 cm from
    // the claim's centre.
    static const FVector2D Offsets[] = {{520.0, -480.0}, {560.0, 420.0}, {-300.0, -620.0}, {650.0, 0.0}, {0.0, 700.0}};
    for (const FVector2D& O : Offsets)
    {
        const FVector Candidate(Claim.X + O.X, Claim.Y + O.Y, 0.0);
        if (ZorvAutoTestFeel::IsFlatTurf(C.World, C.Terrain, Candidate))
        {
            S.BiteSpot = ZorvAutoTestFeel::GroundPoint(C.World, C.Terrain, Candidate.X, Candidate.Y);
            // A unit vector from the spot back towards the claim: the offset (650, 0) gives (-1,
            // 0, 0). Later steps subtract a multiple of it to stand on the outer side, looking
            // inwards.
            S.BiteDir = -FVector(O.X, O.Y, 0.0).GetSafeNormal(1e-8);
            break;
        }
    }
    // The hole and the cell-border hole are both derived from the bite, so without it the run ends
    // here.
    if (S.BiteSpot == FVector::ZeroVector)
    {
        C.Runner.Check(false, "flat turf for the bite");
        C.Runner.Finish();
        return;
    }
    const FVector Side = FeelSide();
    // 320 cm to the side puts the bite outside the 250 cm radius in which the grass around the
    // hole is counted.
    const FVector HoleAt = S.BiteSpot + Side * 320.0;
    S.HoleSpot = ZorvAutoTestFeel::GroundPoint(C.World, C.Terrain, HoleAt.X, HoleAt.Y);

    // A hole just inside a grass cell's low x edge: the cells are 16 m squares of the terrain.
    const FVector Probe = S.HoleSpot + Side * 500.0;
    const FVector L = ToLocal(C.Terrain, FVector(Probe.X, Probe.Y, S.HoleSpot.Z));
    // Rounds to the nearest multiple of 1600 and steps 45 cm to its low side. A local X of 2100
    // rounds to 1600 and gives 1555.
    const double X0 = std::floor(L.X / 1600.0 + 0.5) * 1600.0 - 45.0;
    // Slides along the border, nearest first, until a place is flat and far enough from the claim
    // and the two other digs. If none fits, the spot stays zero and step 5 skips itself.
    for (const double Dy : {0.0, 250.0, -250.0, 500.0, -500.0})
    {
        const FVector W = ZorvDepth::TerrainToWorld(C.Terrain, FVector(X0, L.Y + Dy, L.Z));
        if (ZorvAutoTestFeel::IsFlatTurf(C.World, C.Terrain, W) && FVector::Dist2D(W, Claim) > 400.0 && FVector::Dist2D(W, S.HoleSpot) > 300.0 &&
            FVector::Dist2D(W, S.BiteSpot) > 300.0)
        {
            S.CellBorderSpot = ZorvAutoTestFeel::GroundPoint(C.World, C.Terrain, W.X, W.Y);
            break;
        }
    }
    FeelLog(Str::Printf("AUTOTEST feel: bite at %s, hole at %s, cell-border hole at %s, camp eye %s", S.BiteSpot.ToString().c_str(),
                        S.HoleSpot.ToString().c_str(), S.CellBorderSpot.ToString().c_str(), S.CampEye.ToString().c_str()));
    C.Runner.NextStep();
}

// --- Step 1: the camp view and the wind ---

int32 WindPhaseAt(float T)
{
    // 0 is wind on, 1 is wind off and -1 is not measured. The wind switches at 6.5, 12 and 17.5 s
    // and a window opens one second after each switch, so the changeover is left out. The two
    // states alternate, with two windows of 4 s each, so a slow drift in frame time weighs on
    // both. The times must move together with those in CampViewAndWind.
    if ((T > 2.f && T < 6.f) || (T > 13.f && T < 17.f))
    {
        return 0;
    }
    if ((T > 7.5f && T < 11.5f) || (T > 18.5f && T < 22.5f))
    {
        return 1;
    }
    return -1;
}

// A frame's length is the time since the previous call, so this has to run every tick, also
// outside the windows. Otherwise the first frame of a window would include the whole gap before
// it.
void SampleWind(int32 Phase)
{
    FZorvFeelTestState& S = GZorvFeelTestState;
    const double Now = FPlatformTime::Seconds();
    // A negative last time means there is no earlier sample. The length is then 0, and the test
    // below drops it.
    const double FrameMs = S.LastWindSampleAt >= 0.0 ? (Now - S.LastWindSampleAt) * 1000.0 : 0.0;
    S.LastWindSampleAt = Now;
    if (Phase < 0 || FrameMs <= 0.0)
    {
        return;
    }
    // The renderer keeps no GPU timer, and the game thread also draws the frame: the GPU share
    // reads 0 and the game thread's is the whole frame.
    const double GpuMs = 0.0;
    const double GameMs = FrameMs;
    // The second index is 0 for the whole frame, 1 for the GPU and 2 for the game thread. LogWind
    // reads the sums in the same order.
    S.WindSumsMs[Phase][0] += FrameMs;
    S.WindSumsMs[Phase][1] += GpuMs;
    S.WindSumsMs[Phase][2] += GameMs;
    S.WindWorstMs[Phase] = std::max(S.WindWorstMs[Phase], FrameMs);
    S.WindFrames[Phase] += 1;
    S.WindFrameMs[Phase].push_back(float(FrameMs));
    S.WindGpuMs[Phase].push_back(float(GpuMs));
}

void LogWind(int32 Phase, const char* Label)
{
    const FZorvFeelTestState& S = GZorvFeelTestState;
    // At least 1, so a phase that caught no frames prints means of 0 instead of dividing by zero.
    const double N = std::max(S.WindFrames[Phase], 1);
    FeelLog(Str::Printf("AUTOTEST feel: camp view, grass/plant wind %s: frame median %.2f ms (mean %.2f, worst %.1f), GPU median %.2f ms (mean %.2f), "
                        "game thread %.2f ms over %d frames",
                        Label, ZorvAutoTestFeel::Median(S.WindFrameMs[Phase]), S.WindSumsMs[Phase][0] / N, S.WindWorstMs[Phase],
                        ZorvAutoTestFeel::Median(S.WindGpuMs[Phase]), S.WindSumsMs[Phase][1] / N, S.WindSumsMs[Phase][2] / N, S.WindFrames[Phase]));
}

// Judges by the name of the material in slot 0, not by movement. Patches without instances are
// left out, and finding no tall plants at all fails the check, so an empty field cannot pass.
void CheckPlantWind(FZorvScenarioContext& C)
{
    int32 Total = 0;
    int32 Count = 0;
    for (UInstancedStaticMeshComponent* Component : InstancedMeshesOf(C.Terrain))
    {
        if (!Component->GetStaticMesh() || Component->GetInstanceCount() < 1 || !IsTuftOrFern(MeshName(Component)))
        {
            continue;
        }
        ++Total;
        const UMaterialInterface* Material = Component->GetMaterial(0);
        Count += Material && NameContains(Material->GetName(), "DressingPlant") ? 1 : 0;
    }
    C.Runner.Check(Total > 0 && Count == Total,
                   Str::Printf("ZORV-19: %d of %d tall tuft / fern patches carry the grass's wind (M_DressingPlant)", Count, Total));
}

void CampViewAndWind(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FZorvFeelTestState& S = GZorvFeelTestState;
    if (FParse::Param(FCommandLine::Get(), "ZorvFeelDentOnly"))
    {
        R.NextStep();
        return;
    }
    if (C.bFirstTickOfStep)
    {
        StopAndTeleport(C.Character, S.CampEye);
        if (C.Controller)
        {
            // Only the yaw is taken from the start of the run. The pitch is fixed, so the amount
            // of ground in view does not depend on where the player happened to look.
            C.Controller->SetControlRotation(FRotator(-8.0, S.CampEyeRotation.Yaw, 0.0));
        }
        C.Character->Inventory->SetActiveSlot(0);
        // Forgets the last sample time, so the teleport is not measured as a long frame.
        S.LastWindSampleAt = -1.0;
    }
    SampleWind(WindPhaseAt(R.StepTime));
    if (R.AtTime(6.5f) || R.AtTime(17.5f))
    {
        ZorvAutoTestFeel::SetTerrainWind(C.Terrain, false);
    }
    if (R.AtTime(12.f))
    {
        ZorvAutoTestFeel::SetTerrainWind(C.Terrain, true);
    }
    // This shot and the next are 0.4 s apart with the wind on, so the sway shows as the difference
    // between the two pictures.
    if (R.AtTime(2.2f))
    {
        R.Shot("wind_a");
    }
    if (R.AtTime(2.6f))
    {
        R.Shot("wind_b");
    }
    // The last measuring window closed at 22.5 s, so changing the wind patch by patch and moving
    // the pawn cannot spoil the figures.
    if (R.AtTime(23.2f))
    {
        // Plants only: the tall tufts and ferns sway, every other patch holds still.
        for (UInstancedStaticMeshComponent* Component : InstancedMeshesOf(C.Terrain))
        {
            Component->SetEvaluateWorldPositionOffset(Component->GetStaticMesh() && IsTuftOrFern(MeshName(Component)));
        }
        const FVector Stand = S.BiteSpot - S.BiteDir * 120.0;
        double Z = 0.0;
        ZorvAutoTestFeel::ProbeGround(C.World, C.Terrain, Stand.X, Stand.Y, Z);
        StopAndTeleport(C.Character, FVector(Stand.X, Stand.Y, Z + 100.0));
        AZorvAutoTest::LookAt(C.Character, S.BiteSpot + S.BiteDir * 250.0);
    }
    if (R.AtTime(24.f))
    {
        R.Shot("wind_plants_a");
    }
    if (R.AtTime(24.4f))
    {
        R.Shot("wind_plants_b");
    }
    if (R.After(24.6f))
    {
        // Ends the plants-only state, so the following steps start with the wind on in every
        // patch.
        ZorvAutoTestFeel::SetTerrainWind(C.Terrain, true);
        LogWind(0, "on ");
        LogWind(1, "off");
        CheckPlantWind(C);
        if (FParse::Param(FCommandLine::Get(), "ZorvFeelWindOnly"))
        {
            R.Finish();
        }
        else
        {
            R.NextStep();
        }
    }
}

// --- Steps 3 to 5: grass at the rim of a dug hole ---

void CheckGrassReach(FZorvScenarioContext& C, const FVector& P, const char* Place)
{
    int32 Total = 0;
    FString Worst;
    // Total and Worst are filled in by the call, so it has to come before the check that prints
    // them.
    const int32 Offenders = ZorvAutoTestFeel::CountGrassOverDrop(C.World, C.Terrain, P, 250.f, Total, Worst);
    // Some plants must be in range for a pass: bare ground would otherwise report 0 offenders and
    // look like a success.
    C.Runner.Check(Offenders == 0 && Total > 0,
                   Str::Printf("ZORV-18 %s: %d of %d grass clumps / tufts / ferns / turf lips within 2.5 m reach over the drop%s%s", Place, Offenders,
                               Total, Worst.empty() ? "" : " - worst: ", Worst.c_str()));
}

// Only X and Y of the argument count. The height comes from the probe, which is why callers may
// pass points with Z at 0 or at the hole's height.
FVector Ground(FZorvScenarioContext& C, const FVector& At) { return ZorvAutoTestFeel::GroundPoint(C.World, C.Terrain, At.X, At.Y); }

void DugHole(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FZorvFeelTestState& S = GZorvFeelTestState;
    const FVector H = S.HoleSpot;
    if (C.bFirstTickOfStep)
    {
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, H - S.BiteDir * 150.0), H);
        C.Character->Inventory->SetActiveSlot(0);
    }
    // Holds the button from 0.5 to 6 s. In those 5.5 s the aim turns 11.55 rad, close to two
    // circles, and sinks from 10 to 26.5 cm below the spot.
    ZorvAutoTestFeel::HoldPrimaryCircling(R, C.Character, H, 0.5f, 6.f, 2.1f);
    if (R.AtTime(8.f))
    {
        // Counted two seconds after the button is released, and before the pawn is moved for the
        // pictures.
        CheckGrassReach(C, H, "a dug hole");
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, H - S.BiteDir * 210.0), FVector(H.X, H.Y, H.Z - 30.0));
    }
    if (R.AtTime(8.4f))
    {
        R.Shot("grass_0_hole");
    }
    if (R.AtTime(8.5f))
    {
        // PlacePawn adds 100 cm, so taking 30 off here starts the pawn 70 cm above the probed
        // ground, for a lower look across the rim.
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, H + FeelSide() * 140.0) - FVector(0.0, 0.0, 30.0), FVector(H.X, H.Y, H.Z - 20.0));
    }
    if (R.AtTime(8.9f))
    {
        R.Shot("grass_1_hole_low");
    }
    if (R.After(9.f))
    {
        R.NextStep();
    }
}

void HoleBigger(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FZorvFeelTestState& S = GZorvFeelTestState;
    // The second dig is centred 60 cm beside the first. Both aim circles have a radius of 35 cm,
    // so they overlap and the result is one wider hole, not two.
    const FVector H2 = S.HoleSpot + FeelSide() * 60.0;
    if (C.bFirstTickOfStep)
    {
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, H2 - S.BiteDir * 150.0), H2);
    }
    ZorvAutoTestFeel::HoldPrimaryCircling(R, C.Character, H2, 0.3f, 3.3f, 2.4f);
    if (R.AtTime(5.f))
    {
        // The count is centred halfway between the two digs, so its 250 cm radius covers the rim
        // evenly on both sides.
        CheckGrassReach(C, S.HoleSpot + FeelSide() * 30.0, "the hole dug bigger");
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, H2 - S.BiteDir * 220.0), FVector(H2.X, H2.Y, H2.Z - 30.0));
    }
    if (R.AtTime(5.4f))
    {
        R.Shot("grass_2_hole_bigger");
    }
    if (R.After(5.5f))
    {
        R.NextStep();
    }
}

void CellBorderHole(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FVector P = GZorvFeelTestState.CellBorderSpot;
    // Having no suitable place is a property of the site, so this step is logged and passed over
    // without a failed check.
    if (P == FVector::ZeroVector)
    {
        FeelLog("AUTOTEST feel: no flat spot by a grass cell border near the claim; skipped");
        R.NextStep();
        return;
    }
    if (C.bFirstTickOfStep)
    {
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, FVector(P.X - 150.0, P.Y, 0.0)), P);
    }
    ZorvAutoTestFeel::HoldPrimaryCircling(R, C.Character, P, 0.3f, 4.3f, 2.2f);
    if (R.AtTime(6.f))
    {
        CheckGrassReach(C, P, "a hole by a grass cell's border");
        ZorvAutoTestFeel::PlacePawn(C.Character, Ground(C, FVector(P.X - 230.0, P.Y + 40.0, 0.0)), FVector(P.X, P.Y, P.Z - 30.0));
    }
    if (R.AtTime(6.4f))
    {
        R.Shot("grass_3_cell_border");
    }
    if (R.After(6.5f))
    {
        R.NextStep();
    }
}

// Tested before step 0 runs, because FindSpots and the steps after it use the terrain without
// testing it again.
bool WorldReady(const FZorvScenarioContext& C) { return C.Terrain && C.Terrain->VoxelWorld && C.GameState && C.Registry; }

void StepPt1Feel(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    switch (R.Step)
    {
    case 0:
        // Comes back every tick until the world is ready. FindSpots then either moves on to step 1
        // or ends the run, so nothing here advances the step.
        if (R.After(4.f) && WorldReady(C))
        {
            FindSpots(C);
        }
        break;
    case 1: CampViewAndWind(C); break;
    case 2: FeelDent(C); break;
    case 3: DugHole(C); break;
    case 4: HoleBigger(C); break;
    case 5: CellBorderHole(C); break;
    case 6: FeelCarryEmpty(C); break;
    case 7: FeelVacuum(C); break;
    case 8: FeelCarryFull(C); break;
    case 9: FeelPour(C); break;
    case 10: FeelCrewmate(C); break;
    default: break;
    }
}
} // namespace

// --- Shared by the feel steps ---

FVector FeelSide()
{
    // A quarter turn in the ground plane: (-1, 0) becomes (0, -1). The result has length 1 because
    // BiteDir has, which holds only once step 0 has found a spot.
    const FVector& D = GZorvFeelTestState.BiteDir;
    return FVector(-D.Y, D.X, 0.0);
}

void FeelLog(const FString& Line) { UE_LOG(LogZorvane, Display, "%s", Line.c_str()); }

// Returns false only when the scenario is neither of the two. A tick with no pawn still returns
// true, because the scenario is handled here even when there is nothing to do.
bool AZorvAutoTest::StepFeel(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bPose = Str::EqualsIgnoreCase(Scenario, "pt1pose");
    if (!bPose && !Str::EqualsIgnoreCase(Scenario, "pt1feel"))
    {
        return false;
    }
    FZorvScenarioContext C = ZorvAutoTestDispatch::MakeContext(*this, Character, Controller);
    // The old value is read before it is overwritten. The flag is therefore true only on the first
    // call after the step changes, which is what the one-time set-up in each step relies on.
    const int32 Previous = LastSeenStep;
    LastSeenStep = Step;
    C.bFirstTickOfStep = Previous != Step;
    if (!Character || Step >= 1000)
    {
        return true;
    }
    if (bPose)
    {
        StepPt1Pose(C);
        return true;
    }
    if (C.bFirstTickOfStep)
    {
        // Each step of the feel scenario starts its shot series at index 0. Left over from the
        // previous step, the counter would hold back the first shots. The pose scenario has
        // returned before this point.
        GZorvFeelTestState.ShotSeriesNext = 0;
    }
    StepPt1Feel(C);
    return true;
}

// --- The helpers ---

void FZorvScreenBox::Add(double X, double Y)
{
    // The first point sets both ends of each range. Without this the box would stretch to whatever
    // values the fields held before.
    if (!bValid)
    {
        MinX = MaxX = X;
        MinY = MaxY = Y;
        bValid = true;
        return;
    }
    MinX = std::min(MinX, X);
    MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y);
    MaxY = std::max(MaxY, Y);
}

namespace ZorvAutoTestFeel
{
// Sorts a copy, so the caller's samples keep their order. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
float Median(const TArray<float>& Values)
{
    if (Values.empty())
    {
        return 0.f;
    }
    TArray<float> Sorted = Values;
    std::sort(Sorted.begin(), Sorted.end());
    return Sorted[Sorted.size() / 2];
}

// Gives the index of the shot now due, or -1. With From 1.0 and an interval of 0.5, time 2.1 is
// index 2: it is returned while Next is 2 or less, and -1 once Next is 3. A long frame can jump
// over indices, which are then never taken. The small slack on To lets a last shot due exactly at
// the end survive rounding.
int32 ShotSeriesIndex(float StepTime, float From, float To, float Interval, int32 Next)
{
    if (StepTime < From || StepTime > To + 0.001f || Interval <= 0.f)
    {
        return -1;
    }
    const int32 K = int32(std::floor((StepTime - From) / Interval));
    return K >= Next ? K : -1;
}

// A stride of 3 keeps 0, 3, 6 and so on. A stride of 1 or less keeps all, which also avoids a
// remainder by zero.
bool ShotSeriesKeeps(int32 Index, int32 Stride, bool bEveryShot) { return bEveryShot || Stride <= 1 || Index % Stride == 0; }

// Both arrays hold heights of the same points in the same order, the first half along the dent and
// the second half across it. Every point more than 4 cm down adds 5 cm to its line: six such
// points in the first half make 30 cm along. If the lengths differ, the surplus is ignored.
FZorvDentMeasure MeasureDent(const TArray<float>& Baseline, const TArray<float>& Now)
{
    FZorvDentMeasure M;
    const size_t Count = std::min(Baseline.size(), Now.size());
    int32 Deep[2] = {0, 0};
    // At least 1, because it is a divisor below and a single sample would make it 0.
    const size_t Half = std::max<size_t>(Count / 2, 1);
    for (size_t I = 0; I < Count; ++I)
    {
        // Positive where the ground has gone down, so raised soil never adds to the depth.
        const float D = Baseline[I] - Now[I];
        M.DepthCm = std::max(M.DepthCm, D);
        if (D > 4.f)
        {
            // With an odd count the last index divides to 2: for 5 samples Half is 2 and 4 / 2 is
            // 2. The limit of 1 keeps it in the second half and inside the array.
            Deep[std::min<size_t>(I / Half, 1)] += 1;
        }
    }
    M.AlongCm = Deep[0] * 5;
    M.AcrossCm = Deep[1] * 5;
    return M;
}

// Counts how often the angle reverses, ignoring wobble. For 0, 10, 20, 12, 3, 14 the largest is 20
// and there are two turns, at 12 and at 14.
FZorvTipAnalysis AnalyseTip(const TArray<float>& Angles)
{
    FZorvTipAnalysis Out;
    float Previous = Angles.empty() ? 0.f : Angles.front();
    int32 Direction = 0;
    for (const float A : Angles)
    {
        Out.LargestDeg = std::max(Out.LargestDeg, A);
        const int32 S = A > Previous + 4.f ? 1 : (A < Previous - 4.f ? -1 : 0);
        // Previous stays as it is for changes of 4 degrees or less, so a slow tilt adds up until
        // it counts as a movement.
        if (S == 0)
        {
            continue;
        }
        if (Direction != 0 && Direction != S)
        {
            ++Out.Turns;
        }
        Direction = S;
        Previous = A;
    }
    return Out;
}

// Divides by the swings after the fourth, so FirstSwingTime has to be the time of the fourth: 10
// swings with times 3.0 and 7.8 give 4.8 / 6 = 0.8 s. With four swings or fewer there is no
// interval and the result is 0.
float SecondsPerSwing(int32 SwingsDone, float FirstSwingTime, float LastSwingTime)
{
    return SwingsDone > 4 ? (LastSwingTime - FirstSwingTime) / float(SwingsDone - 4) : 0.f;
}

// One clod for about 12 L, but at least one as soon as there is any real load: 5 L shows 1, and 30
// L is 2.5, which rounds up to 3.
int32 ClodsShown(float Litres) { return Litres <= 0.01f ? 0 : std::max(1, int32(std::lround(Litres / 12.f))); }

// Succeeds only if the first static thing hit from above is the terrain itself, so a building over
// the point makes it fail. OutZ is then left untouched, and callers set it beforehand to the value
// they want in that case.
bool ProbeGround(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y, double& OutZ)
{
    if (!World)
    {
        return false;
    }
    static const FName Tag("FeelGround");
    FHitResult Hit;
    const FCollisionQueryParams Params(Tag, false);
    if (World->LineTraceSingleByObjectType(Hit, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0), FCollisionObjectQueryParams(ECC_WorldStatic), Params) &&
        Hit.bBlockingHit && Terrain && Hit.GetActor() == Terrain)
    {
        OutZ = Hit.ImpactPoint.Z;
        return true;
    }
    return false;
}

// When the probe misses, the height is 0, and the caller cannot tell this from ground at 0.
FVector GroundPoint(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y)
{
    double Z = 0.0;
    ProbeGround(World, Terrain, X, Y, Z);
    return FVector(X, Y, Z);
}

void PlacePawn(AZorvCharacter* Pawn, const FVector& Feet, const FVector& Look)
{
    if (!Pawn)
    {
        return;
    }
    StopAndTeleport(Pawn, Feet + FVector(0.0, 0.0, 100.0));
    // The look direction depends on where the pawn stands, so it is set after the move.
    AZorvAutoTest::LookAt(Pawn, Look);
}

// A normal with Z above 0.97 leans less than about 14 degrees. The ray starts 30 m above the given
// point, and anything static standing on the terrain there rejects the place.
bool IsFlatTurf(const UWorld* World, const AZorvTerrainActor* Terrain, const FVector& Point)
{
    if (!World || !Terrain)
    {
        return false;
    }
    FHitResult Hit;
    const FCollisionQueryParams Params(NAME_None, false);
    return World->LineTraceSingleByObjectType(Hit, Point + FVector(0.0, 0.0, 3000.0), Point - FVector(0.0, 0.0, 3000.0),
                                              FCollisionObjectQueryParams(ECC_WorldStatic), Params) &&
           Hit.bBlockingHit && Hit.GetActor() == Terrain && Hit.ImpactNormal.Z > 0.97;
}

// Has to be called every tick of the step: it presses at From, steers in between and releases at
// To. The aim runs on a 35 cm circle and sinks by 3 cm a second from 10 cm below the target, which
// keeps it near the floor of the growing hole.
void HoldPrimaryCircling(AZorvAutoTest& Runner, AZorvCharacter* Pawn, const FVector& Target, float From, float To, float Rate)
{
    if (!Pawn)
    {
        return;
    }
    if (Runner.AtTime(From))
    {
        Pawn->OnPrimaryStarted();
    }
    const float T = Runner.StepTime;
    if (T > From && T < To)
    {
        const double Angle = double(Rate) * T;
        AZorvAutoTest::LookAt(Pawn, FVector(Target.X + 35.0 * std::cos(Angle), Target.Y + 35.0 * std::sin(Angle), Target.Z - ((T - From) * 3.0 + 10.0)));
    }
    if (Runner.AtTime(To))
    {
        Pawn->OnPrimaryCompleted();
    }
}

void ShotSeries(AZorvAutoTest& Runner, const char* Name, float From, float To, float Interval, int32 Stride)
{
    const int32 K = ShotSeriesIndex(Runner.StepTime, From, To, Interval, GZorvFeelTestState.ShotSeriesNext);
    if (K >= 0)
    {
        // A shot is a drawn 960x540 frame and a PNG, about half a second each on the software
        // rasteriser; the checks read the pose frame by frame, not the pictures, so a run keeps
        // a few frames of each series unless asked for all of them.
        if (ShotSeriesKeeps(K, Stride, FParse::Param(FCommandLine::Get(), "ZorvFeelEveryShot")))
        {
            Runner.Shot(Str::Printf("%s_%02d", Name, K));
        }
        // Advances for shots left out by the stride too, otherwise the same index would come up
        // again on the next tick. There is a single counter, so two series running at the same
        // time in one step would disturb each other.
        GZorvFeelTestState.ShotSeriesNext = K + 1;
    }
}

// Switches every instanced patch of the terrain, not just the plants, and returns how many there
// were.
int32 SetTerrainWind(AActor* Terrain, bool bOn)
{
    int32 Count = 0;
    for (UInstancedStaticMeshComponent* Component : InstancedMeshesOf(Terrain))
    {
        Component->SetEvaluateWorldPositionOffset(bOn);
        ++Count;
    }
    return Count;
}

int32 CountPilesNear(const UWorld* World, const FVector& P, float RadiusCm, float* OutLitres)
{
    int32 Count = 0;
    float Litres = 0.f;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        // The distance ignores height, so a pile at the bottom of a hole counts as near its rim.
        if (FVector::Dist2D(Pile->GetActorLocation(), P) < RadiusCm)
        {
            ++Count;
            Litres += Pile->Litres;
        }
    }
    if (OutLitres)
    {
        *OutLitres = Litres;
    }
    return Count;
}

// Counts the plants whose outer reach hangs more than 12 cm above the ground beneath it. OutTotal
// is the number examined within the radius, and OutWorst describes the one with the largest drop,
// or stays empty if there are no offenders.
int32 CountGrassOverDrop(const UWorld* World, const AZorvTerrainActor* Terrain, const FVector& P, float RadiusCm, int32& OutTotal, FString& OutWorst)
{
    OutTotal = 0;
    OutWorst.clear();
    int32 Offenders = 0;
    double Worst = 0.0;
    for (UInstancedStaticMeshComponent* Component : InstancedMeshesOf(Terrain))
    {
        const FString Name = MeshName(Component);
        const UStaticMesh* Mesh = Component->GetStaticMesh();
        const bool bGrass = NameContains(Name, "GrassClump") || NameContains(Name, "GrassTuft") || NameContains(Name, "Fern");
        const bool bLip = NameContains(Name, "TurfLip");
        if (!Mesh || !Mesh->GetRenderMesh() || (!bGrass && !bLip))
        {
            continue;
        }
        FRenderVec3 Min, Max;
        Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
        // Half the larger horizontal side of the mesh, before the instance's own scale is applied.
        const double Extent = std::max(0.5 * (Max.X - Min.X), 0.5 * (Max.Y - Min.Y));
        for (int32 I = 0; I < Component->GetInstanceCount(); ++I)
        {
            const FTransform Xf = Component->GetInstanceWorldTransform(I);
            const FVector At = Xf.GetLocation();
            if (FVector::Dist2D(At, P) > RadiusCm)
            {
                continue;
            }
            ++OutTotal;
            double Drop = 0.0;
            double Reach = 0.0;
            if (bGrass)
            {
                // Takes 85 % of the scaled half width as the reach: 30 cm at scale 1.2 gives 30.6
                // cm.
                Reach = Extent * Xf.GetScale3D().X * 0.85;
                for (int32 K = 0; K < 8; ++K)
                {
                    const double A = K * 45.0 * UE_PI / 180.0;
                    // Three distances in each of eight directions make 24 probes, so a narrow hole
                    // under the middle of the leaves is noticed as well as one at their tips. A
                    // probe that misses the terrain adds nothing.
                    for (const double F : {0.35, 0.7, 1.0})
                    {
                        double Z = 0.0;
                        if (ProbeGround(World, Terrain, At.X + F * Reach * std::cos(A), At.Y + F * Reach * std::sin(A), Z))
                        {
                            // Measured from the plant's own base, so ground rising around it gives
                            // a negative value and leaves the drop at 0.
                            Drop = std::max(Drop, At.Z - Z);
                        }
                    }
                }
            }
            else
            {
                const FVector Scale = Xf.GetScale3D();
                const FVector Tip = Xf.TransformPosition(FVector(29.0 * Scale.X, 0.0, -5.0 * Scale.Z));
                double Z = 0.0;
                if (ProbeGround(World, Terrain, Tip.X, Tip.Y, Z))
                {
                    Drop = At.Z - Z;
                }
            }
            if (Drop > 12.0)
            {
                ++Offenders;
                if (Drop > Worst)
                {
                    Worst = Drop;
                    OutWorst = bGrass ? Str::Printf("%s reaching %.0f cm over a %.0f cm drop", Name.c_str(), Reach, Drop)
                                      : Str::Printf("a turf lip's blades over a %.0f cm drop", Drop);
                }
            }
        }
    }
    return Offenders;
}

// Gives the box around the held mesh in fractions of the screen, with (0, 0) at the top left.
// Values can lie outside 0 to 1 when part of the mesh is out of view. Without a controller or a
// render mesh the box comes back with no point added.
FZorvScreenBox ViewModelScreenBox(const APlayerController* Controller, const UStaticMeshComponent* ViewModel)
{
    FZorvScreenBox Box;
    const UStaticMesh* Mesh = ViewModel ? ViewModel->GetStaticMesh() : nullptr;
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Controller || !Mesh || !Mesh->GetRenderMesh())
    {
        return Box;
    }
    // The player's view as the controller sees it now, with the field of view the frame is
    // drawn with.
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    const FQuat ViewQuat(View);
    const FVector Forward = ViewQuat.RotateVector(FVector(1.0, 0.0, 0.0));
    const FVector Right = ViewQuat.RotateVector(FVector(0.0, 1.0, 0.0));
    const FVector Up = ViewQuat.RotateVector(FVector(0.0, 0.0, 1.0));
    const double Width = Viewport ? std::max(Viewport->GetRenderer().GetWidth(), 1) : 1.0;
    const double Height = Viewport ? std::max(Viewport->GetRenderer().GetHeight(), 1) : 1.0;
    const float FovDeg = Viewport ? Viewport->GetScene().Camera.HorizontalFovDeg : 90.f;
    const double TanX = std::tan(double(FovDeg) * 0.5 * UE_PI / 180.0);
    // The field of view is horizontal, so the vertical tangent follows from the shape of the
    // window: 90 degrees at 960x540 gives 1 and 0.5625.
    const double TanY = TanX * Height / Width;
    FRenderVec3 Min, Max;
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    // Whatever rises more than 32 units above the mesh's origin is left out of the box.
    const double Top = std::min(double(Max.Z), 32.0);
    const FTransform& Xf = ViewModel->GetComponentTransform();
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // The three bits of Corner choose the side on each axis. Corner 5 is binary 101: Max.X,
        // Min.Y and Top.
        const FVector Local(Corner & 1 ? Max.X : Min.X, Corner & 2 ? Max.Y : Min.Y, Corner & 4 ? Top : double(Min.Z));
        const FVector D = Xf.TransformPosition(Local) - Eye;
        const double Depth = D | Forward;
        // Corners behind the eye or almost level with it are dropped, since dividing by such a
        // depth would mirror them or throw them far off the screen.
        if (Depth <= 1.0)
        {
            continue;
        }
        // A corner 20 to the right at depth 100 with TanX 1 lands at 0.6. The vertical part is
        // subtracted because screen Y grows downwards.
        Box.Add(0.5 + 0.5 * (D | Right) / (Depth * TanX), 0.5 - 0.5 * (D | Up) / (Depth * TanY));
    }
    return Box;
}

FVector ClaimCentre(const AZorvTerrainActor* Terrain)
{
    if (!Terrain)
    {
        return FVector::ZeroVector;
    }
    const FIntPoint C = Terrain->Config.ClaimCenterVoxel;
    // A voxel is 25 cm, so voxel (40, 8) is (1000, 200) in the terrain's own space. The height is
    // that of local zero, not of the ground, so callers should use only X and Y.
    return ZorvDepth::TerrainToWorld(Terrain, FVector(C.X * 25.0, C.Y * 25.0, 0.0));
}
} // namespace ZorvAutoTestFeel
