// "railslope" / "railslopecheck": track on slopes and the machines that move carts up and down.
// The first run digs a 23 degree ramp into a pit and a shaft with a gallery off its floor, lays
// eight single pieces down the ramp (each settles on the grade and starts at the last one's free
// end), is refused track up the pit's wall, and then plays a loaded cart on the ramp: parked with
// its brake on, let go into a runaway that knocks Dave over, hauled up and lowered by the incline
// winch by hand, and driven back up by itself once a generator powers it. A second cart rolls down
// the gallery onto the mine cage, rides it to the top, rolls off and tips its clay into a bin. The
// site is saved mid-haul; the check run, a new process on that save, finds the track, the carts,
// the bin's clay, the winch picking its haul back up and the cage at its top stop.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvCargoLift.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvInclineWinch.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The ramp's top and the shaft's axis on the site.
const FVector RampPoint(-2600.0, -3600.0, 0.0);
// X and Y are what the steps take from these two points; the heights are traced on the terrain.
const FVector ShaftPoint(1400.0, -3600.0, 0.0);

// What the first run carries from step to step. The actors are weak pointers, so one that has been
// destroyed reads as null. MarkA, MarkB, Sum, Samples and the two flags are scratch values whose
// meaning changes with the step, so a step that uses them sets them on its first tick and must not
// expect the previous step's meaning.
struct FRailSlopeRun
{
    // Ground height at the top of the ramp, traced before digging. The ramp's floor, the track and
    // the camera positions are worked out from it, and the dug ground could no longer supply it.
    float RampTopZ = 0.f;
    float CollarZ = 0.f;
    TArray<TWeakObjectPtr<AZorvRail>> RampRails;
    TWeakObjectPtr<AZorvMineCart> SlopeCart;
    TWeakObjectPtr<AZorvMineCart> CageCart;
    TWeakObjectPtr<AZorvInclineWinch> Winch;
    TWeakObjectPtr<AZorvCargoLift> Cage;
    TWeakObjectPtr<AZorvStorageBin> CageBin;
    TWeakObjectPtr<AZorvCharacter> Dave;
    // Distance down the line in the runaway and haul steps, top speed on level track in the climb,
    // and the time of boarding in the cage step.
    float MarkA = 0.f;
    // Time of release in the runaway step; in the cage step a stage counter that goes 0, 1, 2.
    float MarkB = 0.f;
    // Seconds the cart has stood still in the runaway step; in the haul and the climb the sum of
    // sampled speeds, divided by Samples for the average.
    float Sum = 0.f;
    int32 Samples = 0;
    bool bFlagA = false;
    bool bFlagB = false;
};

// StepSite replaces this with a fresh value, so nothing of an earlier run is left in it. The check
// run does not read it: it is a new process and has to find its actors in the loaded world.
FRailSlopeRun GSlope;

// A missing cart counts as standing still, and so does a crawl of up to 1 cm/s in either
// direction.
bool Moving(const AZorvMineCart* Cart) { return Cart && std::fabs(Cart->Speed) > 1.f; }

// Callers pass 3000 as FromZ for open ground and a height below the rim for the floor of the pit
// or the shaft.
float GroundZ(const UWorld* World, double X, double Y, double FromZ) { return ZorvAutoTest::RailSlopeGroundZ(World, float(X), float(Y), float(FromZ)); }

/// The higher of the ground under (X, Y) and the ramp's top, for standing the camera above both.
double AboveGround(const UWorld* World, double X, double Y) { return std::max(double(GroundZ(World, X, Y, 3000.0)), double(GSlope.RampTopZ)); }

// The result can be null, which is logged here with the tool's id; callers test for it before they
// use the actor.
AZorvPlaceable* SpawnKit(const FZorvScenarioContext& C, const char* ToolId, const FTransform& At)
{
    AZorvPlaceable* Kit = ZorvAutoTest::SpawnKitAt(C.World, C.Registry, FName(ToolId), At);
    if (!Kit)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST railslope: no tool %s", ToolId);
    }
    return Kit;
}

/// A straight 2 m piece where the slope check puts it, or none when the check refuses.
AZorvRail* LayRailPiece(const FZorvScenarioContext& C, const FVector& Point, float YawDeg)
{
    return ZorvAutoTest::SpawnRailOnSlope(C.World, C.Registry, Point, YawDeg);
}

// The far end, where the next piece of a line starts.
FVector EndOf(const AZorvRail* Rail) { return ZorvAutoTest::SegmentEnd(Rail, true); }

/// Up to Count pieces one after another from Start heading YawDeg; the first refusal stops it.
TArray<TWeakObjectPtr<AZorvRail>> LayLine(const FZorvScenarioContext& C, FVector Start, float YawDeg, int32 Count)
{
    // Start is a copy that moves along with the line: after each piece it becomes that piece's far
    // end, height included, so the next piece begins where the slope has taken the last one. A
    // refusal leaves a shorter array and no error, so callers have to compare its size with what
    // they asked for.
    TArray<TWeakObjectPtr<AZorvRail>> Laid;
    for (int32 I = 0; I < Count; ++I)
    {
        AZorvRail* Piece = LayRailPiece(C, Start, YawDeg);
        if (!Piece)
        {
            break;
        }
        Laid.push_back(Piece);
        Start = EndOf(Piece);
    }
    return Laid;
}

