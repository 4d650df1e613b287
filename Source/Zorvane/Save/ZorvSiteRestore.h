#pragma once
// ZorvSiteRestore: bringing a saved site back. Restore reads the slot's record (the previous
// file when the current one cannot be used), refuses it unless its dug ground fits the site's
// generated ground, installs that ground, brings older records up to date and restores the
// company, shift, order and depth state, the loose piles and items, the placed machines and
// the crew records, and equips the workers already present. Nothing of the site changes
// before the record has passed its terrain check. Game thread of the server.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSiteFields.h"

class UWorld;
class AZorvGameState;
class UZorvContentRegistry;
class UZorvSaveGame;

namespace ZorvSiteRestore
{
/// Restores the site saved in Slot. GameState.AllOrders must be set already (saved order ids
/// are resolved against it). False, with the site as it was, when no usable record exists,
/// without a game state or registry, or when the saved ground belongs to other generated
/// ground.
bool Restore(UWorld* World, AZorvGameState* GameState, UZorvContentRegistry* Registry, const FString& Slot, const FZorvSiteFields& Fields);

/// The key under which a present worker's crew record is kept in Saved: their save key, else
/// their player name when that record was saved without a net id (its key is its name), so no
/// worker can take another's kit by choosing their name. Empty when neither matches.
FString FindCrewKey(const TMap<FString, FZorvSavedPlayer>& Saved, const FString& SaveKey, const FString& PlayerName);

/// The restore of one record already read (the part after the file choice); Restore calls it.
bool RestoreRecord(UWorld* World, AZorvGameState* GameState, UZorvContentRegistry* Registry, const FString& Slot, const UZorvSaveGame& Record,
                   const FZorvSiteFields& Fields);
} // namespace ZorvSiteRestore
