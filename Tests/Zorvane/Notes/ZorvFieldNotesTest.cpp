/*
 * Sends field notes to a local stub server and checks the requests, the files left on disk, the
 * queue, the counters and the retry time. The queue tests script the stub's replies, write items
 * to the pending folder, and call RescanPending to start a send. They then pump the game thread,
 * because a request's completion runs there. A stored item ends in the notes folder, a refused one
 * in the rejected folder, and a failed one stays pending. Other tests check address building,
 * which addresses may be contacted, and the purges that bound the folders.
 */
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/Base64.h"
#include "Zorvane/Notes/ZorvHttpRequest.h"
#include "Zorvane/Notes/ZorvNotesTestSupport.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"

#include <unistd.h>

namespace
{
// The chosen address has its last path segment replaced by the name: ".../api/notes" with "crash"
// gives ".../api/crash". The API base instead gets "/api/" plus the name once its trailing slashes
// are dropped. An address with no path just gets the name appended, and with nothing set the
// result is a bare "/notes" with no host.
TEST(ZorvFieldNotesEndpoints, TheTestAddressGoesFirstThenTheApiBaseThenTheOverrideThenTheConfiguredOne)
{
    struct FCase
    {
        const char* Test;
        const char* Api;
        const char* Override;
        const char* Upload;
        const char* Name;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"http://127.0.0.1:5000/api/notes", "https://api.example", "https://o.example/notes", "https://u.example/notes", "crash", "http://127.0.0.1:5000/api/crash"},
        {"", "https://api.example//", "https://o.example/notes", "", "heartbeat", "https://api.example/api/heartbeat"},
        {"", "", "https://o.example/upload", "https://u.example/notes", "heartbeat", "https://o.example/heartbeat"},
        {"", "", "", "https://u.example/api/NOTES", "crash", "https://u.example/api/crash"},
        {"", "", "", "https://u.example", "notes", "https://u.example/notes"},
        {"", "", "", "", "notes", "/notes"},
    };
    UZorvFieldNotes* Notes = NewObject<UZorvFieldNotes>();
    for (const FCase& Case : Cases)
    {
        // One object serves every row, so all four addresses are set each time; an address left
        // from the row before would win over a later one in the order.
        Notes->TestUrl = Case.Test;
        Notes->ApiBase = Case.Api;
        Notes->NotesUrlOverride = Case.Override;
        Notes->UploadUrl = Case.Upload;
        EXPECT_EQ(Notes->GetEndpointUrl(Case.Name), Case.Expected) << Case.Test << Case.Api << Case.Override << Case.Upload;
    }
    Notes->MarkAsGarbage();
}

// Adds a stub service and a key to the base fixture. The stub is a member, so it outlives TearDown
// and still listens while the game instance shuts down.
class ZorvFieldNotesQueueTest : public FZorvFieldNotesTest
{
protected:
    void SetUp() override
    {
        // The base SetUp creates Notes, so it has to run before the lines that set its fields.
        FZorvFieldNotesTest::SetUp();
        // The test address comes first in the order of addresses, so no configured service can be
        // picked in its place.
        Notes->TestUrl = Stub.Url();
        Notes->UploadKey = "k-123-secret";
    }
    FZorvNotesStub Stub;
};

