// "storeshots": the store-page and key-art pictures, taken on a fresh site the scenario digs and
// dresses itself. Step 0 digs a shaft, a pit for a headframe and a trench with tool swings and a
// terraced strata cut with charges and a mattock, raises the headframe, lights the site, piles
// clay, spawns a crew of five in their looks and lays a belt over the trench with the line
// planner; steps 1 to 24 pose the crew and take each picture at its hour of day with the test
// pawn as the camera; step 25 checks the crew and finishes. With a portrait window, or with
// ZORV_STORE_KEYONLY set, only the three key-art pictures are taken.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestStore.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using namespace ZorvAutoTestStore;

// Builds a site over many ticks and then photographs it, driven by the runner's step and time.
// While the step is 0, SetupPhase leads from measuring and digging through dressing to the belt,
// whose last act is to move the runner on to step 1; from there the step number selects the pose,
// camera and picture. Whatever must outlast a tick sits in the shared State(), because the context
// is rebuilt on each call. Pictures depend on what setup left there: pit heights measured before
// digging, crew in a fixed order, and the belt. Timed actions fire on the tick that crosses their
// moment, so the step functions must keep being called while they wait.
constexpr double DegToRad = 3.14159265358979323846 / 180.0;

// The angle is in degrees and runs from +X towards +Y. Polar(235, 330) gives about (203.5,
// -117.5).
FVector2D Polar(double Radius, double AngleDeg) { return FVector2D(Radius * std::cos(AngleDeg * DegToRad), Radius * std::sin(AngleDeg * DegToRad)); }

// Dx and Dy are offsets from Base, but Z is an absolute height and Base.Z is ignored. Callers
// therefore add the ground or rim height themselves.
FVector At(const FVector& Base, double Dx, double Dy, double Z) { return FVector(Base.X + Dx, Base.Y + Dy, Z); }

/// The crew's looks and the tool each holds; the bucket comes full of clay.
struct FCrewRow
{
    const char* Look;
    const char* Tool;
};

// The row order becomes the crew index used all through the pictures. Index 2, the hotdog with the
// bucket, is for example the one that swings in the key art and gets thrown in step 17.
const FCrewRow CrewRows[5] = {
    {"skin=0;haircol=1;hair=crop;beard=stubble;face=monobrow;hat=hardhat;eyes=none;extra=none;outfit=mole", "Shovel"},
    {"skin=1;shirt=4;haircol=4;hair=crop;beard=stubble;face=goggletan;hat=cone;eyes=none;extra=none;outfit=none", "Pickaxe"},
    {"skin=3;haircol=1;hair=crop;beard=comic;face=clean;hat=none;eyes=none;extra=none;outfit=hotdog", "Bucket"},
    {"skin=5;haircol=2;hair=mullet;beard=stubble;face=clean;hat=lampshade;eyes=none;extra=none;outfit=ballgown", "Shovel"},
    {"skin=2;shirt=0;trousers=0;haircol=1;hair=bald;beard=walrus;hat=none;eyes=nerd;extra=none", "Jackhammer"},
};

/// One hero picture around the shaft.
struct FHeroRow
{
    // Angles are in degrees, lengths in centimetres, and Hour is a decimal hour of the day: 17.9
    // is 17:54.
    float Yaw, Distance, Height, LookHeight, Fov, Hour;
};

// Picked by step minus 1. The first and last rows share one camera and differ just in the hour, so
// the same view is taken at 17:54 and again at 18:21.
const FHeroRow HeroRows[4] = {
    {150.f, 720.f, 175.f, 95.f, 58.f, 17.9f},
    {138.f, 560.f, 70.f, 165.f, 66.f, 18.1f},
    {160.f, 1250.f, 460.f, 80.f, 48.f, 17.7f},
    {150.f, 720.f, 175.f, 95.f, 58.f, 18.35f},
};

/// A crew member's spot deep down, found on the ground near a reference height.
struct FDeepSpot
{
    // Index into the shared crew list, not a row number of its own table.
    int32 Crew;
    // World coordinates, unlike the offsets most other poses are built from.
    double X, Y;
    float Yaw;
};

const FDeepSpot LowdownSpots[3] = {{0, -1930, -2640, 35.f}, {1, -1860, -2420, 300.f}, {3, -1680, -2720, 80.f}};
const FDeepSpot MarjorieSpots[3] = {{2, 780, 560, 15.f}, {4, 860, 330, 25.f}, {0, 640, 250, 30.f}};

/// The four holes as the check pictures look straight down into them.
struct FCheckRow
{
    int32 Step;
    float Height;
    const char* Shot;
};

// Rows are picked by position, as step minus 21, so their order has to follow the steps: step 23
// reads index 2, the trench. Height is the camera's height above the rim in centimetres.
const FCheckRow CheckRows[4] = {
    {21, 520.f, "98_check_shaft"}, {22, 520.f, "98_check_headframe_shaft"}, {23, 750.f, "98_check_trench"}, {24, 1900.f, "98_check_strata"}};

FZorvStoreContext MakeStoreContext(AZorvAutoTest& Runner, AZorvCharacter* Pawn)
{
    FZorvStoreContext Context;
    Context.World = Runner.GetWorld();
    Context.Terrain = AZorvTerrainActor::FindTerrainActor(Context.World);
    Context.Registry = UZorvContentRegistry::Get(&Runner);
    Context.Pawn = Pawn;
    return Context;
}

float GroundAt(const FZorvStoreContext& Context, double X, double Y) { return StoreGroundZ(Context, FVector(X, Y, 0)); }

void SetActiveSlot(AZorvCharacter* Pawn, int32 Slot)
{
    if (Pawn->Inventory)
    {
        Pawn->Inventory->SetActiveSlot(Slot);
    }
}

/// The tick on which the time since From crosses T.
bool Crosses(const AZorvAutoTest& R, float From, float T)
{
    const float Now = R.StepTime - From;
    // True on a single tick, the one whose previous time was at or before T and whose present time
    // is past it. With T at 0.5 and ticks of 0.02 s, a move from 0.49 to 0.51 fires and the next
    // one, 0.51 to 0.53, does not.
    return Now > T && Now - R.LastDeltaSeconds <= T;
}

/// The tick on which StepTime crosses a multiple of Period.
bool CrossesMultiple(const AZorvAutoTest& R, float Period)
{
    // Compares how many whole periods fit before and after the tick. With a period of 0.5, going
    // from 0.98 to 1.01 raises the count from 1 to 2 and fires. A tick longer than the period
    // still fires once, so missed beats are not made up.
    return std::floor(R.StepTime / Period) > std::floor((R.StepTime - R.LastDeltaSeconds) / Period);
}

// Samples the dug floor on a grid of 7 by 7 points and logs the depths. It changes nothing and
// checks nothing, so a badly dug hole shows up in the log alone.
void LogHole(const FZorvStoreContext& Context, const FZorvStorePitSpec& Pit)
{
    TArray<float> Depths;
    for (int32 I = -3; I <= 3; ++I)
    {
        for (int32 J = -3; J <= 3; ++J)
        {
            // The grid stays 25 cm inside the nominal walls, so that rough edges do not count as
            // floor. For a half size of 150 the points run from -125 to 125, about 42 cm apart.
            const double X = Pit.Centre.X + (Pit.HalfX - 25.0) * I / 3.0;
            const double Y = Pit.Centre.Y + (Pit.HalfY - 25.0) * J / 3.0;
            Depths.push_back(Pit.TopZ - FindGroundTop(Context.Terrain, X, Y, Pit.TopZ + 60.0, Pit.Depth + 300.0));
        }
    }
    // Sorting is what gives the indexes below their meaning: of 49 depths, number 24 has 24 on
    // either side and is the median, and the ends are the shallowest and the deepest.
    std::sort(Depths.begin(), Depths.end());
    UE_LOG(LogZorvane, Display, "AUTOTEST storeshots hole %.0f x %.0f cm: floor %.0f cm down (median), %.0f..%.0f", 2.0 * Pit.HalfX,
           2.0 * Pit.HalfY, Depths[24], Depths.front(), Depths.back());
}

