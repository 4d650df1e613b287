// The shipped content set as a whole: the definitions under Content/Zorvane/Data refer only to
// each other, hold the numbers the game's scenarios and code rely on, keep clear of the key
// prefixes the code counts, keep hard ground below the depth its tools unlock, and let the
// first act's work orders run to their end on their own.
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Core/Log.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <gtest/gtest.h>

namespace
{
// The loader reports every reference it cannot resolve as a warning naming the file.
class FLoadProblems : public FOutputDevice
{
public:
    FLoadProblems() { FLog::AddOutputDevice(this); }
    ~FLoadProblems() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        if (Line.Verbosity == ELogVerbosity::Warning || Line.Verbosity == ELogVerbosity::Error)
        {
            Lines.push_back(Line.Message);
        }
    }
    TArray<FString> Lines;
};

class ZorvContentSet : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FLoadProblems Problems;
        Registry = NewObject<UZorvContentRegistry>();
        Registry->EnsureLoaded();
        LoadProblems = Str::Join(Problems.Lines, "\n");
    }
    static void TearDownTestSuite()
    {
        Registry->MarkAsGarbage();
        Registry = nullptr;
    }

    static UZorvWorkOrderDef* FindOrder(FName Id)
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
        {
            if (Order->OrderId == Id)
            {
                return Order.Get();
            }
        }
        return nullptr;
    }
    static bool HasUpgradeKey(FName Key)
    {
        return std::any_of(Registry->Tools.begin(), Registry->Tools.end(),
                           [&](const TObjectPtr<UZorvToolDef>& Tool) { return Tool->UpgradeId == Key; });
    }
    /// The tool behind a "Tool.<id>" key; null for any other key.
    static UZorvToolDef* ToolOfKey(FName Key)
    {
        const FString& Text = Key.ToString();
        return Str::StartsWith(Text, "Tool.", ESearchCase::IgnoreCase) ? Registry->FindTool(FName(Text.substr(5))) : nullptr;
    }

    static inline UZorvContentRegistry* Registry = nullptr;
    static inline FString LoadProblems;
};

bool IsCard(const UZorvToolDef& Tool) { return !Tool.UpgradeId.IsNone(); }

/// A card key without its level digits: the row it takes under the Upgrades tab.
FString KeyStem(FName Key)
{
    FString Text = Key.ToString();
    while (!Text.empty() && std::isdigit(static_cast<unsigned char>(Text.back())))
    {
        Text.pop_back();
    }
    return Text;
}

/// The depth down to which ground that needs a tool tier stays away.
float TierDepthM(int32 Tier)
{
    static constexpr float Depths[] = {0.f, 0.f, 30.f, 120.f, 165.f, 300.f, 450.f};
    return Depths[std::clamp(Tier, 0, 6)];
}

bool IsDiggingClass(EZorvToolClass Class)
{
    switch (Class)
    {
    case EZorvToolClass::Shovel:
    case EZorvToolClass::Pickaxe:
    case EZorvToolClass::Drill:
    case EZorvToolClass::Jackhammer:
    case EZorvToolClass::Explosive:
    case EZorvToolClass::Excavator:
        return true;
    default:
        return false;
    }
}
} // namespace

