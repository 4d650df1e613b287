/*
 * Runs a drivable cart whose load sits in buckets racked on its tipping bed and whose crew ride on
 * its steps. The host changes the two replicated arrays, buckets and riders, and calls their
 * notifies directly; clients get the same notifies through replication. These redraw the buckets
 * or settle the riders' movement and attachment. A key press arrives at Interact, while bulk
 * transfers work on the buckets themselves. Each host tick pours out a tipped bed, looks for a
 * crash, frees abandoned steps and then holds a driverless cart on a slope.
 */
#include "Zorvane/Vehicles/ZorvBucketCart.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <random>

ZCLASS_IMPL(AZorvBucketCart)

namespace
{
// Bucket positions relative to the bed's hinge, in two rows of three behind it. The bucket meshes
// hang from the hinge, so they tilt with the bed.
const FVector HolderSpots[AZorvBucketCart::NumRacks] = {FVector(-30, -38, 6), FVector(-30, 0, 6), FVector(-30, 38, 6),
                                                        FVector(-76, -38, 6), FVector(-76, 0, 6), FVector(-76, 38, 6)};
// Two side steps and one at the rear. Their heights, like the seat's, are measured from a level 62
// cm below the actor's origin; GetStepPoint makes the shift.
const FVector StepSpots[AZorvBucketCart::NumSteps] = {FVector(-36, -84, 40), FVector(-36, 84, 40), FVector(-132, 0, 38)};
const FVector SeatSpot(-80, 0, 47);

double Horizontal(const FVector& V) { return FVector2D(V.X, V.Y).Size(); }

/// Whether the segment From..To passes through Box (slab test).
bool SegmentHitsBox(const FBox& Box, const FVector& From, const FVector& To)
{
    // T0 and T1 bound the part of the segment, as fractions of its length, that is inside the
    // slabs tested so far. Starting at 0 and 1 keeps hits behind the start or past the end from
    // counting.
    double T0 = 0.0, T1 = 1.0;
    const FVector D = To - From;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        const double O = From[Axis], Dir = D[Axis], Lo = Box.Min[Axis], Hi = Box.Max[Axis];
        // A segment parallel to the slab either lies within it and sets no limit, or misses the
        // box. This also avoids dividing by nearly zero.
        if (std::fabs(Dir) < 1e-9)
        {
            if (O < Lo || O > Hi)
            {
                return false;
            }
            continue;
        }
        // Going from x = 50 to x = -50 against a slab of -130 to 8 gives A = 1.8 and B = 0.42.
        // After the swap and the clamping, the segment is inside from 0.42 to 1.
        double A = (Lo - O) / Dir, B = (Hi - O) / Dir;
        if (A > B)
        {
            std::swap(A, B);
        }
        T0 = std::max(T0, A);
        T1 = std::min(T1, B);
        if (T0 > T1)
        {
            return false;
        }
    }
    return true;
}

/// The box around the actor's colliding bodies; invalid when none has one.
FBox CollidingBounds(const AActor* Actor)
{
    FBox Out;
    TArray<UPrimitiveComponent*> Parts;
    Actor->GetComponents(Parts);
    for (const UPrimitiveComponent* Part : Parts)
    {
        if (Part->GetCollisionEnabled() == ECollisionEnabled::NoCollision)
        {
            continue;
        }
        const FBox B = Part->GetBodyBounds();
        if (B.IsValid)
        {
            // The first valid box is taken as it is, because merging it with the still unset Out
            // would pull in that box's default corners.
            Out = Out.IsValid ? FBox(Out.Min.ComponentMin(B.Min), Out.Max.ComponentMax(B.Max)) : B;
        }
    }
    return Out;
}

FString CrewName(const AActor* Actor) { return ZorvCrew::GetDisplayName(Actor); }
} // namespace

AZorvBucketCart::AZorvBucketCart()
{
    // The bulk methods below count litres in the racked buckets, so the vehicle gets no capacity
    // of its own.
    CapacityLitres = 0.f;
    MassKg = 650.f;
    MaxSpeedCm = 780.f;
    WheelRadiusCm = 32.f;
    SuspensionCm = 30.f;
    Body->SetBoxExtent(FVector(136.0, 74.0, 28.0));
    WheelOffsets = {FVector(62, 70, -15), FVector(62, -70, -15), FVector(-78, 70, -15), FVector(-78, -70, -15)};
    for (UStaticMeshComponent* Wheel : WheelMeshes)
    {
        Wheel->SetRelativeScale3D(FVector(0.64, 0.64, 0.26));
    }
    BoomLengthCm = 620.f;
    BoomSocketOffset = FVector(0, 0, 210);
    BodyMesh->SetRelativeScale3D(FVector(2.7, 1.4, 0.5));
    // The hinge is 66 cm above the level that lies 62 cm (30 * 0.5 + 15 + 32) below the origin, so
    // its z is 4. BuildVisuals sets the position again by the same sum.
    BedHinge->SetRelativeLocation(FVector(102, 0, 66.0 - (SuspensionCm * 0.5 + 15.0 + WheelRadiusCm)));
    BedMesh->SetRelativeLocation(FVector(-60, 0, 15));
    BedMesh->SetRelativeScale3D(FVector(1.2, 1.2, 0.3));
    HeadlightL->SetRelativeLocation(FVector(125, -45, -10));
    HeadlightR->SetRelativeLocation(FVector(125, 45, -10));
    for (int32 I = 0; I < NumRacks; ++I)
    {
        UStaticMeshComponent* Bucket = MakeMeshPart(FName(Str::Printf("RackBucket%d", I)), BedHinge.Get(), nullptr);
        Bucket->SetRelativeLocation(HolderSpots[I]);
        Bucket->SetVisibility(false, true);
        UStaticMeshComponent* Fill = MakeMeshPart(FName(Str::Printf("RackFill%d", I)), Bucket, nullptr);
        Fill->SetVisibility(false, true);
        RackBuckets.push_back(Bucket);
        RackFills.push_back(Fill);
    }
    // Both arrays have a fixed length, with an empty entry for a free holder or step, so an index
    // names the same place on host and clients.
    Racks.resize(NumRacks);
    Riders.resize(NumSteps);
}

