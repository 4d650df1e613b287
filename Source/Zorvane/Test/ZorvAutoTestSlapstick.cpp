// "slapstick": the physics comedy on a crewmate. Dave, a second worker, is knocked over in turn
// by a mine cart the player pushes, by the site dumper the player drives into him, by a mining
// charge the player sets beside him, by a bucket of soil the player throws and by a 9 m fall,
// and is tossed with [E] once he is down; a thrown pickaxe only staggers him. Each knock-down is
// watched through to the get-up (a real ragdoll, the body thrown, a shot of him down, upright
// again within 5 s by his body). Between them: the incident report and the crew's feed, the
// Friendly and Off modes (the player's own charge still floors the player in Off), the follow
// camera on the player's own ragdoll and the return to first person, and at the end the
// player's launch and fall counts, the slapstick flags and achievements.

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Physics/ZorvSlapstick.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestCrewmate.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"

#include <iterator>

namespace
{
/// What the run keeps between ticks; one run a process.
struct FSlapRun
{
    // Held weakly, so a destroyed worker reads as null; the steps fetch him again on every tick
    // instead of keeping a raw pointer.
    TWeakObjectPtr<AZorvCharacter> Dave;
    /// The mine cart (steps 0 and 1), then the dumper (steps 2 and 3).
    TWeakObjectPtr<AActor> Vehicle;
    /// Where the charge goes down (step 4 on).
    FVector AimPoint = FVector::ZeroVector;
    // Baseline taken in SetUp. Cart needs the count to have risen above it, and Tally subtracts it
    // to get the incidents of this run alone.
    int32 IncidentsAtStart = 0;
    /// Per step: the dumper's km/h at the hit, the pickaxe's throw time, the get-up time.
    double Marker = 0.0;
    // Total excavated volume before the charge is set in step 5; step 6 subtracts it to get the
    // crater's size.
    float VolumeAtStart = 0.f;
    /// Step 8: the mode blasts' world time and the incidents before the Off blast.
    double BlastAt = 0.0;
    int32 IncidentsBeforeOff = 0;
    // Step 8: how far the view is from the player's own camera, measured again on each tick once
    // the player is down.
    float CameraOffset = 0.f;
    /// Step 10: Dave's knock sequence before the first [E].
    uint8 SeqBeforeToss = 0;
    // Step 10: the count just before the first [E], taken after the staged knock so that only the
    // toss can raise it.
    int32 IncidentsBeforeToss = 0;
};

FSlapRun GSlap;

// The one inventory slot this scenario fills. Each Hold overwrites what the step before left
// there, so a check on the old item has to run first.
constexpr int32 HandSlot = 3;

FVector Ground(const FZorvScenarioContext& C, double X, double Y) { return ZorvAutoTest::SlapGroundPoint(C.World, X, Y); }

void Place(const FZorvScenarioContext& C, AZorvCharacter* Character, double X, double Y, float YawDeg)
{
    ZorvAutoTest::StandCharacterOnSlapGround(C.World, Character, X, Y, YawDeg);
}

/// A kit put down on the slapstick ground as a player's fresh placement; a rail is laid straight.
AZorvPlaceable* PlaceKit(const FZorvScenarioContext& C, const char* ToolId, double X, double Y, float YawDeg)
{
    AZorvPlaceable* Kit = ZorvAutoTest::SpawnFreshKitAt(C.World, C.Registry, FName(ToolId), FTransform(FRotator(0.0, YawDeg, 0.0), Ground(C, X, Y)));
    if (AZorvRail* Rail = Cast<AZorvRail>(Kit))
    {
        Rail->InitStraight();
    }
    return Kit;
}

// Puts the item in HandSlot and makes that slot active, so the next primary or throw input acts on
// it. Does nothing when the character has no inventory.
void Hold(const FZorvScenarioContext& C, const FZorvItemInstance& Item)
{
    if (C.Character->Inventory)
    {
        C.Character->Inventory->SetSlot(HandSlot, Item);
        C.Character->Inventory->SetActiveSlot(HandSlot);
    }
}

// Called on each tick while a knock-down is awaited or under way; true means the step can move on.
// Steps set R.DownAt to -1 on their first tick before using it, or the time of the last knock-down
// would be taken for this one.
bool Watch(FZorvScenarioContext& C, const char* Cause, const char* ShotName, float LimitSeconds, bool bFollow)
{
    // The view follows only while the player is on foot: a driver's view is the machine's.
    const bool bOnFoot = C.Controller && C.Controller->GetPawn() == C.Character;
    return ZorvAutoTest::CheckCrewmateRagdoll(C.Runner, GSlap.Dave.Get(), C.Character, Cause, ShotName, LimitSeconds, bFollow && bOnFoot);
}

// Distance in cm between what the player sees and the camera on their head: near 0 in first
// person, large while a follow camera is in use. Also 0 when there is no controller or camera to
// measure.
float CameraOffset(const FZorvScenarioContext& C)
{
    if (!C.Controller || !C.Character->Camera)
    {
        return 0.f;
    }
    FVector View;
    FRotator Facing;
    C.Controller->GetPlayerViewPoint(View, Facing);
    return float(FVector::Dist(View, C.Character->Camera->GetComponentLocation()));
}

// Retried on each tick until 4 s have passed and the terrain, registry and game state are there;
// nothing is spawned before that, so the body below runs once.
void SetUp(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (!R.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
    {
        return;
    }
    // Six rails 200 cm apart along X make one straight line at Y -2400. The cart starts at -5320
    // and Dave stands on the same line at -4600, 720 cm ahead, facing back towards it.
    for (const double X : {-5370.0, -5170.0, -4970.0, -4770.0, -4570.0, -4370.0})
    {
        PlaceKit(C, "Rail", X, -2400.0, 0.f);
    }
    GSlap.Vehicle = PlaceKit(C, "MineCart", -5320.0, -2400.0, 0.f);
    AZorvCharacter* Dave = ZorvAutoTest::SpawnCrewWorker(C.World, Ground(C, -4600.0, -2400.0) + FVector(0, 0, 95), 180.f);
    if (Dave && Dave->NameTag)
    {
        Dave->NameTag->SetText(FText::FromString("Dave\nEMP-0000"));
    }
    GSlap.Dave = Dave;
    // The player stands 200 cm behind the cart, on the side away from Dave and facing him.
    Place(C, C.Character, -5520.0, -2400.0, 0.f);
    GSlap.IncidentsAtStart = C.GameState->Incidents;
    // The four ground heights logged below are taken where Dave stands in the cart, dumper, charge
    // and fall steps, which helps when a step fails because of the terrain.
    const int32 Lines = ZorvSlapstick::NumIncidentReportLines();
    UE_LOG(LogZorvane, Display, "AUTOTEST slapstick: %d incident report lines; ground z cart %.0f dumper %.0f charge %.0f fall %.0f", Lines,
           Ground(C, -4600, -2400).Z, Ground(C, -4300, -3100).Z, Ground(C, -4600, -3700).Z, Ground(C, -5200, -4300).Z);
    R.Check(Lines >= 30, Str::Printf("%d deadpan incident report lines", Lines));
    R.Check(Dave && GSlap.Vehicle.Get(), "second employee (Dave) and a mine cart on a rail line set up");
    R.NextStep();
}

// True when a single feed message holds both "INCIDENT #" and the name, in any case. The two found
// in separate messages do not count, so an unrelated line that names the player cannot pass.
bool MessageNames(const AZorvGameState& GameState, const FString& Who)
{
    for (const FZorvCompanyMessage& Message : GameState.RecentMessages)
    {
        if (Str::Contains(Message.Text, "INCIDENT #", ESearchCase::IgnoreCase) && Str::Contains(Message.Text, Who, ESearchCase::IgnoreCase))
        {
            return true;
        }
    }
    return false;
}

void Cart(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Dave = GSlap.Dave.Get();
    if (C.bFirstTickOfStep)
    {
        R.DownAt = -1.f;
    }
    // Nothing is watched during the first second: the player only turns to Dave, and the early
    // return keeps Watch from starting before the cart is pushed.
    if (R.StepTime < 1.0f)
    {
        if (Dave)
        {
            AZorvAutoTest::LookAt(C.Character, Dave->GetBodyLocation());
        }
        return;
    }
    AZorvMineCart* Cart = Cast<AZorvMineCart>(GSlap.Vehicle.Get());
    if (R.AtTime(1.0f) && Cart)
    {
        // Interacts with the cart directly rather than through the player's focus, so the push
        // does not depend on what the view is aimed at. Direction is read right after, in the same
        // tick.
        Cart->Interact(C.Character);
        R.Check(Cart->Direction != 0, "player pushed the mine cart");
    }
    if (!Watch(C, "a mine cart pushed by a crewmate", "01_cart_ragdoll", 14.f, true))
    {
        return;
    }
    const AZorvGameState* GameState = C.GameState;
    // Reached once, after Watch has returned true. The report has to name the victim here, while
    // the feed check below looks for the player who caused it.
    R.Check(GameState && GameState->Incidents > GSlap.IncidentsAtStart && Str::Contains(GameState->LastIncidentText, "Dave", ESearchCase::IgnoreCase),
            Str::Printf("incident report #%d filed: \"%s\"", GameState ? GameState->LastIncidentNumber : 0,
                        GameState ? GameState->LastIncidentText.c_str() : ""));
    R.Check(GameState && MessageNames(*GameState, ZorvCrew::GetDisplayName(C.Character)), "event feed names the crewmate responsible");
    R.Shot("02_cart_up");
    R.NextStep();
}

void BoardDumper(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep && C.Registry)
    {
        // Replaces the cart in the shared slot; the cart itself stays in the world. From here on
        // Vehicle has to cast to AZorvVehicle, which DriveIntoDave relies on.
        GSlap.Vehicle = ZorvAutoTest::SpawnVehicle(C.World, C.Registry, AZorvVehicle::StaticClass(), FName("Dumper"),
                                                   Ground(C, -5600.0, -3100.0) + FVector(0, 0, 110), 0.f);
        // Side-on, 13 m ahead of the dumper's nose.
        Place(C, GSlap.Dave.Get(), -4300.0, -3100.0, 90.f);
        // 300 cm to the side of the dumper's straight run along Y -3100, so the player is not in
        // its way.
        Place(C, C.Character, -5600.0, -3400.0, 0.f);
    }
    if (!R.After(6.0f))
    {
        return;
    }
    if (AZorvVehicle* Dumper = Cast<AZorvVehicle>(GSlap.Vehicle.Get()))
    {
        // Boarding makes the dumper the controller's pawn, which is why Watch then leaves the view
        // alone until the driver is out again.
        Dumper->Interact(C.Character);
        if (C.Controller)
        {
            C.Controller->SetControlRotation(FRotator(-12.0, 0.0, 0.0));
        }
        R.Check(C.Controller && C.Controller->GetPawn() == Dumper, "player is driving the dumper");
    }
    // Moves on even without a dumper; the next step reports that and ends the run.
    R.NextStep();
}

void DriveIntoDave(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep)
    {
        R.DownAt = -1.f;
        GSlap.Marker = 0.0;
    }
    AZorvVehicle* Dumper = Cast<AZorvVehicle>(GSlap.Vehicle.Get());
    if (!Dumper)
    {
        R.Check(false, "dumper spawned");
        // Ends the whole run, not just this step, so the charge, throw, mode, fall and toss steps
        // and the final tally do not take place.
        R.Finish();
        return;
    }
    // DownAt is the switch: while it is negative the dumper gets full forward input, and once Dave
    // is down the input drops to 0 and the last flag turns on, so it is not driven on over him.
    const bool bBeforeHit = R.DownAt < 0.f;
    ZorvAutoTest::DriveVehicle(Dumper, bBeforeHit ? 1.f : 0.f, 0.f, !bBeforeHit);
    if (bBeforeHit)
    {
        // Overwritten on each tick until the hit, so the value that stays is the speed from the
        // last tick that began with Dave still up. Reading it after the knock would give a speed
        // already changed by the crash.
        GSlap.Marker = Dumper->GetSpeedKmh();
    }
    if (!Watch(C, "the Site Dumper driven into them", "03_dumper_ragdoll", 14.f, false))
    {
        return;
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST slapstick: dumper was doing %.1f km/h at the hit", GSlap.Marker);
    // Leaves the dumper with zero input before the driver gets out. The player has to be on foot
    // again for the charge step, which works through the character's own hands and view.
    ZorvAutoTest::DriveVehicle(Dumper, 0.f, 0.f, true);
    Dumper->EjectDriver();
    R.Check(C.Controller && C.Controller->GetPawn() == C.Character, "player got out of the dumper");
    R.NextStep();
}

void PrepareCharge(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep && C.Registry && GSlap.Dave.Get())
    {
        // Facing him, 3.3 m apart.
        Place(C, GSlap.Dave.Get(), -4600.0, -3700.0, 180.f);
        Place(C, C.Character, -4930.0, -3700.0, 0.f);
        if (UZorvToolDef* Charge = C.Registry->FindTool(FName("Charge")))
        {
            Hold(C, FZorvItemInstance::MakeTool(Charge));
        }
        C.Character->Sack.clear();
    }
    if (R.After(6.0f))
    {
        // 100 cm in front of Dave, 230 cm from the player.
        GSlap.AimPoint = Ground(C, -4700.0, -3700.0);
        R.NextStep();
    }
}