TEST_F(ZorvContentSet, MaterialsResourcesAndToolsReferToDefinitionsThatExist)
{
    ASSERT_TRUE(Registry->bLoaded);
    EXPECT_TRUE(LoadProblems.empty()) << LoadProblems;
    for (const TObjectPtr<UZorvGeoMaterial>& Material : Registry->GeoMaterials)
    {
        EXPECT_NE(Material->BulkResource.Get(), nullptr) << *Material->MaterialId;
        for (const FZorvDropEntry& Drop : Material->Drops)
        {
            EXPECT_NE(Drop.Resource.Get(), nullptr) << *Material->MaterialId << " drop";
        }
    }

    const TSet<FName> Machines = {"Washer", "Crusher", "Smelter", "Kiln"};
    for (const TObjectPtr<UZorvResourceDef>& Resource : Registry->Resources)
    {
        for (const FZorvRecipe& Recipe : Resource->Recipes)
        {
            EXPECT_TRUE(Machines.count(Recipe.Machine)) << *Resource->ResourceId << " on " << *Recipe.Machine;
            // Only the first output is made, so it must be there.
            ASSERT_FALSE(Recipe.Outputs.empty()) << *Resource->ResourceId << " on " << *Recipe.Machine;
            EXPECT_NE(Recipe.Outputs.front().Output.Get(), nullptr) << *Resource->ResourceId << " on " << *Recipe.Machine;
        }
        for (const FZorvProcessOutput& Output : Resource->ProcessingOutputs)
        {
            EXPECT_NE(Output.Output.Get(), nullptr) << *Resource->ResourceId;
        }
    }

    // Families a card may name: those of the tools and kits, and the ones the code reads for
    // equipment that is no catalogue item (the head lamp, the hand winch).
    TSet<FName> Families = {"Lamp", "Winch"};
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        if (!IsCard(*Tool) && !Tool->Family.IsNone())
        {
            Families.insert(Tool->Family);
        }
    }
    TSet<FName> GrantedKeys;
    for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
    {
        GrantedKeys.insert(Order->Unlocks.begin(), Order->Unlocks.end());
    }
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        const char* Id = *Tool->ToolId;
        for (const auto& [Part, Count] : Tool->PartCosts)
        {
            EXPECT_NE(Registry->FindResource(Part), nullptr) << Id << " takes " << *Part;
            EXPECT_GT(Count, 0) << Id << " takes " << *Part;
        }
        if (!Tool->UnlockQuest.IsNone())
        {
            EXPECT_NE(FindOrder(Tool->UnlockQuest), nullptr) << Id << " waits on " << *Tool->UnlockQuest;
        }
        if (!Tool->UnlockAfterTool.IsNone())
        {
            EXPECT_NE(Registry->FindTool(Tool->UnlockAfterTool), nullptr) << Id << " waits on " << *Tool->UnlockAfterTool;
        }
        if (!Tool->RequiredUnlock.IsNone())
        {
            // Company levels grant "Level.<n>" themselves; anything else must be granted by content.
            const bool bLevel = Str::StartsWith(Tool->RequiredUnlock.ToString(), "Level.", ESearchCase::IgnoreCase);
            EXPECT_TRUE(bLevel || GrantedKeys.count(Tool->RequiredUnlock) || HasUpgradeKey(Tool->RequiredUnlock))
                << Id << " needs " << *Tool->RequiredUnlock;
        }
        if (IsCard(*Tool) && !Tool->Family.IsNone())
        {
            EXPECT_TRUE(Families.count(Tool->Family)) << Id << " improves " << *Tool->Family;
        }
    }
}

TEST_F(ZorvContentSet, OrdersActsBeatsAndAchievementsReferToDefinitionsThatExist)
{
    for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
    {
        const char* Id = *Order->OrderId;
        for (FName Before : Order->Prerequisites)
        {
            const UZorvWorkOrderDef* Prerequisite = FindOrder(Before);
            ASSERT_NE(Prerequisite, nullptr) << Id << " waits on " << *Before;
            EXPECT_LE(Prerequisite->Act, Order->Act) << Id << " waits on a later act's " << *Before;
        }
        for (FName Key : Order->Unlocks)
        {
            if (Str::StartsWith(Key.ToString(), "Tool.", ESearchCase::IgnoreCase))
            {
                EXPECT_NE(ToolOfKey(Key), nullptr) << Id << " unlocks " << *Key;
            }
        }
        for (FName Item : Order->RewardItems)
        {
            EXPECT_NE(Registry->FindTool(Item), nullptr) << Id << " gives " << *Item;
        }
        switch (Order->Type)
        {
        case EZorvWorkOrderType::BuyEquipment:
        case EZorvWorkOrderType::HavePlaced:
            EXPECT_NE(Order->TargetTool.Get(), nullptr) << Id;
            break;
        case EZorvWorkOrderType::HaveFlag:
        case EZorvWorkOrderType::Stat:
            EXPECT_FALSE(Order->TargetFlag.IsNone()) << Id;
            break;
        default:
            break;
        }
        if (Order->Type == EZorvWorkOrderType::HaveFlag)
        {
            const FString& Flag = Order->TargetFlag.ToString();
            if (Str::StartsWith(Flag, "Upgrade.", ESearchCase::IgnoreCase))
            {
                EXPECT_TRUE(HasUpgradeKey(Order->TargetFlag)) << Id << " waits on " << Flag;
            }
            if (Str::StartsWith(Flag, "Tool.", ESearchCase::IgnoreCase))
            {
                EXPECT_NE(ToolOfKey(Order->TargetFlag), nullptr) << Id << " waits on " << Flag;
            }
        }
    }
    EXPECT_EQ(FindOrder("Q03")->RewardItems, (TArray<FName>{"Dynamite", "Dynamite", "Dynamite"}));

    for (const TObjectPtr<UZorvActDef>& Act : Registry->Acts)
    {
        if (!Act->StartAfterOrder.IsNone())
        {
            EXPECT_NE(FindOrder(Act->StartAfterOrder), nullptr) << "act " << Act->Act;
        }
    }
    for (const TObjectPtr<UZorvStoryBeatDef>& Beat : Registry->StoryBeats)
    {
        if (Beat->Trigger == EZorvBeatTrigger::OrderComplete)
        {
            EXPECT_NE(FindOrder(Beat->TriggerId), nullptr) << *Beat->BeatId << " waits on " << *Beat->TriggerId;
        }
        if (Beat->Trigger == EZorvBeatTrigger::Flag || Beat->Trigger == EZorvBeatTrigger::Stat)
        {
            EXPECT_FALSE(Beat->TriggerId.IsNone()) << *Beat->BeatId;
        }
        EXPECT_FALSE(Beat->Message.IsEmptyOrWhitespace()) << *Beat->BeatId;
    }
    for (const TObjectPtr<UZorvAchievementDef>& Achievement : Registry->Achievements)
    {
        // A flag earns an achievement only through the statistic named "Flag".
        if (!Achievement->Flag.IsNone())
        {
            EXPECT_EQ(Achievement->Stat, FName("Flag")) << *Achievement->AchievementId;
        }
        EXPECT_FALSE(Achievement->Stat.IsNone()) << *Achievement->AchievementId;
    }
}

