/*
 * Exercises FFileManager on the real file system, in a new temporary folder for each test that
 * touches files. A write goes to a temporary file that is then renamed over the target, and the
 * tests rest on what follows from that: no temporary remains, a second link keeps the old content,
 * and leftovers can be told by the process id in their names. Folder listings are compared whole,
 * so a stray file makes them fail.
 */
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
// Keeps messages from calls that are meant to fail off the console for the length of a test.
struct FQuietLog
{
    FQuietLog() { FLog::SetConsoleEnabled(false); }
    ~FQuietLog() { FLog::SetConsoleEnabled(true); }
};
} // namespace

TEST(FileManager, AtomicWriteReadAndNoTemporaryLeft)
{
    FScopedTempDir Temp;
    ASSERT_FALSE(Temp.Get().empty());
    FFileManager& Files = FFileManager::Get();
    // The folders deep/er do not exist yet, so the first save has to make them.
    const FString Path = FPaths::Combine(Temp.Get(), "deep/er/site.sav");

    ASSERT_TRUE(Files.SaveStringToFile("first", Path));
    ASSERT_TRUE(Files.SaveStringToFile("second, longer", Path));
    FString Text;
    ASSERT_TRUE(Files.LoadFileToString(Text, Path));
    EXPECT_EQ(Text, "second, longer");
    EXPECT_EQ(Files.FileSize(Path), 14);
    // Only the target remains: the temporary files were renamed away.
    EXPECT_EQ(Files.FindFiles(FPaths::GetPath(Path), "*"), TArray<FString>{"site.sav"});

    const TArray<uint8> Bytes = {0, 1, 2, 255};
    ASSERT_TRUE(Files.SaveArrayToFile(Bytes, Path));
    TArray<uint8> Read;
    ASSERT_TRUE(Files.LoadFileToArray(Read, Path));
    EXPECT_EQ(Read, Bytes);
    // The file holds 4 bytes, one more than the limit of 3. A refused read leaves the array as it
    // was.
    EXPECT_FALSE(Files.LoadFileToArray(Read, Path, 3)); // too large for the limit
    EXPECT_EQ(Read, Bytes);
}

TEST(FileManager, MoveCopyDeleteFind)
{
    FQuietLog Quiet;
    FScopedTempDir Temp;
    FFileManager& Files = FFileManager::Get();
    const FString A = Temp.Get() + "/Zorvane_A.sav";
    const FString B = Temp.Get() + "/Zorvane_B.sav";
    const FString Bak = Temp.Get() + "/Zorvane_A.sav.bak";
    ASSERT_TRUE(Files.SaveStringToFile("a", A));
    ASSERT_TRUE(Files.SaveStringToFile("b", B));

    // Move and Copy take the target first and the source second; the last argument says whether an
    // existing target may be replaced.
    EXPECT_FALSE(Files.Move(B, A, false)); // B exists
    EXPECT_TRUE(Files.FileExists(A));
    ASSERT_TRUE(Files.Copy(Bak, A));
    // B held b until now. Afterwards it holds a, and the name A is gone.
    ASSERT_TRUE(Files.Move(B, A, true));
    EXPECT_FALSE(Files.FileExists(A));
    FString Text;
    ASSERT_TRUE(Files.LoadFileToString(Text, B));
    EXPECT_EQ(Text, "a");
    EXPECT_FALSE(Files.Copy(B, Bak, false));
    EXPECT_FALSE(Files.Move(B, Temp.Get() + "/missing"));
    EXPECT_FALSE(Files.LoadFileToString(Text, Temp.Get() + "/missing"));

    ASSERT_TRUE(Files.MakeDirectory(Temp.Get() + "/Crash_1"));
    ASSERT_TRUE(Files.SaveStringToFile("x", Temp.Get() + "/Zorvane_C.png"));
    // The pattern has to fit the whole name, so Zorvane_A.sav.bak is left out here but matches the
    // next pattern, where ? takes the A and the last * takes sav.bak. Names come back sorted and
    // without their folder.
    EXPECT_EQ(Files.FindFiles(Temp.Get(), "Zorvane_*.sav"), TArray<FString>{"Zorvane_B.sav"});
    EXPECT_EQ(Files.FindFiles(Temp.Get(), "Zorvane_?.*"),
              (TArray<FString>{"Zorvane_A.sav.bak", "Zorvane_B.sav", "Zorvane_C.png"}));
    EXPECT_EQ(Files.FindDirectories(Temp.Get(), "Crash_*"), TArray<FString>{"Crash_1"});
    EXPECT_TRUE(Files.FindFiles(Temp.Get() + "/nowhere").empty());

    EXPECT_TRUE(Files.Delete(B));
    // The result says that the file is gone, not that this call removed it.
    EXPECT_TRUE(Files.Delete(B)); // already gone
    EXPECT_FALSE(Files.FileExists(B));
    EXPECT_TRUE(Files.DeleteDirectory(Temp.Get() + "/Crash_1"));
    EXPECT_FALSE(Files.DirectoryExists(Temp.Get() + "/Crash_1"));
}

