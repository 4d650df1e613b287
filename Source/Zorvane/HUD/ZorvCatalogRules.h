#pragma once
// ZorvCatalog: what the catalog terminal page lists and says, as plain functions over the
// registry's tools and the game state (either may be missing): the tabs and their rows, the
// upgrade families and their levels, the buy button's state, the market column's texts and
// the preview stage's camera distance. Game thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Name.h"

class AZorvGameState;
class UZorvResourceDef;
class UZorvToolDef;

namespace ZorvCatalog
{
/// The tab codes: -1 All, -2 Upgrades, 1..5 by rank, 0 Equipment.
struct FZorvCatalogList
{
    TArray<int32> Codes;
    TArray<FString> Names;
    /// The rows of the tab asked for (clamped into the tabs).
    TArray<UZorvToolDef*> Rows;
    int32 Category = 0;
};

/// The tab name of a code.
const char* CategoryName(int32 Code);
/// "Upgrade.Hopper3" -> "Upgrade.Hopper".
FString UpgradeFamilyId(FName UpgradeId);
/// FamilyRank when above 0, else the trailing digits of the upgrade id (0 without any).
int32 UpgradeCardLevel(const UZorvToolDef& Card);
bool IsCard(const UZorvToolDef& Tool);
bool IsListed(const UZorvToolDef& Tool, const AZorvGameState* GameState);
bool IsInstalled(const UZorvToolDef& Card, const AZorvGameState* GameState);
bool IsUnlocked(const UZorvToolDef& Tool, const AZorvGameState* GameState);
/// Tabs and the rows of tab Category, from the registry's tools in registry order.
FZorvCatalogList BuildList(const TArray<UZorvToolDef*>& Tools, const AZorvGameState* GameState, int32 Category);
/// Catalog cards of the card's family, and how many of them are installed.
void CountUpgradeLevels(const UZorvToolDef& Card, const TArray<UZorvToolDef*>& Tools, const AZorvGameState* GameState, int32& OutInstalled,
                        int32& OutTotal);
/// The display name with a leading "Upgrade: " (any case) removed.
FString RowName(FStringView DisplayName);

/// The buy button's label; only "BUY" is enabled.
const char* BuyLabel(bool bInstalledCard, bool bUnlocked, bool bAffordable, bool bPartsReady);

/// The market price text of a resource at a multiplier: "$%.0f" for a discrete resource,
/// per clod for a bulk one ("$1.08/clod", "96¢/clod").
FString MarketPriceText(const UZorvResourceDef& Resource, float Multiplier);
/// The whole-percent change of a multiplier, halves up.
int32 MarketChangePercent(float Multiplier);
/// Green from +4 %, Orange from -4 %, else dim Cream.
FLinearColor MarketChangeColour(int32 Percent);

/// Camera distance of the preview stage for an item of bounding-sphere radius S seen with a
/// field of view in degrees.
float PreviewDistance(float SphereRadius, float FieldOfViewDeg);
} // namespace ZorvCatalog
