// AZorvGameState: the catalog and its upgrades, the market, deliveries and footage pay.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvProgression.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// One line goes out per announcement, in order. CheckCatalogNews picks it with a modulo of 8, so
// the size here and that 8 must change together.
const char* const CatalogNewsLines[8] = {
    "New in the catalog. Head office cleared it for purchase. Head office has never lifted one. Logged.",
    "Something new on the order form. It's shinier than the last one. That's most of the difference. Logged.",
    "The catalog has a new page. The prices are 'competitive'. I asked with whom. Logged.",
    "New kit, cleared for purchase. I looked for a safety sheet. There's a picture of a thumbs-up. Logged.",
    "Head office says this one changes everything. They said that about the bucket. Logged.",
    "It's in the catalog now. I'd buy it. I don't dig. Logged.",
    "New stock. The order form has a box for 'reason'. I've written 'deeper'. Logged.",
    "Cleared for purchase. Delivery is to the pad. Kevin is not a delivery method. Logged.",
};

bool IsUpgradeCard(const UZorvToolDef* Tool)
{
    // A tool definition with an UpgradeId is an upgrade card. It counts as owned through that flag
    // and changes the stats of its family instead of being a tool in that family. Null gives
    // false, so callers can pass a failed lookup straight in.
    return Tool && !Tool->UpgradeId.IsNone();
}

FString ToolName(const UZorvToolDef* Tool, FName FallbackId)
{
    return Tool ? Tool->DisplayName.ToString() : FallbackId.ToString();
}
} // namespace

// --- Catalog and upgrades ---

bool AZorvGameState::IsToolUnlocked(const UZorvToolDef* Tool) const
{
    if (!Tool)
    {
        return false;
    }
    // The "Tool.<id>" flag is an outright grant and is tested first, because it bypasses every
    // condition below. Without it, all the conditions the definition sets must hold together.
    if (IsUnlocked(FName(Str::Printf("Tool.%s", Tool->ToolId.ToString().c_str()))))
    {
        return true;
    }
    if (!Tool->RequiredUnlock.IsNone() && !IsUnlocked(Tool->RequiredUnlock))
    {
        return false;
    }
    if (!Tool->UnlockQuest.IsNone() && !IsOrderDone(Tool->UnlockQuest))
    {
        return false;
    }
    // The 1 cm allowance absorbs float error: a record of 19.995 m opens a tool that needs 20 m.
    // GetUnlockRequirementsText uses the same allowance, so a tool is not shown as waiting for a
    // depth that is already accepted here.
    if (Tool->UnlockDepthM > 0.f && !(DeepestM + 0.01f >= Tool->UnlockDepthM))
    {
        return false;
    }
    if (!Tool->UnlockAfterTool.IsNone() && !IsBought(Tool->UnlockAfterTool))
    {
        return false;
    }
    return true;
}

// None counts as bought, so a missing predecessor blocks nothing. For an upgrade card the answer
// comes from its UpgradeId flag. Other ids, including ones the registry does not know, use the
// "Bought.<id>" flag that NotePurchase grants.
bool AZorvGameState::IsBought(FName ToolId) const
{
    if (ToolId.IsNone())
    {
        return true;
    }
    if (const UZorvContentRegistry* Registry = GetRegistry())
    {
        if (const UZorvToolDef* Tool = Registry->FindTool(ToolId); IsUpgradeCard(Tool))
        {
            return IsUnlocked(Tool->UpgradeId);
        }
    }
    return IsUnlocked(FName(Str::Printf("Bought.%s", ToolId.ToString().c_str())));
}