// Does nothing without a container or a registry. The amount accepted is not looked at here; later
// checks read the litres from the cart or the bin.
void AddLoad(const FZorvScenarioContext& C, IZorvBulkContainer* Container, const char* ResourceId, float Litres)
{
    if (Container && C.Registry)
    {
        Container->AddBulk(C.Registry->FindResource(FName(ResourceId)), Litres, nullptr);
    }
}

// Rail must not be null. The cart takes over the rail's rotation and stands at the height of its
// running surface, so on the ramp it starts tilted with the track.
AZorvMineCart* CartOn(const FZorvScenarioContext& C, const AZorvRail* Rail, float AlongCm, const char* ResourceId, float Litres)
{
    AZorvMineCart* Cart = Cast<AZorvMineCart>(SpawnKit(C, "MineCart", FTransform(Rail->GetActorRotation(), Rail->GetTrackSurfaceAtDistance(AlongCm))));
    AddLoad(C, Cart, ResourceId, Litres);
    return Cart;
}

void Place(const FZorvScenarioContext& C, const FVector& At, const FVector& Look) { ZorvAutoTest::PlacePawn(C.Character, At, Look); }

// Digs the site in one call once the terrain is ready. Both ground heights are traced before the
// digging at their spot, because afterwards the same trace would find a dug floor.
void StepSite(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
    {
        return;
    }
    GSlope = FRailSlopeRun();
    const FVector& R = RampPoint;
    const FVector& S = ShaftPoint;
    const double Top = GSlope.RampTopZ = GroundZ(C.World, R.X, R.Y, 3000.0);
    // The ramp falls 10.5 cm every 25 cm (about 23 degrees) for 11 m into a flat pit.
    for (int32 I = 0; I < 44; ++I)
    {
        ZorvAutoTest::CarveBox(C.Terrain, FVector(R.X + 25.0 * I, R.Y - 160.0, Top - 10.5 * (I + 1)), FVector(R.X + 25.0 * (I + 1), R.Y + 160.0, Top + 400.0));
    }
    // The pit's floor is at the same 462 cm as the last column, so there is no step where the
    // track runs off the ramp onto the flat.
    ZorvAutoTest::CarveBox(C.Terrain, FVector(R.X + 1100.0, R.Y - 160.0, Top - 462.0), FVector(R.X + 1750.0, R.Y + 160.0, Top + 400.0));
    const double Collar = GSlope.CollarZ = GroundZ(C.World, S.X, S.Y, 3000.0);
    ZorvAutoTest::CarveBox(C.Terrain, FVector(S.X - 135.0, S.Y - 135.0, Collar - 460.0), FVector(S.X + 135.0, S.Y + 135.0, Collar + 300.0));
    // The gallery begins at 100 cm, inside the shaft's half width of 135, so the two volumes
    // overlap by 35 cm and no wall is left between them. Its floor is 15 cm above the shaft's, and
    // its ceiling stays 215 cm below the collar, leaving the ground above it closed.
    ZorvAutoTest::CarveBox(C.Terrain, FVector(S.X + 100.0, S.Y - 110.0, Collar - 445.0), FVector(S.X + 900.0, S.Y + 110.0, Collar - 215.0));
    // Raises a low balance to $1000 and leaves a higher one alone.
    if (C.GameState->BalanceCents < 100000)
    {
        C.GameState->BalanceCents = 100000;
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST railslope: ramp top z %.0f, shaft collar z %.0f", Top, Collar);
    Runner.NextStep();
}

void LayRampAndCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector& R = RampPoint;
    // Over 1100 cm the ramp falls 462 cm, which makes about 1193 cm along the slope. Six pieces of
    // 200 cm cover that, and the last two lie on the floor of the pit.
    GSlope.RampRails = LayLine(C, FVector(R.X + 2.0, R.Y, GSlope.RampTopZ), 0.f, 8);
    const TArray<TWeakObjectPtr<AZorvRail>>& Rails = GSlope.RampRails;
    FString Pitches;
    int32 OnGrade = 0;
    int32 Joints = 0;
    for (size_t I = 0; I < Rails.size(); ++I)
    {
        const AZorvRail* Rail = Rails[I].Get();
        const float Grade = Rail->GetGradeDegrees();
        Pitches += Str::Printf("%s%.1f", I == 0 ? "" : ", ", Grade);
        // The line runs downhill, so its grades are negative. The two pieces on the pit's floor
        // are left out by the index, which is why the count to reach is six and not eight.
        OnGrade += I < 6 && Grade >= -30.5f && Grade < -15.f ? 1 : 0;
        if (I > 0)
        {
            const AZorvRail* Before = Rails[I - 1].Get();
            // A joint counts when the ends are less than 1 cm apart and the earlier piece also
            // names this one as its neighbour; touching without being linked is not enough. Eight
            // pieces make seven joints.
            Joints += FVector::Dist(Rail->GetLocationAtDistance(0.f), EndOf(Before)) < 1.0 && Before->GetNeighbourRail(true) == Rail ? 1 : 0;
        }
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST railslope: rail pitches %s", Pitches.c_str());
    Runner.Check(Rails.size() == 8 && OnGrade == 6, Str::Printf("6 sections laid down the ramp on its grade (%d/6, pitches %s)", OnGrade, Pitches.c_str()));
    Runner.Check(Joints == 7, Str::Printf("each section continues the last one's free end, pitch and all (%d/7 joints)", Joints));
    double WorstGap = 0.0;
    for (const TWeakObjectPtr<AZorvRail>& Weak : Rails)
    {
        float Ground = 0.f;
        if (const AZorvRail* Rail = Weak.Get(); Rail && ZorvSplines::TraceGround(C.World, EndOf(Rail), 60.f, 120.f, Ground))
        {
            // The absolute value treats an end sunk into the ground like one hovering above it.
            WorstGap = std::max(WorstGap, std::fabs(EndOf(Rail).Z - double(Ground)));
        }
    }
    Runner.Check(WorstGap < 12.0, Str::Printf("track sits flush on the slope (worst end gap %.1f cm)", WorstGap));
    // This point is on the pit's floor, 40 cm from the side wall at 160, and the heading of 90
    // degrees points straight at that wall, so a 2 m piece would have to climb it.
    const double WallX = R.X + 1250.0, WallY = R.Y + 120.0;
    const FVector AtWall(WallX, WallY, GroundZ(C.World, WallX, WallY, GSlope.RampTopZ - 200.0));
    FTransform Ignored;
    FText Refusal;
    const bool bWallAccepted = AZorvRail::CheckTrackSlope(C.World, AtWall, 90.f, Ignored, Refusal);
    // The refusal has to mention steepness, so being turned down for another reason does not pass.
    // Lower-casing the text first makes the capital letters irrelevant.
    Runner.Check(!bWallAccepted && Str::Contains(Str::ToLower(Refusal.ToString()), "steep"),
                 Str::Printf("track up the pit wall is refused: \"%s\"", Refusal.ToString().c_str()));
}

// Relies on the ramp's rails being laid: the winch is expected to have found the first piece as
// its top rail by the time it has been spawned, and the cart is set on that same piece.
void PlaceWinchCartAndDave(FZorvScenarioContext& C)
{
    const FVector& R = RampPoint;
    const TArray<TWeakObjectPtr<AZorvRail>>& Rails = GSlope.RampRails;
    AZorvInclineWinch* Winch = Cast<AZorvInclineWinch>(SpawnKit(C, "InclineWinch", FTransform(FVector(R.X - 230.0, R.Y + 40.0, GSlope.RampTopZ))));
    GSlope.Winch = Winch;
    const AZorvRail* First = Rails.empty() ? nullptr : Rails[0].Get();
    const float Chain = Winch ? Winch->GetChainLength() : 0.f;
    // Eight pieces of 200 cm give the 1600 cm of chain. The distances down the line in the later
    // steps are judged against this length.
    C.Runner.Check(Winch && First && Winch->TopRail.Get() == First && std::fabs(Chain - 1600.f) < 1.f,
                   Str::Printf("incline winch attached to the top of the 8-section line (%.0f m)", Chain / 100.f));
    if (First)
    {
        // The check run expects these 250 litres again as the load of both carts together, so the
        // two numbers belong together.
        GSlope.SlopeCart = CartOn(C, First, 90.f, "Soil", 250.f);
    }
    // At 1330 cm he stands on the flat part of the line, past the foot of the ramp at 1100, and 10
    // cm off its middle, in the path of the runaway.
    const double DaveX = R.X + 1330.0, DaveY = R.Y + 10.0;
    AZorvCharacter* Dave = ZorvAutoTest::SpawnCrewWorker(C.World, FVector(DaveX, DaveY, GroundZ(C.World, DaveX, DaveY, GSlope.RampTopZ) + 95.0), 180.f);
    ZorvAutoTest::DressCrewmate(Dave, "Dave", 0);
    GSlope.Dave = Dave;
}

void PlaceCageAndCheck(FZorvScenarioContext& C)
{
    const FVector& S = ShaftPoint;
    // The trace height is 150 cm below the collar, inside the shaft, so the cage is placed on the
    // shaft's floor.
    AZorvCargoLift* Cage = Cast<AZorvCargoLift>(SpawnKit(C, "CargoLift", FTransform(FVector(S.X, S.Y, GroundZ(C.World, S.X, S.Y, GSlope.CollarZ - 150.0)))));
    GSlope.Cage = Cage;
    const AZorvLiftRail* Stub = Cage ? Cage->RailStub.Get() : nullptr;
    TArray<TWeakObjectPtr<AZorvRail>> Gallery, TopRails;
    if (Stub)
    {
        const FVector StubEnd = EndOf(Stub);
        // The gallery continues from the stub where the cage now stands. The top rails start at
        // the same X and Y, raised by the distance the cage still has to travel, so that the stub
        // lines up with them once it arrives there.
        Gallery = LayLine(C, StubEnd, 0.f, 3);
        TopRails = LayLine(C, StubEnd + FVector(0.0, 0.0, Cage->TopZ - Cage->GetActorLocation().Z), 0.f, 2);
    }
    if (TopRails.size() == 2)
    {
        const AZorvRail* Last = TopRails[1].Get();
        // The bin stands 160 cm past the end of the last top rail in the direction the rail
        // points, so a cart leaving the cage ends its run in front of it.
        const FVector Beyond = EndOf(Last) + Last->GetDirectionAtDistance(Last->GetLength()) * 160.0;
        GSlope.CageBin = Cast<AZorvStorageBin>(SpawnKit(C, "StorageBin", FTransform(FVector(Beyond.X, Beyond.Y, GroundZ(C.World, Beyond.X, Beyond.Y, 3000.0)))));
    }
    // The test for an empty gallery has to come before its first piece is read.
    const bool bJoined = Stub && !Gallery.empty() && Stub->GetNeighbourRail(true) == Gallery[0].Get();
    C.Runner.Check(Stub && Gallery.size() == 3 && TopRails.size() == 2 && bJoined,
                   Str::Printf("mine cage with a rail stub: %d sections into the gallery joined at the bottom station, %d laid from its top station (%.1f m shaft)",
                               int32(Gallery.size()), int32(TopRails.size()), Cage ? (Cage->TopZ - Cage->BottomZ) / 100.f : 0.f));
    if (Gallery.size() == 3)
    {
        // The cart starts halfway along the third and farthest gallery piece. Its 200 litres are
        // what the bin is later expected to receive, less a margin of 10.
        GSlope.CageCart = CartOn(C, Gallery[2].Get(), 100.f, "Clay", 200.f);
    }
}

void StepBuild(FZorvScenarioContext& C)
{
    // The dug ground is traced only once its colliders are rebuilt.
    if (!C.Runner.PastTime(2.5f) || !ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain))
    {
        return;
    }
    // The order matters: the winch and the slope cart both need the first ramp piece, so the track
    // comes first. The cage follows as a group of its own at the shaft.
    LayRampAndCheck(C);
    PlaceWinchCartAndDave(C);
    PlaceCageAndCheck(C);
    const FVector& R = RampPoint;
    Place(C, FVector(R.X + 650.0, R.Y - 900.0, GSlope.RampTopZ + 250.0), FVector(R.X + 700.0, R.Y, GSlope.RampTopZ - 250.0));
    C.Runner.NextStep();
}

