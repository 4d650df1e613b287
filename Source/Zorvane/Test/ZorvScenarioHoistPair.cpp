// "hoistmphost" / "hoistmpclient": the shaft machines between two machines of one crew site. The
// host sinks three shafts beside the camp's hopper and puts a hand headframe over the first, a
// sinking stage in the second and a mine cage on the floor of the third, and lays a short line
// with a cart and an incline winch at its end. The client, a process of its own joined to the
// host, holds [E] at the hoist's winch and cranks the skip down to the floor, then rides the
// stage down and back up; the host sends the cage up and winches the cart up its line, and the
// client watches both move. Each side checks only what its own world shows: the host the server's
// machines and the client's worker there, the client its copies of the machines, its own worker
// and its own traces of the dug ground.

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/Physics/ZorvCableComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvCargoLift.h"
#include "Zorvane/Processing/ZorvInclineWinch.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHaul.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Test/ZorvScenarioShaft.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shaft depths below the ground. The host's floor checks for the headframe and the stage allow 100
// cm less than these.
constexpr float SkipShaftCm = 600.f;
constexpr float StageShaftCm = 450.f;
constexpr float CageShaftCm = 500.f;
/// The hand winch's drum, in the winch's frame.
const FVector DrumAt(0, 0, 75);

/// What one side remembers between ticks.
struct FHoistPairRun
{
    // The host fills these as it spawns the machines, the client through FindCopies. They are
    // weak, so each step tests them for null before it uses them.
    TWeakObjectPtr<AZorvHeadframe> Frame;
    TWeakObjectPtr<AZorvHangingStage> Stage;
    TWeakObjectPtr<AZorvCargoLift> Cage;
    TWeakObjectPtr<AZorvInclineWinch> Winch;
    TWeakObjectPtr<AZorvMineCart> Cart;
    /// The three shafts' centres at the ground (host).
    FVector Shafts[3];
    // Step time of the last event a client step waits on, with -1 for none yet. Steps 1 and 2 each
    // start their wait only while it is negative, so it is set back to -1 before the next step.
    float MarkTime = -1.f;
    // Starting positions to measure travel from: in the client's step 3 MarkA is the rider, in
    // step 4 MarkA is the cage and MarkB the cart.
    FVector MarkA = FVector::ZeroVector;
    FVector MarkB = FVector::ZeroVector;
    // How far the stage ride has got. Each side counts for itself: the host from 0 to 3, the
    // client from 0 to 4.
    int32 Phase = 0;
    // Latches whose meaning depends on the step: bSeenA is the skip being cranked and later, on
    // the client, the cart on the rope. The client clears both on entering step 4.
    bool bSeenA = false;
    bool bSeenB = false;
};

// A function static gives each process one state. Host and client are separate processes, so
// nothing passes between them through it.
FHoistPairRun& Run()
{
    static FHoistPairRun State;
    return State;
}

// Returns on the first pass of the loop, or null when the world holds none. That is enough here,
// as the host spawns one machine of each type.
template <typename T> T* FirstOf(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}

