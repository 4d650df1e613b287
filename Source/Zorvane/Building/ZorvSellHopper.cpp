/*
 * Turns delivered material into money in two stages: AddBulk puts loads on SellQueue, and the
 * server's Tick drains that queue through SellQueued, which calls SellLitres for each slice.
 * Interact skips the queue and sells a held stack straight through SellLitres. BufferedLitres is
 * the running total of the queue, so the two have to change together. The tier is worked out
 * afresh from the desk's unlocks and drives capacity, price, throughput and the visible parts. Two
 * multicasts start the gulp and sale effects, which run on every machine except a dedicated
 * server.
 */
#include "Zorvane/Building/ZorvSellHopper.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvCompanyDesk.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvSellHopper)
ZNET_FUNCTION(AZorvSellHopper, MulticastGulp, Multicast, Unreliable, (float Litres, float Delay), Litres, Delay)
ZNET_FUNCTION(AZorvSellHopper, MulticastSellFX, Multicast, Unreliable, ())

namespace
{
struct FTierRow
{
    float Rate;
    float Capacity;
    float Price;
    const char* Key;
    const char* Name;
    const char* Part;
};
// Indexed by tier minus one. Row, TierForUpgrades, RestoreQueue and the part loop in the
// constructor all rely on there being five tiers, so a new row means changing them too.
constexpr FTierRow Tiers[5] = {
    {40.f, 400.f, 1.f, "T1", "Delivery Hopper", ""},
    {70.f, 900.f, 1.f, "T2", "Hopper (sideboards)", "SM_HopperT2_Sideboards"},
    {100.f, 1500.f, 1.f, "T3", "Hopper (motor feeder)", "SM_HopperT3_Feeder"},
    {200.f, 3000.f, 1.f, "T4", "Hopper Bank", "SM_HopperT4_Bank"},
    {400.f, 6000.f, 1.05f, "T5", "Rail Loadout", "SM_HopperT5_Loadout"},
};

// Clamping before the subtraction keeps any number inside the table: tier 0 reads the first row
// and tier 9 the last.
const FTierRow& Row(int32 Tier)
{
    return Tiers[std::clamp(Tier, 1, 5) - 1];
}

// Halves round up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
int32 Nearest(double X)
{
    return int32(std::floor(X + 0.5));
}

UStaticMesh* LoadMesh(const FString& Path)
{
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path));
}

// The worker's hand, or none.
const FZorvItemInstance* HandOf(IZorvWorker* Worker)
{
    const UZorvInventoryComponent* Hotbar = Worker ? Worker->GetHotbar() : nullptr;
    return Hotbar ? &Hotbar->GetActiveItem() : nullptr;
}
} // namespace

namespace ZorvHopper
{
float TierRateLitresPerSec(int32 Tier) { return Row(Tier).Rate; }
float TierCapacityLitres(int32 Tier) { return Row(Tier).Capacity; }
float TierPriceMultiplier(int32 Tier) { return Row(Tier).Price; }
FText TierName(int32 Tier) { return FText::MakeLocalized("ZorvHopper", Row(Tier).Key, Row(Tier).Name); }
const char* TierPartMesh(int32 Tier) { return Row(Tier).Part; }
int32 TierForUpgrades(int32 Count) { return std::clamp(1 + Count, 1, 5); }
} // namespace ZorvHopper