// Lets the parked cart go at 1.5 s and follows it until it has come to rest. Cart and Winch are
// not null and the first ramp piece exists, which PlayFirstRun has tested before calling.
void StepRunaway(FZorvScenarioContext& C, AZorvMineCart* Cart, AZorvInclineWinch* Winch)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector& R = RampPoint;
    const AZorvRail* First = GSlope.RampRails[0].Get();
    if (C.bFirstTickOfStep)
    {
        GSlope.MarkA = Winch->GetCartDistance(Cart);
        // A release time beyond the 20 s limit stands for not released yet: StepTime minus 100
        // stays negative, so the parked cart cannot be taken for one that has finished its run.
        GSlope.MarkB = 100.f;
        GSlope.Sum = 0.f;
        GSlope.bFlagA = GSlope.bFlagB = false;
        const double X = R.X + 380.0, Y = R.Y - 330.0;
        Place(C, FVector(X, Y, AboveGround(C.World, X, Y) + 430.0), FVector(R.X + 700.0, R.Y + 20.0, GSlope.RampTopZ - 330.0));
    }
    if (Runner.AtTime(1.5f))
    {
        // Has to be judged before the release below. The cart must still be on the first piece and
        // within 1 cm of the distance noted on the first tick.
        Runner.Check(Cart->Segment.Get() == First && std::fabs(Winch->GetCartDistance(Cart) - GSlope.MarkA) < 1.f && !Moving(Cart),
                     Str::Printf("a loaded cart parked on the %.0f degree ramp stays put (brake on)", First ? std::fabs(First->GetGradeDegrees()) : 0.f));
        Cart->Release();
        GSlope.MarkB = Runner.StepTime;
    }
    const AZorvCharacter* Dave = GSlope.Dave.Get();
    // Latched at the first sight of him down, because he may be on his feet again when the result
    // is judged.
    if (!GSlope.bFlagA && Dave && Dave->Knock.bDown)
    {
        GSlope.bFlagA = true;
        Runner.Shot("01b_dave_meets_the_cart");
    }
    // Any movement sets the rest time back to zero, so the moment of standstill when the cart
    // turns round after a bounce does not end the step.
    GSlope.Sum = Moving(Cart) ? 0.f : GSlope.Sum + Runner.LastDeltaSeconds;
    if (Runner.AtTime(2.6f))
    {
        Runner.Shot("01_runaway");
    }
    // Normally ends after more than 4 s from the release and more than 1.5 s of rest; released at
    // 1.5 s, that is past 5.5 s at the earliest. The 20 s limit lets the checks run even if the
    // cart does not settle.
    if ((Runner.StepTime - GSlope.MarkB > 4.f && GSlope.Sum > 1.5f) || Runner.StepTime > 20.f)
    {
        const float D = Winch->GetCartDistance(Cart);
        const float Line = Winch->GetChainLength();
        // The factor 0.036 turns cm/s into km/h: 1000 cm/s is 36 km/h.
        UE_LOG(LogZorvane, Display, "AUTOTEST railslope: runaway peak %.0f cm/s (%.0f km/h), %d bumps, rests %.1f m down the %.0f m line, status '%s'",
               Cart->PeakSpeed, Cart->PeakSpeed * 0.036f, Cart->BumpCount, D / 100.f, Line / 100.f, Cart->StatusText.c_str());
        // A cart merely pushed along would not reach twice the push speed, and 1200 cm down the
        // line is the length of the six ramp pieces, so both together show a run down the whole
        // slope.
        Runner.Check(Cart->PeakSpeed > 2.f * Cart->PushSpeedCmPerSec && D > 1200.f,
                     Str::Printf("let go, the loaded cart rolled down by itself and ran away (top speed %.1f m/s, %.0f km/h)", Cart->PeakSpeed / 100.f,
                                 Cart->PeakSpeed * 0.036f));
        // With 1600 cm of line the cart has to rest beyond 1200 cm, somewhere on the last two
        // pieces.
        Runner.Check(Cart->BumpCount >= 1 && !Moving(Cart) && D > Line - 400.f,
                     Str::Printf("it hit the buffer stop at the bottom (%d bump%s) and came to rest %.1f m from it", Cart->BumpCount,
                                 Cart->BumpCount == 1 ? "" : "s", (Line - D) / 100.f));
        Runner.Check(GSlope.bFlagA, "the runaway ragdolled Dave, who was standing on the track");
        Runner.NextStep();
    }
}

