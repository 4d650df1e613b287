/*
 * Moves a cart along rails as a distance and a signed speed on one rail, and derives the actor's
 * place in the world from those two. On the server each tick settles contacts between carts, asks
 * NextSpeed for the speed, advances the distance across rail joints or into the line's end, then
 * boards a cage, places the body and clears workers. Speed, ShuttleDir and LastShuttleDir are
 * signed along the current Segment, so a change of rail must convert them together with Distance.
 * Rope, cage and push all act by changing this same state, and each has to release the others'
 * hold. Clients run none of this; they ease the actor towards the replicated transform.
 */
#include "Zorvane/Rails/ZorvMineCart.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Rails/ZorvCartCage.h"
#include "Zorvane/Rails/ZorvCartWinch.h"
#include "Zorvane/Rails/ZorvCartYard.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvTrackJunction.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"
#include "Zorvane/Rails/ZorvWorkerClearance.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvMineCart)

ZNET_FUNCTION(AZorvMineCart, MulticastBump, Multicast, Unreliable, (float Impact), Impact)

namespace
{
constexpr float Gravity = 980.f;

int32 SignOf(float X) { return X > 0.f ? 1 : (X < 0.f ? -1 : 0); }

// Null both when no winch is hooked and when the hooked actor is no rope, so callers need just the
// one test.
IZorvCartWinch* RopeOf(const TWeakObjectPtr<AActor>& Winch) { return dynamic_cast<IZorvCartWinch*>(Winch.Get()); }
} // namespace

AZorvMineCart::AZorvMineCart()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    SetReplicateMovement(true);
    NetUpdateFrequency = 30.f;
    PowerDemandKW = 0.6f;
    BoxSizeCm = FVector(150.0, 83.0, 89.0);
    Mesh->SetMobility(EComponentMobility::Movable);
    LoadMesh = CreateDefaultSubobject<UStaticMeshComponent>("Load");
    LoadMesh->SetupAttachment(Mesh.Get());
    LoadMesh->SetCollisionProfileName(FName("NoCollision"));
    LoadMesh->SetVisibility(false, true);
}

// Segment, Distance and Speed are not registered here: clients get the motion through the
// replicated transform and ReplicatedVelocity, so client code must not rely on those three.
void AZorvMineCart::DeclareProperties(TPropertyBuilder<AZorvMineCart>& P)
{
    ZPROP(P, LoadResource).RepNotify(&AZorvMineCart::OnRep_Load);
    ZPROP(P, LoadLitres).RepNotify(&AZorvMineCart::OnRep_Load);
    ZPROP(P, Direction).Replicated();
    ZPROP(P, StatusText).Replicated();
    ZPROP(P, bBrake).Replicated();
    ZPROP(P, bHold).Replicated();
    ZPROP(P, bWorkSwitches).Replicated();
    ZPROP(P, TipSign).RepNotify(&AZorvMineCart::OnRep_Tip);
    ZPROP(P, ReplicatedVelocity).RepNotify(&AZorvMineCart::OnRep_NetVelocity);
}

// --- Track position ---

void AZorvMineCart::FindTrack()
{
    // The actor sits on the running surface, so the probe is lowered by the surface height to
    // compare with the rail's own line.
    const FVector Probe = GetActorLocation() - FVector(0.0, 0.0, double(AZorvRail::SurfaceHeightCm));
    AZorvRail* Best = nullptr;
    // Starting at the snap limit makes the limit part of the search: a rail 120 cm away or farther
    // is not taken, and of two equal gaps the first found stays.
    float BestGap = TrackSnapCm;
    float BestDistance = 0.f;
    for (AZorvRail* Rail : TActorRange<AZorvRail>(GetWorld()))
    {
        // Written as a negated comparison so that a length that is not a number is skipped along
        // with zero.
        if (!(Rail->GetLength() > 0.f))
        {
            continue;
        }
        float Along = 0.f;
        if (const float Gap = Rail->FindClosestDistance(Probe, Along); Gap < BestGap)
        {
            BestGap = Gap;
            Best = Rail;
            BestDistance = Along;
        }
    }
    // Segment is left as it was when nothing is in reach; RefindTrack relies on this by clearing
    // it first.
    if (!Best)
    {
        return;
    }
    SetTrackPosition(Best, BestDistance);
}