AZorvSellHopper::AZorvSellHopper()
{
    SetReplicates(true);
    PrimaryActorTick.bCanEverTick = true;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh.Get());
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    // This scale lasts only with the fallback cube; OnConstruction sets it back to one when the
    // hopper's own mesh loads.
    Mesh->SetRelativeScale3D(FVector(1.6, 1.6, 1.1));
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Mesh.Get());
    // Absolute scale keeps the collision box at its own size while the parent mesh is stretched by
    // the fallback scale or squashed by AnimateGulp.
    Body->SetAbsolute(false, false, true);
    Body->SetRelativeLocation(FVector(0.0, 0.0, 55.0));
    // These are half sizes: with the centre raised by 55, the box reaches from the base up to 110
    // when the parent is unscaled.
    Body->SetBoxExtent(FVector(80.0, 80.0, 55.0), false);
    Body->SetCollisionProfileName(FName("BlockAll"));
    SignPlate = CreateDefaultSubobject<UStaticMeshComponent>("SignPlate");
    SignPlate->SetupAttachment(Mesh.Get());
    SignPlate->SetAbsolute(false, false, true);
    SignPlate->SetRelativeLocation(FVector(-95.0, -112.0, 0.0));
    SignPlate->SetRelativeRotation(FRotator(0.0, 180.0, 0.0));
    SignPlate->SetCollisionProfileName(FName("BlockAll"));
    GaugeNeedle = CreateDefaultSubobject<UStaticMeshComponent>("GaugeNeedle");
    // Hangs on the sign plate rather than the mesh, so the needle shakes along with the plate
    // during a gulp.
    GaugeNeedle->SetupAttachment(SignPlate.Get());
    GaugeNeedle->SetRelativeLocation(FVector(6.75, 0.0, 132.0));
    GaugeNeedle->SetCollisionProfileName(FName("NoCollision"));
    GaugeNeedle->SetCastShadow(false);
    // TierParts[I] belongs to tier I + 2, which the other loops count on. Parts start hidden and
    // without collision until UpdateTierParts turns them on.
    for (int32 Tier = 2; Tier <= 5; ++Tier)
    {
        UStaticMeshComponent* Part = CreateDefaultSubobject<UStaticMeshComponent>(FName(Str::Printf("TierPart%d", Tier)));
        Part->SetupAttachment(Mesh.Get());
        Part->SetAbsolute(false, false, true);
        Part->SetCollisionProfileName(FName("NoCollision"));
        Part->SetVisibility(false);
        TierParts.push_back(Part);
    }
}

void AZorvSellHopper::DeclareProperties(TPropertyBuilder<AZorvSellHopper>& P)
{
    ZPROP(P, ThroughputLitresPerSec).Replicated();
    // Not replicated: each machine derives the capacity from the tier in UpdateTierParts.
    ZPROP(P, BufferCapacityLitres).Edit();
    ZPROP(P, PriceMultiplier).Replicated();
    ZPROP(P, BufferedLitres).Replicated();
    ZPROP(P, bSettleOnGround).Edit();
}

void AZorvSellHopper::OnConstruction(const FTransform& Transform)
{
    AActor::OnConstruction(Transform);
    if (UStaticMesh* Own = LoadMesh("/Game/Zorvane/Art/Props/SM_SellHopper.SM_SellHopper"))
    {
        Mesh->SetStaticMesh(Own);
        Mesh->SetRelativeScale3D(FVector::OneVector);
    }
    else
    {
        Mesh->SetStaticMesh(AZorvPlaceable::DefaultCubeMesh());
    }
    UStaticMesh* Sign = LoadMesh("/Game/Zorvane/Art/Signs/SM_Sign_Hopper.SM_Sign_Hopper");
    SignPlate->SetStaticMesh(Sign);
    SignPlate->SetVisibility(Sign != nullptr);
    GaugeNeedle->SetStaticMesh(LoadMesh("/Game/Zorvane/Art/Signs/SM_Sign_GaugeNeedle.SM_Sign_GaugeNeedle"));
    for (int32 I = 0; I < int32(TierParts.size()); ++I)
    {
        // An asset path repeats the name after a dot, so index 0 loads
        // "SM_HopperT2_Sideboards.SM_HopperT2_Sideboards".
        const FString Name = ZorvHopper::TierPartMesh(I + 2);
        TierParts[I]->SetStaticMesh(LoadMesh("/Game/Zorvane/Art/Props/" + Name + "." + Name));
    }
    // GetTier never returns 0, so the next UpdateTierParts is forced to set visibility and
    // collision again for the meshes just loaded.
    AppliedTier = 0;
}