void StepHaul(FZorvScenarioContext& C, AZorvMineCart* Cart, AZorvInclineWinch* Winch)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector& R = RampPoint;
    if (C.bFirstTickOfStep)
    {
        // The state is checked in this same tick, so the interaction has to start the haul at once
        // and not on a later update.
        Winch->Interact(C.Character);
        GSlope.MarkA = Winch->GetCartDistance(Cart);
        GSlope.Sum = 0.f;
        GSlope.Samples = 0;
        Runner.Check(Winch->State == EZorvInclineState::Hauling && Winch->Cart.Get() == Cart,
                     Str::Printf("E on the winch: hauling the cart up (%s)", Winch->Status.c_str()));
    }
    // The first second is left out, so the start of the haul does not pull the average speed down.
    if (Winch->State == EZorvInclineState::Hauling && Runner.StepTime > 1.f)
    {
        GSlope.Sum += std::fabs(Cart->Speed);
        ++GSlope.Samples;
    }
    if (Runner.AtTime(5.f))
    {
        const double X = R.X - 120.0, Y = R.Y - 300.0;
        Place(C, FVector(X, Y, AboveGround(C.World, X, Y) + 330.0), Cart->GetActorLocation() - FVector(150.0, 0.0, 0.0));
        Runner.Check(Winch->RopeLengthCm > 300.f, Str::Printf("the rope runs from the drum down the track to the cart (%.1f m)", Winch->RopeLengthCm / 100.f));
    }
    if (Runner.AtTime(5.5f))
    {
        Runner.Shot("02_winch_haul");
    }
    // Idle means the haul is over, since it was started on the first tick. If the 24 s limit ends
    // the step instead, the winch is not idle and the check below fails.
    if ((Winch->State == EZorvInclineState::Idle && Runner.StepTime > 1.f) || Runner.StepTime > 24.f)
    {
        const float Average = GSlope.Samples > 0 ? GSlope.Sum / float(GSlope.Samples) : 0.f;
        // Arriving is not enough: more than 200 of the 250 litres must still be aboard.
        Runner.Check(Winch->State == EZorvInclineState::Idle && Winch->GetCartDistance(Cart) < 5.f && Cart->LoadLitres > 200.f,
                     Str::Printf("the winch hauled the loaded cart %.1f m up to the top in %.1f s", GSlope.MarkA / 100.f, Runner.StepTime));
        Runner.Check(std::fabs(Average - Winch->HandSpeedCmPerSec) < 10.f, Str::Printf("at a steady %.2f m/s (by hand, unpowered)", Average / 100.f));
        Runner.NextStep();
    }
}

