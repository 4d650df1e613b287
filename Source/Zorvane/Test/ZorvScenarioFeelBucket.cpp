// "pt1feel", the tools in hand: the starter shovel's bite and the dent that digging on in one
// spot makes, then the starter bucket carried empty, held out while it vacuums spoil, carried
// full, poured into the camp hopper, and a crewmate doing the same seen in third person.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestFeel.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioFeelSteps.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace ZorvAutoTestFeel;

// Hands out the one record the steps share, since each step is a plain function called again every
// tick and keeps nothing of its own between calls. BiteSpot, BiteDir, HoleSpot and CampHopper are
// read here but not set here, so they must be filled before the first step runs. The rest is
// written by one tick and read by a later one: FeelDent's baseline feeds ReportDent, and
// FeelPour's click time feeds its landing and squat times.
FZorvFeelTestState& State() { return GZorvFeelTestState; }

// A running total in cubic metres, so callers take a reading before and after and subtract.
// Without a game state it stays 0, and CountSwing then never sees a swing.
float Excavated(const FZorvScenarioContext& C) { return C.GameState ? C.GameState->TotalExcavatedM3 : 0.f; }

// Takes only X and Y from At; the height comes from the ground as it is now, so the same spot
// gives a lower point once it has been dug.
FVector Ground(const FZorvScenarioContext& C, const FVector& At) { return GroundPoint(C.World, C.Terrain, At.X, At.Y); }

// The bite spot snapped to the voxel grid (25 cm) in the terrain's frame, on the ground.
FVector SnappedBite(const FZorvScenarioContext& C)
{
    const FVector T = State().BiteSpot;
    // With no terrain there is no grid to snap to, so the bite spot is used as it stands.
    if (!C.Terrain)
    {
        return T;
    }
    FVector L = C.Terrain->GetActorTransform().InverseTransformPosition(T);
    // Adding a half before the floor rounds to the nearest 25 cm line: 60 gives floor(2.9) = 2, so
    // 50, while 63 gives floor(3.02) = 3, so 75. It rounds the same way on both sides of zero,
    // which a cast to int would not.
    L.X = std::floor(L.X / 25.0 + 0.5) * 25.0;
    L.Y = std::floor(L.Y / 25.0 + 0.5) * 25.0;
    const FVector W = ZorvDepth::TerrainToWorld(C.Terrain, L);
    // The height is looked up again because snapping moved the point sideways. X and Y come out
    // the same before and after digging, so both profiles are taken over the same spot.
    return Ground(C, W);
}

// 29 heights along Direction and 29 across it, 5 cm apart from -70 to +70 cm about Centre.
TArray<float> SampleDentProfile(const FZorvScenarioContext& C, const FVector& Centre, const FVector& Direction)
{
    // Direction turned a quarter turn about the vertical: (1, 0) becomes (0, 1).
    const FVector Across(-Direction.Y, Direction.X, 0.0);
    TArray<float> Heights;
    Heights.reserve(58);
    for (const FVector& Axis : {Direction, Across})
    {
        for (int32 I = 0; I < 29; ++I)
        {
            // I = 0 is 70 cm behind the centre, I = 14 the centre itself and I = 28 is 70 cm
            // beyond it. The along heights come first and the across heights after them; a
            // baseline and a later profile can be compared index by index only while this order
            // holds.
            const FVector P = Centre + Axis * double(-70 + 5 * I);
            double Z = Centre.Z;
            ProbeGround(C.World, C.Terrain, P.X, P.Y, Z);
            Heights.push_back(float(Z));
        }
    }
    return Heights;
}

// What one measurement gives: the dent's shape against the baseline, and the ground dug since that
// baseline.
struct FDentReport
{
    FZorvDentMeasure Dent;
    // Counted from StartExcavatedM3, so it is the total for all swings so far and not for the last
    // one.
    float Litres = 0.f;
};

// Measures, logs and returns the dent as it is now. Phase 0 of FeelDent must have stored the
// baseline heights, the starting volume and the starting clod count first, as all three are
// subtracted from here.
FDentReport ReportDent(const FZorvScenarioContext& C, const char* Label)
{
    const FZorvFeelTestState& S = State();
    FDentReport R;
    R.Dent = MeasureDent(S.BaselineHeights, SampleDentProfile(C, SnappedBite(C), S.BiteDir));
    float PileLitres = 0.f;
    const int32 Piles = CountPilesNear(C.World, S.BiteSpot, 250.f, &PileLitres);
    // Cubic metres to litres: a rise of 0.035 in the total is 35 L.
    R.Litres = (Excavated(C) - S.StartExcavatedM3) * 1000.f;
    FeelLog(Str::Printf("AUTOTEST feel: after %s: %.1f L dug, the dent %.1f cm deep and %d x %d cm (>4 cm deep, along x across); %d clods lying "
                        "about (%.0f L)",
                        Label, R.Litres, R.Dent.DepthCm, R.Dent.AlongCm, R.Dent.AcrossCm, Piles - S.StartPileCount, PileLitres));
    return R;
}

