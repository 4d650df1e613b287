/*
 * Writes crash folders to disk, lets the notes object find them, answers the crash form by
 * skipping or sending, and checks the result. The evidence is in three places: the ZorvHandled.txt
 * marker in each folder, the requests heard by a stub service, and the list of crashes still on
 * offer. Sending is asynchronous, so those tests pump until the stub has been answered before they
 * read anything. The last test stands apart and exercises the gzip reader with damaged input.
 */
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/Base64.h"
#include "Engine/Core/Compression.h"
#include "Zorvane/Notes/ZorvNotesTestSupport.h"

#include <filesystem>

namespace
{
class ZorvFieldNotesCrashTest : public FZorvFieldNotesTest
{
protected:
    /// A crash folder as the engine leaves it; Mode is the context's EngineMode.
    static FString MakeCrash(const FString& Name, const FString& Mode = "Game", bool bContext = true, bool bMarker = false)
    {
        const FString Folder = FPaths::Combine(UZorvFieldNotes::CrashesDir(), Name);
        FFileManager::Get().MakeDirectory(Folder);
        if (bContext)
        {
            // The home path plants a user name in the context, so the sending test can check that
            // it is gone from the XML that goes out.
            FFileManager::Get().SaveStringToFile("<Ctx><EngineMode>" + Mode + "</EngineMode><ErrorMessage>boom at /home/kimtester/x</ErrorMessage></Ctx>",
                                                 FPaths::Combine(Folder, "CrashContext.runtime-xml"));
        }
        // Two complete lines, which the sending test expects back as log_lines 2.
        FFileManager::Get().SaveStringToFile("line one\nline two\n", FPaths::Combine(Folder, "Zorvane.log"));
        if (bMarker)
        {
            UZorvFieldNotes::WriteHandledMarker(Folder, false);
        }
        return Folder;
    }
    // GoogleTest builds a new fixture for each test, so scripted answers and recorded requests do
    // not carry over from one to the next.
    FZorvNotesStub Stub;
};

TEST_F(ZorvFieldNotesCrashTest, OnlyFreshUnansweredGameCrashesWithAContextAreOffered)
{
    const FString First = MakeCrash("A_first");
    const FString Second = MakeCrash("b_second");
    MakeCrash("c_answered", "Game", true, true);
    MakeCrash("d_no_context", "Game", false);
    MakeCrash("e_editor", "editor");
    const FString Old = MakeCrash("f_old");
    const auto Stamp = std::filesystem::last_write_time(FPaths::Combine(Old, "CrashContext.runtime-xml"));
    // Moves the context file's own time back 31 days, which is what makes this crash too old to
    // offer; the folder and the log keep their fresh times.
    std::filesystem::last_write_time(FPaths::Combine(Old, "CrashContext.runtime-xml"), Stamp - std::chrono::hours(24 * 31));
    Notes->FindUnansweredCrashes();
    EXPECT_EQ(Notes->UnansweredCrashes, (TArray<FString>{First, Second}));

    // DON'T SEND marks both "not sent", and they are not offered again.
    Notes->ModalForm = 2;
    Notes->ModalSkip();
    EXPECT_EQ(Notes->ModalForm, 0);
    EXPECT_TRUE(Str::StartsWith(ReadText(FPaths::Combine(First, "ZorvHandled.txt")), "not sent 20"));
    Notes->FindUnansweredCrashes();
    EXPECT_TRUE(Notes->UnansweredCrashes.empty());
}

TEST_F(ZorvFieldNotesCrashTest, SendPostsEachReportToTheCrashAddressAndMarksAFolderOnlyOnceItIsAccepted)
{
    const FString First = MakeCrash("A_first");
    const FString Second = MakeCrash("b_second");
    Notes->TestUrl = Stub.Url();
    // Answers are given in order of arrival: the first report is accepted with 201, the second
    // refused with 500.
    Stub.Script({{201, "ok"}, {500, "busy"}});
    Notes->FindUnansweredCrashes();
    Notes->ModalForm = 2;
    // The outer spaces are there to be trimmed; the body must carry the text without them.
    Notes->ModalText = "  digging under the cage  ";
    ASSERT_TRUE(Notes->ModalOk());
    EXPECT_TRUE(Notes->UnansweredCrashes.empty());
    // Two recorded requests are not enough to stop waiting: the stub may have heard the second
    // while its answer is still on the way. Waiting for InFlightRequest to clear as well means
    // both answers have been dealt with before the markers are read.
    ASSERT_TRUE(PumpUntil([&] { return Stub.Requests().size() == 2 && !Notes->InFlightRequest; }));
    const TArray<FZorvNotesStub::FRequest> Sent = Stub.Requests();
    EXPECT_EQ(Sent[0].Path, "/crash");
    const FZorvJson Body = FZorvJson::parse(Sent[0].Body);
    EXPECT_EQ(Body["text"], "digging under the cage");
    EXPECT_FALSE(Body.contains("local"));
    EXPECT_EQ(Body["context"]["minidump_sent"], false);
    EXPECT_EQ(Body["context"]["log_lines"], 2);
    EXPECT_EQ(Body["crash_context_xml"].get<FString>().find("kimtester"), FString::npos);
    EXPECT_FALSE(Body["log_gz_b64"].get<FString>().empty());

    // Exactly one folder has its marker: the one whose report the service accepted.
    const bool bFirstSent = FFileManager::Get().FileExists(FPaths::Combine(First, "ZorvHandled.txt"));
    const bool bSecondSent = FFileManager::Get().FileExists(FPaths::Combine(Second, "ZorvHandled.txt"));
    // On two bools this is an exclusive or: one marker passes, while none or both fail. Which
    // folder was posted first is deliberately not assumed.
    EXPECT_NE(bFirstSent, bSecondSent);
    const FString Accepted = bFirstSent ? First : Second;
    EXPECT_TRUE(Str::StartsWith(ReadText(FPaths::Combine(Accepted, "ZorvHandled.txt")), "sent 20"));
    // The refused one still waits in the pending folder, so it is not offered twice.
    Notes->FindUnansweredCrashes();
    EXPECT_TRUE(Notes->UnansweredCrashes.empty());
}

// The crash's log goes out scrubbed as a note's does.
TEST_F(ZorvFieldNotesCrashTest, TheCrashLogGoesOutScrubbed)
{
    const FString Folder = MakeCrash("A_first");
    // Replaces the log MakeCrash wrote, and must do so before ModalOk sends it. Each line holds
    // one kind of private detail: a home path, an address and an e-mail.
    FFileManager::Get().SaveStringToFile("open /home/kimtester/.local/x\npeer 192.168.7.9:7777\nmail kim.tester@example.org\n",
                                         FPaths::Combine(Folder, "Zorvane.log"));
    Notes->TestUrl = Stub.Url();
    Notes->FindUnansweredCrashes();
    Notes->ModalForm = 2;
    Notes->ModalText = "crashed";
    ASSERT_TRUE(Notes->ModalOk());
    ASSERT_TRUE(PumpUntil([&] { return Stub.Requests().size() == 1 && !Notes->InFlightRequest; }));
    const FZorvJson Body = FZorvJson::parse(Stub.Requests()[0].Body);
    TArray<uint8> Packed;
    // Undone in the reverse order of packing: base64 first, then gzip.
    ASSERT_TRUE(FBase64::Decode(Body["log_gz_b64"].get<FString>(), Packed));
    FString Log;
    ASSERT_TRUE(UZorvFieldNotes::GunzipText(Packed, Log));
    // Only the private part of each line is replaced; the rest of the path and the port 7777 stay
    // readable.
    EXPECT_EQ(Log, "open $HOME/.local/x\npeer <ip>:7777\nmail <email>\n");
}

TEST(ZorvFieldNotesGunzip, ReadsAGzipBackAndRefusesNonGzipAndOversizedClaims)
{
    const FString Text = "hello \xC3\xA9 log\n";
    TArray<uint8> Gz = UZorvFieldNotes::GzipText(TArray<uint8>(Text.begin(), Text.end()));
    FString Out;
    ASSERT_TRUE(UZorvFieldNotes::GunzipText(Gz, Out));
    EXPECT_EQ(Out, Text);
    TArray<uint8> Lying = Gz;
    // A gzip stream ends with its unpacked size as four bytes, lowest first. This is the highest
    // one, so 0x7F alone claims 0x7F000000, or 2,130,706,432 bytes.
    Lying[Lying.size() - 1] = 0x7F; // claims about 2 GB
    EXPECT_FALSE(UZorvFieldNotes::GunzipText(Lying, Out));
    TArray<uint8> Short = Gz;
    // The lowest size byte: the text is 13 bytes long, as its accented letter takes two, and
    // flipping bit 0 turns the claim into 12.
    Short[Short.size() - 4] ^= 1; // claims one byte more or less than it holds
    EXPECT_FALSE(UZorvFieldNotes::GunzipText(Short, Out));
    // Twenty zero bytes are long enough for a gzip header and trailer but lack the 1F 8B signature
    // at the start.
    EXPECT_FALSE(UZorvFieldNotes::GunzipText(TArray<uint8>(20, 0), Out));
    // A bomb: 100 MB of zeros claims a size the cap refuses even when the trailer is doctored.
    const TArray<uint8> Zeros(size_t(UZorvFieldNotes::GunzipMaxBytes) + 16, 0);
    TArray<uint8> Bomb = UZorvFieldNotes::GzipText(Zeros);
    // The trailer now claims 10 bytes, well under the cap, while the data still unpacks to
    // GunzipMaxBytes + 16. A check of the claimed size against the cap would let this through, so
    // the refusal has to come from what the data really unpacks to.
    Bomb[Bomb.size() - 4] = 10;
    Bomb[Bomb.size() - 3] = Bomb[Bomb.size() - 2] = Bomb[Bomb.size() - 1] = 0;
    EXPECT_FALSE(UZorvFieldNotes::GunzipText(Bomb, Out));
}
} // namespace
