// "haulcart" / "haulcartcheck": the bucket cart through its whole use in one process. Buckets
// are racked, poured into and taken back, the cart is driven and its bed tipped into the hopper,
// the crewmate Dave rides a step and is thrown off when it hits the hopper (and just steps off
// with slapstick off), the cart runs him over, the driver gets off, and the site is saved as
// "HaulCart" with two buckets and 150 L in the bed and an old Claim Hopper card. The check run,
// a new process on that save, finds the cart's buckets and litres and the card retired.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHaul.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioHaul.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"

#include <algorithm>
#include <cmath>

namespace
{
/// What the run remembers between ticks (one run per process).
struct FCartRun
{
    // Weak, so a machine or worker destroyed in mid-run reads as null on the next tick. HaulCart
    // then fails the run for a lost cart or hopper, while the steps that use Dave test him for
    // null themselves.
    TWeakObjectPtr<AZorvSellHopper> Hopper;
    TWeakObjectPtr<AZorvBucketCart> Cart;
    TWeakObjectPtr<AZorvCharacter> Dave;
    /// Time marks of the crash and run-over steps; -1 while unset.
    FVector MarkA = FVector(-1.0);
    // Balance in cents when the tipping step began; the payment is the later balance minus this.
    int64 MoneyMark = 0;
};

FCartRun& Run()
{
    // Built on first use and kept until the process ends. Nothing clears it between steps, so a
    // step that uses a mark sets it again on its own first tick.
    static FCartRun State;
    return State;
}

// Takes an offset in the cart's own frame, so a point beside the cab stays beside the cab
// whichever way the cart faces.
FVector CartPoint(const AActor* Cart, const FVector& Local) { return Cart->GetActorTransform().TransformPosition(Local); }

void PlaceAndFace(AZorvCharacter* Worker, const FVector& Point, const FVector& Target)
{
    // Point is a spot on the ground; the 100 cm lift keeps the worker's origin clear of it when he
    // is set down.
    ZorvAutoTest::TeleportAndLook(Worker, Point + FVector(0, 0, 100.0), Target);
}

bool IsRider(const AZorvBucketCart* Cart, const AZorvCharacter* Worker)
{
    // A rider entry whose worker is gone resolves to null and can't match, because Worker is known
    // to be non-null by then. A null cart or worker counts as not riding.
    return Cart && Worker && std::any_of(Cart->Riders.begin(), Cart->Riders.end(), [Worker](const TWeakObjectPtr<AZorvCharacter>& R) { return R.Get() == Worker; });
}

/// A bucket in hotbar slot 1 holding Litres of Resource (nothing at 0 L), made the active slot.
void PutInHands(AZorvCharacter* Worker, UZorvToolDef* Bucket, UZorvResourceDef* Resource, float Litres)
{
    FZorvItemInstance Item = FZorvItemInstance::MakeTool(Bucket);
    if (Litres > 0.f)
    {
        Item.Resource = Resource;
        Item.Amount = Litres;
    }
    // Overwrites whatever slot 1 held. That is how Racking gets a fresh bucket after the last one
    // went into the bed.
    Worker->Inventory->SetSlot(1, Item);
    Worker->Inventory->SetActiveSlot(1);
}

/// The cart as a kit would stand it: 75 cm over its ground point, so that it settles.
AZorvBucketCart* SpawnBucketCart(UWorld* World, UZorvToolDef* Tool, const FVector& At, double Yaw)
{
    const FTransform Place(FRotator(0.0, Yaw, 0.0), At + FVector(0, 0, 75.0));
    // Deferred, because SourceTool has to be set before FinishSpawning runs the cart's BeginPlay.
    // AlwaysSpawn keeps an overlap at the spot from cancelling the spawn.
    AZorvBucketCart* Cart =
        World->SpawnActorDeferred<AZorvBucketCart>(AZorvBucketCart::StaticClass(), Place, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Cart)
    {
        return nullptr;
    }
    Cart->SourceTool = Tool;
    Cart->FinishSpawning(Place);
    return Cart;
}

/// The pedals as the driving player holds them: his own input values and the server call.
void Pedals(AZorvBucketCart* Cart, float Throttle, bool bBrake)
{
    Cart->LocalThrottle = Throttle;
    // Steering stays at zero, so the cart runs straight along its heading. The crash and run-over
    // steps therefore aim it purely by where ParkCart puts it.
    Cart->LocalSteer = 0.f;
    Cart->bLocalBrake = bBrake;
    Cart->ServerSetInput(Throttle, 0.f, bBrake);
}

void ParkCart(AZorvBucketCart* Cart, const FVector& GroundPoint)
{
    // Yaw 180 points the cart along -X. Both users park it on the +X side of its target, so plain
    // throttle carries it there.
    Cart->SetActorLocationAndRotation(GroundPoint + FVector(0, 0, 75.0), FRotator(0.0, 180.0, 0.0), false, nullptr, ETeleportType::TeleportPhysics);
    if (Cart->Body)
    {
        // A physics teleport keeps the body's velocity, so without these two lines the speed and
        // spin of the previous run would carry over into the next one.
        Cart->Body->SetPhysicsLinearVelocity(FVector::ZeroVector);
        Cart->Body->SetPhysicsAngularVelocityInDegrees(FVector::ZeroVector);
    }
}

/// Takes Dave off his step without a throw and without counting an incident.
void StepDaveOff(AZorvBucketCart* Cart, AZorvCharacter* Dave)
{
    if (IsRider(Cart, Dave))
    {
        Cart->RemoveRider(Dave, false, FVector::ZeroVector);
    }
}

bool HopOnAnyStep(AZorvBucketCart* Cart, AZorvCharacter* Worker)
{
    // Tries the steps in index order and stops at the first that accepts the worker, so he can't
    // be put on two. False means that HopOn refused him on each one.
    for (int32 Step = 0; Step < AZorvBucketCart::NumSteps; ++Step)
    {
        if (Cart->HopOn(Worker, Step))
        {
            return true;
        }
    }
    return false;
}

bool Unlocked(const AZorvGameState* GameState, const char* Key) { return GameState && GameState->IsUnlocked(FName(Key)); }

int32 RacksHolding(const AZorvBucketCart* Cart, const UZorvResourceDef* Resource, float MoreThan)
{
    // A rack without a bucket has no Tool and is skipped. The limit is strict: a rack with exactly
    // MoreThan litres isn't counted.
    return int32(std::count_if(Cart->Racks.begin(), Cart->Racks.end(),
                               [&](const FZorvItemInstance& Rack) { return Rack.Tool && Rack.Resource.Get() == Resource && Rack.Amount > MoreThan; }));
}

// Runs on a fixed timetable in step time. Buckets go in at 1.0, 1.6, 2.2 and 2.8 s, with a new one
// put in the hands between those presses; clay is poured at 3.8 s, and one bucket is taken out at
// 5.0 s and put back at 5.6 s. The gaps give each action time to take effect before it is judged,
// so moving one time means checking its neighbours.
void Racking(FZorvScenarioContext& C, AZorvBucketCart* Cart, UZorvToolDef* Bucket, UZorvResourceDef* Soil, UZorvResourceDef* Clay)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    if (C.bFirstTickOfStep)
    {
        PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, ZorvAutoTestHaul::BarrowSidePoint(Cart).X, ZorvAutoTestHaul::BarrowSidePoint(Cart).Y), ZorvAutoTestHaul::BarrowHandlePoint(Cart));
        PutInHands(Me, Bucket, Soil, 96.f);
    }
    if (R.After(0.2f))
    {
        // Repeated on every tick from 0.2 s to the end of the step, because the cart was spawned
        // above the ground and the checks depend on the worker still aiming at its bed.
        AZorvAutoTest::LookAt(Me, ZorvAutoTestHaul::BarrowHandlePoint(Cart));
    }
    if (R.AtTime(1.f))
    {
        const FString Prompt = Cart->GetPromptText(Me).ToString();
        R.Check(Cart->IsAimingAtBed(Me) && Str::Contains(Prompt, "rack", ESearchCase::IgnoreCase),
                Str::Printf("looking at the bed with a bucket: \"%s\"", Prompt.c_str()));
        Me->HandleInteract();
    }
    if (R.AtTime(1.3f) || R.AtTime(1.9f))
    {
        PutInHands(Me, Bucket, Soil, 96.f);
    }
    if (R.AtTime(2.5f))
    {
        // The fourth bucket goes in empty, so that the clay poured later has a rack of its own to
        // land in.
        PutInHands(Me, Bucket, Soil, 0.f);
    }
    if (R.AtTime(1.6f) || R.AtTime(2.2f) || R.AtTime(2.8f))
    {
        Me->HandleInteract();
    }
    if (R.AtTime(3.4f))
    {
        const FZorvItemInstance& Held = Me->Inventory->GetActiveItem();
        // Three buckets of 96 L and one empty make 3 x 96 + 0 = 288 L, give or take 1 L. The hands
        // must be empty too, which shows that the last bucket was moved into the bed and not
        // copied.
        R.Check(Cart->CountRackedBuckets() == 4 && std::fabs(Cart->GetRackedLitres() - 288.f) <= 1.f && Held.IsEmpty(),
                Str::Printf("[E] racked 4 buckets (3 full, 1 empty): %d in the bed, %.0f L", Cart->CountRackedBuckets(), double(Cart->GetRackedLitres())));
        PutInHands(Me, Bucket, Clay, 96.f);
    }
    if (R.AtTime(3.8f))
    {
        Me->OnPrimaryStarted();
    }
    if (R.AtTime(3.9f))
    {
        Me->OnPrimaryCompleted();
    }
    if (R.AtTime(4.6f))
    {
        const FZorvItemInstance& Held = Me->Inventory->GetActiveItem();
        // Exactly one rack may hold more than 50 L of clay, so the pour must have gone into the
        // empty bucket and not been spread out. The bucket in the hands stays there, drained.
        R.Check(RacksHolding(Cart, Clay, 50.f) == 1 && Held.Amount <= 0.f,
                Str::Printf("[LMB] poured a bucket of clay into the empty racked one (bed: %.0f L in %d buckets)", double(Cart->GetRackedLitres()),
                            Cart->CountRackedBuckets()));
        R.Shot("01_racked");
        // The drained bucket has to go, since the next press is meant to be made with free hands.
        Me->Inventory->SetSlot(1, FZorvItemInstance());
    }
    if (R.AtTime(5.f))
    {
        Me->HandleInteract();
    }
    if (R.AtTime(5.6f))
    {
        const FZorvItemInstance& Held = Me->Inventory->GetActiveItem();
        // One bucket fewer in the bed and at least 95 L in the hands: a bucket racked with 96 L
        // came back with its contents, with 1 L allowed for rounding.
        R.Check(Cart->CountRackedBuckets() == 3 && Held.IsContainer() && Held.Amount >= 95.f,
                Str::Printf("[E] with free hands takes the fullest bucket back out (%.0f L of %s)", double(Held.Amount),
                            Held.Resource ? Held.Resource->DisplayName.ToString().c_str() : "-"));
        Me->HandleInteract();
    }
    if (R.After(6.2f))
    {
        R.Check(Cart->CountRackedBuckets() == 4, "racked it again");
        R.NextStep();
    }
}

