// AZorvCharacter: the spoil sack and the bucket. The sack is worn and filled by digging; it is
// emptied into a container or tipped out on the floor. The bucket scoops from containers and
// piles and pours into a container or onto the ground. The server owns both loads; the pour
// plays at once on the owner's machine and follows on the others through MulticastPour.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

#include <algorithm>
#include <cmath>

namespace
{
// Litres by number of sack unlocks, from nothing at zero to 1200 at five. SackCapacityFor clamps
// its index to 0..5, so the table and that clamp must change together.
constexpr float SackCapacityTable[] = {0.f, 150.f, 300.f, 500.f, 800.f, 1200.f};

// Runs before the casts to a container, so an actor that is null or already being destroyed counts
// as no target.
bool IsLiveActor(const AActor* Actor)
{
    return Actor && IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

// Encodes to sRGB bytes for the trip over the network; MulticastPour_Implementation undoes it with
// FromSRGBColor, so the two must stay a pair.
FColor ToWireColor(const FLinearColor& C)
{
    return C.ToFColor(true);
}
} // namespace

// --- Sack ---

float AZorvCharacter::SackCapacityFor(int32 SackUnlocks)
{
    // Counts outside the table take its ends: -1 gives 0 litres and 7 gives 1200.
    return SackCapacityTable[std::clamp(SackUnlocks, 0, 5)];
}

float AZorvCharacter::GetSackCapacity() const
{
    // Without a site there is no company and so no sack.
    return IZorvWorkerSite::Find(GetWorld()) ? SackCapacityFor(CountUnlocks("Upgrade.Sack")) : 0.f;
}

// Returns the litres left over, not the litres taken. With a capacity of 150, 140 held and 30
// offered, a plain call takes 10 and returns 20; with bForce it takes all 30, returns 0 and leaves
// the sack over its capacity. Even bForce puts nothing into a sack whose capacity is 0.
float AZorvCharacter::AddToSack(UZorvResourceDef* Resource, float Litres, bool bForce)
{
    // Written as a negated comparison so that a NaN amount is turned away along with zero and
    // negative ones.
    if (!Resource || !(Litres > 0.f))
    {
        return 0.f;
    }
    const float Capacity = GetSackCapacity();
    // A forced load can leave more in the sack than it holds, so the room is kept from going
    // negative.
    const float Room = std::max(Capacity - GetSackLitres(), 0.f);
    const float Taken = bForce && Capacity > 0.f ? Litres : std::min(Room, Litres);
    if (Taken <= 0.f)
    {
        return Litres;
    }
    FZorvSackEntry::AddTo(Sack, Resource, Taken);
    UpdateWalkSpeed();
    return Litres - Taken;
}

// With a Target the sack goes into that container and At is not used; without one it is tipped out
// at At. Most refusals are silent; only an unsuitable container is reported to the worker.
void AZorvCharacter::ServerSackAction_Implementation(AActor* Target, const FVector& At)
{
    if (Knock.bDown)
    {
        return;
    }
    UWorld* World = GetWorld();
    const FVector CameraAt = GetServerCameraLocation();
    if (Target)
    {
        // A coarse test on the actor's root. Its 650 cm is wider than the 500 cm allowed to the
        // surface below, so a large container with a distant root still gets to the finer test.
        if (!IsLiveActor(Target) || FVector::Dist(Target->GetActorLocation(), GetActorLocation()) > 650.0)
        {
            return;
        }
        // The container's nearest surface, not its root, must be in reach and in sight of the
        // camera: a long cart or a wide bin is emptied into from its near side.
        const FVector Closest = NearestSurfaceSeen(Target, "ZorvSackReach");
        if (FVector::Dist(Closest, CameraAt) > 500.0 || !HasClearLine(Closest, Target, 30.f, "ZorvSackLOS"))
        {
            return;
        }
        IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Target);
        if (!Container)
        {
            ClientMessage(NSLOCTEXT("ZorvCharacter", "SackNoRoom", "That container can't take what's in your sack."));
            return;
        }
        float Moved = 0.f;
        for (int32 I = int32(Sack.size()) - 1; I >= 0; --I)
        {
            FZorvSackEntry& Entry = Sack[I];
            // Each resource is judged by itself: what this container refuses stays in the sack
            // while the rest goes in.
            if (!Entry.Resource || !Container->CanAcceptBulk(Entry.Resource.Get()))
            {
                continue;
            }
            // The container's answer is held to 0..Entry.Litres, so an answer of 45 for an entry
            // of 40 counts as 40 and the entry can't go negative.
            const float Taken = std::clamp(Container->AddBulk(Entry.Resource.Get(), Entry.Litres, this), 0.f, Entry.Litres);
            Entry.Litres -= Taken;
            Moved += Taken;
            // A remnant of half a litre or less goes with its entry: 30 litres with 29.7 taken
            // leaves 0.3, and the entry is erased. This must stay the last use of Entry, as the
            // erase ends the reference.
            if (Entry.Litres <= 0.5f)
            {
                Sack.erase(Sack.begin() + I);
            }
        }
        UpdateWalkSpeed();
        if (Moved > 0.5f)
        {
            MulticastSfx(EZorvSfx::Pour, Closest);
            MulticastSwing();
            ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "SackEmptied", "Emptied {0} clods from your sack."), ClodCount(Moved)));
        }
        else
        {
            ClientMessage(NSLOCTEXT("ZorvCharacter", "SackNoRoom", "That container can't take what's in your sack."));
        }
        return;
    }
    if (!World || FVector::Dist(At, CameraAt) > 400.0)
    {
        return;
    }
    const FVector Along = (At - CameraAt).GetSafeNormal();
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvSackDump"), false, uint64(GetUniqueID()) + 1);
    // The trace runs 20 cm past At so that a point right on the floor is still struck. The hit
    // must then lie within 40 cm of At: looking straight down at the floor over a table top 80 cm
    // high, the trace stops 80 cm short and the request is refused.
    if (!World->LineTraceSingleByChannel(Hit, CameraAt, At + Along * 20.0, ECC_WorldStatic, Params) ||
        FVector::Dist(Hit.ImpactPoint, At) > 40.0)
    {
        return;
    }
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    // Must come before the sack is cleared: with no site there is nothing to drop the spoil, and
    // the load would vanish.
    if (!Site)
    {
        return;
    }
    float Dropped = 0.f;
    for (const FZorvSackEntry& Entry : Sack)
    {
        if (Entry.Resource && Entry.Litres > 0.f)
        {
            // One drop for each entry, begun 10 cm above the surface the server's own trace found,
            // not at the point the client sent.
            Site->DropSpoil(Entry.Resource.Get(), Entry.Litres, Hit.ImpactPoint + FVector(0, 0, 10), 0, FVector::ZeroVector);
            Dropped += Entry.Litres;
        }
    }
    Sack.clear();
    UpdateWalkSpeed();
    if (Dropped > 0.5f)
    {
        MulticastSfx(EZorvSfx::Pour, Hit.ImpactPoint);
        MulticastSwing();
    }
}