// Stands the player 160 cm back from the bite, facing along BiteDir, and aims at the stored bite
// spot, not at the bottom of whatever hole is there by now.
void PlaceForBite(const FZorvScenarioContext& C)
{
    const FVector T = State().BiteSpot;
    PlacePawn(C.Character, Ground(C, T - State().BiteDir * 160.0), T);
}

// Nearer than PlaceForBite, 85 cm back, and aimed at the ground's present height, so the player
// looks down into the hole for the repeated swings.
void PlaceCloseToBite(const FZorvScenarioContext& C)
{
    const FVector T = State().BiteSpot;
    PlacePawn(C.Character, Ground(C, T - State().BiteDir * 85.0), Ground(C, T));
}

// Phase times are kept as step time at entry. FeelDent works out its time in the phase at the top
// of the tick, so the new start counts from the next tick on.
void NextPhase(AZorvAutoTest& R, int32 Phase)
{
    State().DentPhase = Phase;
    State().PhaseStartTime = R.StepTime;
}

// Notices a swing by its result: the excavated total has risen since the last call. A swing that
// bites nothing is not counted, and two bites between two calls would count as one, so phase 1
// calls this every tick.
void CountSwing(FZorvScenarioContext& C)
{
    FZorvFeelTestState& S = State();
    const float Now = Excavated(C);
    // The margin is a millionth of a cubic metre, or a millilitre, so float noise in the total
    // does not pass for a bite.
    if (Now <= S.LastExcavatedM3 + 1e-6f)
    {
        return;
    }
    const int32 Piles = CountPilesNear(C.World, S.BiteSpot, 250.f);
    // Clods are the change in piles within 250 cm of the bite since the last counted swing; one
    // that comes to rest farther out is missed.
    S.ClodsPerSwing.push_back(Piles - S.LastPileCount);
    S.LitresPerSwing.push_back((Now - S.LastExcavatedM3) * 1000.f);
    S.LastPileCount = Piles;
    S.LastExcavatedM3 = Now;
    S.SwingsDone += 1;
    // A negative time means that no swing has been counted since the last reset, so only the first
    // one after it is stamped.
    if (S.FirstSwingTime < 0.f)
    {
        S.FirstSwingTime = C.Runner.Elapsed;
    }
    S.LastSwingTime = C.Runner.Elapsed;
}

// Takes one bite with each listed tool on its own patch of ground and logs the volume. The caller
// must have checked that C.Registry is set.
void LogToolTable(FZorvScenarioContext& C)
{
    static const char* const Tools[] = {"Shovel",        "Pickaxe",    "Spade2",          "Mattock",      "Drill",
                                        "Jackhammer",    "TrenchSpade", "ForgedMattock",  "PneumaticBreaker", "PowerSpade",
                                        "TungstenMattock", "MuckCannon", "HeirloomPick",  "HydraulicBreaker", "ThermalLance"};
    const FZorvFeelTestState& S = State();
    for (int32 J = 0; J < 15; ++J)
    {
        UZorvToolDef* Tool = C.Registry->FindTool(FName(Tools[J]));
        // A tool missing from the registry is passed over and its place in the row stays empty, so
        // the other tools keep their spots.
        if (!Tool)
        {
            continue;
        }
        // The row runs sideways, 400 cm back from the dent: J = 0 lies at -980 cm, J = 7 at the
        // middle and J = 14 at +980 cm. The 140 cm gaps keep the bites from sharing a patch.
        const FVector Q = S.BiteSpot - S.BiteDir * 400.0 + FeelSide() * double((J - 7) * 140);
        double Z = 0.0;
        ProbeGround(C.World, C.Terrain, Q.X, Q.Y, Z);
        const FVector G(Q.X, Q.Y, Z);
        const FVector E = G - S.BiteDir * 120.0 + FVector(0.0, 0.0, 165.0);
        if (C.Controller)
        {
            C.Controller->SetControlRotation((G - E).Rotation());
        }
        // The hit is filled in by hand, with the normal straight up, so each tool gets the same
        // angle and distance without the player being moved along the row.
        FHitResult Hit;
        Hit.Location = Hit.ImpactPoint = G;
        Hit.Normal = Hit.ImpactNormal = FVector(0.0, 0.0, 1.0);
        Hit.HitActor = C.Terrain;
        Hit.bBlockingHit = true;
        Hit.TraceStart = E;
        Hit.TraceEnd = G + (G - E).GetSafeNormal() * 30.0;
        // Emptied before the bite and again after it, so that what one tool leaves in the sack
        // does not carry over to the next.
        C.Character->Sack.clear();
        const float Before = Excavated(C);
        FZorvItemInstance Item = FZorvItemInstance::MakeTool(Tool);
        C.Character->UsePrimaryTool(Item, Hit);
        C.Character->Sack.clear();
        FeelLog(Str::Printf("AUTOTEST feel: tool table %s: BiteWidth %.0f, %.1f L of ground in one bite", Tools[J], Tool->BiteWidthCm,
                            (Excavated(C) - Before) * 1000.f));
    }
}