void AZorvBucketCart::DeclareProperties(TPropertyBuilder<AZorvBucketCart>& P)
{
    // Replication fires these notifies on clients. Host code that changes the arrays, such as
    // HopOn or AddBulk, calls them itself to get the same result.
    ZPROP(P, Racks).RepNotify(&AZorvBucketCart::OnRep_Racks);
    ZPROP(P, Riders).RepNotify(&AZorvBucketCart::OnRep_Riders);
}

FString AZorvBucketCart::GetControlHints() const { return "WASD drive   Space brake   RMB tip the bed   F lights   E get off"; }

// --- Holders ---

float AZorvBucketCart::HolderCapacity(int32 Holder) const
{
    // An index out of range, a free holder and a tool that is no container all give 0, so callers
    // need not check first.
    const UZorvToolDef* Tool = Holder >= 0 && Holder < int32(Racks.size()) ? Racks[size_t(Holder)].Tool.Get() : nullptr;
    return Tool && Tool->ToolClass == EZorvToolClass::Container ? Tool->CapacityLitres : 0.f;
}

bool AZorvBucketCart::HoldsBucket(const AZorvCharacter* Worker)
{
    const UZorvInventoryComponent* Inventory = Worker ? Worker->Inventory.Get() : nullptr;
    const UZorvToolDef* Tool = Inventory ? Inventory->GetActiveItem().Tool.Get() : nullptr;
    // A container with a PlaceableClass does not count as a bucket, nor does one without capacity.
    // A null worker or inventory gives false.
    return Tool && Tool->ToolClass == EZorvToolClass::Container && Tool->CapacityLitres > 0.f && Tool->PlaceableClass.IsNull();
}

int32 AZorvBucketCart::CountRackedBuckets() const
{
    return int32(std::count_if(Racks.begin(), Racks.end(), [](const FZorvItemInstance& R) { return R.Tool.Get() != nullptr; }));
}

float AZorvBucketCart::GetRackedLitres() const
{
    float Sum = 0.f;
    for (const FZorvItemInstance& R : Racks)
    {
        Sum += R.Tool ? R.Amount : 0.f;
    }
    return Sum;
}

// Gives the holder with the largest amount, or -1. With bAny false, buckets with 0.01 litre or
// less are passed over; with true, empty ones qualify too. Amounts of 5, 12 and 12 give index 1,
// since a tie stays with the lower index.
int32 AZorvBucketCart::FullestHolder(bool bAny) const
{
    int32 Best = -1;
    for (int32 I = 0; I < int32(Racks.size()); ++I)
    {
        const FZorvItemInstance& R = Racks[size_t(I)];
        if (!R.Tool || (!bAny && R.Amount <= 0.01f))
        {
            continue;
        }
        if (Best < 0 || R.Amount > Racks[size_t(Best)].Amount)
        {
            Best = I;
        }
    }
    return Best;
}

bool AZorvBucketCart::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    // Filling stops as soon as the bed lifts past 0.1. UpdateTipping pours from 0.55 on, so
    // filling and emptying cannot overlap.
    if (!Resource || BedTilt > 0.1f)
    {
        return false;
    }
    for (int32 I = 0; I < int32(Racks.size()); ++I)
    {
        const FZorvItemInstance& R = Racks[size_t(I)];
        // A bucket needs more than half a litre of room, and must hold either the same resource or
        // no more than 0.01 litre, which counts as empty.
        if (R.Tool && HolderCapacity(I) - R.Amount > 0.5f && (R.Amount <= 0.01f || R.Resource.Get() == Resource))
        {
            return true;
        }
    }
    return false;
}

float AZorvBucketCart::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker*)
{
    if (!HasAuthority() || !std::isfinite(Litres) || Litres <= 0.f || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    float Left = Litres;
    // Buckets already holding this resource are topped up before empty ones are started, which
    // leaves more of them free for other resources. With 12-litre buckets, one at 8 and one empty,
    // 10 litres go in as 4 and 6.
    for (const bool bEmptyPass : {false, true})
    {
        for (int32 I = 0; I < int32(Racks.size()) && Left > 0.01f; ++I)
        {
            FZorvItemInstance& R = Racks[size_t(I)];
            const bool bEmpty = R.Amount <= 0.01f;
            if (!R.Tool || bEmpty != bEmptyPass || (!bEmpty && R.Resource.Get() != Resource))
            {
                continue;
            }
            const float Take = std::min(std::max(HolderCapacity(I) - R.Amount, 0.f), Left);
            if (Take <= 0.f)
            {
                continue;
            }
            R.Resource = Resource;
            R.Amount += Take;
            Left -= Take;
        }
    }
    OnRep_Racks();
    ForceNetUpdate();
    // This is the amount actually placed and may be less than was offered; the caller still has
    // the rest.
    return Litres - Left;
}

float AZorvBucketCart::TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker*)
{
    // One call draws from a single bucket, the fullest. Asking for 20 litres when it holds 12
    // gives 12, and the caller has to ask again for more. When 0 is returned, OutResource has not
    // been written.
    const int32 From = FullestHolder(false);
    if (!HasAuthority() || From < 0 || !std::isfinite(Litres) || Litres <= 0.f)
    {
        return 0.f;
    }
    FZorvItemInstance& R = Racks[size_t(From)];
    const float Taken = std::min(R.Amount, Litres);
    OutResource = R.Resource.Get();
    R.Amount -= Taken;
    // A remainder this small is set to exactly zero and its resource forgotten, so the bucket
    // reads as properly empty.
    if (R.Amount <= 0.01f)
    {
        R.Amount = 0.f;
        R.Resource = nullptr;
    }
    OnRep_Racks();
    ForceNetUpdate();
    return Taken;
}

UZorvResourceDef* AZorvBucketCart::GetBulkResource() const
{
    // Names the resource TakeBulk would draw next, as both choose the holder in the same way.
    const int32 Best = FullestHolder(false);
    return Best >= 0 && Racks[size_t(Best)].Amount > 0.f ? Racks[size_t(Best)].Resource.Get() : nullptr;
}

