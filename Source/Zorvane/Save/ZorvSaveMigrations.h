#pragma once
// ZorvSaveMigrations: bringing a site save record written by an older build up to date before
// it is restored: retired upgrade cards refunded, order ids renamed in the content, a missing
// footage record and the old depth model filled in. Plain functions on values; the restore
// applies their results to the game state. Any thread (they touch only their arguments and
// read-only definitions).

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSavedOrder.h"
#include "Zorvane/Save/ZorvSavedPlayer.h"

class UZorvWorkOrderDef;

namespace ZorvSaveMigrations
{
/// Removes the retired claim-hopper cards from Unlocks (every occurrence) and returns their
/// refund in cents: "Upgrade.ClaimHopper1" $120, "Upgrade.ClaimHopper2" $600. The matching
/// "Bought." keys are removed without refund.
int64 RetireClaimHopperCards(TArray<FName>& Unlocks);
/// "The Claim Hopper has been retired. Its cards are refunded: $720." (whole dollars).
FString ClaimHopperRefundMessage(int64 RefundCents);

/// The story act a record may hold: 1 to 5.
int32 ClampAct(int32 SavedAct);

/// The footage record of a record that has none (0): the deepest whole metres any saved worker
/// reached, at least 0.
int32 FootageRecordFromCrew(const TArray<FZorvSavedPlayer>& Players);

/// Depth values of a record from before site-zero depths (DepthModel 0).
struct FZorvMigratedDepth
{
    float DeepestM = 0.f;
    float DayStartDeepestM = 0.f;
    float ShiftDeepestM = 0.f;
};
/// The staked shaft's floor counts as reached depth; the shift starts from 0.
FZorvMigratedDepth MigrateOldDepth(float SavedDeepestM, float ShaftFloorM);

/// The definition of a saved order id: the one whose OrderId is Id, else the first whose
/// LegacyIds holds it; null when none does.
UZorvWorkOrderDef* ResolveOrder(FName Id, const TArray<UZorvWorkOrderDef*>& AllOrders);

/// The completed orders under their current ids, each once, in saved order; ids that resolve
/// to nothing are dropped.
TArray<FName> RebuildCompletedOrders(const TArray<FName>& Saved, const TArray<UZorvWorkOrderDef*>& AllOrders);

/// One active order to restore.
struct FZorvRestoredOrder
{
    UZorvWorkOrderDef* Def = nullptr;
    float Progress = 0.f;
    /// The saved target when above 0 and saved under the definition's own id, else the
    /// definition's target.
    float Target = 0.f;
};
/// The active orders to restore, in saved order: entries that resolve to nothing, are already
/// completed, or repeat a definition already added are skipped.
TArray<FZorvRestoredOrder> RebuildActiveOrders(const TArray<FZorvSavedOrder>& Saved, const TArray<FName>& Completed,
                                               const TArray<UZorvWorkOrderDef*>& AllOrders);

/// The crew records by save key; a later record with the same key replaces an earlier one.
TMap<FString, FZorvSavedPlayer> CrewByKey(const TArray<FZorvSavedPlayer>& Players);
} // namespace ZorvSaveMigrations