void AZorvSellHopper::BeginPlay()
{
    AActor::BeginPlay();
    // The rest pose is stored once. AnimateGulp computes each frame from it and not from the
    // current pose, so the shaking cannot add up.
    MeshBaseScale = Mesh->GetRelativeScale3D();
    SignBaseLocation = SignPlate->GetRelativeLocation();
    SignBaseRotation = SignPlate->GetRelativeRotation();
}

double AZorvSellHopper::Now() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

int32 AZorvSellHopper::GetTier() const
{
    const IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld());
    return Desk ? ZorvHopper::TierForUpgrades(Desk->CountUnlocksWithPrefix("Upgrade.Hopper")) : 1;
}

float AZorvSellHopper::GetThroughputFactor() const
{
    // The factor is relative to the first tier, as 0.025 is 1/40. Tier 3 gives 100 * 0.025 = 2.5,
    // and times the default throughput of 40 that is 100 litres a second again.
    return ZorvHopper::TierRateLitresPerSec(GetTier()) * 0.025f;
}

FText AZorvSellHopper::GetTierName() const
{
    return ZorvHopper::TierName(GetTier());
}

bool AZorvSellHopper::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    // Any free space is enough, and different resources may queue together because each load keeps
    // its own.
    return Resource && BufferedLitres < BufferCapacityLitres;
}

float AZorvSellHopper::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    // The finite test matters because std::min below would turn a NaN or an infinite amount into
    // all the room that is left.
    if (!HasAuthority() || !CanAcceptBulk(Resource) || !std::isfinite(Litres))
    {
        return 0.f;
    }
    // A pour may be taken in part: with 390 of 400 litres buffered, an offer of 25 takes 10, and
    // the return value tells the caller so. Negative amounts end at the check below.
    const float Taken = std::min(BufferCapacityLitres - BufferedLitres, Litres);
    if (Taken <= 0.f)
    {
        return 0.f;
    }
    // Stays null for a worker that is not a character; the load then has no seller and nobody is
    // noted as having handed it in.
    AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Instigator);
    FZorvHopperLoad Load;
    Load.Resource = Resource;
    Load.Litres = Taken;
    Load.Seller = Character;
    SellQueue.push_back(Load);
    BufferedLitres += Taken;
    const double At = Now();
    // Pours of 30 litres or more always gulp, smaller ones only when over 2 seconds have passed
    // since the last gulp. A machine trickling in a little at a time therefore does not send a
    // multicast for each call.
    if (Taken >= 30.f || At - LastGulpTime > 2.0)
    {
        LastGulpTime = At;
        MulticastGulp(Taken, Character ? Character->PourGulpDelay : 0.f);
    }
    IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld());
    if (Desk)
    {
        Desk->NoteHopperLitres(Taken);
        if (Character)
        {
            Desk->NoteHandedIn(Character->GetPlayerState());
        }
    }
    return Taken;
}

