// AZorvCharacter: the host's side of the owning client's requests. A client can send anything,
// so every request is checked before it touches the site: the _Validate steps drop numbers no
// honest client sends (not finite, far off the site, indices out of range) and the bodies check
// reach and sight from the host's own copy of the worker. A refused request changes nothing;
// it is logged (once per kind and reason) and kept in LastRefusal.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/Controller.h"
#include "Engine/World/World.h"
#include "Zorvane/Automation/ZorvBotConfig.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

#include <cmath>
#include <set>

namespace
{
bool IsUnitDirection(const FVector& V)
{
    const double Length = V.Size();
    // Directions travel quantised; anything near unit length is honest.
    return std::isfinite(Length) && Length > 0.9 && Length < 1.1;
}

bool IsLive(const AActor* Actor)
{
    // An actor can still be pointed to while it is being torn down, so a non-null pointer alone is
    // not enough to act on.
    return Actor && IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}
} // namespace

// --- Checks ---

bool AZorvCharacter::IsFiniteVector(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

bool AZorvCharacter::IsPlausibleLocation(const FVector& V)
{
    // The bounds also keep later distance and trace calculations within sensible numbers.
    return IsFiniteVector(V) && std::fabs(V.X) < MaxWorldCoordinateCm && std::fabs(V.Y) < MaxWorldCoordinateCm &&
           std::fabs(V.Z) < MaxWorldCoordinateCm;
}

FVector AZorvCharacter::GetServerCameraLocation() const
{
    // Reach and sight are measured from this point, not from the view start a client sends.
    return Camera->GetComponentLocation();
}

bool AZorvCharacter::IsAcceptableView(const FVector& ViewStart, const FVector& ViewDir) const
{
    // The checks run from cheap to costly: plain numbers, then a distance, then a trace. Each
    // failure records its own reason.
    if (!IsPlausibleLocation(ViewStart) || !IsUnitDirection(ViewDir))
    {
        RefuseRequest("view", "numbers out of range");
        return false;
    }
    // Some distance is allowed because the client's camera and the host's copy of it are rarely at
    // exactly the same place.
    if (FVector::Dist(ViewStart, GetServerCameraLocation()) > MaxViewStartErrorCm)
    {
        RefuseRequest("view", "view start too far from the worker's camera");
        return false;
    }
    // Being close is not enough: a start just past a thin wall would pass the distance check, so
    // the line from the host's camera to it must be free as well.
    if (!HasClearLine(ViewStart, nullptr, 1.f, "ZorvView"))
    {
        RefuseRequest("view", "view start behind a wall");
        return false;
    }
    return true;
}

bool AZorvCharacter::HasClearLine(const FVector& Point, const AActor* IgnoreActor, float ToleranceCm, const char* Tag) const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return true;
    }
    const FVector From = GetServerCameraLocation();
    // Under 1 cm apart there is no line worth tracing, so the point counts as visible.
    if (FVector::DistSquared(From, Point) < 1.0)
    {
        return true;
    }
    FHitResult Hit;
    // Actors are ignored by unique id plus one. The worker's own entry here and the optional one
    // below must use the same form.
    FCollisionQueryParams Params(FName(Tag), false, uint64(GetUniqueID()) + 1);
    if (IgnoreActor)
    {
        Params.AddIgnoredActor(uint64(IgnoreActor->GetUniqueID()) + 1);
    }
    if (!World->LineTraceSingleByChannel(Hit, From, Point, ECC_WorldStatic, Params))
    {
        return true;
    }
    // A hit close enough to the point still counts as clear, since the point may lie on a surface
    // itself. With a tolerance of 30, a hit 20 short of it passes and one 40 short fails.
    return FVector::Dist(Hit.ImpactPoint, Point) <= double(ToleranceCm);
}

FVector AZorvCharacter::NearestSurfaceSeen(const AActor* Target, const char* Tag) const
{
    const FVector Root = Target->GetActorLocation();
    const UWorld* World = GetWorld();
    FHitResult Hit;
    FCollisionQueryParams Params(FName(Tag), false, uint64(GetUniqueID()) + 1);
    // Traces towards the target's root and takes the point where the line meets the target. A
    // machine whose root is 400 away but whose side is 150 away is thus judged at 150. If
    // something else is hit first, or nothing is, the root is used. Target must not be null.
    if (World && World->LineTraceSingleByChannel(Hit, GetServerCameraLocation(), Root, ECC_Visibility, Params) && Hit.GetActor() == Target)
    {
        return Hit.ImpactPoint;
    }
    return Root;
}