// Describes a pit without digging it. The rim height is read from the ground at the centre at this
// moment, so it must be called while that ground is still whole. The seed fixes the pit's own
// random stream, which keeps its swings independent of the other pits.
FZorvStorePitSpec MakePit(const FZorvStoreContext& Context, const FVector& Centre, float HalfX, float HalfY, float Depth,
                          std::initializer_list<const char*> Tools, int32 Seed, int32 Budget)
{
    FZorvStorePitSpec Pit;
    Pit.Centre = FVector(Centre.X, Centre.Y, 0);
    Pit.HalfX = HalfX;
    Pit.HalfY = HalfY;
    Pit.Depth = Depth;
    Pit.TopZ = GroundAt(Context, Centre.X, Centre.Y);
    for (const char* Tool : Tools)
    {
        Pit.Tools.push_back(FName(Tool));
    }
    Pit.Budget = Budget;
    Pit.Stream.Initialize(Seed);
    return Pit;
}

/// A pile of clay let go at Point: a pile laid by hand rests where it is put, so it is woken to
/// fall onto the ground below instead of hanging in the air.
void DropClayPile(const FZorvStoreContext& Context, UZorvResourceDef* Clay, float Litres, const FVector& Point)
{
    // Waking is skipped when no clay could be laid.
    if (AZorvPileActor::SpawnOrTopUp(Context.World, Clay, Litres, Point))
    {
        AZorvPileActor::WakePilesNear(Context.World, Point, 30.f);
    }
}

// --- Step 0: the site ---

void Prepare(const FZorvStoreContext& Context, AZorvGameState* GameState, AZorvSiteTerrain* Site)
{
    FZorvStoreState& S = State();
    FGameViewport* Viewport = FGameViewport::GetActive();
    // Without a viewport the size falls back to 16 by 9, which counts as a wide view.
    const double Width = Viewport ? Viewport->GetRenderer().GetWidth() : 16.0;
    const double Height = Viewport ? Viewport->GetRenderer().GetHeight() : 9.0;
    // A square window counts as wide; the height must exceed the width.
    S.bTallView = Height > Width;
    const char* KeyOnly = std::getenv("ZORV_STORE_KEYONLY");
    // A tall window implies key art whatever the variable says. The variable counts when it holds
    // at least one character, so an empty value is the same as none, while even "0" turns the mode
    // on.
    S.bKeyArtOnly = S.bTallView || (KeyOnly && *KeyOnly);
    GameState->bRelaxed = true;
    Site->bRockfallsEnabled = false;
    for (AZorvDayNight* DayNight : TActorRange<AZorvDayNight>(Context.World))
    {
        S.DayNight = DayNight;
        break;
    }
    // The pawn serves as the camera and is parked in mid-air, so without this it would fall out of
    // frame between placements.
    Context.Pawn->GetCharacterMovement()->GravityScale = 0.f;
    for (int32 N = 1; N <= 5; ++N)
    {
        GameState->GrantUnlock(FName(Str::Printf("Upgrade.Sack%d", N)));
    }
    const FVector Claim = ZorvCritters::ClaimCentre(Context.World);
    // The centre carries a Z of 0; the real surface height is kept apart in GroundZ and has to be
    // supplied wherever a point on the ground is built from it.
    S.ShaftCentre = FVector(Claim.X, Claim.Y, 0);
    S.GroundZ = GroundAt(Context, Claim.X, Claim.Y);
    UE_LOG(LogZorvane, Display, "AUTOTEST storeshots viewport %.0f x %.0f%s; shaft centre %s", Width, Height, S.bKeyArtOnly ? " (key art only)" : "",
           S.ShaftCentre.ToString().c_str());
    const FVector C = S.ShaftCentre;
    // Sizes are half extents in centimetres, so 150 by 150 is a hole 3 m square, here 230 cm deep.
    // Each pit gets a different seed.
    S.Shaft = MakePit(Context, C, 150, 150, 230, {"Shovel", "Pickaxe", "Pickaxe"}, 7, 6000);
    S.Shaft.TopZ = S.GroundZ;
    S.HeadframeShaft = MakePit(Context, At(C, -536.936, -310.0, 0), 105, 105, 255, {"Shovel", "Pickaxe"}, 11, 4000);
    S.Trench = MakePit(Context, At(C, -1500, -2300, 0), 300, 100, 200, {"Shovel", "Pickaxe", "Pickaxe"}, 23, 6000);
    S.Strata = FZorvStoreCutSpec();
    S.Strata.Centre = FVector(1200, -3600, 0);
    S.Strata.TopZ = GroundAt(Context, 1200, -3600);
    // HalfSizes and Depths are read in pairs and must stay the same length, ordered from wide and
    // shallow to narrow and deep. Bench 1 reaches 380 cm from the centre and lies 600 cm below the
    // rim; the last pair is the pit floor, which later code finds with Depths.back().
    S.Strata.HalfSizes = {500, 380, 260, 150};
    S.Strata.Depths = {300, 600, 900, 1250};
    S.Strata.Stream.Initialize(31);
    // Moving the phase on makes this a one-time step, so the rim heights keep describing the undug
    // ground.
    S.SetupPhase = 1;
}

// Digs a slice of all four holes on each call and comes back next tick until every one reports
// that it is done.
void Dig(AZorvAutoTest& R, const FZorvStoreContext& Context)
{
    FZorvStoreState& S = State();
    // The swings a tick are counted for a sixtieth of a second: a longer game step swings as
    // many more, so the holes come out the same (each follows its own stream) in fewer frames,
    // and the ground is re-meshed once for the lot.
    const int32 Pace = std::max(1, int32(std::lround(R.LastDeltaSeconds * 60.f)));
    // The pace is 1 at a sixtieth of a second or faster and 3 at a twentieth, where the shaft gets
    // 72 swings in the tick. Each result is stored before the test below, because calling the
    // diggers inside the && chain would stop the later holes from advancing while an earlier one
    // was unfinished.
    const bool bShaft = DigShaftSwings(Context, S.Shaft, 24 * Pace);
    const bool bHeadframe = DigShaftSwings(Context, S.HeadframeShaft, 16 * Pace);
    const bool bTrench = DigShaftSwings(Context, S.Trench, 20 * Pace);
    const bool bStrata = CutStrata(Context, S.Strata, 6 * Pace);
    // All four must report done in the same tick. A hole that finishes early goes on being called,
    // so this relies on it still answering true.
    if (!(bShaft && bHeadframe && bTrench && bStrata))
    {
        return;
    }
    UE_LOG(LogZorvane, Display,
           "AUTOTEST storeshots dug: shaft %d swings (%d at the walls), headframe shaft %d, trench %d, strata cut %d charges + %d mattock swings",
           S.Shaft.Swings, S.Shaft.WallHits, S.HeadframeShaft.Swings, S.Trench.Swings, S.Strata.Blasts, S.Strata.MattockSwings);
    LogHole(Context, S.Shaft);
    LogHole(Context, S.HeadframeShaft);
    LogHole(Context, S.Trench);
    // The waiting time before the site is dressed counts from here.
    S.PhaseTime = R.StepTime;
    S.SetupPhase = 2;
}

