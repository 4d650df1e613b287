// "haulmphost" / "haulmpclient": the wheelbarrow and the bucket cart between two machines of one
// crew site. The host puts a loaded barrow and a cart beside the camp's hopper; the client, a
// process of its own joined to the host, takes the barrow's handles, pushes it, tips it out and
// lets go, and the host sees every part of that on the server. Then the host drives the cart
// with the client riding on its step, and each side measures the ride on its own screen. The two
// sides exchange nothing of their own: each watches the replicated machines and workers.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHaul.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioHaul.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
/// What one side remembers between ticks.
struct FHaulPairRun
{
    // The host fills these two when it spawns the machines, the client when it first finds them in
    // its world.
    TWeakObjectPtr<AZorvWheelbarrow> Barrow;
    TWeakObjectPtr<AZorvBucketCart> Cart;
    // The marks change meaning from step to step. MarkA is first where the barrow stood before the
    // push, then where the client was when the ride began; on the client its Z also serves as the
    // "has boarded" flag. MarkB is where the cart was when the client boarded.
    FVector MarkA = FVector::ZeroVector;
    FVector MarkB = FVector::ZeroVector;
    // Step times, with 0 meaning unset. On the host, A is when the client took the handles, and it
    // turns negative once the cart drives; B is when the barrow was found empty. On the client, A
    // is first when it faced the barrow and later when it boarded, and B is when it faced the cab.
    float FloatMarkA = 0.f;
    float FloatMarkB = 0.f;
    /// The client's step time when the cart it rode came to rest (0 while riding).
    float RestedAt = 0.f;
};

FHaulPairRun& Run()
{
    // One per process, so the host and the client each have their own, although both use the same
    // struct.
    static FHaulPairRun State;
    return State;
}

// Distance over the ground, height left out. Slopes and settling don't count as travel, and the
// client can keep a flag in MarkA.Z without upsetting its distances.
double Flat(const FVector& A, const FVector& B) { return FVector2D(A.X - B.X, A.Y - B.Y).Size(); }

FString Where(const FVector& V) { return Str::Printf("X=%.0f Y=%.0f Z=%.0f", V.X, V.Y, V.Z); }

/// A kit's machine on a ground point, raised by Lift so that it settles onto the ground.
template <typename T> T* SpawnKit(FZorvScenarioContext& C, const FVector& At, double Lift, const char* ToolId)
{
    // No rotation is given, so the machine faces +X, and the host's straight drive later goes that
    // way.
    const FTransform Place(At + FVector(0, 0, Lift));
    T* Machine = C.World->SpawnActorDeferred<T>(T::StaticClass(), Place, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Machine)
    {
        return nullptr;
    }
    // Set before FinishSpawning, so it is there when the machine begins play. The registry must
    // exist by now; the host's first step waits for it.
    Machine->SourceTool = C.Registry->FindTool(FName(ToolId));
    // Decided at compile time: a type that isn't an AZorvPlaceable never has this line compiled,
    // so it needs no such field.
    if constexpr (std::is_base_of_v<AZorvPlaceable, T>)
    {
        // A placed kit stands on the ground from its middle: lifted clear once its look is on.
        Machine->bJustPlaced = true;
    }
    Machine->FinishSpawning(Place);
    return Machine;
}

FVector CartPoint(const AZorvBucketCart* Cart, const FVector& Local) { return Cart->GetActorTransform().TransformPosition(Local); }

bool IsRider(const AZorvBucketCart* Cart, const AZorvCharacter* Worker)
{
    // Reads the cart's own rider list. On the client that is the replicated copy, so true there
    // means that the server's answer has arrived.
    return Cart && Worker && std::any_of(Cart->Riders.begin(), Cart->Riders.end(), [Worker](const TWeakObjectPtr<AZorvCharacter>& R) { return R.Get() == Worker; });
}

/// The status lines' pace: true on the tick on which StepTime passes a multiple of Period.
bool Every(const AZorvAutoTest& R, float Period) { return R.AtTime(Period * std::floor(R.StepTime / Period)); }

bool Overturned(const AZorvWheelbarrow* Barrow) { return Barrow->IsOverturned(); }

/// The pedals as the driving player holds them: his own input values and the server call.
void Pedals(AZorvBucketCart* Cart, float Throttle, bool bBrake)
{
    Cart->LocalThrottle = Throttle;
    Cart->LocalSteer = 0.f;
    Cart->bLocalBrake = bBrake;
    Cart->ServerSetInput(Throttle, 0.f, bBrake);
}