void DriveAndTip(FZorvScenarioContext& C, AZorvBucketCart* Cart)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FCartRun& S = Run();
    if (C.bFirstTickOfStep)
    {
        // Stands the worker 200 cm to the cart's side, level with the cab, looking straight across
        // at it. Aimed at the bed instead, the same key would deal with buckets.
        const FVector Stand = CartPoint(Cart, FVector(-80, -200, 0));
        PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, Stand.X, Stand.Y), CartPoint(Cart, FVector(-80, 0, 40)));
        // Taken before the bed is tipped; taken later, it could already include part of the
        // payment.
        S.MoneyMark = C.GameState->BalanceCents;
    }
    if (R.AtTime(0.5f))
    {
        R.Check(!Cart->IsAimingAtBed(Me), "looking at the cab, not the bed");
        Me->HandleInteract();
    }
    if (R.AtTime(1.2f))
    {
        // Driving shows in three places: the cart names the worker as its driver, the controller
        // possesses the cart, and the worker's body is attached to it and still visible.
        R.Check(Cart->Driver.Get() == Me && C.Controller && C.Controller->GetPawn() == Cart && Me->GetAttachParentActor() == Cart && !Me->IsHidden(),
                "[E] at the cart: drives it, standing on the platform in view (not hidden like the dumper's driver)");
        R.Shot("02_driving");
        // The cart hasn't moved since it was spawned facing the hopper, so no driving is needed
        // before tipping. The bed is held over from 1.2 s to 5 s.
        Cart->ServerDump(true);
    }
    if (R.AtTime(3.5f))
    {
        R.Shot("03_tip_into_hopper");
    }
    if (R.AtTime(5.f))
    {
        Cart->ServerDump(false);
        const int64 Paid = C.GameState->BalanceCents - S.MoneyMark;
        // One cent is enough, so the check doesn't depend on the price of soil or clay. The bucket
        // count must still be 4: tipping empties the buckets without losing them.
        R.Check(Cart->GetRackedLitres() <= 1.f && Paid >= 1 && Cart->CountRackedBuckets() == 4 && Unlocked(C.GameState, "First.CartTipped"),
                Str::Printf("RMB tipped the bed forward: all four buckets emptied into the hopper, paid $%.2f; the buckets stay racked", double(Paid) / 100.0));
        R.NextStep();
    }
}