FText AZorvBucketCart::GetBulkDescription() const
{
    // One clod stands for 12 litres, rounded to the nearest: 17 litres show as 1 clod, 30 litres
    // (2.5) as 3.
    const int32 Clods = int32(std::floor(GetRackedLitres() / 12.f + 0.5f));
    return FText::Format(NSLOCTEXT("ZorvBucketCart", "Desc", "Bucket Cart: {0} / {1} buckets racked, {2} clods"), CountRackedBuckets(), NumRacks, Clods);
}

// --- The save ---

// Each racked bucket with its tool, its load, its wear and its charge; a bucket comes back as it
// was put in, not as a fresh one off the shelf.
FString AZorvBucketCart::CaptureSettings() const
{
    FString Text;
    for (int32 I = 0; I < int32(Racks.size()); ++I)
    {
        const FZorvItemInstance& R = Racks[size_t(I)];
        if (!R.Tool)
        {
            continue;
        }
        // An entry looks like b2=ToolId:ResourceId:8.50:40:0.00, and semicolons join the entries.
        // The key carries the holder's index, so free holders can be left out without shifting the
        // others. ApplySettings relies on this order of fields.
        Text += Str::Printf("%sb%d=%s:%s:%.2f:%d:%.2f", Text.empty() ? "" : ";", I, R.Tool->ToolId.ToString().c_str(),
                            R.Resource ? R.Resource->ResourceId.ToString().c_str() : "", double(R.Amount), R.Durability, double(R.ChargeWh));
    }
    return Text;
}

void AZorvBucketCart::ApplySettings(const TMap<FString, FString>& Settings)
{
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
    if (!Registry)
    {
        return;
    }
    Racks.resize(NumRacks);
    for (int32 I = 0; I < NumRacks; ++I)
    {
        // A holder with no entry, too few fields or an unknown tool is skipped and keeps what it
        // had; the others are still restored.
        const auto Found = Settings.find(Str::Printf("b%d", I));
        if (Found == Settings.end())
        {
            continue;
        }
        const TArray<FString> Parts = Str::Split(Found->second, ":", false);
        if (Parts.size() < 3)
        {
            continue;
        }
        UZorvToolDef* Tool = Registry->FindTool(FName(Parts[0]));
        if (!Tool)
        {
            continue;
        }
        FZorvItemInstance Bucket = FZorvItemInstance::MakeTool(Tool);
        UZorvResourceDef* Resource = Parts[1].empty() ? nullptr : Registry->FindResource(FName(Parts[1]));
        // The amount counts only if the resource is known, and is then held between 0 and the
        // tool's capacity: 20 litres saved for a 12-litre bucket load as 12. An unreadable or
        // non-finite number gives an empty bucket.
        const TOptional<float> Litres = Resource ? Str::ToFloat(Parts[2]) : TOptional<float>();
        const float Capacity = Tool->ToolClass == EZorvToolClass::Container ? Tool->CapacityLitres : 0.f;
        Bucket.Amount = Litres && std::isfinite(*Litres) ? std::clamp(*Litres, 0.f, Capacity) : 0.f;
        Bucket.Resource = Bucket.Amount > 0.01f ? Resource : nullptr;
        if (Bucket.Amount <= 0.01f)
        {
            Bucket.Amount = 0.f;
        }
        // Wear and charge are optional. With just three or four fields the bucket keeps the values
        // MakeTool gave it.
        if (Parts.size() >= 5)
        {
            const TOptional<float> Wear = Str::ToFloat(Parts[3]), Charge = Str::ToFloat(Parts[4]);
            if (Wear && std::isfinite(*Wear))
            {
                Bucket.Durability = std::clamp(int32(*Wear), 0, std::max(Tool->MaxDurability, 0));
            }
            if (Charge && std::isfinite(*Charge))
            {
                Bucket.ChargeWh = std::clamp(*Charge, 0.f, std::max(Tool->BatteryCapacityWh, 0.f));
            }
        }
        Racks[size_t(I)] = Bucket;
    }
    OnRep_Racks();
    ForceNetUpdate();
}

// --- Racking and taking ---

bool AZorvBucketCart::RackHeldBucket(AZorvCharacter* Worker)
{
    UZorvInventoryComponent* Inventory = Worker ? Worker->Inventory.Get() : nullptr;
    // ActiveSlot is checked against the slots because the code below indexes them with it
    // directly.
    if (!HasAuthority() || !Inventory || Inventory->ActiveSlot < 0 || Inventory->ActiveSlot >= int32(Inventory->Slots.size()) || !HoldsBucket(Worker))
    {
        return false;
    }
    for (FZorvItemInstance& Holder : Racks)
    {
        if (!Holder.Tool)
        {
            // The whole item moves, so load, wear and charge go with the bucket. The slot is
            // cleared straight after, otherwise the bucket would exist twice.
            Holder = Inventory->Slots[size_t(Inventory->ActiveSlot)];
            Inventory->Slots[size_t(Inventory->ActiveSlot)] = FZorvItemInstance();
            Inventory->MarkChanged();
            Worker->MulticastSfx(EZorvSfx::Clink, GetActorLocation());
            OnRep_Racks();
            ForceNetUpdate();
            return true;
        }
    }
    Worker->ClientMessage(NSLOCTEXT("ZorvBucketCart", "RacksFull", "Every holder's taken. Take one out first, or tip the bed."));
    return false;
}

bool AZorvBucketCart::TakeRackedBucket(AZorvCharacter* Worker)
{
    // Passing true brings out the fullest bucket first and still finds one when all the racked
    // buckets are empty.
    const int32 From = FullestHolder(true);
    if (!HasAuthority() || !Worker || From < 0)
    {
        return false;
    }
    // The holder is cleared only after the worker has accepted the bucket; on a refusal it stays
    // racked.
    if (!Worker->GiveOrSwapItem(Racks[size_t(From)], Worker->GetActorLocation() + Worker->GetActorForwardVector() * 60.0))
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvBucketCart", "NoSlot", "No free hand for it."));
        return false;
    }
    Racks[size_t(From)] = FZorvItemInstance();
    Worker->MulticastSfx(EZorvSfx::Clink, GetActorLocation());
    OnRep_Racks();
    ForceNetUpdate();
    return true;
}