TEST_F(ZorvFieldNotesQueueTest, PendingItemsGoOneAtATimeInNameOrderAndEndInTheNotesFolder)
{
    // Only the first reply is scripted. The other two requests get the stub's default 201, so both
    // codes are shown to count as stored.
    Stub.Script({{200, "stored"}});
    // Item b is written before a, so the order checked below cannot come from the order of
    // writing.
    WritePending("20261227T100000Z_b", NoteLocal("x.jpg"), "JPEGB");
    WritePending("20261227T090000Z_a", NoteLocal());
    WritePending("20261227T110000Z_c", NoteLocal());
    Notes->RescanPending();
    EXPECT_NE(Notes->InFlightRequest, nullptr);
    // Three items were found: a is already out, which leaves b and c waiting.
    EXPECT_EQ(Notes->SendQueue.size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount == 3; }));

    const TArray<FZorvNotesStub::FRequest> Sent = Stub.Requests();
    ASSERT_EQ(Sent.size(), 3u);
    // The stub counts the connection it serves plus one if another is waiting, so a second upload
    // running alongside would give 2 here.
    EXPECT_EQ(Stub.MostAtOnce(), 1);
    const char* Order[] = {"20261227T090000Z_a", "20261227T100000Z_b", "20261227T110000Z_c"};
    for (size_t I = 0; I < 3; ++I)
    {
        const FZorvJson Body = FZorvJson::parse(Sent[I].Body);
        EXPECT_EQ(Body["id"], Order[I]);
        // The "local" block is bookkeeping for this machine and is taken out of the body before
        // sending.
        EXPECT_FALSE(Body.contains("local"));
        EXPECT_EQ(Sent[I].Method, "POST");
        EXPECT_EQ(Sent[I].Path, "/notes");
        EXPECT_EQ(Sent[I].Header("X-Zorv-Key"), "k-123-secret");
        EXPECT_EQ(Sent[I].Header("Content-Type"), "application/json; charset=utf-8");
        // Item a took the scripted 200; the later two took the default 201.
        EXPECT_EQ(Notes->LastReplyCodes[Order[I]], I == 0 ? 200 : 201);
        EXPECT_TRUE(Exists(UZorvFieldNotes::GetNotesDir(), FString(Order[I]) + ".json"));
        EXPECT_FALSE(Exists(UZorvFieldNotes::GetPendingDir(), FString(Order[I]) + ".json"));
    }
    // The photo travels as base64 of the item's own ".jpg", not of whatever name the item gives.
    EXPECT_EQ(FZorvJson::parse(Sent[1].Body)["screenshot_jpg_b64"], FBase64::Encode(FStringView("JPEGB")));
    // The photo moves along with its item's JSON file.
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetNotesDir(), "20261227T100000Z_b.jpg"));
}

TEST_F(ZorvFieldNotesQueueTest, ARefusedItemGoesToTheRejectedFolderWithItsReason)
{
    // The long body tests how much of a reply is kept in the reason file; the short one shows the
    // plain format.
    Stub.Script({{400, FString(1000, 'r')}, {413, "too big"}});
    WritePending("20261227T090000Z_a", NoteLocal("a.jpg"), "JPEG");
    WritePending("20261227T100000Z_b", NoteLocal());
    Notes->RescanPending();
    // Waiting for the request to be gone as well as for the count makes sure the last completion
    // is over before the files are checked.
    ASSERT_TRUE(PumpUntil([&] { return Notes->FailedCount == 2 && Notes->InFlightRequest == nullptr; }));
    EXPECT_EQ(ReadText(FPaths::Combine(UZorvFieldNotes::GetRejectedDir(), "20261227T100000Z_b.reason.txt")), "HTTP 413\ntoo big\n");
    EXPECT_EQ(Notes->LastReplyCodes["20261227T090000Z_a"], 400);
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetRejectedDir(), "20261227T090000Z_a.json"));
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetRejectedDir(), "20261227T090000Z_a.jpg"));
    EXPECT_FALSE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_a.json"));
    // Of the 1000 characters in the reply, the reason file keeps the first 400. That this equals
    // the status code is chance.
    EXPECT_EQ(ReadText(FPaths::Combine(UZorvFieldNotes::GetRejectedDir(), "20261227T090000Z_a.reason.txt")), "HTTP 400\n" + FString(400, 'r') + "\n");
    // A refusal is final, so it schedules no retry: the time still has the -1 set by the fixture.
    EXPECT_EQ(Notes->NextRescanTime, -1);
}

