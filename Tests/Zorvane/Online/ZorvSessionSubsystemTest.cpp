/*
 * Checks the session subsystem in two ways: its static helpers for build ids, status sentences,
 * addresses, ports and depth are called directly, while tests built on the fixture drive a live
 * subsystem taken from a game instance. Those fixture tests set up a state by hand, call the
 * handler that would normally be notified, and read the result back from StatusText,
 * StatusCounter, JoinLabel and the pending invite. Times and failure kinds are passed in as
 * arguments, so a timeout is tested without waiting for it. The Steam service and the command line
 * are shared by the whole process, so a test that changes either puts it back before it ends.
 */
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/World/GameInstance.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Online/ZorvSteamService.h"

#include <gtest/gtest.h>

namespace
{
// Builds a new game instance and subsystem for each test, so a status, join label or pending
// invite left by one test does not reach the next.
class ZorvSessionSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Sessions = UZorvSessionSubsystem::Get(GameInstance);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use Sessions
        // without a null check. TearDown still runs.
        ASSERT_NE(Sessions, nullptr);
    }
    void TearDown() override
    {
        // Runs even when the body stopped at a failed ASSERT, so tests need no clean-up of their
        // own for the instance. Shutdown comes first, while the object is not yet marked as
        // garbage.
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
    }
    // Builds a row for SetListsForTest. bDifferent is stored as given and not worked out from
    // Build, so a row can pair an empty build with either answer, as TOR and LOBBY do below.
    static FZorvSiteListing Listing(const char* Name, int32 Crew, int32 Max, const char* Build, bool bDifferent)
    {
        FZorvSiteListing L;
        L.Name = Name;
        L.Host = "hana";
        L.Crew = Crew;
        L.MaxCrew = Max;
        L.Build = Build;
        L.bDifferentBuild = bDifferent;
        L.Address = "127.0.0.1:7777";
        return L;
    }

    UGameInstance* GameInstance = nullptr;
    // Obtained from GameInstance in SetUp and not released here; use it only until TearDown shuts
    // the instance down.
    UZorvSessionSubsystem* Sessions = nullptr;
};

/// A friends service that is signed in and has nothing else.
class FSignedInSteam final : public IZorvSteamService
{
public:
    FString GetName() const override { return "STEAM"; }
    bool IsLoggedIn() const override { return true; }
    // The trailing bell character is there to be stripped: the version line is expected to end in
    // STEAM HANA, upper-cased and without it.
    FString GetNickname() const override { return "Hana\x07"; }
    FString GetUserId() const override { return "7656"; }
    // Signed in, yet with no session interface: IsSteamOnline is still expected to be true with
    // this service installed.
    IZorvOnlineSessions* GetSessions() override { return nullptr; }
    // Returns false and drops the callback without calling it, as FindFriendSession below does, so
    // a caller waiting for the callback would get nothing.
    bool ReadFriendsInGame(TFunction<void(bool, const TArray<FString>&)>) override { return false; }
    bool FindFriendSession(const FString&, TFunction<void(bool, const TArray<FZorvSessionSearchResult>&)>) override { return false; }
    bool ShowInviteDialog() override { return false; }
};
} // namespace

TEST(ZorvSessionIdentity, BuildIdIsTheFilesFirstFortyCharactersOrDev)
{
    // Sixty characters go in and forty must come out, which shows that a long id is cut and not
    // refused.
    const FString Sixty(60, 'a');
    EXPECT_EQ(UZorvSessionSubsystem::BuildIdFromText(&Sixty), FString(40, 'a'));
    // Whitespace alone must count as no id at all and give the same "dev" as a null pointer.
    const FString Blank = "  \t\n ";
    EXPECT_EQ(UZorvSessionSubsystem::BuildIdFromText(&Blank), "dev");
    EXPECT_EQ(UZorvSessionSubsystem::BuildIdFromText(nullptr), "dev") << "no file";
    const FString Padded = "  r42-beta \n";
    EXPECT_EQ(UZorvSessionSubsystem::BuildIdFromText(&Padded), "r42-beta");
    EXPECT_EQ(UZorvSessionSubsystem::NetworkVersionFor("dev"), "zorvane-dev") << "a dev build has a network version too";
}