// Closes a round of swings, and SwingTarget says which: 1 leads to the close-up in phase 3, 3
// sends FeelDent back to phase 1 with the target raised to 10, and 10 leads to phase 5. The swing
// count runs on through all rounds, so the last one adds seven swings to the first three.
void FinishSwings(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FZorvFeelTestState& S = State();
    const FVector T = S.BiteSpot;
    AZorvAutoTest::LookAt(C.Character, T);
    if (S.SwingTarget == 1)
    {
        const FDentReport D = ReportDent(C, "1 swing");
        // The hole must be at least 19 cm deep and nearly round: 60 x 50 cm passes with a
        // difference of 10, 60 x 40 cm fails with 20.
        R.Check(D.Dent.DepthCm >= 19.f && D.Litres > 2.f && std::abs(D.Dent.AlongCm - D.Dent.AcrossCm) <= 15 && D.Dent.LargerExtentCm() <= 90,
                Str::Printf("ZORV-20: one starter-shovel bite takes a ball of earth 1.5 blade widths across (35 cm): %.1f L of ground, a round hole "
                            "%.1f cm deep and %d x %d cm",
                            D.Litres, D.Dent.DepthCm, D.Dent.AlongCm, D.Dent.AcrossCm));
        // The list is empty if the round ran out of time without a bite; that counts as 0 clods
        // and fails the check.
        const int32 Clods = S.ClodsPerSwing.empty() ? 0 : S.ClodsPerSwing.front();
        R.Check(Clods >= 2 && Clods <= 3, Str::Printf("ZORV-20: the bite comes out as %d clods - two or three for the basic shovel", Clods));
        R.Shot("dent_1_after");
        NextPhase(R, 3);
    }
    else if (S.SwingTarget == 3)
    {
        // Kept for the last round, which must beat this depth by more than 20 cm.
        S.DentAfter3Cm = ReportDent(C, "3 swings").Dent.DepthCm;
        R.Shot("dent_3_after3");
        PlaceCloseToBite(C);
        S.SwingTarget = 10;
        S.FirstSwingTime = -1.f;
        NextPhase(R, 1);
    }
    else
    {
        const FDentReport D = ReportDent(C, "10 swings");
        R.Shot("dent_4_after10");
        FString Text;
        float SumLitres = 0.f;
        float SumClods = 0.f;
        for (size_t I = 0; I < S.ClodsPerSwing.size(); ++I)
        {
            const float Litres = I < S.LitresPerSwing.size() ? S.LitresPerSwing[I] : 0.f;
            Text += Str::Printf("%s%d (%.0f L)", I ? ", " : "", S.ClodsPerSwing[I], Litres);
            SumLitres += Litres;
            SumClods += float(S.ClodsPerSwing[I]);
        }
        const int32 N = S.SwingsDone;
        const float P = SecondsPerSwing(N, S.FirstSwingTime, S.LastSwingTime);
        // The max keeps the division valid when no swing was counted.
        const float AvgLitres = SumLitres / float(std::max(N, 1));
        const float AvgClods = SumClods / float(std::max(N, 1));
        FeelLog(Str::Printf("AUTOTEST feel: 10 swings in one spot: clods per swing %s; %.1f L of ground a swing, %.1f clods a swing on average; a "
                            "swing every %.2f s = %.0f clods a minute",
                            Text.c_str(), AvgLitres, AvgClods, P, P > 0.f ? AvgClods * 60.f / P : 0.f));
        // Seven bites are enough although ten are asked for, because phase 1 can also end on its
        // time limit. A hole 40 cm deep after three swings has to be deeper than 60 cm here.
        R.Check(N >= 7 && D.Dent.DepthCm > S.DentAfter3Cm + 20.f,
                Str::Printf("ZORV-20: digging on in one spot deepens the hole: %.0f cm after 3 swings, %.0f cm after 10 (%d of them bit the ground)",
                            S.DentAfter3Cm, D.Dent.DepthCm, N));
        NextPhase(R, 5);
    }
}
} // namespace