// Stands the five workers on an arc of 235 cm around the shaft, 50 degrees apart and centred on
// 330 degrees, and gives each the look and tool of its row.
void SpawnCrew(const FZorvStoreContext& Context)
{
    FZorvStoreState& S = State();
    const FVector C = S.ShaftCentre;
    static const double Angles[5] = {-100, -50, 0, 50, 100};
    for (int32 I = 0; I < 5; ++I)
    {
        const double A = Angles[I] + 330.0;
        const FVector2D P = Polar(235.0, A);
        // A character's location is the middle of its capsule, not its feet, hence the 95 cm above
        // the ground.
        const FVector Spot(C.X + P.X, C.Y + P.Y, GroundAt(Context, C.X + P.X, C.Y + P.Y) + 95.0);
        // Adding 180 would face the shaft centre exactly. Even workers turn 10 degrees short of it
        // and odd ones 12 degrees past it, so the row does not look drilled. Worker 0 stands at
        // 230 degrees and faces 400, which is 40.
        const float Yaw = float(A + (I % 2 == 0 ? 170.0 : 192.0));
        AZorvCharacter* Worker = ZorvAutoTest::SpawnCrewWorker(Context.World, Spot, Yaw);
        // A failed spawn leaves no gap in the list: later workers move down one index, and the
        // closing check for five crew then fails.
        if (!Worker)
        {
            continue;
        }
        AZorvCharacter::ApplyLook(Worker, FZorvLook::Parse(CrewRows[I].Look));
        const FName Tool(CrewRows[I].Tool);
        // When the registry does not know the tool, nothing is handed out, but the worker still
        // joins the crew.
        if (ZorvAutoTest::FindToolDef(Context.Registry, Tool))
        {
            const bool bBucket = Str::EqualsIgnoreCase(CrewRows[I].Tool, "Bucket");
            ZorvAutoTest::HoldItem(Worker, 0,
                                   bBucket ? ZorvAutoTest::MakeFilledItem(Context.Registry, Tool, FName("Clay"), 18.f)
                                           : ZorvAutoTest::MakeToolItem(Context.Registry, Tool));
        }
        // Otherwise the tag would float above the worker in the pictures.
        if (Worker->NameTag)
        {
            Worker->NameTag->SetHiddenInGame(true);
        }
        S.Crew.push_back(Worker);
    }
}

// Puts a ladder at the foot of the wall between each bench and the one above it. The cut walls are
// rough, so the wall is found by probing the terrain instead of trusting the planned size. Bench 0
// has no bench above it within the cut and gets no ladder.
void LadderDownBenches(const FZorvStoreContext& Context)
{
    const FZorvStoreCutSpec& Cut = State().Strata;
    for (int32 B = 1; B < int32(Cut.HalfSizes.size()) && B < int32(Cut.Depths.size()); ++B)
    {
        // Gives 35, 60 and 85 degrees for benches 1 to 3, so the ladders do not stand in one line.
        const double AngleDeg = 10.0 + 25.0 * B;
        const FVector2D D = Polar(1.0, AngleDeg);
        // The probe runs 100 cm above the bench floor, high enough to pass over low rubble and
        // still below the next bench up, which is 300 cm or more higher.
        const double Z = Cut.TopZ - Cut.Depths[size_t(B)] + 100.0;
        const double Half = Cut.HalfSizes[size_t(B)];
        // Walks outward in steps of 5 cm from 140 cm inside the planned wall to 160 cm beyond it,
        // and the first solid point is taken as the wall. For bench 1 that is from 240 up to 540.
        // If no point is solid, the bench goes without a ladder.
        for (double Radius = Half - 140.0; Radius < Half + 160.0; Radius += 5.0)
        {
            const FVector P(Cut.Centre.X + Radius * D.X, Cut.Centre.Y + Radius * D.Y, Z);
            if (!Context.Terrain->IsSolidAt(P))
            {
                continue;
            }
            // Steps 28 cm back from the wall towards the centre, so the foot is on the open floor.
            // Its height is then searched from 50 cm above the upper bench downwards.
            const double FootX = P.X - 28.0 * D.X, FootY = P.Y - 28.0 * D.Y;
            const FVector Foot(FootX, FootY, FindGroundTop(Context.Terrain, FootX, FootY, Cut.TopZ - Cut.Depths[size_t(B - 1)] + 50.0, 600.0));
            if (AZorvPlaceable* Ladder = SpawnPlaceable(Context, FName("Ladderway"), Foot, float(AngleDeg + 180.0)))
            {
                // Set again after the spawn so that the ladder's origin ends exactly at the foot
                // point; the yaw above turns it to face the centre.
                Ladder->SetActorLocation(Foot);
            }
            break;
        }
    }
}

// Runs once on the dug ground and stocks the site, then hands the pawn a conveyor and parks it
// over the trench for LayBelt. Its ground heights must come from the finished holes, which is why
// it may not run before digging and collision are complete.
void Dress(AZorvAutoTest& R, const FZorvStoreContext& Context, AZorvGameState* GameState)
{
    FZorvStoreState& S = State();
    AZorvCharacter* Pawn = Context.Pawn;
    const FVector C = S.ShaftCentre;
    const FZorvStorePitSpec& HS = S.HeadframeShaft;
    // The headframe over its pit, put up by the pawn's own builder as a player would.
    ZorvAutoTest::HoldItem(Pawn, 2, ZorvAutoTest::MakeToolItem(Context.Registry, FName("Headframe")));
    Pawn->SetActorLocation(At(HS.Centre, -363.73, 210.0, HS.TopZ + 120.0), false, nullptr, ETeleportType::TeleportPhysics);
    FString Placed = "no builder";
    if (UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Pawn))
    {
        FText Reason;
        // The aim point lies 150 cm below the rim, inside the open pit, which is 255 cm deep. On a
        // refusal the builder's Reason takes the place of the location in the check's message.
        AZorvPlaceable* Rig = Builder->TryPlaceShaftRig(FVector(HS.Centre.X, HS.Centre.Y, HS.TopZ - 150.0), 330.f, Reason);
        Placed = Rig ? Rig->GetActorLocation().ToString() : Reason.ToString();
        R.Check(Rig != nullptr, Str::Printf("storeshots: the headframe stands over the dug shaft (%s)", Placed.c_str()));
    }
    else
    {
        R.Check(false, Str::Printf("storeshots: the headframe stands over the dug shaft (%s)", Placed.c_str()));
    }
    SetActiveSlot(Pawn, 0);
    SpawnPlaceable(Context, FName("WorkLight"), At(C, -112.867, -310.099, S.GroundZ), 330.f);
    if (UZorvResourceDef* Clay = Context.Registry->FindResource(FName("Clay")))
    {
        // Six piles go round the shaft from 185 to 445 degrees in steps of 52, alternating between
        // 255 and 280 cm from the centre and holding 35, 45 and 55 litres in turn. They start 60
        // cm above the ground and drop.
        for (int32 I = 0; I < 6; ++I)
        {
            const FVector2D P = Polar(I % 2 == 0 ? 255.0 : 280.0, 185.0 + 52.0 * I);
            DropClayPile(Context, Clay, 35.f + 10.f * float(I % 3), At(C, P.X, P.Y, S.GroundZ + 60.0));
        }
    }
    // Emptied before filling, because leftovers in the shared state would shift the crew indexes
    // that the pictures use.
    S.Crew.clear();
    S.CutPoints.clear();
    S.CutNames.clear();
    SpawnCrew(Context);
    const FZorvStoreCutSpec& Cut = S.Strata;
    // Two points are stored, the pit floor and the rim. Step 12 takes its picture only when both
    // are present.
    S.CutPoints.push_back(FVector(Cut.Centre.X, Cut.Centre.Y, Cut.TopZ - Cut.Depths.back()));
    S.CutPoints.push_back(FVector(Cut.Centre.X, Cut.Centre.Y, Cut.TopZ));
    S.CutNames.push_back("strata_pit");
    LadderDownBenches(Context);
    // The light's footing is read from the terrain at its own spot, starting 100 cm above the
    // planned floor, since the real floor need not lie at exactly the planned depth.
    const double FloorZ = FindGroundTop(Context.Terrain, Cut.Centre.X - 40, Cut.Centre.Y + 70, Cut.TopZ - Cut.Depths.back() + 100.0, 300.0);
    SpawnPlaceable(Context, FName("WorkLight"), At(Cut.Centre, -40, 70, FloorZ), -40.f);
    const FZorvStorePitSpec& T = S.Trench;
    AddToContainer(SpawnPlaceable(Context, FName("Generator"), At(T.Centre, -450, -650, T.TopZ), 90.f), Context.Registry, FName("Coal"), 120.f);
    // Raises the balance to at least 5,000,000 cents, or 50,000 whole units, before the belt is
    // ordered. A larger balance is left alone.
    GameState->BalanceCents = std::max<int64>(GameState->BalanceCents, 5000000);
    // Takes over slot 2 from the headframe. LayBelt empties the slot when the belt is down.
    ZorvAutoTest::HoldItem(Pawn, 2, ZorvAutoTest::MakeToolItem(Context.Registry, FName("Conveyor")));
    Pawn->SetActorLocation(At(T.Centre, 600, -900, T.TopZ + 500.0), false, nullptr, ETeleportType::TeleportPhysics);
    AZorvAutoTest::LookAt(Pawn, FVector(T.Centre.X, T.Centre.Y, T.TopZ));
    // Restarts the phase clock; every aim and click in LayBelt is timed from this value.
    S.PhaseTime = R.StepTime;
    S.SetupPhase = 3;
}

