/*
 * Feeds made-up log text through the steps that prepare a note's logs: picking an excerpt,
 * replacing private details, and packing with gzip under a size cap. The static functions are
 * tried one by one with fixed input, and GatherLog is then run on a file and its two results
 * unpacked again. The last two tests hang FZorvLogCapture on the global log, write through UE_LOG
 * and read back the two bounded lists it keeps, one for game lines and one for warnings of other
 * categories. The device has to be taken off the log before the local object goes out of scope.
 */
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Notes/ZorvLogCapture.h"
#include "Zorvane/ZorvLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Fixed names, computer and home folder keep the results the same on any machine. The one-letter
// name "h" is there to show that such a word is ignored, since replacing it would ruin ordinary
// text.
FString Scrub(FStringView Text) { return UZorvFieldNotes::ScrubTextWith(Text, {"hana", "h", "Miner_K"}, "DIGBOX-7", "/srv/players/hana"); }

TEST(ZorvFieldNotesScrub, ACraftedLogKeepsNothingPersonal)
{
    struct FCase
    {
        const char* In;
        const char* Out;
    };
    const FCase Cases[] = {
        {R"(Saved to C:\Users\hana smith\AppData\x.sav)", R"(Saved to %USERPROFILE%\AppData\x.sav)"},
        {"d:/USERS/bob/Saved", R"(%USERPROFILE%\Saved)"},
        {"open /home/kai/.local/share/zorvane/Saved/x", "open $HOME/.local/share/zorvane/Saved/x"},
        {"cwd /home/kai", "cwd $HOME"},
        {"cache /srv/players/hana/cache and /srv/players/hanabi", "cache $HOME/cache and /srv/players/hanabi"},
        {"peer 192.168.1.20:7777 and 127.0.0.1", "peer <ip>:7777 and 127.0.0.1"},
        {"10.0.0.256 and 1.2.3.4.5", "10.0.0.256 and 1.2.3.4.5"},
        {"v6 fe80::1ff:fe23:4567:890a%eth0 up", "v6 <ip> up"},
        {"v6 [2001:db8::8a2e:370:7334]:7777 and ::1", "v6 [<ip>]:7777 and ::1"},
        {"at 10:15:30 in UZorvFieldNotes::Tick", "at 10:15:30 in UZorvFieldNotes::Tick"},
        {"nic 00:1A:2b:3c:4D:5e or 00-1a-2b-3c-4d-5e", "nic <mac> or <mac>"},
        {"mail hana.smith+zv@example.co.uk now", "mail <email> now"},
        {"host DIGBOX-7 joined", "host <pc> joined"},
        {"player Hana, not hanabi; h stays; miner_k left", "player <user>, not hanabi; h stays; <user> left"},
        {"id 76561198000000001 ok", "id steam:"},
    };
    for (const FCase& Case : Cases)
    {
        const FString Got = Scrub(Case.In);
        // This expected text is a marker and not the result: the row is compared with what
        // PseudonymiseSteamId returns, and the digits themselves are checked once after the loop.
        if (Str::StartsWith(Case.Out, "id steam:"))
        {
            EXPECT_EQ(Got, "id " + UZorvFieldNotes::PseudonymiseSteamId("76561198000000001") + " ok");
        }
        else
        {
            EXPECT_EQ(Got, Case.Out) << Case.In;
        }
    }
    // The pseudonym: the first 8 hexadecimal digits of SHA-1 of "76561198000000001" (sha1sum).
    EXPECT_EQ(UZorvFieldNotes::PseudonymiseSteamId("76561198000000001"), "steam:ca748b58");
}

