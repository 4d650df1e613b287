#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/Base64.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Zorvane/Notes/ZorvNotesTestSupport.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/ZorvLog.h"

namespace
{
class ZorvFieldNotesFilingTest : public FZorvFieldNotesTest
{
protected:
    void SetUp() override
    {
        FZorvFieldNotesTest::SetUp();
        Notes->TestUrl = Stub.Url();
        Notes->OpenNoteForm();
    }
    static TSharedPtr<FZorvNotePhoto> Photo(bool bDone)
    {
        auto P = std::make_shared<FZorvNotePhoto>();
        P->Jpeg = {'J', 'P', 'G'};
        P->Width = 640;
        P->Height = 360;
        P->Quality = 85;
        P->FrameWidth = 1920;
        P->FrameHeight = 1080;
        P->bDone = bDone;
        return P;
    }
    static TSharedPtr<FZorvLogGather> Log()
    {
        auto L = std::make_shared<FZorvLogGather>();
        L->Excerpt = {'G', 'Z'};
        L->ExcerptLines = 12;
        L->bDone = true;
        return L;
    }
    FString NoteFile(const FString& Folder) const { return ReadText(FPaths::Combine(Folder, Notes->LastFiledId + ".json")); }
    FZorvNotesStub Stub;
};

TEST_F(ZorvFieldNotesFilingTest, AFiledNoteHasItsMembersInOrderAndGoesOutWithItsPhotoAndLog)
{
    ASSERT_EQ(Notes->NoteFormState, 2);
    Notes->NoteText = "  hello  \n";
    Notes->NotePhoto = Photo(true);
    Notes->LogGather = Log();
    Notes->NoteOpenTime = FPlatformTime::Seconds() - 0.3;
    ASSERT_TRUE(Notes->FileNote());
    EXPECT_EQ(Notes->NoteFormState, 0);
    EXPECT_TRUE(Notes->NoteText.empty());
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount == 1; }));

    const FString Text = NoteFile(UZorvFieldNotes::GetNotesDir());
    ASSERT_FALSE(Text.empty());
    EXPECT_EQ(Text.find('\n'), Text.find("\r\n") + 1);
    EXPECT_EQ(Text.find("\n\t\"schema\": 1,"), 2u);
    // Rounded figures print short.
    EXPECT_NE(Text.find("\"seconds_writing\": 0.3,"), FString::npos);
    const FZorvJson Note = FZorvJson::parse(Text);
    TArray<FString> Keys;
    for (const auto& [Key, Value] : Note.items())
    {
        Keys.push_back(Key);
    }
    EXPECT_EQ(Keys, (TArray<FString>{"schema", "id", "created_utc", "version", "build", "tester", "player", "text", "category", "severity", "context",
                                     "screenshot_jpg_b64", "local"}));
    EXPECT_EQ(Note["id"], Notes->LastFiledId);
    EXPECT_EQ(Notes->LastFiledId.size(), 16u + 1u + 36u);
    EXPECT_EQ(Note["text"], "  hello");
    EXPECT_EQ(Note["category"], "other");
    EXPECT_TRUE(Note["severity"].is_null());
    EXPECT_EQ(Note["screenshot_jpg_b64"], "");
    EXPECT_EQ(Note["context"]["screenshot"].dump(), R"({"width":640,"height":360,"bytes":3,"quality":85,"frame":"1920x1080"})");
    EXPECT_EQ(Note["context"]["log"].dump(), R"({"full":false,"lines":12,"gz_bytes":2})");
    EXPECT_EQ(Note["local"].dump(), FZorvJson({{"kind", "note"},
                                               {"jpg", Notes->LastFiledId + ".jpg"},
                                               {"log", Notes->LastFiledId + ".log.gz"},
                                               {"log_full", false},
                                               {"autotest", false}})
                                        .dump());

    const TArray<FZorvNotesStub::FRequest> Sent = Stub.Requests();
    ASSERT_EQ(Sent.size(), 1u);
    const FZorvJson Wire = FZorvJson::parse(Sent[0].Body);
    EXPECT_FALSE(Wire.contains("local"));
    EXPECT_EQ(Wire["screenshot_jpg_b64"], FBase64::Encode(FStringView("JPG")));
    EXPECT_EQ(Wire["log_gz_b64"], FBase64::Encode(FStringView("GZ")));
    EXPECT_EQ(Wire["log_full"], false);
}

