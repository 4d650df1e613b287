/*
 * Drives the game mode on a listen-server world: what the travel options choose, when a save is
 * asked for, and what a worker gets on joining, rejoining or loading a site. A fixture gives each
 * test its own saved folder with prepared slots, plus a game mode that notes its saves instead of
 * writing them. A second fixture runs the real game mode to check files on disk and what the next
 * session reads from them. A test first makes the game mode, which fills the fixture's world, game
 * state and registry, and starts play before workers join.
 */
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameSession.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Save/ZorvCrewRecords.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSaveBytes.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteName.h"
#include "Zorvane/Save/ZorvSiteSave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <utility>

namespace
{
// The slot a game mode restores at its start, "" for none.
FString LoadSlotName(const AZorvGameMode* GameMode)
{
    return GameMode->LoadSlot ? GameMode->LoadSlot->Name() : FString();
}

// One save the game mode asked for, with the arguments it chose. The calls are kept in order, so a
// test can check how many there were as well as their slot and kind.
struct FSaveCall
{
    FString Slot;
    bool bThumbnail = false;
    bool bQueued = false;
};
} // namespace

// The game mode with its saves recorded instead of written (the rest is the real thing).
class AZorvGameModeUnderTest : public AZorvGameMode
{
    ZCLASS(AZorvGameModeUnderTest, AZorvGameMode, Zorvane)
public:
    TArray<FSaveCall> Saves;
    // The answer given to each recorded save; false plays a failed save without touching the disk.
    bool bSaveResult = true;
    bool SaveWorld(const FZorvSaveSlot& Slot, bool bWithThumbnail, bool bQueueWrite, FOnSaveWritten OnWritten = {}) override
    {
        (void)OnWritten;
        // The completion callback is dropped, so nothing that waits for word of a finished file
        // happens with this class. That part is tested with the real game mode in
        // ANamedSaveIsWrittenByTheSaveWriter.
        Saves.push_back({Slot.Name(), bWithThumbnail, bQueueWrite});
        return bSaveResult;
    }
};
ZCLASS_IMPL(AZorvGameModeUnderTest)

namespace
{
// A private saved folder with two saved sites: "Alpha" (newest, seed 77) and "Beta" (seed 88),
// and a slot "Delta" that has only a ".bak".
class ZorvGameModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests run TearDown and SetUp again between their cases. The two must alternate: a
        // second SetUp without a TearDown would remember the temporary folder as the one to put
        // back.
        PreviousSaved = FPaths::ProjectSavedDir();
        // Comes before the slots are written, because their paths have to lead into the temporary
        // folder.
        FPaths::SetProjectSavedDir(TempDir.Get() + "/Saved");
        WriteSave("Beta", 88, "2026-12-17T10:00:00.000Z");
        WriteSave("Alpha", 77, "2026-12-18T10:00:00.000Z");
        const TArray<uint8> Bak = SaveBytes(99, "2026-12-16T10:00:00.000Z");
        FFileManager::Get().SaveArrayToFile(Bak, ZorvSaveSlot::BackupFilePath("Delta"));
    }

    void TearDown() override
    {
        // Null when the test made no world or has already ended it through EndSession, so a world
        // isn't ended twice.
        if (World)
        {
            // Ending with Quit makes the real game mode write its exit save. The saved folder is
            // therefore put back only at the end of this method, or that save would land in the
            // folder used before the test.
            World->EndWorld(EEndPlayReason::Quit, true);
        }
        if (Registry)
        {
            Registry->MarkAsGarbage();
        }
        FObjectTable::Get().PurgeGarbage();
        FPaths::SetProjectSavedDir(PreviousSaved);
    }

    static TArray<uint8> SaveBytes(int32 Seed, const FString& SavedAt)
    {
        // The record exists just long enough to be turned into bytes. The check below is an EXPECT
        // because gtest's ASSERT macros can't be used in a function that returns a value.
        UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
        Record->SavedAtUtc = SavedAt;
        Record->TerrainSeed = Seed;
        Record->TerrainGenVersion = 2;
        TArray<uint8> Bytes;
        EXPECT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
        Record->MarkAsGarbage();
        return Bytes;
    }

    static void WriteSave(const FString& Slot, int32 Seed, const FString& SavedAt)
    {
        // A failed ASSERT leaves this helper only; the test that called it goes on with the
        // failure noted.
        ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(SaveBytes(Seed, SavedAt), ZorvSaveSlot::SaveFilePath(Slot)));
    }

    // A listen-server world with the game mode after InitGame, its game state and a registry
    // that knows the starter tools.
    AZorvGameModeUnderTest* MakeGameMode(const FString& Options)
    {
        World = UWorld::CreateWorld(nullptr, "L_Site", NM_ListenServer);
        AZorvGameModeUnderTest* GameMode = World->SpawnActor<AZorvGameModeUnderTest>();
        // The world has to know its game mode before InitGame and InitGameState run, and the game
        // state can be fetched only after the latter has made it.
        World->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_Site", Options, Error);
        EXPECT_TRUE(Error.empty()) << Error;
        GameMode->InitGameState();
        GS = GameMode->GetGameState<AZorvGameState>();
        Registry = NewObject<UZorvContentRegistry>();
        // Set by hand because the tools are added right here and not loaded from content. Their
        // numbers come back in later checks: a new Shovel has 40 durability, a new Drill a charge
        // of 120 Wh.
        Registry->bLoaded = true;
        AddTool("Shovel", 40, 0.f);
        AddTool("Bucket", 0, 0.f);
        AddTool("Drill", 10, 120.f);
        if (GS)
        {
            GS->ContentRegistry = Registry;
            // The listener writes into the fixture, which outlives the world: TearDown or
            // EndSession ends the world before the fixture goes away.
            GS->OnCompanyEvent.AddLambda([this](const FString& Message) { Messages.push_back(Message); });
        }
        return GameMode;
    }

    UZorvToolDef* AddTool(const char* Id, int32 Durability, float BatteryWh)
    {
        UZorvToolDef* Tool = NewObject<UZorvToolDef>(Registry);
        Tool->ToolId = FName(Id);
        Tool->MaxDurability = Durability;
        Tool->BatteryCapacityWh = BatteryWh;
        Registry->Tools.push_back(Tool);
        return Tool;
    }

    // Takes the two login steps in the order a real join does, but leaves out PreLogin, so a full
    // site doesn't refuse anyone here. An empty NetId makes a worker who is known by name alone,
    // and bLocal makes the host.
    APlayerController* Join(AZorvGameMode* GameMode, const FString& Name, const FString& NetId = FString(), bool bLocal = false)
    {
        FString Error;
        FUniqueNetIdRepl Id;
        Id.Id = NetId;
        APlayerController* PC = GameMode->Login("", "", Id, Error, bLocal, Name);
        EXPECT_NE(PC, nullptr) << Error;
        GameMode->PostLogin(PC);
        return PC;
    }

    // An empty slot gives an empty name, while a missing worker gives a readable marker, so a
    // failed comparison shows which of the two it was.
    static FName SlotTool(APlayerController* PC, int32 Index)
    {
        const AZorvCharacter* Character = PC->GetPawn<AZorvCharacter>();
        if (!Character)
        {
            return FName("<no pawn>");
        }
        const FZorvItemInstance& Item = Character->Inventory->GetSlot(Index);
        return Item.Tool ? Item.Tool->ToolId : FName();
    }

    // Compares whole messages, not parts of them, so a change of wording or punctuation counts as
    // not heard.
    bool Heard(const FString& Text) const { return std::find(Messages.begin(), Messages.end(), Text) != Messages.end(); }

    FScopedTempDir TempDir;
    FString PreviousSaved;
    UWorld* World = nullptr;
    AZorvGameState* GS = nullptr;
    UZorvContentRegistry* Registry = nullptr;
    TArray<FString> Messages;
};