// Continues from the top of the line, where the haul left the cart, and uses the same interaction
// to send it down again.
void StepLower(FZorvScenarioContext& C, AZorvMineCart* Cart, AZorvInclineWinch* Winch)
{
    AZorvAutoTest& Runner = C.Runner;
    if (C.bFirstTickOfStep)
    {
        Winch->Interact(C.Character);
        Runner.Check(Winch->State == EZorvInclineState::Lowering, Str::Printf("E again: lowering it (%s)", Winch->Status.c_str()));
    }
    if ((Winch->State == EZorvInclineState::Idle && Runner.StepTime > 1.f) || Runner.StepTime > 24.f)
    {
        const float D = Winch->GetCartDistance(Cart);
        // The cart must stop within 5 cm of the end of the chain, beyond 1595 of 1600 cm, and be
        // standing still, which a cart that broke away and bounced back would not manage.
        Runner.Check(Winch->State == EZorvInclineState::Idle && D > Winch->GetChainLength() - 5.f && !Moving(Cart),
                     Str::Printf("the winch lowered it to the bottom of the line (%.1f m) in %.1f s, no runaway", D / 100.f, Runner.StepTime));
        Runner.NextStep();
    }
}

// Nobody touches the winch in this step. The generator is the one thing added, so the cart has to
// start and climb on power alone.
void StepClimb(FZorvScenarioContext& C, AZorvMineCart* Cart, AZorvInclineWinch* Winch)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector& R = RampPoint;
    if (C.bFirstTickOfStep)
    {
        const double X = R.X + 600.0, Y = R.Y + 500.0;
        // Placed 500 cm to the side, well clear of the cut, whose edge is at 160.
        AZorvGenerator* Generator = Cast<AZorvGenerator>(SpawnKit(C, "Generator", FTransform(FVector(X, Y, GroundZ(C.World, X, Y, 3000.0)))));
        AddLoad(C, Generator, "Coal", 120.f);
        GSlope.Sum = 0.f;
        GSlope.Samples = 0;
        GSlope.MarkA = 0.f;
        GSlope.bFlagA = GSlope.bFlagB = false;
    }
    const AZorvRail* Track = Cart->Segment.Get();
    // Negative speed is travel towards the start of the line, which here means uphill. Speeds on
    // the slope are averaged, while on nearly level track the highest one is kept as the
    // yardstick.
    if (Track && Track->GetGradeDegrees() < -15.f && Cart->Speed < -1.f && Cart->bPowered)
    {
        GSlope.Sum += std::fabs(Cart->Speed);
        ++GSlope.Samples;
    }
    else if (Track && std::fabs(Track->GetGradeDegrees()) < 3.f && Cart->bPowered)
    {
        GSlope.MarkA = std::max(GSlope.MarkA, std::fabs(Cart->Speed));
    }
    // The count can stay at 60 for several ticks while the cart is off the slope, so the flag
    // keeps the shot and the camera move from being repeated.
    if (GSlope.Samples == 60 && !GSlope.bFlagB)
    {
        GSlope.bFlagB = true;
        const FVector Behind = Cart->GetActorLocation() + FVector(-260.0, -300.0, 0.0);
        Place(C, FVector(Behind.X, Behind.Y, AboveGround(C.World, Behind.X, Behind.Y) + 320.0), Cart->GetActorLocation());
        Runner.Shot("03_powered_climb");
    }
    // Records whether the winch did anything during the climb, even if it is idle again at the
    // end.
    if (Winch->State != EZorvInclineState::Idle)
    {
        GSlope.bFlagA = true;
    }
    const float D = Winch->GetCartDistance(Cart);
    // At least one sample from the slope is required, so being at the top counts only after a
    // climb that was seen.
    if ((GSlope.Samples >= 1 && D < 2.f) || Runner.StepTime > 40.f)
    {
        const float Average = GSlope.Samples > 0 ? GSlope.Sum / float(GSlope.Samples) : 0.f;
        Runner.Check(Cart->bPowered && D < 2.f, Str::Printf("powered, the loaded cart drove itself back up to the top in %.1f s", Runner.StepTime));
        // The average climb must exceed 40 cm/s and stay below 60 percent of the level speed: with
        // 240 cm/s on the level, for example, it has to be under 144.
        Runner.Check(Average > 40.f && Average < 0.6f * GSlope.MarkA,
                     Str::Printf("climbing loaded it crawls at %.2f m/s (%.2f m/s on the level)", Average / 100.f, GSlope.MarkA / 100.f));
        Runner.Check(!GSlope.bFlagA && Winch->bPowered, "the powered winch left the self-driving cart alone");
        Runner.NextStep();
    }
}