bool AZorvGameState::IsCatalogVisible(const UZorvToolDef* Tool) const
{
    if (!Tool || !Tool->bInCatalog)
    {
        return false;
    }
    // Cards, tools without a family and unlocked tools are shown at once. Only a locked family
    // member has to pass the rank test below.
    if (IsUpgradeCard(Tool) || Tool->Family.IsNone() || IsToolUnlocked(Tool))
    {
        return true;
    }
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return true;
    }
    // A locked family member hides behind a lower-ranked locked step of the same family.
    for (const UZorvToolDef* Other : Registry->Tools)
    {
        // With rank 1 unlocked and ranks 2 and 3 locked, rank 2 is shown as the next step and rank
        // 3 stays hidden. The comparison is strict, so two locked tools of equal rank do not hide
        // each other.
        if (Other && Other != Tool && Other->bInCatalog && !IsUpgradeCard(Other) && Other->Family == Tool->Family &&
            Other->FamilyRank < Tool->FamilyRank && !IsToolUnlocked(Other))
        {
            return false;
        }
    }
    return true;
}

// Builds the text from the conditions that are still unmet, joined with " + ", so it shrinks as
// the crew progresses. The tests mirror those in IsToolUnlocked; a condition changed in one place
// must change in the other, or the text and the lock will disagree.
FString AZorvGameState::GetUnlockRequirementsText(const UZorvToolDef* Tool) const
{
    if (!Tool)
    {
        return FString();
    }
    const UZorvContentRegistry* Registry = GetRegistry();
    TArray<FString> Parts;
    if (!Tool->UnlockQuest.IsNone() && !IsOrderDone(Tool->UnlockQuest))
    {
        Parts.push_back(GetOrderRequirementText(Tool->UnlockQuest));
    }
    if (Tool->UnlockDepthM > 0.f && DeepestM + 0.01f < Tool->UnlockDepthM)
    {
        Parts.push_back(Str::Printf("reach %.0f m", Tool->UnlockDepthM));
    }
    if (!Tool->UnlockAfterTool.IsNone() && !IsBought(Tool->UnlockAfterTool))
    {
        const UZorvToolDef* Previous = Registry ? Registry->FindTool(Tool->UnlockAfterTool) : nullptr;
        // IsUpgradeCard accepts the null left by a failed lookup. In that case the other branch
        // runs and ToolName falls back to the raw id.
        if (IsUpgradeCard(Previous))
        {
            Parts.push_back(Str::Printf("install %s", Previous->DisplayName.ToString().c_str()));
        }
        else
        {
            const FString Name = ToolName(Previous, Tool->UnlockAfterTool);
            Parts.push_back(Str::Printf("own %s", Str::Printf("%s %s", ZorvProgression::ArticleFor(Name), Name.c_str()).c_str()));
        }
    }
    if (!Tool->RequiredUnlock.IsNone() && !IsUnlocked(Tool->RequiredUnlock))
    {
        const FString& Key = Tool->RequiredUnlock.ToString();
        // "Level." is six characters long, so substr(6) turns "Level.4" into "company level 4".
        // The flag itself is granted by AddCompanyXP. A key that starts with "Tool." adds no text
        // here, and any other key is shown as it is written.
        if (Str::StartsWith(Key, "Level.", ESearchCase::IgnoreCase))
        {
            Parts.push_back(Str::Printf("company level %s", Key.substr(6).c_str()));
        }
        else if (!Str::StartsWith(Key, "Tool.", ESearchCase::IgnoreCase))
        {
            Parts.push_back(Key);
        }
    }
    FString Text = Str::Join(Parts, " + ");

    // One work order that grants the tool outright is offered as an alternative.
    const FName ToolKey(Str::Printf("Tool.%s", Tool->ToolId.ToString().c_str()));
    for (const UZorvWorkOrderDef* Order : GetAllOrders())
    {
        // The order in UnlockQuest is already one of the joined conditions, so offering it again
        // as an alternative would repeat it.
        if (!Order || Order->OrderId == Tool->UnlockQuest)
        {
            continue;
        }
        if (std::find(Order->Unlocks.begin(), Order->Unlocks.end(), ToolKey) == Order->Unlocks.end())
        {
            continue;
        }
        const FString OrderText = GetOrderRequirementText(Order->OrderId);
        // A tool that waits on depth reads "reach 20 m, or work order ...". If nothing was listed
        // above, the order stands alone without the "or". The search ends at the first order that
        // grants the tool.
        Text = Text.empty() ? OrderText : Str::Printf("%s, or %s", Text.c_str(), OrderText.c_str());
        break;
    }
    return Text;
}

