/*
 * Keeps the one lit stick a worker can hold and turns his clicks into charges in the world. The
 * state is a tool, a fuse end in server time and whoever lit it. Lighting or grabbing fills these
 * three fields; placing, throwing, dropping or burning out clears them through ClearHeld. The end
 * time travels with the stick from hand to charge and back, so changing hands neither stops nor
 * restarts the fuse. The server makes these changes and OnRep_Held rebuilds the held look, while
 * the sparks and HUD text just read the state.
 */
#include "Zorvane/Blasting/ZorvBlasterComponent.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlastHands.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Blasting/ZorvFiringBox.h"
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvBlasterComponent)

namespace
{
bool IsFinite(const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }
// Within a ten-thousandth per axis counts as zero, so rounding noise does not pass for a real
// velocity.
bool IsZero(const FVector& V) { return std::abs(V.X) <= 0.0001 && std::abs(V.Y) <= 0.0001 && std::abs(V.Z) <= 0.0001; }
// A client's view start is taken only this close to the host's own camera.
constexpr double ViewStartToleranceCm = 150.0;

// Rounds to one decimal for messages: 2.34 gives floor(23.9) / 10 = 2.3, and 2.96 gives
// floor(30.1) / 10 = 3.0.
double Tenth(double Value) { return std::floor(Value * 10.0 + 0.5) / 10.0; }

/// A rotation whose X axis is X and whose Z axis leans towards UpHint.
FRotator AxesRotation(const FVector& X, const FVector& UpHint)
{
    // Y comes first, square to both the hint and X. Crossing X with Y then gives a Z square to
    // both, so the hint only steers Z and X is kept exactly.
    const FVector Y = FVector::CrossProduct(UpHint, X).GetSafeNormal();
    const FVector Z = FVector::CrossProduct(X, Y);
    return FQuat::MakeFromBasis(X, Y, Z).Rotator();
}

/// Tells the crew within shouting distance of Owner (not Owner) Format with two crew names.
void ShoutToCrew(const AActor* Owner, const char* Format, const AActor* A, const AActor* B = nullptr)
{
    const FString Line = Str::Printf(Format, ZorvBlast::CrewName(A).c_str(), ZorvBlast::CrewName(B).c_str());
    ZorvBlast::MessageCrewNear(Owner->GetWorld(), Owner->GetActorLocation(), UZorvBlasterComponent::ShoutReachCm, Line, Owner);
}
} // namespace

UZorvBlasterComponent::UZorvBlasterComponent()
{
    SetIsReplicatedByDefault(true);
    // The tick is what burns the held fuse down; without it a stick kept in the hand would not go
    // off.
    PrimaryComponentTick.bCanEverTick = true;
}

void UZorvBlasterComponent::DeclareProperties(TPropertyBuilder<UZorvBlasterComponent>& P)
{
    ZPROP(P, HeldTool).RepNotify(&UZorvBlasterComponent::OnRep_Held);
    ZPROP(P, HeldFuseEndsAt).RepNotify(&UZorvBlasterComponent::OnRep_Held);
    // Sent without a notify: the notify serves the held look, and the tool and the fuse end
    // already trigger it.
    ZPROP(P, HeldLitBy).Replicated();
}

// Can be called again whenever the held look changes: the sparks are made on first need, then only
// moved and switched. With no lit stick, or with either parent missing, both are put out but kept
// for the next stick.
void UZorvBlasterComponent::ShowHeldSparks(USceneComponent* FirstPerson, USceneComponent* ThirdPerson, const UStaticMesh* Mesh)
{
    AActor* Owner = GetOwner();
    const bool bShow = HeldTool.Get() && Owner && FirstPerson && ThirdPerson;
    bHeldShown = bShow;
    if (!bShow)
    {
        for (UZorvFuseSparkComponent* Spark : {SparkFirstPerson.Get(), SparkThirdPerson.Get()})
        {
            if (Spark)
            {
                Spark->SetLit(false);
            }
        }
        return;
    }
    // The holder sees a small spark without light or hiss; everybody else the full fuse.
    auto Ensure = [&](TObjectPtr<UZorvFuseSparkComponent>& Spark, const char* Name, USceneComponent* Parent, uint8 ViewMode, bool bFull,
                      float Scale)
    {
        if (!Spark)
        {
            // The settings below are given once, before registration. Later calls reuse the same
            // spark, so a different Parent or Scale passed then has no effect on it.
            Spark = NewObject<UZorvFuseSparkComponent>(Owner, FName(Name));
            Spark->ViewMode = ViewMode;
            Spark->bWithLight = bFull;
            Spark->bWithHiss = bFull;
            Spark->Scale = Scale;
            Spark->SetupAttachment(Parent);
            Spark->RegisterComponent();
        }
        // Set on every call, not just at creation, because the tip of the fuse depends on the mesh
        // now held.
        Spark->SetRelativeLocation(ZorvBlast::GetFuseOffset(Mesh));
        Spark->SetLit(true);
    };
    Ensure(SparkFirstPerson, "FuseSparkFP", FirstPerson, 1, false, 0.6f);
    Ensure(SparkThirdPerson, "FuseSparkTP", ThirdPerson, 2, true, 1.f);
}