void StepCage(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvMineCart* Cart = GSlope.CageCart.Get();
    AZorvCargoLift* Cage = GSlope.Cage.Get();
    const AZorvLiftRail* Stub = Cage ? Cage->RailStub.Get() : nullptr;
    // PlayFirstRun's test covers the ramp's cart and winch and not these, so the step looks after
    // its own actors.
    if (!Cart || !Stub)
    {
        Runner.Check(false, "cage and its cart set up");
        Runner.Finish();
        return;
    }
    const FVector& S = ShaftPoint;
    if (C.bFirstTickOfStep)
    {
        // The gallery was laid outwards from the stub, so direction -1 sends the cart towards the
        // cage.
        Cart->PushFrom(-1, C.Character);
        GSlope.bFlagA = GSlope.bFlagB = false;
        GSlope.MarkA = GSlope.MarkB = 0.f;
        Place(C, FVector(S.X + 870.0, S.Y + 20.0, Cage->BottomZ + 175.0), FVector(S.X - 60.0, S.Y, Cage->BottomZ + 70.0));
    }
    // The cart's own flag and its attachment to this cage must agree before it counts as aboard.
    if (!GSlope.bFlagA && Cart->bOnCage && Cart->GetAttachParentActor() == Cage)
    {
        GSlope.bFlagA = true;
        GSlope.MarkA = Runner.StepTime;
        // Expected height of the cart at the bottom station: the station, plus the stub's offset
        // on the cage, plus the height of the running surface above the rail's origin. It is
        // compared here because the cage has not yet taken the cart up.
        const double Seated = Cage->BottomZ + AZorvCargoLift::StubOffset.Z + AZorvRail::SurfaceHeightCm;
        Runner.Check(std::fabs(Cart->GetActorLocation().Z - Seated) < 6.0 && Cage->bCartAboard,
                     Str::Printf("pushed down the gallery, the cart rolled onto the cage and stopped on its deck (%.1f s)", Runner.StepTime));
    }
    if (GSlope.bFlagA && Runner.AtTime(GSlope.MarkA + 1.f))
    {
        Runner.Shot("04_cart_on_cage");
    }
    // The cart must still be aboard when it is more than 300 cm above the bottom, so a cage that
    // rose without it would not count as a ride.
    if (GSlope.bFlagA && Cart->bOnCage && Cart->GetActorLocation().Z > Cage->BottomZ + 300.0)
    {
        GSlope.bFlagB = true;
    }
    // Stage 0 waits for a cage that has carried the cart to reach its top stop. The exact
    // comparison holds because MarkB is given no values but 0, 1 and 2 in this step.
    if (GSlope.bFlagB && GSlope.MarkB == 0.f && std::fabs(Cage->GetActorLocation().Z - Cage->TopZ) < 1.0)
    {
        GSlope.MarkB = 1.f;
        Place(C, FVector(S.X + 380.0, S.Y - 420.0, GSlope.CollarZ + 220.0), Cage->GetActorLocation() + FVector(150.0, 0.0, 50.0));
    }
    if (GSlope.MarkB == 1.f && !Cart->bOnCage)
    {
        GSlope.MarkB = 2.f;
        Runner.Shot("05_rolling_off_the_cage");
    }
    const AZorvStorageBin* Bin = GSlope.CageBin.Get();
    const float BinLitres = Bin ? Bin->GetBulkLitres() : 0.f;
    // Waits until the clay is in the bin and the cart has stopped; the 30 s limit ends a delivery
    // that got stuck, and the checks then report how far it came.
    if ((BinLitres > 190.f && !Moving(Cart)) || Runner.StepTime > 30.f)
    {
        Runner.Shot("06_cage_delivered");
        Runner.Check(GSlope.bFlagB, Str::Printf("the loaded cart sent the cage up by itself and rode it %.1f m up the shaft", (Cage->TopZ - Cage->BottomZ) / 100.f));
        // The height, no more than 60 cm below the top station, tells a cart on the upper rails
        // from one that rolled back into the gallery.
        Runner.Check(!Cart->bOnCage && Cart->Segment.Get() != Stub && Cart->GetActorLocation().Z > Cage->TopZ - 60.0,
                     "at the top it rolled off the cage onto the connecting rails");
        const FVector BinAt = Bin ? Bin->GetActorLocation() : FVector::ZeroVector;
        Runner.Check(BinLitres > 190.f && Cart->LoadLitres < 1.f,
                     Str::Printf("and tipped its clay into the bin at the end of the line (%.0f L; cart %.0f L, '%s', %.0f cm from the bin, "
                                 "%.0f of %.0f cm along its rail at %.0f cm/s%s)",
                                 BinLitres, Cart->LoadLitres, Cart->StopReason.c_str(), FVector::Dist(Cart->GetActorLocation(), BinAt), Cart->Distance,
                                 Cart->Segment.Get() ? Cart->Segment->GetLength() : -1.f, Cart->Speed, Cart->bBrake ? ", braked" : ""));
        Runner.NextStep();
    }
}