int64 AZorvSellHopper::SellLitres(UZorvResourceDef* Resource, float Litres, AZorvCharacter* Seller)
{
    // Written as a negated comparison so that a NaN amount is refused as well.
    if (!HasAuthority() || !Resource || !(Litres > 0.f))
    {
        return 0;
    }
    IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld());
    const double Market = Desk ? Desk->MarketMultiplier(Resource) : 1.0;
    const double Crew = Desk ? Desk->SmallCrewMultiplier() : 1.0;
    // The leftover fraction of the previous sale is added before rounding down. SellQueued sells
    // thin slices that may each be worth less than a cent, and without the carry they would earn
    // nothing. For example, 10 litres at quality 1, 3 cents and a market of 1.25 are worth 37.5:
    // the first sale pays 37 and keeps 0.5, the next pays 38.
    const double Value = double(Resource->Quality) * double(Litres) * double(Resource->BaseValueCents) * (Market * Crew * double(PriceMultiplier)) +
                         SaleRemainder;
    const double Cents = std::floor(Value);
    SaleRemainder = std::clamp(Value - Cents, 0.0, 1.0);
    APlayerState* SellerState = Seller ? Seller->GetPlayerState() : nullptr;
    // Money and sale record are booked together, and only when both the working day and the desk
    // exist.
    if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()); Day && Desk)
    {
        Day->AddMoney(int64(Cents), "Delivery");
        Desk->NoteSale(Resource, Litres, int64(Cents), SellerState);
        if (Resource->Category == EZorvResourceCategory::Discovery)
        {
            Desk->NoteFind(Resource, SellerState);
        }
    }
    const double At = Now();
    // A queue being drained sells on every tick, so the effect is held to about one in 0.8
    // seconds.
    if (At - LastSellFxTime > 0.8)
    {
        LastSellFxTime = At;
        MulticastSellFX();
    }
    return int64(Cents);
}

void AZorvSellHopper::RestoreQueue(const TArray<FZorvHopperLoad>& Loads, double Remainder)
{
    if (!HasAuthority())
    {
        return;
    }
    SellQueue.clear();
    BufferedLitres = 0.f;
    // Uses the largest tier's capacity, so the result does not depend on which tier has been
    // applied so far. If the queue ends up above the current capacity, CanAcceptBulk refuses new
    // pours until enough has been sold.
    const float Room = ZorvHopper::TierCapacityLitres(5);
    for (const FZorvHopperLoad& Load : Loads)
    {
        // The load that crosses the limit is cut and later ones come out at zero: with 5990 litres
        // restored, a load of 50 keeps 10.
        const float Litres = std::min(Load.Litres, Room - BufferedLitres);
        // The saved amount itself is tested for being finite, since an infinite one has already
        // been cut to a normal number by std::min.
        if (!Load.Resource || !std::isfinite(Load.Litres) || !(Litres > 0.f))
        {
            continue;
        }
        SellQueue.push_back(FZorvHopperLoad{Load.Resource, Litres, Load.Seller});
        BufferedLitres += Litres;
    }
    // A clamp would let NaN through, so a remainder that is not finite becomes zero.
    SaleRemainder = std::isfinite(Remainder) ? std::clamp(Remainder, 0.0, 1.0) : 0.0;
}

void AZorvSellHopper::Interact(IZorvWorker* Worker)
{
    AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker);
    UZorvInventoryComponent* Hotbar = Worker ? Worker->GetHotbar() : nullptr;
    FZorvItemInstance* Item = Hotbar ? Hotbar->GetActiveItemPtr() : nullptr;
    // Anything with a Tool is turned away, including a filled container, which the prompt offers
    // to pour instead.
    if (!HasAuthority() || !Character || !Item || Item->Tool || !Item->Resource)
    {
        return;
    }
    const int64 Cents = SellLitres(Item->Resource.Get(), Item->Amount, Character);
    if (IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld()))
    {
        Desk->NoteHandedIn(Character->GetPlayerState());
    }
    // Integer division drops the cents, so 1299 is reported as $12.
    Worker->ClientMessage(FText::Format(NSLOCTEXT("ZorvHopper", "Sold", "Delivered for ${0}"), FText::FromString(Str::GroupDigits(Cents / 100))));
    *Item = FZorvItemInstance();
    // The stack was cleared in place through the pointer, after its amount had been sold, so the
    // hotbar has to be told about the change.
    Hotbar->MarkChanged();
}