/// The crash runs at the hopper, with slapstick Full (step 3) and Off (step 4).
void Crash(FZorvScenarioContext& C, AZorvBucketCart* Cart, const AZorvSellHopper* Hopper, bool bSlapstick)
{
    AZorvAutoTest& R = C.Runner;
    FCartRun& S = Run();
    AZorvCharacter* Dave = S.Dave.Get();
    const FVector H = Hopper->GetActorLocation();
    // The cart starts 1150 cm out on the hopper's +X side and at the same Y. Since ParkCart faces
    // it along -X, it meets the hopper head on.
    const FVector Start = ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 1150.0, H.Y);
    // With slapstick Off the cart is parked at 0.5 s instead of on the first tick, so boarding and
    // driving start later as well: 1.0 and 1.5 s against 0.6 and 1.2 s.
    const float StepOnAt = bSlapstick ? 0.6f : 1.f;
    const float DriveFrom = bSlapstick ? 1.2f : 1.5f;
    if (C.bFirstTickOfStep)
    {
        // X is the step time of the crash. Y is used with slapstick Off and tells whether boarding
        // was tried: -1 not yet, 1 got on, 0 refused.
        S.MarkA = FVector(-1.0);
        C.GameState->SlapstickMode = bSlapstick ? EZorvSlapstickMode::Full : EZorvSlapstickMode::Off;
        if (bSlapstick)
        {
            // Spawned once and remembered, so the later steps work with the same Dave.
            if (!Dave)
            {
                const FVector At = Cart->GetActorLocation() - FVector(0, 300, 0);
                Dave = ZorvAutoTestHaul::SpawnDave(C.World, ZorvAutoTestHaul::HaulGroundZ(C.World, At.X, At.Y));
                S.Dave = Dave;
            }
            ParkCart(Cart, Start);
        }
    }
    // A crewmate still down from the last crash gets up before the next run starts.
    if (!bSlapstick && Dave && Dave->Knock.bDown && S.MarkA.Y < 0.0)
    {
        // Holds the step's clock at zero while Dave is down, so the times for parking, boarding
        // and driving count from when he is up. The test on Y ends this once boarding has been
        // tried; otherwise a fall during the run would rewind the clock and the crash would never
        // be judged.
        R.StepTime = 0.f;
        return;
    }
    if (!bSlapstick && R.AtTime(0.5f))
    {
        ParkCart(Cart, Start);
    }
    if (Dave && R.AtTime(StepOnAt))
    {
        // HopOn comes after he has been moved beside the cart, as he may be standing or lying
        // anywhere after the previous run.
        Dave->SetActorLocation(CartPoint(Cart, FVector(-36, -170, 40)), false, nullptr, ETeleportType::TeleportPhysics);
        const bool bOn = HopOnAnyStep(Cart, Dave);
        if (bSlapstick)
        {
            R.Check(bOn && IsRider(Cart, Dave) && Dave->GetAttachParentActor() == Cart, "Dave hops on a step (attached, riding along)");
        }
        else
        {
            S.MarkA.Y = bOn ? 1.0 : 0.0;
        }
    }
    if (bSlapstick && R.AtTime(1.f))
    {
        R.Shot("04_rider_on_step");
    }
    const bool bCrashed = S.MarkA.X >= 0.0;
    if (!bCrashed && R.After(DriveFrom))
    {
        // Sent again on each tick until the crash is seen.
        Pedals(Cart, 1.f, false);
    }
    // The crash is recognised by its effect: Dave is no longer among the riders. The extra 0.1 s
    // lets the drive begin before his absence is taken as a sign.
    if (!bCrashed && R.After(DriveFrom + 0.1f) && !IsRider(Cart, Dave))
    {
        S.MarkA.X = R.StepTime;
        Pedals(Cart, 0.f, false);
    }
    if (S.MarkA.X >= 0.0)
    {
        // Later moments count from the crash, wherever in the step it fell. With a crash at 4.0 s
        // the picture is taken on passing 4.25 s and the result judged on passing 4.8 s.
        const float At = float(S.MarkA.X);
        if (bSlapstick && R.AtTime(At + 0.25f))
        {
            R.Shot("05_thrown_off");
        }
        if (R.AtTime(At + 0.8f))
        {
            if (bSlapstick)
            {
                R.Check(Dave && Dave->Knock.bDown && Unlocked(C.GameState, "Cart.Thrown"),
                        Str::Printf("the cart hit the hopper at speed: Dave was thrown off the step (ragdoll %s, slapstick FULL)",
                                    Dave && Dave->Knock.bDown ? "yes" : "no"));
            }
            else
            {
                const UCharacterMovementComponent* Move = Dave ? Dave->GetCharacterMovement() : nullptr;
                // Not being down isn't enough: he must also be detached and have a movement mode
                // again, or he would be left unable to walk.
                R.Check(Dave && !Dave->Knock.bDown && !Dave->GetAttachParentActor() && Move && Move->MovementMode != MOVE_None,
                        "slapstick OFF: the same crash and Dave just steps off (no ragdoll), walking again");
                // The run-over step waits for a ragdoll, so the mode goes back to Full here and
                // also on the timeout path below.
                C.GameState->SlapstickMode = EZorvSlapstickMode::Full;
            }
            R.NextStep();
        }
        return;
    }
    // Reached only while no crash has been seen, because the branch above returns. It releases the
    // pedals, restores the mode and takes Dave off, so that the run-over step still starts from a
    // known state.
    if (R.After(14.f))
    {
        R.Check(false, bSlapstick ? Str::Printf("no crash (cart speed %.0f)", Cart->GetVelocity().Size()) : FString("no second crash"));
        Pedals(Cart, 0.f, false);
        C.GameState->SlapstickMode = EZorvSlapstickMode::Full;
        StepDaveOff(Cart, Dave);
        R.NextStep();
    }
}