// --- Bucket ---

int32 AZorvCharacter::BucketCapacityClods(float CapacityLitres)
{
    // At least one clod, even for a tool without capacity. PlayPour divides by this, so it must
    // not be zero.
    return std::max(1, ClodCount(CapacityLitres));
}

// Falls back to a brown for a missing resource, so callers may pass the pointer unchecked.
FLinearColor AZorvCharacter::ClodColorOf(const UZorvResourceDef* Resource)
{
    return Resource ? Resource->PileColor : FLinearColor(0.25f, 0.15f, 0.075f, 1.f);
}

// On a box the pour goes to a point above its centre at 70 percent of its half height, wherever
// the box was struck: centre at 100 and half height 50 give 135, below the top at 150. UseBucket
// and PredictPourTarget both use this, so the played and the real pour agree on the spot.
FVector AZorvCharacter::GetPourPoint(const FHitResult& Hit)
{
    if (const UBoxComponent* Box = dynamic_cast<const UBoxComponent*>(Hit.GetComponent()))
    {
        return Box->GetComponentLocation() + FVector(0, 0, 0.7 * Box->GetScaledBoxExtent().Z);
    }
    return Hit.ImpactPoint;
}

// Returns true only when something was poured into a container. Scoops and refusals return false,
// which ServerPrimary takes as the sign to play a swing and keep the normal wait. With bPour set
// it never scoops.
bool AZorvCharacter::UseBucket(FZorvItemInstance& Bucket, const FHitResult& Hit, bool bPour)
{
    const UZorvToolDef* Tool = Bucket.Tool.Get();
    if (!Tool || !HasAuthority())
    {
        return false;
    }
    AActor* Actor = Hit.GetActor();
    IZorvBulkContainer* Container = IsLiveActor(Actor) ? dynamic_cast<IZorvBulkContainer*>(Actor) : nullptr;
    const bool bPile = dynamic_cast<IZorvSpoilPile*>(Actor) != nullptr;
    const int32 CapacityClods = BucketCapacityClods(Tool->CapacityLitres);
    // The aim is on something that holds no bulk, such as the ground. Piles close to the hit point
    // are scooped instead while the bucket has room for another clod.
    if (!Container)
    {
        if (!bPour && ClodCount(Bucket.Amount) < CapacityClods)
        {
            ScoopNearbyPiles(Bucket, Hit.ImpactPoint, 2);
        }
        return false;
    }
    UZorvResourceDef* Load = Bucket.Resource.Get();
    // Pouring is tried before scooping, so a loaded bucket empties into a container that accepts
    // the load even on the primary action. Piles are left out, because on those the primary action
    // means scoop.
    if (!bPile && Bucket.Amount > 0.f && Container->CanAcceptBulk(Load))
    {
        // Set only while AddBulkAt runs and put back before either outcome is handled, so no later
        // call sees the delay.
        PourGulpDelay = 0.52f;
        const float Taken = std::clamp(Container->AddBulkAt(Load, Bucket.Amount, this, Hit.ImpactPoint), 0.f, Bucket.Amount);
        PourGulpDelay = 0.f;
        if (Taken > 0.f)
        {
            // The count travels as one byte. Without the clamp 300 clods would wrap to 44; with it
            // 255 are sent, and the smallest pour still shows one.
            MulticastPour(GetPourPoint(Hit), uint8(std::clamp(ClodCount(Taken), 1, 255)), ToWireColor(ClodColorOf(Load)));
            Bucket.Amount -= Taken;
            // A trace of load counts as empty. The resource is cleared with it so that the next
            // scoop may bring another material.
            if (Bucket.Amount <= 0.01f)
            {
                Bucket.Amount = 0.f;
                Bucket.Resource = nullptr;
            }
            Inventory->MarkChanged();
            return true;
        }
        Inventory->MarkChanged();
        ClientMessage(NSLOCTEXT("ZorvCharacter", "TargetFull", "It's full."));
        return false;
    }
    // Everything below scoops, so a pour that found no taker ends here.
    if (bPour)
    {
        return false;
    }
    if (bPile)
    {
        if (ClodCount(Bucket.Amount) >= CapacityClods)
        {
            ClientMessage(NSLOCTEXT("ZorvCharacter", "BucketFull",
                                    "Bucket full - carry it to the hopper at camp and pour it in [LMB], or tip it into a wheelbarrow."));
        }
        else if (Bucket.Amount <= 0.f || !Load || Load == Container->GetBulkResource())
        {
            // The bucket is empty or matches the aimed pile, so one pass over at most two piles is
            // enough.
            ScoopNearbyPiles(Bucket, Hit.ImpactPoint, 2);
        }
        else if (ScoopNearbyPiles(Bucket, Hit.ImpactPoint, 2) > 0.f)
        {
            // The aimed pile is of another material, but a matching one nearby gave something.
            // This second pass may draw on two more, and the message about mixing appears only
            // when the first pass found nothing.
            ScoopNearbyPiles(Bucket, Hit.ImpactPoint, 2);
        }
        else
        {
            ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "MixedChunks",
                                                  "This {0} already holds {1} - tip it out first [RMB], or pour it into a hopper."),
                                        Tool->DisplayName, Load->DisplayName));
        }
        return false;
    }
    const float Free = Bucket.GetFreeLitres();
    if (Free <= 0.f)
    {
        ClientMessage(NSLOCTEXT("ZorvCharacter", "Full", "Container full - pour it into the hopper or a wheelbarrow."));
        return false;
    }
    UZorvResourceDef* Held = Container->GetBulkResource();
    if (!Held)
    {
        return false;
    }
    // A bucket holds one resource at a time; only an empty one may change its kind.
    if (Bucket.Amount > 0.f && Load != Held)
    {
        ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "Mixed", "This {0} already holds {1} - empty it first (RMB)."), Tool->DisplayName,
                                    Load ? Load->DisplayName : FText()));
        return false;
    }
    const float Scoop = Tool->LitresPerUse > 0.f ? Tool->LitresPerUse : 8.f;
    UZorvResourceDef* Taken = nullptr;
    // Asks for one scoop or the free space, whichever is less: 5 litres free and a scoop of 8 ask
    // for 5. The clamp keeps a larger answer from overfilling the bucket.
    const float Litres = std::clamp(Container->TakeBulk(Taken, std::min(Free, Scoop), this), 0.f, std::min(Free, Scoop));
    if (Litres > 0.f && Taken)
    {
        MulticastSfx(EZorvSfx::Scoop, Hit.ImpactPoint);
        Bucket.Resource = Taken;
        Bucket.Amount += Litres;
        Inventory->MarkChanged();
    }
    return false;
}