TEST(ZorvSessionIdentity, VersionLineNamesLanOrTheSteamUser)
{
    // The expected strings below and in later tests spell out "dev", so a run with another build
    // id stops here instead of failing on each sentence.
    ASSERT_EQ(UZorvSessionSubsystem::GetBuildId(), "dev") << "tests run without BuildId.txt";
    const FString Version = "v" + UZorvSessionSubsystem::GetGameVersion();
    // Expects the LAN ending, so no signed-in Steam service may be installed yet. The bytes C2 B7
    // are the UTF-8 middle dot; the space after them also ends the hex escape, which would
    // otherwise swallow a following hex digit.
    EXPECT_EQ(UZorvSessionSubsystem::GetVersionLine(),
              Version + "  \xC2\xB7  CO-OP 1-4  \xC2\xB7  LAN " + UZorvSessionSubsystem::GetLocalIPv4());
    UZorvSessionSubsystem::SetSteamService(std::make_shared<FSignedInSteam>());
    EXPECT_TRUE(UZorvSessionSubsystem::IsSteamOnline());
    EXPECT_EQ(UZorvSessionSubsystem::GetVersionLine(), Version + "  \xC2\xB7  CO-OP 1-4  \xC2\xB7  STEAM HANA") << "the nickname loses its control character";
    // The service is static and outlives this test; left installed, it would make the join port
    // test skip its check of the invite hint.
    UZorvSessionSubsystem::SetSteamService(nullptr);
    EXPECT_FALSE(UZorvSessionSubsystem::IsSteamOnline());
}