// Runs as a small state machine: phase 0 takes the baseline, 1 swings, 2 waits and judges, 3 takes
// the close-up and 5 ends the step. The whole path is 0, 1, 2, 3, 1, 2, 1, 2, 5, with FinishSwings
// choosing the way out of phase 2.
void FeelDent(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FZorvFeelTestState& S = State();
    const FVector T = S.BiteSpot;
    const float InPhase = R.StepTime - S.PhaseStartTime;
    if (C.bFirstTickOfStep)
    {
        PlaceForBite(C);
        C.Character->Inventory->SetActiveSlot(0);
        S.DentPhase = 0;
        S.PhaseStartTime = 0.f;
    }
    switch (S.DentPhase)
    {
    case 0:
        if (R.After(0.8f))
        {
            AZorvAutoTest::LookAt(C.Character, T);
            // Must come before the first swing: each later report is the difference from these
            // heights and from the counts set below.
            S.BaselineHeights = SampleDentProfile(C, SnappedBite(C), S.BiteDir);
            S.StartExcavatedM3 = S.LastExcavatedM3 = Excavated(C);
            S.StartPileCount = S.LastPileCount = CountPilesNear(C.World, T, 250.f);
            S.SwingsDone = 0;
            S.SwingTarget = 1;
            S.ClodsPerSwing.clear();
            S.LitresPerSwing.clear();
            R.Shot("dent_0_before");
            NextPhase(R, 1);
        }
        break;
    case 1:
    {
        // The first bite is aimed at the untouched surface. After that the surface has dropped, so
        // the aim follows the bottom of the hole.
        AZorvAutoTest::LookAt(C.Character, S.SwingTarget == 1 ? T : Ground(C, T));
        // A swing bites the ground its trace meets. Until the last bite's collider has cooked,
        // the trace meets the ground as it was, now air, and the swing bites nothing: on a
        // loaded machine the fixed-step run outpaces the cooking, so the button is held only
        // while the ground's colliders are current.
        const bool bGroundCurrent = ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain);
        // The held flag makes this a single press for each stretch of holding, not a new press
        // every tick.
        if (InPhase >= 0.2f && bGroundCurrent && !C.Character->bPrimaryHeld)
        {
            C.Character->OnPrimaryStarted();
        }
        else if (!bGroundCurrent && C.Character->bPrimaryHeld)
        {
            C.Character->OnPrimaryCompleted();
        }
        CountSwing(C);
        // The 25 s limit lets the step move on when swings fail to bite; the checks in
        // FinishSwings then judge whatever was counted.
        if (S.SwingsDone >= S.SwingTarget || R.StepTime > S.PhaseStartTime + 25.f)
        {
            C.Character->OnPrimaryCompleted();
            if (S.SwingTarget > 1)
            {
                // The repeated swings were made from close up, so the player goes back to the
                // distance of the earlier pictures before the next one is taken.
                PlaceForBite(C);
            }
            NextPhase(R, 2);
        }
        break;
    }
    case 2:
        if (InPhase > 1.6f)
        {
            FinishSwings(C);
        }
        break;
    case 3:
        // True on the one tick that crosses 0.1 s into the phase. With a start at 4.0 s and ticks
        // at 4.08 and 4.12, the earlier time is not past 4.1 and the present one is. The close-up
        // shot below uses the same test at 1.6 s.
        if (R.StepTime - R.LastDeltaSeconds <= S.PhaseStartTime + 0.1f && R.StepTime > S.PhaseStartTime + 0.1f)
        {
            if (C.Registry)
            {
                if (UZorvToolDef* Shovel = C.Registry->FindTool(FName("Shovel")))
                {
                    // A shovel is laid 65 cm to one side of the hole to give its size; the view is
                    // then aimed 15 cm to that side so both are in the picture.
                    const FVector At = Ground(C, T - FeelSide() * 65.0) + FVector(0.0, 0.0, 12.0);
                    AZorvItemActor* Dropped = AZorvItemActor::SpawnItem(C.World, FZorvItemInstance::MakeTool(Shovel), At, FVector::ZeroVector);
                    S.DroppedShovel = Dropped;
                    if (Dropped)
                    {
                        Dropped->SetActorRotation(FRotator(0.0, S.BiteDir.Rotation().Yaw, 0.0));
                    }
                }
            }
            C.Character->Inventory->SetActiveSlot(2);
            const FVector Look = T - FeelSide() * 15.0;
            PlacePawn(C.Character, Ground(C, T - S.BiteDir * 70.0) - FVector(0.0, 0.0, 20.0), FVector(Look.X, Look.Y, T.Z));
        }
        if (R.StepTime - R.LastDeltaSeconds <= S.PhaseStartTime + 1.6f && R.StepTime > S.PhaseStartTime + 1.6f)
        {
            R.Shot("dent_2_close");
        }
        if (InPhase > 1.8f)
        {
            // The shovel is taken away before digging goes on in the same place. The handle may be
            // empty, if nothing was spawned or the actor has gone since.
            if (AZorvItemActor* Dropped = S.DroppedShovel.Get())
            {
                Dropped->Destroy();
            }
            C.Character->Inventory->SetActiveSlot(0);
            PlaceCloseToBite(C);
            S.SwingTarget = 3;
            NextPhase(R, 1);
        }
        break;
    case 5:
        if (InPhase > 0.3f)
        {
            // The tool table digs more ground, so it waits until the dent checks are over.
            if (FParse::Param(FCommandLine::Get(), "ZorvFeelToolTable") && C.Registry)
            {
                LogToolTable(C);
            }
            // This switch ends the whole run here; without it the bucket steps follow.
            if (FParse::Param(FCommandLine::Get(), "ZorvFeelDentOnly"))
            {
                R.Finish();
            }
            else
            {
                R.NextStep();
            }
        }
        break;
    default: break;
    }
}

