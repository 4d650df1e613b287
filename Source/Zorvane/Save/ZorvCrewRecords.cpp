#include "Zorvane/Save/ZorvCrewRecords.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/Controller.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvCrewStats.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveMigrations.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

namespace
{
int32 CountSlots(const FZorvSavedPlayer& Record)
{
    return static_cast<int32>(Record.Slots.size());
}
} // namespace

FString FZorvCrewRecords::NetIdOf(const APlayerState* PlayerState)
{
    const FUniqueNetIdRepl* Id = PlayerState ? &PlayerState->GetUniqueId() : nullptr;
    return Id && Id->IsValid() ? Id->ToString() : FString();
}

FString FZorvCrewRecords::PlayerSaveKey(const APlayerState* PlayerState)
{
    if (!PlayerState)
    {
        return "Unknown";
    }
    const FString NetId = NetIdOf(PlayerState);
    return NetId.empty() ? PlayerState->GetPlayerName() : NetId;
}

FString FZorvCrewRecords::FindCrewKey(const TMap<FString, FZorvSavedPlayer>& Saved, const FString& NetId, const FString& PlayerName)
{
    // A record kept under a net id opens only to that net id, and one kept under a name only to
    // that name: an id that spells an old record's name, or a name that spells an id, opens none.
    if (auto It = NetId.empty() ? Saved.end() : Saved.find(NetId); It != Saved.end() && !IsNameKeyed(It->second))
    {
        return NetId;
    }
    if (auto It = Saved.find(PlayerName); It != Saved.end() && IsNameKeyed(It->second))
    {
        return PlayerName;
    }
    return FString();
}

bool FZorvCrewRecords::IsWorked(const FZorvSavedPlayer& Record, const TArray<FName>& StarterKit)
{
    if (Record.LitresExcavated > 0.f || Record.ValueDeliveredCents > 0 || Record.Deliveries > 0 || Record.Discoveries > 0 ||
        !Record.Sack.empty())
    {
        return true;
    }
    return std::any_of(Record.Slots.begin(), Record.Slots.end(), [&](const FZorvSavedItem& Slot) {
        return !Slot.ResourceId.IsNone() ||
               (!Slot.ToolId.IsNone() && std::find(StarterKit.begin(), StarterKit.end(), Slot.ToolId) == StarterKit.end());
    });
}

void FZorvCrewRecords::Capture(AController* Controller, FZorvSavedPlayer& Out)
{
    if (!Controller)
    {
        return;
    }
    const APlayerState* PS = Controller->GetPlayerState();
    Out.Name = PlayerSaveKey(PS);
    Out.DisplayName = PS ? PS->GetPlayerName() : FString();
    if (const IZorvCrewStats* Stats = dynamic_cast<const IZorvCrewStats*>(PS))
    {
        Stats->WriteCrewStats(Out);
    }
    const AZorvCharacter* Character = Controller->GetPawn<AZorvCharacter>();
    if (!Character || !Character->Inventory)
    {
        return;
    }
    const UZorvInventoryComponent* Inventory = Character->Inventory.Get();
    Out.NumSlots = Inventory->NumSlots;
    Out.Slots.clear();
    for (const FZorvItemInstance& Item : Inventory->Slots)
    {
        Out.Slots.push_back(FZorvSavedItem::FromItem(Item));
    }
    Out.Location = Character->GetActorLocation();
    Out.bHasLocation = true;
    Out.Sack.clear();
    for (const FZorvSackEntry& Entry : Character->Sack)
    {
        if (Entry.Resource && Entry.Litres > 0.f)
        {
            Out.Sack[Entry.Resource->ResourceId] += Entry.Litres;
        }
    }
}

void FZorvCrewRecords::Apply(AZorvCharacter* Character, const FZorvSavedPlayer& Record, UZorvContentRegistry* Registry)
{
    if (!Character || !Character->Inventory)
    {
        return;
    }
    UZorvInventoryComponent* Inventory = Character->Inventory.Get();
    Inventory->Clear();
    Inventory->NumSlots = UZorvInventoryComponent::SlotCapacity;
    const int32 Count = std::min<int32>(UZorvInventoryComponent::SlotCapacity, CountSlots(Record));
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Inventory->SetSlot(Index, Record.Slots[Index].ToItem(Registry));
    }
    if (IZorvCrewStats* Stats = dynamic_cast<IZorvCrewStats*>(Character->GetPlayerState()))
    {
        Stats->ReadCrewStats(Record);
    }
    if (Record.bHasLocation)
    {
        Character->SetActorLocation(Record.Location + FVector(0.0, 0.0, 20.0), false, nullptr, ETeleportType::TeleportPhysics);
    }
    // The sack comes back whole, even past what the sack takes today; resources this build's
    // content does not know are dropped.
    Character->Sack.clear();
    for (const auto& [ResourceId, Litres] : Record.Sack)
    {
        UZorvResourceDef* Resource = Registry ? Registry->FindResource(ResourceId) : nullptr;
        if (Resource && Litres > 0.f)
        {
            Character->Sack.push_back(FZorvSackEntry{Resource, Litres});
        }
    }
    Character->ForceNetUpdate();
    // Back to the slots the worker has unlocked; what no longer fits is set down at its feet.
    Character->FitHotbar();
    Inventory->MarkChanged();
}

