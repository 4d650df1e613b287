/*
 * Turns values from older site records into ones that fit the current definitions.
 * RebuildCompletedOrders and RebuildActiveOrders both look ids up through ResolveOrder, and the
 * first one's result is what the second needs to leave out finished orders. Nothing is kept
 * between calls, and only RetireClaimHopperCards changes its argument.
 */
#include "Zorvane/Save/ZorvSaveMigrations.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"

#include <algorithm>
#include <cmath>

namespace ZorvSaveMigrations
{
// Removes every copy of a card but refunds it once: both upgrades give 12000 + 60000 = 72000
// cents, and a second call on the same list gives 0.
int64 RetireClaimHopperCards(TArray<FName>& Unlocks)
{
    struct FCard
    {
        const char* Key;
        int64 RefundCents;
    };
    static const FCard Cards[] = {{"Upgrade.ClaimHopper1", 12000}, {"Upgrade.ClaimHopper2", 60000}, {"Bought.UpgHopperClaim1", 0},
                                  {"Bought.UpgHopperClaim2", 0}};
    int64 Refund = 0;
    for (const FCard& Card : Cards)
    {
        const FName Key(Card.Key);
        const auto NewEnd = std::remove(Unlocks.begin(), Unlocks.end(), Key);
        if (NewEnd != Unlocks.end())
        {
            Refund += Card.RefundCents;
            Unlocks.erase(NewEnd, Unlocks.end());
        }
    }
    return Refund;
}

FString ClaimHopperRefundMessage(int64 RefundCents)
{
    return Str::Printf("The Claim Hopper has been retired. Its cards are refunded: $%lld.", static_cast<long long>(RefundCents / 100));
}

int32 ClampAct(int32 SavedAct)
{
    return std::clamp(SavedAct, 1, 5);
}

int32 FootageRecordFromCrew(const TArray<FZorvSavedPlayer>& Players)
{
    int32 Record = 0;
    for (const FZorvSavedPlayer& Player : Players)
    {
        if (std::isfinite(Player.DeepestM) && Player.DeepestM > 0.f)
        {
            // 37.9 m counts as 37. The cap comes before the cast because converting a float beyond
            // the int32 range is undefined.
            Record = std::max(Record, int32(std::min(std::floor(Player.DeepestM), 2.0e9f)));
        }
    }
    return Record;
}

FZorvMigratedDepth MigrateOldDepth(float SavedDeepestM, float ShaftFloorM)
{
    FZorvMigratedDepth Depth;
    Depth.DeepestM = std::max(SavedDeepestM, ShaftFloorM);
    Depth.DayStartDeepestM = Depth.DeepestM;
    Depth.ShiftDeepestM = 0.f;
    return Depth;
}

UZorvWorkOrderDef* ResolveOrder(FName Id, const TArray<UZorvWorkOrderDef*>& AllOrders)
{
    for (UZorvWorkOrderDef* Def : AllOrders)
    {
        if (Def && Def->OrderId == Id)
        {
            return Def;
        }
    }
    // A separate second pass, so a current id wins over another definition's legacy id whatever
    // the list order.
    for (UZorvWorkOrderDef* Def : AllOrders)
    {
        if (Def && std::find(Def->LegacyIds.begin(), Def->LegacyIds.end(), Id) != Def->LegacyIds.end())
        {
            return Def;
        }
    }
    return nullptr;
}

TArray<FName> RebuildCompletedOrders(const TArray<FName>& Saved, const TArray<UZorvWorkOrderDef*>& AllOrders)
{
    TArray<FName> Completed;
    for (const FName& Id : Saved)
    {
        const UZorvWorkOrderDef* Def = ResolveOrder(Id, AllOrders);
        // Several saved ids may resolve to one definition; its current id is kept once, at the
        // first one's place.
        if (Def && std::find(Completed.begin(), Completed.end(), Def->OrderId) == Completed.end())
        {
            Completed.push_back(Def->OrderId);
        }
    }
    return Completed;
}

TArray<FZorvRestoredOrder> RebuildActiveOrders(const TArray<FZorvSavedOrder>& Saved, const TArray<FName>& Completed,
                                               const TArray<UZorvWorkOrderDef*>& AllOrders)
{
    TArray<FZorvRestoredOrder> Active;
    for (const FZorvSavedOrder& Order : Saved)
    {
        UZorvWorkOrderDef* Def = ResolveOrder(Order.OrderId, AllOrders);
        // Completed is compared with current ids, so a raw saved list holding legacy ids would let
        // finished orders back in.
        if (!Def || std::find(Completed.begin(), Completed.end(), Def->OrderId) != Completed.end() ||
            std::any_of(Active.begin(), Active.end(), [Def](const FZorvRestoredOrder& Added) { return Added.Def == Def; }))
        {
            continue;
        }
        FZorvRestoredOrder Restored;
        Restored.Def = Def;
        Restored.Progress = Order.Progress;
        // An order found through a legacy id takes the definition's target, as does one saved with
        // a target of 0, but its saved progress stays.
        Restored.Target = (Order.Target > 0.f && Order.OrderId == Def->OrderId) ? Order.Target : Def->Target;
        Active.push_back(Restored);
    }
    return Active;
}

TMap<FString, FZorvSavedPlayer> CrewByKey(const TArray<FZorvSavedPlayer>& Players)
{
    TMap<FString, FZorvSavedPlayer> Crew;
    for (const FZorvSavedPlayer& Player : Players)
    {
        // Of records sharing a Name, the last one wins.
        Crew[Player.Name] = Player;
    }
    return Crew;
}
} // namespace ZorvSaveMigrations
