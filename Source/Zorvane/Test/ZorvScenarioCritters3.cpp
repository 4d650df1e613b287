// "critters3": the critters' walking rig in pictures and measurements. Two puppets, one in
// Frankie's mesh and one in Kevin's, stand at camp in front of Kevin's dumpster and are shot by
// day, in the evening, in shade and at night by the campfire; each turns on a turntable and runs
// through a table of poses while its tail is measured against the ground and the item in its
// mouth against its face; Frankie carries three gifts. Then the real Frankie brings a stick to
// the crew, and takes back a pickaxe from Kevin's dumpster through a standoff with Kevin.
//
// Steps: 0 set-up, 1 camp pictures, 2 shade search, 3 shade and night pictures, 4 and 5
// turntables, 6 and 7 poses, 8 gifts, 9 the stick visit, 10 the standoff, 11 the end.

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Camp/ZorvCampfire.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestCritters.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>
#include "Zorvane/ZorvLog.h"

namespace
{
using namespace ZorvAutoTestCritters;
using EMode = EZorvFrankieMode;
using FPuppet = TSharedPtr<FZorvCritterPuppet>;

// std::atan2 answers in radians, while yaws here are in degrees; this is 180 divided by pi.
constexpr double RadToDeg = 57.29577951308232;
// Crossed with a level facing, this gives the direction to its right: for a facing of (1, 0, 0),
// Up ^ facing is (0, 1, 0).
const FVector Up(0, 0, 1);

// The run's state, kept across ticks (one run a process).
struct FCritters3Run
{
    // Both puppets are empty until StepSetUp spawns them, yet StepCritters3 hands them to
    // TickPuppet from the first tick on.
    FPuppet Frankie, Kevin;
    // Held weakly because the sky belongs to the world; with no sky found, or one already gone,
    // SetHour does nothing.
    TWeakObjectPtr<AZorvDayNight> DayNight;
    FVector Campfire = FVector::ZeroVector;
    // Tells a campfire found at the world origin from no campfire at all; the night picture falls
    // back to the stage spot when this is false.
    bool bCampfire = false;
    // The stage's own axes, taken from the dumpster: D is the way it faces, R is to the right of
    // that, and S is the ground point 430 cm in front of it where the puppets stand. Placing by
    // these keeps the pictures the same wherever the dumpster is and however it is turned.
    FVector D = FVector(1, 0, 0), R = FVector(0, 1, 0), S = FVector::ZeroVector;
    // The yaw in degrees that looks from the stage back to the dumpster, so V + 180 looks out
    // along D, towards the camp camera.
    float V = 0.f;
    FVector Shade = FVector::ZeroVector;
    bool bShade = false;
    // Counts calls of StepCritters3, not steps or seconds; the shot series are given it along with
    // the step's time.
    int64 Frame = 0;
    FZorvShotSeries Series;
    // Starts far above any real clearance, so that the first measurement replaces it. Each visit
    // of the real Frankie puts it back to 1e9 on entry, because WatchTail can only lower it.
    float LowestTail = 1e9f;
    FString ModeText;
    // Step times at which a visit reached its two turning points, with -1 for "not yet". In the
    // stick visit A is Frankie coming near his drop spot and B his greeting; in the standoff A is
    // its start and B the delivery. GnawTime is read only after Phase has reached 2, so it needs
    // no such marker.
    float MarkA = -1.f, MarkB = -1.f, GnawTime = 0.f;
    // Used by the stick visit alone: 0 until the walking shot, 1 after it, 2 once he gnaws, 3
    // after the gnawing shot. It only goes up within the step, which keeps those shots to one
    // each.
    int32 Phase = 0;
};

// One static object, built on first use, carries the state from tick to tick, since the step
// functions are called afresh each time. Nothing resets it as a whole; Advance clears just the
// part that belongs to a single step.
FCritters3Run& Run()
{
    static FCritters3Run State;
    return State;
}

// Level direction to yaw in degrees, from -180 to 180: (0, 1) gives 90 and (0, -1) gives -90. Z
// plays no part, and the vector need not be of unit length.
float YawOf(const FVector& V)
{
    return float(std::atan2(V.Y, V.X) * RadToDeg);
}

// Drops the height and normalises what is left. A vertical or zero vector has no level direction
// and comes back as zero, so a caller that needs a real direction has to allow for that.
FVector FlatUnit(const FVector& V)
{
    const FVector F(V.X, V.Y, 0.0);
    return F.SizeSquared() < 1e-8 ? FVector::ZeroVector : F.GetSafeNormal();
}

// Pins the sky to an hour of the day with decimals, so 18.3 is 18:18. The hour stays until the
// next call, so each step that changes it puts 11:00 back before it moves on.
void SetHour(float Hour)
{
    if (AZorvDayNight* Sky = Run().DayNight.Get())
    {
        Sky->FixedHour = Hour;
    }
}

// The way from one step to the next for all the steps in this namespace. The marks, the phase and
// the shot series are shared by the steps, so they have to be cleared here: a mark left over from
// the stick visit would make the standoff believe its moment had already come.
void Advance(AZorvAutoTest& Runner)
{
    FCritters3Run& Rn = Run();
    Runner.NextStep();
    Rn.MarkA = -1.f;
    Rn.MarkB = -1.f;
    Rn.Phase = 0;
    Rn.Series.Reset();
}

// The way the sun's light travels: the view's sun while it shines, else straight down.
FVector SunDirection()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (Viewport && Viewport->GetScene().bSunEnabled && Viewport->GetScene().Sun.Intensity > 0.f)
    {
        const FRenderVec3& L = Viewport->GetScene().Sun.Direction;
        const FVector Dir(L.X, L.Y, L.Z);
        // The view's vector need not be of unit length, and a zero one cannot be normalised; that
        // case falls through to straight down.
        if (Dir.SizeSquared() > 1e-8)
        {
            return Dir.GetSafeNormal();
        }
    }
    return FVector(0, 0, -1);
}