bool AZorvBucketCart::IsAimingAtBed(const AZorvCharacter* Worker) const
{
    if (!Worker || !Worker->Camera || !BedHinge)
    {
        return false;
    }
    // The view line is brought into the hinge's space, so the box below follows the cart and the
    // tilt of the bed. The line reaches 450 cm from the camera, and the box covers both rows of
    // holders with a margin around them.
    const FTransform Bed = BedHinge->GetComponentTransform();
    const FVector From = Bed.InverseTransformPosition(Worker->Camera->GetComponentLocation());
    const FVector To = Bed.InverseTransformPosition(Worker->Camera->GetComponentLocation() + Worker->GetControlRotation().Vector() * 450.0);
    return SegmentHitsBox(FBox(FVector(-130, -72, -10), FVector(8, 72, 60)), From, To);
}

// --- Riders ---

FVector AZorvBucketCart::GetStepPoint(int32 Step) const
{
    // An index outside the steps gives the driver's seat, which is why Interact passes -1. The
    // seat's height of 47 becomes 47 - 62 = -15 in the cart's space.
    const FVector Local = Step >= 0 && Step < NumSteps ? StepSpots[Step] : SeatSpot;
    const double Lower = SuspensionCm * 0.5 + 15.0 + WheelRadiusCm;
    return GetActorTransform().TransformPosition(Local - FVector(0, 0, Lower));
}

void AZorvBucketCart::SetOnPoint(AZorvCharacter* Worker, const FVector& Point) const
{
    // A character's location is the middle of its capsule, so it is raised by half the scaled
    // height along the cart's own up direction, which brings the feet to the point on a slope too.
    // Only the cart's yaw is passed on, so the worker stands upright.
    const double Half = double(AZorvCharacter::CapsuleHalfHeightCm) * Worker->GetActorScale3D().Z;
    Worker->SetActorLocationAndRotation(Point + GetActorUpVector() * Half, FRotator(0.0, GetActorRotation().Yaw, 0.0), false, nullptr,
                                        ETeleportType::TeleportPhysics);
}

bool AZorvBucketCart::HopOn(AZorvCharacter* Worker, int32 Step)
{
    // A worker who is down, driving, attached to something or already on a step is refused, so
    // nobody holds two places at once.
    if (!HasAuthority() || !Worker || Worker->Knock.bDown || Driver.Get() == Worker || Worker->GetAttachParentActor() ||
        std::find(Riders.begin(), Riders.end(), TWeakObjectPtr<AZorvCharacter>(Worker)) != Riders.end())
    {
        return false;
    }
    // A negative step asks for the nearest free one. The first free step is taken whatever Best
    // holds, and later ones must be closer. With none free, Step stays negative and the check
    // below refuses.
    if (Step < 0)
    {
        double Best = 0.0;
        for (int32 S = 0; S < NumSteps; ++S)
        {
            const double D = FVector::Dist(GetStepPoint(S), Worker->GetActorLocation());
            if (!Riders[size_t(S)].Get() && (Step < 0 || D < Best))
            {
                Step = S;
                Best = D;
            }
        }
    }
    if (Step < 0 || Step >= NumSteps || Riders[size_t(Step)].Get())
    {
        return false;
    }
    // Hands off the barrow before the feet leave the ground.
    if (AZorvWheelbarrow* Barrow = AZorvWheelbarrow::FindPushedBy(Worker))
    {
        Barrow->StopPushing(true);
    }
    Riders[size_t(Step)] = Worker;
    // Movement is switched off before the worker is placed and attached, so that walking or
    // falling does not work against the ride.
    if (UCharacterMovementComponent* Move = Worker->GetCharacterMovement())
    {
        Move->StopMovementImmediately();
        Move->SetMovementMode(MOVE_None);
    }
    SetAboard(Worker, true);
    SetOnPoint(Worker, GetStepPoint(Step));
    // The attachment keeps the world position the worker has at this moment, so placing on the
    // step has to come first.
    Worker->AttachToComponent(Body.Get(), FAttachmentTransformRules::KeepWorldTransform);
    Worker->MulticastSfx(EZorvSfx::Place, Worker->GetActorLocation());
    OnRep_Riders();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Cart] %s hops on (step %d)", CrewName(Worker).c_str(), Step);
    return true;
}

void AZorvBucketCart::RemoveRider(AZorvCharacter* Worker, bool bThrown, const FVector& LaunchVelocity)
{
    const auto Found = std::find(Riders.begin(), Riders.end(), TWeakObjectPtr<AZorvCharacter>(Worker));
    if (!HasAuthority() || !Worker || Found == Riders.end())
    {
        return;
    }
    // The index is kept for the landing spot worked out below. The step is freed before anything
    // else happens, so OnRep_Riders no longer counts this worker as riding.
    const int32 Step = int32(Found - Riders.begin());
    *Found = nullptr;
    Worker->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
    SetAboard(Worker, false);
    // Drops any pitch and roll the worker took over from the cart.
    Worker->SetActorRotation(FRotator(0.0, Worker->GetActorRotation().Yaw, 0.0));
    if (UCharacterMovementComponent* Move = Worker->GetCharacterMovement())
    {
        Move->SetMovementMode(MOVE_Falling);
    }
    bool bWasThrown = false;
    if (bThrown)
    {
        if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this))
        {
            // The launch velocity is used only here. If the subsystem is absent or turns the
            // incident down, bWasThrown stays false and the worker is set down beside the cart
            // instead.
            bWasThrown = Slapstick->RecordIncident(Worker, LaunchVelocity, EZorvSlapCause::Vehicle, Driver.Get(), true, "bucket cart");
            if (bWasThrown)
            {
                if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
                {
                    Day->GrantUnlock(FName("Cart.Thrown"));
                }
            }
        }
    }
    if (!bWasThrown)
    {
        // The worker goes 90 cm outward, along the level line from the cart's centre through the
        // step, and 20 cm up. If the step is straight above or below the centre, which a tilted
        // cart can bring about, there is no outward direction and just the lift remains.
        const FVector Out = GetStepPoint(Step) - GetActorLocation();
        const FVector D = Horizontal(Out) < 0.0001 ? FVector::ZeroVector : FVector(Out.X, Out.Y, 0).GetSafeNormal();
        FVector Spot = Worker->GetActorLocation() + D * 90.0 + FVector(0, 0, 20);
        Worker->FindTeleportSpot(Spot);
        Worker->SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
    }
    OnRep_Riders();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Cart] %s %s", CrewName(Worker).c_str(), bWasThrown ? "is thrown off" : "hops off");
}