// The filing line counts what the player typed in characters, not in the bytes they take.
TEST_F(ZorvFieldNotesFilingTest, TheFilingLineCountsCharacters)
{
    FZorvLogLines Lines;
    Notes->NoteText = "  h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x98\x80  ";
    ASSERT_TRUE(Notes->FileNote());
    ASSERT_TRUE(PumpUntil([&] { return Notes->NotesBeingFiled() == 0; }));
    ASSERT_EQ(Lines.Matching("FieldNotes: filed ").size(), 1u);
    EXPECT_NE(Lines.Matching("FieldNotes: filed ")[0].find("[other] 15 chars, no photo"), FString::npos) << Lines.Matching("FieldNotes: filed ")[0];
}

TEST_F(ZorvFieldNotesFilingTest, ABlankNoteIsNotFiledAndTheFormStaysOpen)
{
    Notes->NoteText = "   \n\t ";
    EXPECT_FALSE(Notes->FileNote());
    EXPECT_EQ(Notes->NoteFormState, 2);
    EXPECT_GT(Notes->EmptyNoteHintUntil, FPlatformTime::Seconds());
    Notes->NoteFormState = 0;
    Notes->NoteText = "text";
    EXPECT_FALSE(Notes->FileNote());
}

// Filing hands the note to a worker: the game goes on while the photo is still being made,
// and the note is written with it once it is there.
TEST_F(ZorvFieldNotesFilingTest, FilingReturnsAtOnceAndTheNoteWaitsForItsPhotoOnAWorker)
{
    Notes->NoteText = "the winch sticks";
    Notes->CategoryIndex = 0;
    Notes->Severity = 3;
    const TSharedPtr<FZorvNotePhoto> Late = Photo(false);
    Notes->NotePhoto = Late;
    ASSERT_TRUE(Notes->FileNote());
    EXPECT_EQ(Notes->NoteFormState, 0);
    EXPECT_EQ(Notes->NotesBeingFiled(), 1);
    EXPECT_FALSE(Exists(UZorvFieldNotes::GetPendingDir(), Notes->LastFiledId + ".json"));
    Late->bDone = true;
    ASSERT_TRUE(PumpUntil([&] { return Notes->SentCount == 1; }));
    const FZorvJson Note = FZorvJson::parse(NoteFile(UZorvFieldNotes::GetNotesDir()));
    EXPECT_EQ(Note["category"], "bug");
    EXPECT_EQ(Note["severity"], 3);
    EXPECT_EQ(Note["local"]["jpg"], Notes->LastFiledId + ".jpg");
    EXPECT_EQ(Notes->NotesBeingFiled(), 0);
}

// A shutdown tells a filing still waiting for its photo and log to hurry, and the filing hears it
// however long after the shutdown's frame it wakes: it writes what it has instead of sleeping
// out its waits (3 s for the photo, then 5 s for the log).
TEST_F(ZorvFieldNotesFilingTest, AFilingAsleepWhenTheGameClosesWritesAsSoonAsItWakes)
{
    Notes->NoteText = "closing while the photo is made";
    const TSharedPtr<FZorvNotePhoto> Late = Photo(false);
    Notes->NotePhoto = Late;
    auto Gather = std::make_shared<FZorvLogGather>();
    Notes->LogGather = Gather;
    UZorvFieldNotes::FilingWaitSliceSeconds = 0.2;
    ASSERT_TRUE(Notes->FileNote());
    const FString Path = FPaths::Combine(UZorvFieldNotes::GetPendingDir(), Notes->LastFiledId + ".json");
    GameInstance->Shutdown();
    // Under the photo's own wait: a filing that missed the hurry is still asleep in it.
    const bool bWritten = PumpUntil([&] { return FFileManager::Get().FileExists(Path); }, 2.0);
    UZorvFieldNotes::FilingWaitSliceSeconds = 0.005;
    EXPECT_TRUE(bWritten);
    Late->bDone = true;
    Gather->bDone = true;
    PumpUntil([&] { return FFileManager::Get().FileExists(Path); });
    GameInstance = NewObject<UGameInstance>();
    GameInstance->Init();
}

TEST_F(ZorvFieldNotesFilingTest, ANoteTypedButNotFiledIsWrittenAtShutdownWithoutWaiting)
{
    Notes->NoteText = "closing now";
    Notes->NotePhoto = Photo(false);
    GameInstance->Shutdown();
    const FString Text = NoteFile(UZorvFieldNotes::GetPendingDir());
    ASSERT_FALSE(Text.empty());
    const FZorvJson Note = FZorvJson::parse(Text);
    EXPECT_EQ(Note["text"], "closing now");
    EXPECT_EQ(Note["local"]["jpg"], "");
    EXPECT_TRUE(Stub.Requests().empty());
    GameInstance = NewObject<UGameInstance>();
    GameInstance->Init();
}