// Takes an empty puppet as well as one whose actor is missing, and answers null for both. The
// small readers below build on it and return a neutral value instead of failing.
const AActor* ActorOf(const FPuppet& Puppet)
{
    return Puppet ? Puppet->Actor.Get() : nullptr;
}

float ActorYaw(const FPuppet& Puppet)
{
    const AActor* Actor = ActorOf(Puppet);
    return Actor ? float(Actor->GetActorRotation().Yaw) : 0.f;
}

FVector ActorForward(const FPuppet& Puppet)
{
    const AActor* Actor = ActorOf(Puppet);
    return Actor ? Actor->GetActorForwardVector() : FVector(1, 0, 0);
}

// The frame in which the held item's depth is measured. It is the root component's transform, so
// it turns and moves with the puppet.
FTransform PuppetFrame(const FPuppet& Puppet)
{
    const AActor* Actor = ActorOf(Puppet);
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentTransform() : FTransform::Identity;
}

FVector Mouth(const FPuppet& Puppet)
{
    return BoneLocation(Puppet ? Puppet->Skin.Get() : nullptr, "mouth");
}

// How many centimetres of the held item reach back behind the teeth, seen from the puppet's own
// frame and the mouth bone. Poses and gifts pass at 3 cm or less, and the real Frankie's stick is
// held to the same limit in StepStickVisit.
float PuppetDepth(const FPuppet& Puppet)
{
    return DepthBehindTeeth(PuppetFrame(Puppet), Puppet ? Puppet->Held.Get() : nullptr, Mouth(Puppet));
}

// The component existing is not enough: it must also be visible and have a mesh, since the pose
// checks go on to read that mesh's bounds and name.
bool IsHeldShown(const FPuppet& Puppet)
{
    const UStaticMeshComponent* Held = Puppet ? Puppet->Held.Get() : nullptr;
    return Held && Held->IsVisible() && Held->GetStaticMesh();
}

// Loads the mesh on the spot, blocking until it is there, so that the item can be handed to the
// puppet in the same tick. Null if the registry or the tool is missing.
UStaticMesh* HeldMeshOf(const UZorvContentRegistry* Registry, const char* ToolId)
{
    const UZorvToolDef* Tool = Registry ? Registry->FindTool(FName(ToolId)) : nullptr;
    return Tool ? Tool->HeldMesh.LoadSynchronous() : nullptr;
}

// One row of a pose table: the pose inputs it sets and what is held.
struct FPoseRow
{
    // Ends up in both the picture's file name and the text of the checks.
    const char* Name;
    // SetPose copies these into the rig's inputs, some of which go by other names there: Gait
    // becomes Run, Tall becomes Rear, TailSlap becomes TailLift and Reach becomes ArmsUp.
    float Speed, Gait, Sit, Tall, TailSlap, Gnaw, Reach;
    const char* Held; ///< "stick", a tool id, or null
};

// Six rows seen from four views each make 24 pictures. StepPoses takes the number of rows from the
// array itself, so a row can be added without touching a count.
constexpr FPoseRow FrankiePoses[] = {
    {"walk", 110.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, nullptr},     {"sit", 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, nullptr},
    {"slap", 0.f, 0.f, 1.f, 0.f, -0.7f, 0.f, 0.f, nullptr},     {"gnaw", 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, "stick"},
    {"carry", 110.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, "WorkLight"}, {"standoff", 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, nullptr},
};
constexpr FPoseRow KevinPoses[] = {
    {"walk", 100.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, nullptr},       {"sit", 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, nullptr},
    {"tall", 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, nullptr},         {"carry", 100.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, "AirCanister"},
    {"gallop", 300.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, nullptr},
};

struct FView
{
    const char* Name;
    float Yaw, Pitch;
};
// StepPoses relies on there being four: it splits a shot's number by 4, sets the pose at the first
// view and judges it after the last.
constexpr FView PoseViews[4] = {{"front34", 35.f, 10.f}, {"side", 90.f, 6.f}, {"back", 180.f, 14.f}, {"above", 35.f, 58.f}};
const char* const GiftTools[3] = {"WorkLight", "AirCanister", "Bucket"};

// The pose is cleared first so that inputs a row doesn't list, such as the Sniff given for the
// camp pictures, don't carry over from an earlier pose.
void SetPose(FZorvCritterPuppet& Puppet, const FPoseRow& Row)
{
    ClearPose(Puppet);
    Puppet.Pose.Speed = Row.Speed;
    Puppet.Pose.Run = Row.Gait;
    Puppet.Pose.Sit = Row.Sit;
    Puppet.Pose.Rear = Row.Tall;
    Puppet.Pose.TailLift = Row.TailSlap;
    Puppet.Pose.Gnaw = Row.Gnaw;
    Puppet.Pose.ArmsUp = Row.Reach;
}

// Sitting or standing tall makes the animal higher, so StepPoses moves the camera back and aims it
// higher; for Frankie it also brings in the check that his tail lies on the ground.
bool IsRaised(const FPoseRow& Row)
{
    return Row.Sit > 0.f || Row.Tall > 0.f;
}

// The tail watch of the real Frankie's visits: the lowest his tail came and in which mode.
void WatchTail(const AZorvFrankie* Frankie)
{
    FCritters3Run& Rn = Run();
    if (!Frankie || !Frankie->bShown || !Frankie->Skin)
    {
        return;
    }
    // Measured from his own feet, not from a fixed ground height, so slopes and walking about
    // don't falsify it. While he is hidden there is nothing to measure.
    const float Clearance = TailLowestAbove(Frankie->Skin.Get(), ZorvAutoTest::FeetPoint(Frankie).Z);
    if (Clearance < Rn.LowestTail)
    {
        Rn.LowestTail = Clearance;
        // Written only together with a new lowest value, so the report names the mode in which
        // that very point was reached.
        Rn.ModeText = Str::Printf("mode %d", int32(Frankie->Mode));
    }
}