// AllOrders takes precedence, and the registry's list is used only while AllOrders is empty. The
// two are never merged. Null entries are passed through, so callers must test each pointer.
TArray<UZorvWorkOrderDef*> AZorvGameState::GetAllOrders() const
{
    TArray<UZorvWorkOrderDef*> Orders;
    if (!AllOrders.empty())
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Order : AllOrders)
        {
            Orders.push_back(Order.Get());
        }
        return Orders;
    }
    if (const UZorvContentRegistry* Registry = GetRegistry())
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
        {
            Orders.push_back(Order.Get());
        }
    }
    return Orders;
}

FString AZorvGameState::GetOrderRequirementText(FName OrderId) const
{
    for (const UZorvWorkOrderDef* Order : GetAllOrders())
    {
        if (Order && Order->OrderId == OrderId)
        {
            return Str::Printf("work order \u201C%s\u201D (%s)", Order->Title.ToString().c_str(), OrderId.ToString().c_str());
        }
    }
    return OrderId.ToString();
}

// Multiplies the effects of all unlocked cards into one factor per family and effect key. It is
// const because the cache only derives from Unlocks and the registry, which lets const readers
// such as UpgradeModifier refresh it on demand.
void AZorvGameState::RebuildUpgradeCache() const
{
    // The count is stored before any early return, and UpgradeModifier compares it with the size
    // of Unlocks to decide whether the cache is stale.
    UpgradeCacheUnlockCount = static_cast<int32>(Unlocks.size());
    UpgradeCache.clear();
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    for (const UZorvToolDef* Card : Registry->Tools)
    {
        if (!IsUpgradeCard(Card) || Card->Family.IsNone() || Card->UpgradeEffects.empty() || !IsUnlocked(Card->UpgradeId))
        {
            continue;
        }
        TMap<FName, float>& Family = UpgradeCache[Card->Family];
        for (const auto& [Key, Value] : Card->UpgradeEffects)
        {
            // A new key starts at 1, the neutral factor, and each card multiplies it. Two cards
            // with 1.25 for the same key give 1.25 * 1.25 = 1.5625, and the order of the cards
            // does not matter.
            auto [It, bAdded] = Family.try_emplace(Key, 1.f);
            It->second *= Value;
        }
    }
}

// Returns the factor for one effect, or 1 when the family or key has no unlocked card, so callers
// can multiply without a test.
float AZorvGameState::UpgradeModifier(FName Family, FName EffectKey) const
{
    if (Family.IsNone())
    {
        return 1.f;
    }
    // Comparing sizes is enough because GrantUnlock only appends and refuses duplicates. Code that
    // replaced one flag with another would leave the size equal, and would have to call
    // RebuildUpgradeCache itself.
    if (static_cast<int32>(Unlocks.size()) != UpgradeCacheUnlockCount)
    {
        RebuildUpgradeCache();
    }
    const auto FamilyIt = UpgradeCache.find(Family);
    if (FamilyIt == UpgradeCache.end())
    {
        return 1.f;
    }
    const auto KeyIt = FamilyIt->second.find(EffectKey);
    return KeyIt == FamilyIt->second.end() ? 1.f : KeyIt->second;
}

