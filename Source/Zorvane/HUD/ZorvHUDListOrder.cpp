/*
 * Sorts the HUD's lists in place, each through one comparator that tries its keys in turn and
 * returns at the first that differs. Object names settle what the other keys leave equal, except
 * on the crew board, which relies on unique player ids. The comparators dereference their entries,
 * so the arrays they sort must hold no null pointers, while a null game state or registry is
 * allowed and merely drops or weakens the key that needs it. Nothing is cached between calls, so
 * reach and unlock state are worked out afresh in each comparison.
 */
#include "Zorvane/HUD/ZorvHUDListOrder.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/PlayerState.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/HUD/ZorvHUDRules.h"
#include "Zorvane/Building/ZorvLoreNote.h"

#include <cmath>

namespace
{
// The last word between equal keys: the object's name, the same on every machine.
bool NameBefore(const UObject* A, const UObject* B) { return Str::LessIgnoreCase(A->GetName(), B->GetName()); }

template <typename Def> void SortBySortOrder(TArray<const Def*>& Defs)
{
    std::sort(Defs.begin(), Defs.end(), [](const Def* A, const Def* B) {
        return A->SortOrder != B->SortOrder ? A->SortOrder < B->SortOrder : NameBefore(A, B);
    });
}

float Height(const AZorvLoreNote* Note)
{
    const USceneComponent* Root = Note->GetRootComponent();
    return Root ? float(Root->GetComponentLocation().Z) : 0.f;
}

// Scans the registry's materials for one that yields the resource and starts shallow enough. With
// DeepestM at 10, a material starting at 13 m counts and one at 13.5 m does not. Without a
// registry nothing is in reach, so the market falls back to value order.
bool IsWithinReach(const UZorvResourceDef* Resource, float DeepestM, const UZorvContentRegistry* Registry)
{
    if (!Registry)
    {
        return false;
    }
    for (const TObjectPtr<UZorvGeoMaterial>& Material : Registry->GeoMaterials)
    {
        if (Material && Material->BulkResource.Get() == Resource && Material->DepthRange.Min <= DeepestM + 3.f)
        {
            return true;
        }
    }
    return false;
}

// 0 buyable, 1 locked, 2 installed or no upgrade.
int32 CardState(const UZorvToolDef* Card, const AZorvGameState* GameState)
{
    // The upgrade id is tested first, so a card without one never reaches the unlock checks.
    // GameState is dereferenced here, so the caller must have ruled out null.
    if (Card->UpgradeId.IsNone() || GameState->IsUnlocked(Card->UpgradeId))
    {
        return 2;
    }
    return GameState->IsToolUnlocked(Card) ? 0 : 1;
}
} // namespace

