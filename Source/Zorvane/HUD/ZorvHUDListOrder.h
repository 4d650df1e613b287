#pragma once
// The orders of the lists the in-game HUD gathers each frame (journal, crew board, catalog
// terminal, depth map). Each sorts an array of references in place.
//
// Host and clients must list alike, so every order ends in a tie-break that is the same on
// every machine (the object's name, or the cell's own coordinates); nothing depends on where
// objects happen to sit in memory or on the order actors were found in.

#include "Engine/Core/CoreTypes.h"

#include <algorithm>

class AZorvGameState;
class AZorvLoreNote;
class APlayerState;
class UZorvAchievementDef;
class UZorvContentRegistry;
class UZorvResourceDef;
class UZorvToolDef;
class UZorvWorkOrderDef;

namespace ZorvHUD
{
/// SortOrder ascending.
void SortWorkOrders(TArray<const UZorvWorkOrderDef*>& Orders);
void SortAchievements(TArray<const UZorvAchievementDef*>& Achievements);
/// World height descending: the highest note first (a note without a root counts as 0).
void SortNotesByHeight(TArray<const AZorvLoreNote*>& Notes);
/// The host first, then player id ascending. The host is the player state whose id the game
/// state names as the host's: a player name is the player's own choice and proves nothing.
void SortCrewBoard(TArray<const APlayerState*>& Players, const AZorvGameState* GameState);
/// The same with the host's player state already known (none: nobody is marked the host).
void SortCrewBoard(TArray<const APlayerState*>& Players, const APlayerState* Host);
/// Resources within reach (a material that yields them starts no deeper than DeepestM + 3 m)
/// first, then unit value (floor of BaseValueCents x Quality) descending.
void SortMarket(TArray<const UZorvResourceDef*>& Resources, const AZorvGameState* GameState, const UZorvContentRegistry* Registry);
/// Buyable upgrades, then locked ones, then installed ones and cards without an upgrade; then
/// family label (any letter case), then upgrade family (the id without its level digits).
void SortUpgradeCards(TArray<const UZorvToolDef*>& Cards, const AZorvGameState* GameState);
/// Unlocked tools first, then price ascending.
void SortCatalogTools(TArray<const UZorvToolDef*>& Tools, const AZorvGameState* GameState);

/// The unit value of a resource on the market: floor(BaseValueCents x Quality).
int64 UnitValueCents(const UZorvResourceDef& Resource);
/// An upgrade id without its trailing level digits ("Drill3" -> "Drill").
FString UpgradeFamily(FStringView UpgradeId);
} // namespace ZorvHUD

namespace ZorvDepthMap
{
/// Paints the cells further back in the isometric view first: (CellY - CellX) ascending, then
/// CellY ascending. Cell is any type with int32 CellX and CellY.
template <typename Cell> void SortDrawItems(TArray<Cell*>& Cells)
{
    std::sort(Cells.begin(), Cells.end(), [](const Cell* A, const Cell* B) {
        const int32 DA = A->CellY - A->CellX;
        const int32 DB = B->CellY - B->CellX;
        return DA != DB ? DA < DB : A->CellY < B->CellY;
    });
}
} // namespace ZorvDepthMap