FText AZorvSellHopper::GetBulkDescription() const
{
    // Players see clods of 12 litres: 400 litres show as 33.
    const int32 Queued = Nearest(BufferedLitres / 12.0);
    const int32 Room = BufferCapacityLitres > 0.01f ? std::max(1, Nearest(BufferCapacityLitres / 12.0)) : 0;
    // Litres a second times 60 and divided by 12 is a factor of 5, so 40 litres a second read as
    // 200 clods a minute.
    const int32 PerMinute = Nearest(double(GetThroughputFactor()) * ThroughputLitresPerSec * 5.0);
    return FText::Format(NSLOCTEXT("ZorvHopper", "HopperDesc", "{0} ({1}/{2} clods queued, takes {3} a minute)"), GetTierName(), Queued, Room,
                         PerMinute);
}

FText AZorvSellHopper::GetPromptText(IZorvWorker* Viewer) const
{
    const FZorvItemInstance* Item = HandOf(Viewer);
    const IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(GetWorld());
    const UZorvResourceDef* Resource = Item ? Item->Resource.Get() : nullptr;
    const double Market = Desk && Resource ? Desk->MarketMultiplier(Resource) : 1.0;
    const double Crew = Desk ? Desk->SmallCrewMultiplier() : 1.0;
    if (Item && Item->Tool && Item->Tool->ToolClass == EZorvToolClass::Container && Item->Amount > 0.f && Resource)
    {
        const float Litres = Item->Amount;
        // A small remainder still counts as one clod, so a container with 3 litres in it does not
        // read as empty.
        const int32 Clods = Litres > 0.01f ? std::max(1, Nearest(Litres / 12.0)) : 0;
        // In dollars, and only an estimate: SellLitres reads the multipliers again when the load
        // leaves the queue, and adds the carried fraction.
        const double Estimate = std::floor(double(Resource->BaseValueCents) * Litres * Resource->Quality) * PriceMultiplier * Market * Crew * 0.01;
        // Changes of up to half a percent are left out: 1.12 adds ", market +12%", 1.004 adds
        // nothing.
        const FString MarketText = std::fabs(Market - 1.0) > 0.005 ? Str::Printf(", market %+d%%", Nearest((Market - 1.0) * 100.0)) : FString();
        return FText::FromString(Str::Printf("[LMB] Pour %d %s of %s into the %s  (~$%.2f%s)", Clods, Clods == 1 ? "clod" : "clods",
                                             Resource->DisplayName.ToString().c_str(), GetTierName().ToString().c_str(), Estimate,
                                             MarketText.c_str()));
    }
    if (Item && !Item->Tool && Resource)
    {
        const double Cents = double(Item->ValueCents()) * PriceMultiplier * Market * Crew;
        return FText::Format(NSLOCTEXT("ZorvHopper", "SellItem", "[E] Deliver {0} x{1} for ${2}"), Item->DisplayName(), Nearest(Item->Amount),
                             FText::FromString(Str::GroupDigits(int64(std::floor(Cents)) / 100)));
    }
    // Reached with an empty hand, an empty container or any other tool.
    return GetBulkDescription();
}

void AZorvSellHopper::UpdateTierParts(float DeltaSeconds)
{
    const int32 Tier = GetTier();
    BufferCapacityLitres = ZorvHopper::TierCapacityLitres(Tier);
    // The price is replicated, so only the server writes it. Exact comparison works because the
    // value is assigned from the same table.
    if (HasAuthority() && PriceMultiplier != ZorvHopper::TierPriceMultiplier(Tier))
    {
        PriceMultiplier = ZorvHopper::TierPriceMultiplier(Tier);
        ForceNetUpdate();
    }
    if (Tier != AppliedTier)
    {
        for (int32 I = 0; I < int32(TierParts.size()); ++I)
        {
            UStaticMeshComponent* Part = TierParts[I].Get();
            // Parts add up: tier 4 shows those of tiers 2, 3 and 4. One whose mesh did not load
            // stays hidden and without collision, so nobody bumps into something unseen.
            const bool bShown = Tier >= I + 2 && Part->GetStaticMesh();
            Part->SetVisibility(bShown);
            Part->SetCollisionProfileName(FName(bShown ? "BlockAll" : "NoCollision"));
        }
        AppliedTier = Tier;
    }
    // TierParts[1] is the tier 3 feeder, which stays on at higher tiers and so keeps shaking
    // there.
    if (GetNetMode() != NM_DedicatedServer && Tier >= 3 && TierParts.size() >= 2)
    {
        float Amplitude = 0.f;
        if (BufferedLitres > 0.5f)
        {
            FeederPhase += DeltaSeconds * 70.f;
            Amplitude = 0.35f;
        }
        else
        {
            // With the amplitude at zero, the feeder returns to its origin when the buffer has run
            // out.
            FeederPhase = 0.f;
        }
        TierParts[1]->SetRelativeLocation(FVector(std::sin(FeederPhase) * Amplitude, std::cos(1.3f * FeederPhase) * Amplitude * 0.6f, 0.0));
    }
}

