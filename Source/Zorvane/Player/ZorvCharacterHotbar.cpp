// AZorvCharacter: the hotbar's size and growth, fitting a restored worker's items into it,
// throwing the item in hand, the crew colours and the clod count.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Slot counts come from the base size plus two kinds of site unlock, then pass through one
// clamping function. GetHotbarSlotCount feeds both GrowHotbar, which raises the count and leaves a
// larger one alone, and FitHotbar, which may shrink it and sets the surplus down around the
// worker. ThrowHeldItem offers the throw to the blaster before it takes an item from the hotbar.
// Colour and clod count are plain lookups that keep no state.
int32 AZorvCharacter::CountUnlocks(const char* Prefix) const
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    return Site ? Site->CountUnlocksWithPrefix(Prefix) : 0;
}

int32 AZorvCharacter::SlotCountFor(int32 Base, int32 BeltUnlocks, int32 HotbarUnlocks)
{
    // The sum is held between 1 and SlotCapacity: 3 + 2 + 1 gives 6 if the capacity allows it, and
    // a sum of 0 or less still leaves one slot.
    const int32 N = std::min(Base + BeltUnlocks + HotbarUnlocks, UZorvInventoryComponent::SlotCapacity);
    return N < 2 ? 1 : N;
}

int32 AZorvCharacter::GetHotbarSlotCount() const
{
    return SlotCountFor(UZorvInventoryComponent::BaseSlotCount(), CountUnlocks("Upgrade.Belt"), CountUnlocks("Hotbar."));
}

void AZorvCharacter::GrowHotbar()
{
    const int32 Count = GetHotbarSlotCount();
    UZorvInventoryComponent* Hotbar = Inventory.Get();
    // A count that is already high enough changes nothing, so repeated calls send no second
    // message.
    if (Hotbar->NumSlots < Count)
    {
        Hotbar->NumSlots = Count;
        Hotbar->MarkChanged();
        ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "MoreSlots", "Your hotbar has {0} slots now."), FText::AsNumber(Count)));
    }
}

int32 AZorvCharacter::FitHotbar()
{
    if (!HasAuthority())
    {
        return 0;
    }
    // SetSlotCount hands back what no longer fits. Those items must be spawned below or they are
    // lost.
    const TArray<FZorvItemInstance> Surplus = Inventory->SetSlotCount(GetHotbarSlotCount());
    const int32 N = int32(Surplus.size());
    const FVector Here = GetActorLocation();
    const double Z = Here.Z - 0.5 * double(Capsule->GetScaledCapsuleHalfHeight()) + 30.0;
    for (int32 I = 0; I < N; ++I)
    {
        // Spreads the surplus evenly on a ring of radius 70, starting where the worker faces: four
        // items land at yaw +0, +90, +180 and +270 degrees.
        const double A = (double(I) / double(std::max(N, 1)) * 360.0 + GetActorRotation().Yaw) * UE_PI / 180.0;
        AZorvItemActor::SpawnItem(GetWorld(), Surplus[size_t(I)], FVector(Here.X + 70.0 * std::cos(A), Here.Y + 70.0 * std::sin(A), Z),
                                  FVector::ZeroVector);
    }
    if (N >= 1)
    {
        UE_LOG(LogZorvane, Log, "Hotbar: %d slots; %d item(s) set down at %s's feet", Inventory->NumSlots, N, GetName().c_str());
        ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "HotbarFit",
                                              "Your hotbar has {0} slots now: {1} item(s) set down at your feet. Tool Belt upgrades add slots."),
                                    FText::AsNumber(Inventory->NumSlots), FText::AsNumber(N)));
    }
    return N;
}

void AZorvCharacter::ThrowHeldItem(float Charge)
{
    if (!HasAuthority() || Knock.bDown)
    {
        return;
    }
    // Must come before TakeActiveItem: when the blaster handles the throw, the hotbar stays
    // untouched.
    if (Blaster->ReturnToSender(Charge))
    {
        return;
    }
    const FZorvItemInstance Item = Inventory->TakeActiveItem();
    if (Item.IsEmpty())
    {
        return;
    }
    const float C = std::clamp(Charge, 0.f, 1.f);
    // A charge of 0 is a plain throw at 900 with lift 200. Any charge above 0 starts from 1100 and
    // 220, so 0.5 gives 1700 and 270, and 1 gives 2300 and 320.
    const double Speed = C > 0.f ? 1100.0 + 1200.0 * C : 900.0;
    const double Lift = C > 0.f ? 220.0 + 100.0 * C : 200.0;
    const FVector D = GetControlRotation().Vector();
    const FVector Start = GetServerCameraLocation() + D * 60.0 - FVector(0, 0, 20);
    if (AZorvItemActor* Thrown = AZorvItemActor::SpawnItem(GetWorld(), Item, Start, D * Speed + FVector(0, 0, Lift)))
    {
        if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this))
        {
            // A lit stick leaves through the blaster above: whatever is thrown here is unlit
            // and hits by its weight.
            Slapstick->TrackFlyingItem(Thrown, this, false);
        }
    }
    MulticastSfx(EZorvSfx::Drop, Start);
}

FLinearColor AZorvCharacter::CrewColorFor(int32 EmployeeNumber)
{
    static const FLinearColor Table[6] = {{1.0f, 0.55f, 0.05f, 1.0f}, {0.1f, 0.65f, 1.0f, 1.0f}, {0.45f, 0.9f, 0.15f, 1.0f},
                                          {1.0f, 0.25f, 0.55f, 1.0f}, {0.7f, 0.35f, 1.0f, 1.0f},  {1.0f, 0.9f, 0.15f, 1.0f}};
    // The absolute value in 64 bits, so the most negative number has one too.
    const int64 Magnitude = std::llabs(int64(EmployeeNumber));
    // Numbers six apart share a colour: 7 and -7 both give entry 1, and 6 gives entry 0.
    return Table[size_t(Magnitude % 6)];
}

int32 AZorvCharacter::ClodCount(float Litres)
{
    // The cap is applied while the count is still 64 bits wide. Narrowing first could wrap a huge
    // count to a wrong number.
    return int32(std::min<int64>(ZorvUnits::ClodCount(Litres), INT32_MAX));
}