TEST_F(ZorvContentSet, HoldsWhatTheScenariosCount)
{
    EXPECT_EQ(Registry->GeoMaterials.size(), 19u);
    EXPECT_EQ(Registry->Resources.size(), 39u);

    int32 Main = 0;
    int32 Side = 0;
    for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
    {
        (Order->bSideQuest ? Side : Main) += 1;
        EXPECT_FALSE(Order->Flavour.IsEmptyOrWhitespace()) << *Order->OrderId << " has no radio line";
    }
    EXPECT_EQ(Main, 65);
    EXPECT_EQ(Side, 14);
    EXPECT_GE(Registry->StoryBeats.size(), 48u);
    ASSERT_EQ(Registry->Acts.size(), 5u);
    for (size_t I = 0; I < Registry->Acts.size(); ++I)
    {
        EXPECT_EQ(Registry->Acts[I]->Act, static_cast<int32>(I) + 1);
    }

    // Tool lines: the highest rank per family, each rank used once; cards and their rows.
    TMap<FName, TSet<int32>> RanksByFamily;
    TSet<FString> CardRows;
    int32 Cards = 0;
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        if (IsCard(*Tool))
        {
            ++Cards;
            CardRows.insert(Str::ToLower(KeyStem(Tool->UpgradeId)));
        }
        else if (Tool->FamilyRank >= 1)
        {
            EXPECT_TRUE(RanksByFamily[Tool->Family].insert(Tool->FamilyRank).second)
                << *Tool->ToolId << " repeats rank " << Tool->FamilyRank << " of " << *Tool->Family;
        }
    }
    const int32 FiveRankFamilies = static_cast<int32>(std::count_if(RanksByFamily.begin(), RanksByFamily.end(), [](const auto& Family) {
        return *std::max_element(Family.second.begin(), Family.second.end()) >= 5;
    }));
    EXPECT_GE(FiveRankFamilies, 8);
    EXPECT_GE(Cards, 40);
    EXPECT_GE(CardRows.size(), 15u);

    for (const char* Explosive : {"Dynamite", "DynamiteBundle", "ShapedCharge", "SinkingRound", "BlastingBox"})
    {
        const UZorvToolDef* Tool = Registry->FindTool(Explosive);
        ASSERT_NE(Tool, nullptr) << Explosive;
        EXPECT_TRUE(Tool->bInCatalog) << Explosive;
    }
    ASSERT_NE(Registry->FindTool("Charge"), nullptr);
    EXPECT_FALSE(Registry->FindTool("Charge")->bInCatalog);

    // The shift report lists a new unlock by its catalog name.
    for (const auto& [Id, Name] : {std::pair{"Spade2", "Steel Spade Mk II"}, std::pair{"BigBucket", "Steel Bucket"}})
    {
        const UZorvToolDef* Tool = Registry->FindTool(Id);
        ASSERT_NE(Tool, nullptr) << Id;
        EXPECT_EQ(Tool->DisplayName.ToString(), Name);
        EXPECT_TRUE(Tool->bInCatalog) << Id;
    }

    const int32 SlapAchievements = static_cast<int32>(std::count_if(
        Registry->Achievements.begin(), Registry->Achievements.end(),
        [](const TObjectPtr<UZorvAchievementDef>& A) { return Str::StartsWith(A->Flag.ToString(), "Slap.", ESearchCase::IgnoreCase); }));
    EXPECT_GE(SlapAchievements, 3);
}