// Empty when there is no skin or no mesh, which is what the last check of the standoff looks for.
FString SkinMeshName(const UPoseableMeshComponent* Skin)
{
    const USkeletalMesh* Mesh = Skin ? Skin->GetSkeletalMesh() : nullptr;
    return Mesh ? Mesh->GetName() : FString();
}

// The camera points stand as low as 40 cm over the ground, which puts the worker's capsule
// half into it: a flying capsule would be pushed back out and drift off its mark, so the
// worker floats without any movement of its own and goes only where the cameras put it.
void FreeTheView(AZorvCharacter* Pawn)
{
    ZorvAutoTest::SetGravityScale(Pawn, 0.f);
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        // The old velocity is cleared before movement is switched off, so no leftover speed
        // remains on the component.
        Move->Velocity = FVector::ZeroVector;
        Move->SetMovementMode(MOVE_None);
    }
    if (Pawn->ViewModel)
    {
        Pawn->ViewModel->SetVisibility(false, true);
    }
}

// --- Steps ---

void StepSetUp(AZorvAutoTest& Runner, AZorvCharacter* Pawn, AZorvPlayerController* Controller)
{
    FCritters3Run& Rn = Run();
    UWorld* World = Runner.GetWorld();
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(&Runner);
    AZorvKevin* Kevin = AZorvKevin::Find(&Runner);
    const AActor* Dumpster = Director ? Director->Dumpster.Get() : nullptr;
    // Tried again each tick: set-up waits for more than four seconds and until terrain, director,
    // Frankie, Kevin, dumpster, game state and registry are all there. Nothing below runs before
    // that, so the rest of the function may use them without asking again.
    if (Runner.StepTime <= 4.f || !Terrain || !Terrain->VoxelWorld || !Director || !Director->Frankie.Get() || !Kevin || !Dumpster ||
        !Cast<AZorvGameState>(World->GetGameState()) || !UZorvContentRegistry::Get(&Runner))
    {
        return;
    }
    for (AZorvDayNight* Sky : TActorRange<AZorvDayNight>(World))
    {
        Rn.DayNight = Sky;
        break;
    }
    for (AZorvCampfire* Fire : TActorRange<AZorvCampfire>(World))
    {
        Rn.Campfire = Fire->GetActorLocation();
        Rn.bCampfire = true;
        break;
    }
    FreeTheView(Pawn);
    // The pictures are of the animals: no panels over them.
    ZorvAutoTest::ShowHud(Controller, false);
    // The real Kevin is put 25 m off along both X and Y, about 35 m in all, so that he doesn't
    // stand beside his own double in the pictures.
    Kevin->AppearAt(GroundAt(World, Dumpster->GetActorLocation() + FVector(2500, 2500, 0)), 0.f, EZorvKevinMode::Idle, 400.f);
    const FVector Forward = Dumpster->GetActorForwardVector();
    Rn.D = Forward.SizeSquared() < 1e-8 ? FVector(1, 0, 0) : Forward.GetSafeNormal();
    Rn.R = Up ^ Rn.D;
    // For a dumpster facing (0, 1, 0) this is the yaw of (0, -1, 0), which is -90.
    Rn.V = YawOf(-Rn.D);
    Rn.S = GroundAt(World, Dumpster->GetActorLocation() + Rn.D * 430.0);
    Rn.Frankie = SpawnPuppet(World, false);
    Rn.Kevin = SpawnPuppet(World, true);
    // Counts a skin's material slots for the report and gives 0 when the skin has no mesh.
    auto Slots = [](const FPuppet& Puppet) {
        const UPoseableMeshComponent* Skin = Puppet ? Puppet->Skin.Get() : nullptr;
        return Skin && Skin->GetSkeletalMesh() ? int32(Skin->GetMaterialSlotNames().size()) : 0;
    };
    Runner.Check(Rn.Frankie->Rig.bBound && Rn.Kevin->Rig.bBound,
                 Str::Printf("both animals bind to the rig (23 bones found): SKM_Frankie %d material slots, SKM_Kevin %d", Slots(Rn.Frankie), Slots(Rn.Kevin)));
    SetHour(11.f);
    Advance(Runner);
}