void RunOver(FZorvScenarioContext& C, AZorvBucketCart* Cart, const AZorvSellHopper* Hopper)
{
    AZorvAutoTest& R = C.Runner;
    FCartRun& S = Run();
    AZorvCharacter* Dave = S.Dave.Get();
    const FVector H = Hopper->GetActorLocation();
    if (C.bFirstTickOfStep)
    {
        // Dave may still be attached to the cart; he has to be off before the cart is teleported
        // and he is stood in its way.
        StepDaveOff(Cart, Dave);
        // This lane lies 600 cm to the side of the hopper. The cart starts at +1300 and Dave
        // stands at +600, which leaves a straight run of 700 cm.
        ParkCart(Cart, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 1300.0, H.Y - 600.0));
        if (Dave)
        {
            ZorvAutoTest::StandCharacterAt(Dave, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 600.0, H.Y - 600.0), 0.f);
        }
        S.MarkA = FVector(-1.0);
    }
    if (S.MarkA.X < 0.0)
    {
        if (R.After(0.5f))
        {
            Pedals(Cart, 1.f, false);
        }
        // He must be down and not riding, which leaves being hit as the cart drives as the event
        // looked for. The time is kept and the brake put on.
        if (R.After(0.6f) && Dave && Dave->Knock.bDown && !IsRider(Cart, Dave))
        {
            S.MarkA.X = R.StepTime;
            Pedals(Cart, 0.f, true);
        }
        else if (R.After(12.f))
        {
            R.Check(false, "the cart never ran Dave over");
            Pedals(Cart, 0.f, false);
            R.NextStep();
        }
        return;
    }
    const float At = float(S.MarkA.X);
    if (R.AtTime(At + 0.2f))
    {
        R.Shot("06_run_over");
    }
    if (R.AtTime(At + 1.f))
    {
        // Passes outright, since this point is reached only after the hit was seen; the check
        // records when it happened.
        R.Check(true, Str::Printf("the bucket cart ran Dave over at %.1f s (a ragdoll; the dumper's rules)", double(At)));
        Pedals(Cart, 0.f, false);
        R.NextStep();
    }
}