void StepHost(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FHaulPairRun& S = Run();
    AZorvWheelbarrow* Barrow = S.Barrow.Get();
    AZorvBucketCart* Cart = S.Cart.Get();
    // Null until a second crew member is in the world, so the uses below test it first.
    AZorvCharacter* Client = ZorvAutoTestHaul::FindOtherCrewCharacter(C.World, Me);
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(3.f) || !C.IsTerrainReady() || !C.Registry)
        {
            break;
        }
        const AZorvSellHopper* Hopper = ZorvAutoTestHaul::FindHopperNear(C.World);
        if (!Hopper)
        {
            R.Check(false, "host: camp hopper");
            R.Finish();
            break;
        }
        const FVector H = Hopper->GetActorLocation();
        Barrow = SpawnKit<AZorvWheelbarrow>(C, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 900.0, H.Y - 260.0), 5.0, "Wheelbarrow");
        if (Barrow)
        {
            // The load is what makes the tipping visible: step 2 takes the barrow as tipped once
            // its litres reach 0.
            Barrow->AddBulk(C.Registry->FindResource(FName("Soil")), 120.f, nullptr);
        }
        // Set well away from the barrow, with 1500 cm against 260 cm of offset in Y, so that the
        // push and the drive have ground of their own.
        Cart = SpawnKit<AZorvBucketCart>(C, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 1200.0, H.Y - 1500.0), 75.0, "BucketCart");
        S.Barrow = Barrow;
        S.Cart = Cart;
        ZorvAutoTest::PlacePawn(Me, ZorvAutoTestHaul::HaulGroundZ(C.World, H.X + 1200.0, H.Y - 1750.0) + FVector(0, 0, 100.0), H);
        R.Check(Barrow && Cart, "host: a wheelbarrow and a bucket cart on the site");
        R.NextStep();
        break;
    }
    case 1:
        // Waits until the client's worker has begun play as well as appeared, because he is about
        // to be moved.
        if (Client && Barrow && Client->HasActorBegunPlay() && R.After(4.f))
        {
            const FVector Behind = Barrow->GetActorLocation() - Barrow->GetActorForwardVector() * 160.0;
            // This placement is also the client's cue. It lands 160 cm from the barrow, inside the
            // 230 cm at which the client's step 1 starts to act.
            ZorvAutoTest::PlacePawn(Client, ZorvAutoTestHaul::HaulGroundZ(C.World, Behind.X, Behind.Y) + FVector(0, 0, 100.0));
            S.MarkA = Barrow->GetActorLocation();
            R.NextStep();
        }
        else if (R.After(150.f))
        {
            R.Check(false, "host: the client never joined");
            R.Finish();
        }
        break;
    case 2:
        if (!Barrow)
        {
            R.Check(false, "host: barrow steps timed out (pusher none, -1 L)");
            R.NextStep();
            break;
        }
        // Noted once, on the first tick the server itself names the client as pusher. The tipping
        // test below stays closed until then, so an empty barrow can't count before anyone has
        // held it.
        if (S.FloatMarkA <= 0.f && Client && Barrow->Pusher.Get() == Client)
        {
            S.FloatMarkA = R.StepTime;
            R.Check(true, "host: the client's [E] took the barrow's handles (server side)");
        }
        if (S.FloatMarkA > 0.f && S.FloatMarkB <= 0.f && Barrow->Litres <= 0.f)
        {
            S.FloatMarkB = R.StepTime;
            // Measured from where the barrow stood before the push. It must have gone more than
            // 250 cm and still be upright, so a load lost by falling over doesn't pass.
            const double D = Flat(S.MarkA, Barrow->GetActorLocation());
            const bool bOver = Overturned(Barrow);
            R.Check(D > 250.0 && !bOver, Str::Printf("host: the client pushed the barrow %.1f m and tipped it out ([LMB])%s", D / 100.0, bOver ? " - no: it went over" : ""));
            R.Shot("host_barrow");
        }
        // Letting go counts after the load is out and with the client on his feet, since a worker
        // who was knocked down would not be one who let go.
        if (S.FloatMarkB > 0.f && !Barrow->Pusher.Get() && Client && !Client->Knock.bDown)
        {
            R.Check(true, "host: the client let go");
            if (Cart)
            {
                // Brings the host's worker to the cab side of the cart, facing it, ready for the
                // key press that opens the next step.
                ZorvAutoTest::PlacePawn(Me, CartPoint(Cart, FVector(-80, -200, 0)) + FVector(0, 0, 100.0), CartPoint(Cart, FVector(-80, 0, 40)));
            }
            R.NextStep();
        }
        else if (R.After(150.f))
        {
            R.Check(false, Str::Printf("host: barrow steps timed out (pusher %s, %.0f L)", Barrow->Pusher.Get() ? "set" : "none", Barrow->Litres));
            R.NextStep();
        }
        break;
    case 3:
    {
        if (!Cart)
        {
            R.Check(false, "host: cart steps timed out");
            R.NextStep();
            break;
        }
        const bool bRider = IsRider(Cart, Client);
        if (R.AtTime(0.5f))
        {
            Me->HandleInteract();
        }
        if (Every(R, 3.f))
        {
            UE_LOG(LogZorvane, Log, "haulmphost: cart at %s (%.0f cm/s), driver %s (me %d), client %.0f cm away, rider %d", Where(Cart->GetActorLocation()).c_str(),
                   Cart->GetVelocity().Size(), Cart->Driver.Get() ? Cart->Driver.Get()->GetName().c_str() : "none", int32(Cart->Driver.Get() == Me),
                   Client ? Flat(Cart->GetActorLocation(), Client->GetActorLocation()) : -1.0, int32(bRider));
        }
        // A positive FloatMarkA means here that the drive hasn't begun. The next line turns it
        // negative, so this branch runs once.
        if (R.After(1.f) && S.FloatMarkA > 0.f && Cart->Driver.Get() == Me && bRider)
        {
            // The sign says "driving" and the size keeps the time. If both are aboard at 12 s, -12
            // is stored and Start becomes 12: throttle until 15.5 s, a picture on passing 13.5 s,
            // brake and check on passing 15.5 s.
            S.FloatMarkA = -R.StepTime;
            S.MarkA = Client->GetActorLocation();
            R.Check(true, "host: driving, with the client on the step");
        }
        const float Start = -S.FloatMarkA;
        if (S.FloatMarkA < 0.f)
        {
            if (R.StepTime < Start + 3.5f)
            {
                Pedals(Cart, 0.6f, false);
            }
            if (R.AtTime(Start + 1.5f))
            {
                R.Shot("host_cart");
            }
            if (R.AtTime(Start + 3.5f))
            {
                Pedals(Cart, 0.f, true);
                const double D = Client ? Flat(S.MarkA, Client->GetActorLocation()) : 0.0;
                // Measures the client's worker, not the cart, so it fails if the cart drove off
                // without him. He must have gone more than 300 cm and still be on the step when
                // the brake goes on.
                R.Check(bRider && D > 300.0, Str::Printf("host: the cart carried the client %.1f m on its step", D / 100.0));
            }
            // The host waits with the brake on until the client leaves by himself; the client does
            // so once he sees the cart at rest.
            if (R.After(Start + 4.f) && Client && !bRider)
            {
                R.Check(!Client->GetAttachParentActor(), "host: the client hopped off ([E])");
                Pedals(Cart, 0.f, false);
                R.NextStep();
                // Leaves before the timeout test below, which could otherwise fail a step that has
                // just passed.
                break;
            }
        }
        if (R.After(120.f))
        {
            R.Check(false, "host: cart steps timed out");
            R.NextStep();
        }
        break;
    }
    default:
        // The host stays up for 6 s more, because the client is joined to it and still has to
        // check, 1.5 s after pressing to hop off, that he is walking again.
        if (R.After(6.f))
        {
            R.Finish();
        }
        break;
    }
}