/// A site with the player on it, as the site layer would report it.
class FFakeSite : public IZorvFieldNotesWorld
{
public:
    FZorvNotesPlay ReadPlay(UWorld*, APlayerController*, bool) const override
    {
        FZorvNotesPlay Play;
        Play.Version = "0.9.1";
        Play.bGameController = bOnSite;
        Play.bOnSite = bOnSite;
        Play.SiteName = "Kettle Gap";
        Play.Seed = 77;
        Play.Crew = 1;
        Play.DepthM = Depth;
        Play.PlayerName = Name;
        if (bOnSite)
        {
            Play.Site = {{"name", Play.SiteName}, {"host", Name + " at 10.1.2.3"}};
        }
        return Play;
    }
    bool ShowFirstNoteLine(UWorld*) const override
    {
        Lines += bOnSite ? 1 : 0;
        return bOnSite;
    }
    bool bOnSite = true;
    mutable int32 Lines = 0;
    float Depth = 12.34f;
    FString Name = "Hana";
};

// The notes read Site while this lives. The reader is put back on every way out: a failed check
// returns early, and the tear-down's end heartbeat would otherwise read a site that is gone.
class FScopedSiteReader
{
public:
    explicit FScopedSiteReader(const IZorvFieldNotesWorld& Site) : Previous(UZorvFieldNotes::WorldReader()) { UZorvFieldNotes::SetWorldReader(&Site); }
    ~FScopedSiteReader() { UZorvFieldNotes::SetWorldReader(Previous); }
    FScopedSiteReader(const FScopedSiteReader&) = delete;
    FScopedSiteReader& operator=(const FScopedSiteReader&) = delete;

private:
    const IZorvFieldNotesWorld* Previous;
};

// A player or host name can be the login name (the profile's fallback): the context scrubs it.
TEST_F(FZorvFieldNotesTest, TheContextScrubsTheLoginNameFromThePlayerAndTheSiteHost)
{
    const TArray<FString> Words = UZorvFieldNotes::GetPrivateWords();
    ASSERT_FALSE(Words.empty());
    FFakeSite Site;
    Site.Name = Words.front();
    const FZorvJson Context = [&] {
        const FScopedSiteReader Reader(Site);
        return Notes->CaptureContext(nullptr, nullptr);
    }();
    // The first private word is the login name, or the computer's name when there is no user name.
    const FString Player = Context["player"]["name"];
    EXPECT_TRUE(Player == "<user>" || Player == "<pc>") << Player;
    EXPECT_EQ(Context["player"]["role"], "solo");
    EXPECT_EQ(Context["site"]["host"], Context["player"]["name"].get<FString>() + " at <ip>");
    EXPECT_EQ(Context["site"]["name"], "Kettle Gap");
}

// The radio line greets the first note of the player's life, on a site only; the flag is stored
// so a restart does not greet again.
TEST_F(ZorvFieldNotesFilingTest, TheFirstNoteOnASiteGetsTheRadioLineOnceAndTheMenuNever)
{
    FScopedTempDir Dir;
    const FString ConfigDir = Dir.Get() + "/Config", DefaultDir = Dir.Get() + "/Default";
    FConfigCache Config{ConfigDir, DefaultDir};
    FConfigCache* const PreviousConfig = GConfig;
    GConfig = &Config;
    // Put back however the test ends: a failed assertion must not leave the next test a config
    // that died with this one.
    struct FRestore
    {
        FConfigCache* Config;
        ~FRestore() { GConfig = Config; }
    } Restore{PreviousConfig};
    FFakeSite Site;
    const FScopedSiteReader Reader(Site);
    const auto FileOne = [&](const char* Text) {
        Notes->OpenNoteForm();
        Notes->NoteText = Text;
        return Notes->FileNote();
    };
    Notes->bFiledBefore = false;
    Site.bOnSite = false;
    ASSERT_TRUE(FileOne("from the menu"));
    ASSERT_TRUE(PumpUntil([&] { return Notes->NotesBeingFiled() == 0 && !Notes->IsSending(); }));
    EXPECT_FALSE(Notes->bFirstNoteMessageShown);
    EXPECT_FALSE(Notes->bFiledBefore);

    Site.bOnSite = true;
    // A note the disk refused shows no line: the line says the note was received.
    const FString Pending = UZorvFieldNotes::GetPendingDir();
    FFileManager::Get().DeleteDirectory(Pending, true);
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(UZorvFieldNotes::GetNotesDir()));
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("not a folder", Pending)) << Pending;
    ASSERT_TRUE(FileOne("lost on site"));
    ASSERT_TRUE(PumpUntil([&] { return Notes->NotesBeingFiled() == 0; }));
    EXPECT_EQ(Site.Lines, 0);
    EXPECT_FALSE(Notes->bFiledBefore);
    FFileManager::Get().Delete(Pending);

    ASSERT_TRUE(FileOne("first on site"));
    // The line comes once the note is on the disk.
    ASSERT_TRUE(PumpUntil([&] { return Notes->NotesBeingFiled() == 0; }));
    EXPECT_EQ(Site.Lines, 1);
    EXPECT_TRUE(Notes->bFirstNoteMessageShown);
    EXPECT_TRUE(Notes->bFiledBefore);
    // Flushed at once: what the next run reads.
    bool bStored = false;
    EXPECT_TRUE(FConfigCache(ConfigDir, DefaultDir).GetBool("Zorvane.FieldNotes", "FiledBefore", bStored, GGameUserSettingsIni));
    EXPECT_TRUE(bStored);

    ASSERT_TRUE(FileOne("second on site"));
    ASSERT_TRUE(PumpUntil([&] { return Notes->NotesBeingFiled() == 0; }));
    EXPECT_EQ(Site.Lines, 1);
}