// Plays a player's clicks through the line planner over about five seconds. Aim and click
// alternate, with about half a second between them so the planner can take up each aim, and every
// action fires on the one tick that crosses its time. Then it looks for the result and starts the
// pictures.
void LayBelt(AZorvAutoTest& R, const FZorvStoreContext& Context)
{
    FZorvStoreState& S = State();
    AZorvCharacter* Pawn = Context.Pawn;
    const FZorvStorePitSpec& T = S.Trench;
    // A and B lie at -650 and +500 along Y, on opposite sides of a trench that reaches 100 cm
    // either way, so the first stretch spans it. D adds a bend further out.
    const FVector A = At(T.Centre, -80, -650, GroundAt(Context, T.Centre.X - 80, T.Centre.Y - 650));
    const FVector B = At(T.Centre, -80, 500, GroundAt(Context, T.Centre.X - 80, T.Centre.Y + 500));
    const FVector D = At(T.Centre, -450, 1300, GroundAt(Context, T.Centre.X - 450, T.Centre.Y + 1300));
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Pawn);
    if (Crosses(R, S.PhaseTime, 0.5f))
    {
        ZorvAutoTest::AimPlanner(Pawn, FVector(A.X, A.Y, T.TopZ));
    }
    if (Crosses(R, S.PhaseTime, 1.0f))
    {
        ZorvAutoTest::ClickPlanner(Pawn, A, ZorvAutoTest::EZorvPlannerLog::None);
    }
    if (Crosses(R, S.PhaseTime, 1.6f))
    {
        ZorvAutoTest::AimPlanner(Pawn, B);
    }
    if (Crosses(R, S.PhaseTime, 2.2f))
    {
        ZorvAutoTest::ClickPlanner(Pawn, B, ZorvAutoTest::EZorvPlannerLog::None);
    }
    if (Crosses(R, S.PhaseTime, 2.8f))
    {
        ZorvAutoTest::AimPlanner(Pawn, D);
    }
    if (Crosses(R, S.PhaseTime, 3.4f))
    {
        ZorvAutoTest::ClickPlanner(Pawn, D, ZorvAutoTest::EZorvPlannerLog::None);
    }
    // Closes the line after the third click.
    if (Crosses(R, S.PhaseTime, 4.0f) && Builder && Builder->Planner)
    {
        Builder->Planner->Finish();
        Builder->Planner->bAimOverride = false;
    }
    // Leaves one second after the planner's finish before the belt is looked for.
    if (R.StepTime - S.PhaseTime <= 5.f)
    {
        return;
    }
    AZorvConveyor* Belt = nullptr;
    int32 Segments = 0;
    for (AZorvConveyor* Each : TActorRange<AZorvConveyor>(Context.World))
    {
        const FVector Start = Each->GetLocationAtDistance(0.f);
        // The belt is recognised by its start, which must be within 120 cm of A on both axes; if
        // several match, the last one visited is kept. Segments counts the conveyors around the
        // trench just for the message.
        if (std::abs(Start.X - A.X) <= 120.0 && std::abs(Start.Y - A.Y) <= 120.0)
        {
            Belt = Each;
        }
        const FVector Where = Each->GetActorLocation();
        Segments += std::abs(Where.X - T.Centre.X) <= 2500.0 && std::abs(Where.Y - T.Centre.Y) <= 2500.0 ? 1 : 0;
    }
    S.Belt = Belt;
    R.Check(Belt != nullptr, Str::Printf("storeshots: the planner laid the belt across the trench (%d segments)", Segments));
    if (Pawn->Inventory)
    {
        // An empty item clears the conveyor from the pawn's hands.
        Pawn->Inventory->SetSlot(2, FZorvItemInstance());
    }
    SetActiveSlot(Pawn, 0);
    S.SetupPhase = 4;
    // Setting the step and its time by hand ends setup. LastSeenStep is still 0, so the next call
    // counts as the entry to step 1.
    R.Step = 1;
    R.StepTime = 0.f;
}

void BuildSite(AZorvAutoTest& R, const FZorvStoreContext& Context)
{
    AZorvGameState* GameState = Context.World->GetGameState<AZorvGameState>();
    AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(Context.Terrain);
    // Nothing starts in the first six seconds or while the terrain, its voxel world, the game
    // state or the registry is absent. Returning leaves the phase as it is, so the test is
    // repeated on the next tick.
    if (R.StepTime <= 6.f || !Site || !Site->VoxelWorld || !GameState || !Context.Registry)
    {
        return;
    }
    // One phase runs per call, and the phase functions advance the counter themselves when their
    // work is done.
    switch (State().SetupPhase)
    {
    case 0:
        Prepare(Context, GameState, Site);
        break;
    case 1:
        Dig(R, Context);
        break;
    case 2:
        // The headframe, the crew and the belt stand on ground traced through its colliders,
        // which the dug chunks get on workers: a loaded machine may need longer than 3 s.
        if (R.StepTime >= State().PhaseTime + 3.f && ZorvAutoTest::IsTerrainCollisionCurrent(Context.World, Context.Terrain))
        {
            Dress(R, Context, GameState);
        }
        break;
    case 3:
        LayBelt(R, Context);
        break;
    default:
        break;
    }
}

// --- Steps 1 to 25: the pictures ---

/// Hour H with the first-person tool hidden.
void Hour(AZorvCharacter* Pawn, float H, bool bHideViewModel = true)
{
    SetFixedHour(H);
    if (bHideViewModel)
    {
        ZorvAutoTest::ShowViewModel(Pawn, false);
    }
}

// Spreads three workers over the strata cut, two on benches and one on the floor, each standing on
// ground that is looked up at its spot.
void PlacePitCrew(const FZorvStoreContext& Context)
{
    const FZorvStoreCutSpec& Cut = State().Strata;
    struct FPitSpot
    {
        int32 Crew, Bench;
        double AngleDeg;
        float Yaw;
    };
    // Crew index, bench, angle around the centre and yaw. The first two face the centre, as their
    // yaw is their angle plus 180.
    static const FPitSpot Spots[3] = {{0, 0, 55, 235.f}, {1, 1, 25, 205.f}, {4, 3, 10, 230.f}};
    const int32 Last = int32(Cut.HalfSizes.size()) - 1;
    for (const FPitSpot& Spot : Spots)
    {
        if (Spot.Bench > Last)
        {
            continue;
        }
        // On a bench, the spot is halfway between its outer wall and its inner edge, less 20 cm:
        // bench 0 gives (500 + 380) / 2 - 20 = 420 and bench 1 gives 300. The floor has no next
        // size to average with, so it uses a fixed 70.
        const double Radius =
            Spot.Bench == Last ? 70.0 : (Cut.HalfSizes[size_t(Spot.Bench)] + Cut.HalfSizes[size_t(Spot.Bench + 1)]) / 2.0 - 20.0;
        const FVector2D P = Polar(Radius, Spot.AngleDeg);
        const double X = Cut.Centre.X + P.X, Y = Cut.Centre.Y + P.Y;
        // Searching from 150 cm above the bench's planned depth finds that bench and not a higher
        // one.
        PlaceCrew(Spot.Crew, FVector(X, Y, FindGroundTop(Context.Terrain, X, Y, Cut.TopZ - Cut.Depths[size_t(Spot.Bench)] + 150.0, 400.0)), Spot.Yaw);
    }
}