namespace ZorvHUD
{
void SortWorkOrders(TArray<const UZorvWorkOrderDef*>& Orders) { SortBySortOrder(Orders); }

void SortAchievements(TArray<const UZorvAchievementDef*>& Achievements) { SortBySortOrder(Achievements); }

void SortNotesByHeight(TArray<const AZorvLoreNote*>& Notes)
{
    std::sort(Notes.begin(), Notes.end(), [](const AZorvLoreNote* A, const AZorvLoreNote* B) {
        const float HA = Height(A);
        const float HB = Height(B);
        // Heights are compared exactly. A tolerance would let A equal B and B equal C while A and
        // C differ, which breaks the consistent ordering std::sort requires.
        if (HA != HB)
        {
            return HA > HB;
        }
        return A->NoteId != B->NoteId ? Str::LessIgnoreCase(A->NoteId.ToString(), B->NoteId.ToString()) : NameBefore(A, B);
    });
}

void SortCrewBoard(TArray<const APlayerState*>& Players, const AZorvGameState* GameState)
{
    const int32 HostId = GameState ? GameState->HostPlayerId : -1;
    const APlayerState* Host = nullptr;
    for (const APlayerState* State : Players)
    {
        // Without a game state HostId is -1, and the test for a non-negative id keeps a player
        // whose own id is -1 from being taken for the host.
        if (State && HostId >= 0 && State->GetPlayerId() == HostId)
        {
            Host = State;
        }
    }
    SortCrewBoard(Players, Host);
}

void SortCrewBoard(TArray<const APlayerState*>& Players, const APlayerState* Host)
{
    // Player ids are unique, so the order is the same on every machine.
    std::sort(Players.begin(), Players.end(), [Host](const APlayerState* A, const APlayerState* B) { return CrewBoardOrder(A, B, Host); });
}

// Flooring drops the part of a cent: 250 cents at quality 0.75 gives 187.5 and so 187.
int64 UnitValueCents(const UZorvResourceDef& Resource) { return int64(std::floor(double(Resource.BaseValueCents) * double(Resource.Quality))); }

void SortMarket(TArray<const UZorvResourceDef*>& Resources, const AZorvGameState* GameState, const UZorvContentRegistry* Registry)
{
    // Without a game state the depth is 0, which leaves only materials starting at 3 m or
    // shallower in reach.
    const float DeepestM = GameState ? GameState->DeepestM : 0.f;
    std::sort(Resources.begin(), Resources.end(), [DeepestM, Registry](const UZorvResourceDef* A, const UZorvResourceDef* B) {
        const bool bReachA = IsWithinReach(A, DeepestM, Registry);
        const bool bReachB = IsWithinReach(B, DeepestM, Registry);
        if (bReachA != bReachB)
        {
            return bReachA;
        }
        const int64 VA = UnitValueCents(*A);
        const int64 VB = UnitValueCents(*B);
        return VA != VB ? VA > VB : NameBefore(A, B);
    });
}

FString UpgradeFamily(FStringView UpgradeId)
{
    size_t End = UpgradeId.size();
    // Only digits at the end are removed, so "Drill12" gives "Drill" but "Mk2Drill" stays whole.
    // An id made up of digits alone gives an empty string.
    while (End > 0 && UpgradeId[End - 1] >= '0' && UpgradeId[End - 1] <= '9')
    {
        --End;
    }
    return FString(UpgradeId.substr(0, End));
}

void SortUpgradeCards(TArray<const UZorvToolDef*>& Cards, const AZorvGameState* GameState)
{
    std::sort(Cards.begin(), Cards.end(), [GameState](const UZorvToolDef* A, const UZorvToolDef* B) {
        // CardState needs a game state, so without one this key is skipped and the cards are
        // ordered by label, family and id alone.
        if (GameState)
        {
            const int32 SA = CardState(A, GameState);
            const int32 SB = CardState(B, GameState);
            if (SA != SB)
            {
                return SA < SB;
            }
        }
        const FString LabelA = A->FamilyLabel.ToString();
        const FString LabelB = B->FamilyLabel.ToString();
        if (const int32 C = Str::CompareIgnoreCase(LabelA, LabelB); C != 0)
        {
            return C < 0;
        }
        const FString IdA = A->UpgradeId.ToString();
        const FString IdB = B->UpgradeId.ToString();
        if (const int32 C = Str::CompareIgnoreCase(UpgradeFamily(IdA), UpgradeFamily(IdB)); C != 0)
        {
            return C < 0;
        }
        // Ids that differ only in letter case count as equal here and go on to the name.
        return Str::CompareIgnoreCase(IdA, IdB) != 0 ? Str::LessIgnoreCase(IdA, IdB) : NameBefore(A, B);
    });
}

void SortCatalogTools(TArray<const UZorvToolDef*>& Tools, const AZorvGameState* GameState)
{
    std::sort(Tools.begin(), Tools.end(), [GameState](const UZorvToolDef* A, const UZorvToolDef* B) {
        // Without a game state both flags are false, so price and then name decide.
        const bool bOpenA = GameState && GameState->IsToolUnlocked(A);
        const bool bOpenB = GameState && GameState->IsToolUnlocked(B);
        if (bOpenA != bOpenB)
        {
            return bOpenA;
        }
        return A->PriceCents != B->PriceCents ? A->PriceCents < B->PriceCents : NameBefore(A, B);
    });
}
} // namespace ZorvHUD