IZorvBlastHands* UZorvBlasterComponent::Hands() const { return IZorvBlastHands::Of(GetOwner()); }

IZorvWorker* UZorvBlasterComponent::Worker() const { return dynamic_cast<IZorvWorker*>(GetOwner()); }

// Where a stick leaves the hand or goes off in it: 40 cm along the aim from the eye, 18 cm to the
// right and 24 cm down. An owner without hands gives his own location, and no owner at all gives
// the origin.
FVector UZorvBlasterComponent::GetHandLocation() const
{
    const IZorvBlastHands* H = Hands();
    const AActor* Owner = GetOwner();
    if (!H || !Owner)
    {
        return Owner ? Owner->GetActorLocation() : FVector::ZeroVector;
    }
    return H->GetHandsEye() + H->GetHandsAim() * 40.0 + Owner->GetActorRightVector() * 18.0 - FVector(0, 0, 24);
}

// Rate limit shared by lighting and placing, on the server's clock. A refused call leaves
// NextUseAt alone, so hammering the button does not lengthen the wait; an accepted one spends the
// interval even if the action then fails.
bool UZorvBlasterComponent::TryUse()
{
    const double Now = ZorvBlast::ServerSeconds(GetWorld());
    if (Now < NextUseAt)
    {
        return false;
    }
    NextUseAt = Now + UseIntervalSeconds;
    return true;
}

void UZorvBlasterComponent::TakeOneCharge(const UZorvToolDef* Tool)
{
    IZorvWorker* W = Worker();
    UZorvInventoryComponent* Hotbar = W ? W->GetHotbar() : nullptr;
    FZorvItemInstance* Item = Hotbar ? Hotbar->GetActiveItemPtr() : nullptr;
    // The active slot must still hold this very tool, or a charge would be taken from some other
    // item.
    if (!Item || Item->Tool.Get() != Tool)
    {
        return;
    }
    // Durability counts the charges left in the stack: 3 becomes 2, while 1 becomes 0 and the
    // whole slot is blanked.
    if (--Item->Durability < 1)
    {
        *Item = FZorvItemInstance();
    }
    Hotbar->MarkChanged();
}

// Moves one stick from the hotbar into the held state and starts its fuse. Refused, with nothing
// spent, off the server, while knocked down, with a lit stick already in hand, or when the active
// item is not dynamite.
bool UZorvBlasterComponent::LightHeld()
{
    IZorvBlastHands* H = Hands();
    IZorvWorker* W = Worker();
    UZorvInventoryComponent* Hotbar = W ? W->GetHotbar() : nullptr;
    const FZorvItemInstance* Item = Hotbar ? Hotbar->GetActiveItemPtr() : nullptr;
    const UZorvToolDef* Tool = Item ? Item->Tool.Get() : nullptr;
    if (!GetOwner() || !GetOwner()->HasAuthority() || !H || HasLitCharge() || H->AreHandsDown() ||
        ZorvBlast::ChargeKindOfTool(Tool) != EZorvChargeKind::Dynamite)
    {
        return false;
    }
    // Tool was read out of the slot beforehand, since this call may blank the slot when the last
    // stick goes.
    TakeOneCharge(Tool);
    HeldTool = const_cast<UZorvToolDef*>(Tool);
    HeldLitBy = GetOwner();
    // Stored as a moment on the server's clock, not as a countdown, so nothing has to be updated
    // while it burns. A tool with a fuse under 1 s still gets 1 s.
    HeldFuseEndsAt = ZorvBlast::ServerSeconds(GetWorld()) + std::max(double(Tool->FuseSeconds), 1.0);
    // Called by hand because the value is set here directly rather than received; ClearHeld and
    // GrabLit do the same.
    OnRep_Held();
    GetOwner()->ForceNetUpdate();
    ShoutToCrew(GetOwner(), "%s: FIRE IN THE HOLE!", GetOwner());
    W->ClientMessage(FText::Format(NSLOCTEXT("ZorvBlaster", "Lit", "Lit. {0} s.  [Q] throw   [LMB] place   [G] drop.  Or keep holding it, to find out."),
                                   int32(std::floor(Tool->FuseSeconds + 0.5f))));
    return true;
}