// Sets the winch going and saves 1.5 s later while it is still at work, which gives the check run
// something to resume.
void StepSave(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvInclineWinch* Winch = GSlope.Winch.Get();
    if (C.bFirstTickOfStep && Winch)
    {
        Winch->Interact(C.Character);
        UE_LOG(LogZorvane, Display, "AUTOTEST railslope: before saving the winch is %s", Winch->Status.c_str());
    }
    if (Runner.AtTime(1.5f))
    {
        AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("RailSlope");
        // A winch that has gone idle fails this before anything is written, and Slot is tested
        // before it is dereferenced.
        Runner.Check(GameMode && Winch && Winch->State != EZorvInclineState::Idle && Slot && GameMode->SaveWorld(*Slot, true, false),
                     "saved slot RailSlope with the winch mid-haul");
        Runner.Finish();
    }
}

// Steps 0, 1, 6 and 7 are handled first because they test their own actors, and in the first two
// the cart and winch do not exist yet. The steps in between share the test below, which lets their
// functions use cart, winch and first rail directly.
void PlayFirstRun(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    switch (Runner.Step)
    {
    case 0:
        StepSite(C);
        return;
    case 1:
        StepBuild(C);
        return;
    case 6:
        StepCage(C);
        return;
    case 7:
        StepSave(C);
        return;
    default:
        break;
    }
    AZorvMineCart* Cart = GSlope.SlopeCart.Get();
    AZorvInclineWinch* Winch = GSlope.Winch.Get();
    if (!Cart || !Winch || GSlope.RampRails.empty() || !GSlope.RampRails[0].Get())
    {
        if (Runner.Step == 2)
        {
            Runner.Check(false, "cart and winch placed");
        }
        Runner.Finish();
        return;
    }
    switch (Runner.Step)
    {
    case 2:
        StepRunaway(C, Cart, Winch);
        return;
    case 3:
        StepHaul(C, Cart, Winch);
        return;
    case 4:
        StepLower(C, Cart, Winch);
        return;
    case 5:
        StepClimb(C, Cart, Winch);
        return;
    default:
        return;
    }
}

// --- The check run ---