void Charge(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Dave = GSlap.Dave.Get();
    if (C.bFirstTickOfStep)
    {
        R.DownAt = -1.f;
        GSlap.VolumeAtStart = C.GameState ? C.GameState->TotalExcavatedM3 : 0.f;
    }
    if (R.StepTime < 1.0f)
    {
        // Aimed again on each tick of the first second, so the view is on the spot both when
        // primary is pressed at 0.4 s and when it is released at 0.7 s.
        AZorvAutoTest::LookAt(C.Character, GSlap.AimPoint);
        if (R.AtTime(0.4f))
        {
            C.Character->OnPrimaryStarted();
        }
        if (R.AtTime(0.7f))
        {
            C.Character->OnPrimaryCompleted();
        }
    }
    // Looks at the body 0.35 s after the knock, while the throw still shows, and compares it with
    // where he was when knocked. Distance is horizontal only, so height cannot pass for outward
    // travel: from 100 to 145 cm is a gain of 45, above the 40 needed, and he must also be more
    // than 30 cm higher.
    if (R.DownAt >= 0.f && Dave && R.AtTime(R.DownAt + 0.35f))
    {
        const double Before = FVector::Dist2D(GSlap.AimPoint, R.KnockLocation);
        const FVector Body = Dave->GetBodyLocation();
        const double Now = FVector::Dist2D(GSlap.AimPoint, Body);
        const double Up = Body.Z - R.KnockLocation.Z;
        R.Check(Now - Before > 40.0 && Up > 30.0, Str::Printf("blast threw Dave outward (%.0f -> %.0f cm from the charge) and up (%+.0f cm)", Before, Now, Up));
        R.Check(!C.Character->Knock.bDown, "the player who set the charge 2.3 m away stayed on their feet");
    }
    // The view follows Dave only after the first second; before that it would pull against the
    // LookAt that aims the charge.
    if (Watch(C, "a mining charge set off next to them", "04_blast_ragdoll", 6.f, R.StepTime > 1.0f))
    {
        R.NextStep();
    }
}