// Returns true when the click belonged to blasting, even if the rate limit or a failed placement
// meant nothing happened. False leaves it to whatever else the held item does. A lit stick comes
// before the hotbar, so with one in hand the click tries to place that stick.
bool UZorvBlasterComponent::UsePrimary(const FVector& ViewStart, const FVector& ViewDir)
{
    IZorvWorker* W = Worker();
    if (!W || !Hands())
    {
        return false;
    }
    FText Why;
    if (HasLitCharge())
    {
        // TryUse stands first so that a click inside the interval neither traces nor sends a
        // message.
        if (TryUse() && !PlaceCharge(HeldTool.Get(), ViewStart, ViewDir, true, Why))
        {
            W->ClientMessage(FText::Format(NSLOCTEXT("ZorvBlaster", "CantPlaceLit", "{0} Or throw it [Q]. Soon."), Why));
        }
        return true;
    }
    const UZorvInventoryComponent* Hotbar = W->GetHotbar();
    const UZorvToolDef* Tool = Hotbar ? Hotbar->GetActiveItem().Tool.Get() : nullptr;
    switch (ZorvBlast::ChargeKindOfTool(Tool))
    {
    case EZorvChargeKind::Dynamite:
        if (TryUse())
        {
            LightHeld();
        }
        return true;
    case EZorvChargeKind::Shaped:
    case EZorvChargeKind::Round:
        PlaceUnlitFromHand(Tool, ViewStart, ViewDir);
        return true;
    default:
        return false;
    }
}

// Dynamite is lit by the primary use, so this is the way to set a stick unlit for a blasting box.
// Shaped charges and rounds are placed by the primary use and are not taken here.
bool UZorvBlasterComponent::UseSecondary(const FVector& ViewStart, const FVector& ViewDir)
{
    IZorvWorker* W = Worker();
    if (!W || !Hands())
    {
        return false;
    }
    if (HasLitCharge())
    {
        // The click is swallowed, so no second stick is placed while one burns in the hand.
        return true;
    }
    const UZorvInventoryComponent* Hotbar = W->GetHotbar();
    const UZorvToolDef* Tool = Hotbar ? Hotbar->GetActiveItem().Tool.Get() : nullptr;
    if (ZorvBlast::ChargeKindOfTool(Tool) != EZorvChargeKind::Dynamite)
    {
        return false;
    }
    PlaceUnlitFromHand(Tool, ViewStart, ViewDir);
    return true;
}

void UZorvBlasterComponent::PlaceUnlitFromHand(const UZorvToolDef* Tool, const FVector& ViewStart, const FVector& ViewDir)
{
    if (!TryUse())
    {
        return;
    }
    FText Why;
    // The charge is paid for only once it stands in the world; a failed placement costs just the
    // use interval. A failure without a reason stays silent.
    if (PlaceCharge(Tool, ViewStart, ViewDir, false, Why))
    {
        TakeOneCharge(Tool);
    }
    else if (IZorvWorker* W = Worker(); W && !Why.IsEmpty())
    {
        W->ClientMessage(Why);
    }
}