// A 429 is handled like the 5xx codes, as a failure that may pass, unlike the 400 and 413 that
// reject an item.
TEST_F(ZorvFieldNotesQueueTest, AFailedReplyKeepsTheItemAndTheQueueAndRetriesAtMostFiveTimes)
{
    // Six replies for six attempts: the first send and the five rescans in the loop below. A
    // failure ends the sending for that round, so each attempt uses up one reply.
    Stub.Script({{500, "busy"}, {429, "slow"}, {500, ""}, {503, ""}, {500, ""}, {500, ""}});
    WritePending("20261227T090000Z_a", NoteLocal());
    Notes->RescanPending();
    // A note filed while the first is in flight waits at the head of the queue.
    WritePending("20261227T100000Z_b", NoteLocal());
    // The id is put in by hand because no rescan runs between the writing of this file and the
    // reply to the first item.
    Notes->SendQueue.insert(Notes->SendQueue.begin(), "20261227T100000Z_b");
    ASSERT_TRUE(PumpUntil([&] { return Notes->InFlightRequest == nullptr; }));
    EXPECT_EQ(Notes->LastReplyCodes["20261227T090000Z_a"], 500);
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_a.json"));
    // The failed item goes back behind the waiting one although its name sorts first, so it does
    // not hold up the newer note.
    EXPECT_EQ(Notes->SendQueue, (TArray<FString>{"20261227T100000Z_b", "20261227T090000Z_a"}));
    EXPECT_GT(Notes->NextRescanTime, 0);
    EXPECT_EQ(Notes->TimedRetries, 1);

    for (int32 Try = 2; Try <= 6; ++Try)
    {
        // Clearing the time by hand stands for the timer having fired. It also makes the check
        // after the loop meaningful: the time is still -1 only if the sixth failure did not set
        // it.
        Notes->NextRescanTime = -1;
        Notes->RescanPending();
        ASSERT_TRUE(PumpUntil([&] { return Notes->InFlightRequest == nullptr; }));
        // The count follows the failures up to its limit: 2, 3, 4 and 5 for tries 2 to 5, then
        // still 5 for try 6.
        EXPECT_EQ(Notes->TimedRetries, std::min(Try, 5));
    }
    // The sixth failure schedules nothing more; both items are still on disk and queued.
    EXPECT_EQ(Notes->NextRescanTime, -1);
    EXPECT_EQ(Notes->FailedCount, 6);
    // Five rescans found the same two files again, and neither id was queued twice.
    EXPECT_EQ(Notes->SendQueue.size(), 2u);
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T100000Z_b.json"));
    // The next send after the retries (a new filing, say) still drains the kept queue.
    Notes->SendNext();
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount == 2; }));
    EXPECT_TRUE(Notes->SendQueue.empty());
}

TEST_F(ZorvFieldNotesQueueTest, NoAnswerAndNoConnectionLeaveTheItemPendingWithCodeZero)
{
    FZorvLogLines Log;
    // A silent reply: the stub reads the request and then holds the connection until the game
    // closes it.
    Stub.Script({{0, "", true}});
    // A short time-out ends the silent request well within the ten seconds that PumpUntil allows.
    Notes->UploadTimeoutSeconds = 0.5;
    WritePending("20261227T090000Z_a", NoteLocal());
    Notes->RescanPending();
    ASSERT_TRUE(PumpUntil([&] { return Notes->InFlightRequest == nullptr; }));
    // Code 0 means that no HTTP status arrived. The log text is what tells a time-out from a
    // failed connection.
    EXPECT_EQ(Notes->LastReplyCodes["20261227T090000Z_a"], 0);
    EXPECT_EQ(Log.Matching("20261227T090000Z_a not sent (no answer), kept for later").size(), 1u);

    // A port nobody listens on: the stub's own port once it is gone is not safe, so take a
    // fresh stub's address and close it.
    FString Closed;
    {
        // The stub's destructor closes its socket at the end of this block, while the copied
        // address lives on for the next send.
        FZorvNotesStub Gone;
        Closed = Gone.Url();
    }
    Notes->TestUrl = Closed;
    Notes->RescanPending();
    ASSERT_TRUE(PumpUntil([&] { return Notes->InFlightRequest == nullptr; }));
    EXPECT_EQ(Log.Matching("20261227T090000Z_a not sent (no connection), kept for later").size(), 1u);
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_a.json"));
}

// An item whose own file names point elsewhere sends nothing from outside the notes folder.
TEST_F(ZorvFieldNotesQueueTest, AttachmentNamesInTheItemCannotReachOutsideTheNotesFolder)
{
    const FString Secret = FPaths::Combine(TempDir.Get(), "secret.jpg");
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("SECRET-BYTES", Secret));
    // Both ways out are tried: a relative path that climbs in "jpg" and an absolute path in "log".
    FZorvJson Local = NoteLocal("../../../secret.jpg");
    Local["log"] = Secret;
    WritePending("20261227T090000Z_a", Local);
    Notes->RescanPending();
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount == 1; }));
    const TArray<FZorvNotesStub::FRequest> Sent = Stub.Requests();
    ASSERT_EQ(Sent.size(), 1u);
    const FZorvJson Body = FZorvJson::parse(Sent[0].Body);
    // The item has no attachments of its own, so both fields go out empty and the note is still
    // sent.
    EXPECT_EQ(Body["screenshot_jpg_b64"], "");
    EXPECT_EQ(Body["log_gz_b64"], "");
    // Searching the whole body for the encoded bytes would also find them under some other field.
    EXPECT_EQ(Sent[0].Body.find(FBase64::Encode(FStringView("SECRET-BYTES"))), FString::npos);
}