/// The floor straight below From on this machine's ground, or From lowered by 5000 cm.
double FloorBelow(const UWorld* World, const FVector& From, const AActor* Ignored)
{
    FHitResult Hit;
    FCollisionQueryParams Params{FName("ZorvHoistPairFloor")};
    // The client's ray starts 60 cm above the skip and would otherwise end on the skip instead of
    // the ground.
    if (Ignored)
    {
        Params.AddIgnoredActor(uint64(Ignored->GetUniqueID()) + 1);
    }
    // A miss gives a height far below the deepest shaft of 600 cm, so a floor comparison fails on
    // its numbers and needs no separate error path.
    if (World->LineTraceSingleByChannel(Hit, From, From - FVector(0, 0, 5000), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint.Z;
    }
    return From.Z - 5000.0;
}

/// How far the skip rope drawn on this machine (cable or cylinder) misses the sheave's lip at
/// its top and the skip's hook at its foot, cm (the larger of the two).
double RopeMiss(const AZorvHeadframe* Frame, const AZorvSkipBucket* Skip)
{
    // The lip goes through the frame's transform, so it stays right for a headframe that is
    // turned.
    const FVector Lip = Frame->GetActorTransform().TransformPosition(FVector(0, 0, 532));
    const FVector Hook = Skip->GetHookPoint();
    // When there is a cable its two ends are measured directly, and the cylinder isn't looked at.
    if (const UZorvCableComponent* Cable = Frame->RopeCable.Get())
    {
        return std::max(FVector::Dist(Cable->GetComponentLocation(), Lip), FVector::Dist(Cable->GetCableEndWorld(), Hook));
    }
    // The cylinder has no ends to read, so middle and length stand in for them. One end 6 cm off
    // moves the middle by 3, hence the doubling. Scale 1 is 100 cm: for a lip and hook 600 cm
    // apart, a middle 3 cm off and a Z scale of 5.9 give max(6, 10) = 10 cm.
    const UStaticMeshComponent* Rope = Frame->Rope.Get();
    if (!Rope || !Rope->IsVisible())
    {
        // No rope drawn counts as a miss larger than any limit used here.
        return 1e6;
    }
    // The cylinder stands at the middle of the rope, as long as the rope.
    return std::max(2.0 * FVector::Dist(Rope->GetComponentLocation(), (Lip + Hook) * 0.5), std::abs(Rope->GetComponentScale().Z * 100.0 - FVector::Dist(Lip, Hook)));
}

/// How far below its rest point the skip hangs on this machine, from where it is drawn.
double SkipDrop(const AZorvHeadframe* Frame, const AZorvSkipBucket* Skip) { return Frame->GetActorLocation().Z + 130.0 - Skip->GetActorLocation().Z; }

// Host's side, one step a tick: sink the shafts, set up the machines, wait for the client, then
// follow the hoist, the stage, and the cage with the cart. The sides exchange no test messages.
// The host moves the client's worker to the next machine, and the client takes finding itself
// there as its cue.
void StepHost(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FHoistPairRun& S = Run();
    AZorvHeadframe* Frame = S.Frame.Get();
    AZorvHangingStage* Stage = S.Stage.Get();
    AZorvCargoLift* Cage = S.Cage.Get();
    AZorvInclineWinch* Winch = S.Winch.Get();
    // Looked up every tick, as there is no such worker until the client has joined.
    AZorvCharacter* Client = ZorvAutoTestHaul::FindOtherCrewCharacter(C.World, Me);
    switch (R.Step)
    {
    case 0:
    {
        // Digging waits for 3 s, for the terrain and for the registry, which the next step's kits
        // are taken from.
        if (!R.After(3.f) || !C.IsTerrainReady() || !C.Registry)
        {
            break;
        }
        const AZorvSellHopper* Hopper = ZorvAutoTest::FindSellHopper(C.World);
        if (!Hopper)
        {
            R.Check(false, "hoistmphost: the camp has a sell hopper to dig beside");
            R.Finish();
            break;
        }
        const FVector H = Hopper->GetActorLocation();
        // The cage's shaft goes on the hopper's far side: on its near side, 8 m along, stand the
        // office's steps.
        const FVector Near[3] = {H + FVector(-420, 0, 0), H + FVector(-420, 800, 0), H + FVector(420, -800, 0)};
        // Paired with Near by index: headframe, stage, cage.
        const float Depth[3] = {SkipShaftCm, StageShaftCm, CageShaftCm};
        for (int32 I = 0; I < 3; ++I)
        {
            // Centre() takes no argument to say which shaft it means, so it is read right after
            // each Sink, before the next one.
            ZorvScenarioShaft::Sink(C, Near[I], Depth[I]);
            S.Shafts[I] = ZorvScenarioShaft::Centre();
        }
        R.NextStep();
        break;
    }
    case 1:
    {
        // The fits and floor traces below need the finished ground, so nothing is placed until the
        // shafts report ready.
        if (!ZorvScenarioShaft::IsReady(C))
        {
            if (R.After(30.f))
            {
                R.Check(false, "hoistmphost: the shafts' ground settled within 30 s");
                R.Finish();
            }
            break;
        }
        FVector Collar[2];
        bool bFits[2] = {false, false};
        // Only the first two shafts need a collar; the cage stands on the floor of the third.
        for (int32 I = 0; I < 2; ++I)
        {
            float Major = 0.f, Minor = 0.f;
            FText Why;
            // Only the result and the collar are used afterwards; Major, Minor and Why are there
            // because the call fills them.
            bFits[I] = AZorvHeadframe::FindShaftFit(C.World, S.Shafts[I], float(S.Shafts[I].Z + 500.0), Collar[I], Major, Why, Minor);
        }
        // Without a fit nothing is spawned and Frame stays null, which fails the check. The run
        // doesn't stop yet, so the other machines are still tried and reported.
        Frame = bFits[0] ? Cast<AZorvHeadframe>(ZorvAutoTest::SpawnKitAt(C.World, C.Registry, FName("Headframe"), FTransform(Collar[0]))) : nullptr;
        S.Frame = Frame;
        R.Check(Frame && Frame->Skip.Get() && Frame->Winch.Get() && Frame->BottomCm > SkipShaftCm - 100.f,
                Str::Printf("hoistmphost: a headframe with its skip and winch over the first shaft (floor %.1f m down)", Frame ? Frame->BottomCm * 0.01f : 0.f));
        Stage = bFits[1] ? Cast<AZorvHangingStage>(ZorvAutoTest::SpawnKitAt(C.World, C.Registry, FName("SinkingStage"), FTransform(Collar[1]))) : nullptr;
        S.Stage = Stage;
        R.Check(Stage && Stage->BottomCm > StageShaftCm - 100.f,
                Str::Printf("hoistmphost: a stage hangs in the second shaft (its floor %.1f m down)", Stage ? Stage->BottomCm * 0.01f : 0.f));
        const FVector CageShaft = S.Shafts[2];
        // The ray starts 100 cm above the ground at the shaft's centre. With the ground at 0 it
        // should meet the floor near -500, and the cage is placed there.
        const FVector CageFloor(CageShaft.X, CageShaft.Y, FloorBelow(C.World, CageShaft + FVector(0, 0, 100), nullptr));
        Cage = Cast<AZorvCargoLift>(ZorvAutoTest::SpawnKitAt(C.World, C.Registry, FName("CargoLift"), FTransform(CageFloor)));
        S.Cage = Cage;
        R.Check(Cage && Cage->HasShaft(), Str::Printf("hoistmphost: a cage stands on the third shaft's floor (%.1f m shaft)", Cage ? Cage->GetShaftCm() * 0.01f : 0.f));
        // 10 m of track along +Y behind the shafts, a cart at its far end and the winch beyond its top.
        const FVector From = ZorvAutoTest::SurfacePoint(C.World, S.Shafts[0].X - 1500.0, S.Shafts[0].Y - 500.0) + FVector(0, 0, 5);
        // Each end is set on the surface by itself and raised 5 cm, so the line follows whatever
        // slope lies between them.
        const FVector To = ZorvAutoTest::SurfacePoint(C.World, S.Shafts[0].X - 1500.0, S.Shafts[0].Y + 500.0) + FVector(0, 0, 5);
        AZorvRail* Rail = C.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform((To - From).Rotation(), From));
        TArray<FVector> Points, Tangents;
        // Six knots make five equal spans. Over 1000 cm level, knot 2 lies 400 cm along, and each
        // tangent is 200 cm, the same as the spacing, which keeps the curve straight and even.
        for (int32 K = 0; K <= 5; ++K)
        {
            Points.push_back(From + (To - From) * (K / 5.0));
            Tangents.push_back((To - From) / 5.0);
        }
        Rail->SetKnotsWorld(Points, Tangents);
        // The cart stands 100 cm from the start, which leaves about 900 cm to the top. The winch
        // check below asks for more than 700.
        AZorvMineCart* Cart =
            C.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Rail->GetDirectionAtDistance(100.f).Rotation(), Rail->GetTrackSurfaceAtDistance(100.f)));
        S.Cart = Cart;
        // The winch stands 150 cm past the end of the track, and the yaw of -90 points its X axis
        // back along the line.
        const FVector WinchAt = ZorvAutoTest::SurfacePoint(C.World, To.X, To.Y + 150.0);
        Winch = Cast<AZorvInclineWinch>(ZorvAutoTest::SpawnKitAt(C.World, C.Registry, FName("InclineWinch"), FTransform(FRotator(0, -90, 0), WinchAt)));
        S.Winch = Winch;
        // TopRail must be this very rail: it shows that the winch attached itself to the line, not
        // just that it stands near it.
        R.Check(Winch && Winch->TopRail.Get() == Rail && Cart && Winch->GetCartDistance(Cart) > 700.f,
                Str::Printf("hoistmphost: an incline winch at the end of a line with a cart %.1f m down it", Winch && Cart ? Winch->GetCartDistance(Cart) * 0.01f : -1.f));
        // The later steps need all five, so the run ends here, after each has had its own check.
        if (!Frame || !Stage || !Cage || !Winch || !Cart)
        {
            R.Finish();
            break;
        }
        R.NextStep();
        break;
    }
    case 2:
        // The worker must have begun play before it is moved, and the 2 s hold even when the
        // client joined early.
        if (Client && Client->HasActorBegunPlay() && R.After(2.f))
        {
            AZorvHoistWinch* Crank = Frame ? Frame->Winch.Get() : nullptr;
            if (Crank)
            {
                ZorvAutoTest::PlacePawn(Client, Crank->GetActorLocation() + FVector(-120, 60, 100));
            }
            // This move is the client's cue: its step 1 waits until it stands within 300 cm of the
            // winch.
            R.NextStep();
        }
        else if (R.After(150.f))
        {
            R.Check(false, "hoistmphost: the client never joined");
            R.Finish();
        }
        break;
    case 3:
        if (!Frame)
        {
            R.Check(false, "hoistmphost: the headframe is gone");
            R.Finish();
            break;
        }
        // Lowering and a cranker must be seen in the same tick. The latch also keeps the Idle
        // state from before the press from counting as an arrival below.
        if (!S.bSeenA && Frame->State == EZorvHoistState::Lowering && Frame->NumCranking >= 1)
        {
            S.bSeenA = true;
            R.Check(true, "hoistmphost: the client's [E] at the winch sends the skip down, and the client cranks it");
        }
        if (S.bSeenA && Frame->State == EZorvHoistState::Idle && Frame->IsSkipAtBottom())
        {
            R.Check(true, Str::Printf("hoistmphost: the client cranked the skip to the floor %.1f m down", Frame->DepthCm * 0.01f));
            R.NextStep();
        }
        else if (R.After(60.f))
        {
            // A timeout here moves on instead of finishing, so the stage and the cage are still
            // tested.
            R.Check(false, Str::Printf("hoistmphost: the client cranked the skip down (state %d, %.0f cm)", int32(Frame->State), Frame->DepthCm));
            R.NextStep();
        }
        break;
    case 4:
        if (!Stage || !Client)
        {
            R.Check(false, "hoistmphost: the stage or the client is gone");
            R.Finish();
            break;
        }
        // The client is set down 100 cm above the stage's origin and drops onto the deck. Its own
        // step 3 presses [E] once it stands there.
        if (R.AtTime(1.f))
        {
            ZorvAutoTest::PlacePawn(Client, Stage->GetActorLocation() + FVector(-20, 0, 100));
            S.Phase = 0;
        }
        // Dir is 1 going down, -1 going up and 0 standing. The phases insist on that order,
        // because Dir 0 alone can't tell a stage that hasn't started from one that has arrived.
        if (S.Phase == 0 && R.After(1.f) && Stage->Dir == 1)
        {
            S.Phase = 1;
        }
        // The 100 cm leaves out a stage that stopped just under the collar. The check then wants
        // it within 1 cm of its floor.
        if (S.Phase == 1 && Stage->Dir == 0 && Stage->DepthCm > 100.f)
        {
            S.Phase = 2;
            R.Check(Stage->IsOnStage(Client) && std::abs(Stage->DepthCm - Stage->BottomCm) < 1.f,
                    Str::Printf("hoistmphost: the client's [E] took the stage down %.1f m with the client on its deck", Stage->DepthCm * 0.01f));
        }
        if (S.Phase == 2 && Stage->Dir == -1)
        {
            S.Phase = 3;
        }
        // Dir 0 after the way up may also mean a stop on the way, so the check asks for a depth of
        // 0 or less.
        if (S.Phase == 3 && Stage->Dir == 0)
        {
            R.Check(Stage->DepthCm <= 0.f && Stage->IsOnStage(Client), Str::Printf("hoistmphost: the client rode it back up to the collar (%.0f cm down)", Stage->DepthCm));
            R.NextStep();
        }
        else if (R.After(60.f))
        {
            R.Check(false, Str::Printf("hoistmphost: the client's stage ride (phase %d, %.0f cm down)", S.Phase, Stage->DepthCm));
            R.NextStep();
        }
        break;
    case 5:
        if (!Cage || !Winch)
        {
            R.Check(false, "hoistmphost: the cage or the incline winch is gone");
            R.Finish();
            break;
        }
        if (R.AtTime(1.f))
        {
            Cage->Interact(Me);
            // HaulNearestCart runs inside the check and only after bGoingUp has held: a cage that
            // didn't start leaves the cart where it is.
            R.Check(Cage->bGoingUp && Winch->HaulNearestCart(), "hoistmphost: the cage is sent up and the winch hauls the cart");
        }
        // The cage must be within 1 cm of its top and the winch at rest. A winch can also rest
        // because it gave up, so the check reads its Status.
        if (R.After(1.f) && std::abs(Cage->GetActorLocation().Z - Cage->TopZ) < 1.0 && !Winch->IsBusy())
        {
            R.Check(Winch->Status == "Cart at the top", Str::Printf("hoistmphost: the cage is up and the cart arrived (%s)", Winch->Status.c_str()));
            R.NextStep();
        }
        else if (R.After(40.f))
        {
            R.Check(false, Str::Printf("hoistmphost: the cage and the cart arrived (cage %.0f of %.0f, %s)", Cage->GetActorLocation().Z, Cage->TopZ, Winch->Status.c_str()));
            R.NextStep();
        }
        break;
    // Reached when step 5 has moved on, by success or by timeout; this is where the host's run
    // normally ends.
    default:
        R.Finish();
        break;
    }
}