void AZorvCharacter::RefuseRequest(const char* Call, const char* Reason) const
{
    // Updated on each refusal, including those the log leaves out.
    LastRefusal = Str::Printf("%s: %s", Call, Reason);
    // Once per call and reason: a client that keeps sending nonsense does not fill the log.
    static std::set<FString> Logged;
    // The set is shared by all workers and its key holds no name, so a reason logged for one is
    // not logged again for another.
    if (Logged.insert(LastRefusal).second)
    {
        UE_LOG(LogZorvane, Warning, "Refused a request of %s: %s", GetName().c_str(), LastRefusal.c_str());
    }
}

// --- Validation (drops the call before its body runs) ---

bool AZorvCharacter::ServerPrimary_Validate(const FVector& ViewStart, const FVector& ViewDir)
{
    // Checks the form of the numbers and nothing about the world. Reach and sight are not decided
    // at this step.
    return IsPlausibleLocation(ViewStart) && IsUnitDirection(ViewDir);
}

bool AZorvCharacter::ServerSecondary_Validate(const FVector& ViewStart, const FVector& ViewDir)
{
    return IsPlausibleLocation(ViewStart) && IsUnitDirection(ViewDir);
}

bool AZorvCharacter::ServerGroundwork_Validate(const FVector& ViewStart, const FVector& ViewDir, bool)
{
    return IsPlausibleLocation(ViewStart) && IsUnitDirection(ViewDir);
}

bool AZorvCharacter::ServerBackfill_Validate(const FVector& ViewStart, const FVector& ViewDir)
{
    return IsPlausibleLocation(ViewStart) && IsUnitDirection(ViewDir);
}

bool AZorvCharacter::ServerSackAction_Validate(AActor*, const FVector& At)
{
    return IsPlausibleLocation(At);
}

bool AZorvCharacter::ServerThrow_Validate(float Charge)
{
    // The range is the one ThrowChargeFor produces, so a charge from OnThrowReleased passes.
    return std::isfinite(Charge) && Charge >= 0.f && Charge <= 1.f;
}

bool AZorvCharacter::ServerPryNode_Validate(const FVector& Point)
{
    return IsPlausibleLocation(Point);
}

bool AZorvCharacter::ServerConfigureBot_Validate(AActor*, uint8 Action)
{
    return Action <= IZorvBotConfig::MaxConfigAction;
}

bool AZorvCharacter::ServerSetSlot_Validate(int32 Index)
{
    // Compared with the capacity, not with the worker's present slot count, so an index between
    // the two passes and is left to SetActiveSlot.
    return Index >= 0 && Index < UZorvInventoryComponent::SlotCapacity;
}

bool AZorvCharacter::ServerSetView_Validate(const FRotator& View)
{
    // Angles may arrive unnormalised, such as a pitch of 350 for -10 or a yaw that has gone round
    // several times. The limits are therefore wide, and the body brings the values into range.
    return std::isfinite(View.Pitch) && std::isfinite(View.Yaw) && std::isfinite(View.Roll) && std::fabs(View.Pitch) <= 360.0 &&
           std::fabs(View.Yaw) <= 1.0e6 && std::fabs(View.Roll) <= 360.0;
}

// --- Bodies ---

void AZorvCharacter::ServerInteract_Implementation(AActor* Target)
{
    if (Knock.bDown || !IsLive(Target))
    {
        return;
    }
    // A cheap first limit on the distance to the root, before any trace is made. The finer check
    // from the eye to the visible surface follows.
    if (FVector::Dist(Target->GetActorLocation(), GetActorLocation()) > InteractRootReachCm)
    {
        RefuseRequest("ServerInteract", "out of reach");
        return;
    }
    const FVector Eye = GetServerCameraLocation();
    const FVector Closest = NearestSurfaceSeen(Target, "ZorvInteractReach");
    if (FVector::Dist(Closest, Eye) > InteractEyeReachCm)
    {
        RefuseRequest("ServerInteract", "out of reach");
        return;
    }
    // The target itself is ignored by the trace, so its own body cannot hide it.
    if (!HasClearLine(Closest, Target, 1.f, "ZorvInteractLOS"))
    {
        RefuseRequest("ServerInteract", "no line of sight");
        return;
    }
    // The target has the last word. If it declines, nothing happens and no refusal is recorded.
    if (IZorvInteractable* Interactable = dynamic_cast<IZorvInteractable*>(Target); Interactable && Interactable->CanInteract(this))
    {
        Interactable->Interact(this);
    }
}