struct FRailSlopeCheck
{
    // Set once the winch has been seen working with a loaded cart, and kept after the haul has
    // ended.
    bool bResumed = false;
    float ResumedAt = 0.f;
};

FRailSlopeCheck GCheck;

// Returns the last actor of the type in the world's iteration order, or null when there is none.
template <typename T> T* LastOf(UWorld* World)
{
    T* Last = nullptr;
    for (T* Actor : TActorRange<T>(World))
    {
        Last = Actor;
    }
    return Last;
}

void PlayCheckRun(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (C.bFirstTickOfStep)
    {
        // The time needs no reset, as it is written whenever the flag is set and means nothing
        // without it.
        GCheck.bResumed = false;
    }
    AZorvInclineWinch* Winch = LastOf<AZorvInclineWinch>(C.World);
    const AZorvMineCart* Hauled = Winch ? Winch->Cart.Get() : nullptr;
    // Watched on every call, ahead of the 6 s wait below, because the resumed haul could be over
    // before the wait is. A winch with an empty cart or none does not count.
    if (Winch && Winch->State != EZorvInclineState::Idle && Hauled && Hauled->LoadLitres > 0.f && !GCheck.bResumed)
    {
        GCheck.bResumed = true;
        GCheck.ResumedAt = Runner.StepTime;
        UE_LOG(LogZorvane, Display, "AUTOTEST railslopecheck: winch resumed at %.1f s: %s", Runner.StepTime, Winch->Status.c_str());
    }
    if (Runner.Step != 0 || !Runner.PastTime(6.f) || !C.IsTerrainReady())
    {
        return;
    }
    int32 Sections = 0, Steep = 0, Stubs = 0;
    float MaxGrade = 0.f;
    for (const AZorvRail* Rail : TActorRange<AZorvRail>(C.World))
    {
        // The cage's stub is a kind of rail and turns up in this loop too; it is counted apart so
        // that it cannot make up for a lost section.
        if (Cast<AZorvLiftRail>(Rail))
        {
            ++Stubs;
            continue;
        }
        ++Sections;
        const float Grade = std::fabs(Rail->GetGradeDegrees());
        MaxGrade = std::max(MaxGrade, Grade);
        Steep += Grade > 15.f ? 1 : 0;
    }
    // The first run lays 8 pieces on the ramp, 3 in the gallery and 2 at the top, which makes 13,
    // and six of them lie on the slope.
    Runner.Check(Sections >= 13 && Steep >= 6 && MaxGrade <= 30.6f,
                 Str::Printf("rails restored with their grades: %d sections, %d steeper than 15 degrees (max %.1f), %d cage stub", Sections, Steep, MaxGrade, Stubs));
    const AZorvCargoLift* Cage = LastOf<AZorvCargoLift>(C.World);
    int32 Carts = 0, OnRail = 0;
    float Load = 0.f, InBins = 0.f;
    for (const AZorvMineCart* Cart : TActorRange<AZorvMineCart>(C.World))
    {
        ++Carts;
        OnRail += Cart->Segment.Get() ? 1 : 0;
        Load += Cart->LoadLitres;
    }
    for (const AZorvStorageBin* Bin : TActorRange<AZorvStorageBin>(C.World))
    {
        InBins += Bin->GetBulkLitres();
    }
    Runner.Check(Carts == 2 && OnRail == 2, Str::Printf("both carts back on their rails (%d/%d)", OnRail, Carts));
    // The cage cart tipped its clay before the save, so what is aboard comes from the slope cart's
    // 250 litres. A load that came back in both the cart and the bin would push the sum past the 1
    // litre of play.
    Runner.Check(std::fabs(Load - 250.f) < 1.f && InBins > 190.f,
                 Str::Printf("cart load restored (%.0f L aboard) and the cage cart's delivery is in the bin (%.0f L)", Load, InBins));
    const float Chain = Winch ? Winch->GetChainLength() : 0.f;
    // Seven pieces would give 1400 cm, so a line that lost one of its eight fails.
    Runner.Check(Winch && Winch->TopRail.Get() && Chain >= 1500.f, Str::Printf("winch found its line again (%.0f m)", Chain / 100.f));
    Runner.Check(GCheck.bResumed, Str::Printf("the winch picked its haul back up after the load (at %.1f s)", GCheck.ResumedAt));
    const float Shaft = Cage ? Cage->TopZ - Cage->BottomZ : 0.f;
    // The shaft was dug 460 cm deep, so stations more than 400 cm apart show that the travel
    // survived. The position alone would not show that the cage is still set to go up, so the flag
    // is tested as well.
    Runner.Check(Cage && Shaft > 400.f && Cage->bGoingUp && std::fabs(Cage->GetActorLocation().Z - Cage->TopZ) < 2.0,
                 Str::Printf("mine cage keeps its stations (%.1f m shaft) and stays at the top", Shaft / 100.f));
    Runner.Finish();
}
} // namespace

namespace ZorvScenarios
{
// Any scenario name other than the check run's plays the first run, whose save the check run
// needs.
void RailSlope(FZorvScenarioContext& C)
{
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "railslopecheck"))
    {
        PlayCheckRun(C);
        return;
    }
    PlayFirstRun(C);
}
} // namespace ZorvScenarios