TEST(FileManager, LinkGivesTheFileASecondNameThatOutlivesTheFirstBeingReplaced)
{
    FQuietLog Quiet;
    FScopedTempDir Temp;
    FFileManager& Files = FFileManager::Get();
    const FString Sav = Temp.Get() + "/Zorvane_A.sav";
    const FString Bak = Sav + ".bak";
    ASSERT_TRUE(Files.SaveStringToFile("old", Sav));
    ASSERT_TRUE(Files.SaveStringToFile("older", Bak));
    EXPECT_FALSE(Files.Link(Bak, Sav, false)); // the .bak exists
    // Replaces the older backup with a second name for the file as it is now. The next save puts a
    // new file under Sav by renaming, so Bak keeps old; a write in place would have changed the
    // content under both names.
    ASSERT_TRUE(Files.Link(Bak, Sav));
    ASSERT_TRUE(Files.SaveStringToFile("new", Sav)); // replaced by a rename, as every write is
    FString Text;
    ASSERT_TRUE(Files.LoadFileToString(Text, Bak));
    EXPECT_EQ(Text, "old");
    ASSERT_TRUE(Files.LoadFileToString(Text, Sav));
    EXPECT_EQ(Text, "new");
    EXPECT_FALSE(Files.Link(Bak, Temp.Get() + "/missing"));
    EXPECT_EQ(Files.FindFiles(Temp.Get(), "*"), (TArray<FString>{"Zorvane_A.sav", "Zorvane_A.sav.bak"})) << "no temporary is left";
}

TEST(FileManager, StaleTemporariesAreThoseOfDeadProcessesAndOfThisOne)
{
    FScopedTempDir Temp;
    FFileManager& Files = FFileManager::Get();
    const FString Path = Temp.Get() + "/site.json";
    // 2147483600 is past the kernel's process id limit, so no such process runs.
    const TArray<FString> Names = {
        ".site.json.2147483600.3.tmp",
        Str::Printf(".site.json.%d.1.tmp", int32(::getpid())),
        Str::Printf(".site.json.%d.0.tmp", int32(::getppid())),
        ".site.json.x.0.tmp",
        ".other.json.2147483600.0.tmp",
    };
    for (const FString& Name : Names)
    {
        ASSERT_TRUE(Files.SaveStringToFile("part", FPaths::Combine(Temp.Get(), Name)));
    }
    TArray<FString> Removed = Files.RemoveStaleTemporaries(Path);
    // The order of removal is not what is tested, so both lists are sorted before they are
    // compared.
    std::sort(Removed.begin(), Removed.end());
    TArray<FString> Expected = {Names[0], Names[1]};
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Removed, Expected);
    // Left: another file's, one without a process id, and one of a running process.
    EXPECT_EQ(Files.FindFiles(Temp.Get(), "*"), (TArray<FString>{Names[4], Names[2], Names[3]}));
}

TEST(FileManager, TimeStamps)
{
    FScopedTempDir Temp;
    FFileManager& Files = FFileManager::Get();
    const FString Path = Temp.Get() + "/stamp.txt";
    // A missing file gives the smallest time, so it compares as older than a file with a real
    // stamp.
    EXPECT_EQ(Files.GetTimeStamp(Path), FDateTime::MinValue());
    ASSERT_TRUE(Files.SaveStringToFile("x", Path));
    // The 250 ms check that the stamp keeps fractions of a second.
    const FDateTime When(2025, 6, 1, 12, 0, 0, 250);
    ASSERT_TRUE(Files.SetTimeStamp(Path, When));
    EXPECT_EQ(Files.GetTimeStamp(Path), When);
}

TEST(FileManager, Wildcards)
{
    struct FCase { const char* Name; const char* Pattern; bool bMatch; };
    // A ? takes exactly one character, so a? fails on abc and ? on empty text, while * may take
    // none. Nothing may be left over, so *.sav does not match a.sav.bak.
    const FCase Cases[] = {
        {"abc", "*", true}, {"abc", "a*c", true}, {"abc", "a?c", true}, {"abc", "a?", false},
        {"", "*", true}, {"", "?", false}, {"a.sav.bak", "*.sav", false}, {"aXbXc", "*X*c", true},
        {"ABC", "abc", false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FFileManager::MatchesWildcard(Case.Name, Case.Pattern), Case.bMatch) << Case.Name << " " << Case.Pattern;
    }
    // The third argument makes the match ignore case, which the last row of the table shows to be
    // off by default.
    EXPECT_TRUE(FFileManager::MatchesWildcard("ABC", "a*", true));
}