TEST_F(ZorvContentSet, KeysTheCodeCountsByPrefixComeOnlyFromTheirOwnCards)
{
    // Every key content grants: card keys (owned by the card) and order unlocks (by the order).
    struct FGrant
    {
        FName Key;
        FName Owner;
        bool bCard;
    };
    TArray<FGrant> Grants;
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        if (IsCard(*Tool))
        {
            Grants.push_back({Tool->UpgradeId, Tool->ToolId, true});
        }
    }
    for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
    {
        for (FName Key : Order->Unlocks)
        {
            Grants.push_back({Key, Order->OrderId, false});
        }
    }

    // The hotbar, spoil sack, air supply, collector bots and sell hopper each read every key
    // with their prefix; only their own card line (or, for the hotbar, an order) may carry one.
    struct FRule
    {
        const char* Prefix;
        const char* CardLine; // null: orders only
    };
    const FRule Rules[] = {
        {"Upgrade.Belt", "UpgBelt"}, {"Upgrade.Sack", "UpgSack"},     {"Upgrade.Air", "UpgAir"},
        {"Upgrade.Bot", "UpgBot"},   {"Upgrade.Hopper", "UpgHopper"}, {"Hotbar.", nullptr},
    };
    for (const FGrant& Grant : Grants)
    {
        for (const FRule& Rule : Rules)
        {
            if (!Str::StartsWith(Grant.Key.ToString(), Rule.Prefix, ESearchCase::IgnoreCase))
            {
                continue;
            }
            const bool bOwnLine = Rule.CardLine ? Grant.bCard && Str::StartsWith(Grant.Owner.ToString(), Rule.CardLine, ESearchCase::IgnoreCase)
                                                : !Grant.bCard;
            EXPECT_TRUE(bOwnLine) << *Grant.Owner << " grants " << *Grant.Key;
        }
        // Keys of cards retired from old saves are refunded on load, never granted again.
        EXPECT_FALSE(Str::StartsWith(Grant.Key.ToString(), "Upgrade.ClaimHopper", ESearchCase::IgnoreCase)) << *Grant.Owner;
    }
    EXPECT_EQ(Registry->FindTool("UpgHopperClaim1"), nullptr);
    EXPECT_EQ(Registry->FindTool("UpgHopperClaim2"), nullptr);

    // The two traps by name: belt cards would add hotbar slots, mining-bot cards would level
    // the collector bots.
    TSet<FName> ConveyorKits;
    TSet<FName> ConveyorFamilies;
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        const FString Class = Tool->PlaceableClass.ToString();
        if (Str::EndsWith(Class, ".ZorvConveyor") || Str::EndsWith(Class, ".ZorvInclineBelt"))
        {
            ConveyorKits.insert(Tool->ToolId);
            if (!Tool->Family.IsNone())
            {
                ConveyorFamilies.insert(Tool->Family);
            }
        }
    }
    ASSERT_FALSE(ConveyorKits.empty());
    const UZorvToolDef* MiningBot = Registry->FindTool("MiningBot");
    ASSERT_NE(MiningBot, nullptr);
    for (const TObjectPtr<UZorvToolDef>& Card : Registry->Tools)
    {
        if (!IsCard(*Card))
        {
            continue;
        }
        const FString& Key = Card->UpgradeId.ToString();
        if (ConveyorFamilies.count(Card->Family) || ConveyorKits.count(Card->UnlockAfterTool))
        {
            EXPECT_FALSE(Str::StartsWith(Key, "Upgrade.Belt", ESearchCase::IgnoreCase)) << *Card->ToolId;
        }
        if ((!MiningBot->Family.IsNone() && Card->Family == MiningBot->Family) || Card->UnlockAfterTool == MiningBot->ToolId)
        {
            EXPECT_FALSE(Str::StartsWith(Key, "Upgrade.Bot", ESearchCase::IgnoreCase)) << *Card->ToolId;
        }
        // A machine shows the tier of the "Upgrade.<its family>" cards; such a key must belong
        // to a card of that family.
        const FString Stem = KeyStem(Card->UpgradeId);
        for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
        {
            if (!IsCard(*Tool) && !Tool->Family.IsNone() && Str::EqualsIgnoreCase(Stem, "Upgrade." + Tool->Family.ToString()))
            {
                EXPECT_EQ(Card->Family, Tool->Family) << *Card->ToolId << " carries " << Key;
            }
        }
    }
    // The second smelter card keeps the smelter on coal.
    const UZorvToolDef* Smelter2 = nullptr;
    for (const TObjectPtr<UZorvToolDef>& Card : Registry->Tools)
    {
        Smelter2 = Card->UpgradeId == FName("Upgrade.Smelter2") ? Card.Get() : Smelter2;
    }
    ASSERT_NE(Smelter2, nullptr);
    const auto Electric = Smelter2->UpgradeEffects.find("Electric");
    EXPECT_TRUE(Electric == Smelter2->UpgradeEffects.end() || Electric->second <= 1.01f);

    // A kit of a digging class would dig instead of being placed.
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        if (!Tool->PlaceableClass.IsNull())
        {
            EXPECT_FALSE(IsDiggingClass(Tool->ToolClass)) << *Tool->ToolId;
        }
    }
    // Radio lines are picked for shift start and end by id prefix.
    for (const TObjectPtr<UZorvStoryBeatDef>& Beat : Registry->StoryBeats)
    {
        const FString& Id = Beat->BeatId.ToString();
        const bool bStart = Str::StartsWith(Id, "SS", ESearchCase::IgnoreCase);
        const bool bEnd = Str::StartsWith(Id, "SE", ESearchCase::IgnoreCase);
        EXPECT_EQ(bStart, Beat->Trigger == EZorvBeatTrigger::ShiftStart) << Id;
        EXPECT_EQ(bEnd, Beat->Trigger == EZorvBeatTrigger::ShiftEnd) << Id;
        if (bStart || bEnd)
        {
            EXPECT_EQ(Beat->SpeakerKind, EZorvRadioSpeaker::Duruda) << Id;
        }
    }
    // The generator burns anything whose id says "Coal".
    for (const TObjectPtr<UZorvResourceDef>& Resource : Registry->Resources)
    {
        if (Str::Contains(Resource->ResourceId.ToString(), "Coal", ESearchCase::IgnoreCase))
        {
            EXPECT_GT(Resource->FuelValue, 0.f) << *Resource->ResourceId;
        }
    }
}

