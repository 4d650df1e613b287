/*
 * Checks the tester record: how it is created, read, repaired and saved as a JSON file, and when
 * the player is due to be asked for a name. The record stays in memory between calls to Get, so
 * the tests reset it whenever the file should be read afresh. The last test plays a second copy of
 * the game by saving another record to the same file.
 */
#include "Zorvane/Notes/ZorvTester.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ZorvTesterTest : public FZorvSaveFolderTest
{
protected:
    void SetUp() override
    {
        FZorvSaveFolderTest::SetUp();
        // Drops a record that an earlier test may have loaded, so that the next Get reads this
        // test's folder.
        FZorvTester::ResetForTests();
    }
    void TearDown() override
    {
        FZorvTester::ResetForTests();
        FZorvSaveFolderTest::TearDown();
    }
};

TEST_F(ZorvTesterTest, TheFirstLaunchWritesANewLowerCaseIdAndNoName)
{
    const FZorvTester& Tester = FZorvTester::Get();
    EXPECT_TRUE(Tester.bLoaded);
    // 36 characters are 32 hex digits and four hyphens.
    ASSERT_EQ(Tester.Id.size(), 36u);
    EXPECT_EQ(Tester.Id, Str::ToLower(Tester.Id));
    EXPECT_TRUE(FZorvTester::IsGuid(Tester.Id));
    EXPECT_FALSE(FZorvTester::HasName());
    EXPECT_EQ(FZorvTester::GetFilePath(), FPaths::Combine(FPaths::ProjectSavedDir(), "Playtester.json"));
    // The exact text is compared: CRLF line ends, tab indents and no line end after the closing
    // brace.
    EXPECT_EQ(ReadText(FZorvTester::GetFilePath()),
              "{\r\n\t\"id\": \"" + Tester.Id + "\",\r\n\t\"name\": \"\",\r\n\t\"asked_launch\": false,\r\n\t\"asked_f8\": false\r\n}");
}

TEST_F(ZorvTesterTest, AnIdInBracesIsKeptAndABadOneIsReplacedKeepingTheRest)
{
    struct FCase
    {
        const char* Id;
        bool bKept;
    };
    // Braces, upper case and missing hyphens are all accepted, and the id is kept as written.
    for (const FCase& Case : {FCase{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true}, FCase{"x", false}, FCase{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", true}})
    {
        // "asked_f8" is a number here, not a boolean, and is read as false without spoiling the
        // other fields.
        const FString File = Str::Printf("{\"id\": \"%s\", \"name\": \"  Hana  \", \"asked_launch\": true, \"asked_f8\": 3}", Case.Id);
        ASSERT_TRUE(FFileManager::Get().SaveStringToFile(File, FZorvTester::GetFilePath()));
        FZorvTester::ResetForTests();
        const FZorvTester& Tester = FZorvTester::Get();
        EXPECT_EQ(Tester.Id == Case.Id, Case.bKept) << Case.Id;
        EXPECT_TRUE(FZorvTester::IsGuid(Tester.Id));
        // Kept as it stands: the file is not rewritten; a new id is saved at once.
        EXPECT_EQ(ReadText(FZorvTester::GetFilePath()) == File, Case.bKept) << Case.Id;
        EXPECT_EQ(Tester.Name, "  Hana  ");
        EXPECT_TRUE(Tester.bAskedLaunch);
        EXPECT_FALSE(Tester.bAskedF8);
        // The name keeps its spaces in memory and is trimmed only for this JSON.
        EXPECT_EQ(Tester.ToJson().dump(), "{\"id\":\"" + Tester.Id + "\",\"name\":\"Hana\"}");
    }
    FZorvTester::Get().Name = "   ";
    EXPECT_FALSE(FZorvTester::HasName());
}
} // namespace

TEST_F(ZorvTesterTest, AnAnswerGivenInAnotherCopyOfTheGameOnThisMachineCountsHere)
{
    // Two windows of the game on one machine (a host and the client joined to it) share the
    // file; each read it at its start. What the other one answered since must not be asked
    // again here, and what it left unanswered takes nothing from this record.
    struct FCase
    {
        const char* Label;
        bool bOursAskedLaunch;
        const char* TheirName;
        bool bTheirAskedLaunch;
        bool bTheirAskedF8;
        bool bLaunchDue;
        bool bFirstNoteDue;
        const char* Name;
    };
    const FCase Cases[] = {
        {"the other copy skipped at its launch", false, "", true, false, false, true, ""},
        {"the other copy signed in", false, " Hana ", true, true, false, false, " Hana "},
        {"the other copy was not asked yet", false, "", false, false, true, true, ""},
        {"this copy skipped, the other wrote its stale record", true, "", false, false, false, true, ""},
    };
    for (const FCase& Case : Cases)
    {
        // Without the file and the cached record, the next Get starts each row with a new id and
        // no answers.
        FFileManager::Get().Delete(FZorvTester::GetFilePath());
        FZorvTester::ResetForTests();
        FZorvTester& Ours = FZorvTester::Get();
        Ours.bAskedLaunch = Case.bOursAskedLaunch;
        const FString OurId = Ours.Id;
        // A separate object, not the shared record; its Save writes to the same file, as another
        // process would.
        FZorvTester Theirs;
        Theirs.Id = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
        Theirs.Name = Case.TheirName;
        Theirs.bAskedLaunch = Case.bTheirAskedLaunch;
        Theirs.bAskedF8 = Case.bTheirAskedF8;
        ASSERT_TRUE(Theirs.Save());
        // The question rereads the file and merges it into our record. In the last row ours says
        // asked and the file says not asked, and the answer stays "not due".
        EXPECT_EQ(FZorvTester::IsSignInDue(false), Case.bLaunchDue) << Case.Label;
        EXPECT_EQ(FZorvTester::IsSignInDue(true), Case.bFirstNoteDue) << Case.Label;
        EXPECT_EQ(Ours.Name, Case.Name) << Case.Label;
        // Answers are taken over from the file, but the id in it is not.
        EXPECT_EQ(Ours.Id, OurId) << Case.Label;
        // In the first row ours began as not asked, so the flag can only have come from the file.
        EXPECT_TRUE(Ours.bAskedLaunch || Case.bLaunchDue) << Case.Label;
    }
}
