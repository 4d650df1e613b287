// "haul" and "haulview": the wheelbarrow on its own. "haul" buys nothing but spawns the starter
// barrow beside the camp's hopper, digs into it, pushes it full to the hopper and tips it in,
// whips it round at a sprint until it goes over, sets it back on its wheel, runs it into the
// hopper at a sprint, and then bolts the hopper's tier art on one upgrade after another.
// "haulview" checks what a pusher sees of a full barrow: the tray, the heap and both handles
// in view, the heap as clods that halve with half the load, and the view free again after
// letting go.

#include "Zorvane/Test/ZorvScenarioHaul.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/World/Controller.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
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
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include <algorithm>
#include <cmath>

namespace
{
/// What the run remembers between ticks (one run per process).
struct FHaulRun
{
    // Reused by several steps. Step 2 stores where the barrow stood when the push began. Steps 5
    // and 7 store event marks in its components instead, where a negative value means "not yet".
    FVector MarkA = FVector::ZeroVector;
    int64 MoneyMark = 0;
    // Holds a different quantity per step: the unladen walk speed in step 2, the shift's hopper
    // litres in step 4 and the spinning view's yaw in step 5. Each of those steps writes it before
    // reading it.
    float FloatMarkA = 0.f;
    // Litres already lying in heaps near the barrow before the spin of step 5, so that only the
    // new spill is counted.
    float FloatMarkB = 0.f;
    // Loose heaps near the barrow before the digging starts; step 1 judges the difference.
    int32 PileCount = 0;
    int32 ClodCount = 0;
    // How many upgrades of step 8 have been checked, which is also the index of the next one due.
    int32 TiersChecked = 0;
    // Weak references, because the actors belong to the world and not to the run. The steps fetch
    // them afresh on each tick and test for null before use.
    TWeakObjectPtr<AZorvSellHopper> Hopper;
    TWeakObjectPtr<AZorvWheelbarrow> Barrow;
};

FHaulRun& Run()
{
    // The scenario functions are entered anew on each tick, so their locals are lost; this static
    // carries the marks and actor references across.
    static FHaulRun State;
    return State;
}

// Distance on the ground plane in cm. Height is dropped so that slopes and the differing origins
// of worker, barrow and hopper don't affect the limits.
double Flat(const FVector& A, const FVector& B) { return FVector2D(A.X - B.X, A.Y - B.Y).Size(); }

/// Stops the worker, stands it 100 cm above Point and turns its view to Target.
void PlaceAndFace(AZorvCharacter* Worker, const FVector& Point, const FVector& Target)
{
    ZorvAutoTest::TeleportAndLook(Worker, Point + FVector(0, 0, 100.0), Target);
}

/// The starter barrow as the kit would place it: spawned on its ground point and lifted clear.
AZorvWheelbarrow* SpawnBarrow(UWorld* World, UZorvToolDef* Tool, const FVector& At, double Yaw)
{
    const FTransform Place(FRotator(0.0, Yaw, 0.0), At + FVector(0, 0, 5.0));
    // Deferred, so that the tool and the placed flag can be set before spawning completes.
    // AlwaysSpawn keeps an overlap at the chosen spot from refusing the barrow.
    AZorvWheelbarrow* Barrow = World->SpawnActorDeferred<AZorvWheelbarrow>(AZorvWheelbarrow::StaticClass(), Place, nullptr, nullptr,
                                                                          ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Barrow)
    {
        return nullptr;
    }
    Barrow->SourceTool = Tool;
    Barrow->bJustPlaced = true;
    // Takes the same transform as the deferred call, and must come after the two fields are set.
    Barrow->FinishSpawning(Place);
    return Barrow;
}

// Litres as whole clods of 12 L, rounded to the nearest: 300 L gives 25, 18 L gives 2 and 17 L
// gives 1.
int32 ClodsOf(float Litres) { return int32(std::floor(Litres / 12.f + 0.5f)); }

// Tops the tub up to capacity. A resource already in the barrow wins over the one passed in, so
// the load isn't mixed; with 120 L of 300 L aboard it asks for 180 L more.
void Fill(AZorvWheelbarrow* Barrow, UZorvResourceDef* Resource, AZorvCharacter* By)
{
    Barrow->AddBulk(Barrow->Resource ? Barrow->Resource.Get() : Resource, Barrow->CapacityLitres - Barrow->Litres, By);
}

// The speed limit currently in force, not the worker's actual velocity, so it can be read while
// standing still. Gives 0 without a movement component.
float WalkSpeed(const AZorvCharacter* Worker)
{
    const UCharacterMovementComponent* Move = Worker->GetCharacterMovement();
    return Move ? Move->MaxWalkSpeed : 0.f;
}

// True while the worker is knocked down, or if the last stagger began less than Within seconds
// ago. Step 5 uses it to prove a shove happened, step 8 to wait until one has worn off.
bool Staggered(const AZorvCharacter* Worker, double Within)
{
    return Worker->Knock.bDown || Worker->GetWorld()->GetTimeSeconds() - Worker->LastStaggerAt < Within;
}

// One tick of the "haul" run, written as a state machine on R.Step. Returning without NextStep
// keeps the same step for the next tick, and bEntry marks a step's first tick for one-off setup.
// The steps build on each other: the barrow spawned in step 0 is dug full, pushed, tipped,
// overturned, righted and crashed.
void Haul(FZorvScenarioContext& C, bool bEntry, UZorvResourceDef* Soil)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FHaulRun& S = Run();
    AZorvSellHopper* Hopper = S.Hopper.Get();
    AZorvWheelbarrow* Barrow = S.Barrow.Get();
    AController* Control = Me->GetController();
    switch (R.Step)
    {
    case 0:
    {
        // Nothing is spawned until four seconds have passed and the terrain is ready, since ground
        // heights are sampled below. Until then each tick simply tries again.
        if (!R.After(4.f) || !C.IsTerrainReady() || !C.GameState || !C.Registry)
        {
            return;
        }
        Hopper = ZorvAutoTestHaul::FindHopperNear(C.World);
        UZorvToolDef* Tool = C.Registry->FindTool(FName("Wheelbarrow"));
        if (!Hopper || !Tool || !Soil)
        {
            R.Check(false, "the camp hopper, the wheelbarrow and topsoil exist");
            R.Finish();
            return;
        }
        S.Hopper = Hopper;
        // The end test comes first in the check, so a tool without this stat fails the check
        // instead of being dereferenced. The 300 L expected here are the 25 clods of the message,
        // and 6000 cents are its $60.
        const auto Capacity = Tool->Stats.find(FName("Capacity"));
        R.Check(Capacity != Tool->Stats.end() && Capacity->second == 300.f && Tool->PriceCents == 6000 && Tool->RequiredUnlock.IsNone(),
                Str::Printf("the Wheelbarrow is a starter buy: 25 clods, $%d, in the catalog from the first shift", int32(Tool->PriceCents / 100)));
        const FVector H = Hopper->GetActorLocation();
        // Nine metres from the hopper along +X. The yaw of 180 below points the barrow back along
        // -X, so it already faces the way it will be pushed in step 3.
        const FVector P0 = ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 900.0, H.Y - 260.0);
        Barrow = SpawnBarrow(C.World, Tool, P0, 180.0);
        if (!Barrow)
        {
            R.Check(false, "spawned a wheelbarrow");
            R.Finish();
            return;
        }
        S.Barrow = Barrow;
        if (Me->Inventory)
        {
            Me->Inventory->SetActiveSlot(0);
        }
        PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, P0.X - 10.0, P0.Y + 170.0), FVector(P0.X - 20.0, P0.Y + 90.0, P0.Z - 15.0));
        // Counted before the first dig, with the same 400 cm radius as the count in step 1, so
        // heaps that were already there cancel out.
        S.PileCount = ZorvAutoTestHaul::CountPilesNear(C.World, P0, 400.0);
        R.NextStep();
        return;
    }
    case 1:
    {
        if (!Barrow)
        {
            R.Check(false, "barrow");
            R.Finish();
            return;
        }
        if (R.AtTime(0.5f))
        {
            // The button stays down over the following ticks, and digging goes on until the
            // matching OnPrimaryCompleted at the end of this step.
            Me->OnPrimaryStarted();
        }
        if (R.After(0.5f))
        {
            // The aim sweeps along the ground beside the barrow.
            const FVector B = Barrow->GetActorLocation();
            // Swings 40 cm either way about a point 20 cm to the -X side of the barrow's centre,
            // so from -60 to +20 cm, and takes about 3 s per full swing (2 pi / 2.1). Moving the
            // aim keeps the dig from boring into a single spot.
            const double X = B.X - 20.0 + 40.0 * std::sin(2.1 * R.StepTime);
            // The target lies 20 cm below the sampled ground, so the line of sight meets the
            // surface before reaching it. The height is sampled anew as X moves.
            AZorvAutoTest::LookAt(Me, FVector(X, B.Y + 95.0, ZorvAutoTestHaul::HaulGroundZ(C.World, X, B.Y + 95.0).Z - 20.0));
        }
        if (R.AtTime(1.6f))
        {
            R.Shot("01_dig_into_barrow");
        }
        // Ends early once the tub is within half a litre of full, but not before 1.7 s, which
        // leaves time for the picture at 1.6 s. After 6 s it ends whatever the level, and the
        // check decides.
        if (R.After(6.f) || (R.After(1.7f) && Barrow->Litres >= Barrow->CapacityLitres - 0.5f))
        {
            // Has to be released before moving on, or the button would still be held when the
            // worker takes the handles.
            Me->OnPrimaryCompleted();
            const int32 N = ZorvAutoTestHaul::CountPilesNear(C.World, Barrow->GetActorLocation(), 400.0);
            // More than 20 L must have landed in the tub, while at most two new heaps may lie
            // beside it. A full tub isn't needed, because step 2 tops it up.
            R.Check(Barrow->Litres > 20.f && N - S.PileCount <= 2,
                    Str::Printf("digging beside the barrow threw the spoil in: %.0f L (%d clods) in the tub after %.1f s, %d loose heaps",
                                double(Barrow->Litres), ClodsOf(Barrow->Litres), double(R.StepTime), N - S.PileCount));
            R.NextStep();
        }
        return;
    }
    case 2:
        if (!Barrow)
        {
            R.Check(false, "barrow");
            R.Finish();
            return;
        }
        if (bEntry)
        {
            // Filled before the handles are taken, so the slowdown is measured with a full load.
            // The worker then stands 150 cm behind the barrow, looking past it at a point 150 cm
            // in front.
            Fill(Barrow, Soil, Me);
            const FVector Fwd = Barrow->GetActorForwardVector().GetSafeNormal2D();
            const FVector Behind = Barrow->GetActorLocation() - Fwd * 150.0;
            PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, Behind.X, Behind.Y), Behind + Fwd * 300.0);
            // Must be read while the hands are still free; it is the baseline for the laden speed
            // below.
            S.FloatMarkA = WalkSpeed(Me);
        }
        if (R.AtTime(0.3f))
        {
            Me->ServerInteract(Barrow);
        }
        if (R.AtTime(0.8f))
        {
            R.Check(Barrow->Pusher.Get() == Me && AZorvWheelbarrow::FindPushedBy(Me) == Barrow, "[E] takes the handles");
            const float Now = WalkSpeed(Me);
            // The laden limit must lie between half and three quarters of the free one: with 450
            // cm/s free, anything between 225 and 337.5 passes.
            R.Check(Now < 0.75f * S.FloatMarkA && Now > 0.5f * S.FloatMarkA,
                    Str::Printf("a full barrow slows you down: walk %.0f -> %.0f cm/s", double(S.FloatMarkA), double(Now)));
            const FString Prompt = Me->FocusPrompt.ToString();
            R.Check(Str::Contains(Prompt, "tip it out", ESearchCase::IgnoreCase), "the pushing prompt: \"" + Prompt + "\"");
            R.Shot("02_handles");
            // The start point for the distance in step 3, taken only now so that nothing moved
            // before the push is counted.
            S.MarkA = Barrow->GetActorLocation();
            R.NextStep();
        }
        return;
    case 3:
    {
        if (!Hopper || !Barrow)
        {
            R.Check(false, "hopper and barrow");
            R.Finish();
            return;
        }
        const FVector H = Hopper->GetActorLocation();
        // The goal is 250 cm to the hopper's -Y side, not its centre, so the push ends beside the
        // hopper instead of running into it.
        const FVector T(H.X, H.Y - 250.0, H.Z);
        FVector Dir = T - Me->GetActorLocation();
        // The direction is worked out from the current position on each tick, so any drift
        // corrects itself. Practically on the goal it becomes zero, as there is no direction left
        // to normalise.
        Dir = Dir.SizeSquared() < 1e-16 ? FVector::ZeroVector : Dir.GetSafeNormal();
        if (Control)
        {
            Control->SetControlRotation(FRotator(-31.0, Dir.Rotation().Yaw, 0.0));
        }
        Me->AddMovementInput(Dir, 1.f);
        if (R.AtTime(2.5f))
        {
            R.Shot("03_pushing");
        }
        const double D = Flat(Me->GetActorLocation(), Barrow->GetActorLocation());
        // A gap over 260 cm means the barrow no longer follows. The first second is exempt, and
        // the run still goes on to the tipping after this failure.
        if (R.After(1.f) && D > 260.0)
        {
            R.Check(false, Str::Printf("the barrow fell behind its pusher (%.0f cm)", D));
            R.NextStep();
            return;
        }
        // Keeps walking until the worker is within 170 cm of the goal or 25 s are up. A timeout
        // falls through to the same check, where too short a distance or a lost pusher fails it.
        if (Flat(Me->GetActorLocation(), T) >= 170.0 && R.StepTime <= 25.f)
        {
            return;
        }
        const double Pushed = Flat(S.MarkA, Barrow->GetActorLocation());
        // The worker starts about 1050 cm out and stops at about 170, a walk of some 880 cm.
        // Asking more than 600 cm of the barrow leaves room for its position relative to the
        // pusher to change.
        R.Check(Pushed > 600.0 && Barrow->Pusher.Get() == Me && !Barrow->IsOverturned(),
                Str::Printf("pushed the barrow %.1f m to the hopper in %.1f s (%.0f cm/s; walking is 450), it rode along on its wheel, %.0f cm ahead of the pusher",
                            Pushed / 100.0, double(R.StepTime), Pushed / std::max(double(R.StepTime), 0.1), D));
        R.NextStep();
        return;
    }
    case 4:
    {
        if (!Hopper || !Barrow || !C.GameState)
        {
            R.Check(false, "hopper and barrow");
            R.Finish();
            return;
        }
        const FVector Top = Hopper->GetActorLocation() + FVector(0, 0, 40.0);
        if (bEntry)
        {
            AZorvAutoTest::LookAt(Me, Top);
            // Both baselines are taken before the tip, since the shift's litres and the balance
            // are running totals that may already be above zero.
            S.FloatMarkA = C.GameState->ShiftHopperLitres;
            S.MoneyMark = C.GameState->BalanceCents;
        }
        // Step 3 stopped short of the hopper, so the worker walks on toward it for 1.2 s. The
        // input ends before the click at 1.3 s.
        if (R.StepTime < 1.2f)
        {
            AZorvAutoTest::LookAt(Me, Top);
            Me->AddMovementInput((Hopper->GetActorLocation() - Me->GetActorLocation()).GetSafeNormal(), 1.f);
        }
        if (R.AtTime(1.3f))
        {
            // A short tap: the release follows 0.05 s later, unlike the long hold used for
            // digging.
            Me->OnPrimaryStarted();
        }
        if (R.AtTime(1.35f))
        {
            Me->OnPrimaryCompleted();
        }
        if (R.AtTime(1.9f))
        {
            R.Shot("04_tip_into_hopper");
        }
        if (R.AtTime(4.f))
        {
            const int64 Paid = C.GameState->BalanceCents - S.MoneyMark;
            const float Counted = C.GameState->ShiftHopperLitres - S.FloatMarkA;
            // The tub must be empty, at least one cent paid and more than 250 of the 300 L
            // counted, which allows for a small loss on the way.
            R.Check(Barrow->Litres <= 0.f && Paid >= 1 && Counted > 250.f,
                    Str::Printf("[LMB] tipped all 25 clods into the hopper in one go: paid $%.2f, %.0f L counted toward the shift", double(Paid) / 100.0,
                                double(Counted)));
            R.Check(C.GameState->IsUnlocked(FName("First.BarrowTipped")), "the first barrow tipped in is logged (Duruda's line, The Whole Barrow)");
            // Lets go only after the tip was judged. The check half a second later looks from both
            // sides: the barrow's pusher and the lookup by worker.
            Me->HandleInteract();
        }
        if (R.AtTime(4.5f))
        {
            R.Check(!Barrow->Pusher.Get() && !AZorvWheelbarrow::FindPushedBy(Me), "[E] again lets go of it");
            R.NextStep();
        }
        return;
    }
    case 5:
    {
        if (!Barrow)
        {
            R.Check(false, "barrow");
            R.Finish();
            return;
        }
        if (bEntry)
        {
            Barrow->AddBulk(Soil, Barrow->CapacityLitres, Me);
            // Measured after loading but before the spin, with the same 600 cm radius as the later
            // reading, so the difference is the spill alone.
            S.FloatMarkB = ZorvAutoTestHaul::LitresInPilesNear(C.World, Barrow->GetActorLocation(), 600.0);
            Me->ServerInteract(Barrow);
            Me->OnSprintStarted();
            // Starting from the current yaw makes the spin continue from where the worker looks,
            // with no jump on its first tick.
            S.FloatMarkA = Control ? float(Control->GetControlRotation().Yaw) : 0.f;
            // Sets all three marks to "not yet". X turns positive once the wobble picture is
            // taken, Y becomes the step time at which the handles were lost, and Z turns positive
            // once the second picture is taken.
            S.MarkA = FVector(-1.0);
        }
        if (Barrow->Pusher.Get() == Me)
        {
            // A turn of 330 degrees a second at a sprint.
            S.FloatMarkA += R.LastDeltaSeconds * 330.f;
            const FRotator Turn(-20.0, double(S.FloatMarkA), 0.0);
            if (Control)
            {
                Control->SetControlRotation(Turn);
            }
            Me->AddMovementInput(Turn.Vector(), 1.f);
            if (Barrow->Wobble > 0.5f && S.MarkA.X < 0.0)
            {
                S.MarkA.X = 1.0;
                R.Shot("05a_wobbling");
            }
        }
        else if (S.MarkA.Y < 0.0)
        {
            // Losing the handles is the sign that the barrow went over. The moment is noted once,
            // and the picture and the checks below are timed from it.
            S.MarkA.Y = R.StepTime;
            Me->OnSprintCompleted();
        }
        if (S.MarkA.Y >= 0.0 && S.MarkA.Z < 0.0 && R.After(float(S.MarkA.Y) + 0.35f))
        {
            S.MarkA.Z = 1.0;
            AZorvAutoTest::LookAt(Me, Barrow->GetActorLocation());
            R.Shot("05b_over_it_goes");
        }
        // Waits 2.5 s after the handles were lost, so the barrow can come to rest and the spilt
        // load can lie in heaps before both are judged.
        if (S.MarkA.Y >= 0.0 && R.After(float(S.MarkA.Y) + 2.5f))
        {
            const float Spilt = ZorvAutoTestHaul::LitresInPilesNear(C.World, Barrow->GetActorLocation(), 600.0) - S.FloatMarkB;
            R.Check(Barrow->IsOverturned() && Barrow->Litres <= 0.f && Spilt > 200.f,
                    Str::Printf("whipped round at a sprint with 25 clods in it, it went over (lean built for %.1f s): on its side, %.0f clods spilt",
                                S.MarkA.Y, double(Spilt / 12.f)));
            R.Check(C.GameState && C.GameState->IsUnlocked(FName("Barrow.Overturned")) && C.GameState->IsUnlocked(FName("Barrow.SpiltAtHopper")),
                    "logged, and beside the hopper: Close Enough");
            // The window of 4 s has to be longer than the 2.5 s wait above, or the shove would
            // already count as over.
            R.Check(Staggered(Me, 4.0), "the handles gave the pusher a shove as it went");
            R.NextStep();
            return;
        }
        // Gives up only if the handles were never lost. Sprint is released here too, because the
        // branch that normally does so was not reached, and the next step should not begin at a
        // sprint.
        if (S.MarkA.Y < 0.0 && R.After(14.f))
        {
            R.Check(false, Str::Printf("a careless spin never tipped it (wobble %.2f)", double(Barrow->Wobble)));
            Me->OnSprintCompleted();
            R.NextStep();
        }
        return;
    }
    case 6:
        if (!Barrow)
        {
            R.Check(false, "barrow");
            R.Finish();
            return;
        }
        if (R.AtTime(1.5f))
        {
            AZorvAutoTest::LookAt(Me, Barrow->GetActorLocation());
            // On an overturned barrow this interaction is expected to right it without taking the
            // handles, so the check below also demands that there is no pusher.
            Me->ServerInteract(Barrow);
        }
        if (R.AtTime(3.f))
        {
            // The figure in the message is the height of the barrow's up axis: 1 is fully upright
            // and 0 is flat on its side.
            R.Check(!Barrow->IsOverturned() && !Barrow->Pusher.Get(),
                    Str::Printf("[E] set it back on its wheel (up %.2f)", Barrow->GetRootComponent() ? Barrow->GetActorUpVector().Z : 1.0));
            R.Shot("06_set_right");
            R.NextStep();
        }
        return;
    case 7:
    {
        if (!Barrow || !Hopper)
        {
            R.Check(false, "hopper and barrow");
            R.Finish();
            return;
        }
        const FVector H = Hopper->GetActorLocation();
        if (bEntry)
        {
            Barrow->AddBulk(Soil, Barrow->CapacityLitres, Me);
            // Lines the barrow up 900 cm from the hopper, facing it along +Y, 40 cm above the
            // ground so that it settles onto its wheel. TeleportPhysics moves the body without
            // turning the jump into velocity. The worker goes 160 cm behind it.
            Barrow->SetActorLocationAndRotation(ZorvAutoTestHaul::HaulGroundZ(C.World, H.X, H.Y - 900.0) + FVector(0, 0, 40.0), FRotator(0.0, 90.0, 0.0), false, nullptr,
                                                ETeleportType::TeleportPhysics);
            PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X, H.Y - 1060.0), H);
            // Only X is used in this step: it becomes the time of the crash.
            S.MarkA = FVector(-1.0);
        }
        if (R.AtTime(0.4f))
        {
            Me->ServerInteract(Barrow);
            Me->OnSprintStarted();
        }
        // Steers and runs only while the handles are held, so the worker stops pressing forward as
        // soon as the crash tears them away.
        if (R.After(0.5f) && Barrow->Pusher.Get() == Me)
        {
            AZorvAutoTest::LookAt(Me, H + FVector(0, 0, 20.0));
            Me->AddMovementInput((H - Me->GetActorLocation()).GetSafeNormal(), 1.f);
        }
        // Looks for the loss of the handles only from 0.6 s on. They are taken at 0.4 s, and
        // before that an empty Pusher would be mistaken for a crash.
        if (R.After(0.6f) && !Barrow->Pusher.Get() && S.MarkA.X < 0.0)
        {
            S.MarkA.X = R.StepTime;
            Me->OnSprintCompleted();
        }
        if (S.MarkA.X >= 0.0)
        {
            if (R.AtTime(float(S.MarkA.X) + 0.4f))
            {
                R.Shot("07_crash");
            }
            // Judged 1.2 s after the crash, while the worker must still be on the ground. Step 8
            // then waits for him to get up.
            if (R.AtTime(float(S.MarkA.X) + 1.2f))
            {
                R.Check(Me->Knock.bDown && Barrow->Litres <= 0.f,
                        Str::Printf("sprinted it into the hopper: it went over the front and the pusher went down (ragdoll %s)", Me->Knock.bDown ? "yes" : "no"));
                R.NextStep();
            }
            return;
        }
        if (R.After(12.f))
        {
            R.Check(false, "the run into the hopper never crashed");
            Me->OnSprintCompleted();
            R.NextStep();
        }
        return;
    }
    case 8:
    {
        if (!Hopper || !C.GameState)
        {
            R.Check(false, "hopper");
            R.Finish();
            return;
        }
        // The tiers start once the pusher is back on his feet.
        if (Me->Knock.bDown || Staggered(Me, 1.0))
        {
            // Merely returning would let the step's clock run on, and the one-off setup at 0.05 s
            // could be missed. Held at zero, the schedule below starts when the worker is steady
            // again.
            R.StepTime = 0.f;
            return;
        }
        const FVector H = Hopper->GetActorLocation();
        const FVector View(H.X, H.Y + 60.0, H.Z + 110.0);
        if (R.AtTime(0.05f))
        {
            PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X - 520.0, H.Y - 330.0), View);
            // Without a movement mode the worker stays put, so the tier pictures share one
            // viewpoint. Walking is restored at the end of the step.
            Me->GetCharacterMovement()->SetMovementMode(MOVE_None);
            const UStaticMeshComponent* Art = ZorvAutoTestHaul::HopperTierArt(Hopper, 2);
            // Runs before the first upgrade is granted at 0.1 s. Tier 2's art may be absent or
            // hidden, but not visible.
            R.Check(Hopper->GetTier() == 1 && (!Art || !Art->IsVisible()), "tier 1: the hopper as it stands");
        }
        if (R.After(0.1f))
        {
            AZorvAutoTest::LookAt(Me, View);
        }
        // Entry K of both tables belongs to tier K + 2, since the hopper starts at tier 1: K = 0
        // leads to tier 2 with 900 L, K = 3 to tier 5 with 6000 L.
        static const char* const Upgrades[] = {"Upgrade.Hopper1", "Upgrade.Hopper2", "Upgrade.Hopper3", "Upgrade.Hopper4"};
        static const float Capacities[] = {900.f, 1500.f, 3000.f, 6000.f};
        for (int32 K = 0; K < 4; ++K)
        {
            // Each upgrade once its time has come (granting again does nothing), and each tier's
            // check once: a time that falls on a tick's edge is never missed.
            if (R.After(2.f * K + 0.1f))
            {
                C.GameState->GrantUnlock(FName(Upgrades[K]));
            }
            // Each check comes 1.1 s after its grant and 0.9 s before the next one. For K = 2 that
            // is a grant at 4.1 s, a check at 5.2 s and the next grant at 6.1 s. A later grant
            // would raise the tier and spoil this comparison.
            if (R.After(2.f * K + 1.2f) && S.TiersChecked == K)
            {
                ++S.TiersChecked;
                const int32 V = K + 2;
                const UStaticMeshComponent* Art = ZorvAutoTestHaul::HopperTierArt(Hopper, V);
                const FString Pays = V == 5 ? Str::Printf(", pays x%.2f", double(Hopper->PriceMultiplier)) : FString();
                R.Check(Hopper->GetTier() == V && std::fabs(Hopper->BufferCapacityLitres - Capacities[K]) < 1e-4f && Art && Art->IsVisible() &&
                            Art->GetStaticMesh(),
                        Str::Printf("tier %d (%s): its art bolts on, %.0f L at once, %.0f L/s%s: ", V, ZorvHopper::TierName(V).ToString().c_str(),
                                    double(Hopper->BufferCapacityLitres), double(Hopper->ThroughputLitresPerSec), Pays.c_str()) +
                            "\"" + Hopper->GetBulkDescription().ToString() + "\"");
                if (V == 5)
                {
                    R.Check(std::fabs(Hopper->PriceMultiplier - 1.05f) < 1e-6f, "the rail loadout's weighbridge pays 5% more");
                }
                R.Shot(Str::Printf("08_hopper_t%d", V));
            }
        }
        // The last check falls due at 7.2 s, so all four are done before the step ends.
        if (R.After(8.5f))
        {
            Me->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
            R.NextStep();
        }
        return;
    }
    // Step 8 advances to a number with no case of its own, which ends the run here.
    default:
        R.Finish();
        return;
    }
}