TEST_F(ZorvContentSet, HardGroundStaysBelowTheDepthItsToolsUnlock)
{
    TArray<const UZorvGeoMaterial*> Strata;
    const UZorvGeoMaterial* Deep = nullptr;
    for (const TObjectPtr<UZorvGeoMaterial>& Material : Registry->GeoMaterials)
    {
        if (Material->Placement == EZorvGeoPlacement::Stratum)
        {
            Strata.push_back(Material.Get());
        }
        else if (Material->Placement == EZorvGeoPlacement::Deep)
        {
            Deep = Material.Get(); // a later deep material replaces an earlier one
        }
        else if (Material->Placement == EZorvGeoPlacement::Vein)
        {
            EXPECT_GE(Material->DepthRange.Min, TierDepthM(Material->MinToolTier)) << *Material->MaterialId;
        }
    }
    ASSERT_FALSE(Strata.empty());
    ASSERT_NE(Deep, nullptr);
    std::sort(Strata.begin(), Strata.end(), [](const UZorvGeoMaterial* A, const UZorvGeoMaterial* B) { return A->DepthRange.Max < B->DepthRange.Max; });
    Strata.push_back(Deep);

    // Each band's top is the bottom of the one above; the ground below a stratum may fold up
    // to 2 m short of its bottom, which must stay below the depth its tier unlocks.
    for (size_t I = 1; I < Strata.size(); ++I)
    {
        const UZorvGeoMaterial& Above = *Strata[I - 1];
        const UZorvGeoMaterial& Below = *Strata[I];
        EXPECT_FLOAT_EQ(Below.DepthRange.Min, Above.DepthRange.Max) << *Above.MaterialId << " / " << *Below.MaterialId;
        if (Below.MinToolTier >= 2)
        {
            EXPECT_GE(Above.DepthRange.Max, TierDepthM(Below.MinToolTier) + 2.f)
                << *Below.MaterialId << " (tier " << Below.MinToolTier << ") starts at " << Above.DepthRange.Max << " m";
        }
        if (Below.MaterialId == FName("Basalt"))
        {
            EXPECT_GT(Above.DepthRange.Max, 140.f);
            EXPECT_LT(Above.DepthRange.Max, 180.f);
        }
    }
    ASSERT_NE(Registry->FindGeoMaterial("Crust"), nullptr);
    EXPECT_EQ(Registry->FindGeoMaterial("Crust")->MinToolTier, 6);

    // Nothing is too hard for every tool: some digging tool has the tier and the power.
    for (const TObjectPtr<UZorvGeoMaterial>& Material : Registry->GeoMaterials)
    {
        const bool bDiggable = std::any_of(Registry->Tools.begin(), Registry->Tools.end(), [&](const TObjectPtr<UZorvToolDef>& Tool) {
            return IsDiggingClass(Tool->ToolClass) && Tool->ToolClass != EZorvToolClass::Explosive && Tool->PlaceableClass.IsNull() &&
                   Tool->Tier >= Material->MinToolTier && 3.f * Tool->Power >= Material->Hardness;
        });
        EXPECT_TRUE(bDiggable) << *Material->MaterialId;
    }
}