void StepCampPictures(AZorvAutoTest& Runner, AZorvCharacter* Pawn, bool bEntered)
{
    FCritters3Run& Rn = Run();
    if (bEntered)
    {
        // The two stand 150 cm apart. V + 180 would face straight out along D, so 140 and 220 turn
        // each of them 40 degrees away from that, to opposite sides.
        PlacePuppet(Rn.Frankie, Rn.S - Rn.R * 75.0, Rn.V + 140.f);
        PlacePuppet(Rn.Kevin, Rn.S + Rn.R * 75.0 + Rn.D * 10.0, Rn.V + 220.f);
        for (const FPuppet& Puppet : {Rn.Frankie, Rn.Kevin})
        {
            ClearPose(*Puppet);
            Puppet->Pose.Sniff = 0.3f;
        }
    }
    // In the order of the picture numbers that the Pose lambda below tells apart; a name moved
    // here would label the wrong view.
    static const char* const Names[5] = {"01_camp_day", "02_close_frankie", "02b_teeth_frankie", "03_close_kevin", "04_camp_evening"};
    auto CampCamera = [&] { PlaceCamera(Pawn, Runner, Rn.S + Rn.D * 300.0 - Rn.R * 90.0 + FVector(0, 0, 102), Rn.S + FVector(0, 0, 22), 55.f); };
    auto CloseUp = [&](const FPuppet& Puppet, float YawTurn) {
        // The aim is 7 cm ahead of the head bone, towards the muzzle. The camera's yaw is added to
        // the animal's own, so the close-up keeps its angle however the puppet is turned.
        const FVector P = BoneLocation(Puppet->Skin.Get(), "head") + ActorForward(Puppet) * 7.0;
        PlaceCamera(Pawn, Runner, P + DirectionOf(10.f, ActorYaw(Puppet) + YawTurn) * 115.0, P, 40.f);
    };
    auto Pose = [&](int32 I) {
        // Set for each picture and not just for the evening one, so the hour doesn't depend on
        // what was shot before. Picture 4 takes the same camp camera as picture 0, leaving the
        // light as the difference.
        SetHour(I == 4 ? 18.3f : 11.f);
        if (I == 1)
        {
            CloseUp(Rn.Frankie, 35.f);
        }
        else if (I == 2)
        {
            const FVector T = Mouth(Rn.Frankie) - ActorForward(Rn.Frankie) * 3.0 + FVector(0, 0, 4);
            PlaceCamera(Pawn, Runner, T + DirectionOf(4.f, ActorYaw(Rn.Frankie) + 28.f) * 75.0, T, 40.f);
        }
        else if (I == 3)
        {
            CloseUp(Rn.Kevin, -35.f);
        }
        else
        {
            CampCamera();
        }
    };
    if (RunShotSeries(Rn.Series, Runner.StepTime, Rn.Frame, 5, 0.9f, Pose, [&](int32 I) { Runner.Shot(Names[I]); }, nullptr))
    {
        // The last picture left the sky at 18:18, and the shade search that follows is meant for
        // the sun of 11:00.
        SetHour(11.f);
        Advance(Runner);
    }
}

void StepShadeSearch(AZorvAutoTest& Runner)
{
    FCritters3Run& Rn = Run();
    // The hour was put back to 11:00 only as the previous step ended, and the sun's direction is
    // read from the view, so the search holds off for half a second.
    if (Runner.StepTime < 0.5f)
    {
        return;
    }
    UWorld* World = Runner.GetWorld();
    const FVector L = SunDirection();
    // The search runs on two level axes: Along follows the sunlight over the ground and Side goes
    // across it.
    const FVector Along = FlatUnit(L);
    const FVector Side = Up ^ Along;
    UE_LOG(LogZorvane, Display, "AUTOTEST critters3 sun travels %s, stage spot %s", L.ToString().c_str(), Rn.S.ToString().c_str());
    // The search gets its knowledge of the world through two functions: one turns a candidate into
    // a point on open ground, the other tells whether a probe there is out of the sun. Both use
    // the same direction L.
    const FZorvShadeSpot Spot = FindShadeSpot(
        Rn.S, Side, Along, [World](const FVector& P) { return OpenGroundAt(World, P); },
        [World, &L](const FVector& Probe) { return IsProbeShaded(World, Probe, L); });
    Runner.Check(Spot.bFound, Str::Printf("shade found near camp at 11:00 (%.1f m from the spot)", Spot.bFound ? Spot.RadiusCm / 100.f : -1.f));
    UE_LOG(LogZorvane, Display, "AUTOTEST critters3 shade spot %s", Spot.Point.ToString().c_str());
    // Kept for the next step, which leaves the camera where it was for the shade picture when no
    // spot was found; the picture itself is still taken.
    Rn.bShade = Spot.bFound;
    Rn.Shade = Spot.Point;
    if (Spot.bFound)
    {
        const float SideYaw = YawOf(Side);
        // The two face 30 degrees to either side of SideYaw + 180. The next step adds their
        // facings to find the camera's direction, and the sideways parts cancel out.
        PlacePuppet(Rn.Frankie, Spot.Point - Side * 55.0, SideYaw + 150.f);
        PlacePuppet(Rn.Kevin, Spot.Point + Side * 55.0, SideYaw + 210.f);
    }
    Advance(Runner);
}

void StepShadeAndNight(AZorvAutoTest& Runner, AZorvCharacter* Pawn)
{
    FCritters3Run& Rn = Run();
    auto Pose = [&](int32 I) {
        if (I == 0)
        {
            SetHour(11.f);
            if (Rn.bShade)
            {
                const FVector T = Rn.Shade + FVector(0, 0, 22);
                // The sum of the two facings points midway between them, which is where a camera
                // sees both faces.
                FVector Out = FlatUnit(ActorForward(Rn.Frankie) + ActorForward(Rn.Kevin));
                // Shade lies beside what throws it: a camera that would stand in the wall
                // goes round to the open side, and the two turn about to face it there.
                if (IsSightBlocked(Runner.GetWorld(), T, T + Out * 260.0 + FVector(0, 0, 75)))
                {
                    // Camera and animals have to turn together: after 180 degrees each, their
                    // shared facing is the new Out again.
                    Out = -Out;
                    PlacePuppet(Rn.Frankie, Rn.Frankie->Spot, ActorYaw(Rn.Frankie) + 180.f);
                    PlacePuppet(Rn.Kevin, Rn.Kevin->Spot, ActorYaw(Rn.Kevin) + 180.f);
                }
                PlaceCamera(Pawn, Runner, T + Out * 260.0 + FVector(0, 0, 75), T, 55.f);
            }
            return;
        }
        SetHour(23.f);
        // Without a campfire the night picture is taken at the stage spot. With one, the pair
        // stands 190 cm from it on the side D points to, set down on the ground there.
        const FVector Q = Rn.bCampfire ? GroundAt(Runner.GetWorld(), Rn.Campfire + Rn.D * 190.0) : Rn.S;
        const float F = YawOf(Rn.Campfire - Q);
        PlacePuppet(Rn.Frankie, Q - Rn.R * 55.0, F + 30.f);
        PlacePuppet(Rn.Kevin, Q + Rn.R * 55.0, F - 30.f);
        // Starts from the direction away from the fire and turns 150 degrees, which leaves 30
        // degrees to the line towards it. At 260 cm the camera is then about 225 cm towards the
        // fire and 130 cm to the side, so it sees the faces without looking straight across the
        // flames.
        const FVector Out = FRotator(0, 150, 0).RotateVector(FlatUnit(Q - Rn.Campfire));
        const FVector T = Q + FVector(0, 0, 22);
        PlaceCamera(Pawn, Runner, T + Out * 260.0 + FVector(0, 0, 75), T, 55.f);
    };
    static const char* const Names[2] = {"05_shade_day", "06_night_campfire"};
    if (RunShotSeries(Rn.Series, Runner.StepTime, Rn.Frame, 2, 1.4f, Pose, [&](int32 I) { Runner.Shot(Names[I]); }, nullptr))
    {
        SetHour(11.f);
        Advance(Runner);
    }
}