// Places workers in deep places by world position. ReferenceZ is the height near which the floor
// is expected; a missing worker is passed over. Taking the array by reference fixes its length at
// three when the code is compiled.
void PlaceDeepCrew(const FZorvStoreContext& Context, const FDeepSpot (&Spots)[3], double ReferenceZ)
{
    const FZorvStoreState& S = State();
    for (const FDeepSpot& Spot : Spots)
    {
        const AZorvCharacter* Worker = Spot.Crew < int32(S.Crew.size()) ? S.Crew[size_t(Spot.Crew)].Get() : nullptr;
        if (Worker)
        {
            PlaceCrew(Spot.Crew, ZorvComedy::GroundPoint(Context.World, FVector(Spot.X, Spot.Y, ReferenceZ), 300.f, 600.f, Worker), Spot.Yaw);
        }
    }
}

/// Places crew Index on the ground under (X, Y) facing Yaw.
void PlaceCrewOnGround(const FZorvStoreContext& Context, int32 Index, double X, double Y, float Yaw)
{
    PlaceCrew(Index, FVector(X, Y, GroundAt(Context, X, Y)), Yaw);
}

AZorvComedyDirector* Director(const AZorvAutoTest& R) { return AZorvComedyDirector::Get(&R); }

// Films Frankie bringing a ladder. Entry starts the visit and fixes the camera position, later
// ticks keep the camera turned on him, and the picture is taken as he comes close. Without
// Frankie, or after 60 s, the step moves on with no picture.
void StepFrankieLadder(AZorvAutoTest& R, const FZorvStoreContext& Context, bool bEntry)
{
    FZorvStoreState& S = State();
    AZorvComedyDirector* Comedy = Director(R);
    AZorvFrankie* Frankie = Comedy ? Cast<AZorvFrankie>(Comedy->Frankie.Get()) : nullptr;
    if (!Frankie)
    {
        R.NextStep();
        return;
    }
    if (bEntry)
    {
        Hour(Context.Pawn, 9.5f);
        S.bLadderShotTaken = false;
        UZorvToolDef* Ladder = ZorvAutoTest::FindToolDef(Context.Registry, FName("TimberLadder"));
        if (Ladder && Frankie->StartVisit(EZorvFrankieVisit::Timber))
        {
            // A rep notify is not called by a plain assignment in C++ on the machine that makes
            // it, so it is called by hand to react to the new item.
            if (Frankie->Carried.Tool.Get() != Ladder)
            {
                Frankie->Carried = FZorvItemInstance::MakeTool(Ladder);
                Frankie->OnRep_Carried();
            }
            const FVector Spot = Frankie->DropSpot;
            const FVector Dir = (Spot - Frankie->EntryPoint).GetSafeNormal();
            // Dir points along his approach. The eye goes 180 cm back along it, 190 cm to the side
            // and 95 cm up: for a Dir of (1, 0, 0) that is the drop spot plus (-180, 190, 95).
            S.FrankieEye = FVector(Spot.X - 180.0 * Dir.X - 190.0 * Dir.Y, Spot.Y - 180.0 * Dir.Y + 190.0 * Dir.X, Spot.Z - 180.0 * Dir.Z + 95.0);
        }
    }
    PlacePawnEyeAt(Context.Pawn, S.FrankieEye, Frankie->GetActorLocation() - 50.0 * Frankie->GetActorForwardVector() - FVector(0, 0, 5), 52.f);
    const FVector Near = Frankie->GetActorLocation() - S.FrankieEye;
    // Squared ground distance is compared, so no root is needed. The eye is about 262 cm from the
    // drop spot on a level approach, so he comes within 330 cm shortly before he gets there.
    if (Frankie->Mode == EZorvFrankieMode::Arrive && Near.X * Near.X + Near.Y * Near.Y <= 330.0 * 330.0 && R.StepTime > 1.5f)
    {
        R.Shot("06_frankie_ladder");
        S.bLadderShotTaken = true;
        R.NextStep();
        return;
    }
    if (R.StepTime > 60.f)
    {
        R.NextStep();
    }
}

// Stages the meeting at the dumpster and takes three pictures timed from the moment it begins. The
// stash gets a pickaxe on entry, Kevin and the return visit follow once Frankie is away, and the
// camera is set each tick while the step waits for the standoff.
void StepStandoff(AZorvAutoTest& R, const FZorvStoreContext& Context, bool bEntry)
{
    FZorvStoreState& S = State();
    AZorvComedyDirector* Comedy = Director(R);
    AZorvKevinDumpster* Dumpster = Comedy ? Cast<AZorvKevinDumpster>(Comedy->Dumpster.Get()) : nullptr;
    if (bEntry)
    {
        Hour(Context.Pawn, 10.f, false);
        // A negative value means the standoff has not been seen yet.
        S.StandoffStart = -1.f;
        S.StandoffShots = 0;
        S.bKevinPlaced = false;
        if (UZorvToolDef* Pickaxe = ZorvAutoTest::FindToolDef(Context.Registry, FName("Pickaxe")); Dumpster && Pickaxe)
        {
            Dumpster->Stash.push_back(FZorvItemInstance::MakeTool(Pickaxe));
        }
    }
    AZorvFrankie* Frankie = Comedy ? Cast<AZorvFrankie>(Comedy->Frankie.Get()) : nullptr;
    if (!Frankie)
    {
        R.NextStep();
        return;
    }
    // Frankie was reached through Comedy, so past the check above Comedy cannot be null.
    AZorvKevin* Kevin = Cast<AZorvKevin>(Comedy->Kevin.Get());
    if (!S.bKevinPlaced && Frankie->Mode == EZorvFrankieMode::Away && Kevin && Dumpster)
    {
        const FVector Q = ZorvCritters::PointInFrontOf(Dumpster) + 95.0 * Dumpster->GetActorRightVector();
        Kevin->AppearAt(ZorvComedy::GroundPoint(Context.World, Q, 150.f, 600.f, nullptr), 0.f, EZorvKevinMode::Idle, 90.f);
        // The flag takes the visit's own answer, so a refused visit is tried again next tick,
        // along with Kevin's placement.
        S.bKevinPlaced = Frankie->StartVisit(EZorvFrankieVisit::Return);
    }
    if (!Dumpster)
    {
        R.NextStep();
        return;
    }
    const FVector Q = ZorvCritters::PointInFrontOf(Dumpster);
    const FVector F = Dumpster->GetActorForwardVector(), Right = Dumpster->GetActorRightVector();
    PlacePawnEyeAt(Context.Pawn, Q + 340.0 * F - 40.0 * Right + FVector(0, 0, 80), Q + FVector(0, 0, 30), 60.f);
    if (S.StandoffStart < 0.f && Frankie->Mode == EZorvFrankieMode::Standoff)
    {
        // Counted from here, the elapsed time is 0 on this tick, so the first picture comes 0.38 s
        // later.
        S.StandoffStart = R.StepTime;
    }
    if (S.StandoffStart >= 0.f)
    {
        static const struct
        {
            float At;
            const char* Name;
        } Shots[3] = {{0.38f, "05_standoff_a"}, {1.5f, "05_standoff_b"}, {2.6f, "05_standoff_c"}};
        for (const auto& Shot : Shots)
        {
            if (Crosses(R, S.StandoffStart, Shot.At))
            {
                R.Shot(Shot.Name);
                S.StandoffShots += 1;
            }
        }
    }
    // The limit covers the whole step, including the wait for Frankie to leave and return.
    if (S.StandoffShots >= 3 || R.StepTime > 110.f)
    {
        R.NextStep();
    }
}

