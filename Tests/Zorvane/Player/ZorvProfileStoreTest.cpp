/*
 * Checks the player's profile as it is kept in the user settings ini: the look, the unlocks, the
 * name, the player id and a seen flag. Tests write keys into Config, call ZorvProfile and read the
 * keys back, so both sides meet in the ini. ZorvProfile also holds state between calls, a snapshot
 * from Load to Save and the player id, which is why some tests call ResetForTests. SetLine changes
 * the command line, which decides the name and whether a self-test may write to the profile.
 */
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include <cstdlib>

using ZorvSettingsTest::FSettingsFixture;

class ZorvProfileTest : public FSettingsFixture
{
protected:
    // Value starts out empty, so a blank result doesn't tell a blank key from a missing one. Tests
    // that care ask HasKey as well.
    FString Read(const char* Section, const char* Key)
    {
        FString Value;
        Config.GetString(Section, Key, Value, GGameUserSettingsIni);
        return Value;
    }
};

TEST_F(ZorvProfileTest, ATestsEditsArePutBackFromTheSnapshot)
{
    Config.SetString(ZorvProfile::LookSection, "Look", "Hat=2", GGameUserSettingsIni);
    // The key exists but is blank before Load, so Save has to bring back a blank key, while Name,
    // absent at Load, has to be removed again.
    Config.SetString(ZorvProfile::LookSection, "Unlocked", "", GGameUserSettingsIni);
    ZorvProfile::Load();

    // What the character editor does in between.
    Config.SetString(ZorvProfile::PlayerSection, "Name", "Tester", GGameUserSettingsIni);
    Config.SetString(ZorvProfile::LookSection, "Look", "Hat=5", GGameUserSettingsIni);
    Config.SetString(ZorvProfile::LookSection, "Unlocked", "hat_miner,boots_red", GGameUserSettingsIni);
    ZorvProfile::SetSeenFile(true);
    ZorvProfile::Load(); // a second load keeps the first snapshot

    ZorvProfile::Save();
    EXPECT_FALSE(HasKey(ZorvProfile::PlayerSection, "Name"));
    EXPECT_EQ(Read(ZorvProfile::LookSection, "Look"), "Hat=2");
    EXPECT_TRUE(HasKey(ZorvProfile::LookSection, "Unlocked"));
    EXPECT_EQ(Read(ZorvProfile::LookSection, "Unlocked"), "");
    EXPECT_FALSE(ZorvProfile::GetSeenFile());
    EXPECT_FALSE(ZorvProfile::GetSnapshot().bLoaded);
}

TEST_F(ZorvProfileTest, SaveWithoutALoadWritesNothing)
{
    ZorvProfile::Save();
    EXPECT_FALSE(HasKey(ZorvProfile::LookSection, "Unlocked"));
    EXPECT_FALSE(HasKey(ZorvProfile::LookSection, "SeenFile"));
}

TEST_F(ZorvProfileTest, UnlocksCompareWithoutLetterCase)
{
    // The list holds a blank entry and mixed case. Whole entries are compared, so "hat" fails
    // although hat_miner starts with it.
    Config.SetString(ZorvProfile::LookSection, "Unlocked", "hat_miner,,Boots_Red", GGameUserSettingsIni);
    EXPECT_TRUE(ZorvProfile::IsUnlocked(""));
    EXPECT_TRUE(ZorvProfile::IsUnlocked("HAT_MINER"));
    EXPECT_TRUE(ZorvProfile::IsUnlocked("boots_red"));
    EXPECT_FALSE(ZorvProfile::IsUnlocked("hat"));
    ZorvProfile::ClearUnlocks();
    EXPECT_FALSE(ZorvProfile::IsUnlocked("hat_miner"));
}

TEST_F(ZorvProfileTest, ASelfTestWithoutItsOwnFolderWritesNoProfile)
{
    SetLine("-ZorvAutoTest=charedit");
    ZorvProfile::SetSeenFile(true);
    EXPECT_FALSE(HasKey(ZorvProfile::LookSection, "SeenFile"));
}

TEST_F(ZorvProfileTest, ASelfTestInASavedFolderOfItsOwnWritesThere)
{
    SetLine("-ZorvAutoTest=charedit -saved=/tmp/zorv-charedit/Saved");
    ZorvProfile::SetSeenFile(true);
    EXPECT_TRUE(HasKey(ZorvProfile::LookSection, "SeenFile"));
}

TEST_F(ZorvProfileTest, TheNameGivenInTheFileIsThePlayersName)
{
    SetLine("");
    ZorvProfile::SaveLook([] {
        FZorvLook Look;
        Look.DisplayName = "bev";
        return Look;
    }());
    EXPECT_EQ(ZorvProfile::GetPlayerName(), "Bev");
    EXPECT_EQ(ZorvProfile::LoadLook().DisplayName, "Bev");
}