void AZorvMineCart::RefindTrack()
{
    if (!HasAuthority())
    {
        return;
    }
    Segment = nullptr;
    FindTrack();
}

// Puts the cart at rest on Rail, with the distance clamped to its length. Null takes it off the
// track and keeps any saved motion for the first rail found later.
void AZorvMineCart::SetTrackPosition(AZorvRail* Rail, float DistanceCm)
{
    Segment = Rail;
    Distance = Rail ? std::clamp(DistanceCm, 0.f, Rail->GetLength()) : 0.f;
    Speed = 0.f;
    ShuttleDir = 0;
    if (!Rail)
    {
        return;
    }
    // A loaded site's cart takes up the speed and the run it was saved with.
    if (bHasSavedMotion)
    {
        // Cleared before use, so the saved motion is applied once and a later snap starts from
        // rest.
        bHasSavedMotion = false;
        const FVector T = Rail->GetDirectionAtDistance(Distance);
        // The saved motion is a world vector, so its projection on the rail restores the sign
        // whichever way the rail runs: a rail along +X with a saved velocity of -200 in X gives
        // Speed -200.
        Speed = float(T | SavedVelocity);
        const double M = T | SavedMotion;
        ShuttleDir = LastShuttleDir = M > 0.5 ? 1 : (M < -0.5 ? -1 : 0);
    }
    // Boarding goes first because it may set Distance to 100, which PlaceOnTrack then uses.
    UpdateCageBoarding();
    PlaceOnTrack();
}

// Server only; tries to find a rail first when the cart has none. Brake and hold are cleared after
// the rope and cage are released, since SetWinch with null puts the brake on.
void AZorvMineCart::ResnapToTrack(int32 Dir)
{
    if (!HasAuthority())
    {
        return;
    }
    if (!Segment.Get())
    {
        FindTrack();
    }
    if (!Segment.Get())
    {
        SetStatus("Not on a track");
        return;
    }
    // The rope and the cage let go of a cart that is sent off.
    if (IZorvCartWinch* Rope = RopeOf(Winch))
    {
        // Unhooked before the rope is told, so anything the rope does in reply already finds the
        // cart free.
        Winch = nullptr;
        Rope->StopWithReason("the cart was pushed off the rope");
    }
    Winch = nullptr;
    DetachFromCage();
    bBrake = false;
    bHold = false;
    const int32 D = Dir < 0 ? -1 : 1;
    LastShuttleDir = D;
    // An unpowered cart gets no run of its own and just rolls on the push.
    ShuttleDir = bPowered ? D : 0;
    WaitTimer = 0.f;
    // A push does not slow a cart already going faster that way: at 400 a push in +1 leaves 400,
    // while at -400 it gives +240 with the default push speed.
    Speed = SignOf(Speed) == D && std::fabs(Speed) > PushSpeedCmPerSec ? float(D) * std::fabs(Speed) : float(D) * PushSpeedCmPerSec;
    PeakSpeed = std::fabs(Speed);
    Direction = D;
    StopReason.clear();
    ForceNetUpdate();
}

// Gives no impulse: an unpowered cart at rest on level track stays where it is.
void AZorvMineCart::Release()
{
    bBrake = false;
    bHold = false;
    PeakSpeed = 0.f;
    ForceNetUpdate();
}

// Hooking on also takes the cart off a cage and frees the brake, because the rope now sets the
// speed. The cart is stopped in both cases.
void AZorvMineCart::SetWinch(AActor* InWinch)
{
    Winch = InWinch;
    Speed = 0.f;
    ShuttleDir = 0;
    if (InWinch)
    {
        DetachFromCage();
        bHold = false;
        bBrake = false;
    }
    else
    {
        // Without the rope nothing else would hold the cart on an incline, so the brake takes
        // over.
        bBrake = true;
    }
    ForceNetUpdate();
}

void AZorvMineCart::DetachFromCage()
{
    if (bOnCage)
    {
        bOnCage = false;
        DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
    }
}