// Lies outside the range of 1 to 100000000 that random seeds must fall in, so it can't be mistaken
// for a seed a row expects.
constexpr int32 AnyRandomSeed = -1;

// A row of travel options and what InitGame must make of them. The members with defaults describe
// a site without special rules, so a row names them only where it departs from that.
struct FOptionCase
{
    const char* Options;
    const char* LoadSlot;
    const char* SlotName;
    int32 Seed; // AnyRandomSeed: a random seed
    EZorvSlapstickMode Slapstick = EZorvSlapstickMode::Full;
    bool bRelaxed = false;
    int32 MaxPlayers = 4;
};

TEST_F(ZorvGameModeTest, TravelOptionsChooseSlotSeedAndRules)
{
    const int32 TextSeed = AZorvSiteTerrain::ParseSeedText("Granite");
    // "load" picks the save to read and "site" the slot to write, so "?load=Beta?site=Alpha" takes
    // Beta's ground, seed 88, into slot Alpha. "new" reads nothing but keeps the named slot. A
    // slot without a save, such as Gamma, starts on the default ground. Seed text is read without
    // regard to case; an empty seed counts as none given, whereas 0 asks for a random one.
    const FOptionCase Cases[] = {
        // Without a slot the newest saved site continues, in its own slot, with its own ground.
        {"?listen", "Alpha", "Alpha", 77},
        {"?listen?new", "", "Autosave", AZorvGameMode::DefaultSeed},
        {"?site=Beta", "Beta", "Beta", 88},
        {"?new?site=Beta", "", "Beta", 1337},
        {"?site=Gamma", "", "Gamma", 1337},
        {"?site=Delta", "Delta", "Delta", 99}, // a lost save file comes back from its ".bak"
        {"?load=Beta?site=Alpha", "Beta", "Alpha", 88},
        {"?load=Beta", "Beta", "Beta", 88},
        {"?new?seed=42", "", "Autosave", 42},
        {"?new?seed=Granite", "", "Autosave", TextSeed},
        {"?new?seed=granite", "", "Autosave", TextSeed},
        {"?new?seed=RaNdOm", "", "Autosave", AnyRandomSeed},
        {"?new?seed=0", "", "Autosave", AnyRandomSeed},
        {"?new?seed=", "", "Autosave", 1337},
        {"?new?slapstick=OFF", "", "Autosave", 1337, EZorvSlapstickMode::Off},
        {"?new?slapstick=friendly", "", "Autosave", 1337, EZorvSlapstickMode::Friendly},
        {"?new?slapstick=wild", "", "Autosave", 1337, EZorvSlapstickMode::Full},
        {"?new?relaxed", "", "Autosave", 1337, EZorvSlapstickMode::Full, true},
        {"?new?MaxPlayers=2", "", "Autosave", 1337, EZorvSlapstickMode::Full, false, 2},
        // Slot names that could leave the save folder or carry another option are ignored.
        {"?new?site=../Beta", "", "Autosave", 1337},
        {"?new?site=a/b", "", "Autosave", 1337},
        {"?new?site=a\\b", "", "Autosave", 1337},
        {"?new?site=a=b", "", "Autosave", 1337},
        {"?new?site=a\x01" "b", "", "Autosave", 1337},
        {"?load=..?site=Beta", "Beta", "Beta", 88},
    };
    for (const FOptionCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Options);
        AZorvGameModeUnderTest* GameMode = MakeGameMode(Case.Options);
        EXPECT_EQ(LoadSlotName(GameMode), Case.LoadSlot);
        EXPECT_EQ(GameMode->SlotName.Name(), Case.SlotName);
        if (Case.Seed == AnyRandomSeed)
        {
            EXPECT_GE(GameMode->SiteGen.Seed, 1);
            EXPECT_LE(GameMode->SiteGen.Seed, 100000000);
        }
        else
        {
            EXPECT_EQ(GameMode->SiteGen.Seed, Case.Seed);
        }
        EXPECT_TRUE(GameMode->SiteGen.bValid);
        EXPECT_EQ(GameMode->SlapstickMode, Case.Slapstick);
        EXPECT_EQ(GameMode->bRelaxed, Case.bRelaxed);
        ASSERT_NE(GameMode->GameSession.Get(), nullptr);
        EXPECT_EQ(GameMode->GameSession->MaxPlayers, Case.MaxPlayers);
        // Without a name option the site's name follows from a hash of the slot name, so a slot
        // gets the same default name each time.
        EXPECT_EQ(GameMode->Session.SiteName, ZorvSiteName::DefaultSiteName(FCrc::Strihash_DEPRECATED(GameMode->SlotName.Name())));
        // TearDown leaves the pointers as they were. They are cleared here because after the last
        // row the fixture's own TearDown runs as well and would otherwise end the same world and
        // discard the same registry again.
        TearDown();
        World = nullptr;
        Registry = nullptr;
        SetUp();
    }
}

TEST_F(ZorvGameModeTest, NewGameSwitchStartsANewSite)
{
    const FString Previous = FCommandLine::Get();
    // The command line belongs to the whole process, so the earlier one is put back as soon as
    // InitGame has read the switch and before any check.
    FCommandLine::Set("-nullrhi -ZorvNewGame");
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?site=Beta");
    FCommandLine::Set(Previous);
    // The switch works like "new" in the options: the session still saves to Beta, but Beta's file
    // isn't read, and the seed is the default instead of Beta's 88.
    EXPECT_TRUE(!GameMode->LoadSlot);
    EXPECT_EQ(GameMode->SlotName.Name(), "Beta");
    EXPECT_EQ(GameMode->SiteGen.Seed, AZorvGameMode::DefaultSeed);
}

TEST_F(ZorvGameModeTest, SiteNameOptionIsDecoded)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?new?site=S1?sitename=SITE_12_~_SLATE_CREEK");
    // The expected name comes from the same decoder, so this checks that the option reaches it
    // undamaged, not what the decoded text looks like.
    EXPECT_EQ(GameMode->Session.SiteName, ZorvSiteName::DecodeNameFromUrl("SITE_12_~_SLATE_CREEK"));
}

TEST_F(ZorvGameModeTest, NewSiteStartsWithMoneyAndWelcome)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new?seed=42");
    GameMode->StartPlay();
    ASSERT_NE(GS, nullptr);
    EXPECT_TRUE(GameMode->bSiteStarted);
    EXPECT_EQ(GS->SiteGen, GameMode->SiteGen);
    // A new site starts with 2000 cents. StartPlay also hands the ground settings and the site
    // name on to the game state, where the checks around this one read them.
    EXPECT_EQ(GS->BalanceCents, 2000);
    EXPECT_EQ(GS->SiteName, GameMode->Session.SiteName);
    EXPECT_TRUE(Heard("Welcome to the site. Dig, haul, deliver. The company is watching."));
    EXPECT_FLOAT_EQ(GameMode->AutosaveCountdown, GameMode->AutosaveSeconds);
}