TEST_F(ZorvProfileTest, TheCommandLineNamesTheWorkerWithOrWithoutADash)
{
    ZorvProfile::SaveLook([] {
        FZorvLook Look;
        Look.DisplayName = "bev";
        return Look;
    }());
    const char* const PreviousUser = std::getenv("USER");
    // setenv may invalidate the pointer that getenv gave, so the text is copied first. Afterwards
    // PreviousUser is just tested for null, which tells an unset USER from a blank one.
    const FString KeptUser = PreviousUser ? PreviousUser : "";
    setenv("USER", "ola", 1);
    struct FCase
    {
        const char* Line;
        const char* Name;
    };
    // A given ZorvName wins over the saved "bev"; given but blank, it falls back to USER, "ola".
    // NetName has no say. Just the first letter is raised, so "ann b" becomes "Ann b".
    const FCase Cases[] = {
        {"-ZorvName=Zed", "Zed"},
        {"ZorvName=zed", "Zed"},
        {"L_Site?listen -zorvname=\"ann b\" -NetName=Hana", "Ann b"},
        {"-ZorvName=", "Ola"},
        {"-NetName=Hana", "Bev"},
        {"", "Bev"},
    };
    for (const FCase& C : Cases)
    {
        SetLine(C.Line);
        EXPECT_EQ(ZorvProfile::GetPlayerName(), C.Name) << C.Line;
    }
    if (PreviousUser)
    {
        setenv("USER", KeptUser.c_str(), 1);
    }
    else
    {
        unsetenv("USER");
    }
}

TEST_F(ZorvProfileTest, ForgettingTheLookLeavesTheDefaultLook)
{
    FZorvLook Look;
    // 3 differs from the default 0, so the last check fails if the saved look survives.
    Look.Hat = 3;
    ZorvProfile::SaveLook(Look);
    ASSERT_TRUE(ZorvProfile::HasSavedLook());
    ZorvProfile::ForgetLook();
    EXPECT_FALSE(HasKey(ZorvProfile::LookSection, "Look"));
    EXPECT_FALSE(ZorvProfile::HasSavedLook());
    EXPECT_EQ(ZorvProfile::LoadLook().Hat, 0);
}

TEST_F(ZorvProfileTest, ThePlayerIdIsMadeOnceAndKeptWithTheProfile)
{
    const FString Id = ZorvProfile::GetPlayerId();
    EXPECT_TRUE(ZorvProfile::IsPlayerId(Id)) << Id;
    EXPECT_EQ(Read(ZorvProfile::PlayerSection, "Id"), Id);
    EXPECT_EQ(ZorvProfile::GetPlayerId(), Id);
    // The next run of the game reads the same id back.
    ZorvProfile::ResetForTests();
    EXPECT_EQ(ZorvProfile::GetPlayerId(), Id);
    // The snapshot of the character-editor test puts the rest back and leaves the id alone.
    ZorvProfile::Load();
    ZorvProfile::Save();
    EXPECT_EQ(Read(ZorvProfile::PlayerSection, "Id"), Id);
}

TEST_F(ZorvProfileTest, AKeptIdOfAnotherFormIsReplaced)
{
    for (const char* Kept : {"Player", "", "3F2C9A10B7E44D21A0C5E6F7182930AB", "3f2c9a10b7e44d21a0c5e6f7182930a"})
    {
        // Drops the id held from the round before; otherwise GetPlayerId could return it without
        // looking at the new key.
        ZorvProfile::ResetForTests();
        Config.SetString(ZorvProfile::PlayerSection, "Id", Kept, GGameUserSettingsIni);
        const FString Id = ZorvProfile::GetPlayerId();
        EXPECT_TRUE(ZorvProfile::IsPlayerId(Id)) << Kept;
        EXPECT_NE(Id, Kept);
        EXPECT_EQ(Read(ZorvProfile::PlayerSection, "Id"), Id) << Kept;
    }
}

TEST_F(ZorvProfileTest, PlayerIdsHaveOneFormAndNeverRepeat)
{
    const struct
    {
        const char* Text;
        bool bId;
    } Cases[] = {
        {"3f2c9a10b7e44d21a0c5e6f7182930ab", true},
        {"3f2c9a10b7e44d21a0c5e6f7182930a", false},
        {"3f2c9a10b7e44d21a0c5e6f7182930abc", false},
        {"3F2C9A10B7E44D21A0C5E6F7182930AB", false},
        {"3f2c9a10b7e44d21a0c5e6f7182930ag", false},
        {"Player", false},
        {"", false},
    };
    // The good id has 32 lower-case hex digits; the failing ones have 31, 33, capitals or a "g" at
    // the end, or are no id at all.
    for (const auto& C : Cases)
    {
        EXPECT_EQ(ZorvProfile::IsPlayerId(C.Text), C.bId) << C.Text;
    }
    TSet<FString> Seen;
    for (int32 Index = 0; Index < 1000; ++Index)
    {
        const FString Id = ZorvProfile::MakePlayerId();
        EXPECT_TRUE(ZorvProfile::IsPlayerId(Id)) << Id;
        EXPECT_TRUE(Seen.insert(Id).second) << Id;
    }
}

TEST_F(ZorvProfileTest, ASelfTestWithoutItsOwnFolderKeepsItsIdInTheRun)
{
    SetLine("-ZorvAutoTest=charedit");
    const FString Id = ZorvProfile::GetPlayerId();
    EXPECT_TRUE(ZorvProfile::IsPlayerId(Id));
    EXPECT_FALSE(HasKey(ZorvProfile::PlayerSection, "Id"));
    // With no key in the ini, the second call can match only because the id is held in memory.
    EXPECT_EQ(ZorvProfile::GetPlayerId(), Id);
}