// The host's machines may reach this world one by one, so each empty pointer is tried again on
// every tick. Those already found are kept, and one whose actor has gone is searched for again.
void FindCopies(UWorld* World, FHoistPairRun& S)
{
    if (!S.Frame.Get())
    {
        S.Frame = FirstOf<AZorvHeadframe>(World);
    }
    if (!S.Stage.Get())
    {
        S.Stage = FirstOf<AZorvHangingStage>(World);
    }
    if (!S.Cage.Get())
    {
        S.Cage = FirstOf<AZorvCargoLift>(World);
    }
    if (!S.Winch.Get())
    {
        S.Winch = FirstOf<AZorvInclineWinch>(World);
    }
    if (!S.Cart.Get())
    {
        S.Cart = FirstOf<AZorvMineCart>(World);
    }
}

// Client's side: wait for the machines, crank the skip down, ride the stage, watch the cage and
// the cart. FindCopies has to run before the locals are read, or a machine that arrived this tick
// would go unseen until the next.
void StepClient(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FHoistPairRun& S = Run();
    FindCopies(C.World, S);
    AZorvHeadframe* Frame = S.Frame.Get();
    AZorvSkipBucket* Skip = Frame ? Frame->Skip.Get() : nullptr;
    AZorvHoistWinch* Crank = Frame ? Frame->Winch.Get() : nullptr;
    AZorvHangingStage* Stage = S.Stage.Get();
    AZorvCargoLift* Cage = S.Cage.Get();
    AZorvInclineWinch* Winch = S.Winch.Get();
    AZorvMineCart* Cart = S.Cart.Get();
    switch (R.Step)
    {
    case 0:
        // Having all the actors isn't enough: the winch must know its rail too, since the haul in
        // step 4 runs on it.
        if (R.After(2.f) && C.IsTerrainReady() && Skip && Crank && Stage && Cage && Winch && Cart && Winch->TopRail.Get())
        {
            // The links must lead to actors of this world and back to this frame, so a skip or
            // winch that belongs to another headframe fails.
            R.Check(Skip->GetWorld() == C.World && Crank->GetWorld() == C.World && Skip->Headframe.Get() == Frame && Crank->Headframe.Get() == Frame,
                    "hoistmpclient: the headframe with its own skip and winch, the stage, the cage and the winch's line with its cart arrived");
            R.NextStep();
        }
        else if (R.After(150.f))
        {
            R.Check(false, Str::Printf("hoistmpclient: the shaft machines arrived (skip %d winch %d stage %d cage %d incline %d cart %d)", int32(Skip != nullptr),
                                       int32(Crank != nullptr), int32(Stage != nullptr), int32(Cage != nullptr), int32(Winch != nullptr), int32(Cart != nullptr)));
            R.Finish();
        }
        break;
    case 1:
        // The host sets the worker down at (-120, 60, 100) from the winch, about 167 cm away, so
        // 300 takes in that spot with some room for drift.
        if (S.MarkTime < 0.f && Crank && FVector::Dist(Crank->GetActorLocation(), Me->GetActorLocation()) < 300.0)
        {
            // The drum is given in the winch's own frame, so the aim holds whichever way the winch
            // is turned.
            AZorvAutoTest::LookAt(Me, Crank->GetActorTransform().TransformPosition(DrumAt));
            S.MarkTime = R.StepTime;
        }
        // The 0.8 s let the new view take effect in FocusActor and the prompt. Seen at 4.0 s, the
        // key goes down at 4.8 s. It stays down into step 2, as the repeats do the cranking.
        if (S.MarkTime >= 0.f && R.AtTime(S.MarkTime + 0.8f))
        {
            R.Check(Me->FocusActor.Get() == Crank && Str::Contains(Me->FocusPrompt.ToString(), "crank it down"),
                    Str::Printf("hoistmpclient: at the winch: %s", Me->FocusPrompt.ToString().c_str()));
            ZorvUI::HoldKey(EKeys::E, true);
        }
        // The mark is cleared here because step 2 uses its sign to tell whether the skip has come
        // to rest.
        if (S.MarkTime >= 0.f && R.After(S.MarkTime + 0.8f) && Frame && Frame->State == EZorvHoistState::Lowering)
        {
            S.MarkTime = -1.f;
            R.NextStep();
        }
        else if (R.After(150.f))
        {
            // Each way out of the cranking lets go of the key, so that it isn't still held at the
            // next machine.
            ZorvUI::HoldKey(EKeys::E, false);
            R.Check(false, "hoistmpclient: holding [E] at the winch never sent the skip down");
            R.Finish();
        }
        break;
    case 2:
        if (!Frame || !Skip)
        {
            R.Check(false, "hoistmpclient: the skip is gone");
            R.Finish();
            break;
        }
        // At 250 cm the skip is well under way and still far from the floor of the 600 cm shaft,
        // so the motion itself is measured.
        if (!S.bSeenA && Frame->State == EZorvHoistState::Lowering && Frame->DepthCm > 250.f)
        {
            // Moving, the skip and its rope may be a frame apart: 120 cm/s is 6 cm a frame.
            S.bSeenA = true;
            R.Check(Frame->NumCranking >= 1 && std::abs(SkipDrop(Frame, Skip) - Frame->DepthCm) < 30.0 && RopeMiss(Frame, Skip) < 15.0,
                    Str::Printf("hoistmpclient: cranking, the skip goes down the shaft on my screen (%.1f m, the hoist says %.1f m, %d cranking) on its rope (%.1f cm off)",
                                SkipDrop(Frame, Skip) * 0.01, Frame->DepthCm * 0.01f, int32(Frame->NumCranking), RopeMiss(Frame, Skip)));
            R.Shot("client_cranking");
        }
        // Idle counts only after the skip was seen moving. The key is let go and a half-second
        // pause starts, so that the drawn skip and rope can catch up with the state.
        if (S.bSeenA && S.MarkTime < 0.f && Frame->State == EZorvHoistState::Idle)
        {
            ZorvUI::HoldKey(EKeys::E, false);
            S.MarkTime = R.StepTime;
        }
        if (S.MarkTime >= 0.f && R.AtTime(S.MarkTime + 0.5f))
        {
            // At rest, on the floor as this machine's own dug ground has it under the skip.
            const double Floor = FloorBelow(C.World, Skip->GetActorLocation() + FVector(0, 0, 60), Skip);
            // At rest the limits are far tighter than in motion: 2 cm in place of 30 for the skip
            // and 2 in place of 15 for the rope. The floor keeps 30 cm, as it is measured on dug
            // ground.
            R.Check(Frame->IsSkipAtBottom() && std::abs(SkipDrop(Frame, Skip) - Frame->DepthCm) < 2.0 && std::abs(Skip->GetActorLocation().Z - Floor) < 30.0 &&
                        RopeMiss(Frame, Skip) < 2.0,
                    Str::Printf("hoistmpclient: the skip and its rope came to rest %.1f m down, %.0f cm above the floor I see (rope %.1f cm off)",
                                SkipDrop(Frame, Skip) * 0.01, Skip->GetActorLocation().Z - Floor, RopeMiss(Frame, Skip)));
            S.MarkTime = -1.f;
            R.NextStep();
        }
        else if (R.After(60.f))
        {
            ZorvUI::HoldKey(EKeys::E, false);
            R.Check(false, Str::Printf("hoistmpclient: the skip reached the floor (state %d, %.0f cm)", int32(Frame->State), Frame->DepthCm));
            R.NextStep();
        }
        break;
    case 3:
        if (!Stage)
        {
            R.Check(false, "hoistmpclient: the stage is gone");
            R.Finish();
            break;
        }
        // The ride starts only from a standing stage at the collar, with the worker on its deck.
        if (S.Phase == 0 && Stage->IsOnStage(Me) && Stage->Dir == 0 && Stage->DepthCm < 1.f)
        {
            const UCharacterMovementComponent* Move = Me->GetCharacterMovement();
            // The worker arrives in the air above the deck, so the press waits until it has
            // landed.
            if (Move && Move->IsMovingOnGround())
            {
                AZorvAutoTest::LookAt(Me, Stage->GetActorLocation() + FVector(60, 0, 0));
                S.Phase = 1;
                S.MarkTime = R.StepTime;
            }
        }
        if (S.Phase == 1 && R.AtTime(S.MarkTime + 0.8f))
        {
            Me->HandleInteract();
        }
        // The rider's height is taken as the stage starts down. MarkTime still holds the moment of
        // landing, which the press and the shot are timed from.
        if (S.Phase == 1 && Stage->Dir == 1)
        {
            S.Phase = 2;
            S.MarkA = Me->GetActorLocation();
            R.Check(true, "hoistmpclient: [E] on the deck sends the stage down");
        }
        if (S.Phase == 2 && R.AtTime(S.MarkTime + 3.f))
        {
            R.Shot("client_stage");
        }
        // The rider's own drop is set against the stage's depth: from 500 down to 60 is 440 cm,
        // which passes for a stage at 445. A worker left behind at the collar would show a drop
        // near 0.
        if (S.Phase == 2 && Stage->Dir == 0 && Stage->DepthCm > 100.f)
        {
            const double Rode = S.MarkA.Z - Me->GetActorLocation().Z;
            R.Check(Stage->IsOnStage(Me) && std::abs(Rode - Stage->DepthCm) < 30.0,
                    Str::Printf("hoistmpclient: I rode the stage down %.1f m on its deck (it hangs %.1f m down)", Rode * 0.01, Stage->DepthCm * 0.01f));
            // The clock starts again at the floor, and the first press for the way up comes 0.8 s
            // later.
            S.Phase = 3;
            S.MarkTime = R.StepTime;
        }
        // A press the host did not take (its frames running long under load) is pressed again,
        // as a player would, every three seconds while the stage stands (a press the host takes while
        // the stage moves stops it, so the wait outlasts any lag in seeing it start); each is logged.
        if (const float Presses = std::floor((R.StepTime - S.MarkTime - 0.8f) / 3.f);
            S.Phase == 3 && Stage->Dir == 0 && Presses >= 0.f && R.AtTime(S.MarkTime + 0.8f + 3.f * Presses))
        {
            // Presses 0 is the planned press and isn't logged. For a mark at 20 s it falls at 20.8
            // s; at 23.9 s the sum gives floor(3.1 / 3) = 1, so the second falls due at 23.8 s.
            // Before 20.8 s the result is -1 and nothing is pressed.
            if (Presses > 0.f)
            {
                UE_LOG(LogZorvane, Display, "AUTOTEST hoistmpclient: the stage still stands %.0f s after [E]; pressing it again",
                       double(3.f * Presses));
            }
            Me->HandleInteract();
        }
        if (S.Phase == 3 && Stage->Dir == -1)
        {
            S.Phase = 4;
        }
        // The step time is rounded down to a half second, 7.3 to 7.0, so the log gets one line as
        // each mark is passed. The feet are taken as 88 cm below the worker's position and the
        // deck as 5 cm above the stage's.
        if (S.Phase >= 3 && R.AtTime(0.5f * std::floor(R.StepTime / 0.5f)))
        {
            UE_LOG(LogZorvane, Log, "hoistmpclient: stage %.0f cm down (dir %d), deck at %.0f, my feet %.0f cm above it, role %d, local %d",
                   Stage->DepthCm, int32(Stage->Dir), Stage->GetActorLocation().Z, Me->GetActorLocation().Z - 88.0 - (Stage->GetActorLocation().Z + 5.0),
                   int32(Me->GetLocalRole()), int32(Me->IsLocallyControlled()));
        }
        if (S.Phase == 4 && Stage->Dir == 0)
        {
            // Only reported; whether the ride succeeded rests on the depth and on IsOnStage.
            const double Above = Me->GetActorLocation().Z - Stage->CollarPos.Z;
            R.Check(Stage->DepthCm <= 0.f && Stage->IsOnStage(Me), Str::Printf("hoistmpclient: and back up to the collar on it (%.0f cm above the collar)", Above));
            R.NextStep();
        }
        else if (R.After(60.f))
        {
            R.Check(false, Str::Printf("hoistmpclient: the stage ride (phase %d, %.0f cm down, dir %d)", S.Phase, Stage->DepthCm, int32(Stage->Dir)));
            R.NextStep();
        }
        break;
    case 4:
        if (!Cage || !Winch || !Cart)
        {
            R.Check(false, "hoistmpclient: the cage, the winch or the cart is gone");
            R.Finish();
            break;
        }
        // Both starting places are taken on the first tick, since the travel below is measured
        // from them. The latches are cleared because step 2 left bSeenA set.
        if (C.bFirstTickOfStep)
        {
            S.MarkA = Cage->GetActorLocation();
            S.MarkB = Cart->GetActorLocation();
            S.bSeenA = false;
            S.bSeenB = false;
            AZorvAutoTest::LookAt(Me, Cage->GetActorLocation());
        }
        // The winch's Cart must be the same actor this client found, so the haul is tied to the
        // cart whose travel is measured.
        if (!S.bSeenA && Winch->State == EZorvInclineState::Hauling && Winch->Cart.Get() == Cart)
        {
            S.bSeenA = true;
            R.Check(true, "hoistmpclient: the incline winch's rope holds my copy of the cart");
        }
        // Being at TopZ counts only for a cage sent up in a shaft of some length, so one that
        // merely stands at its top height isn't taken for a ride.
        if (!S.bSeenB && Cage->bGoingUp && Cage->GetShaftCm() > 100.f && std::abs(Cage->GetActorLocation().Z - Cage->TopZ) < 2.0)
        {
            S.bSeenB = true;
            // In a shaft of 500 cm the cage must have risen more than 480 since this step began.
            R.Check(Cage->GetActorLocation().Z - S.MarkA.Z > Cage->GetShaftCm() - 20.f,
                    Str::Printf("hoistmpclient: the cage rose %.1f m to its top stop on my screen", (Cage->GetActorLocation().Z - S.MarkA.Z) * 0.01));
        }
        // The winch is also idle before the haul, so it counts as finished only once the rope was
        // seen on the cart and the cage has arrived.
        if (S.bSeenA && S.bSeenB && !Winch->IsBusy())
        {
            const double Moved = FVector::Dist(S.MarkB, Cart->GetActorLocation());
            // Measured flat, so the height between cart and winch doesn't count. The winch stands
            // 150 cm past the track's end, and 400 leaves room for the cart to stop short of it.
            const double ToWinch = FVector::Dist2D(Cart->GetActorLocation(), Winch->GetActorLocation());
            R.Check(Moved > 600.0 && ToWinch < 400.0 && Winch->Status == "Cart at the top",
                    Str::Printf("hoistmpclient: the winch hauled the cart %.1f m up its line to %.1f m from the winch (%s)", Moved * 0.01, ToWinch * 0.01,
                                Winch->Status.c_str()));
            R.Finish();
        }
        else if (R.After(60.f))
        {
            R.Check(false, Str::Printf("hoistmpclient: the cage and the cart moved (rope %d, cage %d, %s)", int32(S.bSeenA), int32(S.bSeenB), Winch->Status.c_str()));
            R.Finish();
        }
        break;
    // Nothing to do: step 4 finishes the run itself, by success or by timeout.
    default:
        break;
    }
}
} // namespace

namespace ZorvScenarios
{
// Called once per tick on either side. Until there is a worker and a world the tick is skipped, as
// both steps use them without asking. Any scenario name other than hoistmphost, whatever its case,
// takes the client's part.
void HoistPair(FZorvScenarioContext& C)
{
    if (!C.Character || !C.World)
    {
        return;
    }
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "hoistmphost"))
    {
        StepHost(C);
    }
    else
    {
        StepClient(C);
    }
}
} // namespace ZorvScenarios