void AZorvSellHopper::SellQueued(float DeltaSeconds)
{
    if (SellQueue.empty())
    {
        return;
    }
    // Litres that may be sold this frame, shared by the loads in order: at tier 2 a 0.1 second
    // frame allows 7, so a front load of 3 is finished and the next gives 4. What is left when the
    // queue empties is not saved up.
    float Budget = GetThroughputFactor() * ThroughputLitresPerSec * DeltaSeconds;
    while (Budget > 0.f && !SellQueue.empty())
    {
        FZorvHopperLoad& Load = SellQueue.front();
        const float Amount = std::min(Load.Litres, Budget);
        // The weak pointer gives null if the deliverer is gone; the load still sells, without a
        // seller to credit.
        SellLitres(Load.Resource.Get(), Amount, dynamic_cast<AZorvCharacter*>(Load.Seller.Get()));
        Load.Litres -= Amount;
        BufferedLitres = std::max(0.f, BufferedLitres - Amount);
        // Float subtraction can leave a crumb, which is dropped here. Load refers into the array
        // and must not be used after the erase, which is why the budget is reduced by the copied
        // Amount.
        if (Load.Litres <= 0.001f)
        {
            SellQueue.erase(SellQueue.begin());
        }
        Budget -= Amount;
    }
}

void AZorvSellHopper::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (bSettleOnGround)
    {
        Settle.Update(*this, 0.0);
    }
    // Has to come before SellQueued and the gauge, which use the price and capacity it sets.
    UpdateTierParts(DeltaSeconds);
    if (HasAuthority())
    {
        SellQueued(DeltaSeconds);
    }
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    const double At = Now();
    // Negative while a delayed gulp is still to come, which holds back the effects and the
    // animation below.
    const double T = At - GulpStartTime;
    if (T >= 0.0 && bGulpPending)
    {
        bGulpPending = false;
        PlayGulpEffects();
    }
    if (T >= 0.0 && T < 1.0)
    {
        AnimateGulp(float(T));
    }
    else if (T >= 1.0 && T < 1.2 && Mesh->IsVisible())
    {
        // AnimateGulp is no longer called after one second, so this restores the exact rest scale;
        // the short window leaves the scale alone afterwards.
        Mesh->SetRelativeScale3D(MeshBaseScale);
    }
    if (PendingSellFxTime > 0.0 && At >= PendingSellFxTime)
    {
        PendingSellFxTime = -1.0;
        PlaySellEffects();
    }
    if (GaugeNeedle->GetStaticMesh())
    {
        float Fill = BufferCapacityLitres > 0.f ? std::clamp(BufferedLitres / BufferCapacityLitres, 0.f, 1.f) : 0.f;
        // The needle jumps on a gulp: a half-full buffer aims for 0.75 during the first quarter
        // second.
        if (T >= 0.0 && T < 0.25)
        {
            Fill = std::min(Fill + 0.25f, 1.f);
        }
        // Closes a share of the gap each frame, a tenth at 0.02 seconds. The clamp stops long
        // frames from overshooting.
        NeedleFill += (Fill - NeedleFill) * std::clamp(5.f * DeltaSeconds, 0.f, 1.f);
        // Empty is 120 degrees, half full 0 and full -120.
        GaugeNeedle->SetRelativeRotation(FRotator(0.0, 0.0, 120.0 - 240.0 * NeedleFill));
    }
}