void FZorvCrewRecords::KeepRejoinKit(AController* Controller, const TArray<FName>& StarterKit)
{
    if (!Controller || !Controller->GetPlayerState())
    {
        return;
    }
    FZorvSavedPlayer Record;
    Capture(Controller, Record);
    if (Record.Slots.empty() && RejoinKits.count(Record.Name))
    {
        return;
    }
    Bound(Record);
    // Keys of kits claimed since are gone from RejoinKits; forget them, and this key's old place.
    KitOrder.erase(std::remove_if(KitOrder.begin(), KitOrder.end(),
                                  [&](const FString& Key) { return Key == Record.Name || !RejoinKits.count(Key); }),
                   KitOrder.end());
    RejoinKits.erase(Record.Name);
    const auto Count = [this](auto&& Test) {
        return int32(std::count_if(RejoinKits.begin(), RejoinKits.end(), [&](const auto& Pair) { return Test(Pair.second); }));
    };
    const auto Oldest = [this](auto&& Test) {
        const auto It = std::find_if(KitOrder.begin(), KitOrder.end(), [&](const FString& Key) { return Test(RejoinKits[Key]); });
        return It == KitOrder.end() ? FString() : *It;
    };
    const auto Worked = [&](const FZorvSavedPlayer& Kit) { return IsWorked(Kit, StarterKit); };
    const bool bByName = IsNameKeyed(Record);
    const bool bWorked = Worked(Record);
    while (true)
    {
        const bool bFull = int32(RejoinKits.size()) >= MaxRejoinKits;
        const bool bNamesFull = bByName && Count(IsNameKeyed) >= MaxNameKeyedRejoinKits;
        const bool bUnworkedFull = !bWorked && Count([&](const auto& Kit) { return !Worked(Kit); }) >= MaxUnworkedRejoinKits;
        if (!bFull && !bNamesFull && !bUnworkedFull)
        {
            break;
        }
        // Kits nobody worked with go first (a stranger who came and went holds only the starter
        // kit), and only they give way to such a kit: strangers never push out a worker's kit.
        const auto Frees = [&](const FZorvSavedPlayer& Kit) { return (!bNamesFull || IsNameKeyed(Kit)) && (!bUnworkedFull || !Worked(Kit)); };
        FString Victim = Oldest([&](const FZorvSavedPlayer& Kit) { return !Worked(Kit) && Frees(Kit); });
        if (Victim.empty() && bWorked)
        {
            // Worked kits under a net id and under a name each have half the room of their own;
            // a kind may borrow the other's free room, and a new kit pushes out the oldest of its
            // own kind (a kit under a net id also the oldest under a name while names hold more
            // than their half, or when no kit under a net id is left to give way).
            const bool bDropNamed = bByName || Count(IsNameKeyed) > MaxNameKeyedRejoinKits;
            Victim = Oldest([&](const FZorvSavedPlayer& Kit) { return IsNameKeyed(Kit) == bDropNamed; });
            if (Victim.empty() && !bByName)
            {
                Victim = Oldest([&](const FZorvSavedPlayer& Kit) { return IsNameKeyed(Kit) != bDropNamed; });
            }
        }
        if (Victim.empty())
        {
            UE_LOG(LogZorvane, Log, "%s's kit is not kept for rejoin: the other players' kits fill the room", Str::StripControlChars(Record.Name).c_str());
            ForgetStarterKit(Record.Name);
            return;
        }
        UE_LOG(LogZorvane, Log, "Dropped %s's rejoin kit: %d kits are kept at most", Str::StripControlChars(Victim).c_str(), MaxRejoinKits);
        RejoinKits.erase(Victim);
        KitOrder.erase(std::find(KitOrder.begin(), KitOrder.end(), Victim));
        ForgetStarterKit(Victim);
    }
    UE_LOG(LogZorvane, Log, "Kept %s's kit for rejoin (%d slots)", Str::StripControlChars(Record.Name).c_str(), CountSlots(Record));
    KitOrder.push_back(Record.Name);
    RejoinKits[Record.Name] = std::move(Record);
}

void FZorvCrewRecords::ForgetStarterKit(const FString& Key)
{
    // A worker whose kept kit is gone lost what they had: back on site, they start anew.
    FString Cut = Key;
    Str::CutUtf8(Cut, MaxKeyBytes);
    if (StarterKitKeys.erase(Cut) > 0)
    {
        StarterKitOrder.erase(std::remove(StarterKitOrder.begin(), StarterKitOrder.end(), Cut), StarterKitOrder.end());
    }
}