// Traces from the view, fits the charge to the surface by its kind, spawns it, then either hands
// over the burning fuse or reports the wiring. Returns null on failure, with OutReason set when
// the player's aim or chosen surface was at fault. It takes nothing from the hotbar; that is the
// caller's part.
AZorvExplosive* UZorvBlasterComponent::PlaceCharge(const UZorvToolDef* Tool, const FVector& InViewStart, const FVector& InViewDir, bool bLit,
                                                   FText& OutReason)
{
    OutReason = FText();
    IZorvBlastHands* H = Hands();
    IZorvWorker* W = Worker();
    UWorld* World = GetWorld();
    AActor* Owner = GetOwner();
    if (!H || !W || !World || !Tool || !Owner->HasAuthority())
    {
        return nullptr;
    }
    // The host aims from its own camera when the client's start is not a finite point beside it,
    // and along its own aim when the client's direction is no direction.
    const FVector Eye = H->GetHandsEye();
    // A start 100 cm from the host's camera is used as sent; one 200 cm away is replaced by the
    // camera itself, so a client cannot place charges from somewhere he is not.
    const FVector Start = IsFinite(InViewStart) && FVector::Dist(InViewStart, Eye) <= ViewStartToleranceCm ? InViewStart : Eye;
    // The length of the client's vector is dropped, so it cannot stretch the reach of the trace. A
    // near-zero vector has no direction to normalise and gives way to the host's aim.
    const FVector Dir = IsFinite(InViewDir) && InViewDir.SizeSquared() > 1e-8 ? InViewDir.GetSafeNormal() : H->GetHandsAim();
    FHitResult Hit;
    const FCollisionQueryParams Params = ZorvBlast::QueryIgnoringWorkers(World, FName("ZorvPlaceCharge"), Owner);
    if (!World->LineTraceSingleByChannel(Hit, Start, Start + Dir * PlaceReachCm, ECC_WorldStatic, Params))
    {
        OutReason = NSLOCTEXT("ZorvBlaster", "PlaceFar", "Aim at the ground or a wall within 3 m.");
        return nullptr;
    }
    const FVector P = Hit.ImpactPoint;
    const FVector N = Hit.ImpactNormal.GetSafeNormal();
    const bool bOnTerrain = dynamic_cast<const AZorvTerrainActor*>(Hit.GetActor()) != nullptr;
    const double ViewYaw = std::atan2(Dir.Y, Dir.X) * 180.0 / 3.14159265358979323846;
    // The view's heading on the level. Looking straight up or down leaves no heading, and world X
    // stands in.
    const FVector Flat = FVector(Dir.X, Dir.Y, 0.0).GetSafeNormal(1e-8, FVector(1, 0, 0));
    FTransform Transform;
    FVector2D FootMin(-150, -150);
    FVector2D FootMax(150, 150);
    const EZorvChargeKind Kind = ZorvBlast::ChargeKindOfTool(Tool);
    switch (Kind)
    {
    case EZorvChargeKind::Shaped:
        if (!bOnTerrain)
        {
            OutReason = NSLOCTEXT("ZorvBlaster", "ShapedRock", "A shaped charge sticks to rock or earth, not to that.");
            return nullptr;
        }
        // The charge's X axis points out of the rock and it sits 6 cm off it. On floors and
        // ceilings the normal runs too close to world up for up to serve as the hint, so the level
        // heading is used: at N.Z = 1 it is square to the normal. On steeper faces, up to 0.6,
        // world up works.
        Transform = FTransform(AxesRotation(N, std::abs(N.Z) > 0.6 ? Flat : FVector(0, 0, 1)), P + N * 6.0);
        break;
    case EZorvChargeKind::Round:
    {
        // An N.Z of 0.7 is a slope of about 45 degrees; anything steeper, and every wall or
        // ceiling, is refused.
        if (!bOnTerrain || N.Z < 0.7)
        {
            OutReason = NSLOCTEXT("ZorvBlaster", "RoundFloor", "A sinking round goes on a floor: aim at the shaft bottom.");
            return nullptr;
        }
        // The yaw must be settled first, because the footprint's corners are measured in the frame
        // it turns.
        const float Yaw = ZorvBlast::RoundYaw(World, P, float(ViewYaw));
        ZorvBlast::MeasureRoundFootprint(World, P, Yaw, FootMin, FootMax);
        Transform = FTransform(FRotator(0, Yaw, 0), P + FVector(0, 0, 2));
        break;
    }
    default:
        // On ground flatter than 60 degrees the stick is turned a quarter from the view's heading,
        // so a view yaw of 30 gives 120.
        Transform = N.Z > 0.5 ? FTransform(FRotator(0, ViewYaw + 90.0, 0), P + N * 3.0)
                              : FTransform(AxesRotation(N, FVector(0, 0, 1)), P + N * 3.0);
        break;
    }
    // Only a sinking round passes its measured corners; the other kinds pass null.
    AZorvExplosive* Charge = ZorvBlast::SpawnCharge(this, Tool, Transform, true, N, FVector::ZeroVector, Owner,
                                                    Kind == EZorvChargeKind::Round ? &FootMin : nullptr,
                                                    Kind == EZorvChargeKind::Round ? &FootMax : nullptr);
    if (!Charge)
    {
        return nullptr;
    }
    if (bLit)
    {
        // Fuse end and lighter are copied out before ClearHeld wipes them. The hand is emptied
        // only here, after the spawn succeeded, so a failed placement leaves the stick burning in
        // it. Without a known lighter the owner counts as one.
        const double FuseEnds = HeldFuseEndsAt;
        AActor* Lighter = HeldLitBy.Get() ? HeldLitBy.Get() : Owner;
        ClearHeld();
        Charge->Light(FuseEnds, Lighter);
        W->ClientMessage(NSLOCTEXT("ZorvBlaster", "PlacedLit", "Placed. It's still lit. This is the part where you leave."));
        return Charge;
    }
    const bool bWired = ZorvBlast::FindBoxFor(Charge) != nullptr;
    if (Kind == EZorvChargeKind::Round)
    {
        const FText Wiring = bWired ? NSLOCTEXT("ZorvBlaster", "RoundWired", "Wired to the blasting box. Get out of the hole, then fire.")
                                    : NSLOCTEXT("ZorvBlaster", "RoundUnwired", "Put a blasting box within 30 m to fire it.");
        // Corners are in cm and the message in metres: from -150 to 150 reads as 3 m.
        W->ClientMessage(FText::Format(NSLOCTEXT("ZorvBlaster", "PlacedRound", "Sinking round set: nine holes, {0} x {1} m. {2}"),
                                       Tenth((FootMax.X - FootMin.X) / 100.0), Tenth((FootMax.Y - FootMin.Y) / 100.0), Wiring));
    }
    else
    {
        W->ClientMessage(bWired ? NSLOCTEXT("ZorvBlaster", "PlacedWired", "Placed and wired to the blasting box.")
                                : NSLOCTEXT("ZorvBlaster", "PlacedUnwired", "Placed. Put a blasting box within 30 m to fire it."));
    }
    return Charge;
}