void GetOffAndSave(FZorvScenarioContext& C, AZorvBucketCart* Cart, UZorvToolDef* Bucket, UZorvResourceDef* Soil)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    if (R.AtTime(0.3f))
    {
        Cart->EjectDriver();
    }
    // Everything below runs on one tick, 0.7 s after the driver was put off, so the racks are
    // filled and the site saved once.
    if (!R.AtTime(1.f))
    {
        return;
    }
    R.Check(C.Controller && C.Controller->GetPawn() == Me && !Me->GetAttachParentActor() && !Cart->Driver.Get(), "[E] gets the driver off; back on foot");
    // What the save must keep: two fresh buckets holding 150 L between them, and an old card that
    // a load retires.
    for (FZorvItemInstance& Rack : Cart->Racks)
    {
        Rack = FZorvItemInstance();
    }
    Cart->Racks[0] = FZorvItemInstance::MakeTool(Bucket);
    Cart->Racks[1] = FZorvItemInstance::MakeTool(Bucket);
    // Replication callbacks don't run by themselves on the server that changed the value, so this
    // one is called by hand after the racks are written directly.
    Cart->OnRep_Racks();
    // Comes after the two buckets are in place, since the litres need racked buckets to go into.
    Cart->AddBulk(Soil, 150.f, Me);
    // These two unlock names are the ones HaulCartCheck expects to be gone after loading.
    C.GameState->GrantUnlock(FName("Upgrade.ClaimHopper1"));
    C.GameState->GrantUnlock(FName("Bought.UpgHopperClaim1"));
    AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("HaulCart");
    // The order of the tests matters: the slot is dereferenced only once it is known to be set and
    // a game mode was found.
    R.Check(GameMode && Slot && GameMode->SaveWorld(*Slot, true, false),
            Str::Printf("saved slot HaulCart (bed: %d buckets, %.0f L)", Cart->CountRackedBuckets(), double(Cart->GetRackedLitres())));
    R.Finish();
}

