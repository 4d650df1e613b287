/*
 * Pins down how a scenario name is resolved: which phase takes it, whether it can be played and
 * which built-in entry it leads to. The same names turn up in several checks in different
 * spellings, so the phase, playability and lookup functions are held to one view of a name
 * whatever its case. Playable names reach beyond the built-in lookup, so a null from FindBuiltIn
 * does not mean that a name is unknown. The last test is separate and covers the rule for names
 * shown to a player.
 */
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestFirstShift.h"

#include "Engine/Core/StringUtil.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestDispatch, TheNameTableHas76NamesIn60Bodies)
{
    const TArray<FZorvScenarioEntry>& Table = ZorvAutoTestDispatch::BuiltInScenarios();
    // An entry stands for one body and carries all the names that start it, so 60 entries yield 76
    // names. Adding an alias changes only the second count; adding a body changes both.
    EXPECT_EQ(Table.size(), 60u);
    TArray<FString> Names;
    for (const FZorvScenarioEntry& Entry : Table)
    {
        for (const char* Name : Entry.Names)
        {
            // Lookups ignore case, so two names that differ only in case would clash. Lower-casing
            // them first lets the duplicate check below see such a pair as equal.
            Names.push_back(Str::ToLower(Name));
        }
    }
    EXPECT_EQ(Names.size(), 76u);
    std::sort(Names.begin(), Names.end());
    // adjacent_find compares neighbours only, so it relies on the sort above to bring equal names
    // together. Getting the end iterator back means that no name occurs twice.
    EXPECT_EQ(std::adjacent_find(Names.begin(), Names.end()), Names.end());
    // The order in which names are compared.
    EXPECT_STREQ(Table.front().Names[0], "core");
    EXPECT_STREQ(Table[8].Names[0], "saves");
    EXPECT_STREQ(Table.back().Names[1], "mpclient");
}

TEST(ZorvAutoTestDispatch, EveryNameGoesToItsPhase)
{
    struct FCase
    {
        const char* Name;
        EZorvScenarioPhase Phase;
    };
    // The whole name decides, not its beginning: "critters" is a NamedFamily name but "critters3"
    // is SelfSelecting, and "load" is BuiltIn while "loadbad" is SelfSelecting. An unknown name
    // and an empty one both give None.
    for (const FCase& Case : {
             FCase{"critters", EZorvScenarioPhase::NamedFamily},
             FCase{"FnHost", EZorvScenarioPhase::NamedFamily},
             FCase{"critters3", EZorvScenarioPhase::SelfSelecting},
             FCase{"HudClient", EZorvScenarioPhase::SelfSelecting},
             FCase{"processingcheck", EZorvScenarioPhase::SelfSelecting},
             FCase{"ProcMpClient", EZorvScenarioPhase::SelfSelecting},
             FCase{"haulcartcheck", EZorvScenarioPhase::SelfSelecting},
             FCase{"loadbad", EZorvScenarioPhase::SelfSelecting},
             FCase{"online", EZorvScenarioPhase::Online},
             FCase{"cloth", EZorvScenarioPhase::Physics},
             FCase{"ragdoll", EZorvScenarioPhase::BuiltIn},
             FCase{"VehicleHud", EZorvScenarioPhase::BuiltIn},
             FCase{"CORE", EZorvScenarioPhase::BuiltIn},
             FCase{"Core", EZorvScenarioPhase::BuiltIn},
             FCase{"load", EZorvScenarioPhase::BuiltIn},
             FCase{"worldgencheck", EZorvScenarioPhase::BuiltIn},
             FCase{"nosuch", EZorvScenarioPhase::None},
             FCase{"", EZorvScenarioPhase::None},
         })
    {
        EXPECT_EQ(ZorvAutoTestDispatch::PhaseFor(Case.Name), Case.Phase) << Case.Name;
    }
}