TEST_F(ZorvFieldNotesFilingTest, HeartbeatsGoOnlyForASignedInTesterAndCarryTheDeepestPoint)
{
    FFakeSite Site;
    const FScopedSiteReader Reader(Site);
    Notes->UploadKey = "hb-key";
    const double Now = FPlatformTime::Seconds();
    Notes->UpdateHeartbeat(Now);
    EXPECT_TRUE(Notes->bSessionRunning);
    EXPECT_TRUE(Notes->HeartbeatCounts.empty());

    // The start held back for want of a name goes once there is one, ahead of the tick.
    FZorvTester::Get().Name = " Hana ";
    Notes->UpdateHeartbeat(Now + Notes->HeartbeatSeconds);
    EXPECT_EQ(Notes->HeartbeatCounts["start"], 1);
    EXPECT_EQ(Notes->HeartbeatCounts["tick"], 1);
    Notes->UpdateHeartbeat(Now + Notes->HeartbeatSeconds + 1);
    EXPECT_EQ(Notes->HeartbeatCounts["start"], 1);
    // The start and the tick travel on their own requests: both must be in before the end goes,
    // or a slow start could still be on its way when the requests are counted.
    ASSERT_TRUE(PumpUntilAnswered([&] { return Notes->HeartbeatCodes.count("start") == 1 && Notes->HeartbeatCodes.count("tick") == 1; },
                                  Notes->HeartbeatRequests))
        << "answers: start " << Notes->HeartbeatCodes.count("start") << ", tick " << Notes->HeartbeatCodes.count("tick")
        << "; the stub heard " << Stub.Requests().size() << " requests";
    EXPECT_EQ(Notes->HeartbeatCodes["tick"], 201);
    Site.Depth = 3;
    Site.bOnSite = false;
    Notes->UpdateHeartbeat(Now + Notes->HeartbeatSeconds + 30);
    EXPECT_EQ(Notes->HeartbeatCounts["end"], 1);
    ASSERT_TRUE(PumpUntilAnswered([&] { return Notes->HeartbeatCodes.count("end") == 1; }, Notes->HeartbeatRequests));

    TArray<FZorvNotesStub::FRequest> Sent = Stub.Requests();
    ASSERT_EQ(Sent.size(), 3u);
    // The start and the tick leave together; either may arrive first.
    const auto Start = std::find_if(Sent.begin(), Sent.end(), [](const FZorvNotesStub::FRequest& R) { return FZorvJson::parse(R.Body)["event"] == "start"; });
    ASSERT_NE(Start, Sent.end());
    Sent.erase(Start);
    EXPECT_EQ(Sent[0].Path, "/heartbeat");
    EXPECT_EQ(Sent[0].Header("X-Zorv-Key"), "hb-key");
    const FZorvJson Tick = FZorvJson::parse(Sent[0].Body);
    const FZorvJson End = FZorvJson::parse(Sent[1].Body);
    EXPECT_EQ(Tick["event"], "tick");
    EXPECT_EQ(Tick["tester"]["name"], "Hana");
    EXPECT_EQ(Tick["minutes"], 5.0);
    EXPECT_EQ(Tick["depth_m"], 12.3);
    EXPECT_EQ(Tick["mode"], "solo");
    EXPECT_EQ(Tick["site"], "Kettle Gap");
    EXPECT_EQ(End["event"], "end");
    EXPECT_EQ(End["minutes"], 5.5);
    EXPECT_EQ(End["session"], Tick["session"]);
    EXPECT_NE(Sent[1].Body.find("\"depth_m\":12.3,"), FString::npos);
}