// True only when the slot holds a tool with this id; an empty slot, an item without a tool or a
// character without an inventory gives false.
bool HoldsTool(const AZorvCharacter& Character, int32 Slot, FName ToolId)
{
    // One branch makes a new empty item, so the reference binds to a temporary, which lives until
    // the function ends.
    const FZorvItemInstance& Item = Character.Inventory ? Character.Inventory->GetSlot(Slot) : FZorvItemInstance();
    return Item.Tool && Item.Tool->ToolId == ToolId;
}

// The first tick closes the charge step with its leftover and crater checks; the rest winds up and
// throws the pickaxe, then checks Dave 1.5 s after the release.
void Pickaxe(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Dave = GSlap.Dave.Get();
    if (C.bFirstTickOfStep && C.Registry && Dave)
    {
        int32 Unspent = 0;
        // Counts charges lying in the world as item actors. Together with the slot check below,
        // this tells a charge that went off from one merely dropped or never used.
        for (const AZorvItemActor* Item : TActorRange<AZorvItemActor>(C.World))
        {
            Unspent += Item->Item.Tool && Item->Item.Tool->ToolId == FName("Charge") ? 1 : 0;
        }
        // Volume dug since the charge step began: 12.0 m3 then and 17.5 m3 now gives 5.5, above
        // the 4 needed.
        const float Crater = (C.GameState ? C.GameState->TotalExcavatedM3 : 0.f) - GSlap.VolumeAtStart;
        R.Check(Unspent == 0 && !HoldsTool(*C.Character, HandSlot, FName("Charge")),
                Str::Printf("the mining charge was used up (%d unspent charges lying around)", Unspent));
        R.Check(Crater > 4.f, Str::Printf("the charge blew a real crater (%.1f m3)", double(Crater)));
        Place(C, Dave, -5200.0, -3700.0, 180.f);
        Place(C, C.Character, -5600.0, -3700.0, 0.f);
        // Has to come after the HoldsTool check: it overwrites the same slot, and the check for a
        // leftover charge would then pass whatever had happened.
        Hold(C, ZorvAutoTest::MakeToolItem(C.Registry, FName("Pickaxe")));
    }
    if (Dave)
    {
        // Keeps the aim on Dave for the whole step, 25 cm above his actor location, so the throw
        // at 6.3 s goes where he stands then.
        AZorvAutoTest::LookAt(C.Character, Dave->GetActorLocation() + FVector(0, 0, 25));
    }
    if (R.AtTime(5.6f))
    {
        C.Character->OnThrowPressed();
    }
    if (R.AtTime(6.1f))
    {
        R.Shot("05_windup");
    }
    if (R.AtTime(6.3f))
    {
        // World time, not step time, because it is compared with LastStaggerAt, which runs on the
        // world clock. The wind-up state and charge are read before the release, while the throw
        // is still held.
        GSlap.Marker = C.World->GetTimeSeconds();
        const float Charge = C.Character->GetThrowCharge();
        R.Check(C.Character->bWindingUp && Charge > 0.3f, Str::Printf("holding Q winds up a throw (%.0f%% after 0.7 s)", double(Charge) * 100.0));
        C.Character->OnThrowReleased();
    }
    if (R.AtTime(6.55f))
    {
        R.Shot("06_bonk");
    }
    if (Dave && R.After(7.8f))
    {
        // The stagger must be no older than the release, so an earlier one does not count: with a
        // release at 120.0 s, a stagger at 120.4 passes and is reported as 0.40 s.
        R.Check(Dave->LastStaggerAt >= GSlap.Marker && !Dave->Knock.bDown,
                Str::Printf("a thrown pickaxe staggers Dave without knocking him over (bonk %.2f s after the throw)", Dave->LastStaggerAt - GSlap.Marker));
        R.NextStep();
    }
}