// Common end of throwing, dropping and the holder's removal: the held stick becomes a loose charge
// with the given velocity and the same fuse end. Does nothing off the server or with an empty
// hand.
AZorvExplosive* UZorvBlasterComponent::ReleaseLit(const FVector& Location, const FVector& Velocity)
{
    AActor* Owner = GetOwner();
    const UZorvToolDef* Tool = HeldTool.Get();
    if (!Tool || !Owner || !Owner->HasAuthority())
    {
        return nullptr;
    }
    // Both values must be read before ClearHeld, which resets them.
    const double FuseEnds = HeldFuseEndsAt;
    AActor* Lighter = HeldLitBy.Get() ? HeldLitBy.Get() : Owner;
    ClearHeld();
    // The stick's yaw is drawn from a stream keyed to the place and the server time of the
    // release.
    FRandomStream Yaw = ZorvBlast::EventStream(Location, ZorvBlast::ServerSeconds(GetWorld()), EZorvBlastDraw::ThrowYaw);
    const FTransform Transform(FRotator(0, Yaw.FRandRange(0.0, 360.0), 0), Location);
    AZorvExplosive* Charge = ZorvBlast::SpawnCharge(this, Tool, Transform, false, FVector(0, 0, 1), Velocity, Owner);
    if (Charge)
    {
        Charge->Light(FuseEnds, Lighter);
    }
    return Charge;
}

bool UZorvBlasterComponent::DropLit(const FVector& InVelocity)
{
    IZorvBlastHands* H = Hands();
    if (!H || !HasLitCharge())
    {
        return false;
    }
    const FVector Velocity = IsFinite(InVelocity) ? InVelocity : FVector::ZeroVector;
    // The stick keeps the worker's own motion, adds 0.4 of the given velocity and hops up at 120
    // cm/s. An extra 500 cm/s forward therefore adds 200.
    ReleaseLit(GetHandLocation(), H->GetHandsVelocity() + Velocity * 0.4 + FVector(0, 0, 120));
    // Only a drop without a push is announced.
    if (IsZero(Velocity))
    {
        if (IZorvWorker* W = Worker())
        {
            W->ClientMessage(NSLOCTEXT("ZorvBlaster", "Dropped", "Dropped it. It's still lit."));
        }
    }
    return true;
}