// Works on a copy of the base stats and leaves the definition untouched. Cards and tools without a
// family come back with their base values.
FZorvToolStats AZorvGameState::GetUpgradedToolStats(const UZorvToolDef* Tool) const
{
    FZorvToolStats Stats = FZorvToolStats::FromDef(Tool);
    if (!Tool || Tool->Family.IsNone() || IsUpgradeCard(Tool))
    {
        return Stats;
    }
    const FName Family = Tool->Family;
    const float Bite = UpgradeModifier(Family, "Bite");
    Stats.BiteWidthCm *= Bite;
    Stats.BrushRadiusCm *= Bite;
    Stats.BiteDepthCm *= Bite;
    Stats.Power *= UpgradeModifier(Family, "Power");
    // Speed divides the interval: 0.5 s at factor 1.25 becomes 0.4 s. The inner floor prevents
    // division by zero, and the outer one keeps at least 0.1 s between uses. The outer floor
    // applies even when no card is unlocked.
    Stats.UseInterval = std::max(Stats.UseInterval / std::max(UpgradeModifier(Family, "Speed"), 0.1f), 0.1f);
    Stats.EnergyPerUseWh *= UpgradeModifier(Family, "Energy");
    Stats.BatteryCapacityWh *= UpgradeModifier(Family, "Battery");
    Stats.RangeCm *= UpgradeModifier(Family, "Range");
    return Stats;
}

// Returns the shared definition while the stats equal the base, otherwise a copy carrying the
// upgraded values. The result can therefore be a different pointer from the argument, so compare
// tools by ToolId and not by address.
const UZorvToolDef* AZorvGameState::GetUpgradedToolDef(const UZorvToolDef* Tool)
{
    if (!Tool || Tool->Family.IsNone() || IsUpgradeCard(Tool))
    {
        return Tool;
    }
    const FZorvToolStats Upgraded = GetUpgradedToolStats(Tool);
    if (Upgraded == FZorvToolStats::FromDef(Tool))
    {
        return Tool;
    }
    // The map is keyed by the shared definition, and the first access creates an empty entry that
    // is filled below. Later calls reuse the same copy, so its address stays the same as further
    // upgrades arrive.
    TObjectPtr<UZorvToolDef>& Copy = EffectiveTools[Tool];
    if (!Copy)
    {
        // A transient duplicate: every reflected field copied once, owned by this game state.
        UZorvToolDef* NewCopy = NewObject<UZorvToolDef>(this, Tool->GetClass(), FName(), RF_Transient);
        for (const FProperty* Property : Tool->GetClass()->GetProperties())
        {
            Property->GetType()->Copy(Property->ContainerPtrToValuePtr(static_cast<UObject*>(NewCopy)),
                                      Property->ContainerPtrToValuePtr(static_cast<const UObject*>(Tool)));
        }
        Copy = NewCopy;
    }
    // Applied on every call, not just when the copy is made, so it follows later upgrades. The
    // values are computed from the base definition, so repeated calls do not compound.
    Upgraded.ApplyTo(*Copy.Get());
    return Copy.Get();
}

void AZorvGameState::NotePurchase(const UZorvToolDef* Tool)
{
    if (!HasAuthority() || !Tool)
    {
        return;
    }
    GrantUnlock(FName(Str::Printf("Bought.%s", Tool->ToolId.ToString().c_str())));
    // Buying a tool ends its "new" mark. std::remove returns the end when nothing matched, and
    // then neither the erase nor the net update is needed.
    const auto It = std::remove(CatalogNew.begin(), CatalogNew.end(), Tool->ToolId);
    if (It != CatalogNew.end())
    {
        CatalogNew.erase(It, CatalogNew.end());
        ForceNetUpdate();
    }
    AdvanceOrders(EZorvWorkOrderType::BuyEquipment, Tool, 1.f, false);
}

// Finds catalog tools that have become unlocked since the last pass and announces them together.
// KnownCatalogTools remembers what has been seen, so each id is announced at most once while it
// stays in that set.
void AZorvGameState::CheckCatalogNews()
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!HasAuthority() || !Registry || Registry->Tools.empty())
    {
        return;
    }
    TArray<FName> NewIds;
    for (const UZorvToolDef* Tool : Registry->Tools)
    {
        if (!Tool || !Tool->bInCatalog || KnownCatalogTools.contains(Tool->ToolId) || !IsToolUnlocked(Tool))
        {
            continue;
        }
        KnownCatalogTools.insert(Tool->ToolId);
        // The first pass only records what is already open. Without this, the starting equipment
        // would be announced as news.
        if (bCatalogNewsPrimed)
        {
            NewIds.push_back(Tool->ToolId);
        }
    }
    // Set only once a registry with tools has been scanned. The early return above leaves it
    // false, so a call made before the content is present does not use up the silent pass.
    bCatalogNewsPrimed = true;
    if (NewIds.empty())
    {
        return;
    }
    for (FName Id : NewIds)
    {
        if (std::find(CatalogNew.begin(), CatalogNew.end(), Id) == CatalogNew.end())
        {
            CatalogNew.push_back(Id);
        }
    }
    // The ninth announcement has index 8, and 8 % 8 = 0 starts again at the first line.
    const FString Line = CatalogNewsLines[CatalogNewsLineIndex % 8];
    ++CatalogNewsLineIndex;
    MulticastCatalogNews(NewIds, Line);
    ForceNetUpdate();
}