TEST(ZorvAutoTestDispatch, OnlyBuiltBodiesPlay)
{
    // The list mixes names from several phases, such as "Cloth" from Physics and "loadbad" from
    // SelfSelecting, in varied case. A playable name therefore need not belong to the BuiltIn
    // phase.
    for (const char* Name : {"saves", "SAVES", "showcase", "deep", "loadcheck", "core", "Tour", "worldgen", "worldgencheck", "digdown",
                             "backfill", "groundwork", "Depth", "depthcheck", "depthmigrate", "quitsave", "QUITSAVECHECK", "savehitch",
                             "saveguard", "loadbad", "ground", "sun", "daynight", "scaffold", "story", "storycheck", "balance",
                             "balancecheck", "progression", "progressioncheck", "tools", "anim", "supplies", "crew", "gas", "lookbook",
                             "charedit", "video", "VideoCheck", "aspect", "gate", "GateHost", "gateclient", "gate4host",
                             "gate4client", "hudhost", "HUDCLIENT", "pt1feel", "PT1POSE", "rail", "railslope", "RailSlopeCheck", "campsave",
                             "CampSaveCheck", "campv2", "comedy", "ComedyCheck", "ragdoll", "Grab", "bot", "BotCfg", "drone", "ui", "Industry",
                             "frankie", "clicks", "persist", "PersistCheck", "perf", "LOAD", "haulcart", "HaulCartCheck", "Machines",
                             "MPHOST", "mpclient", "PolishTour", "Polish", "Pt1Ui", "physprops", "Cloth", "ShiftMpHost", "Pt1Props", "pt1card", "StoreShots", "Slapstick", "PT1River", "vehiclehud",
                             "processing", "ProcessingCheck", "procmphost", "PROCMPCLIENT"})
    {
        EXPECT_TRUE(ZorvAutoTestDispatch::IsPlayable(Name)) << Name;
    }
    // Three of these are near misses of playable names: "gate5host" beside "gate4host", "pt1pose2"
    // beside "PT1POSE". A lookup by prefix would wrongly accept the two that end in 2.
    for (const char* Name : {"nosuch", "gate5host", "pt1pose2", "pt1river2"})
    {
        EXPECT_FALSE(ZorvAutoTestDispatch::IsPlayable(Name)) << Name;
    }
    // The processing names are the processing family's alone.
    EXPECT_EQ(ZorvAutoTestDispatch::FindBuiltIn("processing"), nullptr);
    EXPECT_EQ(ZorvAutoTestDispatch::FindBuiltIn("procmpclient"), nullptr);
    // This has to stop the test on null: if both lookups failed, the comparison below would find
    // two equal null pointers and pass.
    ASSERT_NE(ZorvAutoTestDispatch::FindBuiltIn("TOUR"), nullptr);
    EXPECT_EQ(ZorvAutoTestDispatch::FindBuiltIn("TOUR"), ZorvAutoTestDispatch::FindBuiltIn("core"));
}

TEST(ZorvAutoTestFirstShift, AGrabbableNameReadsAsAPlayersWord)
{
    struct FCase
    {
        const char* Name;
        const char* OwnerClass;
        // Decides the outcome when a name merely repeats its class without the "Zorv" prefix:
        // "Wheelbarrow" passes with the flag set, while "breakable" fails without it, even in
        // lower case.
        bool bPlaceable;
        bool bGood;
    };
    const FCase Cases[] = {
        {"barrel", "ZorvBreakable", false, true},   {"loose soil", "ZorvPileActor", false, true}, {"", "ZorvBreakable", false, false},
        {"That", "Actor", false, false},            {"PileActor", "ZorvPileActor", false, false}, {"hardHat", "ZorvFlyingHat", false, false},
        {"breakable", "ZorvBreakable", false, false}, {"Wheelbarrow", "ZorvWheelbarrow", true, true},
    };
    for (const FCase& C : Cases)
    {
        // The quotes keep the row with the empty name readable in a failure message.
        EXPECT_EQ(ZorvAutoTestFirstShift::IsPlayerName(C.Name, C.OwnerClass, C.bPlaceable), C.bGood) << '"' << C.Name << "\" of " << C.OwnerClass;
    }
}