FVector AZorvMineCart::GetVelocity() const
{
    const AZorvRail* Rail = Segment.Get();
    return Rail ? Rail->GetDirectionAtDistance(Distance) * double(Speed) : FVector::ZeroVector;
}

bool AZorvMineCart::IsSlapstickMoving() const { return Segment.Get() && std::fabs(Speed) > 1.f; }

AActor* AZorvMineCart::GetSlapstickInstigator() const
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    // LastPushTime starts at -100, so a cart nobody has pushed names no one even at world time 0,
    // when the difference is already 100 s.
    return Now - LastPushTime < UZorvSlapstickSubsystem::PusherBlameSeconds ? static_cast<AActor*>(LastPusher.Get()) : nullptr;
}

FString AZorvMineCart::GetSlapstickName() const { return bPowered ? FString("powered cart") : FString("mine cart"); }

// Looks one rail past the joint, so an axle that has crossed already follows the next rail while
// the cart's centre is still on this one.
FVector AZorvMineCart::GetAxlePoint(float X) const
{
    const AZorvRail* Rail = Segment.Get();
    if (!Rail)
    {
        return GetActorLocation();
    }
    const float L = Rail->GetLength();
    if (X >= 0.f && X <= L)
    {
        return Rail->GetTrackSurfaceAtDistance(X);
    }
    const bool bPastEnd = X > L;
    const float Over = bPastEnd ? X - L : -X;
    FZorvLineLink Link;
    if (Rail->GetNextLink(bPastEnd, Link))
    {
        if (const AZorvRail* Next = Cast<AZorvRail>(Link.Segment.Get()))
        {
            // Measured from the end that touches: 20 cm over into a 300 cm rail gives 20 when
            // joined at its start and 280 when joined at its end. The overshoot is capped at that
            // rail's length.
            const float Into = std::min(Over, Next->GetLength());
            return Next->GetTrackSurfaceAtDistance(Link.bAtEnd ? Next->GetLength() - Into : Into);
        }
    }
    // With no rail beyond, the track is continued straight along its end direction, so a cart at
    // the very end keeps its tilt.
    const FVector Along = bPastEnd ? Rail->GetDirectionAtDistance(L) : -Rail->GetDirectionAtDistance(0.f);
    return Rail->GetTrackSurfaceAtDistance(bPastEnd ? L : 0.f) + Along * double(Over);
}

// Sets the body on the midpoint of the chord between the two axle points, which makes it cut
// across curves and tilt gradually over a change of grade. Roll is held at zero.
void AZorvMineCart::PlaceOnTrack()
{
    const AZorvRail* Rail = Segment.Get();
    if (!Rail)
    {
        return;
    }
    const FVector A = GetAxlePoint(Distance - HalfWheelbaseCm);
    const FVector B = GetAxlePoint(Distance + HalfWheelbaseCm);
    const FVector Chord = B - A;
    // Axle points less than 1 cm apart give no usable heading, so the rail's own direction stands
    // in.
    const FRotator Facing = Chord.Size() < 1.0 ? Rail->GetDirectionAtDistance(Distance).Rotation() : Chord.Rotation();
    SetActorLocationAndRotation((A + B) * 0.5, FRotator(Facing.Pitch, Facing.Yaw, 0.0));
}

// Holds bOnCage in step with the rail: off a lift stub, or once its lift is gone, the cart is
// detached. A cart on a stub boards when it has come within 101 cm of the stub's start.
void AZorvMineCart::UpdateCageBoarding()
{
    const AZorvLiftRail* Stub = Cast<AZorvLiftRail>(Segment.Get());
    if (!Stub || !Stub->Lift.Get())
    {
        DetachFromCage();
        return;
    }
    // A cart moving towards the stub's end is leaving, so the speed test keeps a cart sent off
    // that way from being boarded again at once.
    if (bOnCage || Speed > 0.5f || Distance > 101.f)
    {
        return;
    }
    const float Came = std::fabs(Speed);
    // Set before the rope and the cage are called, so both see a cart that has already boarded.
    bOnCage = true;
    ShuttleDir = 0;
    Distance = 100.f;
    Speed = 0.f;
    bBrake = true;
    StopReason.clear();
    if (IZorvCartWinch* Rope = RopeOf(Winch))
    {
        Rope->OnCartArrived(this, false);
    }
    AttachToActor(Stub->Lift.Get(), FAttachmentTransformRules::KeepWorldTransform);
    if (Came > 80.f)
    {
        MulticastBump(Came * 0.5f);
    }
    if (IZorvCartCage* Cage = dynamic_cast<IZorvCartCage*>(Stub->Lift.Get()))
    {
        Cage->BoardCart(this);
    }
    ForceNetUpdate();
}