TEST_F(ZorvGameModeTest, ExitSaveRunsOnceAndEndsSaving)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->SaveOnExit("quit");
    EXPECT_TRUE(GameMode->Saves.empty()) << "no exit save before the site has started";

    GameMode->StartPlay();
    // Three ways out follow each other: the exit command, the closed window and the end of play.
    // The first one saves and the other two find the exit save done, hence a single entry.
    UEngine::OnExitCommand.Broadcast();
    GameMode->SaveOnExit("the game window closed");
    GameMode->EndPlay(EEndPlayReason::Quit);
    ASSERT_EQ(GameMode->Saves.size(), 1u);
    EXPECT_EQ(GameMode->Saves[0].Slot, "Autosave");
    EXPECT_FALSE(GameMode->Saves[0].bThumbnail);
    EXPECT_TRUE(GameMode->Saves[0].bQueued) << "the exit save's file goes to the save writer, which the exit waits for";

    EXPECT_TRUE(GameMode->SaveSite(true)) << "a save after the exit save is skipped but not a failure";
    // A thousand seconds is far more than the 90 s between autosaves, so a countdown still running
    // would have added a save here.
    GameMode->Tick(1000.f);
    EXPECT_EQ(GameMode->Saves.size(), 1u);

    UEngine::OnExitCommand.Broadcast();
    EXPECT_EQ(GameMode->Saves.size(), 1u) << "the hooks are gone after the end of play";
}

TEST_F(ZorvGameModeTest, FailedExitSaveIsStillFinal)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->bSaveResult = false;
    GameMode->StartPlay();
    GameMode->EndPlay(EEndPlayReason::Quit);
    // Done means tried, not succeeded: there is no second attempt. The difference shows in
    // SaveSite, which answers true after a good exit save and false after this one.
    EXPECT_TRUE(GameMode->bExitSaveDone);
    GameMode->SaveOnExit("quit");
    EXPECT_FALSE(GameMode->SaveSite(true)) << "a later save never claims the failed exit save as saved";
    EXPECT_EQ(GameMode->Saves.size(), 1u);
}

TEST_F(ZorvGameModeTest, LevelChangeMakesNoExitSave)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    // The reason decides: the same call with Quit would have made an exit save.
    GameMode->EndPlay(EEndPlayReason::LevelTransition);
    EXPECT_TRUE(GameMode->Saves.empty());
}

TEST_F(ZorvGameModeTest, ArrivalsAndDeparturesPullTheAutosave)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    GameMode->Tick(10.f);
    // 90 s less the 10 ticked leaves 80. The arrival cuts that to 5; after 4.9 s a tenth is left
    // and nothing is saved, and the next 0.2 s takes it past zero, which saves once and starts
    // again at 90. A departure cuts the wait further, to 2 s.
    EXPECT_FLOAT_EQ(GameMode->AutosaveCountdown, 80.f);

    APlayerController* Ada = Join(GameMode, "Ada");
    EXPECT_FLOAT_EQ(GameMode->AutosaveCountdown, 5.f);
    GameMode->Tick(4.9f);
    EXPECT_TRUE(GameMode->Saves.empty());
    GameMode->Tick(0.2f);
    ASSERT_EQ(GameMode->Saves.size(), 1u);
    // An autosave brings a thumbnail, which the exit save does without.
    EXPECT_TRUE(GameMode->Saves[0].bThumbnail);
    EXPECT_TRUE(GameMode->Saves[0].bQueued);
    EXPECT_FLOAT_EQ(GameMode->AutosaveCountdown, 90.f);

    GameMode->Logout(Ada);
    EXPECT_FLOAT_EQ(GameMode->AutosaveCountdown, 2.f);
    EXPECT_TRUE(Heard("Ada clocked out."));
}

TEST_F(ZorvGameModeTest, NoAutosaveWhenSwitchedOff)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    // Has to be set before StartPlay, which takes the first countdown from it. With 0, neither an
    // arrival nor a departure may set a countdown going.
    GameMode->AutosaveSeconds = 0.f;
    GameMode->StartPlay();
    APlayerController* Ada = Join(GameMode, "Ada");
    GameMode->Logout(Ada);
    GameMode->Tick(1000.f);
    EXPECT_TRUE(GameMode->Saves.empty());
}

TEST_F(ZorvGameModeTest, AFullSiteRefusesWithItsOwnCountAndCap)
{
    struct FCase
    {
        const char* Options;
        int32 Players;
        const char* Refusal;
    };
    // Each case fills the site with Players workers and then lets one more knock. With two of
    // three places taken the error text stays empty, which means the newcomer is let in.
    for (const FCase& C : {FCase{"?listen?new?MaxPlayers=1", 1, "Server full (1/1)."}, FCase{"?listen?new?MaxPlayers=3", 3, "Server full (3/3)."},
                           FCase{"?listen?new?MaxPlayers=3", 2, ""}})
    {
        SCOPED_TRACE(C.Options);
        AZorvGameModeUnderTest* GameMode = MakeGameMode(C.Options);
        GameMode->StartPlay();
        for (int32 Index = 0; Index < C.Players; ++Index)
        {
            // The first one is the local host, who takes a place like anybody else: with
            // MaxPlayers=1 the host alone fills the site.
            Join(GameMode, Str::Printf("Crew%d", Index), FString(), Index == 0);
        }
        FString Error;
        // Called directly, since Join goes past this step; a refusal is given back as text in
        // Error.
        GameMode->PreLogin("", "remote", FUniqueNetIdRepl(), Error);
        EXPECT_EQ(Error, C.Refusal);
        TearDown();
        World = nullptr;
        Registry = nullptr;
        SetUp();
    }
}

TEST_F(ZorvGameModeTest, LoginGivesBadgeStarterKitAndAnnouncement)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    // The unknown tool stands in the middle on purpose: the Drill must move up into slot 1 and not
    // leave a gap there.
    GameMode->StarterKit = {FName("Shovel"), FName("NoSuchTool"), FName("Drill")};
    GameMode->StartPlay();
    APlayerController* Ada = Join(GameMode, "Ada");
    APlayerController* Bo = Join(GameMode, "Bo");

    const AZorvPlayerState* AdaState = Ada->GetPlayerState<AZorvPlayerState>();
    ASSERT_NE(AdaState, nullptr);
    // Ada joined without a net id, so her badge number is worked out from her name. With an id it
    // would come from the id, as TwoPlayersOfOneLoginNameAreTwoWorkers shows.
    EXPECT_EQ(AdaState->EmployeeNumber, AZorvPlayerState::BadgeNumberFor("Ada"));
    EXPECT_EQ(AdaState->BadgeColor, 1);
    EXPECT_EQ(Bo->GetPlayerState<AZorvPlayerState>()->BadgeColor, 2);

    EXPECT_EQ(SlotTool(Ada, 0), FName("Shovel"));
    EXPECT_EQ(SlotTool(Ada, 1), FName("Drill")) << "unknown ids are skipped";
    const UZorvInventoryComponent* Inventory = Ada->GetPawn<AZorvCharacter>()->Inventory.Get();
    EXPECT_EQ(Inventory->GetSlot(0).Durability, 40);
    EXPECT_FLOAT_EQ(Inventory->GetSlot(1).ChargeWh, 120.f);
    EXPECT_EQ(Inventory->ActiveSlot, 0);

    EXPECT_FALSE(Heard(Str::Printf("Ada (badge %s) is on site. Clock in at the board.", AdaState->GetBadgeText().c_str())));
    // The announcement waits a little after the join: it hasn't been heard right after it, but has
    // once the world has moved on by 2 s.
    World->Tick(LEVELTICK_All, 2.0f);
    EXPECT_TRUE(Heard(Str::Printf("Ada (badge %s) is on site. Clock in at the board.", AdaState->GetBadgeText().c_str())));
}