TEST(ZorvSessionIdentity, NetworkFailuresBecomeOneSentence)
{
    struct FCase
    {
        ENetworkFailure Failure;
        const char* Text;
        bool bJoining;
        const char* Address;
        const char* Sentence;
    };
    // Matching a full site ignores case, and a refusal without usable numbers falls back to 4/4:
    // "(9/-2)" does, while "(2/3)" is repeated as sent. One failure kind can need several
    // sentences: ConnectionTimeout reads differently when already in a site, when joining an IP
    // address, and when joining an address that starts with "STEAM.".
    const FCase Cases[] = {
        {ENetworkFailure::FailureReceived, "Server FULL", true, "", "That site is full (4/4 crew)."},
        {ENetworkFailure::PendingConnectionFailure, "site is full", true, "", "That site is full (4/4 crew)."},
        // The host's own count and cap, as its refusal carries them.
        {ENetworkFailure::FailureReceived, "Server full (1/1).", true, "", "That site is full (1/1 crew)."},
        {ENetworkFailure::FailureReceived, "Server full (2/3).", true, "", "That site is full (2/3 crew)."},
        {ENetworkFailure::FailureReceived, "Server full (9/-2) (x/y)", true, "", "That site is full (4/4 crew)."},
        {ENetworkFailure::ConnectionLost, "", false, "", "The host closed the site."},
        {ENetworkFailure::ConnectionTimeout, "", false, "10.0.0.5:7777", "Lost contact with the host (timed out)."},
        {ENetworkFailure::ConnectionTimeout, "", true, "10.0.0.5:7777",
         "No answer from 10.0.0.5:7777. Is the host's site open, and are you on the same network?"},
        {ENetworkFailure::ConnectionTimeout, "", true, "STEAM.9001",
         "No answer from the host over Steam. They may have closed the site; try again or ask for a fresh invite."},
        {ENetworkFailure::FailureReceived, "incompatible_unique_net_id", true, "",
         "The host's game doesn't accept this kind of player id. Both of you start ZORVANE the same way (both with Steam, or both without)."},
        {ENetworkFailure::FailureReceived, "kicked\x1b[2J", true, "", "The host turned the connection down: kicked[2J"},
        {ENetworkFailure::NetDriverListenFailure, "port busy", false, "", "Connection problem: port busy"},
        // This machine dropped the host itself: never blamed on the host closing the site.
        {ENetworkFailure::ConnectionDropped, "this game dropped the host", false, "",
         "Connection problem: this game dropped the host"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(UZorvSessionSubsystem::NetworkFailureSentence(C.Failure, C.Text, C.bJoining, C.Address), C.Sentence) << C.Text;
    }
    // The sentence includes the running game's version and where to update from, so only its fixed
    // pieces are compared: the start, the build part and the ending.
    const FString Version = UZorvSessionSubsystem::NetworkFailureSentence(ENetworkFailure::OutdatedClient, "", true, "");
    EXPECT_TRUE(Str::StartsWith(Version, "You and the host are on different versions of the game (yours: v")) << Version;
    EXPECT_TRUE(Str::Contains(Version, ", build dev). Update from ")) << Version;
    EXPECT_TRUE(Str::EndsWith(Version, ": everyone needs the same version.")) << Version;
}

TEST_F(ZorvSessionSubsystemTest, TravelFailuresNameTheirKind)
{
    EXPECT_EQ(UZorvSessionSubsystem::TravelFailureName(3), "PackageMissing");
    EXPECT_EQ(UZorvSessionSubsystem::TravelFailureName(11), "ClientTravelFailure");
    // 11 still has a name of its own; 12 does not and gets the general text.
    EXPECT_EQ(UZorvSessionSubsystem::TravelFailureName(12), "Unknown ETravelFailure error occurred.");
    // Stands in for a join under way, so that the check at the end proves the failure cleared it.
    Sessions->JoinLabel = "CONNECTING TO 10.0.0.5:7777";
    // The detail text is empty, so the sentence has only the failure's kind to show: 3 gives
    // PackageMissing.
    Sessions->OnTravelFailure(nullptr, ETravelFailure(3), "");
    EXPECT_EQ(Sessions->StatusText, "Couldn't reach that site: PackageMissing");
    EXPECT_TRUE(Sessions->bStatusIsError);
    EXPECT_TRUE(Sessions->JoinLabel.empty());
}

TEST_F(ZorvSessionSubsystemTest, ASlowJoinIsGivenUpOnceAfterFortyFiveSeconds)
{
    Sessions->JoinLabel = "CONNECTING TO 10.0.0.5:7777";
    // With a start at 100 the limit falls at 145: the check at 144.9 is 44.9 seconds in and must
    // stay silent, the one at 145.1 is 45.1 seconds in and must give up.
    Sessions->JoinStartTime = 100;
    // Compared as a difference, so the test does not depend on how many statuses were set before
    // it.
    const int32 Before = Sessions->StatusCounter;
    Sessions->TickCheck(144.9);
    EXPECT_EQ(Sessions->StatusCounter, Before);
    Sessions->TickCheck(145.1);
    EXPECT_EQ(Sessions->StatusCounter, Before + 1);
    EXPECT_EQ(Sessions->StatusText, "Joining took too long. The host may have closed the site; try again.");
    EXPECT_TRUE(Sessions->JoinLabel.empty());
    EXPECT_TRUE(Sessions->bStatusIsError) << "a failed join: a menu opened after it shows the sentence";
    // 200 seconds after the start, well past the limit, but the join has already been given up and
    // its label is empty, so no second status may appear.
    Sessions->TickCheck(300);
    EXPECT_EQ(Sessions->StatusCounter, Before + 1) << "said once";
}

TEST(ZorvSessionAddress, TypedAddressesAreCheckedBeforeTheyTravel)
{
    struct FCase
    {
        const char* Text;
        const char* Host; // null: refused
        int32 Port;
        const char* Refusal;
    };
    // A missing port becomes 7777 and outer spaces are dropped. The port is judged before the
    // host: ":70000" is refused for its port, while ":7777" has a good port and is refused for its
    // empty host. Digits and dots do not always mean an IP address: "10.0.5" is refused, yet
    // "1.2..3" passes as a host name.
    const FCase Cases[] = {
        {"  10.0.0.5  ", "10.0.0.5", 7777, ""},
        {"10.0.0.5:", nullptr, 0, "\"10.0.0.5:\" has a bad port. Use an address like 192.168.1.23:7777."},
        {"10.0.0.5:70000", nullptr, 0, "\"10.0.0.5:70000\" has a bad port. Use an address like 192.168.1.23:7777."},
        {":70000", nullptr, 0, "\":70000\" has a bad port. Use an address like 192.168.1.23:7777."},
        {":7777", nullptr, 0, "\":7777\" isn't an address. Use one like 192.168.1.23."},
        {"10.0.0.256", nullptr, 0, "\"10.0.0.256\" isn't an address. Use one like 192.168.1.23."},
        {"10.0.5", nullptr, 0, "\"10.0.5\" isn't an address. Use one like 192.168.1.23."},
        {"10.0.0.5:7777.5", "10.0.0.5", 7777, ""},
        {"host.lan:7777", "host.lan", 7777, ""},
        {"1.2..3", "1.2..3", 7777, ""},
        {"", nullptr, 0, "Type the host's address first, e.g. 192.168.1.23 (they see it on their pause screen)."},
        // Host names reach the travel URL: only letters, digits, dots and hyphens.
        {"evil?listen", nullptr, 0, "\"evil?listen\" isn't an address. Use one like 192.168.1.23."},
        {"../../etc:80", nullptr, 0, "\"../../etc:80\" isn't an address. Use one like 192.168.1.23."},
        {"a b", nullptr, 0, "\"a b\" isn't an address. Use one like 192.168.1.23."},
    };
    for (const FCase& C : Cases)
    {
        // Declared inside the loop so that a value from the case before cannot make this one pass.
        FString Host, Refusal;
        int32 Port = 0;
        const bool bOk = UZorvSessionSubsystem::ParseJoinAddress(C.Text, Host, Port, Refusal);
        EXPECT_EQ(bOk, C.Host != nullptr) << C.Text;
        if (C.Host)
        {
            EXPECT_EQ(Host, C.Host) << C.Text;
            EXPECT_EQ(Port, C.Port) << C.Text;
        }
        else
        {
            // Host and Port are not compared after a refusal, so this table promises nothing about
            // what they hold then.
            EXPECT_EQ(Refusal, C.Refusal) << C.Text;
        }
    }
}

TEST_F(ZorvSessionSubsystemTest, RefusedAddressSaysWhyAndChangesNothing)
{
    EXPECT_FALSE(Sessions->JoinByAddress("10.0.5", nullptr));
    EXPECT_EQ(Sessions->StatusText, "\"10.0.5\" isn't an address. Use one like 192.168.1.23.");
    // An empty label shows that no join was started by the refused address.
    EXPECT_TRUE(Sessions->JoinLabel.empty());
}

TEST(ZorvSessionHosting, TheJoinPortIsThePortTheSiteListensOn)
{
    // Before any site listens (no world, the menu's) the port is the one a site of this run
    // will open: -NetPort= when given, else the game's.
    const FString SavedLine = FCommandLine::Get();
    struct FCase
    {
        const char* Switch;
        int32 Port;
    };
    for (const FCase& Case : {FCase{"", 7777}, FCase{" -NetPort=7791", 7791}, FCase{" -NetPort=28530", 28530}})
    {
        // Each case is built from the saved line, so switches do not pile up: the third sees only
        // 28530, not 7791 as well. The leading space in Switch keeps it apart from the last
        // argument already there.
        FCommandLine::Set(SavedLine + Case.Switch);
        EXPECT_EQ(UZorvSessionSubsystem::GetJoinPort(nullptr), Case.Port) << Case.Switch;
        EXPECT_EQ(UZorvSessionSubsystem::GetJoinAddress(nullptr), UZorvSessionSubsystem::GetLocalIPv4() + Str::Printf(":%d", Case.Port)) << Case.Switch;
        // The hint ends in the address only when Steam is offline, so it is compared only then.
        if (!UZorvSessionSubsystem::IsSteamOnline())
        {
            EXPECT_TRUE(Str::EndsWith(UZorvSessionSubsystem::GetInviteHint(nullptr), UZorvSessionSubsystem::GetJoinAddress(nullptr) + "."))
                << Case.Switch;
        }
    }
    // The checks above are EXPECTs, which carry on after a failure, so this line is reached and
    // later tests get their own command line back.
    FCommandLine::Set(SavedLine);
}

TEST(ZorvSessionHosting, AdvertisedDepthIsWholeMetresNeverBelowZero)
{
    // The fraction is dropped, not rounded: 12.9 gives 12, not 13.
    EXPECT_EQ(UZorvSessionSubsystem::AdvertisedDepth(12.9f), 12);
    EXPECT_EQ(UZorvSessionSubsystem::AdvertisedDepth(-4.f), 0);
    // Converting NaN to an integer is undefined in C++, and a plain "less than zero" test does not
    // catch it, so it has a case of its own.
    EXPECT_EQ(UZorvSessionSubsystem::AdvertisedDepth(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(ZorvSessionSubsystemTest, ListJoinsRefuseFullSitesAndOtherBuilds)
{
    // The first list holds the network's rows 0 to 2, the second the friends' only row. MOOR and
    // LOBBY are each both full and of another build, so the sentence shown reveals which check
    // comes first in each list.
    Sessions->SetListsForTest({Listing("MOOR", 4, 4, "r7", true), Listing("FEN", 1, 4, "r7", true), Listing("TOR", 4, 4, "", false)},
                              {Listing("LOBBY", 4, 4, "", true)});
    APlayerController* PC = NewObject<APlayerController>();
    EXPECT_FALSE(Sessions->JoinLanSite(0, PC));
    EXPECT_EQ(Sessions->StatusText, "MOOR is full (4/4 crew).") << "the network list checks the crew first";
    EXPECT_FALSE(Sessions->JoinLanSite(1, PC));
    EXPECT_EQ(Sessions->StatusText, "FEN runs a different build of ZORVANE (r7; yours is dev). Both players need the same zip.");
    // Index 3 is one past the last of the three network rows, the nearest index that must be
    // refused.
    EXPECT_FALSE(Sessions->JoinLanSite(3, PC));
    EXPECT_EQ(Sessions->StatusText, "That site is no longer listed. Refresh and try again.");
    // LOBBY has an empty build, which the sentence shows as "unknown".
    EXPECT_FALSE(Sessions->JoinSteamSite(0, PC));
    EXPECT_EQ(Sessions->StatusText, "LOBBY runs a different build of ZORVANE (unknown; yours is dev). Both players need the same zip.")
        << "the friends' list checks the build first";
    EXPECT_FALSE(Sessions->JoinSteamSite(5, PC));
    EXPECT_EQ(Sessions->StatusText, "That site is no longer listed. Wait for the list to refresh and try again.");
    EXPECT_TRUE(Sessions->JoinLabel.empty());
    PC->MarkAsGarbage();
}

TEST(ZorvSiteListing, ReadsTheKeysAndTellsBuildsApart)
{
    FZorvSessionSearchResult R;
    R.OwningUserName = "hana-pc";
    R.OwningUserId = R.SessionId = "s1";
    // A negative ping must be listed as 0.
    R.PingMs = -3;
    R.HostAddress = "127.0.0.1:7777";
    // The site name and crew limit keys are left out on purpose of the checks below: the name
    // becomes UNNAMED SITE and the limit 4, which is where the 4 in "2/4" comes from.
    R.Settings.Set("ZORVDAY", 3);
    R.Settings.Set("ZORVCREW", 2);
    R.Settings.Set("ZORVDEPTH", 12);
    FZorvSiteListing L;
    ASSERT_TRUE(FZorvSiteListing::FromSearchResult(R, false, "dev", L));
    EXPECT_EQ(L.Name, "UNNAMED SITE");
    EXPECT_EQ(L.Host, "hana-pc");
    EXPECT_EQ(L.Day, 3);
    EXPECT_EQ(L.MaxCrew, 4);
    EXPECT_EQ(L.PingMs, 0);
    EXPECT_FALSE(L.bDifferentBuild) << "a network site without the build key is joinable";
    EXPECT_EQ(L.Describe(), "hana-pc's site - Day 3 - 12 m - 2/4");
    EXPECT_FALSE(FZorvSiteListing::FromSearchResult(R, true, "dev", L)) << "a lobby without the game tag is another game's";
    // Upper case here and lower case in the invite test are both accepted as the game tag.
    R.Settings.Set("ZORVANE_GAME", "ZORVANE");
    ASSERT_TRUE(FZorvSiteListing::FromSearchResult(R, true, "dev", L));
    EXPECT_TRUE(L.bDifferentBuild) << "a lobby without the build key counts as another build";
    R.Settings.Set("ZORVANE_BUILD", "DEV");
    // Only the escape and bell characters go; the printable characters between them stay, so
    // "Moor]0;x" is left.
    R.Settings.Set("ZORVSITE", "Moor\x1b]0;x\x07");
    ASSERT_TRUE(FZorvSiteListing::FromSearchResult(R, false, "dev", L));
    EXPECT_FALSE(L.bDifferentBuild) << "builds compare without regard to case";
    EXPECT_EQ(L.Name, "Moor]0;x") << "no control characters from another machine";
}

TEST_F(ZorvSessionSubsystemTest, AcceptedInvitesAreCheckedBeforeTheyWait)
{
    // One invite gains its keys step by step, so each call gets past the check that stopped the
    // one before: opening, game tag, crew, and finally acceptance.
    FZorvSessionSearchResult Invite;
    Invite.OwningUserId = Invite.SessionId = "lobby-1";
    Invite.Settings.Set("ZORVSITE", "MOOR");
    Sessions->OnSteamInviteAccepted(false, Invite);
    EXPECT_EQ(Sessions->StatusText, "That Steam invite didn't open: the site may have closed, or the host runs a different build of ZORVANE.");
    Sessions->OnSteamInviteAccepted(true, Invite);
    EXPECT_EQ(Sessions->StatusText, "That Steam invite isn't for ZORVANE (the test app id is shared with other games).");
    Invite.Settings.Set("ZORVANE_GAME", "zorvane");
    Invite.Settings.Set("ZORVANE_BUILD", "dev");
    // No crew limit is set, so the default of 4 applies and a crew of 4 is full.
    Invite.Settings.Set("ZORVCREW", 4);
    Sessions->OnSteamInviteAccepted(true, Invite);
    EXPECT_EQ(Sessions->StatusText, "MOOR is full (4/4 crew).");
    // Covers all three refusals above: none of them may leave a join waiting.
    EXPECT_FALSE(Sessions->PendingInviteJoin.has_value());
    Invite.Settings.Set("ZORVCREW", 2);
    // Taken after the refusals, which set statuses of their own, so only the accepted invite is
    // measured.
    const int32 Said = Sessions->StatusCounter;
    Sessions->OnSteamInviteAccepted(true, Invite);
    EXPECT_EQ(Sessions->StatusCounter, Said) << "a good invite waits quietly for play to begin";
    // Fatal, unlike the checks around it, because without a pending join the name below has
    // nothing to describe.
    ASSERT_TRUE(Sessions->PendingInviteJoin.has_value());
    EXPECT_EQ(Sessions->PendingInviteJoinName, "MOOR");
}