void StepClient(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Me = C.Character;
    FHaulPairRun& S = Run();
    for (AZorvWheelbarrow* Found : TActorRange<AZorvWheelbarrow>(C.World))
    {
        // Searched again on each tick, as the machines can replicate at any time. The first barrow
        // that can be pushed is kept, and later ones are passed over while it exists.
        if (S.Barrow.Get() || !Found || !Found->IsPushableBarrow())
        {
            continue;
        }
        S.Barrow = Found;
    }
    for (AZorvBucketCart* Found : TActorRange<AZorvBucketCart>(C.World))
    {
        if (!S.Cart.Get())
        {
            S.Cart = Found;
        }
    }
    AZorvWheelbarrow* Barrow = S.Barrow.Get();
    AZorvBucketCart* Cart = S.Cart.Get();
    switch (R.Step)
    {
    case 0:
        if (R.After(3.f) && C.IsTerrainReady() && Barrow && Cart)
        {
            R.Check(true, "client: the barrow and the cart replicated");
            R.NextStep();
        }
        else if (R.After(150.f))
        {
            R.Check(false, "client: no barrow / cart");
            R.Finish();
        }
        break;
    case 1:
        // Coming within 230 cm means that the host has set this worker down behind the barrow. He
        // turns to it at once and presses the key 0.6 s later.
        if (S.FloatMarkA <= 0.f && Barrow && Flat(Barrow->GetActorLocation(), Me->GetActorLocation()) < 230.0)
        {
            AZorvAutoTest::LookAt(Me, Barrow->GetActorLocation());
            S.FloatMarkA = R.StepTime;
        }
        if (S.FloatMarkA > 0.f)
        {
            if (R.AtTime(S.FloatMarkA + 0.6f))
            {
                Me->HandleInteract();
            }
            // Pusher is set by the server, so seeing himself there proves the whole round trip:
            // the key press went out and the result came back.
            if (R.After(S.FloatMarkA + 0.8f) && Barrow && Barrow->Pusher.Get() == Me)
            {
                R.Check(true, "client: [E] took the barrow's handles (replicated back)");
                S.MarkA = Barrow->GetActorLocation();
                R.NextStep();
                break;
            }
        }
        if (R.After(150.f))
        {
            R.Check(false, "client: never got the handles");
            R.Finish();
        }
        break;
    case 2:
        if (!Barrow)
        {
            R.Check(false, "client: let go never replicated");
            R.NextStep();
            break;
        }
        // Movement input lasts for one tick, so it is given again on each tick for 4 s. The view
        // is kept on a point 500 cm ahead along the barrow's heading and 60 cm below the eye.
        if (R.StepTime < 4.f)
        {
            const FVector Fwd = Barrow->GetActorForwardVector().GetSafeNormal();
            const FVector Eye = Me->Camera ? Me->Camera->GetComponentLocation() : Me->GetActorLocation();
            AZorvAutoTest::LookAt(Me, Eye + Fwd * 500.0 - FVector(0, 0, 60.0));
            Me->AddMovementInput(Fwd, 1.f);
        }
        if (R.AtTime(2.f))
        {
            R.Shot("client_pushing");
        }
        if (R.AtTime(4.2f))
        {
            const double D = Flat(S.MarkA, Barrow->GetActorLocation());
            // Two things are judged on the client's own screen: the barrow moved more than 250 cm,
            // and it is still within 260 cm of him, so it didn't run on or stay behind.
            R.Check(D > 250.0 && Flat(Barrow->GetActorLocation(), Me->GetActorLocation()) < 260.0,
                    Str::Printf("client: the barrow went where I pushed it (%.1f m, it stayed in front of me)", D / 100.0));
            Me->OnPrimaryStarted();
        }
        if (R.AtTime(4.3f))
        {
            Me->OnPrimaryCompleted();
        }
        if (R.AtTime(6.5f))
        {
            R.Check(Barrow->Litres <= 0.f, Str::Printf("client: [LMB] tipped it out (%.0f L left)", Barrow->Litres));
            // The same key takes the handles and lets them go, so it is pressed only while he
            // still holds them; otherwise it could take them again.
            if (Barrow->Pusher.Get() == Me)
            {
                Me->HandleInteract();
            }
        }
        if (R.After(7.2f) && !Barrow->Pusher.Get())
        {
            R.NextStep();
        }
        else if (R.After(20.f))
        {
            R.Check(false, "client: let go never replicated");
            R.NextStep();
        }
        break;
    case 3:
    {
        if (!Cart)
        {
            R.Check(false, "client: never rode the cart");
            R.Finish();
            break;
        }
        const bool bRider = IsRider(Cart, Me);
        // Boarding writes -1e9 into MarkA.Z. Before that the field holds the height from the
        // barrow step, far above -1e8, so this reads false.
        const bool bBoarded = S.MarkA.Z <= -1e8;
        const FVector StepAt = CartPoint(Cart, FVector(-36, 190, 0));
        const double ToStep = Flat(Me->GetActorLocation(), StepAt);
        // Walks towards the step until he is within 60 cm or has begun to board. The trigger below
        // fires at 90 cm, so he needn't reach the exact point.
        if (!bRider && S.FloatMarkB <= 0.f && ToStep > 60.0)
        {
            Me->AddMovementInput((StepAt - Me->GetActorLocation()).GetSafeNormal2D(), 1.f);
        }
        if (Every(R, 1.f))
        {
            UE_LOG(LogZorvane, Log, "haulmpclient: cart at %s (%.0f cm/s), driver %s, %.0f cm away, rider %d, attached %d, ragdoll %d, F1 %.1f",
                   Where(Cart->GetActorLocation()).c_str(), Cart->GetVelocity().Size(), Cart->Driver.Get() ? Cart->Driver.Get()->GetName().c_str() : "none",
                   Flat(Cart->GetActorLocation(), Me->GetActorLocation()), int32(bRider), int32(Me->GetAttachParentActor() != nullptr), int32(Me->Knock.bDown),
                   S.FloatMarkB);
        }
        // Waits for a driver first, because with the driver's place free the key could make this
        // worker the driver instead of a rider.
        if (Cart->Driver.Get() && ToStep < 90.0 && S.FloatMarkB <= 0.f && !bRider)
        {
            AZorvAutoTest::LookAt(Me, CartPoint(Cart, FVector(-60, 0, 20)));
            S.FloatMarkB = R.StepTime;
        }
        if (S.FloatMarkB > 0.f && R.AtTime(S.FloatMarkB + 0.6f))
        {
            R.Check(true, "client: looking at the cab");
            Me->HandleInteract();
        }
        if (S.FloatMarkB > 0.f && !bBoarded && bRider && Me->GetAttachParentActor() == Cart)
        {
            R.Check(true, "client: on the step (attached, replicated)");
            // Keeps the X and Y of the place where he boarded and puts the flag in Z. The ride is
            // measured with Flat, which ignores Z.
            S.MarkA = FVector(Me->GetActorLocation().X, Me->GetActorLocation().Y, -1e9);
            S.FloatMarkA = R.StepTime;
            S.MarkB = Cart->GetActorLocation();
        }
        if (bBoarded && R.AtTime(S.FloatMarkA + 2.f))
        {
            R.Shot("client_riding");
        }
        // The host judges the ride when it brakes: the rider stays on until the cart it saw
        // driving has come to rest under the brake, however late either machine runs.
        const bool bRidden = bBoarded && Flat(S.MarkB, Cart->GetActorLocation()) > 250.0;
        // A cart that hasn't set off yet is also slow, so at least 250 cm must lie behind it
        // before a speed under 15 cm/s counts as having come to rest. RestedAt makes this happen
        // once.
        if (bRidden && S.RestedAt <= 0.f && Cart->ReplicatedVelocity.Size() < 15.0)
        {
            S.RestedAt = R.StepTime;
            const double D = Flat(S.MarkA, Me->GetActorLocation());
            R.Check(D > 250.0 && bRider, Str::Printf("client: rode %.1f m on the step", D / 100.0));
            const double Dc = Flat(S.MarkB, Cart->GetActorLocation());
            const double Dm = Flat(Cart->GetActorLocation(), Me->GetActorLocation());
            // The cart's own travel is checked apart from the rider's, and he must be within 200
            // cm of its middle. Together they show that the two moved as one on this screen.
            R.Check(Dc > 250.0 && Dm < 200.0, Str::Printf("client: the cart drove %.1f m on my screen too, me on its step (%.0f cm from its middle)", Dc / 100.0, Dm));
            Me->HandleInteract();
        }
        // Leaves 1.5 s for the hop off to go to the server and back before the replicated rider
        // list, the attachment and the movement mode are judged.
        if (S.RestedAt > 0.f && R.AtTime(S.RestedAt + 1.5f))
        {
            const UCharacterMovementComponent* Move = Me->GetCharacterMovement();
            R.Check(!bRider && !Me->GetAttachParentActor() && Move && Move->MovementMode != MOVE_None, "client: hopped off, walking again");
            R.Finish();
            break;
        }
        if (R.After(120.f))
        {
            R.Check(false, "client: never rode the cart");
            R.Finish();
        }
        break;
    }
    default:
        break;
    }
}
} // namespace

bool AZorvAutoTest::StepHaul(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    // Entry point for the haul scenarios. Each call returns false for a name it doesn't know, so
    // the single-player ones are tried first and the two-machine pair is handled below.
    if (ZorvHaulScenarios::StepSolo(*this, Character, Controller) || ZorvHaulScenarios::StepCart(*this, Character, Controller))
    {
        return true;
    }
    const bool bHost = Str::EqualsIgnoreCase(Scenario, "haulmphost");
    if (!bHost && !Str::EqualsIgnoreCase(Scenario, "haulmpclient"))
    {
        return false;
    }
    FZorvScenarioContext Context = ZorvAutoTestDispatch::MakeContext(*this, Character, Controller);
    if (!Character || !Context.World)
    {
        // The name has matched, so the tick counts as handled even while there is no worker or
        // world yet; the steps below use both without testing them.
        return true;
    }
    if (bHost)
    {
        StepHost(Context);
    }
    else
    {
        StepClient(Context);
    }
    return true;
}