// A beat whose exchange has ended but whose answer the game thread has not yet heard is still
// heard after the next beat goes out.
TEST_F(ZorvFieldNotesFilingTest, AnAnswerInBeforeTheNextBeatIsStillHeard)
{
    FFakeSite Site;
    const FScopedSiteReader Reader(Site);
    Notes->UploadKey = "hb-key";
    FZorvTester::Get().Name = "Hana";
    const double Now = FPlatformTime::Seconds();
    Notes->UpdateHeartbeat(Now);
    ASSERT_EQ(Notes->HeartbeatCounts["start"], 1);
    ASSERT_EQ(Notes->HeartbeatRequests.size(), 1u);
    // Wait for the exchange itself, without running the game thread's queue (and without a
    // share of the request of the test's own, which would keep it alive).
    const auto Finished = [&] { return Notes->HeartbeatRequests[0]->GetStatus() == FZorvHttpRequest::EStatus::Finished; };
    const double Until = FPlatformTime::Seconds() + 30;
    while (!Finished() && FPlatformTime::Seconds() < Until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Notes->HeartbeatCodes.count("start"), 0u);

    Notes->UpdateHeartbeat(Now + Notes->HeartbeatSeconds);
    ASSERT_EQ(Notes->HeartbeatCounts["tick"], 1);
    ASSERT_TRUE(PumpUntilAnswered([&] { return Notes->HeartbeatCodes.count("start") == 1 && Notes->HeartbeatCodes.count("tick") == 1; },
                                  Notes->HeartbeatRequests))
        << "answers: start " << Notes->HeartbeatCodes.count("start") << ", tick " << Notes->HeartbeatCodes.count("tick");
    EXPECT_EQ(Notes->HeartbeatCodes["start"], 201);
    EXPECT_EQ(Notes->HeartbeatCodes["tick"], 201);
    // Each answered beat lets its request go.
    EXPECT_TRUE(Notes->HeartbeatRequests.empty());
}
} // namespace

namespace
{
TEST(ZorvFieldNotesContext, FrameFiguresComeFromTheLastTenSecondsRounded)
{
    EXPECT_EQ(UZorvFieldNotes::MakePerf({}).dump(), R"({"fps_avg_10s":0.0,"fps_min_10s":0.0,"worst_frame_ms":0.0,"frames":0})");
    // Three frames of 1/60 s and one of 0.05 s: 4 / 0.1 = 40 fps, the worst 20 fps and 50 ms.
    const std::deque<std::pair<double, float>> History = {{1.0, 1 / 60.f}, {1.1, 1 / 60.f}, {1.2, 1 / 60.f}, {1.3, 0.05f}};
    EXPECT_EQ(UZorvFieldNotes::MakePerf(History).dump(), R"({"fps_avg_10s":40.0,"fps_min_10s":20.0,"worst_frame_ms":50.0,"frames":4})");
    EXPECT_EQ(FZorvJson(UZorvFieldNotes::RoundTo(0.1 * 3, 1)).dump(), "0.3");
    EXPECT_EQ(FZorvJson(UZorvFieldNotes::RoundTo(2.345, 2)).dump(), "2.35");
}

TEST_F(FZorvFieldNotesTest, OnTheMenuTheContextSaysMenuAndCarriesNoSite)
{
    UE_LOG(LogZorvane, Log, "saved under /home/somebody/zorvane");
    const FZorvJson Context = Notes->CaptureContext(nullptr, nullptr);
    EXPECT_EQ(Context["player"]["role"], "menu");
    EXPECT_FALSE(Context["player"].contains("open_ui"));
    EXPECT_FALSE(Context.contains("site"));
    EXPECT_FALSE(Context.contains("where"));
    for (const char* Key : {"version", "build", "utc", "perf", "video", "machine", "log_tail", "log_warnings"})
    {
        EXPECT_TRUE(Context.contains(Key)) << Key;
    }
    EXPECT_GE(Context["machine"]["threads"].get<int32>(), 1);
    ASSERT_FALSE(Context["log_tail"].empty());
    EXPECT_TRUE(Str::EndsWith(Context["log_tail"].back().get<FString>(), "LogZorvane: saved under $HOME/zorvane"));
}
} // namespace