// Puts the step's puppet alone at the stage spot, facing the dumpster.
void StageAlone(const FPuppet& Puppet, const FPuppet& Other)
{
    FCritters3Run& Rn = Run();
    PlacePuppet(Puppet, Rn.S, Rn.V);
    HidePuppet(Other);
}

// One function for both animals, run as two steps. The puppet stays put while the view angle goes
// round in eight turns of 45 degrees, so picture 3 is the one at 135.
void StepTurntable(AZorvAutoTest& Runner, AZorvCharacter* Pawn, bool bEntered, bool bKevin)
{
    FCritters3Run& Rn = Run();
    const FPuppet& Puppet = bKevin ? Rn.Kevin : Rn.Frankie;
    const float Height = bKevin ? 24.f : 20.f;
    auto View = [&](int32 I) { OrbitShot(Pawn, Runner, Puppet, 45.f * float(I), 10.f, 240.f, 45.f, Height); };
    if (bEntered)
    {
        StageAlone(Puppet, bKevin ? Rn.Frankie : Rn.Kevin);
        HidePuppetItem(Puppet);
        Puppet->Pose = FZorvCritterPose();
    }
    if (!bKevin && Runner.StepTime <= 2.5f)
    {
        // The first moments of the site's drawing settle before the first turn is taken.
        View(0);
        return;
    }
    // The second digit tells the animals apart and the angle is padded to three digits, so the
    // files sort in order: 10_turn_frankie_000, 11_turn_kevin_135.
    auto Name = [&](int32 I) { return Str::Printf("1%d_turn_%s_%03d", bKevin ? 1 : 0, bKevin ? "kevin" : "frankie", 45 * I); };
    if (RunShotSeries(Rn.Series, Runner.StepTime, Rn.Frame, 8, 0.35f, View, [&](int32 I) { Runner.Shot(Name(I)); }, nullptr))
    {
        Advance(Runner);
    }
}

void StepPoses(AZorvAutoTest& Runner, AZorvCharacter* Pawn, bool bEntered, bool bKevin)
{
    FCritters3Run& Rn = Run();
    const FPuppet& Puppet = bKevin ? Rn.Kevin : Rn.Frankie;
    const FPoseRow* Rows = bKevin ? KevinPoses : FrankiePoses;
    const int32 Count = bKevin ? int32(std::size(KevinPoses)) : int32(std::size(FrankiePoses));
    const char* const Who = bKevin ? "Kevin" : "Frankie";
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&Runner);
    if (bEntered)
    {
        StageAlone(Puppet, bKevin ? Rn.Frankie : Rn.Kevin);
    }
    // A counts through all views of all rows: A / 4 is the row and A % 4 the view. For Frankie, 9
    // is row 2 and view 1, the slap from the side, saved as 20_pose_frankie_slap_side.
    auto Pose = [&](int32 A) {
        const FPoseRow& Row = Rows[A / 4];
        const FView& View = PoseViews[A % 4];
        // Item and pose change only at a row's first view. The other three keep them, so the
        // tail's extremes gather over all four pictures of the pose.
        if (A % 4 == 0)
        {
            if (Row.Held && FStringView(Row.Held) == "stick")
            {
                GiveHeld(Puppet, Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Comedy/SM_Frankie_Stick.SM_Frankie_Stick").TryLoad()), 0.85f);
            }
            else if (Row.Held)
            {
                GiveHeld(Puppet, HeldMeshOf(Registry, Row.Held), 0.f);
            }
            else
            {
                HidePuppetItem(Puppet);
            }
            SetPose(*Puppet, Row);
            // Both start out of reach on the wrong side, so the first measurement in the new pose
            // replaces them and nothing is left of the pose before.
            Puppet->TailLowest = 1e9f;
            Puppet->TailHighest = -1e9f;
        }
        const bool bRaised = IsRaised(Row);
        // The view from above, at 58 degrees, gets the longest distance whatever the pose; at the
        // lower views a raised animal needs 20 cm more than one on all fours.
        const float Distance = View.Pitch > 40.f ? 300.f : (bRaised ? 270.f : 250.f);
        const float Height = bRaised ? (bKevin ? 36.f : 30.f) : (bKevin ? 24.f : 20.f);
        OrbitShot(Pawn, Runner, Puppet, View.Yaw, View.Pitch, Distance, 50.f, Height);
    };
    auto Shoot = [&](int32 A) {
        Runner.Shot(Str::Printf("2%d_pose_%s_%s_%s", bKevin ? 1 : 0, bKevin ? "kevin" : "frankie", Rows[A / 4].Name, PoseViews[A % 4].Name));
    };
    auto After = [&](int32 A) {
        // Judged once per row, after its fourth view, when the tail has been watched through the
        // whole pose.
        if (A % 4 != 3)
        {
            return;
        }
        const FPoseRow& Row = Rows[A / 4];
        // The smallest gap in centimetres between tail and ground. The real Frankie is held to the
        // same 2.5 on both of his visits.
        const float Need = bKevin ? 5.f : 2.5f;
        Runner.Check(Puppet->TailLowest >= Need, Str::Printf("%s %s: the tail stays above the ground (lowest tail point %.1f cm up, needs %.1f)", Who,
                                                             Row.Name, Puppet->TailLowest, Need));
        // Applies to sit, slap, gnaw and standoff; walk and carry are not raised. The slap row
        // counts too, as its -0.7 is below zero and only a lifted tail is let off.
        if (!bKevin && IsRaised(Row) && Row.TailSlap <= 0.f)
        {
            Runner.Check(Puppet->TailHighest <= 10.f, Str::Printf("Frankie %s: his tail lies flat on the ground behind him, a prop (its far end %.1f cm up)",
                                                                  Row.Name, Puppet->TailHighest));
        }
        // Rows that hold nothing have no depth to judge.
        if (IsHeldShown(Puppet))
        {
            const UStaticMeshComponent* Held = Puppet->Held.Get();
            FVector Min, Max;
            MeshBounds(Held->GetStaticMesh(), Min, Max);
            // The mesh's bounds are unscaled, so the scale it is held at is applied to report the
            // size seen in the picture.
            const FVector Size = (Max - Min) * double(Puppet->HeldScale);
            const float Depth = PuppetDepth(Puppet);
            Runner.Check(Depth <= 3.f, Str::Printf("%s %s: what he holds (%s, %.0f x %.0f x %.0f cm) is out in front of his face, not inside his head (%.1f cm "
                                                   "behind the teeth)",
                                                   Who, Row.Name, Held->GetStaticMesh()->GetName().c_str(), Size.X, Size.Y, Size.Z, Depth));
        }
    };
    if (RunShotSeries(Rn.Series, Runner.StepTime, Rn.Frame, 4 * Count, 0.3f, Pose, Shoot, After))
    {
        HidePuppetItem(Puppet);
        Advance(Runner);
    }
}