void AZorvGameState::TakeUnlockedToolsSnapshot()
{
    ShiftStartUnlockedTools.clear();
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    for (const UZorvToolDef* Tool : Registry->Tools)
    {
        if (Tool && Tool->bInCatalog && IsToolUnlocked(Tool))
        {
            ShiftStartUnlockedTools.push_back(Tool->ToolId);
        }
    }
    // Reached only after a full pass over the registry, so a call without a registry does not mark
    // the snapshot as taken.
    bShiftStartUnlockedTaken = true;
}

void AZorvGameState::MulticastCatalogNews_Implementation(const TArray<FName>& ToolIds, const FString& DurudaLine)
{
    const UZorvContentRegistry* Registry = GetRegistry();
    CatalogNewsNames.clear();
    for (FName Id : ToolIds)
    {
        // The message carries ids, and the names are looked up in the local registry. An id that
        // is not found is shown as it is.
        CatalogNewsNames.push_back(ToolName(Registry ? Registry->FindTool(Id) : nullptr, Id));
    }
    UWorld* World = GetWorld();
    CatalogNewsLine = DurudaLine;
    CatalogNewsTime = World ? World->GetTimeSeconds() : 0.0;
    const FString Message = Str::Printf("NEW IN THE CATALOG: %s", Str::Join(CatalogNewsNames, ", ").c_str());
    KeepRecentMessage(CatalogNewsTime, Message);
    UE_LOG(LogZorvane, Log, "[Catalog] %s | Duruda: %s", Message.c_str(), DurudaLine.c_str());
    PlayLocalCue(EZorvSfx::RadioBeep, 0.8f);
}

// --- Market, deliveries, footage ---

float AZorvGameState::MarketMultiplierOnDay(const UZorvResourceDef* Resource, int32 OnDay) const
{
    // Discoveries stay at 1 on every day, and so does a null resource.
    if (!Resource || Resource->Category == EZorvResourceCategory::Discovery)
    {
        return 1.f;
    }
    const bool bWide = Resource->Category == EZorvResourceCategory::Rare || Resource->Category == EZorvResourceCategory::Processed;
    return ZorvProgression::MarketCurve(Resource->ResourceId.ToString(), bWide, OnDay);
}

float AZorvGameState::MarketMultiplier(const UZorvResourceDef* Resource) const
{
    return MarketMultiplierOnDay(Resource, Day);
}

FString AZorvGameState::MarketReport(int32 Count) const
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return FString();
    }
    struct FEntry
    {
        float Key;
        FString Text;
    };
    TArray<FEntry> Entries;
    for (const UZorvResourceDef* Resource : Registry->Resources)
    {
        if (!Resource || Resource->Category == EZorvResourceCategory::Discovery)
        {
            continue;
        }
        const float Multiplier = MarketMultiplier(Resource);
        const float Key = Multiplier - 1.f;
        const int32 Percent = ZorvProgression::MarketPercent(Multiplier);
        Entries.push_back({Key, Str::Printf("%s %+d%%", Resource->DisplayName.ToString().c_str(), Percent)});
    }
    // Sorts by distance from the normal price, in either direction: -20% comes before +12%. The
    // stable sort keeps registry order for equal swings, so the report does not shuffle between
    // calls.
    std::stable_sort(Entries.begin(), Entries.end(), [](const FEntry& A, const FEntry& B) { return std::abs(A.Key) > std::abs(B.Key); });
    TArray<FString> Texts;
    // The bound is the smaller of Count and the number of entries, so a large Count lists
    // everything and a Count of zero or less gives an empty string.
    for (int32 I = 0; I < std::min<int32>(Count, static_cast<int32>(Entries.size())); ++I)
    {
        Texts.push_back(Entries[I].Text);
    }
    return Str::Join(Texts, ", ");
}