// Gathers the piles in view or near the aim point, ranks them and draws on up to MaxPiles until
// the bucket is full. Returns the litres gained, and UseBucket relies on 0 meaning that no pile
// matched or gave anything.
float AZorvCharacter::ScoopNearbyPiles(FZorvItemInstance& Bucket, const FVector& AimPoint, int32 MaxPiles)
{
    const UZorvToolDef* Tool = Bucket.Tool.Get();
    if (!HasAuthority() || !Tool || Tool->ToolClass != EZorvToolClass::Container)
    {
        return 0.f;
    }
    const FVector Eye = GetServerCameraLocation();
    const FVector View = GetControlRotation().Vector().GetSafeNormal();
    UZorvResourceDef* Held = Bucket.Amount > 0.01f ? Bucket.Resource.Get() : nullptr;
    struct FCandidate
    {
        AActor* Actor;
        IZorvBulkContainer* Pile;
        double Score;
    };
    TArray<FCandidate> Candidates;
    for (AActor* Actor : ZorvWorkerFixtures::Listed(GetWorld()))
    {
        IZorvBulkContainer* Pile = dynamic_cast<IZorvSpoilPile*>(Actor) ? dynamic_cast<IZorvBulkContainer*>(Actor) : nullptr;
        if (!Pile || !IsLiveActor(Actor) || !Pile->GetBulkResource() || Pile->GetBulkLitres() <= 0.f || (Held && Pile->GetBulkResource() != Held))
        {
            continue;
        }
        const FVector At = Actor->GetActorLocation();
        const double FromEye = FVector::Dist(At, Eye);
        // Closer than 1 cm the direction to the pile means nothing and the division could blow up,
        // so such a pile counts as straight ahead.
        const double Cosine = FromEye < 1.0 ? 1.0 : FVector::DotProduct(View, (At - Eye) / FromEye);
        const double FromAim = FVector::Dist(At, AimPoint);
        // A pile qualifies within 380 cm of the eye and about 31 degrees of the view, or within 90
        // cm of the aim point in any direction.
        if ((FromEye < 380.0 && Cosine > 0.86) || FromAim < 90.0)
        {
            // The lower score wins. A pile 50 cm from the aim with a cosine of 0.9 scores 40 + 50
            // = 90 and beats one dead ahead but 100 cm from the aim, which scores 100.
            Candidates.push_back({Actor, Pile, (1.0 - Cosine) * 400.0 + FromAim});
        }
    }
    std::sort(Candidates.begin(), Candidates.end(), [](const FCandidate& A, const FCandidate& B) { return A.Score < B.Score; });
    const int32 CapacityClods = BucketCapacityClods(Tool->CapacityLitres);
    float Total = 0.f;
    int32 Taken = 0;
    for (const FCandidate& C : Candidates)
    {
        // A bucket shows its capacity in clods up to half a clod past it.
        const float Room = float(CapacityClods) * 12.f + 5.88f - Bucket.Amount;
        // Checked anew for each pile since the last one changed the bucket. With a capacity of 5
        // clods and 40 litres held, Room is 60 + 5.88 - 40 = 25.88.
        if (Taken >= MaxPiles || ClodCount(Bucket.Amount) >= CapacityClods || Room <= 0.5f)
        {
            break;
        }
        // An empty bucket lets piles of every material into the list, and the first to give
        // decides the kind. Later piles of another kind are passed over without counting towards
        // MaxPiles.
        if (Bucket.Amount > 0.01f && C.Pile->GetBulkResource() != Bucket.Resource.Get())
        {
            continue;
        }
        // Read before TakeBulk, since the size of the flying clod depends on what the pile held
        // beforehand.
        const float PileLitres = C.Pile->GetBulkLitres();
        UZorvResourceDef* Got = nullptr;
        const float Litres = std::clamp(C.Pile->TakeBulk(Got, Room, this), 0.f, Room);
        ++Taken;
        if (Litres > 0.f && Got)
        {
            Bucket.Resource = Got;
            Bucket.Amount += Litres;
            Total += Litres;
            // Sized by the smaller of the pile's load and the room, but never by less than 0.2
            // litres. For 8 litres the radius comes to about 10.2.
            const double Radius = 0.82 * std::cbrt(238.7324 * double(std::max(0.2f, std::min(PileLitres, Room))));
            MulticastClodFly(C.Actor->GetActorLocation(), ToWireColor(ClodColorOf(Got)), float(Radius));
        }
    }
    if (Total > 0.f)
    {
        MulticastSfx(EZorvSfx::Vacuum, AimPoint);
        Inventory->MarkChanged();
        UpdateWalkSpeed();
    }
    return Total;
}