TEST_F(ZorvGameModeTest, RejoinGetsTheKeptKitOnce)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    APlayerController* Ada = Join(GameMode, "Ada", "net-ada");
    AZorvCharacter* Character = Ada->GetPawn<AZorvCharacter>();
    ASSERT_NE(Character, nullptr);
    // A Drill in slot 1 marks a worker's own kit in this and later tests. The usual starter kit
    // has the Shovel in slot 0 and no Drill in slot 1, so the two can't be confused.
    Character->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
    GameMode->Logout(Ada);
    ASSERT_EQ(GameMode->Session.Crew.RejoinKits.count("net-ada"), 1u);

    // Leaving again without a pawn keeps the kept kit.
    FString Error;
    // Login without PostLogin leaves a controller that has no worker. Its logout has nothing to
    // put away and must not replace the kept kit with an empty one.
    APlayerController* Ghost = GameMode->Login("", "", FUniqueNetIdRepl{"net-ada"}, Error, false, "Ada");
    GameMode->Logout(Ghost);
    ASSERT_EQ(GameMode->Session.Crew.RejoinKits.count("net-ada"), 1u);
    EXPECT_FALSE(GameMode->Session.Crew.RejoinKits["net-ada"].Slots.empty());

    APlayerController* Back = Join(GameMode, "Ada", "net-ada");
    EXPECT_EQ(SlotTool(Back, 1), FName("Drill"));
    EXPECT_EQ(GameMode->Session.Crew.RejoinKits.count("net-ada"), 0u) << "the kit is used once";
}

TEST_F(ZorvGameModeTest, AFloodOfNamelessJoinersNeverPushesOutAKitKeptUnderANetId)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    // Worker and controller are destroyed after each logout, so that hundreds of rounds don't fill
    // the world with leftover actors.
    const auto JoinAndLeave = [&](const FString& Name, const FString& NetId) {
        APlayerController* PC = Join(GameMode, Name, NetId);
        PC->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
        GameMode->Logout(PC);
        if (APawn* Pawn = PC->GetPawn())
        {
            Pawn->Destroy();
        }
        PC->Destroy();
    };
    FZorvCrewRecords& Crew = GameMode->Session.Crew;
    for (int32 Index = 0; Index < 20; ++Index)
    {
        JoinAndLeave(Str::Printf("Crew %d", Index), Str::Printf("net-crew-%d", Index));
    }
    for (int32 Cycle = 0; Cycle < 300; ++Cycle)
    {
        // Every third round uses the bare name "Worker", the others a name of their own: 299
        // leaves a remainder of 2 and so becomes "Worker 299". That makes 201 different names
        // competing for the places the twenty kits with ids leave free.
        JoinAndLeave(Cycle % 3 ? Str::Printf("Worker %d", Cycle) : FString("Worker"), FString());
    }
    for (int32 Index = 0; Index < 20; ++Index)
    {
        EXPECT_EQ(Crew.RejoinKits.count(Str::Printf("net-crew-%d", Index)), 1u) << Index;
    }
    // The records are full to the limit, and all twenty kits with an id are still there. Room was
    // therefore made by dropping nameless kits, and the check on "Worker 299" shows that the
    // newest of those stayed.
    EXPECT_EQ(int32(Crew.RejoinKits.size()), FZorvCrewRecords::MaxRejoinKits);
    EXPECT_EQ(Crew.RejoinKits.count("Worker 299"), 1u) << "the newest nameless kits are the ones kept";
    // A kept player comes back to their own kit.
    APlayerController* Back = Join(GameMode, "Crew 0", "net-crew-0");
    EXPECT_EQ(SlotTool(Back, 1), FName("Drill"));
    // A nameless one whose kit gave way lost what they had: they start anew with the starter kit.
    ASSERT_EQ(Crew.RejoinKits.count("Worker 1"), 0u);
    APlayerController* Again = Join(GameMode, "Worker 1", FString());
    EXPECT_EQ(SlotTool(Again, 0), FName("Shovel"));
    EXPECT_NE(SlotTool(Again, 1), FName("Drill"));
    // A worker new to the site gets it.
    APlayerController* Fresh = Join(GameMode, "Newcomer", FString());
    EXPECT_NE(SlotTool(Fresh, 0), FName());
}

TEST_F(ZorvGameModeTest, TwoPlayersOfOneLoginNameAreTwoWorkers)
{
    // Two machines (or two copies of the game) whose players log in as "Player": each comes with
    // an id of its own, and gets a badge, a starter kit and a kept kit of its own.
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    const FString IdA = "3f2c9a10b7e44d21a0c5e6f7182930ab";
    const FString IdB = "91d0e2f3a4b5c6d7e8f90a1b2c3d4e5f";
    APlayerController* A = Join(GameMode, "Player", IdA);
    APlayerController* B = Join(GameMode, "Player", IdB);
    // Both are called "Player", so numbers worked out from the name would be equal; they have to
    // come from the ids.
    const int32 BadgeA = A->GetPlayerState<AZorvPlayerState>()->EmployeeNumber;
    const int32 BadgeB = B->GetPlayerState<AZorvPlayerState>()->EmployeeNumber;
    EXPECT_EQ(BadgeA, AZorvPlayerState::BadgeNumberFor(IdA));
    EXPECT_EQ(BadgeB, AZorvPlayerState::BadgeNumberFor(IdB));
    EXPECT_NE(BadgeA, BadgeB);
    EXPECT_EQ(SlotTool(A, 0), FName("Shovel"));
    EXPECT_EQ(SlotTool(B, 0), FName("Shovel")) << "the second player of the name gets a starter kit too";

    // Each leaves with a kit of their own and comes back to it, whatever order they return in.
    A->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
    // Just A has been given a Drill, which makes the two kept kits different. B returns first
    // below, so a lookup by name or by order of leaving would hand B the Drill.
    GameMode->Logout(A);
    GameMode->Logout(B);
    EXPECT_EQ(GameMode->Session.Crew.RejoinKits.size(), 2u);
    APlayerController* BackB = Join(GameMode, "Player", IdB);
    APlayerController* BackA = Join(GameMode, "Player", IdA);
    EXPECT_EQ(SlotTool(BackA, 1), FName("Drill"));
    EXPECT_EQ(SlotTool(BackB, 0), FName("Shovel"));
    EXPECT_NE(SlotTool(BackB, 1), FName("Drill"));
    EXPECT_EQ(BackA->GetPlayerState<AZorvPlayerState>()->EmployeeNumber, BadgeA) << "the badge follows the player";
    EXPECT_EQ(BackB->GetPlayerState<AZorvPlayerState>()->EmployeeNumber, BadgeB);

    // Two workers without an id and of one name still never wear one badge.
    APlayerController* C = Join(GameMode, "Dot");
    APlayerController* D = Join(GameMode, "Dot");
    EXPECT_NE(C->GetPlayerState<AZorvPlayerState>()->EmployeeNumber, D->GetPlayerState<AZorvPlayerState>()->EmployeeNumber);
}

TEST_F(ZorvGameModeTest, StrangersComingAndGoingNeverPushOutAWorkersKit)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    FZorvCrewRecords& Crew = GameMode->Session.Crew;
    // Two workers who dug and bought: one with an id, one on an old client without one.
    for (const auto& [Name, Id] : {std::pair<FString, FString>{"Ada", "net-ada"}, {"Lan", ""}})
    {
        APlayerController* PC = Join(GameMode, Name, Id);
        PC->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
        // Together with the Drill, the litres dug set these two apart from the strangers, who
        // leave with the starter kit and no digging.
        PC->GetPlayerState<AZorvPlayerState>()->LitresExcavated = 300.f;
        GameMode->Logout(PC);
        PC->GetPawn()->Destroy();
        PC->Destroy();
    }
    // Strangers who join and leave with nothing but the starter kit: 70 without a name (the
    // host names them), then 70 with a made-up id each.
    for (int32 Index = 0; Index < 140; ++Index)
    {
        // The first seventy are "Player 2" to "Player 71" without an id. The other seventy bring
        // ids from "made-up-70" to "made-up-139", so Lan's nameless kit is also tried against
        // newer kits that do have one.
        APlayerController* PC = Join(GameMode, Str::Printf("Player %d", Index + 2), Index < 70 ? FString() : Str::Printf("made-up-%d", Index));
        GameMode->Logout(PC);
        PC->GetPawn()->Destroy();
        PC->Destroy();
    }
    EXPECT_LE(int32(Crew.RejoinKits.size()), FZorvCrewRecords::MaxRejoinKits);
    APlayerController* Ada = Join(GameMode, "Ada", "net-ada");
    APlayerController* Lan = Join(GameMode, "Lan");
    EXPECT_EQ(SlotTool(Ada, 1), FName("Drill"));
    EXPECT_EQ(SlotTool(Lan, 1), FName("Drill"));
    // A kept kit carries more than tools: the litres dug before leaving are back as well.
    EXPECT_FLOAT_EQ(Lan->GetPlayerState<AZorvPlayerState>()->LitresExcavated, 300.f);
    // A stranger whose kit gave way to the others' gets the starter kit when back.
    APlayerController* First = Join(GameMode, "Player 2");
    EXPECT_EQ(SlotTool(First, 0), FName("Shovel"));
}