// A home folder is the whole of $HOME, whatever its name holds; another player's folder under
// /home keeps its spaces too when a slash follows.
TEST(ZorvFieldNotesScrub, TheHomeFolderGoesWholeWhateverItsNameHolds)
{
    const FString Long = "/home/" + FString(300, 'q') + " " + FString(300, 'r');
    // The names cover quotes and spaces, bytes that are not valid UTF-8, a name of 601 characters
    // and a home given with a slash at its end.
    for (const FString& Home : {FString("/home/hana smith"), FString("/home/o'brien \"the digger\""), FString("/home/h\xFF\xFEna"), Long,
                                FString("/srv/people/lee park/")})
    {
        FString Dir = Home;
        // The log text is built without the closing slash, while the scrub still gets Home as
        // given. Stopping at one character would keep a bare "/" from becoming empty.
        while (Dir.size() > 1 && Dir.back() == '/')
        {
            Dir.pop_back();
        }
        const FString In = "open " + Dir + "/x.sav; cwd " + Dir + "\nend";
        // No private words and no computer name are passed, so the path rules have to do the work
        // alone. The folder stands once before a slash and once at the end of a line.
        EXPECT_EQ(UZorvFieldNotes::ScrubTextWith(In, {}, "", Home), "open $HOME/x.sav; cwd $HOME\nend") << Home.substr(0, 40);
    }
    // "lee park" goes whole because a slash follows it directly. After "kai" the name has to end
    // at the space, or the slash of "/tmp" would pull " for " into the folder.
    EXPECT_EQ(UZorvFieldNotes::ScrubTextWith("saved /home/lee park/x and /home/kai for /tmp", {}, "", "/srv/me"), "saved $HOME/x and $HOME for /tmp");
}

// Whatever the matcher cannot look at is withheld, never sent as written.
TEST(ZorvFieldNotesScrub, AScrubThatFailsWithholdsTheRestOfTheText)
{
    // A limit of 1 makes the matching fail on purpose. The setting outlives the call, so it has to
    // be put back to 0 before the last check, which expects normal scrubbing.
    UZorvFieldNotes::SetScrubMatchLimitForTests(1);
    const FString Got = Scrub("peer 192.168.1.20 mail hana.smith@example.co.uk in /home/kai/x");
    UZorvFieldNotes::SetScrubMatchLimitForTests(0);
    for (const char* Secret : {"192.168.1.20", "hana.smith", "example.co.uk", "kai"})
    {
        EXPECT_EQ(Got.find(Secret), FString::npos) << Secret << " in " << Got;
    }
    // The text must say that something was left out, so an empty result would not pass.
    EXPECT_NE(Got.find("withheld"), FString::npos) << Got;
    EXPECT_EQ(Scrub("peer 192.168.1.20"), "peer <ip>");
}