namespace
{
// Judges where the held bucket lies on the screen. The full case also asks for exactly 10 clods in
// the heap.
void CheckCarry(FZorvScenarioContext& C, bool bFull)
{
    const FZorvScreenBox B = ViewModelScreenBox(C.Controller, C.Character->ViewModel.Get());
    // The middle of the box must lie right of 0.55: a box from 0.55 to 0.85 has its centre at 0.70
    // and passes, one from 0.40 to 0.64 has it at 0.52 and fails.
    const bool bClear = B.bValid && !B.CoversCrosshair() && B.CentreX() > 0.55;
    if (!bFull)
    {
        C.Runner.Check(bClear, Str::Printf("ZORV-21: the empty bucket is carried low on the right, clear of the crosshair (screen box x %.2f-%.2f, y "
                                           "%.2f-%.2f)",
                                           B.MinX, B.MaxX, B.MinY, B.MaxY));
        return;
    }
    const int32 Heap = C.Character->HeapClodsFirstPerson();
    C.Runner.Check(Heap == 10 && bClear,
                   Str::Printf("ZORV-21: the full bucket shows a heap of %d clods, carried clear of the crosshair (screen box x %.2f-%.2f)", Heap, B.MinX,
                               B.MaxX));
}

// Sets the active item to a share of its capacity without any digging. A resource already in it is
// kept, and Soil is used only where there is none.
void FillActive(FZorvScenarioContext& C, float Fraction)
{
    FZorvItemInstance* Item = C.Character->Inventory->GetActiveItemPtr();
    if (!Item)
    {
        return;
    }
    if (!Item->Resource && C.Registry)
    {
        Item->Resource = C.Registry->FindResource(FName("Soil"));
    }
    const UZorvToolDef* Tool = Item->Tool.Get();
    // An item that is not a container has no capacity to fill, so its amount becomes 0.
    Item->Amount = Tool && Tool->ToolClass == EZorvToolClass::Container ? Tool->CapacityLitres * Fraction : 0.f;
    // The item was changed through a pointer, past the inventory's own setters, so the change has
    // to be announced.
    C.Character->Inventory->MarkChanged();
}

// The load at which FeelVacuum calls the bucket full, at 12 L a clod: 120 L gives 10, 100 L gives
// 8.33 and so 8. It is at least 1, also without a tool, so an empty bucket never counts as full.
int32 BucketCapacityClods(const FZorvItemInstance& Item)
{
    const UZorvToolDef* Tool = Item.Tool.Get();
    return Tool ? std::max(1, int32(std::lround(Tool->CapacityLitres / 12.f))) : 1;
}
} // namespace

void FeelCarryEmpty(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FZorvFeelTestState& S = State();
    const FVector H = S.HoleSpot;
    if (C.bFirstTickOfStep)
    {
        C.Character->Inventory->SetActiveSlot(1);
        // Looks 400 cm past the hole and a little up, so the carry is judged with a near-level
        // view; the look down into the hole comes after the check.
        PlacePawn(C.Character, Ground(C, H - S.BiteDir * 230.0), H + S.BiteDir * 400.0 + FVector(0.0, 0.0, 60.0));
    }
    if (R.AtTime(0.8f))
    {
        R.Shot("bucket_0_carry_empty");
        CheckCarry(C, false);
    }
    if (R.AtTime(0.9f))
    {
        AZorvAutoTest::LookAt(C.Character, H);
    }
    if (R.AtTime(1.3f))
    {
        R.Shot("bucket_0_carry_empty_down");
    }
    if (R.After(1.4f))
    {
        R.NextStep();
    }
}