// Brings movement and attachment in line with Riders. It runs as the notify, after the host's own
// changes, and from Tick while anyone rides or is tracked, so a repeated run must leave settled
// riders alone. TrackedRiders remembers who was aboard, because Riders alone cannot show who has
// just left.
void AZorvBucketCart::OnRep_Riders()
{
    for (int32 S = 0; S < int32(Riders.size()); ++S)
    {
        AZorvCharacter* Rider = Riders[size_t(S)].Get();
        if (!Rider)
        {
            continue;
        }
        if (UCharacterMovementComponent* Move = Rider->GetCharacterMovement(); Move && Move->MovementMode != MOVE_None)
        {
            Move->SetMovementMode(MOVE_None);
        }
        if (std::find(TrackedRiders.begin(), TrackedRiders.end(), Riders[size_t(S)]) == TrackedRiders.end())
        {
            TrackedRiders.push_back(Rider);
        }
        // Our own rider stands on the step at once, without waiting for the host's attachment.
        if (!HasAuthority() && Rider->GetLocalRole() == ROLE_AutonomousProxy && Rider->GetAttachParentActor() != this)
        {
            SetOnPoint(Rider, GetStepPoint(S));
            Rider->AttachToComponent(Body.Get(), FAttachmentTransformRules::KeepWorldTransform);
        }
    }
    // Goes backwards because entries are erased on the way.
    for (int32 I = int32(TrackedRiders.size()) - 1; I >= 0; --I)
    {
        AZorvCharacter* Worker = TrackedRiders[size_t(I)].Get();
        if (!Worker)
        {
            TrackedRiders.erase(TrackedRiders.begin() + I);
            continue;
        }
        // A former rider who now drives stays tracked with movement untouched, so that taking the
        // seat does not switch it back on.
        const bool bRides = std::find(Riders.begin(), Riders.end(), TrackedRiders[size_t(I)]) != Riders.end();
        if (bRides || Driver.Get() == Worker)
        {
            continue;
        }
        // The player's own worker is detached locally at once, matching the early attachment
        // above.
        if (!HasAuthority() && Worker->GetLocalRole() == ROLE_AutonomousProxy && Worker->GetAttachParentActor() == this)
        {
            Worker->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
            Worker->SetActorRotation(FRotator(0.0, Worker->GetActorRotation().Yaw, 0.0));
        }
        // On a client this means the host's detachment has not arrived yet. The entry stays in the
        // list and a later tick tries again.
        if (Worker->GetAttachParentActor() == this)
        {
            continue;
        }
        // Movement comes back only if it is still off and the worker is not knocked down. Tracking
        // ends in either case.
        if (UCharacterMovementComponent* Move = Worker->GetCharacterMovement(); Move && Move->MovementMode == MOVE_None && !Worker->Knock.bDown)
        {
            Move->SetMovementMode(MOVE_Falling);
        }
        TrackedRiders.erase(TrackedRiders.begin() + I);
    }
}

// --- Interact and prompt ---

void AZorvBucketCart::Interact(IZorvWorker* InWorker)
{
    AZorvCharacter* Worker = dynamic_cast<AZorvCharacter*>(InWorker);
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    // The order of these cases decides what the one key does: a rider gets off, the bed is served
    // if aimed at, and otherwise the worker hops on beside a driver or takes the wheel.
    // GetPromptText tests in the same order, so a change here needs one there.
    if (std::find(Riders.begin(), Riders.end(), TWeakObjectPtr<AZorvCharacter>(Worker)) != Riders.end())
    {
        RemoveRider(Worker, false, FVector::ZeroVector);
        return;
    }
    if (Driver.Get() == Worker || Worker->GetAttachParentActor())
    {
        return;
    }
    if (IsAimingAtBed(Worker))
    {
        // bHolding is false for any item that is no bucket, not just for empty hands. With a
        // bucket in hand and no free holder, or without one and nothing racked, the press falls
        // through to riding or driving.
        const bool bHolding = HoldsBucket(Worker);
        const int32 Racked = CountRackedBuckets();
        if (bHolding && Racked < NumRacks)
        {
            RackHeldBucket(Worker);
            return;
        }
        if (!bHolding && Racked > 0)
        {
            TakeRackedBucket(Worker);
            return;
        }
    }
    if (Driver.Get())
    {
        HopOn(Worker, -1);
        return;
    }
    // Driving needs a player's controller. Workers without one can still rack buckets and ride.
    if (!Worker->GetController<APlayerController>())
    {
        return;
    }
    if (AZorvWheelbarrow* Barrow = AZorvWheelbarrow::FindPushedBy(Worker))
    {
        Barrow->StopPushing(true);
    }
    SetAboard(Worker, true);
    SetOnPoint(Worker, GetStepPoint(-1));
    if (SeatDriver(Worker, false))
    {
        UE_LOG(LogZorvane, Log, "[Cart] %s drives", CrewName(Worker).c_str());
    }
}