/// The size of the picture the game draws; 0 x 0 without a viewport.
void ViewportSize(int32& OutW, int32& OutH)
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    OutW = Viewport ? Viewport->GetRenderer().GetWidth() : 0;
    OutH = Viewport ? Viewport->GetRenderer().GetHeight() : 0;
}

/// A probe point of the barrow model projected through the worker's eye onto a W x H picture:
/// in view when it lies inside the picture and above its bottom 14 % (where the hotbar sits).
bool ProbeInView(const AZorvCharacter* Worker, const AZorvWheelbarrow* Barrow, const FVector& Local, int32 W, int32 H, double& OutYPercent)
{
    // Set first, so a probe rejected before projection reports 0 % and not a stale figure.
    OutYPercent = 0.0;
    const AController* Control = Worker->GetController();
    if (!Control || !Worker->Camera || W < 1 || H < 1)
    {
        return false;
    }
    const FRotator View = Control->GetControlRotation();
    // The probe is given in the mesh's own space, so it follows the barrow's position and tilt.
    // Subtracting the camera's position gives the line from the eye to it.
    const FVector Rel = Barrow->Mesh->GetComponentTransform().TransformPosition(Local) - Worker->Camera->GetComponentLocation();
    // The | operator is the dot product, which splits that line into its parts along the view's
    // forward, right and up axes.
    const double Ahead = Rel | View.Vector(), Side = Rel | View.GetRightVector(), Up = Rel | View.GetUpVector();
    // A point behind the eye would be mirrored into the picture, and one level with it would
    // divide by zero, so anything within 1 cm ahead is out of view.
    if (Ahead <= 1.0)
    {
        return false;
    }
    // The focal length in pixels, from the horizontal field of view: a picture 1280 wide at 90
    // degrees gives 640 / tan 45 = 640.
    const double Focal = 0.5 * W / std::tan(0.5 * double(Worker->CameraFieldOfViewDeg) * 3.14159265358979 / 180.0);
    // Picture rows count downward, hence the minus for Up. With that focal length and 720 rows, a
    // point 100 cm ahead and 50 cm below the eye lands on row 360 + 320 = 680. That is inside the
    // picture but below the limit of 619.2, so it doesn't count as in view.
    const double X = 0.5 * W + Side / Ahead * Focal, Y = 0.5 * H - Up / Ahead * Focal;
    OutYPercent = Y * 100.0 / (H < 2 ? 1.0 : double(H));
    return X > 0.0 && X < W && Y > 0.0 && Y < 0.86 * H;
}