// Holds the button on the nearest pile until the bucket is full, then keeps holding it to see the
// bucket come back by itself. The nearest pile is searched for again each tick, as the one aimed
// at may have been used up.
void FeelVacuum(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FZorvFeelTestState& S = State();
    AZorvPileActor* Nearest = nullptr;
    double Best = 1e9;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
    {
        const double D = FVector::Dist(Pile->GetActorLocation(), C.Character->GetActorLocation());
        if (D < Best)
        {
            Best = D;
            Nearest = Pile;
        }
    }
    if (Nearest)
    {
        const FVector At = Nearest->GetActorLocation();
        // The player is moved on the first tick only, and only if the pile is out at more than 230
        // cm; later ticks just turn the view.
        if (C.bFirstTickOfStep && Best > 230.0)
        {
            PlacePawn(C.Character, Ground(C, At - S.BiteDir * 160.0), At);
        }
        AZorvAutoTest::LookAt(C.Character, At + FVector(0.0, 0.0, 6.0));
    }
    if (R.AtTime(0.3f))
    {
        C.Character->OnPrimaryStarted();
    }
    const FZorvItemInstance& Item = C.Character->Inventory->GetActiveItem();
    const int32 N = ClodsShown(Item.Amount);
    const int32 Cap = BucketCapacityClods(Item);
    // Stamps the first tick on which the bucket is full; negative means not yet.
    if (N >= Cap && S.FullTime < 0.f)
    {
        S.FullTime = R.StepTime;
    }
    // The first second and the time after filling are left out, so that raising the bucket and
    // bringing it back do not count as shaking. The location is relative to its parent, so turning
    // to another pile does not by itself add to the spread.
    if (R.StepTime > 1.f && N < Cap && C.Character->ViewModel)
    {
        S.HeldSamples.push_back(C.Character->ViewModel->GetRelativeLocation());
        S.MaxReach = std::max(S.MaxReach, C.Character->BucketReach());
    }
    ShotSeries(R, "bucket_1_vac", 0.5f, 3.0f, 0.15f, 4);
    // Allows 1.4 s for the return after filling: full at 4.0 s, judged after 5.4 s. A bucket that
    // never fills is judged after 8 s and fails the check on its clods.
    if ((S.FullTime >= 0.f && R.StepTime > S.FullTime + 1.4f) || R.StepTime > 8.f)
    {
        FVector Mean = FVector::ZeroVector;
        for (const FVector& P : S.HeldSamples)
        {
            Mean += P;
        }
        Mean = S.HeldSamples.empty() ? Mean : Mean / double(S.HeldSamples.size());
        double Spread = 0.0;
        for (const FVector& P : S.HeldSamples)
        {
            // The spread is the farthest any sample lies from the mean, so a single jerk is enough
            // to fail it.
            Spread = std::max(Spread, FVector::Dist(P, Mean));
        }
        const int32 Samples = int32(S.HeldSamples.size());
        // With no samples the spread would be 0 and look perfectly steady, hence the minimum of
        // three.
        R.Check(Samples >= 3 && S.MaxReach > 0.85f && Spread < 4.0,
                Str::Printf("ZORV-21: held out in front while it vacuums (reach %.2f), steady: %.1f cm at most from where it's held over %d frames",
                            S.MaxReach, Spread, Samples));
        const float Reach = C.Character->BucketReach();
        R.Check(N >= Cap && Reach < 0.15f,
                Str::Printf("ZORV-21: full (%d/%d clods) it comes back to the carry with LMB still held (reach %.2f)", N, Cap, Reach));
        R.Shot("bucket_1_vac_full_back");
        // Released only after the reach has been read, since the check is about the bucket coming
        // back while the button is still down.
        C.Character->OnPrimaryCompleted();
        R.NextStep();
    }
}

// Selects no slot, so the bucket must already be the active item, as FeelCarryEmpty leaves it.
void FeelCarryFull(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    const FZorvFeelTestState& S = State();
    const FVector H = S.HoleSpot;
    if (C.bFirstTickOfStep)
    {
        // Tops the bucket up outright, so this step shows a full one even if the vacuuming stopped
        // short.
        FillActive(C, 1.f);
        PlacePawn(C.Character, Ground(C, H - S.BiteDir * 260.0), H + S.BiteDir * 400.0 + FVector(0.0, 0.0, 60.0));
    }
    if (R.AtTime(0.8f))
    {
        R.Shot("bucket_2_carry_full");
        CheckCarry(C, true);
    }
    if (R.AtTime(0.9f) && C.Character->Camera)
    {
        // A point 100 cm ahead and 110 cm below the camera, which tilts the view about 48 degrees
        // down.
        AZorvAutoTest::LookAt(C.Character, C.Character->Camera->GetComponentLocation() + S.BiteDir * 100.0 - FVector(0.0, 0.0, 110.0));
    }
    if (R.AtTime(1.3f))
    {
        R.Shot("bucket_3_full_lookdown");
    }
    if (R.After(1.4f))
    {
        R.NextStep();
    }
}