float AZorvGameState::SmallCrewMultiplier() const
{
    return ZorvProgression::SmallCrewMultiplier(CurrentAct, GetNumPlayers());
}

FString AZorvGameState::ExpandMessageTokens(const FString& Text) const
{
    FString Out = Str::Replace(Text, "{day}", Str::Printf("%d", Day));
    // MarketReport walks and sorts all resources, so it is built only when the text contains the
    // token.
    if (Str::Contains(Out, "{market}"))
    {
        Out = Str::Replace(Out, "{market}", MarketReport(3));
    }
    Out = Str::Replace(Out, "{employee}", LastEmployeeOfShift.empty() ? FString("the Delivery Hopper") : LastEmployeeOfShift);
    Out = Str::Replace(Out, "{incidents}", Str::Printf("%d", Incidents));
    return Str::Replace(Out, "{depth}", Str::Printf("%.0f", DeepestM));
}

// Books one delivery: the seller's totals, the work orders and the experience. It does not touch
// the company balance. The seller may be null, and then only the crew-wide part is recorded.
void AZorvGameState::NoteDelivery(const UZorvResourceDef* Resource, float Litres, int64 ValueCents, AZorvPlayerState* Seller)
{
    if (!HasAuthority())
    {
        return;
    }
    if (Seller)
    {
        Seller->ValueDeliveredCents += ValueCents;
        Seller->ShiftValueCents += ValueCents;
        Seller->ForceNetUpdate();
    }
    if (Litres > 0.f)
    {
        GrantUnlock("First.Delivery");
    }
    AdvanceOrders(EZorvWorkOrderType::DeliverResource, Resource, Litres, false);
    // Value orders count in dollars, so 12345 cents advance them by 123.45.
    AdvanceOrders(EZorvWorkOrderType::DeliverValue, Resource, static_cast<float>(ValueCents) * 0.01f, false);
    if (Resource && Resource->Category == EZorvResourceCategory::Discovery)
    {
        AdvanceOrders(EZorvWorkOrderType::Discover, Resource, Litres, false);
    }
    // Each 500 cents are worth one point, and the fraction is carried over. Two deliveries of 300
    // cents add 0.6 each: the second brings the carry to 1.2, pays 1 point and keeps 0.2. Without
    // the carry, small deliveries would earn nothing.
    DeliveryXpCarry += static_cast<double>(ValueCents) * 0.002;
    const double Whole = std::floor(DeliveryXpCarry);
    if (Whole > 0.0)
    {
        DeliveryXpCarry -= Whole;
        // The cap keeps the cast within the range of int32.
        AddCompanyXP(static_cast<int32>(std::min(Whole, 2.0e9)));
    }
}

void AZorvGameState::PayFootage(int32 Metres, AZorvPlayerState* Player)
{
    // Metres at or above the recorded depth have already been paid, so digging to the same depth
    // again earns nothing.
    if (!HasAuthority() || FootageRecordM >= Metres)
    {
        return;
    }
    // The pay covers the stretch from the old record to the new one, so it must be computed before
    // FootageRecordM is overwritten. With a record of 12 and Metres at 15, the arguments are 12
    // and 15.
    const int64 Pay = ZorvProgression::FootagePayCents(FootageRecordM, Metres);
    FootageRecordM = Metres;
    AddMoney(Pay, Str::Printf("Footage %d m", Metres));
    ShiftFootageCents += Pay;
    ForceNetUpdate();
    // Announces depths divisible by 5 and single payments of at least $100. Other metres are paid
    // without a message.
    if (Metres % 5 == 0 || Pay >= 10000)
    {
        const FString Face = Player ? Str::Printf(" (%s on the face)", Player->GetPlayerName().c_str()) : FString();
        MulticastEvent(Str::Printf("FOOTAGE: the crew reached %d m. Davozezu pays by the metre: +$%.2f%s", Metres,
                                   static_cast<double>(Pay) * 0.01, Face.c_str()));
    }
}