// The key goes only over https (or to 127.0.0.1); headers and queries never reach the log.
TEST_F(ZorvFieldNotesQueueTest, ThePlainHttpAddressOfAnotherHostGetsNothingAndTheLogShowsNoKey)
{
    FZorvLogLines Log;
    WritePending("20261227T090000Z_a", NoteLocal());
    Notes->TestUrl = "http://notes.example.invalid/notes?token=abc";
    Notes->RescanPending();
    // The address is refused within the call itself, so there is no request to wait for and
    // nothing is pumped.
    EXPECT_EQ(Notes->InFlightRequest, nullptr);
    EXPECT_EQ(Notes->LastReplyCodes["20261227T090000Z_a"], 0);
    // A refused address counts as a failure that may pass: the item stays pending and a retry is
    // scheduled.
    EXPECT_GT(Notes->NextRescanTime, 0);
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_a.json"));

    Notes->TestUrl = Stub.Url("/notes?token=abc");
    Notes->RescanPending();
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount == 1; }));
    // This match shows that the log is being captured; without it the empty results below would
    // prove nothing.
    EXPECT_FALSE(Log.Matching("sending 20261227T090000Z_a").empty());
    EXPECT_TRUE(Log.Matching("k-123-secret").empty());
    EXPECT_TRUE(Log.Matching("token=abc").empty());
    EXPECT_TRUE(Log.Matching("X-Zorv-Key").empty());
}

// A proxy the environment names was never chosen by the player: the note and its key go to the
// service's own address, the proxy sees nothing.
TEST_F(ZorvFieldNotesQueueTest, AProxyNamedByTheEnvironmentIsNeverUsed)
{
    FZorvNotesStub Proxy;
    const char* Names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    // An empty optional marks a variable that was not set, so it can be removed again afterwards
    // instead of being left as an empty string.
    TArray<std::pair<FString, TOptional<FString>>> Saved;
    for (const char* Name : Names)
    {
        const char* Value = std::getenv(Name);
        Saved.emplace_back(Name, Value ? TOptional<FString>(FString(Value)) : TOptional<FString>());
        if (Str::EndsWith(FStringView(Name), "proxy", ESearchCase::IgnoreCase) && !Str::StartsWith(FStringView(Name), "no", ESearchCase::IgnoreCase))
        {
            ::setenv(Name, Proxy.Url("").c_str(), 1);
        }
        else
        {
            ::unsetenv(Name);
        }
    }
    WritePending("20261227T090000Z_a", NoteLocal());
    Notes->RescanPending();
    // The result is kept and asserted later, because a failed ASSERT returns at once and would
    // leave the changed environment to the tests that follow.
    const bool bSent = PumpUntil([&] { return Notes->SentCount + Notes->FailedCount >= 1 && !Notes->InFlightRequest; });
    for (const auto& [Name, Value] : Saved)
    {
        Value ? ::setenv(Name.c_str(), Value->c_str(), 1) : ::unsetenv(Name.c_str());
    }
    ASSERT_TRUE(bSent);
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(Proxy.Requests().empty()) << "the proxy was sent " << Proxy.Requests()[0].Head;
    ASSERT_EQ(Stub.Requests().size(), 1u);
    EXPECT_EQ(Stub.Requests()[0].Header("X-Zorv-Key"), "k-123-secret");
    EXPECT_EQ(Notes->SentCount, 1);
}

TEST(ZorvHttpRequest, OnlyHttpsOrPlainHttpToTheLoopbackAddressMayBeContacted)
{
    struct FCase
    {
        const char* Url;
        bool bAllowed;
        const char* Logged;
    };
    const FCase Cases[] = {
        {"https://notes.example/api/notes?key=1#x", true, "https://notes.example/api/notes"},
        {"http://127.0.0.1:8080/notes", true, "http://127.0.0.1:8080/notes"},
        {"http://notes.example/notes", false, "http://notes.example/notes"},
        {"http://127.0.0.1@evil.example/notes", false, "http://evil.example/notes"},
        {"https://user:pw@notes.example/n", true, "https://notes.example/n"},
        {"ftp://127.0.0.1/notes", false, "ftp://127.0.0.1/notes"},
        {"/notes", false, "(no address)"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FZorvHttpRequest::IsAllowedUrl(Case.Url), Case.bAllowed) << Case.Url;
        EXPECT_EQ(FZorvHttpRequest::LoggableUrl(Case.Url), Case.Logged) << Case.Url;
    }
}