void HaulCart(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FCartRun& S = Run();
    UZorvToolDef* Bucket = C.Registry ? C.Registry->FindTool(FName("Bucket")) : nullptr;
    UZorvResourceDef* Soil = C.Registry ? C.Registry->FindResource(FName("Soil")) : nullptr;
    UZorvResourceDef* Clay = C.Registry ? C.Registry->FindResource(FName("Clay")) : nullptr;
    if (R.Step == 0)
    {
        // Tried again on each tick until everything is there. A Bucket that was found also proves
        // that the registry exists, which the lookups below rely on.
        if (!R.After(4.f) || !C.IsTerrainReady() || !C.GameState || !Bucket)
        {
            return;
        }
        AZorvSellHopper* Hopper = ZorvAutoTestHaul::FindHopperNear(C.World);
        UZorvToolDef* Tool = C.Registry->FindTool(FName("BucketCart"));
        if (!Hopper || !Tool)
        {
            R.Check(false, "the camp hopper and the Bucket Cart item");
            R.Finish();
            return;
        }
        S.Hopper = Hopper;
        R.Check(Tool->PriceCents > 0 && Tool->UnlockQuest == FName("Q12") &&
                    UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass) == AZorvBucketCart::StaticClass(),
                Str::Printf("the Bucket Cart is a catalog vehicle: $%d, unlocks with %s", int32(Tool->PriceCents / 100), Tool->UnlockQuest.ToString().c_str()));
        const FVector H = Hopper->GetActorLocation();
        // Yaw 90 faces the cart along +Y, and it stands 360 cm short of the hopper on that axis.
        // Its bed therefore tips towards the hopper from the spot where it spawned.
        AZorvBucketCart* Cart = SpawnBucketCart(C.World, Tool, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X, H.Y - 360.0), 90.0);
        if (!Cart)
        {
            R.Check(false, "spawned a bucket cart");
            R.Finish();
            return;
        }
        S.Cart = Cart;
        R.NextStep();
        return;
    }
    AZorvBucketCart* Cart = S.Cart.Get();
    const AZorvSellHopper* Hopper = S.Hopper.Get();
    // From step 1 on, every step needs both actors, so losing either ends the whole run here and
    // the step functions may use them without testing for null.
    if (!Cart || !Hopper)
    {
        R.Check(false, "the bucket cart and the hopper are still there");
        R.Finish();
        return;
    }
    switch (R.Step)
    {
    case 1:
        Racking(C, Cart, Bucket, Soil, Clay);
        return;
    case 2:
        DriveAndTip(C, Cart);
        return;
    case 3:
    case 4:
        // Steps 3 and 4 share one function: step 3 runs with slapstick Full and step 4 with it
        // Off.
        Crash(C, Cart, Hopper, R.Step == 3);
        return;
    case 5:
        RunOver(C, Cart, Hopper);
        return;
    case 6:
        GetOffAndSave(C, Cart, Bucket, Soil);
        return;
    default:
        R.Finish();
        return;
    }
}

void HaulCartCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (R.Step != 0 || !R.After(5.f) || !C.IsTerrainReady())
    {
        return;
    }
    const AZorvBucketCart* Cart = nullptr;
    for (const AZorvBucketCart* Found : TActorRange<AZorvBucketCart>(C.World))
    {
        Cart = Found;
        break;
    }
    // -1 marks a cart that wasn't found, so the log tells it apart from a cart that came back
    // empty.
    const int32 Count = Cart ? Cart->CountRackedBuckets() : -1;
    const float Litres = Cart ? Cart->GetRackedLitres() : -1.f;
    R.Check(Cart && Count == 2 && std::fabs(Litres - 150.f) <= 1.f,
            Str::Printf("after the load: the bucket cart is back with its racks (%d buckets, %.0f L)", Count, double(Litres)));
    bool bRetired = false;
    if (C.GameState)
    {
        for (const FZorvCompanyMessage& Message : C.GameState->RecentMessages)
        {
            bRetired = bRetired || Str::Contains(Message.Text, "Claim Hopper has been retired", ESearchCase::IgnoreCase);
        }
    }
    // The message is required as well as the missing unlocks, because missing unlocks alone would
    // look the same if the card had never been in the save. Without a game state bRetired stays
    // false and the check fails.
    R.Check(bRetired && !Unlocked(C.GameState, "Upgrade.ClaimHopper1") && !Unlocked(C.GameState, "Bought.UpgHopperClaim1"),
            "an old save's Claim Hopper card is retired on load and refunded ($120, logged)");
    R.Finish();
}
} // namespace

namespace ZorvHaulScenarios
{
bool StepCart(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bCart = Str::EqualsIgnoreCase(Runner.Scenario, "haulcart");
    if (!bCart && !Str::EqualsIgnoreCase(Runner.Scenario, "haulcartcheck"))
    {
        return false;
    }
    FZorvScenarioContext Context = ZorvAutoTestDispatch::MakeContext(Runner, Character, Controller);
    // Has to be worked out before LastSeenStep is updated on the next line; the other way round it
    // would be false on every tick and no step would do its setup.
    Context.bFirstTickOfStep = Runner.LastSeenStep != Runner.Step;
    Runner.LastSeenStep = Runner.Step;
    if (!Character || !Context.World)
    {
        // True although nothing was done: the name belongs to this scenario, so the caller must
        // not go on to try others while the worker or world isn't there yet.
        return true;
    }
    if (bCart)
    {
        HaulCart(Context);
    }
    else
    {
        HaulCartCheck(Context);
    }
    return true;
}
} // namespace ZorvHaulScenarios