void AZorvCharacter::ServerDrop_Implementation(bool bThrow)
{
    if (Knock.bDown)
    {
        return;
    }
    if (bThrow)
    {
        // A throw without charge, which leaves at speed 900 with lift 200.
        ThrowHeldItem(0.f);
        return;
    }
    // A lit charge is dropped in place of the hotbar item, so one request never lets go of both.
    if (Blaster->DropLit(FVector::ZeroVector))
    {
        return;
    }
    const FZorvItemInstance Item = Inventory->TakeActiveItem();
    if (Item.IsEmpty())
    {
        return;
    }
    const FVector Start = GetServerCameraLocation() + GetControlRotation().Vector() * 60.0 - FVector(0, 0, 20);
    // A gentle drop: 200 along the view and 50 upwards, against at least 900 for a throw.
    AZorvItemActor::SpawnItem(GetWorld(), Item, Start, GetControlRotation().Vector() * 200.0 + FVector(0, 0, 50));
    MulticastSfx(EZorvSfx::Drop, Start);
}

void AZorvCharacter::ServerThrow_Implementation(float Charge)
{
    // ThrowHeldItem checks for itself that the worker is on his feet, so no check is repeated
    // here.
    ThrowHeldItem(Charge);
}

void AZorvCharacter::ServerToss_Implementation(AZorvCharacter* Target)
{
    // The target has to be another worker who is down, and the one tossing has to be up.
    if (!IsLive(Target) || Target == this || !Target->Knock.bDown || Knock.bDown)
    {
        return;
    }
    if (FVector::Dist(Target->GetBodyLocation(), GetServerCameraLocation()) > TossReachCm)
    {
        RefuseRequest("ServerToss", "out of reach");
        return;
    }
    // Nobody is tossed through a wall.
    if (!HasClearLine(Target->GetBodyLocation(), Target, 30.f, "ZorvTossLOS"))
    {
        RefuseRequest("ServerToss", "no line of sight");
        return;
    }
    FVector Flat = GetControlRotation().Vector();
    Flat.Z = 0.0;
    // The height is removed and the rest brought back to length 1, so a steep look does not weaken
    // the toss: it is 650 across and 520 up in either case. Looking straight up or down leaves no
    // flat direction, and the body's facing is used.
    Flat = Flat.IsNearlyZero() ? GetActorForwardVector() : Flat.GetSafeNormal();
    if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this))
    {
        // The swing is shown to the others only if the incident was accepted.
        if (Slapstick->RecordIncident(Target, Flat * 650.0 + FVector(0, 0, 520), EZorvSlapCause::Toss, this, true, FString()))
        {
            MulticastSwing();
        }
    }
}

void AZorvCharacter::ServerPryNode_Implementation(const FVector& Point)
{
    if (Knock.bDown)
    {
        return;
    }
    if (FVector::Dist(Point, GetServerCameraLocation()) > PryReachCm)
    {
        RefuseRequest("ServerPryNode", "out of reach");
        return;
    }
    if (!HasClearLine(Point, nullptr, 30.f, "ZorvPryLOS"))
    {
        RefuseRequest("ServerPryNode", "no line of sight");
        return;
    }
    const double Now = GetServerNow();
    // A request that comes too early is dropped without a refusal, as quick clicking is ordinary
    // play.
    if (Now < NextPrimaryTime)
    {
        return;
    }
    // Set before the node is tried, so an attempt that pries nothing out costs the same 0.4
    // seconds.
    NextPrimaryTime = Now + 0.4;
    if (IZorvSiteFinds* Finds = IZorvSiteFinds::Find(GetWorld()); Finds && Finds->PryNodeOut(Point))
    {
        MulticastSwing();
    }
}