TEST_F(ZorvGameModeTest, ComingAndGoingKeepsTheCrewRecordsBounded)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    const auto JoinAndLeave = [&](const FString& Name, const FString& NetId) {
        APlayerController* PC = Join(GameMode, Name, NetId);
        PC->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
        GameMode->Logout(PC);
        // What the net layer does after the game's logout.
        if (APawn* Pawn = PC->GetPawn())
        {
            Pawn->Destroy();
        }
        PC->Destroy();
    };
    FZorvCrewRecords& Crew = GameMode->Session.Crew;

    // One player without a net id, back again and again: one kit, under their name.
    for (int32 Cycle = 0; Cycle < 500; ++Cycle)
    {
        // The join takes the kit kept under "Bo" and the logout stores it again under the same
        // key, so five hundred rounds still leave one entry.
        JoinAndLeave("Bo", FString());
    }
    EXPECT_EQ(Crew.RejoinKits.size(), 1u);
    EXPECT_EQ(Crew.RejoinKits.count("Bo"), 1u);

    // A new name (or a new id) each time: the oldest kits give way, the newest stay.
    for (int32 Cycle = 0; Cycle < 100; ++Cycle)
    {
        // Odd rounds have an id and are kept under it, even ones under the name. The last two
        // rounds are thus found as "Guest 98" and "net-99", while "Bo", older than all of them,
        // has given way.
        JoinAndLeave(Str::Printf("Guest %d", Cycle), Cycle % 2 ? Str::Printf("net-%d", Cycle) : FString());
    }
    EXPECT_EQ(int32(Crew.RejoinKits.size()), FZorvCrewRecords::MaxRejoinKits);
    EXPECT_EQ(Crew.RejoinKits.count("Guest 98"), 1u);
    EXPECT_EQ(Crew.RejoinKits.count("net-99"), 1u);
    EXPECT_EQ(Crew.RejoinKits.count("Bo"), 0u);

    // Saved records waiting for their workers add to the kits, but a save holds MaxRecords.
    for (int32 Index = 0; Index < 200; ++Index)
    {
        FZorvSavedPlayer Waiting;
        Waiting.Name = Str::Printf("net-waiting-%03d", Index);
        // Records read from a save wait here until their worker joins. They are put in directly,
        // past the limit on kits, so that writing has more than enough to cut down.
        Crew.SavedPlayers[Waiting.Name] = Waiting;
    }
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Crew.WriteInto(World, *Record);
    EXPECT_EQ(int32(Record->Players.size()), FZorvCrewRecords::MaxRecords);
    Record->MarkAsGarbage();
}

TEST_F(ZorvGameModeTest, ASavedCrewIsReadBackWithinTheBounds)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    for (int32 Index = 0; Index < 1000; ++Index)
    {
        FZorvSavedPlayer Saved;
        Saved.Name = Str::Printf("net-%04d", Index);
        Record->Players.push_back(Saved);
    }
    // This reference points into the array. The record has to be finished before the insert
    // further down, which moves the elements and leaves the reference invalid.
    FZorvSavedPlayer& Big = Record->Players[0];
    Big.Name = "net-big" + FString(5000, 'x');
    Big.DisplayName = FString(500, 'y');
    Big.Look = FString(100000, 'z');
    Big.Slots.resize(100000);
    // Claims far more slots than the record brings and than an inventory can have; the count has
    // to be cut on its own, apart from the list.
    Big.NumSlots = 1000000;
    for (int32 Index = 0; Index < 1000; ++Index)
    {
        Big.Sack[FName(Str::Printf("Resource%d", Index).c_str())] = 1.f;
    }
    Record->Players.insert(Record->Players.begin() + 1, FZorvSavedPlayer{}); // no key: skipped

    FZorvCrewRecords Crew;
    Crew.ReadFrom(World, *Record, Registry);
    Record->MarkAsGarbage();
    EXPECT_EQ(int32(Crew.SavedPlayers.size()), FZorvCrewRecords::MaxRecords);
    EXPECT_EQ(Crew.SavedPlayers.count(""), 0u);
    // A key that is too long is shortened, not refused, so the record is found under its first
    // MaxKeyBytes bytes.
    const FString BigKey = ("net-big" + FString(5000, 'x')).substr(0, FZorvCrewRecords::MaxKeyBytes);
    ASSERT_EQ(Crew.SavedPlayers.count(BigKey), 1u);
    const FZorvSavedPlayer& Cut = Crew.SavedPlayers[BigKey];
    EXPECT_EQ(Cut.DisplayName.size(), 64u);
    EXPECT_EQ(Cut.Look.size(), FZorvCrewRecords::MaxLookBytes);
    EXPECT_EQ(int32(Cut.Slots.size()), UZorvInventoryComponent::SlotCapacity);
    EXPECT_EQ(Cut.NumSlots, UZorvInventoryComponent::SlotCapacity);
    EXPECT_EQ(int32(Cut.Sack.size()), FZorvCrewRecords::MaxSackEntries);
    // Sixty-four records fit: the oversized one and "net-0001" to "net-0063". The record without a
    // key stands second in the save and must not use up a place, or "net-0063" would have been
    // left out.
    EXPECT_EQ(Crew.SavedPlayers.count("net-0063"), 1u) << "the first records with a key are kept";
    EXPECT_EQ(Crew.SavedPlayers.count("net-0064"), 0u);
}

TEST_F(ZorvGameModeTest, SavedCrewIsMatchedByNetId)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    // Key and display name differ here, which marks a record kept under a net id. In the next
    // record both are "Dee", the sign of a worker saved without an id.
    FZorvSavedPlayer WithId;
    WithId.Name = "net-cy";
    WithId.DisplayName = "Cy";
    WithId.EmployeeNumber = 4242;
    WithId.Slots = {FZorvSavedItem{FName("Drill"), FName(), 0.f, 3, 0.f}};
    GameMode->Session.Crew.SavedPlayers[WithId.Name] = WithId;
    FZorvSavedPlayer ByName;
    ByName.Name = "Dee";
    ByName.DisplayName = "Dee";
    ByName.EmployeeNumber = 5151;
    GameMode->Session.Crew.SavedPlayers[ByName.Name] = ByName;
    // A record saved under a net id that happens to read like a player name.
    FZorvSavedPlayer Squatted;
    Squatted.Name = "Eve";
    Squatted.DisplayName = "Someone else";
    GameMode->Session.Crew.SavedPlayers[Squatted.Name] = Squatted;

    // Shares the display name of the first record but not its id, so this worker gets the starter
    // kit and the record goes on waiting for its owner.
    APlayerController* Impostor = Join(GameMode, "Cy", "net-other");
    EXPECT_EQ(SlotTool(Impostor, 0), FName("Shovel")) << "a name alone never takes a net id's record";
    EXPECT_EQ(GameMode->Session.Crew.SavedPlayers.count("net-cy"), 1u);

    // The id alone decides: the new name "Cyrus" doesn't keep the worker from the record, which is
    // used up by the join.
    APlayerController* Cy = Join(GameMode, "Cyrus", "net-cy");
    EXPECT_EQ(SlotTool(Cy, 0), FName("Drill"));
    EXPECT_EQ(GameMode->Session.Crew.SavedPlayers.count("net-cy"), 0u);

    APlayerController* Dee = Join(GameMode, "Dee", "net-dee");
    EXPECT_EQ(GameMode->Session.Crew.SavedPlayers.count("Dee"), 0u) << "a record saved without a net id serves the name once";
    (void)Dee;

    // The key "Eve" matches the player's name, but the record's display name is another one. It is
    // therefore taken for an id's record and stays where it is.
    Join(GameMode, "Eve", "net-eve");
    EXPECT_EQ(GameMode->Session.Crew.SavedPlayers.count("Eve"), 1u);
}