// Sets up a row of machines on entry, feeds ore throughout and takes a wide picture and then a
// close one.
void StepSmeltingLine(AZorvAutoTest& R, const FZorvStoreContext& Context, bool bEntry)
{
    FZorvStoreState& S = State();
    // A reference, not a copy: the entry block below assigns SmeltOrigin, and the machines and
    // camera of that same tick must use the new value.
    const FVector& O = S.SmeltOrigin;
    if (bEntry)
    {
        Hour(Context.Pawn, 16.8f);
        const FVector C = S.ShaftCentre;
        S.SmeltOrigin = At(C, 1700, -1500, GroundAt(Context, C.X + 1700, C.Y - 1500));
        if (AZorvGameState* GameState = Context.World->GetGameState<AZorvGameState>())
        {
            GameState->GrantUnlock(FName("Upgrade.Gen1"));
            GameState->GrantUnlock(FName("Upgrade.Smelter2"));
        }
        struct FMachine
        {
            const char* Id;
            double X, Y;
            float Yaw;
            // Up to two resources to load, paired by index with Litres; a null name means that
            // place is not filled.
            const char* Fill[2];
            float Litres[2];
        };
        // Positions are offsets in centimetres from the line's origin. The order matters for the
        // third row, which the loop picks out by its index as the belt to feed.
        static const FMachine Line[9] = {
            {"Generator", 300, -480, 0.f, {"Coal", nullptr}, {80.f, 0.f}},
            {"Generator", 900, -480, 0.f, {"Coal", nullptr}, {80.f, 0.f}},
            {"Conveyor", -310, 0, 0.f, {nullptr, nullptr}, {0.f, 0.f}},
            {"Crusher", 0, 0, 0.f, {"IronOre", nullptr}, {60.f, 0.f}},
            {"Conveyor", 140, 0, 0.f, {nullptr, nullptr}, {0.f, 0.f}},
            {"OreWasher", 460, 0, 0.f, {"CrushedIron", nullptr}, {60.f, 0.f}},
            {"Conveyor", 575, -10, 0.f, {nullptr, nullptr}, {0.f, 0.f}},
            {"Smelter", 900, -10, 0.f, {"Coal", "IronConc"}, {80.f, 100.f}},
            {"GlassKiln", 1320, -260, 150.f, {"BlackGlass", nullptr}, {60.f, 0.f}},
        };
        for (int32 I = 0; I < 9; ++I)
        {
            const FMachine& M = Line[I];
            AZorvPlaceable* Machine = SpawnPlaceable(Context, FName(M.Id), At(O, M.X, M.Y, O.Z), M.Yaw);
            if (I == 2)
            {
                S.FeedBelt = Machine;
            }
            for (int32 F = 0; F < 2; ++F)
            {
                if (M.Fill[F])
                {
                    AddToContainer(Machine, Context.Registry, FName(M.Fill[F]), M.Litres[F]);
                }
            }
        }
        PlaceCrewOnGround(Context, 0, O.X + 700, O.Y - 230, 95.f);
        PlaceCrewOnGround(Context, 1, O.X + 160, O.Y + 230, -80.f);
    }
    // Adds 15 litres of ore twice a second, for as long as the step lasts.
    if (CrossesMultiple(R, 0.5f))
    {
        AddToContainer(S.FeedBelt.Get(), Context.Registry, FName("IronOre"), 15.f);
    }
    // The camera moves at 20.3 s, a little after the wide picture at 20 s and about two seconds
    // ahead of the close one, so neither is taken during the change.
    if (R.StepTime < 20.3f)
    {
        PlacePawnEyeAt(Context.Pawn, O + FVector(820, 980, 260), O + FVector(480, -40, 70), 64.f);
    }
    else
    {
        PlacePawnEyeAt(Context.Pawn, O + FVector(1250, 230, 150), O + FVector(880, -10, 90), 55.f);
    }
    if (R.AtTime(20.f))
    {
        R.Shot("10_smelting_line");
    }
    if (R.AtTime(22.5f))
    {
        R.Shot("10b_smelter_glow");
    }
    if (R.After(22.8f))
    {
        R.NextStep();
    }
}

/// Steps 8 and 9: the worker's own view, digging by the shaft and vacuuming the clods up.
void StepFirstPerson(AZorvAutoTest& R, const FZorvStoreContext& Context, bool bEntry)
{
    // Step 9 inherits from step 8: the pawn is not moved again, and the field of view set for
    // digging stays until the closing check sets it to 90.
    FZorvStoreState& S = State();
    AZorvCharacter* Pawn = Context.Pawn;
    const bool bDig = R.Step == 8;
    if (bEntry)
    {
        Hour(Pawn, bDig ? 10.5f : 11.f, false);
        if (bDig)
        {
            if (AZorvPlayerController* Controller = Cast<AZorvPlayerController>(Pawn->GetController()))
            {
                Controller->TestFieldOfViewDeg = 88.f;
            }
            Pawn->GetCharacterMovement()->Velocity = FVector::ZeroVector;
            const FVector C = S.ShaftCentre;
            Pawn->SetActorLocation(At(C, -560, 330, GroundAt(Context, C.X - 560, C.Y + 330) + 95.0), false, nullptr, ETeleportType::TeleportPhysics);
        }
        // The spot is remembered on entry, so that aim, clods and piles refer to one fixed point
        // even if the pawn drifts.
        S.FirstPersonSpot = Pawn->GetActorLocation();
    }
    const FVector P = S.FirstPersonSpot;
    // A level unit vector from the worker to the shaft. From the digging spot, 560 cm and 330 cm
    // off the centre, it is about (0.86, -0.51).
    const FVector D = FVector(S.ShaftCentre.X - P.X, S.ShaftCentre.Y - P.Y, 0).GetSafeNormal();
    if (bEntry)
    {
        if (!bDig)
        {
            if (UZorvResourceDef* Clay = Context.Registry->FindResource(FName("Clay")))
            {
                for (int32 I = 0; I < 7; ++I)
                {
                    // Seven piles in a staggered band across the view: 130, 155 and 180 cm ahead
                    // in turn, and from 70 cm on one side to 74 cm on the other.
                    const double Forward = 130.0 + 25.0 * (I % 3), Side = 24.0 * I - 70.0;
                    DropClayPile(Context, Clay, 16.f, P + Forward * D + Side * FVector(-D.Y, D.X, 0));
                }
            }
        }
        SetActiveSlot(Pawn, bDig ? 0 : 1);
        ZorvAutoTest::ShowViewModel(Pawn, true);
    }
    // Aimed anew each tick. Digging looks 120 cm down over 420 cm, while the vacuum looks down
    // more steeply, 150 cm over 260 cm.
    AZorvAutoTest::LookAt(Pawn, P + (bDig ? 420.0 : 260.0) * D - FVector(0, 0, bDig ? 120.0 : 150.0));
    if (R.AtTime(bDig ? 1.7f : 2.f))
    {
        // Starts a held press. The matching release is at the end of the step and must stay paired
        // with it, or the tool would still be in use in the next step.
        Pawn->OnPrimaryStarted();
    }
    // Two bursts, each shortly before a pair of pictures: 2.55 s for those at 2.7 and 2.88, and
    // 2.95 s for those at 3.1 and 3.35.
    if (bDig && (R.AtTime(2.55f) || R.AtTime(2.95f)))
    {
        SpawnClayClods(&R, Context.Registry, P + 120.0 * D - FVector(0, 0, 95), 12, 300.f, 1.1f);
    }
    static const float DigTimes[4] = {2.7f, 2.88f, 3.1f, 3.35f};
    static const float VacuumTimes[3] = {2.5f, 2.8f, 3.1f};
    const int32 Count = bDig ? 4 : 3;
    for (int32 I = 0; I < Count; ++I)
    {
        if (R.AtTime(bDig ? DigTimes[I] : VacuumTimes[I]))
        {
            // The letter comes from the index, so digging yields names ending in _a to _d and the
            // vacuum _a to _c.
            R.Shot(Str::Printf("%s_%c", bDig ? "02_fp_dig" : "03_fp_vacuum", char('a' + I)));
        }
    }
    if (R.After(bDig ? 3.5f : 3.3f))
    {
        Pawn->OnPrimaryCompleted();
        if (!bDig)
        {
            SetActiveSlot(Pawn, 0);
        }
        R.NextStep();
    }
}