bool UZorvBlasterComponent::ReturnToSender(float Charge)
{
    IZorvBlastHands* H = Hands();
    if (!H || !HasLitCharge())
    {
        return false;
    }
    // A charge that is not a finite number counts as an uncharged throw, and the rest is held to
    // 0..1.
    const float Wind = std::isfinite(Charge) ? std::clamp(Charge, 0.f, 1.f) : 0.f;
    // Uncharged, the stick flies at 900 cm/s with 200 of lift. Wound up halfway it gets 1100 + 600
    // = 1700 with 270 of lift, and at full 2300 with 320.
    const double Speed = Wind > 0.f ? 1100.0 + 1200.0 * Wind : 900.0;
    const double Lift = Wind > 0.f ? 220.0 + 100.0 * Wind : 200.0;
    const FVector D = H->GetHandsAim();
    // Read before ReleaseLit empties the hand, or the shout below could not name who lit it.
    AActor* Lighter = HeldLitBy.Get();
    AActor* Owner = GetOwner();
    if (AZorvExplosive* Thrown = ReleaseLit(H->GetHandsEye() + D * 60.0 - FVector(0, 0, 20), D * Speed + FVector(0, 0, Lift)))
    {
        if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(Owner))
        {
            Slapstick->TrackFlyingItem(Thrown, Owner, true);
        }
        if (Lighter && Lighter != Owner)
        {
            ShoutToCrew(Owner, "%s is returning %s's dynamite to sender.", Owner, Lighter);
        }
    }
    return true;
}

// The reverse of ReleaseLit: a burning charge in the world becomes the held state and its actor is
// destroyed. Server only; charges that are unlit, already detonated or on their way out are
// refused, so one stick cannot be both blown and held.
bool UZorvBlasterComponent::GrabLit(AZorvExplosive* Charge)
{
    IZorvBlastHands* H = Hands();
    IZorvWorker* W = Worker();
    AActor* Owner = GetOwner();
    if (!H || !W || !Owner->HasAuthority() || H->AreHandsDown() || !Charge || !Charge->bLit || Charge->bDetonated ||
        Charge->IsActorBeingDestroyed())
    {
        return false;
    }
    // Only a stick within arm's reach of the one grabbing it.
    if (FVector::Dist(Charge->GetActorLocation(), H->GetHandsEye()) > GrabReachCm)
    {
        return false;
    }
    if (HasLitCharge())
    {
        W->ClientMessage(NSLOCTEXT("ZorvBlaster", "OneHand", "One lit stick per hand. That's the rule. It's a new rule."));
        return false;
    }
    HeldTool = Charge->Item.Tool;
    // The end time is carried over unchanged: a stick grabbed with 2 s left has 2 s left in the
    // hand.
    HeldFuseEndsAt = Charge->FuseEndsAt;
    // If the one who lit it is gone or unknown, the charge's handler is named in his place. All of
    // this is read before Destroy.
    AActor* Lighter = Charge->LitBy.Get() ? Charge->LitBy.Get() : Charge->Handler.Get();
    HeldLitBy = Lighter;
    Charge->Destroy();
    OnRep_Held();
    Owner->ForceNetUpdate();
    W->ClientMessage(FText::Format(NSLOCTEXT("ZorvBlaster", "Grabbed", "Got it. {0} s left.  [Q] throw it back!"), Tenth(GetHeldSecondsLeft())));
    if (Lighter && Lighter != Owner)
    {
        ShoutToCrew(Owner, "%s picked up %s's lit dynamite.", Owner, Lighter);
    }
    return true;
}

void UZorvBlasterComponent::ClearHeld()
{
    HeldTool = nullptr;
    HeldLitBy = nullptr;
    HeldFuseEndsAt = 0.0;
    OnRep_Held();
    if (AActor* Owner = GetOwner())
    {
        Owner->ForceNetUpdate();
    }
}