TEST_F(ZorvGameModeTest, ARestoredWorkerGetsTheSackBackAndSetsDownWhatTheHotbarCannotHold)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    UZorvResourceDef* Dirt = NewObject<UZorvResourceDef>(Registry);
    Dirt->ResourceId = "Dirt";
    Registry->Resources.push_back(Dirt);
    FZorvSavedPlayer Saved;
    Saved.Name = "net-cy";
    Saved.DisplayName = "Cy";
    Saved.NumSlots = 8; // not read: the hotbar is the worker's own
    // Five tools are more than the hotbar holds, so some of them have to go elsewhere on
    // restoring.
    for (const char* Tool : {"Shovel", "Bucket", "Drill", "Shovel", "Bucket"})
    {
        Saved.Slots.push_back(FZorvSavedItem{FName(Tool), FName(), 0.f, 3, 0.f});
    }
    Saved.Sack = {{FName("Dirt"), 450.f}, {FName("Moonrock"), 3.f}};
    GameMode->Session.Crew.SavedPlayers[Saved.Name] = Saved;

    APlayerController* Cy = Join(GameMode, "Cy", "net-cy");
    AZorvCharacter* Worker = Cy->GetPawn<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    const int32 Slots = Worker->GetHotbarSlotCount();
    // The rest of the test has a meaning only while the hotbar is smaller than the saved list, so
    // a bigger hotbar ends it here.
    ASSERT_LT(Slots, 5);
    EXPECT_EQ(Worker->Inventory->NumSlots, Slots);
    for (int32 Index = Slots; Index < UZorvInventoryComponent::SlotCapacity; ++Index)
    {
        EXPECT_TRUE(Worker->Inventory->GetSlot(Index).IsEmpty()) << "slot " << Index << " is set down, not hidden";
    }
    int32 Loose = 0;
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        // Counts just the item actors that hold something. With a hotbar of four, for example, one
        // tool would have to lie in the world, so none is lost and none is doubled.
        Loose += Item->Item.IsEmpty() ? 0 : 1;
    }
    EXPECT_EQ(Loose, 5 - Slots);
    // The sack comes back whole, past its usual capacity; an unknown resource is dropped.
    ASSERT_EQ(Worker->Sack.size(), 1u);
    EXPECT_EQ(Worker->Sack[0].Resource.Get(), Dirt);
    EXPECT_EQ(Worker->Sack[0].Litres, 450.f);

    // And the sack goes back into the worker's record.
    FZorvSavedPlayer Again;
    // Writes the worker as they stand now into an empty record. Moonrock is missing from it, since
    // an unknown resource was dropped on restoring and can't come back through the next save.
    FZorvCrewRecords::Capture(Cy, Again);
    EXPECT_EQ(Again.Sack, (TMap<FName, float>{{FName("Dirt"), 450.f}}));
}

TEST_F(ZorvGameModeTest, SaveAndLoadCommandsOnlyFromTheHost)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    APlayerController* Host = Join(GameMode, "Host", "", true);
    APlayerController* Guest = Join(GameMode, "Guest");
    GameMode->Saves.clear();

    EXPECT_FALSE(GameMode->HandleSaveCommand(Guest, ""));
    EXPECT_FALSE(GameMode->HandleSaveCommand(Guest, "Mine"));
    EXPECT_FALSE(GameMode->HandleLoadCommand(Guest, "Beta"));
    EXPECT_TRUE(GameMode->Saves.empty());
    // The guest hears why, on their own machine.
    const AZorvCharacter* GuestWorker = Guest->GetPawn<AZorvCharacter>();
    ASSERT_NE(GuestWorker, nullptr);
    TArray<FString> Told;
    // The refusals are looked for among the messages of the guest's own worker and not among the
    // company's, which the whole crew hears.
    for (const auto& Line : GuestWorker->Messages)
    {
        Told.push_back(Line.Text.ToString());
    }
    for (const char* Line : {"Only the host can save the site.", "Only the host can load a site."})
    {
        EXPECT_NE(std::find(Told.begin(), Told.end(), FString(Line)), Told.end()) << Line;
    }

    for (const char* Bad : {"../x", "a/b", "a?listen", "a=b", "..", "a\tb"})
    {
        SCOPED_TRACE(Bad);
        // The host may save and load, so a refusal here is due to the name. ReopenSite is called
        // without a player and has to check the name itself.
        EXPECT_FALSE(GameMode->HandleSaveCommand(Host, Bad));
        EXPECT_FALSE(GameMode->HandleLoadCommand(Host, Bad));
        EXPECT_FALSE(AZorvGameMode::ReopenSite(GameMode, Bad));
    }
    EXPECT_TRUE(GameMode->Saves.empty());

    EXPECT_TRUE(GameMode->HandleSaveCommand(Host, "Mine"));
    ASSERT_EQ(GameMode->Saves.size(), 1u);
    EXPECT_EQ(GameMode->Saves[0].Slot, "Mine");
    EXPECT_TRUE(GameMode->Saves[0].bQueued);
}

TEST_F(ZorvGameModeTest, TheEndOfAShiftSavesTheSite)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    GameMode->Saves.clear();
    // The game state merely asks for the save. The game mode listens for this and saves to the
    // session's own slot through the save writer.
    GS->OnSaveSiteRequested.Broadcast();
    ASSERT_EQ(GameMode->Saves.size(), 1u);
    EXPECT_EQ(GameMode->Saves[0].Slot, GameMode->SlotName.Name());
    EXPECT_TRUE(GameMode->Saves[0].bQueued);
}