TEST_F(FZorvFieldNotesTest, PurgesTakeSelfTestItemsAndDeliveredNotesPastTheirBound)
{
    FZorvJson TestLocal = NoteLocal();
    // The "autotest" flag in the local block is what marks an item for PurgeTestNotes; the two
    // items are otherwise alike.
    TestLocal["autotest"] = true;
    WritePending("20261227T090000Z_t", TestLocal);
    WritePending("20261227T090000Z_p", NoteLocal());
    Notes->SendQueue = {"20261227T090000Z_t", "20261227T090000Z_p"};
    EXPECT_EQ(Notes->PurgeTestNotes(), 1);
    EXPECT_FALSE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_t.json"));
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_p.json"));
    // The purged id must leave the queue along with its file, or a later send would look for an
    // item that is gone.
    EXPECT_EQ(Notes->SendQueue, TArray<FString>{"20261227T090000Z_p"});

    // Delivered notes: 203 of them, the oldest one past its keeping time.
    const FString Folder = UZorvFieldNotes::GetNotesDir();
    for (int32 I = 0; I < 203; ++I)
    {
        // The padded number makes name order equal to number order, so 000 to 002 are the oldest
        // three.
        ASSERT_TRUE(FFileManager::Get().SaveStringToFile("{}", FPaths::Combine(Folder, Str::Printf("20261201T000000Z_%03d.json", I))));
    }
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("{}", FPaths::Combine(Folder, "20250101T000000Z_old.json")));
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("jpg", FPaths::Combine(Folder, "20250101T000000Z_old.jpg")));
    const FDateTime Now = FDateTime::UtcNow();
    FFileManager::Get().SetTimeStamp(FPaths::Combine(Folder, "20250101T000000Z_old.json"), Now - FTimespan::FromDays(31));
    // The old note goes for its age of 31 days, which leaves 203. Three more go to come down to
    // 200, so 1 + 3 = 4. The old photo goes with its note and is not counted.
    EXPECT_EQ(UZorvFieldNotes::PurgeAcceptedNotes(Now), 4);
    EXPECT_EQ(FFileManager::Get().FindFiles(Folder, "*.json").size(), 200u);
    EXPECT_FALSE(Exists(Folder, "20250101T000000Z_old.jpg"));
    EXPECT_FALSE(Exists(Folder, "20261201T000000Z_002.json"));
    EXPECT_TRUE(Exists(Folder, "20261201T000000Z_003.json"));
}
} // namespace