TEST_F(ZorvContentSet, TheFirstActsOrdersRunToQ16OnTheirOwn)
{
    for (const TObjectPtr<UZorvWorkOrderDef>& Order : Registry->WorkOrders)
    {
        if (Order->Act != 1)
        {
            continue;
        }
        for (FName Before : Order->Prerequisites)
        {
            const UZorvWorkOrderDef* Prerequisite = FindOrder(Before);
            EXPECT_TRUE(Prerequisite && Prerequisite->Act == 1) << *Order->OrderId << " waits on " << *Before;
        }
    }
    // Act 2 starts by depth between the first act's 22 m and 125 m; act 3 neither at 125 m nor
    // from a first-act order.
    ASSERT_EQ(Registry->Acts.size(), 5u);
    EXPECT_GT(Registry->Acts[1]->StartDepthM, 22.f);
    EXPECT_LE(Registry->Acts[1]->StartDepthM, 125.f);
    EXPECT_GT(Registry->Acts[2]->StartDepthM, 125.f);
    const UZorvWorkOrderDef* Act3Start = FindOrder(Registry->Acts[2]->StartAfterOrder);
    EXPECT_TRUE(!Act3Start || Act3Start->Act != 1);

    // The site plays the story run: Q01 and Q02 are completed by hand with a pick bought
    // before, the crew is reported at 125 m, then the first offered first-act main order is
    // completed until Q16 is done.
    FZorvTestSite Site;
    Site.GS->ContentRegistry = Registry;
    AZorvGameState& GS = *Site.GS;
    GS.AllOrders = Registry->WorkOrders; // as the game mode fills them at start of play
    auto IsOffered = [&](FName Id) { return Site.FindActive(Id) != nullptr; };
    GS.RefreshOrders();
    ASSERT_TRUE(IsOffered("Q01"));
    EXPECT_FALSE(Site.IsCompleted("Q01"));
    ASSERT_TRUE(GS.ForceCompleteOrder("Q01"));
    EXPECT_TRUE(IsOffered("Q02"));
    EXPECT_TRUE(IsOffered("Q03"));
    EXPECT_TRUE(IsOffered("S01"));

    const UZorvToolDef* Spade2 = Registry->FindTool("Spade2");
    ASSERT_NE(Spade2, nullptr);
    EXPECT_FALSE(GS.IsToolUnlocked(Spade2));
    GS.NotePurchase(Registry->FindTool("Pickaxe"));
    ASSERT_TRUE(GS.ForceCompleteOrder("Q02"));
    EXPECT_TRUE(GS.IsToolUnlocked(Spade2));
    EXPECT_LT(GS.CompanyLevel, 2);
    EXPECT_TRUE(Site.IsCompleted("Q04")) << "the pick bought before counts for Q04";
    EXPECT_FALSE(IsOffered("Q04"));

    GS.NoteDepth(125.f, nullptr);
    TSet<FName> Offered;
    for (size_t Tick = 0; Tick < Registry->WorkOrders.size() && !Site.IsCompleted("Q16"); ++Tick)
    {
        const FZorvWorkOrderState* Next = nullptr;
        for (const FZorvWorkOrderState& State : GS.ActiveOrders)
        {
            Offered.insert(State.Def->OrderId);
            if (!Next && !State.Def->bSideQuest && State.Def->Act == 1)
            {
                Next = &State;
            }
        }
        ASSERT_NE(Next, nullptr) << "no first-act main order on offer after " << GS.CompletedOrders.size() << " orders";
        ASSERT_TRUE(GS.ForceCompleteOrder(Next->Def->OrderId));
    }
    ASSERT_TRUE(Site.IsCompleted("Q16"));
    EXPECT_TRUE(Offered.count("Q06"));
    EXPECT_FALSE(GS.IsOrderSkipped(FindOrder("Q06")));
    EXPECT_TRUE(GS.IsOrderDone("Q14"));
    EXPECT_TRUE(GS.IsUnlocked("Tool.Excavator"));
    EXPECT_TRUE(IsOffered("Q17"));
    EXPECT_TRUE(IsOffered("Q20"));
}