// One tick of the "haulview" run. Step 0 sets up a loaded barrow with the worker behind it, and
// step 1 is a single timeline of take hold, push, measure, halve the load and let go. Its order
// matters, as the half load is compared with the count taken at full load.
void HaulView(FZorvScenarioContext& C, UZorvResourceDef* Soil)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FHaulRun& S = Run();
    AZorvWheelbarrow* Barrow = S.Barrow.Get();
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(4.f) || !C.IsTerrainReady() || !C.Registry)
        {
            return;
        }
        const AZorvSellHopper* Hopper = ZorvAutoTestHaul::FindHopperNear(C.World);
        if (!Hopper)
        {
            R.Check(false, "camp hopper");
            R.Finish();
            return;
        }
        const FVector H = Hopper->GetActorLocation();
        const FVector P = ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 900.0, H.Y - 600.0);
        Barrow = SpawnBarrow(C.World, C.Registry->FindTool(FName("Wheelbarrow")), P, 0.0);
        if (!Barrow)
        {
            R.Check(false, "barrow");
            R.Finish();
            return;
        }
        S.Barrow = Barrow;
        Barrow->AddBulk(Soil, Barrow->CapacityLitres, Me);
        // The barrow faces +X, so 150 cm toward -X is behind its handles, and the view goes along
        // it to a point beyond.
        PlaceAndFace(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, P.X - 150.0, P.Y), FVector(P.X + 300.0, P.Y, P.Z));
        if (Me->Inventory)
        {
            Me->Inventory->SetActiveSlot(0);
        }
        R.NextStep();
        return;
    }
    case 1:
    {
        if (!Barrow)
        {
            R.Check(false, "barrow");
            R.Finish();
            return;
        }
        if (R.AtTime(0.4f))
        {
            Me->ServerInteract(Barrow);
        }
        // Pushes for 1.8 s and stops 0.2 s before the view is measured.
        if (R.StepTime > 0.6f && R.StepTime < 2.4f)
        {
            Me->AddMovementInput(Barrow->GetActorForwardVector().GetSafeNormal(), 1.f);
        }
        int32 W = 0, H = 0;
        ViewportSize(W, H);
        if (R.AtTime(2.6f))
        {
            struct FProbe
            {
                const char* Name;
                FVector Local;
            };
            // Centimetres in the barrow's mesh space. The handles lie behind the origin, 24 cm to
            // either side, and the heap's top is 32 cm above the tray probe.
            const FProbe Probes[] = {{"tray", FVector(-3, 0, 50)}, {"heap top", FVector(-3, 0, 82)}, {"left handle", FVector(-48, -24, 44)},
                                     {"right handle", FVector(-48, 24, 44)}};
            bool bAll = true;
            FString Seen;
            for (const FProbe& Probe : Probes)
            {
                double Y = 0.0;
                const bool bIn = ProbeInView(Me, Barrow, Probe.Local, W, H, Y);
                bAll = bAll && bIn;
                Seen += Str::Printf("%s %s (%.0f%% down); ", Probe.Name, bIn ? "in view" : "OUT", Y);
            }
            // Control rotation may hold a downward pitch as a large positive angle. Normalising
            // turns 330 into -30, so it can be compared with the limit of -17.5.
            const double Pitch = Me->GetController() ? FRotator::NormalizeAxis(Me->GetController()->GetControlRotation().Pitch) : 0.0;
            R.Check(bAll && Pitch <= -17.5, Str::Printf("%dx%d, pushing a full barrow, view pitch %.0f: %s", W, H, Pitch, Seen.c_str()));
            // Not the same measure as ClodsOf: a full tub is 25 clods by volume, but the heap is
            // expected to show at least 40.
            const int32 N = Barrow->GetClodCount();
            R.Check(N > 39, Str::Printf("the load is a heap of clods in the tray (%d)", N));
            S.ClodCount = N;
            R.Shot(Str::Printf("pushing_%dx%d", W, H));
        }
        if (R.AtTime(3.f))
        {
            UZorvResourceDef* Taken = nullptr;
            Barrow->TakeBulk(Taken, 0.5f * Barrow->CapacityLitres, Me);
        }
        if (R.AtTime(3.4f))
        {
            const int32 Half = Barrow->GetClodCount();
            // Allows a difference of two after doubling, for odd counts and rounding: of 45 clods,
            // 22 or 23 pass, while 21 and 24 are off by three and fail.
            R.Check(std::abs(2 * Half - S.ClodCount) < 3, Str::Printf("half a load, half the heap (%d of %d clods)", Half, S.ClodCount));
            R.Shot(Str::Printf("pushing_half_%dx%d", W, H));
        }
        if (R.AtTime(3.8f))
        {
            Me->HandleInteract();
        }
        if (R.AtTime(4.3f))
        {
            const double Pitch = Me->GetController() ? FRotator::NormalizeAxis(Me->GetController()->GetControlRotation().Pitch) : 0.0;
            // The pitch limit is what shows the release: it must be above zero, so the view can
            // rise over the horizon again.
            R.Check(Pitch > -90.0 && Pitch < 90.0 && Me->ViewPitchMax > 0.f,
                    Str::Printf("let go: the view can look up again (pitch limit %.0f)", double(Me->ViewPitchMax)));
            R.Finish();
        }
        return;
    }
    default:
        R.Finish();
        return;
    }
}
} // namespace

namespace ZorvHaulScenarios
{
// Runs one tick of whichever of the two scenarios is selected. False means the name is neither of
// them. True means the tick was claimed, even if nothing could be done in it.
bool StepSolo(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bHaul = Str::EqualsIgnoreCase(Runner.Scenario, "haul");
    if (!bHaul && !Str::EqualsIgnoreCase(Runner.Scenario, "haulview"))
    {
        return false;
    }
    FZorvScenarioContext Context = ZorvAutoTestDispatch::MakeContext(Runner, Character, Controller);
    // Compared before the next line overwrites the remembered step; the other way round it could
    // never be true.
    const bool bEntry = Runner.LastSeenStep != Runner.Step;
    Runner.LastSeenStep = Runner.Step;
    if (!Character || !Context.World)
    {
        return true;
    }
    // May be null without a registry or the resource. Step 0 of Haul tests for that and ends the
    // run with a failed check.
    UZorvResourceDef* Soil = Context.Registry ? Context.Registry->FindResource(FName("Soil")) : nullptr;
    if (bHaul)
    {
        Haul(Context, bEntry, Soil);
    }
    else
    {
        HaulView(Context, Soil);
    }
    return true;
}
} // namespace ZorvHaulScenarios