namespace
{
// Without a service every note would stay: the two queue folders keep the newest items within a
// count and a size, the oldest going first (a crash report by its filing time), never the item
// in flight.
TEST_F(FZorvFieldNotesTest, TheQueueFoldersKeepTheirNewestItemsWithinACountAndASize)
{
    const FString Pending = UZorvFieldNotes::GetPendingDir();
    const FString Rejected = UZorvFieldNotes::GetRejectedDir();
    // Three notes over the limit and one crash report make four items too many.
    const int32 Over = UZorvFieldNotes::PendingKeepCount + 3;
    for (int32 I = 0; I < Over; ++I)
    {
        WritePending(Str::Printf("20261201T%06dZ_n", I), NoteLocal());
    }
    // By plain name "crash_" would sort after every digit and look newest. Its time, 000001, puts
    // it among the oldest.
    WritePending("crash_20261201T000001Z_c", NoteLocal());
    // Set by hand, with no request behind it: the id alone must protect the oldest item.
    Notes->InFlightId = "20261201T000000Z_n";
    Notes->SendQueue = {"20261201T000001Z_n", "20261201T000005Z_n"};
    Notes->BoundQueueFolders();
    // The item in flight counts towards the limit, so the four that go are taken from those after
    // it.
    EXPECT_EQ(int32(FFileManager::Get().FindFiles(Pending, "*.json").size()), UZorvFieldNotes::PendingKeepCount);
    // The oldest four go (the crash report among them), the one in flight stays.
    EXPECT_TRUE(Exists(Pending, "20261201T000000Z_n.json"));
    for (const char* Gone : {"20261201T000001Z_n.json", "crash_20261201T000001Z_c.json", "20261201T000002Z_n.json", "20261201T000003Z_n.json"})
    {
        EXPECT_FALSE(Exists(Pending, Gone)) << Gone;
    }
    EXPECT_TRUE(Exists(Pending, "20261201T000004Z_n.json"));
    // Id 000001 lost its file and leaves the queue; 000005 was kept and stays queued.
    EXPECT_EQ(Notes->SendQueue, TArray<FString>{"20261201T000005Z_n"});

    // By size: three refused items of 30 MB each, the oldest goes with its attachment.
    const TArray<uint8> Big(size_t(30) << 20, uint8(7));
    for (const char* Id : {"20261101T000000Z_a", "20261102T000000Z_b", "20261103T000000Z_c"})
    {
        ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Big, FPaths::Combine(Rejected, FString(Id) + ".jpg")));
        ASSERT_TRUE(FFileManager::Get().SaveStringToFile("{}", FPaths::Combine(Rejected, FString(Id) + ".json")));
    }
    Notes->BoundQueueFolders();
    EXPECT_FALSE(Exists(Rejected, "20261101T000000Z_a.json"));
    EXPECT_FALSE(Exists(Rejected, "20261101T000000Z_a.jpg"));
    // With the first item gone, 60 MiB are left, which is still over the bound, so the second goes
    // too and the newest remains.
    EXPECT_FALSE(Exists(Rejected, "20261102T000000Z_b.json"));
    EXPECT_TRUE(Exists(Rejected, "20261103T000000Z_c.jpg"));
}

// The queue's files are the game's own and never links: one that is a link is not read.
TEST_F(ZorvFieldNotesQueueTest, AQueueFileThatIsALinkIsNotReadOrSent)
{
    const FString Outside = TempDir.Get() + "/outside.jpg";
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("PRIVATE-PHOTO", Outside));
    // The item names a photo but none is written, which leaves the path free for the link; symlink
    // fails on a path that exists.
    WritePending("20261227T090000Z_a", NoteLocal("20261227T090000Z_a.jpg"));
    const FString Photo = FPaths::Combine(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_a.jpg");
    ASSERT_EQ(::symlink(Outside.c_str(), Photo.c_str()), 0);
    const FString OutsideJson = TempDir.Get() + "/outside.json";
    // The linked item is well formed and its id matches its file name, so being a link is the
    // reason it is passed over.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile(R"({"schema":1,"id":"20261227T090000Z_b","text":"from outside","local":{}})", OutsideJson));
    ASSERT_EQ(::symlink(OutsideJson.c_str(), FPaths::Combine(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_b.json").c_str()), 0);
    Notes->RescanPending();
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount >= 1 && !Notes->InFlightRequest; }));
    for (const FZorvNotesStub::FRequest& Sent : Stub.Requests())
    {
        EXPECT_EQ(Sent.Body.find(FBase64::Encode(FStringView("PRIVATE-PHOTO"))), FString::npos);
        EXPECT_EQ(Sent.Body.find("from outside"), FString::npos);
    }
    // The real note is still sent, without the linked photo; the linked item adds nothing to the
    // count.
    EXPECT_EQ(Notes->SentCount, 1);
}

// A missing address is not a failure: nothing is counted and no retry is scheduled, unlike an
// address that is refused. The second rescan neither queues the item twice nor repeats the log
// line.
TEST_F(FZorvFieldNotesTest, WithNoAddressSetTheNotesStayOnDiskAndTheLogSaysSoOnce)
{
    FZorvLogLines Log;
    WritePending("20261227T090000Z_a", NoteLocal());
    Notes->RescanPending();
    Notes->RescanPending();
    EXPECT_EQ(Notes->InFlightRequest, nullptr);
    EXPECT_EQ(Notes->SendQueue, TArray<FString>{"20261227T090000Z_a"});
    EXPECT_EQ(Notes->FailedCount, 0);
    EXPECT_EQ(Notes->NextRescanTime, -1);
    EXPECT_EQ(Log.Matching("FieldNotes: no notes service address is set; 1 note(s) stay in").size(), 1u);
    EXPECT_TRUE(Exists(UZorvFieldNotes::GetPendingDir(), "20261227T090000Z_a.json"));
}
} // namespace