// Pours once, gathers angles and times every tick from the click on, and judges them all together
// at 2.8 s.
void FeelPour(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FZorvFeelTestState& S = State();
    AZorvSellHopper* Hopper = S.CampHopper.Get();
    if (!Hopper)
    {
        R.Check(false, "the camp hopper");
        R.NextStep();
        return;
    }
    USceneComponent* Root = Hopper->GetRootComponent();
    // How far the hopper is squashed, in percent of its height at rest: a base scale of 1.0 and a
    // present one of 0.95 give 5. The base is stored on the first tick, and until it is above 0
    // the result is 0.
    const float Squat = Root && S.HopperBaseScaleZ > 0.f ? (1.f - float(Root->GetRelativeScale3D().Z) / S.HopperBaseScaleZ) * 100.f : 0.f;
    const double Now = C.World->GetTimeSeconds();
    if (C.bFirstTickOfStep)
    {
        const FVector At = Hopper->GetActorLocation();
        PlacePawn(C.Character, Ground(C, At - Hopper->GetActorForwardVector() * 190.0), At + FVector(0.0, 0.0, 30.0));
        S.HopperBaseScaleZ = Root ? float(Root->GetRelativeScale3D().Z) : 0.f;
        S.MaxSquatPercent = 0.f;
        S.SquatTime = -1.f;
        S.LandTime = -1.f;
        S.TipAngles.clear();
    }
    if (R.AtTime(0.4f))
    {
        R.Shot("pour_before");
    }
    if (R.AtTime(0.6f))
    {
        // Taken from the world clock, not the step clock, because it is compared with the hopper's
        // GulpStartTime below.
        S.ClickTime = Now;
        C.Character->OnPrimaryStarted();
    }
    // The button stays down for half a second, so that a pour which started over while it is held
    // would show up as extra turns in the tip angles.
    if (R.AtTime(1.1f))
    {
        C.Character->OnPrimaryCompleted();
    }
    if (R.StepTime > 0.6f && S.ClickTime >= 0.0)
    {
        const float Since = float(Now - S.ClickTime);
        S.MaxSquatPercent = std::max(S.MaxSquatPercent, Squat);
        if (S.SquatTime < 0.f && Squat > 1.f)
        {
            S.SquatTime = Since;
        }
        // An older gulp starts before the click and is ignored; the 0.01 s is slack for one on the
        // same tick. A click at 12.00 and a gulp at 12.55 give a landing time of 0.55 s.
        if (S.LandTime < 0.f && Hopper->GulpStartTime > S.ClickTime - 0.01)
        {
            S.LandTime = float(Hopper->GulpStartTime - S.ClickTime);
        }
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(C.World))
        {
            S.MaxClodsInAir = std::max(S.MaxClodsInAir, FX->CountLiveDebris());
        }
        if (Since < 1.6f && C.Character->Camera && C.Character->ViewModel)
        {
            // The | is the dot product. Rounding can push it just past 1 for vectors that line up,
            // and acos would then give NaN, so it is clamped first.
            const double Dot = std::clamp(C.Character->Camera->GetForwardVector() | C.Character->ViewModel->GetForwardVector(), -1.0, 1.0);
            S.TipAngles.push_back(float(std::acos(Dot) * 180.0 / UE_PI));
        }
    }
    ShotSeries(R, "pour", 0.6f, 2.6f, 0.08f, 5);
    if (R.AtTime(2.8f))
    {
        const FZorvTipAnalysis Tip = AnalyseTip(S.TipAngles);
        FString Angles;
        for (const float A : S.TipAngles)
        {
            Angles += Str::Printf(" %.0f", A);
        }
        FeelLog("AUTOTEST feel: pour - the bucket's tip angle frame by frame (deg):" + Angles);
        FeelLog(Str::Printf("AUTOTEST feel: pour - %d clods in the air at most; the hopper takes them %.2f s after the click, it squats past 1%% at "
                            "%.2f s (max %.1f%%); the bucket tipped to %.0f deg over %d frames",
                            S.MaxClodsInAir, S.LandTime, S.SquatTime, S.MaxSquatPercent, Tip.LargestDeg, int32(S.TipAngles.size())));
        const float Left = C.Character->Inventory->GetActiveItem().Amount;
        R.Check(Left <= 0.f, Str::Printf("the bucket poured into the camp hopper (%.0f L left)", Left));
        R.Check(S.TipAngles.size() >= 4 && Tip.Turns == 1 && Tip.LargestDeg > 60.f,
                Str::Printf("ZORV-21: the pour is one clear tip and back (%d turn, %.0f deg over), no back-and-forth with LMB held", Tip.Turns,
                            Tip.LargestDeg));
        R.Check(S.MaxClodsInAir >= 3, Str::Printf("ZORV-22: the clods tumble out of the bucket into the hopper (%d clods)", S.MaxClodsInAir));
        // A time that was never set is still -1 and fails: a missing landing falls below 0.35, and
        // a missing squat comes before the landing.
        R.Check(S.LandTime >= 0.35f && S.LandTime <= 0.9f && S.SquatTime >= S.LandTime,
                Str::Printf("ZORV-22: the hopper takes the load when the clods land, %.2f s after the click (it squats at %.2f s), not on the click",
                            S.LandTime, S.SquatTime));
    }
    if (R.After(3.f))
    {
        R.NextStep();
    }
}