// The gathered log's two attachments keep to their caps (1,000,000 and 4,000,000 bytes packed)
// by cutting the oldest lines, and what is left is scrubbed.
TEST(ZorvFieldNotesGather, TheExcerptAndTheWholeLogKeepToTheirCaps)
{
    FScopedTempDir Dir;
    const FString Path = Dir.Get() + "/Zorvane.log";
    FString Text;
    uint32 Seed = 99;
    // Random letters carry about 4.7 bits each, so 1200 * 5800 = 6,960,000 of them pack to roughly
    // 4.1 million bytes, just over the larger cap. With noticeably shorter lines nothing would be
    // cut from the whole log.
    for (int32 Line = 0; Line < 1200; ++Line)
    {
        Text += Str::Printf("[2026.12.27-10.%02d.%02d:000][%3d]LogZorvane: ", Line / 300, Line % 300 / 5, Line % 1000);
        for (int32 C = 0; C < 5800; ++C)
        {
            Seed = Seed * 1664525u + 1013904223u;
            Text += char('a' + (Seed >> 24) % 26);
        }
        // The path sits on the newest line, the one that has to survive the cutting, so a single
        // check at the end covers both the cut and the scrub.
        Text += Line == 1199 ? " saved to /home/kai/x.sav\n" : "\n";
    }
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile(Text, Path));
    FZorvLogGather Gather;
    UZorvFieldNotes::GatherLog(Gather, Path);
    ASSERT_TRUE(Gather.bDone);
    EXPECT_EQ(Gather.TotalLines, 1200);
    // Counts the lines picked for the excerpt before packing. Those 600 lines still pack to about
    // twice the cap, so the excerpt loses more of them and starts with a cut marker too.
    EXPECT_EQ(Gather.ExcerptLines, 600);
    ASSERT_FALSE(Gather.Excerpt.empty());
    ASSERT_FALSE(Gather.FullLog.empty());
    EXPECT_LE(Gather.Excerpt.size(), 1'000'000u);
    // The lower bound catches cutting that goes much further than the cap asks for.
    EXPECT_GT(Gather.Excerpt.size(), 900'000u);
    EXPECT_LE(Gather.FullLog.size(), 4'000'000u);
    EXPECT_GT(Gather.FullLinesCut, 0);
    for (const TArray<uint8>* Packed : {&Gather.Excerpt, &Gather.FullLog})
    {
        TArray<uint8> Plain;
        // Unpacking is bounded at 2 to the 26th, about 67 million bytes, well above the 7 million
        // of the log.
        ASSERT_TRUE(FCompression::UncompressBounded(Plain, Packed->data(), int64(Packed->size()), int64(1) << 26, ECompressionFormat::Gzip));
        const FString Unpacked(Plain.begin(), Plain.end());
        EXPECT_TRUE(Str::StartsWith(Unpacked, "[... ")) << Unpacked.substr(0, 60);
        EXPECT_TRUE(Str::EndsWith(Unpacked, "saved to $HOME/x.sav\n"));
    }
}

TEST(ZorvFieldNotesScrub, TheLoginNameAndComputerNameAreAmongThePrivateWords)
{
    // These words come from the machine that runs the test, so the checks are on properties and
    // not on fixed values.
    const TArray<FString> Words = UZorvFieldNotes::GetPrivateWords();
    const char* User = std::getenv("USER");
    for (const FString& Word : Words)
    {
        EXPECT_GE(Word.size(), 2u);
        EXPECT_EQ(UZorvFieldNotes::ScrubText("x " + Word + " y").find(Word), FString::npos) << Word;
    }
    // USER may be unset, and a one-letter login is left out of the words, so the check applies
    // just when there is a name of two or more letters.
    if (User && std::strlen(User) >= 2)
    {
        EXPECT_NE(std::find(Words.begin(), Words.end(), FString(User)), Words.end());
    }
}