void StepGifts(AZorvAutoTest& Runner, AZorvCharacter* Pawn, bool bEntered)
{
    FCritters3Run& Rn = Run();
    const FPuppet& Puppet = Rn.Frankie;
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&Runner);
    if (bEntered)
    {
        StageAlone(Puppet, Rn.Kevin);
        ClearPose(*Puppet);
        Puppet->Pose.Speed = 90.f;
    }
    if (Runner.StepTime < 0.4f)
    {
        return;
    }
    auto Pose = [&](int32 I) {
        // Each gift takes two pictures: the even one hands it over and shows the side, the odd one
        // keeps it for the front. Number 3 is thus the AirCanister from the front.
        if (I % 2 == 0)
        {
            GiveHeld(Puppet, HeldMeshOf(Registry, GiftTools[I / 2]), 0.f);
        }
        const FVector T = Mouth(Puppet) + ActorForward(Puppet) * 6.0;
        PlaceCamera(Pawn, Runner, T + DirectionOf(12.f, ActorYaw(Puppet) + (I % 2 == 0 ? 80.f : 30.f)) * 160.0, T, 45.f);
    };
    auto Shoot = [&](int32 I) { Runner.Shot(Str::Printf("30_gift_%s_%s", GiftTools[I / 2], I % 2 == 0 ? "side" : "front")); };
    auto After = [&](int32 I) {
        if (I % 2 == 1)
        {
            const float Depth = PuppetDepth(Puppet);
            // Unlike in the pose table, an item that isn't shown fails the check here, because
            // carrying it is the point of the step.
            Runner.Check(IsHeldShown(Puppet) && Depth <= 3.f,
                         Str::Printf("Frankie carries the %s in his teeth, out in front of his face (%.1f cm behind the teeth)", GiftTools[I / 2], Depth));
        }
    };
    if (RunShotSeries(Rn.Series, Runner.StepTime, Rn.Frame, 6, 0.35f, Pose, Shoot, After))
    {
        HidePuppetItem(Puppet);
        // Both puppets leave the stage here, because the steps that follow are about the real
        // animals.
        HidePuppet(Rn.Frankie);
        HidePuppet(Rn.Kevin);
        Advance(Runner);
    }
}

// Frankie's feet point, his facing and his right, for the cameras that follow him.
struct FFrankieFrame
{
    FVector Feet, Forward, Right;
};

// Needs a Frankie: the pointer is used unchecked, and both visits test it before they call. The
// fallback facing keeps the camera offsets from collapsing onto his feet.
FFrankieFrame FrameOf(const AZorvFrankie* Frankie)
{
    const FVector F = Frankie->GetActorForwardVector();
    const FVector Fwd = F.SizeSquared() < 1e-8 ? FVector(1, 0, 0) : F.GetSafeNormal();
    return {ZorvAutoTest::FeetPoint(Frankie), Fwd, Up ^ Fwd};
}