void FZorvCrewRecords::Bound(FZorvSavedPlayer& Record)
{
    Str::CutUtf8(Record.Name, MaxKeyBytes);
    Str::CutUtf8(Record.DisplayName, APlayerState::MaxPlayerNameBytes);
    Str::CutUtf8(Record.Look, MaxLookBytes);
    if (CountSlots(Record) > UZorvInventoryComponent::SlotCapacity)
    {
        Record.Slots.resize(UZorvInventoryComponent::SlotCapacity);
    }
    Record.NumSlots = std::clamp<int32>(Record.NumSlots, 0, UZorvInventoryComponent::SlotCapacity);
    while (int32(Record.Sack.size()) > MaxSackEntries)
    {
        Record.Sack.erase(Record.Sack.begin());
    }
}

TOptional<FZorvSavedPlayer> FZorvCrewRecords::Claim(const APlayerState* PlayerState)
{
    const FString NetId = NetIdOf(PlayerState);
    const FString PlayerName = PlayerState ? PlayerState->GetPlayerName() : FString();
    // A saved record before a kept kit; either is used once, so both go.
    TOptional<FZorvSavedPlayer> Record;
    for (TMap<FString, FZorvSavedPlayer>* Records : {&SavedPlayers, &RejoinKits})
    {
        const FString Found = FindCrewKey(*Records, NetId, PlayerName);
        if (!Found.empty())
        {
            if (!Record)
            {
                Record = (*Records)[Found];
            }
            Records->erase(Found);
        }
    }
    return Record;
}

bool FZorvCrewRecords::TakeStarterKit(const APlayerState* PlayerState)
{
    FString Key = PlayerSaveKey(PlayerState);
    Str::CutUtf8(Key, MaxKeyBytes);
    if (!StarterKitKeys.insert(Key).second)
    {
        UE_LOG(LogZorvane, Log, "%s had the starter kit on this site already; no second one", Str::StripControlChars(Key).c_str());
        return false;
    }
    StarterKitOrder.push_back(Key);
    if (int32(StarterKitOrder.size()) > MaxStarterKitKeys)
    {
        StarterKitKeys.erase(StarterKitOrder.front());
        StarterKitOrder.erase(StarterKitOrder.begin());
    }
    return true;
}

void FZorvCrewRecords::WriteInto(UWorld* World, UZorvSaveGame& Record) const
{
    TSet<FString> Written;
    for (const TObjectPtr<APlayerController>& Ptr : World->GetPlayerControllers())
    {
        APlayerController* PC = Ptr.Get();
        if (!PC || !PC->GetPlayerState())
        {
            continue; // not clocked in yet: nothing of theirs to keep
        }
        FZorvSavedPlayer Crew;
        Capture(PC, Crew);
        Written.insert(Crew.Name);
        Record.Players.push_back(std::move(Crew));
    }
    // Map order is not stable between runs; sort by key so two saves of one crew match.
    for (const TMap<FString, FZorvSavedPlayer>* Kept : {&RejoinKits, &SavedPlayers})
    {
        TArray<const FZorvSavedPlayer*> Sorted;
        for (const auto& [Key, Crew] : *Kept)
        {
            if (!Written.count(Key))
            {
                Sorted.push_back(&Crew);
            }
        }
        std::sort(Sorted.begin(), Sorted.end(), [](const FZorvSavedPlayer* A, const FZorvSavedPlayer* B) { return A->Name < B->Name; });
        for (const FZorvSavedPlayer* Crew : Sorted)
        {
            if (int32(Record.Players.size()) >= MaxRecords)
            {
                UE_LOG(LogZorvane, Warning, "Saved %d crew records; %s's and any later are left out.", MaxRecords,
                       Str::StripControlChars(Crew->Name).c_str());
                return;
            }
            Written.insert(Crew->Name);
            Record.Players.push_back(*Crew);
        }
    }
}

void FZorvCrewRecords::ReadFrom(UWorld* World, const UZorvSaveGame& Record, UZorvContentRegistry* Registry)
{
    TArray<FZorvSavedPlayer> Crew;
    for (const FZorvSavedPlayer& Saved : Record.Players)
    {
        if (int32(Crew.size()) >= MaxRecords)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: the save holds %d crew records; only the first %d are kept.", int32(Record.Players.size()),
                   MaxRecords);
            break;
        }
        if (!Saved.Name.empty())
        {
            Crew.push_back(Saved);
            Bound(Crew.back());
        }
    }
    SavedPlayers = ZorvSaveMigrations::CrewByKey(Crew);
    if (!World)
    {
        return;
    }
    for (const TObjectPtr<APlayerController>& Ptr : World->GetPlayerControllers())
    {
        APlayerController* PC = Ptr.Get();
        AZorvCharacter* Character = PC ? PC->GetPawn<AZorvCharacter>() : nullptr;
        if (!Character || !PC->GetPlayerState())
        {
            continue;
        }
        const FString Key = FindCrewKey(SavedPlayers, NetIdOf(PC->GetPlayerState()), PC->GetPlayerState()->GetPlayerName());
        if (!Key.empty())
        {
            const FZorvSavedPlayer Crew = SavedPlayers[Key];
            SavedPlayers.erase(Key);
            Apply(Character, Crew, Registry);
        }
    }
}
