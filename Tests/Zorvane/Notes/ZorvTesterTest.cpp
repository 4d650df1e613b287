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
    ASSERT_EQ(Tester.Id.size(), 36u);
    EXPECT_EQ(Tester.Id, Str::ToLower(Tester.Id));
    EXPECT_TRUE(FZorvTester::IsGuid(Tester.Id));
    EXPECT_FALSE(FZorvTester::HasName());
    EXPECT_EQ(FZorvTester::GetFilePath(), FPaths::Combine(FPaths::ProjectSavedDir(), "Playtester.json"));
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
    for (const FCase& Case : {FCase{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true}, FCase{"x", false}, FCase{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", true}})
    {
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
        EXPECT_EQ(Tester.ToJson().dump(), "{\"id\":\"" + Tester.Id + "\",\"name\":\"Hana\"}");
    }
    FZorvTester::Get().Name = "   ";
    EXPECT_FALSE(FZorvTester::HasName());
}
} // namespace