TEST(ZorvFieldNotesGzip, ALogTooBigForItsCapStartsWithTheCutMarkerAndFits)
{
    // Lines that do not compress well: every one differs.
    FString Text;
    uint32 Seed = 12345;
    for (int32 Line = 0; Line < 4000; ++Line)
    {
        for (int32 C = 0; C < 60; ++C)
        {
            // Unsigned arithmetic wraps, so the sequence is the same on every platform. The letter
            // is taken from the top byte, as the low bits of such a generator repeat quickly.
            Seed = Seed * 1664525u + 1013904223u;
            Text += char('a' + (Seed >> 24) % 26);
        }
        Text += '\n';
    }
    int32 Cut = 0;
    // The 240,000 random letters pack to roughly 140,000 bytes, so lines have to be cut to get
    // under 100,000.
    const TArray<uint8> Packed = UZorvFieldNotes::GzipCapped(Text, 100'000, Cut);
    ASSERT_FALSE(Packed.empty());
    EXPECT_LE(Packed.size(), 100'000u);
    EXPECT_GT(Cut, 0);
    TArray<uint8> Plain;
    ASSERT_TRUE(FCompression::UncompressBounded(Plain, Packed.data(), int64(Packed.size()), int64(1) << 24, ECompressionFormat::Gzip));
    const FString Unpacked(Plain.begin(), Plain.end());
    EXPECT_TRUE(Str::StartsWith(Unpacked, Str::Printf("[... %d earlier lines cut to fit ...]\n", Cut)));
    // What is left is the end of the text, whole lines from the cut on.
    EXPECT_TRUE(Str::EndsWith(Text, Unpacked.substr(Unpacked.find('\n') + 1)));
    // The marker has a line feed of its own, hence the 1 taken off. Cut lines and remaining lines
    // must add up to 4000.
    EXPECT_EQ(4000 - Cut, int32(std::count(Unpacked.begin(), Unpacked.end(), '\n')) - 1);

    // Starting from -1 shows that the function writes 0 when nothing is cut, and does not just
    // leave the variable alone.
    int32 None = -1;
    EXPECT_EQ(UZorvFieldNotes::GzipCapped("short\n", 1000, None).empty(), false);
    EXPECT_EQ(None, 0);
}

TEST(ZorvFieldNotesExcerpt, TheWindowRunsFromTheNewestStampAndTakesWarningsOursAndTheirContinuations)
{
    // The newest stamp is 10.10.30, so five minutes reach back to 10.05.30: the line of 10.00.00
    // is too old and that of 10.06.00 is in. A line without a stamp shares the fate of the one
    // before it. LogNet is a listed category, yet its VeryVerbose line is dropped, and
    // LogOnlineSession gets in through the prefix LogOnline.
    const TArray<FString> Lines = {
        "Log file open",
        "[2026.12.27-10.00.00:000][  1]LogZorvane: too old",
        "[2026.12.27-10.06.00:000][  2]LogZorvane: kept",
        "  continuation of kept",
        "[2026.12.27-10.07.00:000][  3]LogRender: Verbose: dropped",
        "  continuation of dropped",
        "[2026.12.27-10.08.00:000][  4]LogRender: Warning: a warning",
        "[2026.12.27-10.09.00:000][  5]LogNet: VeryVerbose: chatter",
        "[2026.12.27-10.10.30:000][  6]LogOnlineSession: joined",
    };
    int32 Kept = 0;
    const FString Excerpt = UZorvFieldNotes::MakeLogExcerpt(Lines, 5, 600, Kept);
    EXPECT_EQ(Kept, 4);
    EXPECT_EQ(Excerpt, "ZORVANE log excerpt: warnings and errors, plus LogZorvane, LogNet, LogOnline, LogSteam, LogZorvTerrain; the last 5 minutes or 600 "
                       "lines (4 of 9 lines kept)\n"
                       "[2026.12.27-10.06.00:000][  2]LogZorvane: kept\n"
                       "  continuation of kept\n"
                       "[2026.12.27-10.08.00:000][  4]LogRender: Warning: a warning\n"
                       "[2026.12.27-10.10.30:000][  6]LogOnlineSession: joined\n");
    // The line limit applies on top of the time window: four lines qualify and two are kept.
    UZorvFieldNotes::MakeLogExcerpt(Lines, 5, 2, Kept);
    EXPECT_EQ(Kept, 2);

    FString Category, Rest;
    UZorvFieldNotes::SplitLogLine("[2026.12.27-10.06.00:000][  2]LogZorvane: Warning: x", Category, Rest);
    EXPECT_EQ(Category, "LogZorvane");
    EXPECT_EQ(Rest, "Warning: x");
    // A category is a single word before the colon. "two words" is none, so the category is
    // emptied and everything after the brackets stays in the rest.
    UZorvFieldNotes::SplitLogLine("[a][b]two words: rest", Category, Rest);
    EXPECT_EQ(Category, "");
    EXPECT_EQ(Rest, "two words: rest");
}

TEST(ZorvLogCapture, KeepsGameLinesAndOtherWarningsTrimmedAsTheyGrow)
{
    EXPECT_EQ(FZorvLogCapture::FormLine("10:00:00", "LogNet", ELogVerbosity::Warning, "lost"), "10:00:00 LogNet WARN: lost");
    EXPECT_EQ(FZorvLogCapture::FormLine("10:00:00", "LogZorvane", ELogVerbosity::Log, "hi"), "10:00:00 LogZorvane: hi");
    // Untrimmed, this line would have 21 bytes of prefix and 500 of text, 521 in all; it comes out
    // at 403.
    EXPECT_EQ(FZorvLogCapture::FormLine("10:00:00", "LogZorvane", ELogVerbosity::Log, FString(500, 'x')).size(), 403u);

    FZorvLogCapture Capture;
    FLog::AddOutputDevice(&Capture);
    // Belongs in neither list. Kept by mistake, it would leave one line too many in the list it
    // went to, and the exact counts below would fail.
    UE_LOG(LogCore, Log, "an info line of another category");
    // The 81st line makes the list drop its oldest and keep 40, so "game 42" to "game 81" remain.
    // The other list does the same at its 41st line and keeps 20.
    for (int32 I = 1; I <= 81; ++I)
    {
        UE_LOG(LogZorvane, Log, "game %d", I);
    }
    for (int32 I = 1; I <= 41; ++I)
    {
        UE_LOG(LogCore, Warning, "other %d", I);
    }
    FLog::RemoveOutputDevice(&Capture);
    const TArray<FString> Game = Capture.GetLines(true, 100);
    const TArray<FString> Other = Capture.GetLines(false, 100);
    ASSERT_EQ(Game.size(), 40u);
    ASSERT_EQ(Other.size(), 20u);
    EXPECT_TRUE(Str::EndsWith(Game.front(), "LogZorvane: game 42"));
    EXPECT_TRUE(Str::EndsWith(Other.back(), "LogCore WARN: other 41"));
    // The second argument is an upper bound on the lines returned; the 100 above was simply more
    // than the list held.
    EXPECT_EQ(Capture.GetLines(true, 3).size(), 3u);
}

TEST(ZorvLogCapture, ManyThreadsLoggingAtOnceLoseNoLineAndBreakNone)
{
    FZorvLogCapture Capture;
    FLog::AddOutputDevice(&Capture);
    TArray<std::thread> Threads;
    for (int32 T = 0; T < 8; ++T)
    {
        // The thread number is captured by value, because the loop variable changes while the
        // threads run.
        Threads.emplace_back([T] {
            for (int32 I = 0; I < 500; ++I)
            {
                UE_LOG(LogZorvane, Log, "thread %d line %d", T, I);
            }
        });
    }
    // The game thread reads while they write.
    for (int32 I = 0; I < 200; ++I)
    {
        // A reader may come at any moment between two writes, but trimming has to be part of the
        // write, so it must never see the 81st line.
        EXPECT_LE(Capture.GetLines(true, 100).size(), 80u);
    }
    for (std::thread& Thread : Threads)
    {
        // The writers have to finish before the device is removed and the lines are counted, or
        // the total would depend on timing.
        Thread.join();
    }
    FLog::RemoveOutputDevice(&Capture);
    const TArray<FString> Lines = Capture.GetLines(true, 100);
    // The list drops to 40 at the 81st line and after every 41 more: 4000 = 81 + 95 * 41 + 24,
    // so 64 lines remain, each whole and none twice.
    EXPECT_EQ(Lines.size(), 64u);
    TSet<FString> Distinct;
    for (const FString& Line : Lines)
    {
        const size_t At = Line.find("LogZorvane: thread ");
        ASSERT_NE(At, FString::npos) << Line;
        int32 T = -1, I = -1;
        EXPECT_EQ(std::sscanf(Line.c_str() + At, "LogZorvane: thread %d line %d", &T, &I), 2) << Line;
        // The clock time in front is left off, so a line stored twice at different times would
        // still count as a duplicate.
        Distinct.insert(Line.substr(At));
    }
    EXPECT_EQ(Distinct.size(), Lines.size());
}
} // namespace