// Forecasts where a pour would land and changes nothing. Its tests follow UseBucket's: a loaded
// bucket, a container that accepts the load, and no pile. If those rules change there, they must
// change here too.
bool AZorvCharacter::PredictPourTarget(const FVector& Start, const FVector& Dir, FVector& OutPoint) const
{
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (!Item.IsContainer() || !(Item.Amount > 0.f) || !Item.Resource)
    {
        return false;
    }
    FHitResult Hit;
    if (!TraceView(Start, Dir, std::max(Tool->RangeCm, 350.f), Hit))
    {
        return false;
    }
    IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Hit.GetActor());
    if (!Container || dynamic_cast<IZorvSpoilPile*>(Hit.GetActor()) || !Container->CanAcceptBulk(Item.Resource.Get()))
    {
        return false;
    }
    OutPoint = GetPourPoint(Hit);
    return true;
}

// Places a charge, or empties the held bucket into a container or onto the ground. The client's
// ViewStart is ignored; each trace starts at the server's camera.
void AZorvCharacter::ServerSecondary_Implementation(const FVector& ViewStart, const FVector& InViewDir)
{
    (void)ViewStart;
    if (Knock.bDown)
    {
        return;
    }
    const FVector ViewDir = InViewDir.GetSafeNormal();
    const FVector CameraAt = GetServerCameraLocation();
    if (Blaster->HasLitCharge())
    {
        return;
    }
    FZorvItemInstance* Item = Inventory->GetActiveItemPtr();
    if (!Item)
    {
        return;
    }
    if (Item->Tool && Item->Tool->ToolClass == EZorvToolClass::Explosive)
    {
        FText Why;
        if (Blaster->PlaceCharge(Item->Tool.Get(), CameraAt, ViewDir, false, Why))
        {
            // Durability counts the charges left in the stack. It drops only after a successful
            // placement, and the last charge clears the slot.
            if (--Item->Durability <= 0)
            {
                *Item = FZorvItemInstance();
            }
            Inventory->MarkChanged();
        }
        else if (!Why.IsEmpty())
        {
            ClientMessage(Why);
        }
        return;
    }
    if (!Item->IsContainer() || !(Item->Amount > 0.f))
    {
        return;
    }
    FHitResult Hit;
    // Used when nothing is struck within 300 cm: the load then comes out 1.5 m in front of the
    // camera.
    FVector Point = CameraAt + ViewDir * 150.0;
    if (TraceView(CameraAt, ViewDir, 300.f, Hit))
    {
        Point = Hit.ImpactPoint + Hit.ImpactNormal * 10.0;
        IZorvBulkContainer* Container = IsLiveActor(Hit.GetActor()) ? dynamic_cast<IZorvBulkContainer*>(Hit.GetActor()) : nullptr;
        if (Container && !dynamic_cast<IZorvSpoilPile*>(Hit.GetActor()) && Container->CanAcceptBulk(Item->Resource.Get()))
        {
            // The result is ignored on purpose of control flow: a container that accepts this
            // resource but is full gets its message from UseBucket, and the load stays in the
            // bucket instead of landing on the floor.
            UseBucket(*Item, Hit, true);
            return;
        }
    }
    // Sent before the bucket is cleared, because the count and the colour come from its load.
    MulticastPour(Point, uint8(std::clamp(ClodCount(Item->Amount), 1, 255)), ToWireColor(ClodColorOf(Item->Resource.Get())));
    if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()); Site && Item->Resource)
    {
        Site->DropSpoil(Item->Resource.Get(), Item->Amount, Point, 0, FVector::ZeroVector);
    }
    Item->Amount = 0.f;
    Item->Resource = nullptr;
    Inventory->MarkChanged();
}