void AZorvCharacter::ServerPurchase_Implementation(AActor* Terminal, UZorvToolDef* Tool)
{
    // The liveness check guards the cast, so a null or dying terminal ends up in the same refusal
    // as an actor that is no till.
    IZorvTill* Till = IsLive(Terminal) ? dynamic_cast<IZorvTill*>(Terminal) : nullptr;
    if (!Till)
    {
        RefuseRequest("ServerPurchase", "no terminal");
        return;
    }
    // The till checks reach, the catalog and the money itself, and always says why it refused;
    // a till seen through a wall takes no order.
    if (!HasClearLine(Terminal->GetActorLocation() + FVector(0, 0, 50), Terminal, 1.f, "ZorvPurchaseLOS"))
    {
        RefuseRequest("ServerPurchase", "no line of sight");
        return;
    }
    FText Result;
    if (Till->SellTool(Tool, this, Result))
    {
        MulticastSfx(EZorvSfx::Purchase, Terminal->GetActorLocation());
        // The buyer's HUD shows what the till took, and nothing else, as the purchase toast.
        if (AZorvPlayerController* Buyer = Cast<AZorvPlayerController>(GetController()); Buyer && Tool)
        {
            Buyer->ClientShopPurchase(Tool->PriceCents);
        }
    }
    else if (Result.IsEmpty())
    {
        // Reached when the till refused without giving a text. The buyer then gets a general one,
        // and a reason the till did give is passed on unchanged.
        RefuseRequest("ServerPurchase", "not for sale here");
        Result = NSLOCTEXT("ZorvCharacter", "NotForSale", "That isn't for sale here.");
    }
    // Sent after a sale as well as after a refusal.
    ClientMessage(Result);
}

void AZorvCharacter::ServerConfigureBot_Implementation(AActor* Bot, uint8 Action)
{
    IZorvBotConfig* Config = dynamic_cast<IZorvBotConfig*>(Bot);
    if (!IsLive(Bot) || !Config)
    {
        // A null bot is passed over silently; a refusal is recorded only when some actor was
        // named.
        if (Bot)
        {
            RefuseRequest("ServerConfigureBot", "not a bot");
        }
        return;
    }
    if (FVector::Dist(Bot->GetActorLocation(), GetActorLocation()) > BotReachCm)
    {
        RefuseRequest("ServerConfigureBot", "out of reach");
        return;
    }
    if (!HasClearLine(Bot->GetActorLocation() + FVector(0, 0, 50), Bot, 1.f, "ZorvBotConfig"))
    {
        RefuseRequest("ServerConfigureBot", "no line of sight");
        return;
    }
    // Asked last, so requests that fail on reach or sight do not count towards the bot's limit.
    if (!Config->TakeConfigCall())
    {
        RefuseRequest("ServerConfigureBot", "too many actions in a row");
        return;
    }
    Config->HandleConfig(Action, this);
}

void AZorvCharacter::ServerSetSlot_Implementation(int32 Index)
{
    UZorvInventoryComponent* Hotbar = Inventory.Get();
    const int32 Before = Hotbar->ActiveSlot;
    Hotbar->SetActiveSlot(Index);
    // Compared after the call, because SetActiveSlot decides which slot really becomes active.
    // Choosing the same slot again marks no change.
    if (Hotbar->ActiveSlot != Before)
    {
        Hotbar->MarkChanged();
    }
}

void AZorvCharacter::ServerSetView_Implementation(const FRotator& View)
{
    // A worker controlled on this machine already has the right rotation. For the others this
    // stored view is what GetControlRotation returns when the host aims a throw, drop or toss.
    if (AController* C = GetController(); C && !IsLocallyControlled())
    {
        // Pitch 350 becomes -10 and yaw 725 becomes 5. Roll is discarded.
        const FRotator Clean(std::clamp(FRotator::NormalizeAxis(View.Pitch), -89.0, 89.0), FRotator::NormalizeAxis(View.Yaw), 0.0);
        C->SetControlRotation(Clean);
        // The body follows the yaw alone, so it stays upright however far the worker looks up or
        // down.
        SetActorRotation(FRotator(0.0, Clean.Yaw, 0.0));
    }
}