/// Shot Name at ShotAt and the next step after EndAt.
void ShotThenNext(AZorvAutoTest& R, const char* Name, float ShotAt, float EndAt)
{
    if (R.AtTime(ShotAt))
    {
        R.Shot(Name);
    }
    // EndAt must be later than ShotAt, or the step would be left before its picture. The gap, 0.2
    // s or more in the calls here, keeps the next step from moving the camera too soon.
    if (R.After(EndAt))
    {
        R.NextStep();
    }
}

// Ends the scenario in both modes. It counts the workers that still exist, so one that failed to
// spawn and one that was lost during the pictures both fail the check.
void FinishCrewCheck(AZorvAutoTest& R, AZorvCharacter* Pawn, bool bKeyArt)
{
    int32 Crew = 0;
    for (const TWeakObjectPtr<AZorvCharacter>& Member : State().Crew)
    {
        Crew += Member.IsValid() ? 1 : 0;
    }
    if (AZorvPlayerController* Controller = Cast<AZorvPlayerController>(Pawn->GetController()))
    {
        Controller->TestFieldOfViewDeg = 90.f;
    }
    ZorvAutoTest::ShowViewModel(Pawn, true);
    R.Check(Crew == 5, bKeyArt ? Str::Printf("storeshots (key art): %d crew dressed and on set", Crew)
                               : Str::Printf("storeshots: %d crew dressed and on set", Crew));
    R.Finish();
}