FText AZorvBucketCart::GetPromptText(IZorvWorker* Viewer) const
{
    const FText Desc = GetBulkDescription();
    const AZorvCharacter* Worker = dynamic_cast<const AZorvCharacter*>(Viewer);
    if (!Worker)
    {
        return Desc;
    }
    // The const_cast serves just to build a weak pointer for the comparison; nothing is changed
    // through it.
    if (std::find(Riders.begin(), Riders.end(), TWeakObjectPtr<AZorvCharacter>(const_cast<AZorvCharacter*>(Worker))) != Riders.end())
    {
        return NSLOCTEXT("ZorvBucketCart", "Riding", "Riding the bucket cart   [E] hop off");
    }
    if (IsAimingAtBed(Worker))
    {
        const bool bHolding = HoldsBucket(Worker);
        const int32 Racked = CountRackedBuckets();
        // Held is set only when HoldsBucket is true, and that has already checked that the
        // inventory exists.
        const FZorvItemInstance* Held = bHolding ? &Worker->Inventory->GetActiveItem() : nullptr;
        const bool bCanPour = Held && Held->Amount > 0.f && CanAcceptBulk(Held->Resource.Get());
        if (bHolding && Racked < NumRacks)
        {
            return FText::Format(NSLOCTEXT("ZorvBucketCart", "Rack", "{0}   [E] rack your {1}{2}"), Desc, Held->DisplayName(),
                                 bCanPour ? NSLOCTEXT("ZorvBucketCart", "OrPour", "   [LMB] pour it into a racked one") : FText());
        }
        if (!bHolding && Racked > 0)
        {
            return FText::Format(NSLOCTEXT("ZorvBucketCart", "Unrack", "{0}   [E] take a bucket out"), Desc);
        }
        // Reached with a bucket in hand and no holder free, when pouring is what is left to do at
        // the bed.
        if (bHolding && bCanPour)
        {
            return FText::Format(NSLOCTEXT("ZorvBucketCart", "Pour", "{0}   [LMB] pour into a racked bucket"), Desc);
        }
    }
    if (Driver.Get())
    {
        const bool bFull = std::all_of(Riders.begin(), Riders.end(), [](const TWeakObjectPtr<AZorvCharacter>& R) { return R.Get() != nullptr; });
        return bFull ? FText::Format(NSLOCTEXT("ZorvBucketCart", "Full", "{0} (full up)"), Desc)
                     : FText::Format(NSLOCTEXT("ZorvBucketCart", "HopOn", "{0}   [E] hop on the step"), Desc);
    }
    return FText::Format(NSLOCTEXT("ZorvBucketCart", "Drive", "{0}   [E] drive   (aim at the bed to rack buckets)"), Desc);
}

// --- Tipping ---

void AZorvBucketCart::UpdateTipping(float DeltaSeconds)
{
    // Below this tilt nothing pours and the target is forgotten, so the next tip makes a new
    // choice.
    if (BedTilt < 0.55f)
    {
        bTipTargetChosen = false;
        TipTarget = nullptr;
        return;
    }
    UWorld* World = GetWorld();
    const FVector P = BedHinge ? BedHinge->GetComponentLocation() : GetActorLocation();
    const FVector F = GetActorForwardVector();
    // The target is chosen once per tip and kept while the bed is up, so the load does not switch
    // to another container if the cart rolls on.
    if (!bTipTargetChosen)
    {
        bTipTargetChosen = true;
        AActor* Best = nullptr;
        double BestH = 0.0;
        for (AActor* Actor : World->GetActors())
        {
            // Piles and characters are passed over even if they take bulk. If no other container
            // is in reach, the load goes on the ground.
            if (!IsValid(Actor) || Actor == this || Cast<AZorvPileActor>(Actor) || Cast<AZorvCharacter>(Actor) || !dynamic_cast<IZorvBulkContainer*>(Actor))
            {
                continue;
            }
            const FBox Box = CollidingBounds(Actor);
            // Distance is taken to the nearest point of the colliding box, so a large container
            // counts by its near side and not by its origin. An actor without a colliding body is
            // measured at its location.
            const FVector Q = Box.IsValid ? Box.GetClosestPointTo(P) : Actor->GetActorLocation();
            const double H = Horizontal(Q - P);
            if (H > 240.0)
            {
                continue;
            }
            // Beyond 15 cm the container has to lie ahead: a dot product of 0.1 admits directions
            // up to about 84 degrees off a level cart's forward axis. Closer in, the direction
            // says little and is not tested.
            if (H > 15.0 && (FVector(Q.X - P.X, Q.Y - P.Y, 0).GetSafeNormal() | F) < 0.1)
            {
                continue;
            }
            if (!Best || H < BestH)
            {
                Best = Actor;
                BestH = H;
            }
        }
        TipTarget = Best;
        UE_LOG(LogZorvane, Log, "[Cart] tipping the bed (%.0f L in %d buckets) into %s", double(GetRackedLitres()), CountRackedBuckets(),
               Best ? Best->GetName().c_str() : "the ground");
    }
    // The buckets share a rate of 420 litres per second, lowest holder first. A tick of 1/60 s has
    // 7 litres to pour, so one bucket can finish and the next begin within it.
    float Budget = DeltaSeconds * 420.f;
    bool bPoured = false;
    AActor* Target = TipTarget.Get();
    IZorvBulkContainer* Into = dynamic_cast<IZorvBulkContainer*>(Target);
    for (FZorvItemInstance& R : Racks)
    {
        if (Budget <= 0.f)
        {
            break;
        }
        if (!R.Tool || !R.Resource || R.Amount <= 0.01f)
        {
            continue;
        }
        float Q = std::min(R.Amount, Budget);
        if (!Into)
        {
            AZorvPileActor::SpawnOrTopUp(World, R.Resource.Get(), Q, P + F * 90.0, true);
        }
        else if (Into->CanAcceptBulk(R.Resource.Get()))
        {
            // The container may take less than it is offered, and just the amount it reports
            // leaves the bucket. If it refuses the resource, the bucket keeps its load and the
            // loop goes on, as the next one may hold something it accepts.
            Q = Into->AddBulkAt(R.Resource.Get(), Q, Driver.Get(), P + F * 40.0);
        }
        else
        {
            Q = 0.f;
        }
        R.Amount -= Q;
        if (R.Amount <= 0.01f)
        {
            R.Amount = 0.f;
            R.Resource = nullptr;
        }
        Budget -= Q;
        bPoured = bPoured || Q > 0.f;
    }
    if (bPoured)
    {
        OnRep_Racks();
        ForceNetUpdate();
        if (Cast<AZorvSellHopper>(Target))
        {
            if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(World))
            {
                Day->GrantUnlock(FName("First.CartTipped"));
            }
        }
    }
}

// --- Crashes ---