void AZorvSellHopper::MulticastGulp_Implementation(float Litres, float Delay)
{
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    GulpLitres = Litres;
    bGulpPending = true;
    GulpStartTime = Now() + std::clamp(double(Delay), 0.0, 2.0);
    if (Delay <= 0.f)
    {
        // Without a delay the gulp plays right here, and clearing the flag keeps Tick from playing
        // it a second time.
        bGulpPending = false;
        PlayGulpEffects();
    }
}

void AZorvSellHopper::MulticastSellFX_Implementation()
{
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // A sale must not be heard before its gulp. With a gulp due in 0.5 seconds, the sale effect
    // waits until 0.8. There is one slot, so a later sale replaces the waiting time.
    if (!bGulpPending && Now() >= GulpStartTime)
    {
        PlaySellEffects();
    }
    else
    {
        PendingSellFxTime = GulpStartTime + 0.3;
    }
}

void AZorvSellHopper::PlayGulpEffects()
{
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
    if (!FX)
    {
        return;
    }
    const FVector At = GetActorLocation();
    FX->PlaySfx(EZorvSfx::HopperGulp, At + FVector(0, 0, 100), std::clamp(0.35f + GulpLitres / 240.f, 0.35f, 1.f));
    // One piece for each 25 litres, between 3 and 10: 50 litres give 3, 160 give 6 and 250 or more
    // give 10.
    int32 Count = std::min(10, int32(GulpLitres * 0.04f));
    Count = Count < 4 ? 3 : Count;
    FX->SpawnDebris(At + FVector(0, 0, 130), FVector(0, 0, 1), FLinearColor(0.55f, 0.42f, 0.30f, 1.f), Count, 180.f, 0.5f);
}

void AZorvSellHopper::PlaySellEffects()
{
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
    if (!FX)
    {
        return;
    }
    const FVector At = GetActorLocation();
    FX->PlaySfx(EZorvSfx::Sell, At + FVector(0, 0, 120), 0.8f);
    FX->SpawnDebris(At + FVector(0, 0, 100), FVector(0, 0, 1), FLinearColor(1.f, 0.8f, 0.2f, 1.f), 6, 150.f, 0.4f);
}

void AZorvSellHopper::AnimateGulp(float Seconds)
{
    // The strength falls from 1 to 0 over 0.7 seconds, quickly at first: halfway through it is
    // 0.25.
    const float E = std::pow(std::clamp(1.f - Seconds / 0.7f, 0.f, 1.f), 2.f);
    const float S = std::sin(55.f * Seconds);
    const float C = std::cos(34.f * Seconds);
    SignPlate->SetRelativeLocation(SignBaseLocation + FVector(0.0, 1.2 * S * E, 0.0));
    SignPlate->SetRelativeRotation(FRotator(SignBaseRotation.Pitch, SignBaseRotation.Yaw, SignBaseRotation.Roll + 2.5 * S * E));
    if (Mesh->IsVisible())
    {
        // Widens while it flattens, so the bulk looks unchanged: at the start Wide is 1.018 and
        // Tall is 0.97.
        const double Wide = 1.0 + (0.0072 * C + 0.0108) * E;
        const double Tall = 1.0 - (0.012 * C + 0.018) * E;
        Mesh->SetRelativeScale3D(FVector(MeshBaseScale.X * Wide, MeshBaseScale.Y * Wide, MeshBaseScale.Z * Tall));
    }
}