// Plays the vacuum and the pour on a spawned crewmate while the player watches from the side.
// Nobody presses a button for the crewmate, so the step sets its item and calls its multicasts
// directly.
void FeelCrewmate(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FZorvFeelTestState& S = State();
    AZorvSellHopper* Hopper = S.CampHopper.Get();
    if (C.bFirstTickOfStep && Hopper && C.Registry)
    {
        const FVector Forward = Hopper->GetActorForwardVector();
        const FVector G = Ground(C, Hopper->GetActorLocation() - Forward * 180.0) + FVector(0.0, 0.0, 95.0);
        AZorvCharacter* Mate = ZorvAutoTest::SpawnCrewWorker(C.World, G, float(Forward.Rotation().Yaw));
        if (Mate)
        {
            UZorvToolDef* Bucket = C.Registry->FindTool(FName("Bucket"));
            FZorvItemInstance Item = FZorvItemInstance::MakeTool(Bucket);
            Item.Resource = C.Registry->FindResource(FName("Soil"));
            // Half a load, so that a heap can be seen while the bucket is held out; it is filled
            // up later, once the swings are over.
            Item.Amount = Bucket ? Bucket->CapacityLitres * 0.5f : 0.f;
            Mate->Inventory->SetSlot(0, Item);
            Mate->Inventory->SetActiveSlot(0);
            S.Crewmate = Mate;
            // Forward turned a quarter turn, (1, 0) to (0, -1), which puts the player 260 cm to
            // the side for a view in profile.
            const FVector Side(Forward.Y, -Forward.X, 0.0);
            PlacePawn(C.Character, Ground(C, G + Side * 260.0 - Forward * 60.0), G - FVector(0.0, 0.0, 20.0));
        }
    }
    AZorvCharacter* Mate = S.Crewmate.Get();
    if (!Mate)
    {
        R.Check(false, "a crewmate to watch");
        R.Finish();
        return;
    }
    const float T = R.StepTime;
    // Fires on the tick that crosses a multiple of 0.3 s: from 0.59 to 0.61 the floor goes from 1
    // to 2. Within the limits this gives swings from 0.6 s to 2.4 s, which cover both pictures and
    // the check at 1.7 s.
    if (T > 0.5f && T < 2.6f && std::floor(T / 0.3f) != std::floor((T - R.LastDeltaSeconds) / 0.3f))
    {
        Mate->MulticastSwing();
    }
    if (R.AtTime(1.2f))
    {
        R.Shot("tp_0_vac_a");
    }
    if (R.AtTime(1.7f))
    {
        R.Shot("tp_0_vac_b");
        const USkeletalMeshComponent* Body = Mate->Body.Get();
        const bool bArmOut = Body && Body->GetSkeletalMesh() && Mate->ArmMontage.IsValid() && Body->IsMontagePlaying(Mate->ArmMontage.Get());
        const int32 Heap = Mate->HeapClodsThirdPerson();
        R.Check(Mate->BucketReach() > 0.7f && bArmOut && Heap >= 1,
                Str::Printf("ZORV-21 third person: a crewmate vacuuming holds the bucket out (reach %.2f, arm out %d) with its heap showing (%d clods)",
                            Mate->BucketReach(), bArmOut ? 1 : 0, Heap));
    }
    if (R.AtTime(3.2f))
    {
        if (FZorvItemInstance* Item = Mate->Inventory->GetActiveItemPtr())
        {
            const UZorvToolDef* Tool = Item->Tool.Get();
            Item->Amount = Tool && Tool->ToolClass == EZorvToolClass::Container ? Tool->CapacityLitres : 0.f;
            Mate->Inventory->MarkChanged();
        }
    }
    if (R.AtTime(3.6f))
    {
        R.Shot("tp_1_full");
    }
    if (R.AtTime(4.f) && Hopper)
    {
        if (FZorvItemInstance* Item = Mate->Inventory->GetActiveItemPtr())
        {
            const UZorvResourceDef* Resource = Item->Resource.Get();
            const FLinearColor Colour = Resource ? Resource->PileColor : FLinearColor(0.3f, 0.2f, 0.1f, 1.f);
            // The count travels as one byte, so it is clamped first; 300 would otherwise wrap
            // round to 44. Count and colour must be read before the item is emptied below.
            Mate->MulticastPour(Hopper->GetActorLocation() + FVector(0.0, 0.0, 40.0), uint8(std::clamp(ClodsShown(Item->Amount), 0, 255)),
                                Colour.ToFColor(false));
            Item->Amount = 0.f;
            Item->Resource = nullptr;
            Mate->Inventory->MarkChanged();
        }
    }
    // 0.35 s after the pour began, while the bucket should still be tipped and the clods still in
    // flight.
    if (R.AtTime(4.35f))
    {
        UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(C.World);
        const int32 Live = FX ? FX->CountLiveDebris() : 0;
        const float Phase = Mate->GetPourPhase();
        R.Check(Phase > 0.f && FX && Live > 0,
                Str::Printf("ZORV-21 third person: the crewmate's pour tips the bucket (phase %.2f) and its clods fly (%d)", Phase, Live));
    }
    ShotSeries(R, "tp_2_pour", 4.f, 5.4f, 0.1f, 3);
    if (R.After(5.6f))
    {
        // The crewmate was spawned for this step alone, so it is removed before the run ends.
        Mate->Destroy();
        R.Finish();
    }
}