// A worker standing on level ground sees from 158 cm up (capsule 92 cm + camera 66 cm). From
// 140 cm off a 50 cm patch he digs its far side, rakes its middle once it is dug out and, from
// 210 cm off a pad, thumps just past its centre: each tool must reach that ground.
TEST_F(ZorvContentSet, GroundworkToolsReachTheGroundAWorkerWorksFromWhereHeStands)
{
    constexpr double EyeCm = 158.0;
    struct FCase
    {
        const char* ToolId;
        double OutCm;   // horizontally from the worker
        double BelowCm; // below the ground he stands on
    };
    const FCase Cases[] = {
        {"Shovel", 190.0, 30.0},         // the far side of the patch, a bite deep
        {"GardenRake", 140.0, 55.0},     // the middle of the dug patch
        {"PlateCompactor", 222.0, 5.0},  // just past the pad's centre, on ground falling away
    };
    for (const FCase& Case : Cases)
    {
        const UZorvToolDef* Tool = Registry->FindTool(Case.ToolId);
        ASSERT_NE(Tool, nullptr) << Case.ToolId;
        const double Needed = std::sqrt(Case.OutCm * Case.OutCm + (EyeCm + Case.BelowCm) * (EyeCm + Case.BelowCm));
        EXPECT_GE(double(Tool->RangeCm), Needed) << Case.ToolId;
    }
}

TEST_F(ZorvContentSet, EveryOreMakesIngotsWorthMoreThanItselfThroughTheMachines)
{
    // Cents that one litre of Resource turns into along Machines, each taking the step's product.
    auto ValueThrough = [this](FName ResourceId, std::initializer_list<const char*> Machines)
    {
        const UZorvResourceDef* At = Registry->FindResource(ResourceId);
        double Amount = 1.0;
        for (const char* Machine : Machines)
        {
            const FZorvRecipe* Recipe = UZorvResourceDef::FindRecipe(At, Machine);
            if (!Recipe)
            {
                ADD_FAILURE() << *ResourceId << " has no " << Machine << " recipe on its way";
                return 0.0;
            }
            Amount *= Recipe->Outputs[0].Ratio;
            At = Recipe->Outputs[0].Output.Get();
        }
        EXPECT_EQ(At->Form, EZorvResourceForm::Discrete) << *ResourceId;
        return Amount * double(At->BaseValueCents);
    };
    for (const char* Ore : {"IronOre", "CopperOre", "CobaltOre"})
    {
        const double Raw = double(Registry->FindResource(Ore)->BaseValueCents);
        EXPECT_GT(ValueThrough(Ore, {"Washer", "Smelter"}), Raw) << Ore;
        EXPECT_GT(ValueThrough(Ore, {"Crusher", "Washer", "Smelter"}), Raw) << Ore;
    }
    EXPECT_GT(ValueThrough("BlackGlass", {"Kiln"}), double(Registry->FindResource("BlackGlass")->BaseValueCents));
    // The washer's "or coal" holds, and what it makes still burns.
    const FZorvRecipe* Washed = UZorvResourceDef::FindRecipe(Registry->FindResource("Coal"), "Washer");
    ASSERT_NE(Washed, nullptr);
    EXPECT_TRUE(Washed->Outputs[0].Output->IsFuel());
}