bool AZorvBucketCart::DetectHit(TArray<FVelocitySample>& History, double Time, const FVector& V, FVector& OutPeak, double& OutLost)
{
    History.push_back({Time, V});
    // Only the last 0.12 s are compared, so a stop has to shed speed at some 2,700 cm/s^2 on
    // average to pass the 320 cm/s limit below. Slower braking does not count.
    while (!History.empty() && Time - History.front().Time > 0.12)
    {
        History.erase(History.begin());
    }
    OutPeak = V;
    for (const FVelocitySample& Sample : History)
    {
        if (Horizontal(Sample.Velocity) > Horizontal(OutPeak))
        {
            OutPeak = Sample.Velocity;
        }
    }
    const double S = Horizontal(OutPeak);
    // The loss is the length of the velocity difference, so bouncing back counts in full: from 600
    // to -200 is 800 lost.
    OutLost = Horizontal(OutPeak - V);
    // Going from 700 to 200 cm/s loses 500, and 200 is below 45% of 700 (315), so it is a hit. A
    // sharp turn at a steady 600 gives a difference of about 849 but keeps its speed, and the last
    // test rules it out.
    return S > 380.0 && OutLost > 320.0 && Horizontal(V) < 0.45 * S;
}

FString AZorvBucketCart::CrewMessage(int32 N) { return Str::Printf("The bucket cart stopped. %d of the crew did not.", N); }

void AZorvBucketCart::CheckCrash()
{
    const UWorld* World = GetWorld();
    const FVector V = Body && Body->IsSimulatingPhysics() ? Body->GetPhysicsLinearVelocity() : GetVelocity();
    const double T = World ? World->GetTimeSeconds() : 0.0;
    FVector Peak;
    double Lost = 0.0;
    const bool bHit = DetectHit(VelocityHistory, T, V, Peak, Lost);
    // An up vector with Z below 0.35 means the cart leans by more than about 70 degrees.
    const bool bRolled = !bHit && GetActorUpVector().Z < 0.35;
    if (!bHit && !bRolled)
    {
        LastVelocity = V;
        return;
    }
    if (bHit)
    {
        // V is already the speed after the stop, so the throw is based on the peak before it. In a
        // roll without a hit, LastVelocity still holds the value of the previous tick.
        LastVelocity = Peak;
    }
    // One crash can meet the tests on several ticks in a row, so those within 1.5 s of the last
    // counted crash are ignored.
    if (T - LastCrashAt <= 1.5)
    {
        LastVelocity = V;
        return;
    }
    LastCrashAt = T;
    // At a level 700 cm/s, riders leave with 595 forward and 420 up, plus 120 in a random level
    // direction of their own.
    const FVector Base = LastVelocity * 0.85 + FVector(0, 0, 420);
    // The fixed seed gives the same run of random numbers each time the program starts, and the
    // carts of one process share it.
    static std::mt19937 Random(0x5A17u);
    std::uniform_real_distribution<double> Unit(-1.0, 1.0);
    TArray<AZorvCharacter*> Thrown;
    // The riders are copied out first because RemoveRider changes Riders while it works. The copy
    // also supplies the count for the message below.
    for (const TWeakObjectPtr<AZorvCharacter>& Rider : Riders)
    {
        if (AZorvCharacter* Worker = Rider.Get())
        {
            Thrown.push_back(Worker);
        }
    }
    for (AZorvCharacter* Worker : Thrown)
    {
        FVector R;
        do
        {
            // Points outside the unit ball are drawn again so that no direction is favoured. Those
            // with hardly any level part are redrawn too, since normalising them would give no
            // usable direction.
            R = FVector(Unit(Random), Unit(Random), Unit(Random));
        } while (R.SizeSquared() > 1.0 || R.Size() < 0.01 || Horizontal(R) < 1e-6);
        RemoveRider(Worker, true, Base + FVector(R.X, R.Y, 0).GetSafeNormal() * 120.0);
    }
    // A roll unseats the driver, while after a hit the driver keeps the seat. The riders go first
    // because RemoveRider passes the current driver on with their incident.
    if (bRolled)
    {
        if (AZorvCharacter* Former = Driver.Get())
        {
            EjectDriver();
            if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this))
            {
                Slapstick->RecordIncident(Former, Base, EZorvSlapCause::Vehicle, nullptr, true, "bucket cart");
            }
        }
    }
    if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
    {
        Day->GrantUnlock(FName("Cart.Crashed"));
        if (!Thrown.empty())
        {
            Day->PostEvent(CrewMessage(int32(Thrown.size())));
        }
    }
    UE_LOG(LogZorvane, Log, "[Cart] crash (%s, %.0f cm/s lost): %d rider(s) thrown", bRolled ? "rolled" : "hit", Lost, int32(Thrown.size()));
    LastVelocity = V;
}

void AZorvBucketCart::HoldOnSlope()
{
    const UWorld* World = GetWorld();
    // Applies only to a simulated cart without a driver and with at least one wheel compressed, so
    // a cart in the air falls freely.
    if (Driver.Get() || !Body || !Body->IsSimulatingPhysics() || !World ||
        std::none_of(WheelCompressionCm.begin(), WheelCompressionCm.end(), [](float C) { return C > 0.f; }))
    {
        return;
    }
    const double M = Body->GetMass();
    const double G = -980.0; // the physics scene's gravity, cm/s^2
    const FVector U = GetActorUpVector();
    const FVector V = Body->GetPhysicsLinearVelocity();
    // The first part cancels gravity's pull along the cart's floor plane: zero on level ground,
    // about 170 cm/s^2 on a 10 degree slope. The second brakes sliding in that plane, so 100 cm/s
    // is slowed by 200 cm/s^2. Movement along the cart's up axis is left alone. A force acts for
    // one step, so Tick has to apply it again each time.
    Body->AddForce((U * U.Z - FVector::UpVector) * (M * G) - (V - U * (V | U)) * (2.0 * M));
}

// --- Looks ---