// Places nobody: it relies on the pickaxe step having left Dave on his feet, with the player 400
// cm away and facing him.
void Bucket(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Dave = GSlap.Dave.Get();
    if (C.bFirstTickOfStep && C.Registry)
    {
        R.DownAt = -1.f;
        const FZorvItemInstance Soil = ZorvAutoTest::MakeFilledItem(C.Registry, FName("Bucket"), FName("Soil"), 20.f);
        R.Check(Soil.Weight() >= 4.f, Str::Printf("a bucket of soil weighs %.0f kg (heavy: ragdolls)", double(Soil.Weight())));
        Hold(C, Soil);
    }
    // Aiming ends at 2.2 s, just after the release at 2.1 s; from then on Watch may turn the view
    // to follow Dave. The wind-up lasts 1.3 s, against 0.7 s for the pickaxe.
    if (R.StepTime < 2.2f && Dave)
    {
        AZorvAutoTest::LookAt(C.Character, Dave->GetActorLocation() + FVector(0, 0, 25));
        if (R.AtTime(0.8f))
        {
            C.Character->OnThrowPressed();
        }
        if (R.AtTime(2.1f))
        {
            C.Character->OnThrowReleased();
        }
    }
    if (Watch(C, "a bucket of soil thrown by a crewmate", "07_bucket_ragdoll", 7.f, R.StepTime >= 2.2f))
    {
        R.NextStep();
    }
}