TEST_F(ZorvGameModeTest, ConsoleSaveGoesThroughTheHostAndNotifiesTheCrew)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    auto* Host = Cast<AZorvPlayerController>(Join(GameMode, "Host", "", true));
    auto* Guest = Cast<AZorvPlayerController>(Join(GameMode, "Guest"));
    ASSERT_NE(Host, nullptr);
    ASSERT_NE(Guest, nullptr);
    GameMode->Saves.clear();

    // A guest's console save reaches the server and is refused there.
    Guest->ConsoleCommand("ZorvSave Mine");
    EXPECT_TRUE(GameMode->Saves.empty());

    // "ZorvSave Autosave" is the session's own slot, saved with the notice to every player.
    Host->ConsoleCommand("ZorvSave Autosave");
    ASSERT_EQ(GameMode->Saves.size(), 1u);
    // The recording game mode drops the completion callback, so the notice checked below can't
    // depend on it: for the session's own slot it goes out once the save has been taken.
    EXPECT_EQ(GameMode->Saves[0].Slot, GameMode->SlotName.Name());
    EXPECT_TRUE(GameMode->Saves[0].bQueued);
    EXPECT_EQ(Host->SavedSiteName, GameMode->Session.SiteName);
    EXPECT_EQ(Guest->SavedSiteName, GameMode->Session.SiteName);
    EXPECT_GT(Guest->SiteSavedAt, -100.0);

    // A control character in a slot name is refused like any other bad name, never cleaned
    // into another slot ("ab").
    Messages.clear();
    // The literal is in two pieces because "\x01b" would be read as one escape of three hex
    // digits. The refusal prints the name without the control character, but nothing may be saved
    // under that shorter name.
    Host->ConsoleCommand("ZorvSave a\x01" "b");
    EXPECT_EQ(GameMode->Saves.size(), 1u);
    EXPECT_TRUE(Heard("Site slot name \"ab\" refused: it contains a control character.")) << (Messages.empty() ? "" : Messages.back());

    // A named slot's file goes to the save writer too, with a thumbnail.
    Host->ConsoleCommand("ZorvSave Mine");
    ASSERT_EQ(GameMode->Saves.size(), 2u);
    EXPECT_EQ(GameMode->Saves[1].Slot, "Mine");
    EXPECT_TRUE(GameMode->Saves[1].bQueued);
    EXPECT_TRUE(GameMode->Saves[1].bThumbnail);
}
} // namespace

namespace
{
// The real saves: a site written by one session comes back in the next.
class ZorvGameModeSaveTest : public ZorvGameModeTest
{
protected:
    // Like MakeGameMode but with saves that reach the disk, and meant to be called again in one
    // test for the next session. EndSession has to come in between, since the world pointer is
    // overwritten here.
    AZorvGameMode* MakeRealGameMode(const FString& Options)
    {
        World = UWorld::CreateWorld(nullptr, "L_Site", NM_ListenServer);
        AZorvGameMode* GameMode = World->SpawnActor<AZorvGameMode>();
        World->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_Site", Options, Error);
        GameMode->InitGameState();
        GS = GameMode->GetGameState<AZorvGameState>();
        // The registry is kept from one session to the next, so both know the same tools and a
        // saved tool id finds its definition again.
        if (!Registry)
        {
            Registry = NewObject<UZorvContentRegistry>();
            Registry->bLoaded = true;
            AddTool("Shovel", 40, 0.f);
            AddTool("Bucket", 0, 0.f);
            AddTool("Drill", 10, 120.f);
        }
        GS->ContentRegistry = Registry;
        // Without this, Heard would still find lines from the session before; the welcome of the
        // first session would then fail the check in ExitSaveComesBackInTheNextSession.
        Messages.clear();
        GS->OnCompanyEvent.AddLambda([this](const FString& Message) { Messages.push_back(Message); });
        return GameMode;
    }

    // Ends the world as a real quit does, exit save included, and clears the pointers so that
    // TearDown doesn't end it again. The registry stays for the next session.
    void EndSession()
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        World = nullptr;
        GS = nullptr;
    }
};

TEST_F(ZorvGameModeSaveTest, ExitSaveComesBackInTheNextSession)
{
    AZorvGameMode* First = MakeRealGameMode("?listen?new?site=Trip?seed=4711");
    First->StartPlay();
    APlayerController* Ada = Join(First, "Ada", "net-ada");
    Ada->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
    GS->BalanceCents = 12345;
    GS->Day = 3;
    EndSession(); // the end of play with reason Quit makes the exit save
    ASSERT_TRUE(FFileManager::Get().FileExists(ZorvSaveSlot::SaveFilePath("Trip")));

    AZorvGameMode* Second = MakeRealGameMode("?listen?site=Trip");
    EXPECT_EQ(LoadSlotName(Second), "Trip");
    // The seed is read from the save as early as InitGame, because the ground depends on it. Money
    // and day are checked only after StartPlay, which restores the rest.
    EXPECT_EQ(Second->SiteGen.Seed, 4711);
    Second->StartPlay();
    EXPECT_EQ(GS->BalanceCents, 12345);
    EXPECT_EQ(GS->Day, 3);
    // The welcome belongs to new sites; hearing it here would mean that the session had started
    // afresh instead of restoring.
    EXPECT_FALSE(Heard("Welcome to the site. Dig, haul, deliver. The company is watching."));
    APlayerController* Back = Join(Second, "Ada", "net-ada");
    EXPECT_EQ(SlotTool(Back, 1), FName("Drill"));
}

// The host's save to a named slot is written by the save writer: the command returns before the
// file is there, the host hears it is saved only once it is, and it reads back whole. A write
// that fails is told to the host and to the crew.
TEST_F(ZorvGameModeSaveTest, ANamedSaveIsWrittenByTheSaveWriter)
{
    AZorvGameMode* GameMode = MakeRealGameMode("?listen?new?site=Named?seed=4711");
    GameMode->StartPlay();
    APlayerController* Host = Join(GameMode, "Host", "", true);
    ASSERT_NE(Host, nullptr);
    const AZorvCharacter* Worker = Host->GetPawn<AZorvCharacter>();
    ASSERT_NE(Worker, nullptr);
    auto Told = [Worker](const FString& Line) {
        return std::any_of(Worker->Messages.begin(), Worker->Messages.end(), [&Line](const auto& Message) { return Message.Text.ToString() == Line; });
    };
    GS->BalanceCents = 4321;
    GS->Day = 6;
    const FString Path = ZorvSaveSlot::SaveFilePath("Mine");

    // A write on the writer's worker waits until the command has returned; one on the game
    // thread is only noted (waiting there would never end).
    std::promise<void> Release;
    // Atomic because the hook that sets it may run on the writer's thread while the test reads it
    // on the game thread.
    std::atomic<bool> bWrittenOnGameThread = false;
    // The future is shared so that the hook can be copied, and waiting on it again after the
    // release returns at once. The flag is captured by reference, which is why the hook has to be
    // removed before the test ends.
    ZorvSaveWriter::SetStepHookForTests([&bWrittenOnGameThread, Held = Release.get_future().share()](ZorvSaveWriter::EZorvSaveStep Step) {
        if (Step == ZorvSaveWriter::EZorvSaveStep::Started && IsInGameThread())
        {
            bWrittenOnGameThread = true;
        }
        else if (Step == ZorvSaveWriter::EZorvSaveStep::Started)
        {
            Held.wait();
        }
        return true;
    });
    Host->ConsoleCommand("ZorvSave Mine");
    // Both answers are taken while the writer is still held, so they don't depend on how fast the
    // disk is. Setting the promise afterwards lets the write go on.
    const bool bThereAtOnce = FFileManager::Get().FileExists(Path);
    const bool bToldAtOnce = Told("Saved 'Mine'.");
    Release.set_value();
    // Waits for the write before the hook is removed, so the write has run under it from start to
    // end.
    ZorvSaveWriter::WaitForPendingWrite();
    ZorvSaveWriter::SetStepHookForTests({});
    EXPECT_FALSE(bWrittenOnGameThread) << "the game thread wrote the file";
    EXPECT_FALSE(bThereAtOnce);
    EXPECT_FALSE(bToldAtOnce) << "saved was said before the file was there";
    // Word of the finished write reaches the game thread as a queued task. The host is told when
    // that task runs, not when the file is done, so the check for "Saved" has to follow this line.
    RunPendingGameThreadTasks();
    EXPECT_TRUE(Told("Saved 'Mine'."));
    TArray<uint8> Bytes;
    ASSERT_TRUE(FFileManager::Get().LoadFileToArray(Bytes, Path));
    int64 PayloadBytes = 0;
    EXPECT_EQ(ZorvSaveCheck::Open(Bytes, PayloadBytes), EZorvSaveCheck::Sealed);
    UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(Bytes, Path);
    ASSERT_NE(Record, nullptr);
    EXPECT_TRUE(Record->bReadBackWhole);
    EXPECT_EQ(Record->BalanceCents, 4321);
    EXPECT_EQ(Record->Day, 6);
    Record->MarkAsGarbage();

    // A file the writer cannot put in place: the command was taken, the failure comes later.
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveFilePath("Stuck") + ".tmp"));
    // A directory now sits where the writer puts its temporary file, so the write fails after the
    // command has been accepted. The failure travels back the same way as a success: wait for the
    // writer, then run the queued tasks.
    Host->ConsoleCommand("ZorvSave Stuck");
    ZorvSaveWriter::WaitForPendingWrite();
    RunPendingGameThreadTasks();
    EXPECT_TRUE(Told("SAVE FAILED - see log."));
    EXPECT_FALSE(Told("Saved 'Stuck'."));
    // The host's worker gets the short line and the crew hears the company message with the site's
    // name, since everybody's work is affected.
    EXPECT_TRUE(Heard(ZorvSiteSave::SaveFailedMessage(GameMode->Session.SiteName)));
}