void AZorvBucketCart::OnRep_Racks()
{
    // One cached mesh serves all carts. The weak pointer does not keep it loaded, so it is fetched
    // again once it has lapsed.
    static TWeakObjectPtr<UStaticMesh> FillMesh;
    if (!FillMesh.Get())
    {
        FillMesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_BucketFill.SM_BucketFill"));
    }
    for (int32 I = 0; I < NumRacks && I < int32(RackBuckets.size()) && I < int32(Racks.size()); ++I)
    {
        UStaticMeshComponent* Bucket = RackBuckets[size_t(I)].Get();
        UStaticMeshComponent* Fill = RackFills[size_t(I)].Get();
        const FZorvItemInstance& R = Racks[size_t(I)];
        UStaticMesh* Held = R.Tool && !R.Tool->HeldMesh.IsNull() ? R.Tool->HeldMesh.LoadSynchronous() : nullptr;
        if (!Bucket || !Fill || !Held)
        {
            // Hiding the bucket also hides the fill that hangs from it, which is what the second
            // argument is for.
            if (Bucket)
            {
                Bucket->SetVisibility(false, true);
            }
            continue;
        }
        // Mesh and scale are touched only when the mesh differs. PlacedScale can shrink the bucket
        // but not enlarge it past 1, which is also the scale without that entry.
        if (Bucket->GetStaticMesh() != Held)
        {
            Bucket->SetStaticMesh(Held);
            const auto Scale = R.Tool->Stats.find(FName("PlacedScale"));
            Bucket->SetRelativeScale3D(FVector(std::min(Scale != R.Tool->Stats.end() ? double(Scale->second) : 1.0, 1.0)));
        }
        Bucket->SetVisibility(true, false);
        // The divisor is at least 1, so a tool without capacity does not cause a division by zero.
        const float Fraction = std::clamp(R.Amount / std::max(HolderCapacity(I), 1.f), 0.f, 1.f);
        if (Fraction > 0.f && R.Resource && FillMesh.Get())
        {
            Fill->SetStaticMesh(FillMesh.Get());
            // The surface rises and widens with the load: half full puts it at 26 * 0.5 + 3 = 16
            // and scales it by 0.925.
            Fill->SetRelativeLocation(FVector(0, 0, 26.0 * Fraction + 3.0));
            Fill->SetRelativeScale3D(FVector(0.15 * Fraction + 0.85));
            // A dynamic material made on an earlier call is found here and recoloured; a new one
            // is made only if the fill does not have one yet.
            UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(Fill->GetMaterial(0));
            if (!Dynamic)
            {
                Dynamic = UMaterialInstanceDynamic::Create(Fill->GetMaterial(0), this);
                Fill->SetMaterial(0, Dynamic);
            }
            Dynamic->SetVectorParameterValue(FName("Color"), R.Resource->PileColor);
            Fill->SetVisibility(true, false);
        }
        else
        {
            Fill->SetVisibility(false, false);
        }
    }
}

void AZorvBucketCart::BuildVisuals()
{
    // This comes to -62, the level the step heights are measured from. Loaded art is shown at its
    // own size, so the constructor's scales are reset to 1; where a mesh fails to load, they stay.
    const double Z0 = -double(WheelRadiusCm) - (double(SuspensionCm) * 0.5 + 15.0);
    if (UStaticMesh* Art = LoadVehicleProp("SM_BucketCart_Body"))
    {
        BodyMesh->SetStaticMesh(Art);
        BodyMesh->SetRelativeScale3D(FVector(1.0));
        BodyMesh->SetRelativeLocation(FVector(0, 0, Z0));
    }
    if (UStaticMesh* Art = LoadVehicleProp("SM_BucketCart_Bed"))
    {
        BedMesh->SetStaticMesh(Art);
        BedMesh->SetRelativeScale3D(FVector(1.0));
        BedMesh->SetRelativeLocation(FVector::ZeroVector);
    }
    BedHinge->SetRelativeLocation(FVector(102, 0, Z0 + 66.0));
    if (UStaticMesh* Art = LoadVehicleProp("SM_BucketCart_Wheel"))
    {
        for (UStaticMeshComponent* Wheel : WheelMeshes)
        {
            Wheel->SetStaticMesh(Art);
            Wheel->SetRelativeScale3D(FVector(1.0));
        }
    }
}

// --- Play ---

void AZorvBucketCart::BeginPlay()
{
    AZorvVehicle::BeginPlay();
    // The lengths are set again once the base class has started, because the code here indexes
    // both arrays by holder and step.
    Racks.resize(NumRacks);
    Riders.resize(NumSteps);
    OnRep_Racks();
}

void AZorvBucketCart::EndPlay(EEndPlayReason Reason)
{
    if (HasAuthority())
    {
        // The loop runs over a copy because RemoveRider writes to Riders. Riders get off before
        // the base class ends play, so none is left with movement switched off on a cart that is
        // going away.
        for (const TWeakObjectPtr<AZorvCharacter>& Rider : TArray<TWeakObjectPtr<AZorvCharacter>>(Riders))
        {
            if (AZorvCharacter* Worker = Rider.Get())
            {
                RemoveRider(Worker, false, FVector::ZeroVector);
            }
        }
    }
    AZorvVehicle::EndPlay(Reason);
}

void AZorvBucketCart::Tick(float DeltaSeconds)
{
    AZorvVehicle::Tick(DeltaSeconds);
    // Running this each tick finishes what a single notify could not, such as a former rider still
    // waiting for the host's detachment.
    if (std::any_of(Riders.begin(), Riders.end(), [](const TWeakObjectPtr<AZorvCharacter>& R) { return R.Get() != nullptr; }) || !TrackedRiders.empty())
    {
        OnRep_Riders();
    }
    // Pouring, crashes and the upkeep of steps are the host's work; clients see the results
    // through the replicated arrays.
    if (!HasAuthority())
    {
        return;
    }
    UpdateTipping(DeltaSeconds);
    CheckCrash();
    for (TWeakObjectPtr<AZorvCharacter>& Rider : Riders)
    {
        const AZorvCharacter* Worker = Rider.Get();
        // IsStale tells a step whose worker has been destroyed from one that was free all along.
        if (!Worker && !Rider.IsStale())
        {
            continue;
        }
        // A rider who was knocked down or detached elsewhere loses the step without being moved.
        // The next tick's OnRep_Riders finds the worker still tracked and gives movement back
        // where it is due.
        if (!Worker || Worker->Knock.bDown || Worker->GetAttachParentActor() != this)
        {
            Rider = nullptr;
            ForceNetUpdate();
        }
    }
    HoldOnSlope();
}