// Where a charge set off beside Dave, low down, sees his body: a charge only reaches a worker it
// sees, and the bucket, the pickaxe and the finds thrown in the steps before lie wherever
// their fall took them, so the side is picked where nothing lies in between.
FVector ClearBlastSpot(const UWorld& World, const AZorvCharacter& Dave)
{
    FCollisionQueryParams Params(FName("ZorvAutoTestBlastSpot"));
    // Leaves all characters out of the trace, so neither Dave's own body nor the player standing
    // near counts as something in between.
    for (const AActor* Actor : TActorRange<AActor>(&World))
    {
        if (Cast<AZorvCharacter>(Actor))
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    FCollisionObjectQueryParams Sight;
    Sight.AddObjectTypesToQuery(ECC_WorldStatic);
    Sight.AddObjectTypesToQuery(ECC_WorldDynamic);
    const FVector Body = Dave.GetBodyLocation() + FVector(0, 0, 30);
    // Offsets from Dave's actor location in order of preference: the four sides 80 cm below it,
    // then two of them again at 40 cm below, to get over low items. The first with a clear line is
    // used.
    const FVector Sides[] = {{-100, 0, -80}, {100, 0, -80}, {0, -100, -80}, {0, 100, -80}, {-100, 0, -40}, {100, 0, -40}};
    for (const FVector& Side : Sides)
    {
        const FVector Spot = Dave.GetActorLocation() + Side;
        FHitResult Hit;
        // The charge's blast starts a little above it, along the push it is given here.
        if (!World.LineTraceSingleByObjectType(Hit, Spot + FVector(0, 0, 25), Body, Sight, Params))
        {
            return Spot;
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST slapstick: a charge at %s would not see Dave (%s in between)", Side.ToString().c_str(),
               Hit.GetActor() ? Hit.GetActor()->GetName().c_str() : "ground");
    }
    // With no clear side, the first is returned anyway and the blast still happens there; the log
    // lines above then tell why a check on it failed.
    return Dave.GetActorLocation() + Sides[0];
}

// Runs on a timetable: a Friendly blast at 5.5 s, two Off blasts at 7 s, then the player's own
// knock-down until the view is back. The blasts are applied directly, without a charge item.
void Modes(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Dave = GSlap.Dave.Get();
    AZorvCharacter& Player = *C.Character;
    UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(&R);
    AZorvGameState* GameState = C.GameState;
    if (C.bFirstTickOfStep)
    {
        R.DownAt = -1.f;
        GSlap.Marker = 0.0;
    }
    if (R.AtTime(5.5f) && Dave && Slapstick && GameState)
    {
        GameState->SlapstickMode = EZorvSlapstickMode::Friendly;
        GSlap.BlastAt = C.World->GetTimeSeconds();
        Slapstick->ApplyBlast(ClearBlastSpot(*C.World, *Dave), 170.f, &Player, FVector(0, 0, 1), FString(), nullptr, false);
        // Checked in the same tick as the blast, so the stagger may carry exactly the blast's
        // time; hence >= and not >.
        R.Check(!Dave->Knock.bDown && Dave->LastStaggerAt >= GSlap.BlastAt,
                Str::Printf("FRIENDLY slapstick: a crewmate's charge staggers Dave instead of launching him (%s, staggered %.2f s after the blast)",
                            Dave->Knock.bDown ? "down" : "standing", Dave->LastStaggerAt - GSlap.BlastAt));
    }
    if (R.AtTime(7.0f) && Dave && Slapstick && GameState)
    {
        GameState->SlapstickMode = EZorvSlapstickMode::Off;
        GSlap.IncidentsBeforeOff = GameState->Incidents;
        GSlap.BlastAt = C.World->GetTimeSeconds();
        Slapstick->ApplyBlast(ClearBlastSpot(*C.World, *Dave), 170.f, &Player, FVector(0, 0, 1), FString(), nullptr, false);
        // The Friendly blast staggered Dave about 1.5 s earlier, so a time older than this blast
        // is expected. With Friendly at 300.0 s and Off at 301.5 s, 300.0 means untouched and
        // 301.5 would mean he was hit.
        R.Check(!Dave->Knock.bDown && Dave->LastStaggerAt < GSlap.BlastAt && GameState->Incidents == GSlap.IncidentsBeforeOff,
                "OFF slapstick: a crewmate's charge does nothing to Dave, and no incident is filed");
        // Comes after the check on Dave and the incident count, so nothing this blast does to
        // either can upset that check.
        Slapstick->ApplyBlast(Player.GetActorLocation() - FVector(60, 0, 80), 170.f, &Player, FVector(0, 0, 1), FString(), nullptr, false);
        R.Check(Player.Knock.bDown, "OFF slapstick: your own charge still knocks you over");
        // The mode belongs to the shared game state. Without this, the fall and toss steps would
        // run in Off mode.
        GameState->SlapstickMode = EZorvSlapstickMode::Full;
        // Set by hand because Watch follows Dave, not the player. From here a DownAt above 0 means
        // the blasts have been run, and Marker at 0 means the player has not yet been seen up.
        R.DownAt = R.StepTime;
        GSlap.Marker = 0.0;
    }
    if (!R.After(7.0f) || R.DownAt <= 0.f)
    {
        return;
    }
    GSlap.CameraOffset = CameraOffset(C);
    if (R.AtTime(R.DownAt + 0.9f))
    {
        R.Check(Player.Knock.bDown && Player.IsRagdollOrRecovering() && GSlap.CameraOffset > 120.f,
                Str::Printf("player's own ragdoll: follow camera %.0f cm off the eyes", double(GSlap.CameraOffset)));
        R.Shot("08_followcam");
    }
    if (GSlap.Marker == 0.0 && !Player.Knock.bDown)
    {
        // Keeps the step time of the get-up; being no longer 0, it also stops this block from
        // running again. The last check waits another 0.8 s so that the view has time to return to
        // the eyes.
        GSlap.Marker = R.StepTime;
        const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
        R.Check(R.StepTime - R.DownAt <= 5.f && Move && Move->MovementMode != MOVE_None,
                Str::Printf("player got up after %.1f s", double(R.StepTime - R.DownAt)));
    }
    if (GSlap.Marker > 0.0 && R.StepTime > GSlap.Marker + 0.8)
    {
        R.Check(!Player.IsRagdollOrRecovering() && GSlap.CameraOffset < 10.f,
                Str::Printf("camera back in first person (%.0f cm off the eyes)", double(GSlap.CameraOffset)));
        R.Shot("09_back_in_first_person");
        R.NextStep();
    }
    else if (R.StepTime > R.DownAt + 9.f)
    {
        // Gives up 9 s after the blast, so a player who stays down fails a check instead of
        // holding up the run.
        R.Check(false, "player got up from their own charge");
        R.NextStep();
    }
}

void Fall(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep)
    {
        R.DownAt = -1.f;
        if (AZorvCharacter* Dave = GSlap.Dave.Get())
        {
            Place(C, Dave, -5200.0, -4300.0, 0.f);
            // Lifted from the spot Place has just put him on, so the drop is 900 cm more than
            // standing height there. The move is not swept, and as a physics teleport it adds no
            // speed of its own.
            Dave->SetActorLocation(Dave->GetActorLocation() + FVector(0, 0, 900), false, nullptr, ETeleportType::TeleportPhysics);
        }
        Place(C, C.Character, -5800.0, -4300.0, 0.f);
    }
    if (Watch(C, "a 9 m fall", "10_fall_ragdoll", 6.f, true))
    {
        R.NextStep();
    }
}