void StepStickVisit(AZorvAutoTest& Runner, AZorvCharacter* Pawn, bool bEntered, AZorvFrankie* Frankie)
{
    FCritters3Run& Rn = Run();
    if (bEntered)
    {
        Rn.LowestTail = 1e9f;
        // The call inside the check is what starts the visit, so the check can't be dropped
        // without losing the visit as well.
        Runner.Check(Frankie && Frankie->StartVisit(EZorvFrankieVisit::Stick), "the real Frankie sets off with one stick");
    }
    WatchTail(Frankie);
    const float T = Runner.StepTime;
    if (Frankie)
    {
        const FFrankieFrame Fr = FrameOf(Frankie);
        const FVector ToDrop = Frankie->GetActorLocation() - Frankie->DropSpot;
        // 144400 is 380 squared, so the mark is set once he is within 3.8 m of his drop spot,
        // heights left out. At 300 and 200 cm off the sum is 130000 and counts; at 300 and 240 it
        // is 147600 and doesn't.
        if (Frankie->Mode == EMode::Arrive && Rn.MarkA < 0.f && Frankie->bShown && ToDrop.X * ToDrop.X + ToDrop.Y * ToDrop.Y < 144400.0)
        {
            Rn.MarkA = T;
        }
        // He is still walking, so the camera is placed anew each tick until the picture is taken;
        // Phase 1 then ends the chase.
        if (Rn.MarkA >= 0.f && Rn.Phase == 0)
        {
            PlaceCamera(Pawn, Runner, Fr.Feet + Fr.Forward * 110.0 + Fr.Right * 150.0 + FVector(0, 0, 120), Fr.Feet + Fr.Forward * 20.0 + FVector(0, 0, 15), 45.f);
        }
        if (Rn.Phase == 0 && Rn.MarkA >= 0.f && T > Rn.MarkA + 0.35f)
        {
            Rn.Phase = 1;
            Runner.Shot("40_real_stick_walk");
            // Built from his rotation and his feet point, so the stick's depth is measured in a
            // frame that faces the way he does.
            const FTransform Frame(Frankie->GetActorQuat(), Fr.Feet);
            const UStaticMeshComponent* Stick = Frankie->StickMesh.Get();
            const float Depth = DepthBehindTeeth(Frame, Stick, Frankie->GetMouthLocation());
            Runner.Check(Stick && Stick->IsVisible() && Depth <= 3.f,
                         Str::Printf("the real Frankie has the stick in his teeth, out in front of his face (%.1f cm of it behind the teeth)", Depth));
        }
        if (Frankie->Mode == EMode::Greet && Rn.MarkB < 0.f)
        {
            // Marked once, as the greeting begins; the camera stays where it is put then, and the
            // next two pictures are timed from this moment.
            Rn.MarkB = T;
            PlaceCamera(Pawn, Runner, Fr.Feet + Fr.Forward * 160.0 + Fr.Right * 190.0 + FVector(0, 0, 110), Fr.Feet + FVector(0, 0, 25), 50.f);
        }
        if (Rn.MarkB >= 0.f && Runner.AtTime(Rn.MarkB + 0.36f))
        {
            Runner.Shot("41_real_tail_slap");
        }
        if (Rn.MarkB >= 0.f && Runner.AtTime(Rn.MarkB + 1.45f))
        {
            Runner.Shot("42_real_sorry");
        }
        // Asking for Phase 1 keeps the gnawing from being marked before the walking shot is done,
        // and from being marked again on later ticks.
        if (Frankie->Mode == EMode::Gnaw && Rn.Phase == 1)
        {
            Rn.GnawTime = T;
            Rn.Phase = 2;
        }
        if (Rn.Phase == 2 && T > Rn.GnawTime + 1.f)
        {
            Rn.Phase = 3;
            Runner.Shot("43_real_gnaw");
        }
        if (Rn.Phase == 3 && T > Rn.GnawTime + 1.6f)
        {
            // Looking away lets him leave unseen.
            const FVector C = ZorvAutoTest::EyePoint(Pawn);
            // Points from Frankie through the worker's eye. A target 1000 cm further on and 700 cm
            // up lies directly away from him, about 35 degrees above level. It is set again each
            // tick until he has gone.
            const FVector U = (C - Frankie->GetActorLocation()).GetSafeNormal();
            AZorvAutoTest::LookAt(Pawn, C + U * 1000.0 + FVector(0, 0, 700));
        }
    }
    // Away counts as the end only after he has been seen near the drop spot, so being Away at the
    // start doesn't finish the step.
    const bool bBack = Frankie && Rn.MarkA >= 0.f && Frankie->Mode == EMode::Away;
    // Running out of time also ends the step: the first check then fails, and the standoff still
    // gets its turn.
    if (bBack || T > 90.f)
    {
        Runner.Check(T <= 90.f, "the stick visit finished in time");
        Runner.Check(Rn.LowestTail >= 2.5f,
                     Str::Printf("the real Frankie's tail never sank into the ground on that visit (lowest %.1f cm up, %s)", Rn.LowestTail, Rn.ModeText.c_str()));
        Advance(Runner);
    }
}