TEST_F(ZorvGameModeSaveTest, UnreadableOwnSlotIsLeftAloneAndTheSessionMovesOn)
{
    const TArray<uint8> Junk = {'j', 'u', 'n', 'k', '!'};
    ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Junk, ZorvSaveSlot::SaveFilePath("Broken")));
    AZorvGameMode* GameMode = MakeRealGameMode("?listen?site=Broken");
    // The slot counts as the one to load because its file exists, but no seed can be read from it,
    // so the ground falls back to the default.
    EXPECT_EQ(LoadSlotName(GameMode), "Broken");
    EXPECT_EQ(GameMode->SiteGen.Seed, AZorvGameMode::DefaultSeed);
    GameMode->StartPlay();
    // StartPlay finds that nothing can be restored. It moves the session to another valid slot and
    // starts it as a new site, with the starting money and the welcome.
    EXPECT_NE(GameMode->SlotName.Name(), "Broken");
    EXPECT_TRUE(ZorvSaveSlot::IsValidSlotName(GameMode->SlotName.Name()));
    EXPECT_EQ(GS->BalanceCents, 2000);
    EXPECT_TRUE(Heard("Welcome to the site. Dig, haul, deliver. The company is watching."));
    // The exit save happens here and is what could have replaced the file, so the session has to
    // end before the file is compared.
    EndSession();

    TArray<uint8> After;
    ASSERT_TRUE(FFileManager::Get().LoadFileToArray(After, ZorvSaveSlot::SaveFilePath("Broken")));
    EXPECT_EQ(After, Junk) << "the unreadable file is never overwritten";
}

TEST_F(ZorvGameModeSaveTest, ASessionSavesItsCrewToTheSameBytes)
{
    AZorvGameMode* GameMode = MakeRealGameMode("?listen?new?site=Pinned?seed=4711");
    GameMode->StartPlay();
    APlayerController* Ada = Join(GameMode, "Ada", "net-ada");
    Ada->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
    Cast<AZorvPlayerState>(Ada->GetPlayerState())->LitresExcavated = 321.f;
    APlayerController* Bo = Join(GameMode, "Bo");
    // Bo leaves and Ada stays, and a third record waits for its worker. The save thus takes its
    // crew from all three places: workers on site, kits kept for a return and records from an
    // earlier save.
    GameMode->Logout(Bo);
    FZorvSavedPlayer Waiting;
    Waiting.Name = "net-cy";
    Waiting.DisplayName = "Cy";
    Waiting.EmployeeNumber = 4242;
    GameMode->Session.Crew.SavedPlayers[Waiting.Name] = Waiting;
    GS->BalanceCents = 12345;
    GS->Day = 3;
    // With both flags false there is no thumbnail and the file isn't queued but written within the
    // call, so it can be read on the next lines.
    ASSERT_TRUE(GameMode->SaveWorld(*FZorvSaveSlot::Make("Pinned"), false, false));

    TArray<uint8> Bytes;
    ASSERT_TRUE(FFileManager::Get().LoadFileToArray(Bytes, ZorvSaveSlot::SaveFilePath("Pinned")));
    // The time of saving differs from run to run and would change the checksum, so it is replaced
    // by a fixed one. The file has to count as sealed even after that.
    Bytes = ZorvSaveBytes::WithFixedSaveTime(std::move(Bytes));
    // Each crew record on the site carries its worker's look in the text form; then the check
    // at the end over the record.
    int64 PayloadBytes = 0;
    ASSERT_EQ(ZorvSaveCheck::Open(Bytes, PayloadBytes), EZorvSaveCheck::Sealed);
    // Length and checksum are compared separately: the same length with another checksum points to
    // changed values, another length to data that was added, dropped or resized. A change to what
    // a save contains needs new numbers in both places.
    EXPECT_EQ(PayloadBytes, 9157);
    // Bo's worker spawned where Ada's stands; its capsule was set down on top of hers (184 cm up).
    // The comedy record carries Frankie's seconds to his next visit (his first, 420 s x (0.9 +
    // 0.3 r) after play began), the record the lost-and-found's (empty) list and the (empty)
    // list of charges lying about, and the (empty, a 76-byte tag) list of breakables standing.
    // Ada's badge is the one of her net id, "net-ada".
    EXPECT_EQ(Cast<AZorvPlayerState>(Ada->GetPlayerState())->EmployeeNumber, AZorvPlayerState::BadgeNumberFor("net-ada"));
    // Covers the record alone; the seal that follows it in the file lies beyond PayloadBytes.
    EXPECT_EQ(FCrc::MemCrc32(Bytes.data(), PayloadBytes), 1986282157u) << "the save file's bytes changed";
}
} // namespace

TEST_F(ZorvGameModeTest, AWorkerWhoJoinsUnderTheLoginNameGetsTheKitKeptUnderTheirCrewName)
{
    AZorvGameModeUnderTest* GameMode = MakeGameMode("?listen?new");
    GameMode->StartPlay();
    // First visit: joins as "Ann" (the machine's login name), then takes the crew name "Bev".
    APlayerController* Ann = Join(GameMode, "Ann");
    Ann->GetPlayerState()->SetPlayerName("Bev");
    // The name is set first, because NoteCrewRenamed is given just the controller and has to find
    // the new name on the player state.
    GameMode->NoteCrewRenamed(Ann);
    Ann->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Registry->FindTool("Drill")));
    GameMode->Logout(Ann);
    ASSERT_EQ(GameMode->Session.Crew.RejoinKits.count("Bev"), 1u);

    // Back under the login name: nothing is kept under "Ann"; the crew name finds the kit.
    APlayerController* Back = Join(GameMode, "Ann");
    // Joining as "Ann" found no kit, so this worker has the starter kit for now. The rename below
    // replaces it with the kept one, Drill included.
    EXPECT_NE(SlotTool(Back, 1), FName("Drill"));
    Back->GetPlayerState()->SetPlayerName("Bev");
    GameMode->NoteCrewRenamed(Back);
    EXPECT_EQ(SlotTool(Back, 1), FName("Drill"));
    EXPECT_EQ(GameMode->Session.Crew.RejoinKits.count("Bev"), 0u) << "the kit is used once";

    // A second rename finds nothing more to give.
    Back->GetPawn<AZorvCharacter>()->Inventory->SetSlot(1, FZorvItemInstance());
    // The slot has just been emptied, so a kit handed out a second time would show up as a new
    // Drill.
    GameMode->NoteCrewRenamed(Back);
    EXPECT_NE(SlotTool(Back, 1), FName("Drill"));
}
