/*
 * Decides what the catalog lists and how prices and labels read, without drawing anything. A tool
 * with an upgrade id is a card; cards form families by their id without its trailing digits, and
 * BuildList shows one card per family. BuildList first works out which categories exist, then
 * picks one and fills the rows for it. The other functions answer single questions about a tool, a
 * price or the preview camera. Game state may be null throughout, and then nothing counts as
 * unlocked and no card as installed.
 */
#include "Zorvane/HUD/ZorvCatalogRules.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace ZorvCatalog
{
// Negative codes are special lists and 1 to 5 are family ranks. Code 0, for tools without a rank,
// falls to the default.
const char* CategoryName(int32 Code)
{
    switch (Code)
    {
    case -1: return "All";
    case -2: return "Upgrades";
    case 1: return "Standard";
    case 2: return "Intermediate";
    case 3: return "Advanced";
    case 4: return "Specialty";
    case 5: return "Executive";
    default: return "Equipment";
    }
}

FString UpgradeFamilyId(FName UpgradeId)
{
    FString Id = UpgradeId.ToString();
    // "Pump12" becomes "Pump", and an id made only of digits becomes empty. The cast to uint8
    // matters because isdigit is undefined for negative char values.
    while (!Id.empty() && std::isdigit(uint8(Id.back())))
    {
        Id.pop_back();
    }
    return Id;
}

int32 UpgradeCardLevel(const UZorvToolDef& Card)
{
    // An explicit rank wins over the number in the id.
    if (Card.FamilyRank > 0)
    {
        return Card.FamilyRank;
    }
    const FString Id = Card.UpgradeId.ToString();
    const FString Family = UpgradeFamilyId(Card.UpgradeId);
    const FString Digits = Id.substr(Family.size());
    // Reads at most nine digits, which fit in int32. An id without trailing digits is level 0.
    return Digits.empty() ? 0 : int32(std::min<long long>(std::atoll(Digits.substr(0, 9).c_str()), 999999999));
}

bool IsCard(const UZorvToolDef& Tool)
{
    return !Tool.UpgradeId.IsNone();
}

bool IsListed(const UZorvToolDef& Tool, const AZorvGameState* GameState)
{
    // Without game state the tool's own flag decides.
    return GameState ? GameState->IsCatalogVisible(&Tool) : Tool.bInCatalog;
}

bool IsInstalled(const UZorvToolDef& Card, const AZorvGameState* GameState)
{
    // An ordinary tool reports true, so callers that mean cards must test IsCard first, as
    // BuildList and CountUpgradeLevels do.
    if (!IsCard(Card))
    {
        return true;
    }
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function.
    const auto& U = GameState ? GameState->Unlocks : TArray<FName>{};
    return std::find(U.begin(), U.end(), Card.UpgradeId) != U.end();
}

bool IsUnlocked(const UZorvToolDef& Tool, const AZorvGameState* GameState)
{
    return GameState && GameState->IsToolUnlocked(&Tool);
}

FString RowName(FStringView DisplayName)
{
    if (Str::StartsWith(DisplayName, "Upgrade: ", ESearchCase::IgnoreCase))
    {
        // Nine is the length of "Upgrade: ". The match ignores case, so "upgrade: Big Sack" gives
        // "Big Sack".
        return FString(DisplayName.substr(9));
    }
    return FString(DisplayName);
}

FZorvCatalogList BuildList(const TArray<UZorvToolDef*>& Tools, const AZorvGameState* GameState, int32 Category)
{
    FZorvCatalogList Out;
    bool bRank[6] = {};
    for (const UZorvToolDef* Tool : Tools)
    {
        if (Tool && !IsCard(*Tool) && IsListed(*Tool, GameState))
        {
            // Ranks below 0 count as 0 and ranks above 5 as 5. The row filter further down has to
            // sort them the same way, or a category could appear with no rows.
            bRank[std::clamp(Tool->FamilyRank, 0, 5)] = true;
        }
    }
    // These two are present even when they have no rows, so Codes is never empty and the clamp
    // below has a valid range.
    Out.Codes = {-1, -2};
    for (int32 R = 1; R <= 5; ++R)
    {
        if (bRank[R])
        {
            Out.Codes.push_back(R);
        }
    }
    if (bRank[0])
    {
        Out.Codes.push_back(0);
    }
    for (const int32 Code : Out.Codes)
    {
        Out.Names.push_back(CategoryName(Code));
    }
    // Category is a position in Codes, not a code. With ranks 1 and 3 present, Codes is -1, -2, 1,
    // 3, so position 3 means rank 3, and a stale position of 9 is pulled back to 3.
    Out.Category = std::clamp(Category, 0, int32(Out.Codes.size()) - 1);
    const int32 Code = Out.Codes[size_t(Out.Category)];

    if (Code == -2)
    {
        // One card per family: the next level to buy, or the top one once all are installed.
        std::map<FString, size_t> Kept;
        for (UZorvToolDef* Card : Tools)
        {
            if (!Card || !IsCard(*Card) || !Card->bInCatalog)
            {
                continue;
            }
            const FString Family = UpgradeFamilyId(Card->UpgradeId);
            auto Found = Kept.find(Family);
            if (Found == Kept.end())
            {
                Kept[Family] = Out.Rows.size();
                Out.Rows.push_back(Card);
                continue;
            }
            // A reference to the family's slot, so a better card replaces the old one in place and
            // the positions stored in Kept stay right.
            UZorvToolDef*& Held = Out.Rows[Found->second];
            const int32 LNew = UpgradeCardLevel(*Card), LOld = UpgradeCardLevel(*Held);
            bool bBetter = false;
            if (!GameState)
            {
                bBetter = LNew < LOld;
            }
            else
            {
                const bool bNewIn = IsInstalled(*Card, GameState), bOldIn = IsInstalled(*Held, GameState);
                // A card not yet installed beats an installed one; between two installed the
                // higher level wins, and between two not installed the lower. With level 1
                // installed and 2 and 3 not, level 2 is kept. On a tie the earlier card stays.
                bBetter = bNewIn != bOldIn ? !bNewIn : (bNewIn ? LNew > LOld : LNew < LOld);
            }
            if (bBetter)
            {
                Held = Card;
            }
        }
        auto Status = [GameState](const UZorvToolDef* T) {
            // Tested first, so an installed card gets 2 whatever IsUnlocked says about it.
            if (IsInstalled(*T, GameState))
            {
                return 2;
            }
            return IsUnlocked(*T, GameState) ? 0 : 1;
        };
        std::stable_sort(Out.Rows.begin(), Out.Rows.end(), [&](const UZorvToolDef* A, const UZorvToolDef* B) {
            if (IsUnlocked(*A, GameState) != IsUnlocked(*B, GameState) && Status(A) != Status(B))
            {
                return Status(A) < Status(B);
            }
            const int32 C = Str::CompareIgnoreCase(A->FamilyLabel.ToString(), B->FamilyLabel.ToString());
            if (C != 0)
            {
                return C < 0;
            }
            return UpgradeFamilyId(A->UpgradeId) < UpgradeFamilyId(B->UpgradeId);
        });
        return Out;
    }
    for (UZorvToolDef* Tool : Tools)
    {
        if (!Tool || IsCard(*Tool) || !IsListed(*Tool, GameState))
        {
            continue;
        }
        if (Code == -1 || (Code == 0 && Tool->FamilyRank <= 0) || (Code > 0 && std::clamp(Tool->FamilyRank, 0, 5) == Code))
        {
            Out.Rows.push_back(Tool);
        }
    }
    // Unlocked tools come first, then cheaper ones. The stable sort keeps the order of Tools for
    // equal prices.
    std::stable_sort(Out.Rows.begin(), Out.Rows.end(), [GameState](const UZorvToolDef* A, const UZorvToolDef* B) {
        const bool UA = IsUnlocked(*A, GameState), UB = IsUnlocked(*B, GameState);
        if (UA != UB)
        {
            return UA;
        }
        return A->PriceCents < B->PriceCents;
    });
    return Out;
}

void CountUpgradeLevels(const UZorvToolDef& Card, const TArray<UZorvToolDef*>& Tools, const AZorvGameState* GameState, int32& OutInstalled,
                        int32& OutTotal)
{
    OutInstalled = OutTotal = 0;
    const FString Family = UpgradeFamilyId(Card.UpgradeId);
    for (const UZorvToolDef* T : Tools)
    {
        if (T && T->bInCatalog && IsCard(*T) && UpgradeFamilyId(T->UpgradeId) == Family)
        {
            ++OutTotal;
            // Adds the test's result as 0 or 1, so a family of three with two installed gives 2 of
            // 3.
            OutInstalled += GameState && IsInstalled(*T, GameState);
        }
    }
}

// The first obstacle in this order is the one shown: a locked item that is also too dear reads
// "LOCKED".
const char* BuyLabel(bool bInstalledCard, bool bUnlocked, bool bAffordable, bool bPartsReady)
{
    if (bInstalledCard)
    {
        return "INSTALLED";
    }
    if (!bUnlocked)
    {
        return "LOCKED";
    }
    if (!bAffordable)
    {
        return "NOT ENOUGH FUNDS";
    }
    return bPartsReady ? "BUY" : "NEEDS PARTS";
}

FString MarketPriceText(const UZorvResourceDef& Resource, float Multiplier)
{
    using ZorvHUDText::Format;
    if (Resource.Form == EZorvResourceForm::Discrete)
    {
        // The value is floored to whole cents before the market multiplier is applied, so 250 at
        // quality 1 and a multiplier of 1.5 is 3.75 and shows as "$4".
        return Format("$%.0f", std::floor(double(Resource.BaseValueCents) * Resource.Quality) * Multiplier * 0.01);
    }
    const double V = std::floor(double(Resource.BaseValueCents) * 12 * Resource.Quality) * Multiplier;
    // The limit is 99.5 because anything from there up would round to 100 cents. A base of 8 at
    // quality 1 gives 96 and shows in cents; a multiplier of 1.25 makes it 120, shown as
    // "$1.20/clod".
    return V >= 99.5 ? Format("$%.2f/clod", V * 0.01) : Format("%.0f\xC2\xA2/clod", V);
}

int32 MarketChangePercent(float Multiplier)
{
    // Rounds to the nearest whole percent, also below zero: 0.964 is -3.6 and gives -4, where a
    // plain cast would give -3.
    return int32(std::floor((double(Multiplier) - 1) * 100 + 0.5));
}

FLinearColor MarketChangeColour(int32 Percent)
{
    using namespace ZorvPalette;
    // Changes from -3 to 3 percent count as steady and get the dimmed colour.
    if (Percent >= 4)
    {
        return Green;
    }
    return Percent <= -4 ? Orange : ZorvHUDText::Times(Cream, 0.5f);
}

float PreviewDistance(float SphereRadius, float FieldOfViewDeg)
{
    // Multiplying by pi / 360 turns the full angle in degrees into half the angle in radians. A
    // radius of 25 at 30 degrees gives 23 / tan(15) * 1.08, about 92.7. The minimum of 5 keeps the
    // camera off very small items: a radius of 4 gives about 20.2. The angle must lie between 0
    // and 180.
    return float(std::max(0.92 * SphereRadius, 5.0) / std::tan(double(FieldOfViewDeg) * 3.14159265358979 / 360) * 1.08);
}
} // namespace ZorvCatalog