// --- Pour playback ---

void AZorvCharacter::PlayPour(const FVector& Where, int32 Clods, const FLinearColor& Color, bool bWithClods)
{
    if (GetNetMode() == NM_DedicatedServer || !GetWorld())
    {
        return;
    }
    // GetPourPhase measures from this moment, and MulticastPour_Implementation uses it to
    // recognise a pour the owner has already played.
    PourStartedAt = GetNow();
    PourPoint = Where;
    PourClods = std::max(Clods, 1);
    const FZorvItemInstance& Item = Inventory->GetActiveItem();
    // The share of a full bucket being poured: 3 clods from a bucket of 6 give 0.5. It never falls
    // below 0.05, and is 1 when the active item is no container.
    PourFraction = Item.IsContainer() && Item.Tool
                       ? std::clamp(float(PourClods) / float(BucketCapacityClods(Item.Tool->CapacityLitres)), 0.05f, 1.f)
                       : 1.f;
    PourColor = Color;
    BucketSwungAt = -100.0;
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        if (bWithClods)
        {
            // Shows at most 14 clods however large the load; PourClods keeps the true count.
            FX->SpawnPourClods(this, Where, Color, std::clamp(PourClods, 1, 14), 0.24f, 0.3f, 0.28f);
        }
        FX->PlaySfxDelayed(EZorvSfx::Pour, GetActorLocation() + GetActorForwardVector() * 60.0, 0.75f, 0.19f);
        if (bWithClods)
        {
            FX->PlaySfxDelayed(EZorvSfx::ClodTumble, Where, 0.9f, 0.48f);
        }
    }
}

// Gives the progress of the pour from 0 up to but not including 1, and -1 when none is running. An
// override of 0 or more replaces the clock.
float AZorvCharacter::GetPourPhase() const
{
    if (PourPhaseOverride >= 0.f)
    {
        return PourPhaseOverride;
    }
    const double Phase = (GetNow() - PourStartedAt) / PourSeconds;
    return Phase >= 0.0 && Phase < 1.0 ? float(Phase) : -1.f;
}

bool AZorvCharacter::IsPouring() const
{
    return GetPourPhase() >= 0.f;
}

void AZorvCharacter::MulticastPour_Implementation(const FVector& Target, uint8 Clods, FColor Color)
{
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // The owner's machine played its own pour when the button went down.
    if (IsLocallyControlled() && GetNow() - PourStartedAt < PourSeconds)
    {
        return;
    }
    // Also reached by the owner when no pour of its own is running, so a pour that was not
    // forecast there is still shown.
    PlayPour(Target, Clods, FLinearColor::FromSRGBColor(Color), true);
}