void AZorvGameState::NoteDepthReached(float DepthM, AZorvPlayerState* Player)
{
    // Written as a negated comparison so that NaN is rejected too, before it reaches the
    // conversion to whole metres.
    if (!HasAuthority() || !(DepthM > 0.f))
    {
        return;
    }
    PayFootage(FMath::FloorToInt(DepthM), Player);
    NoteDepth(DepthM, Player);
}

// Keeps three records with different scopes: the player's own, the shift's and the company's. The
// player may be null, and then the personal one is skipped.
void AZorvGameState::NoteDepth(float DepthM, AZorvPlayerState* Player)
{
    if (!HasAuthority())
    {
        return;
    }
    if (Player && DepthM > Player->DeepestM)
    {
        Player->DeepestM = DepthM;
        Player->ForceNetUpdate();
    }
    ShiftDeepestM = std::max(ShiftDeepestM, DepthM);
    // The company record moves only in steps of more than 5 cm, while the two above follow any
    // gain.
    if (DepthM > DeepestM + 0.05f)
    {
        const float Old = DeepestM;
        DeepestM = DepthM;
        // Posts once per 10 m boundary: going from 19.9 to 20.1 raises the floored tens from 1 to
        // 2, while 20.1 to 27 stays silent.
        if (std::floor(DepthM / 10.f) > std::floor(Old / 10.f))
        {
            PostEvent(Str::Printf("New depth record: %.0f m below 0 m.", DepthM));
        }
    }
    // Called even without a new record. It passes the total depth with true as the last argument,
    // where deliveries pass a single amount with false.
    AdvanceOrders(EZorvWorkOrderType::ReachDepth, nullptr, DeepestM, true);
}

void AZorvGameState::DeliverRewardItems(const UZorvWorkOrderDef* Order)
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!HasAuthority() || !Order || Order->RewardItems.empty() || !Registry)
    {
        return;
    }
    UWorld* World = GetWorld();
    // This fixed spot is used only when the world holds no catalog terminal. Otherwise the first
    // one found sets the place.
    FVector Place(-4000.0, 0.0, 200.0);
    for (AZorvTerminal* Terminal : TActorRange<AZorvTerminal>(World))
    {
        if (Terminal->Kind == EZorvTerminalKind::Catalog)
        {
            Place = Terminal->GetDeliveryLocation();
            break;
        }
    }
    TArray<FString> Names;
    LastRewardDropLocations.clear();
    for (FName Id : Order->RewardItems)
    {
        UZorvToolDef* Tool = Registry->FindTool(Id);
        if (!Tool)
        {
            continue;
        }
        // Counts the items already dropped, not the loop position, so an unknown id leaves no gap.
        // The third item lands 70 cm sideways and 60 cm up, which keeps the items from spawning
        // inside each other.
        const double K = static_cast<double>(Names.size());
        const FVector At = Place + FVector(0.0, 35.0 * K, 30.0 * K);
        FZorvItemInstance Item;
        Item.Tool = Tool;
        Item.Durability = Tool->MaxDurability;
        Item.ChargeWh = Tool->BatteryCapacityWh;
        AZorvItemActor::SpawnItem(World, Item, At, FVector(0.0, 0.0, 150.0));
        LastRewardDropLocations.push_back(At);
        Names.push_back(Tool->DisplayName.ToString());
    }
    if (!Names.empty())
    {
        MulticastEvent(Str::Printf("DELIVERED TO THE PAD (%s): %s", Order->Title.ToString().c_str(), Str::Join(Names, ", ").c_str()));
    }
}