// Leaves a dead end whatever the last run was; elsewhere it reverses the last run, and a cart that
// has not run yet goes towards the rail's end.
int32 AZorvMineCart::ChooseShuttleDirection() const
{
    const AZorvRail* Rail = Segment.Get();
    if (!Rail)
    {
        return 0;
    }
    const float L = Rail->GetLength();
    if (Distance >= L - 1.f && !Rail->GetNeighbourRail(true))
    {
        return -1;
    }
    if (Distance <= 1.f && !Rail->GetNeighbourRail(false))
    {
        return 1;
    }
    return LastShuttleDir != 0 ? -LastShuttleDir : 1;
}

// --- Motion ---

float AZorvMineCart::NextSpeed(float Dt)
{
    const AZorvRail* Rail = Segment.Get();
    // The rail direction is a unit vector, so Z is the sine of the grade and C its cosine. A rail
    // climbing towards its end at Z 0.1 gives G = -98 cm/s², a pull back towards its start.
    const float Z = float(Rail->GetDirectionAtDistance(Distance).Z);
    const float C = std::sqrt(std::max(0.f, 1.f - Z * Z));
    const float Fill = std::clamp(LoadLitres / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    const float G = -Gravity * Z;

    // The incline winch's rope sets the speed while it holds the cart; a rope that holds
    // another cart, or none, lets go and the brake goes on.
    if (Winch.Get())
    {
        IZorvCartWinch* Rope = RopeOf(Winch);
        if (Rope && Rope->IsHauling(this))
        {
            // The factor turns the rope's line speed into a speed along this rail, whichever way
            // the rail was laid; 0 means the rail is not on the rope's line, so the cart is let go
            // and stopped.
            if (const int32 E = Rope->GetSegmentDirection(Rail); E != 0)
            {
                return Rope->GetLineSpeed() * float(E);
            }
            Winch = nullptr;
            bBrake = true;
            Rope->StopWithReason("the cart left its line");
            return 0.f;
        }
        Winch = nullptr;
        bBrake = true;
    }
    // Tested after the rope and before the powered run, so the waiting time does not count while
    // the cart rides the cage.
    if (bOnCage)
    {
        return 0.f;
    }
    if (!bPowered || bHold)
    {
        // Rolling resistance 1.2 % of g empty, 0.8 % full; the brake 60 %.
        const float F = (bBrake ? 588.f : 11.76f - 3.92f * Fill) * C;
        float V = 0.f;
        if (std::fabs(Speed) >= 1.f)
        {
            const float S = float(SignOf(Speed));
            V = Speed + (G - (0.0001f * Speed * Speed + F) * S) * Dt;
            // When resistance is at least as strong as gravity, a change of sign is friction
            // overshooting the stop: braking from 2 cm/s on the level for 0.033 s would give about
            // -17, so it becomes 0. On a steeper grade the change is a true roll back and is kept.
            if (SignOf(V) != SignOf(Speed) && std::fabs(G) <= F)
            {
                V = 0.f;
            }
        }
        else
        {
            // Static friction holds up to 3.5 % of g; the brake up to its own grip.
            const float Hold = bBrake ? F : 34.3f * C;
            V = std::fabs(G) <= Hold ? 0.f : (G - float(SignOf(G)) * F) * Dt;
            Speed = V;
        }
        return std::clamp(V, -MaxSpeedCmPerSec, MaxSpeedCmPerSec);
    }
    // A powered cart that is not on hold drives against the grade itself, so a brake left on by
    // parking or by the rope is taken off here.
    bBrake = false;
    if (ShuttleDir == 0 && std::fabs(Speed) < 1.f)
    {
        WaitTimer += Dt;
        if (WaitTimer >= 4.f)
        {
            ShuttleDir = ChooseShuttleDirection();
            WaitTimer = 0.f;
            StopReason.clear();
        }
    }
    float Goal = 0.f;
    if (ShuttleDir != 0)
    {
        // Only climbing costs speed. At a grade of 0.2 a full cart gets 1 - 0.2 * 1.6 = 0.68,
        // about 150 of 220 cm/s, and an empty one 0.88. The floor of 0.25 keeps it moving on the
        // steepest track.
        const float K = std::clamp(1.f - std::max(float(ShuttleDir) * Z, 0.f) * (Fill + 0.6f), 0.25f, 1.f);
        Goal = K * float(ShuttleDir) * SpeedCmPerSec;
    }
    const float Gap = Goal - Speed;
    if (Gap * Gap < 1e-8f)
    {
        return Goal;
    }
    // Speed changes by at most 300 cm/s², so reaching 220 from rest takes about 0.7 s.
    const float Step = 300.f * Dt;
    return Speed + std::clamp(Gap, -Step, Step);
}

void AZorvMineCart::MoveAlongTrack(float Dt)
{
    if (!Segment.Get())
    {
        return;
    }
    const float V = NextSpeed(Dt);
    Speed = V;
    Distance += V * Dt;
    // Each pass crosses one joint, so a fast cart may cross several short rails in a step. The cap
    // bounds the work; a distance still outside the rail is taken up next tick.
    for (int32 HandOver = 0; HandOver < MaxHandOversPerTick; ++HandOver)
    {
        AZorvRail* Rail = Segment.Get();
        if (!Rail)
        {
            return;
        }
        const float L = Rail->GetLength();
        if (Distance >= 0.f && Distance <= L)
        {
            return;
        }
        const bool bAtEnd = Distance > L;
        // The throw comes before GetNextLink, so the way onward is read after the switch has been
        // thrown. It applies just when the cart arrives from the trunk; on a rope, on hold or
        // unpowered, the cart takes the switch as it lies.
        if (bPowered && !bHold && bWorkSwitches && !Winch.Get())
        {
            if (AZorvTrackSwitch* Switch = ZorvRails::FindSwitchAtEnd(Rail, bAtEnd))
            {
                FZorvTrackJunction Junction;
                if (Switch->FindRail(Junction) && Junction.Trunk.Segment.Get() == Rail && Junction.Trunk.bAtEnd == bAtEnd)
                {
                    Switch->Throw(nullptr);
                }
            }
        }
        FZorvLineLink Link;
        AZorvRail* Next = Rail->GetNextLink(bAtEnd, Link) ? Cast<AZorvRail>(Link.Segment.Get()) : nullptr;
        if (!Next)
        {
            ReachLineEnd(bAtEnd);
            return;
        }
        // Example: at 512 on a 500 cm rail, moving at +200 into the end of a 300 cm rail, Over is
        // 12, NewSign -1, the new speed -200 and the new distance 288.
        const float Over = bAtEnd ? Distance - L : -Distance;
        const int32 NewSign = Link.bAtEnd ? -1 : 1;
        const int32 OldSign = bAtEnd ? 1 : -1;
        if (ShuttleDir != 0)
        {
            // Keeps the run's sense relative to the crossing: a run that led over this joint still
            // leads away from it on the next rail, and an opposite one still leads back.
            ShuttleDir = (ShuttleDir == OldSign ? 1 : -1) * NewSign;
        }
        if (LastShuttleDir != 0)
        {
            LastShuttleDir = (LastShuttleDir == OldSign ? 1 : -1) * NewSign;
        }
        Speed = std::fabs(Speed) * float(NewSign);
        Segment = Next;
        Distance = Link.bAtEnd ? Next->GetLength() - Over : Over;
    }
}

// Puts the cart exactly on the end, then chooses by who drives it: the rope, free rolling or its
// own power. Segment must be valid.
void AZorvMineCart::ReachLineEnd(bool bAtEnd)
{
    AZorvRail* Rail = Segment.Get();
    const float Hit = std::fabs(Speed);
    const int32 EndSign = bAtEnd ? 1 : -1;
    Distance = bAtEnd ? Rail->GetLength() : 0.f;
    if (IZorvCartWinch* Rope = RopeOf(Winch))
    {
        Speed = 0.f;
        // The flag tells whether this is the end a positive line speed leads to.
        Rope->OnCartArrived(this, Rope->GetSegmentDirection(Rail) == EndSign);
        UnloadAtEnd(EndSign);
        return;
    }
    if (!bPowered || bHold)
    {
        // Above 120 the cart bounces, so 240 comes back as -72; from there down to just above 30
        // it stops and still unloads. Slower contact just stops it, so a cart resting against the
        // end does not pour again each tick.
        if (Hit > 120.f)
        {
            ++BumpCount;
            Speed = -0.3f * Speed;
            MulticastBump(Hit);
            UnloadAtEnd(EndSign);
        }
        else if (Hit > 30.f)
        {
            Speed = 0.f;
            UnloadAtEnd(EndSign);
        }
        else
        {
            Speed = 0.f;
        }
        return;
    }
    Speed = 0.f;
    // A cart nudged against the end while waiting keeps its timer and does not unload; the rest
    // handles the finish of a run and starts the wait.
    if (ShuttleDir == 0)
    {
        return;
    }
    LastShuttleDir = ShuttleDir;
    ShuttleDir = 0;
    WaitTimer = 0.f;
    UnloadAtEnd(EndSign);
}

// Handles each pair once and changes just Distance and Speed. A distance pushed past a rail's end
// is sorted out by that cart's next MoveAlongTrack.
void AZorvMineCart::ResolveCartCollisions(UWorld* World)
{
    TArray<AZorvMineCart*> Carts;
    for (AZorvMineCart* Cart : TActorRange<AZorvMineCart>(World))
    {
        if (Cart->Segment.Get())
        {
            Carts.push_back(Cart);
        }
    }
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    for (size_t I = 0; I < Carts.size(); ++I)
    {
        for (size_t J = I + 1; J < Carts.size(); ++J)
        {
            AZorvMineCart* A = Carts[I];
            AZorvMineCart* B = Carts[J];
            const FVector Between = B->GetActorLocation() - A->GetActorLocation();
            const double Gap = Between.Size();
            // Centres closer than 1 cm give no direction to push along, so such a pair is passed
            // over.
            if (Gap < 1.0 || Gap >= double(CartLengthCm))
            {
                continue;
            }
            AZorvRail* RailA = A->Segment.Get();
            AZorvRail* RailB = B->Segment.Get();
            // Being near is not enough: the rails must be the same or touch at an end, otherwise
            // carts on separate tracks passing close by would collide.
            bool bLinked = RailA == RailB;
            for (int32 End = 0; End < 2 && !bLinked; ++End)
            {
                TArray<FZorvLineLink> Links;
                RailA->GetLinksAtEnd(End == 1, Links);
                bLinked = std::any_of(Links.begin(), Links.end(), [RailB](const FZorvLineLink& L) { return L.Segment.Get() == RailB; });
            }
            if (!bLinked)
            {
                continue;
            }
            const FVector N = Between / Gap;
            const float DotA = float(N | RailA->GetDirectionAtDistance(A->Distance));
            const float DotB = float(N | RailB->GetDirectionAtDistance(B->Distance));
            // The line between the carts must lie within about 66 degrees of both rails; this
            // leaves out carts side by side on diverging tracks and keeps the divisions by the
            // dots below bounded.
            if (std::fabs(DotA) < 0.4f || std::fabs(DotB) < 0.4f)
            {
                continue;
            }
            // Carts held by a rope or a cage do not give way.
            const auto InverseMass = [](const AZorvMineCart* Cart) {
                return Cart->Winch.Get() || Cart->bOnCage ? 0.f : 1.f / (250.f + 1.6f * Cart->LoadLitres);
            };
            // An inverse mass of 0 makes a held cart immovable, so the other one takes the whole
            // push and speed change. Two held carts are skipped, which also avoids dividing by
            // zero.
            const float InvA = InverseMass(A);
            const float InvB = InverseMass(B);
            if (InvA == 0.f && InvB == 0.f)
            {
                continue;
            }
            const float W = 1.f / (InvA + InvB);
            const float Push = CartLengthCm - float(Gap);
            // The overlap is shared by inverse mass: two empty carts with a gap of 145 have a push
            // of 10 and move 5 cm each. The dot's sign turns "apart" into each rail's own
            // direction.
            A->Distance -= W * InvA * Push * float(SignOf(DotA));
            B->Distance += (1.f - W * InvA) * Push * float(SignOf(DotB));
            // Positive when the carts approach along the line between them; carts already
            // separating are pushed apart but keep their speeds.
            const float Closing = A->Speed * DotA - B->Speed * DotB;
            if (Closing <= 0.f)
            {
                continue;
            }
            // Restitution 0.2.
            const float Impulse = 1.2f * Closing * W;
            // Two empty carts on a straight rail, A at 200 hitting B at rest: W is 125, the
            // impulse 30000, and the speeds become 80 and 120.
            A->Speed = std::clamp(A->Speed - Impulse * InvA / DotA, -A->MaxSpeedCmPerSec, A->MaxSpeedCmPerSec);
            B->Speed = std::clamp(B->Speed + Impulse * InvB / DotB, -B->MaxSpeedCmPerSec, B->MaxSpeedCmPerSec);
            if (Closing > 30.f)
            {
                ++A->CartHitCount;
                ++B->CartHitCount;
            }
            A->StopReason.clear();
            B->StopReason.clear();
            if (Closing > 40.f && Now - A->LastCartBumpTime > 0.5)
            {
                A->LastCartBumpTime = Now;
                A->MulticastBump(Closing);
            }
        }
    }
}

bool AZorvMineCart::GiveWayToWorkers(const FVector& From)
{
    const FVector Step = GetActorLocation() - From;
    // Under 0.01 cm counts as no movement, so a parked cart does not shove workers.
    if (Step.SizeSquared() < 1e-4)
    {
        return true;
    }
    // The cart's own collision box, a little longer ahead: its body must never reach a worker
    // the clearance has not dealt with, or his footing would be bulldozed along the track.
    const UBoxComponent* Box = Body.Get();
    const FQuat Facing = Box ? Box->GetComponentQuat() : GetActorQuat();
    const FVector Half = (Box ? Box->GetScaledBoxExtent() : BoxSizeCm * 0.5) + FVector(ZorvWorkerClearance::LeadCm, 0.0, 0.0);
    // Without a box the centre is raised by half the height, as the actor's own origin is at the
    // track surface.
    const FVector Centre = Box ? Box->GetComponentLocation() : GetActorLocation() + Facing.RotateVector(FVector(0.0, 0.0, 0.5 * BoxSizeCm.Z));
    return ZorvWorkerClearance::ClearWay(GetWorld(), Centre, Facing, Half, Step, this);
}

void AZorvMineCart::EndPlay(EEndPlayReason Reason)
{
    if (HasAuthority())
    {
        if (IZorvCartWinch* Rope = RopeOf(Winch))
        {
            // Unhooked first, so the rope's reply does not find a cart that still counts as
            // hooked.
            Winch = nullptr;
            Rope->StopWithReason("the cart is gone");
        }
    }
    AZorvPoweredPlaceable::EndPlay(Reason);
}

// --- Tick ---

void AZorvMineCart::Tick(float DeltaSeconds)
{
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    if (HasAuthority())
    {
        TickOnServer(DeltaSeconds);
    }
    else
    {
        TickOnClient(DeltaSeconds);
    }
    UpdateRollSound();
}

void AZorvMineCart::TickOnServer(float Dt)
{
    // The time runs down just while the tub is tipped. OnRep_Tip is called by hand because the
    // server has to refresh its own look too.
    if (TipSign != 0 && (TipSeconds -= Dt) <= 0.f)
    {
        TipSign = 0;
        OnRep_Tip();
        ForceNetUpdate();
    }
    // Covers a cart put down off the track and one whose rail was removed. It searches about once
    // a second rather than each tick, since the search goes through all rails.
    if (!Segment.Get())
    {
        DetachFromCage();
        Speed = 0.f;
        Direction = 0;
        Velocity = FVector::ZeroVector;
        ResnapTimer -= Dt;
        if (ResnapTimer <= 0.f)
        {
            ResnapTimer = 1.f;
            FindTrack();
        }
        return;
    }
    // The pass covers all carts in the world, so the cart whose claim succeeds runs it for the
    // others. It comes before the move, which then carries shifted distances over joints.
    if (UZorvCartYard* Yard = UZorvCartYard::Get(GetWorld()); Yard && Yard->ClaimCollisionPass())
    {
        ResolveCartCollisions(GetWorld());
    }
    const FVector Before = GetActorLocation();
    const TWeakObjectPtr<AZorvRail> RailBefore = Segment;
    const float DistanceBefore = Distance;
    MoveAlongTrack(Dt);
    if (Segment.Get())
    {
        UpdateCageBoarding();
        PlaceOnTrack();
    }
    if (!bOnCage && Segment.Get() && !GiveWayToWorkers(Before))
    {
        // A worker who cannot step aside holds the cart where it was.
        Segment = RailBefore.Get() ? RailBefore : Segment;
        // Rail and distance go back together, because a distance has meaning only on its own rail.
        // If the old rail is gone, both keep their new values.
        Distance = RailBefore.Get() ? DistanceBefore : Distance;
        Speed = 0.f;
        StopReason = "A worker is in the way";
        PlaceOnTrack();
    }
    // Taken from the distance really covered, after any put-back, so clients do not predict a
    // blocked cart forwards.
    Velocity = Dt > 0.f ? (GetActorLocation() - Before) / double(Dt) : FVector::ZeroVector;
    ReplicatedVelocity = Velocity;
    PeakSpeed = std::max(PeakSpeed, std::fabs(Speed));
    const int32 NewDirection = Speed > 1.f ? 1 : (Speed < -1.f ? -1 : 0);
    if (NewDirection != Direction)
    {
        Direction = NewDirection;
    }
    if (std::fabs(Speed) > 30.f)
    {
        StopReason.clear();
    }
    WarnRunaway();
    UpdateStatus();
}

void AZorvMineCart::TickOnClient(float Dt)
{
    if (GetAttachParentActor())
    {
        // The cage carries an attached cart. Dropping the target makes the first transform after
        // the ride count as a first one, instead of easing from an outdated place.
        bHasNetTarget = false;
        return;
    }
    if (!bHasNetTarget)
    {
        return;
    }
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    // Prediction stops after 0.25 s without news: at 200 cm/s the target runs at most 50 cm ahead,
    // so a late update cannot send the cart far off.
    const FVector Predicted = NetTargetLocation + NetVelocity * std::min(Now - NetReceiveTime, 0.25);
    const FRotator Turned = FMath::RInterpTo(GetActorRotation(), NetTargetRotation, Dt, 12.f);
    const FVector Moved = FMath::VInterpTo(GetActorLocation(), Predicted, Dt, 14.f);
    SetActorLocationAndRotation(Moved, Turned);
}

void AZorvMineCart::PostNetReceiveTransform(const FTransform& Replicated)
{
    NetTargetLocation = Replicated.GetLocation();
    NetTargetRotation = Replicated.Rotator();
    const UWorld* World = GetWorld();
    NetReceiveTime = World ? World->GetTimeSeconds() : 0.0;
    // Returning without the base call leaves the actor in place, and TickOnClient eases it to the
    // new target.
    if (bHasNetTarget && FVector::Dist(GetActorLocation(), NetTargetLocation) <= 400.0)
    {
        return;
    }
    bHasNetTarget = true;
    AZorvPoweredPlaceable::PostNetReceiveTransform(Replicated);
}

void AZorvMineCart::PostNetReceiveVelocity(const FVector& NewVelocity) { NetVelocity = NewVelocity; }

void AZorvMineCart::OnRep_NetVelocity() { PostNetReceiveVelocity(ReplicatedVelocity); }