// Knocks Dave down with a staged incident that has no culprit, then has the player press [E] twice
// in one tick: the first press must toss him and the second must do nothing.
void Toss(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Dave = GSlap.Dave.Get();
    AZorvCharacter& Player = *C.Character;
    if (C.bFirstTickOfStep)
    {
        GSlap.Marker = 0.0;
    }
    UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(&R);
    if (R.AtTime(5.5f) && Dave && Slapstick)
    {
        const FVector At = Dave->GetActorLocation();
        // The player stands 160 cm from Dave on the -X side; yaw 0 faces him.
        Place(C, &Player, At.X - 160.0, At.Y, 0.f);
        Slapstick->RecordIncident(Dave, FVector(0, 0, 150), EZorvSlapCause::Other, nullptr, true, FString());
        R.DownAt = R.StepTime;
    }
    if (!Dave)
    {
        return;
    }
    if (R.After(5.5f))
    {
        AZorvAutoTest::LookAt(&Player, Dave->GetBodyLocation());
    }
    if (R.AtTime(6.5f))
    {
        GSlap.SeqBeforeToss = Dave->Knock.Seq;
        GSlap.IncidentsBeforeToss = C.GameState ? C.GameState->Incidents : 0;
        // Focus and toss target are refreshed by hand in this order, so [E] acts on this tick's
        // view. The prompt is copied before the press, since the press may change it.
        Player.UpdateFocus();
        Player.UpdateTossTarget();
        const FString Prompt = Player.FocusPrompt.ToString();
        Player.HandleInteract();
        const int32 Incidents = C.GameState ? C.GameState->Incidents : 0;
        // The sequence is tested with != because it is a uint8 and wraps: 255 is followed by 0,
        // which still differs but is not greater. Exactly one new incident shows that the press
        // was filed once.
        R.Check(Dave->Knock.bDown && Dave->Knock.Seq != GSlap.SeqBeforeToss && Incidents == GSlap.IncidentsBeforeToss + 1,
                Str::Printf("[E] on a knocked-over crewmate tosses them (prompt \"%s\")", Prompt.c_str()));
        const uint8 Tossed = Dave->Knock.Seq;
        Player.HandleInteract();
        R.Check(Dave->Knock.Seq == Tossed, "a crewmate can only be tossed once per knockdown");
    }
    if (R.AtTime(7.1f))
    {
        R.Shot("11_toss");
    }
    if (R.After(6.6f) && !Dave->Knock.bDown)
    {
        // Counted from the first knock, not from the toss, so tossing cannot keep him down longer.
        // Down at 5.5 s and up at 11.8 s gives 6.3 and passes; up at 12.2 s gives 6.7 and fails.
        const float Since = R.StepTime - R.DownAt;
        R.Check(Since <= 6.6f, Str::Printf("tossed crewmate got up %.1f s after first going down (cap 6.5 s)", double(Since)));
        R.NextStep();
    }
    else if (R.After(16.0f))
    {
        R.Check(false, "tossed crewmate got up");
        R.NextStep();
    }
}