// Never negative, so the display stops at zero if the end time passes before the hand is emptied.
float UZorvBlasterComponent::GetHeldSecondsLeft() const
{
    return HasLitCharge() ? float(std::max(HeldFuseEndsAt - ZorvBlast::ServerSeconds(GetWorld()), 0.0)) : 0.f;
}

void UZorvBlasterComponent::OnRep_Held()
{
    if (IZorvBlastHands* H = Hands())
    {
        H->RefreshHeldLook();
    }
}

void UZorvBlasterComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AActor* Owner = GetOwner();
    // Only the server sets the stick off. At the exact end time it already goes off, as the test
    // is strictly less than.
    if (!Owner || !Owner->HasAuthority() || !HasLitCharge() || ZorvBlast::ServerSeconds(GetWorld()) < HeldFuseEndsAt)
    {
        return;
    }
    // Kept holding it: it goes off in the hand.
    FZorvBlastRequest Request;
    Request.Tool = HeldTool.Get();
    Request.Location = GetHandLocation();
    Request.Instigator = Owner;
    Request.LitBy = HeldLitBy;
    Request.bInHand = true;
    // The request has its copies by now. Emptying the hand before the blast keeps the next tick
    // from detonating again, and a drop or an EndPlay that the blast brings about finds no lit
    // stick to release.
    ClearHeld();
    ZorvBlast::Detonate(this, Request);
}

void UZorvBlasterComponent::EndPlay(EEndPlayReason Reason)
{
    const UWorld* World = GetWorld();
    // Only a worker destroyed in a running world leaves his stick behind; when the world itself is
    // being torn down nothing new is spawned.
    if (Reason == EEndPlayReason::Destroyed && HasLitCharge() && GetOwner() && GetOwner()->HasAuthority() && World && !World->IsTearingDown())
    {
        // The worker is gone; his stick is not.
        ReleaseLit(GetHandLocation(), FVector(0, 0, 100));
    }
    Super::EndPlay(Reason);
}

// Picks one warning by urgency: the stick in the player's own hand, then a blasting box counting
// down within 80 m, then a lit charge near enough to hurt. On false the out parameters are left
// untouched.
bool UZorvBlasterComponent::GetHudText(FString& OutText, FLinearColor& OutColour) const
{
    const UWorld* World = GetWorld();
    const AActor* Owner = GetOwner();
    if (!World || !Owner || !Hands())
    {
        return false;
    }
    // Swings between 0 and 1 about three times a second and moves the green channel, so the
    // warning pulses.
    const float P = float(std::abs(std::sin(9.0 * World->GetTimeSeconds())));
    if (HasLitCharge())
    {
        OutText = Str::Printf("LIT  %.1f s     [Q] throw   [LMB] place   [G] drop", GetHeldSecondsLeft());
        OutColour = FLinearColor(1.f, 0.1625f + 0.0875f * P, 0.1f, 1.f);
        return true;
    }
    const FVector At = Owner->GetActorLocation();
    if (const IZorvFiringBox* Box = IZorvFiringBox::FindCountingNear(World, At, 8000.0))
    {
        const double Left = std::max(Box->GetFireAt() - ZorvBlast::ServerSeconds(World), 0.0);
        // Rounded up, so 2.1 s shows 3 and the count reaches 0 only when the time is up.
        OutText = Str::Printf("FIRE IN THE HOLE  -  %d", int32(std::ceil(Left)));
        OutColour = FLinearColor(1.f, 0.2275f + 0.1225f * P, 0.08f, 1.f);
        return true;
    }
    for (TActorIterator<AZorvExplosive> It(World); It; ++It)
    {
        const AZorvExplosive* Charge = *It;
        // Twice the blast radius plus 150 cm: a charge of radius 300 warns within 750 cm. The
        // first lit charge found in range supplies the text.
        const double Reach = 2.0 * ZorvBlast::ChargeRadius(Charge->Item.Tool.Get()) + 150.0;
        if (Charge->bLit && FVector::Dist(Charge->GetActorLocation(), At) < Reach)
        {
            OutText = Str::Printf("LIT DYNAMITE  %.1f s  -  run, or grab it [E] and throw it", Charge->GetSecondsLeft());
            OutColour = FLinearColor(1.f, 0.39f + 0.21f * P, 0.1f, 1.f);
            return true;
        }
    }
    return false;
}