// Dispatches one tick of the picture steps. Entry work sets the hour and poses once; cameras are
// set on each tick, and the timed calls decide when to shoot and when to go on.
void TakeShots(AZorvAutoTest& R, const FZorvStoreContext& Context, bool bEntry)
{
    FZorvStoreState& S = State();
    AZorvCharacter* Pawn = Context.Pawn;
    const FVector C = S.ShaftCentre;
    if (S.bKeyArtOnly)
    {
        if (R.Step >= 1 && R.Step <= 4)
        {
            // Jumps over the hero pictures to the key art. A last seen step of -1 matches no step,
            // so the next call runs the entry work of step 5.
            R.Step = 5;
            R.StepTime = 0.f;
            R.LastSeenStep = -1;
            return;
        }
        // Steps 5 to 7 were the three key-art pictures, so the run closes here.
        if (R.Step >= 8)
        {
            FinishCrewCheck(R, Pawn, true);
            return;
        }
    }
    if (R.Step >= 1 && R.Step <= 4)
    {
        const FHeroRow& Row = HeroRows[R.Step - 1];
        if (bEntry)
        {
            Hour(Pawn, Row.Hour);
            FaceCrew(false);
        }
        AimShotCamera(Pawn, Row.Yaw, Row.Distance, Row.Height, Row.LookHeight, Row.Fov);
        // Gets the same 3 s as the picture below, so the swings are arranged around that moment.
        StaggerCrewSwings(R, 3.f);
        ShotThenNext(R, Str::Printf("01_hero_%d", R.Step - 1).c_str(), 3.f, 3.3f);
        return;
    }
    if (R.Step >= 5 && R.Step <= 7)
    {
        if (bEntry)
        {
            Hour(Pawn, R.Step == 7 ? 18.4f : 18.1f);
            FaceCrew(true);
        }
        // The three pictures swing round the shaft in steps of 8 degrees: 140, 132, 124.
        const float Yaw = 140.f - 8.f * float(R.Step - 5);
        if (S.bTallView)
        {
            AimShotCamera(Pawn, Yaw, 780.f, 70.f, 270.f, 64.f);
        }
        else
        {
            AimShotCamera(Pawn, Yaw, 820.f, 45.f, 300.f, 58.f);
        }
        // The swing starts 0.45 s and the clods 0.2 s before the picture at 3 s, so both are
        // caught in motion.
        if (R.AtTime(2.55f))
        {
            PlayCrewSwing(2);
        }
        if (R.AtTime(2.8f))
        {
            // The burst starts 60 cm below ground level, inside the shaft's mouth.
            SpawnClayClods(&R, Context.Registry, FVector(C.X, C.Y, S.GroundZ - 60.0), 20, 430.f, 1.3f);
        }
        if (R.AtTime(3.f))
        {
            R.Shot(Str::Printf("%s_%d", S.bTallView ? "91_keyart_tall" : "90_keyart_wide", R.Step - 5));
        }
        if (R.After(3.3f))
        {
            // Undoes the pose from entry, so the crew is not left turned for the key art in later
            // pictures.
            FaceCrew(false);
            R.NextStep();
        }
        return;
    }
    switch (R.Step)
    {
    case 8:
    case 9:
        StepFirstPerson(R, Context, bEntry);
        return;
    case 10:
        if (bEntry)
        {
            Hour(Pawn, 8.3f);
        }
        PlacePawnEyeAt(Pawn, FVector(-3000, -1900, 650), FVector(-4900, -100, 60), 70.f);
        ShotThenNext(R, "04_camp_morning", 3.f, 3.3f);
        return;
    case 11:
    {
        AZorvComedyDirector* Comedy = Director(R);
        AActor* Dumpster = Comedy ? Comedy->Dumpster.Get() : nullptr;
        if (bEntry)
        {
            Hour(Pawn, 8.3f);
            if (AZorvKevin* Kevin = Comedy ? Cast<AZorvKevin>(Comedy->Kevin.Get()) : nullptr; Kevin && Dumpster)
            {
                const FVector Q = ZorvCritters::PointInFrontOf(Dumpster);
                Kevin->AppearAt(FVector(Q.X + 120, Q.Y - 90, StoreGroundZ(Context, Q)), 160.f, EZorvKevinMode::Idle, 30.f);
            }
        }
        // Without a dumpster a fixed position stands in, so the camera still has a target and the
        // step still completes.
        const FVector D = Dumpster ? Dumpster->GetActorLocation() : FVector(-4800, 800, 0);
        PlacePawnEyeAt(Pawn, D + FVector(420, -330, 140), D + FVector(40, 0, 60), 60.f);
        ShotThenNext(R, "05_kevin_at_home", 3.f, 3.3f);
        return;
    }
    case 12:
    {
        if (S.CutPoints.size() < 2)
        {
            R.NextStep();
            return;
        }
        const FZorvStoreCutSpec& Cut = S.Strata;
        if (bEntry)
        {
            Hour(Pawn, 12.8f);
        }
        // The eye hangs outside one corner of the cut, 300 cm above the rim, and looks at a point
        // 640 cm down, about half the full depth of 1250.
        PlacePawnEyeAt(Pawn, At(Cut.Centre, -760, -680, Cut.TopZ + 300.0), At(Cut.Centre, 130, 120, Cut.TopZ - 640.0), 68.f);
        if (R.AtTime(1.2f))
        {
            PlacePitCrew(Context);
        }
        if (R.AtTime(3.3f))
        {
            // The same three crew that PlacePitCrew has put into the cut.
            PlayCrewSwing(0);
            PlayCrewSwing(1);
            PlayCrewSwing(4);
        }
        if (R.AtTime(3.7f))
        {
            SpawnClayClods(&R, Context.Registry, At(Cut.Centre, 40, 0, Cut.TopZ - Cut.Depths.back()), 16, 380.f, 1.2f);
        }
        ShotThenNext(R, "11_strata_pit", 3.9f, 4.2f);
        return;
    }
    case 13:
    case 14:
    {
        const bool bLowdown = R.Step == 13;
        if (bEntry)
        {
            Hour(Pawn, 12.f);
            Pawn->ServerSetLamp(false);
        }
        if (bLowdown)
        {
            // These are world heights in centimetres, so the eye is some 226 m below zero here and
            // 598 m in the other picture. Each lies a little above the reference height given to
            // PlaceDeepCrew, by 70 and 140 cm.
            PlacePawnEyeAt(Pawn, FVector(-1380, -2180, -22590), FVector(-1760, -2560, -22690), 70.f);
        }
        else
        {
            PlacePawnEyeAt(Pawn, FVector(60, 120, -59780), FVector(1600, 820, -59700), 68.f);
        }
        if (R.AtTime(2.5f))
        {
            PlaceDeepCrew(Context, bLowdown ? LowdownSpots : MarjorieSpots, bLowdown ? -22660.0 : -59920.0);
        }
        ShotThenNext(R, bLowdown ? "13_lowdown_crew" : "14_marjorie_crew", 5.2f, 5.5f);
        return;
    }
    case 15:
        StepFrankieLadder(R, Context, bEntry);
        return;
    case 16:
        StepStandoff(R, Context, bEntry);
        return;
    case 17:
    {
        if (bEntry)
        {
            Hour(Pawn, 15.5f);
            // Held weakly in the shared state, because the throw and its pictures happen on later
            // ticks. With fewer than three crew it is null and the step is skipped.
            S.FlingVictim = S.Crew.size() >= 3 ? S.Crew[2] : nullptr;
            PlaceCrewOnGround(Context, 2, C.X - 300, C.Y + 1500, 90.f);
        }
        AZorvCharacter* Victim = S.FlingVictim.Get();
        if (!Victim)
        {
            R.NextStep();
            return;
        }
        // Read anew on each tick, so the camera travels with the thrown worker at a constant
        // offset. The pictures fall 0.25, 0.4 and 0.6 s after the throw.
        const FVector V = Victim->GetActorLocation();
        if (R.AtTime(1.6f))
        {
            Victim->KnockDown(FVector(-380, 520, 760), 3.f, true);
        }
        PlacePawnEyeAt(Pawn, V + FVector(520, 380, 20), V + FVector(-60, 80, 120), 60.f);
        if (R.AtTime(1.85f))
        {
            R.Shot("07_fling_a");
        }
        if (R.AtTime(2.f))
        {
            R.Shot("07_fling_b");
        }
        ShotThenNext(R, "07_fling_c", 2.2f, 2.4f);
        return;
    }
    case 18:
    {
        if (bEntry)
        {
            Hour(Pawn, 16.f);
            // Measured once on entry, before the charge goes off, so a changed ground cannot shift
            // the camera between pictures.
            S.BlastPoint = At(C, 1400, 300, GroundAt(Context, C.X + 1400, C.Y + 300));
            PlaceCrewOnGround(Context, 3, S.BlastPoint.X + 160, S.BlastPoint.Y + 90, 200.f);
            PlaceCrewOnGround(Context, 4, S.BlastPoint.X - 60, S.BlastPoint.Y + 210, 250.f);
        }
        const FVector B = S.BlastPoint;
        PlacePawnEyeAt(Pawn, B + FVector(620, -520, 160), B + FVector(40, 60, 140), 62.f);
        if (R.AtTime(3.f))
        {
            // The charge is set off at 3 s, 3 cm above the ground. The four pictures follow 0.12,
            // 0.25, 0.4 and 0.6 s later.
            FZorvBlastRequest Request;
            Request.Tool = ZorvAutoTest::FindToolDef(Context.Registry, FName("Dynamite"));
            Request.Location = B + FVector(0, 0, 3);
            Request.Instigator = Pawn;
            Request.LitBy = Pawn;
            ZorvBlast::Detonate(&R, Request);
        }
        static const struct
        {
            float At;
            const char* Name;
        } Shots[3] = {{3.12f, "08_tnt_a"}, {3.25f, "08_tnt_b"}, {3.4f, "08_tnt_c"}};
        for (const auto& Shot : Shots)
        {
            if (R.AtTime(Shot.At))
            {
                R.Shot(Shot.Name);
            }
        }
        ShotThenNext(R, "08_tnt_d", 3.6f, 3.8f);
        return;
    }
    case 19:
        StepSmeltingLine(R, Context, bEntry);
        return;
    case 20:
    {
        const FZorvStorePitSpec& T = S.Trench;
        if (bEntry)
        {
            Hour(Pawn, 15.f);
            const double X1 = T.Centre.X + 170, Y1 = T.Centre.Y + 10;
            // This worker stands down in the trench, so the height comes from a search starting 50
            // cm above the rim. The other one stands on the ground beside it, 260 cm from the
            // centre line, where the trench reaches 100.
            PlaceCrew(1, FVector(X1, Y1, FindGroundTop(Context.Terrain, X1, Y1, T.TopZ + 50.0, 400.0)), 180.f);
            PlaceCrewOnGround(Context, 2, T.Centre.X - 260, T.Centre.Y - 260, 60.f);
        }
        if (CrossesMultiple(R, 0.45f))
        {
            // Clay is added all through the step, and the picture waits until 9.35 s so the belt
            // has had time to carry it.
            AddToContainer(S.Belt.Get(), Context.Registry, FName("Clay"), 12.f);
        }
        PlacePawnEyeAt(Pawn, At(T.Centre, 560, -430, T.TopZ + 230.0), At(T.Centre, -60, 60, T.TopZ - 60.0), 66.f);
        if (R.AtTime(9.f))
        {
            PlayCrewSwing(1);
        }
        ShotThenNext(R, "09_belt_over_trench", 9.35f, 9.6f);
        return;
    }
    case 21:
    case 22:
    case 23:
    case 24:
    {
        // Subtracting 21 turns steps 21 to 24 into indexes 0 to 3.
        const FCheckRow& Row = CheckRows[R.Step - 21];
        if (bEntry)
        {
            Hour(Pawn, 12.5f);
        }
        FVector Subject;
        double Top = 0.0;
        switch (R.Step)
        {
        case 21:
            Subject = S.Shaft.Centre, Top = S.GroundZ;
            break;
        case 22:
            Subject = S.HeadframeShaft.Centre, Top = S.HeadframeShaft.TopZ;
            break;
        case 23:
            Subject = S.Trench.Centre, Top = S.Trench.TopZ;
            break;
        default:
            Subject = S.Strata.Centre, Top = S.Strata.TopZ;
            break;
        }
        const double H = Row.Height;
        // The eye is shifted sideways by a share of its height, which keeps the view off the exact
        // vertical, where a yaw has no meaning. At 520 cm the shift is about -94 and -62 cm.
        PlacePawnEyeAt(Pawn, At(Subject, -0.18 * H, -0.12 * H, Top + H), FVector(Subject.X, Subject.Y, Top - 100.0), 70.f);
        ShotThenNext(R, Row.Shot, 2.5f, 2.8f);
        return;
    }
    // Reached at step 25, after the last check picture.
    default:
        FinishCrewCheck(R, Pawn, false);
        return;
    }
}
} // namespace

// Returns false when another scenario is chosen and true when this one has handled the tick,
// whether or not anything happened in it.
bool AZorvAutoTest::StepStoreShots(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    (void)Controller;
    if (!Str::EqualsIgnoreCase(Scenario, "storeshots"))
    {
        return false;
    }
    const FZorvStoreContext Context = MakeStoreContext(*this, Character);
    // Compared before LastSeenStep is updated on the next line, so it is true on the first call
    // that sees a new step and false until the step changes again.
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    if (Step == 0)
    {
        BuildSite(*this, Context);
        return true;
    }
    TakeShots(*this, Context, bEntry);
    return true;
}