void Tally(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (!R.After(2.5f))
    {
        return;
    }
    const AZorvPlayerState* State = C.Character->GetPlayerState<AZorvPlayerState>();
    const AZorvGameState* GameState = C.GameState;
    int32 Flags = 0;
    FString Listed;
    // Four of these five flags are enough to pass; the ones found are listed in the check's text,
    // so a missing one can be spotted.
    for (const char* Flag : {"Slap.Express", "Slap.RunOver", "Slap.Blast", "Slap.Incoming", "Slap.Airborne"})
    {
        if (GameState && GameState->IsUnlocked(FName(Flag)))
        {
            ++Flags;
            Listed += Str::Printf("%s ", Flag);
        }
    }
    int32 InCatalogue = 0;
    int32 Awarded = 0;
    if (C.Registry)
    {
        for (const UZorvAchievementDef* Achievement : C.Registry->Achievements)
        {
            if (!Achievement || !Str::StartsWith(Achievement->Flag.ToString(), "Slap.", ESearchCase::IgnoreCase))
            {
                continue;
            }
            ++InCatalogue;
            // An award is stored apart from the flag that earns it, under "Ach." plus the
            // achievement's id. Counting both sides tells a catalogue without entries from awards
            // that were not given.
            const FName Key(Str::Printf("Ach.%s", Achievement->AchievementId.ToString().c_str()));
            Awarded += GameState && GameState->IsUnlocked(Key) ? 1 : 0;
        }
    }
    // The cart, dumper, charge and bucket are the four launches expected of the player, and the
    // Off-mode blast is the one knock on the player. Without a player state the text shows -1.
    R.Check(State && State->CrewLaunched >= 4 && State->ShiftLaunched >= 4 && State->TimesRagdolled >= 1,
            Str::Printf("player state stats: launched %d crewmates (shift %d), knocked over %d times", State ? State->CrewLaunched : -1,
                        State ? State->ShiftLaunched : -1, State ? State->TimesRagdolled : -1));
    const int32 Logged = GameState ? GameState->Incidents - GSlap.IncidentsAtStart : 0;
    // The run stages eight knocks: cart, dumper, charge, bucket, the player's own blast, the fall,
    // the staged knock and the toss. The limit of 7 leaves room for one that is not filed.
    R.Check(Logged >= 7, Str::Printf("%d workplace incidents logged", Logged));
    R.Check(Flags >= 4, Str::Printf("slapstick achievement flags: %s", Listed.c_str()));
    R.Check(InCatalogue >= 3 && Awarded >= 3, Str::Printf("slapstick achievements in the catalogue: %d, awarded this run: %d", InCatalogue, Awarded));
    R.Finish();
}
} // namespace

namespace ZorvScenarios
{
// Called again and again with the same context; each call runs one tick of the current step, and
// the step itself decides when to move on.
void Slapstick(FZorvScenarioContext& C)
{
    using FStepBody = void (*)(FZorvScenarioContext&);
    // The index is the step number that the fields of FSlapRun refer to. The order matters:
    // Pickaxe checks what Charge left behind, Bucket uses Pickaxe's positions, and DriveIntoDave
    // needs the dumper from BoardDumper.
    static constexpr FStepBody Steps[] = {&SetUp, &Cart, &BoardDumper, &DriveIntoDave, &PrepareCharge, &Charge,
                                          &Pickaxe, &Bucket, &Modes, &Fall, &Toss, &Tally};
    // A step number outside the table does nothing, so calls after the last step are harmless.
    if (C.Runner.Step >= 0 && C.Runner.Step < int32(std::size(Steps)))
    {
        Steps[C.Runner.Step](C);
    }
}
} // namespace ZorvScenarios