void StepStandoff(AZorvAutoTest& Runner, AZorvCharacter* Pawn, bool bEntered, AZorvFrankie* Frankie)
{
    FCritters3Run& Rn = Run();
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(&Runner);
    AZorvKevinDumpster* Dumpster = Director ? Cast<AZorvKevinDumpster>(Director->Dumpster.Get()) : nullptr;
    AZorvKevin* Kevin = AZorvKevin::Find(&Runner);
    UWorld* World = Runner.GetWorld();
    if (bEntered)
    {
        Rn.LowestTail = 1e9f;
        const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(&Runner);
        if (UZorvToolDef* Pick = Registry ? Registry->FindTool(FName("Pickaxe")) : nullptr; Pick && Dumpster)
        {
            // The stash, the theft count and Kevin's place are all arranged before StartVisit, so
            // the scene is complete when the visit begins.
            Dumpster->AddToStash(FZorvItemInstance::MakeTool(Pick));
        }
        if (Director)
        {
            Director->KevinThefts += 1;
        }
        if (Kevin && Dumpster)
        {
            Kevin->AppearAt(GroundAt(World, ZorvCritters::PointInFrontOf(Dumpster) + FVector(120, 260, 0)), 220.f, EZorvKevinMode::Idle, 30.f);
        }
        Runner.Check(Frankie && Frankie->StartVisit(EZorvFrankieVisit::Return), "the real Frankie sets off to bring back the pickaxe Kevin took");
    }
    WatchTail(Frankie);
    const float T = Runner.StepTime;
    if (Frankie && Frankie->Mode == EMode::Standoff && Rn.MarkA < 0.f)
    {
        Rn.MarkA = T;
        // Without Kevin a point 1 m along X stands in for him, so there is still a line to set the
        // camera beside.
        const FVector KevinAt = Kevin ? Kevin->GetActorLocation() : Frankie->GetActorLocation() + FVector(100, 0, 0);
        const FVector Mid = (Frankie->GetActorLocation() + KevinAt) * 0.5;
        const FVector Between = KevinAt - Frankie->GetActorLocation();
        const FVector Dir = Between.SizeSquared() < 1e-8 ? FVector(1, 0, 0) : Between.GetSafeNormal();
        FVector Side = Up ^ Dir;
        // A positive dot product means Side points towards the dumpster, so it is turned round and
        // the camera stands on the open side. With Side (0, 1, 0) and the dumpster 200 cm along Y
        // from the midpoint, the product is 200 and Side becomes (0, -1, 0).
        if (Dumpster && (Side | (Dumpster->GetActorLocation() - Mid)) > 0.0)
        {
            Side = -Side;
        }
        const FVector G = GroundAt(World, Mid);
        PlaceCamera(Pawn, Runner, G + Side * 300.0 + FVector(0, 0, 95), G + FVector(0, 0, 30), 55.f);
    }
    if (Rn.MarkA >= 0.f)
    {
        // The three pictures are timed from the start of the standoff, not of the step, because
        // how long Frankie takes to get there varies.
        if (Runner.AtTime(Rn.MarkA + 0.38f))
        {
            Runner.Shot("50_real_standoff_slap");
        }
        if (Runner.AtTime(Rn.MarkA + 1.5f))
        {
            Runner.Shot("51_real_standoff_sorry");
        }
        if (Runner.AtTime(Rn.MarkA + 3.2f))
        {
            Runner.Shot("52_real_standoff_reach");
        }
    }
    // A delivery counts only after a standoff has been seen; without one the step runs into its
    // time limit instead.
    if (Frankie && Frankie->Mode == EMode::Deliver && Rn.MarkB < 0.f && Rn.MarkA >= 0.f)
    {
        Rn.MarkB = T;
    }
    // Follows him as he moves off. It lasts past the picture at 1 s and stops just before the step
    // is judged at 1.5 s.
    if (Frankie && Rn.MarkB >= 0.f && T < Rn.MarkB + 1.4f)
    {
        const FFrankieFrame Fr = FrameOf(Frankie);
        PlaceCamera(Pawn, Runner, Fr.Feet + Fr.Forward * 170.0 - Fr.Right * 220.0 + FVector(0, 0, 110), Fr.Feet + FVector(0, 0, 20), 55.f);
    }
    if (Rn.MarkB >= 0.f && Runner.AtTime(Rn.MarkB + 1.f))
    {
        Runner.Shot("53_real_dragging_it_back");
    }
    // Tested before the time limit, so a delivery that is seen through still gets its checks even
    // when the clock has passed 80 s.
    if (Rn.MarkB >= 0.f && T > Rn.MarkB + 1.5f)
    {
        Runner.Check(Rn.LowestTail >= 2.5f, Str::Printf("the real Frankie's tail never sank into the ground through the standoff (lowest %.1f cm up, %s)",
                                                        Rn.LowestTail, Rn.ModeText.c_str()));
        const FString FrankieMesh = SkinMeshName(Frankie ? Frankie->Skin.Get() : nullptr);
        const FString KevinMesh = SkinMeshName(Kevin ? Kevin->Skin.Get() : nullptr);
        Runner.Check(!FrankieMesh.empty() && !KevinMesh.empty(), Str::Printf("both real animals wear %s and %s", FrankieMesh.c_str(), KevinMesh.c_str()));
        Advance(Runner);
    }
    else if (T > 80.f)
    {
        Runner.Check(false, Str::Printf("the standoff happened in time (Frankie mode %d)", Frankie ? int32(Frankie->Mode) : -1));
        Advance(Runner);
    }
}
} // namespace

// Called tick after tick, it runs one step function per call. That function either waits or calls
// Advance, and the next step then starts on the following call. True means the tick belongs to
// this scenario; under another scenario's name it returns false before touching any state.
bool AZorvAutoTest::StepCritters3(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    if (Str::CompareIgnoreCase(Scenario, "critters3") != 0)
    {
        return false;
    }
    FCritters3Run& Rn = Run();
    ++Rn.Frame;
    // True on the first tick of a step. It is worked out before the step runs, so when a step
    // advances, the next one sees it on the following tick and does its entry work once.
    const bool bEntered = Step != LastSeenStep;
    LastSeenStep = Step;
    // The puppets are ticked before the step, so the step reads bones and tail heights as they are
    // now. Poses and places it sets take effect with the next tick's update.
    TickPuppet(Rn.Frankie, LastDeltaSeconds);
    TickPuppet(Rn.Kevin, LastDeltaSeconds);
    if (!Character)
    {
        return true;
    }
    // Set-up has already hidden the hands, but anything that shows them again would put them in
    // the pictures, so this is checked on every tick after step 0.
    if (Step > 0 && Character->ViewModel && Character->ViewModel->IsVisible())
    {
        Character->ViewModel->SetVisibility(false, true);
    }
    AZorvFrankie* Frankie = AZorvFrankie::Find(this);
    switch (Step)
    {
    case 0: StepSetUp(*this, Character, Controller); break;
    case 1: StepCampPictures(*this, Character, bEntered); break;
    case 2: StepShadeSearch(*this); break;
    case 3: StepShadeAndNight(*this, Character); break;
    case 4: StepTurntable(*this, Character, bEntered, false); break;
    case 5: StepTurntable(*this, Character, bEntered, true); break;
    case 6: StepPoses(*this, Character, bEntered, false); break;
    case 7: StepPoses(*this, Character, bEntered, true); break;
    case 8: StepGifts(*this, Character, bEntered); break;
    case 9: StepStickVisit(*this, Character, bEntered, Frankie); break;
    case 10: StepStandoff(*this, Character, bEntered, Frankie); break;
    case 11: Finish(); break;
    default: break;
    }
    return true;
}
