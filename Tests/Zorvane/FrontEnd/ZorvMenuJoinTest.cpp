/*
 * Drives the menu's join flow through a real game instance, world, menu controller and HUD, with
 * no host on the other end. The fixture leaves the title, opens the Join page and points the HUD
 * at its own canvas. The tests put listings or join state into the session subsystem, draw a frame
 * and read back the recorded texts and hit boxes, or send clicks and keys and read the toast.
 * Texts and boxes exist only after a frame is drawn, so a change of state needs a new frame before
 * they are read. The Steam service and the UI draw state outlive a test, so the fixture puts them
 * back. The command line join runs on an engine of its own instead.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/World.h"
#include "Zorvane/Online/ZorvLanSessions.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Online/ZorvSteamService.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "TestPort.h"

namespace
{
// Signed in, but with no sessions interface, and its friend calls return false without running
// their callbacks. That is enough for the pages to show their Steam parts while no friend search
// can ever finish. The nickname shows up in capitals, as in "REQUESTED BY: HANA".
class FOnlineSteam final : public IZorvSteamService
{
public:
    FString GetName() const override { return "STEAM"; }
    bool IsLoggedIn() const override { return true; }
    FString GetNickname() const override { return "Hana"; }
    FString GetUserId() const override { return "7656"; }
    IZorvOnlineSessions* GetSessions() override { return nullptr; }
    bool ReadFriendsInGame(TFunction<void(bool, const TArray<FString>&)>) override { return false; }
    bool FindFriendSession(const FString&, TFunction<void(bool, const TArray<FZorvSessionSearchResult>&)>) override { return false; }
    bool ShowInviteDialog() override { return false; }
};

// With MaxCrew fixed at 4, the default crew of 1 leaves room and Site(0, 4) makes a full site. The
// index goes into the name, so toasts and rows can be told apart.
FZorvSiteListing Site(int32 I, int32 Crew = 1, int32 Ping = 12)
{
    FZorvSiteListing L;
    L.Name = Str::Printf("SITE %d", I);
    L.Host = "hana";
    L.Crew = Crew;
    L.MaxCrew = 4;
    L.Day = 2;
    L.DepthM = 12;
    L.PingMs = Ping;
    L.Build = "dev";
    return L;
}

class ZorvMenuJoinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This state is shared by the whole process, so it is reset here and again in TearDown.
        // Otherwise one test's drawing could carry over into the next.
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        GameInstance = NewObject<UGameInstance>();
        GameInstance->Init();
        Sessions = UZorvSessionSubsystem::Get(GameInstance);
        ASSERT_NE(Sessions, nullptr);
        // Searches the page starts go to a port of this test's own.
        Sessions->GetLanSessions()->BeaconPort = ZorvTest::TestPort(28542);
        World = UWorld::CreateWorld(GameInstance, FName("MenuJoinTest"));
        World->BeginPlay();
        Menu = World->SpawnActor<AZorvMenuController>();
        ASSERT_NE(Menu, nullptr);
        Menu->SetIsLocalPlayerController(true);
        Menu->ClientSetHUD(AZorvMenuHUD::StaticClass());
        Hud = Menu->GetHUD<AZorvMenuHUD>();
        ASSERT_NE(Hud, nullptr);
        Hud->Canvas = &Canvas;
        Menu->TitleClock = 0;
        Menu->LeaveTitle();
        // Last on purpose: opening this page starts a search at once, which must already find the
        // test's beacon port set above.
        Menu->SetPage(EZorvMenuPage::Join);
    }
    void TearDown() override
    {
        // The service is static and would outlast the fixture. Tests that begin with Steam off
        // depend on it being taken away here.
        UZorvSessionSubsystem::SetSteamService(nullptr);
        // The canvas is a member of the fixture, so the HUD lets go of it before the world is
        // ended.
        Hud->Canvas = nullptr;
        World->EndWorld(EEndPlayReason::Quit, true);
        GameInstance->Shutdown();
        GameInstance->MarkAsGarbage();
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }
    // Draws one frame and leaves only that frame's texts and boxes to be read. Log, hit boxes and
    // focus list are emptied first, or rows of an earlier frame would be counted again. The clocks
    // are then set so that leaving the title, waking and changing the page each lie three seconds
    // back, and the frame shows the page well after its opening.
    void DrawFrame()
    {
        Log.Records.clear();
        Hud->GetHitBoxes().Clear();
        Hud->UIContext.FocusList.clear();
        Menu->TitleClock = Menu->TitleLeftAt + 3;
        Menu->WakeTime = Menu->Now() - 3;
        Menu->PageTime = Menu->Now() - 3;
        Hud->DrawHUD();
    }
    int32 BoxesStartingWith(const char* Prefix) const
    {
        int32 Count = 0;
        for (const auto& Box : Hud->GetHitBoxes().GetBoxes())
        {
            // At most one character may follow the prefix, which keeps other ids out of the row
            // count. For "L_" the limit is three characters: "L_3" counts, "L_Back" does not. A
            // row index of two digits would not count either.
            Count += Str::StartsWith(Box.Name, Prefix, ESearchCase::IgnoreCase) && Box.Name.size() <= strlen(Prefix) + 1 ? 1 : 0;
        }
        return Count;
    }
    // Looks at the last drawn frame only, so DrawFrame has to come first. The whole name must
    // match, ignoring case.
    bool HasBox(const char* Id) const
    {
        for (const auto& Box : Hud->GetHitBoxes().GetBoxes())
        {
            if (Str::EqualsIgnoreCase(Box.Name, Id))
            {
                return true;
            }
        }
        return false;
    }

    UCanvas Canvas{1920, 1080};
    UGameInstance* GameInstance = nullptr;
    UZorvSessionSubsystem* Sessions = nullptr;
    UWorld* World = nullptr;
    AZorvMenuController* Menu = nullptr;
    AZorvMenuHUD* Hud = nullptr;
    // Must stay declared before Scope, which is built with a reference to it. Members are
    // destroyed in reverse order, so the scope also ends before the log goes.
    FZorvDrawLog Log;
    FZorvDrawLog::FScope Scope{Log};
};
} // namespace

TEST_F(ZorvMenuJoinTest, RowCapsFollowWhetherSteamIsOnline)
{
    TArray<FZorvSiteListing> Five;
    for (int32 I = 0; I < 5; ++I)
    {
        Five.push_back(Site(I));
    }
    // Five listings are more than any cap tested below, so the row counts show the caps and not
    // the length of the lists. The friends' list is filled while Steam is off, to show that it
    // draws no rows then.
    Sessions->SetListsForTest(Five, Five);
    DrawFrame();
    EXPECT_EQ(BoxesStartingWith("L_"), 4) << "Steam off: four network rows";
    EXPECT_EQ(BoxesStartingWith("SF_"), 0);
    // The two escaped bytes are the middle dot in UTF-8. The space behind them matters: a hex
    // escape takes in any hex digits that follow it directly.
    EXPECT_NE(Log.FindText("STEAM IS OFF  \xC2\xB7  LAN AND ADDRESS ONLY"), nullptr);
    EXPECT_NE(Log.FindText("A. SITES ON YOUR NETWORK"), nullptr);
    EXPECT_NE(Log.FindText("B. OR THE HOST'S ADDRESS (THEY SEE IT ON THEIR TAB CREW BOARD)"), nullptr);

    // The lists stay as they are and only the service changes. The network section moves from
    // letter A to B, and its rows drop from four to two beside the three friends' rows.
    UZorvSessionSubsystem::SetSteamService(std::make_shared<FOnlineSteam>());
    DrawFrame();
    EXPECT_EQ(BoxesStartingWith("L_"), 2) << "Steam on: two network rows";
    EXPECT_EQ(BoxesStartingWith("SF_"), 3) << "three friends' rows";
    EXPECT_NE(Log.FindText("REQUESTED BY: HANA"), nullptr);
    EXPECT_NE(Log.FindText("B. SITES ON YOUR NETWORK"), nullptr);
    EXPECT_NE(Log.FindText("HANA'S SITE  \xC2\xB7  DAY 2  \xC2\xB7  12 M"), nullptr);
}

TEST_F(ZorvMenuJoinTest, AFullRowIsRedAndStillRegisters)
{
    // Crew 4 of 4 makes the row full. It stays clickable because the refusal comes from the
    // session subsystem, not from a missing hit box.
    Sessions->SetListsForTest({Site(0, 4)}, {});
    DrawFrame();
    EXPECT_TRUE(HasBox("L_0")) << "the session subsystem answers a full site with its reason";
    const FZorvDrawRecord* Status = Log.FindText("4/4 CREW  \xC2\xB7  12 MS");
    ASSERT_NE(Status, nullptr);
    EXPECT_TRUE(ZorvPalette::Matches(Status->Colour, ZorvPalette::StampRed));
    EXPECT_NE(Log.FindText("full"), nullptr);
    EXPECT_EQ(Log.FindText("sign on"), nullptr);
    EXPECT_NE(Log.FindText("HOST HANA  \xC2\xB7  DAY 2  \xC2\xB7  dev"), nullptr);
    Menu->HandleClick("L_0");
    EXPECT_EQ(Menu->Toast, "") << "the toast follows the status on the next tick";
    // The click leaves the reason in the session's status, and this tick carries it over to the
    // toast.
    Menu->TickMenu(0.016f, -1, -1);
    EXPECT_EQ(Menu->Toast, "SITE 0 is full (4/4 crew).");
}

TEST_F(ZorvMenuJoinTest, FriendsRowTextsFollowPingAndBuild)
{
    FZorvSiteListing Quiet = Site(0, 1, 0);
    EXPECT_EQ(AZorvMenuHUD::SteamRowStatus(Quiet), "1/4 CREW") << "ping 0: no milliseconds";
    EXPECT_EQ(AZorvMenuHUD::SteamRowStatus(Site(1, 2, 40)), "2/4 CREW  \xC2\xB7  40 MS");
    // A different build takes the place of the crew count: the same listing read "1/4 CREW" a
    // moment ago. Its action text also changes, although three places are free.
    Quiet.bDifferentBuild = true;
    EXPECT_EQ(AZorvMenuHUD::SteamRowStatus(Quiet), "DIFFERENT VERSION");
    // Friends' rows are drawn only with Steam on, so the service is needed before the frame. The
    // calls above are static and need neither.
    UZorvSessionSubsystem::SetSteamService(std::make_shared<FOnlineSteam>());
    Sessions->SetListsForTest({}, {Quiet});
    DrawFrame();
    EXPECT_NE(Log.FindText("update first"), nullptr) << "even with room";
    EXPECT_TRUE(HasBox("SF_0"));
}

TEST_F(ZorvMenuJoinTest, SearchDotsAndEmptyListLines)
{
    const char* Dots[] = {"searching", "searching.", "searching..", "searching...", "searching"};
    for (int32 I = 0; I < 5; ++I)
    {
        // Each step lasts a third of a second and the fourth one wraps: at about 0.68 s there are
        // two dots, at 1.34 s none again. The added 0.01 keeps the sample clear of the step's
        // edge, where rounding could give the step before.
        EXPECT_EQ(AZorvMenuHUD::SearchingText("searching", I / 3.0 + 0.01), Dots[I]) << I;
    }
    // A negative list time draws the line for a search without a result so far. With a time of 5
    // and the list still empty, the page says that none were found.
    Sessions->LanListTime = -1;
    DrawFrame();
    EXPECT_NE(Log.FindText("Looking for sites on your network..."), nullptr);
    Sessions->LanListTime = 5;
    DrawFrame();
    EXPECT_NE(Log.FindText("None found yet. The host opens one with NEW SITE or CONTINUE, and it shows up here."), nullptr);
    EXPECT_FALSE(HasBox("J_Go")) << "no address, no JOIN";
}

TEST_F(ZorvMenuJoinTest, AnEmptyOrBadAddressIsRefusedAsTheToast)
{
    // Enter in the empty field gives the toast directly, with no tick in between, unlike the
    // refusal of a full site.
    Menu->HandleClick("J_Field");
    Menu->InputKey(EKeys::Enter);
    EXPECT_EQ(Menu->Toast, "Type the host's address first, e.g. 192.168.1.23 (they see it on their pause screen).");
    Menu->HandleClick("J_Field");
    // Only three of the four parts of an address. JOIN appears as soon as there is text, and the
    // form of the address is checked when it is pressed.
    Menu->TypeText("10.0.5");
    EXPECT_EQ(Menu->JoinAddress, "10.0.5");
    DrawFrame();
    EXPECT_TRUE(HasBox("J_Go"));
    Menu->HandleClick("J_Go");
    EXPECT_EQ(Menu->Toast, "\"10.0.5\" isn't an address. Use one like 192.168.1.23.");
    // A refusal also ends the editing and leaves no join label, so no telegraph covers the menu.
    EXPECT_FALSE(Menu->bEditingAddress);
    EXPECT_TRUE(Sessions->JoinLabel.empty());
}

TEST(ZorvMenuJoinIds, RowIdsAreAPrefixAndAnIndex)
{
    // The prefix is matched ignoring case and the rest must be a short, plain number. An empty
    // rest, a letter, a minus sign and four digits are refused. "L_Back" shares the prefix of the
    // rows, so it must not be taken for one.
    int32 Index = -1;
    EXPECT_TRUE(AZorvMenuController::ReadRowIndex("L_3", "L_", Index));
    EXPECT_EQ(Index, 3);
    EXPECT_TRUE(AZorvMenuController::ReadRowIndex("sf_0", "SF_", Index));
    EXPECT_EQ(Index, 0);
    for (const char* Bad : {"L_", "L_x", "L_-1", "L_1234", "L_Back"})
    {
        EXPECT_FALSE(AZorvMenuController::ReadRowIndex(Bad, "L_", Index)) << Bad;
    }
}

TEST_F(ZorvMenuJoinTest, EscapeCancelsAJoinUnderWayAndStaysOnThePage)
{
    EXPECT_TRUE(Sessions->bLanSearching) << "opening the page searched at once";
    // The join is made up by setting these two fields, and nothing connects. A label that isn't
    // empty is what draws the telegraph and what Escape cancels.
    Sessions->JoinLabel = "JOINING SITE 42";
    Sessions->JoinStartTime = 1;
    DrawFrame();
    EXPECT_NE(Log.FindText("JOINING SITE 42"), nullptr) << "the telegraph while the join runs";
    EXPECT_TRUE(Menu->InputKey(EKeys::Escape));
    EXPECT_EQ(Menu->Toast, "Join cancelled.");
    EXPECT_TRUE(Sessions->JoinLabel.empty());
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Join);
    // The first Escape emptied the label, so this one finds no join to cancel and leaves the page.
    EXPECT_TRUE(Menu->InputKey(EKeys::Escape));
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main) << "without a join, Escape goes back";
}

TEST_F(ZorvMenuJoinTest, ATelegraphCoversTheMenuWhileAJoinIsUnderWay)
{
    Sessions->JoinLabel = "CONNECTING TO 10.0.0.5:7777";
    Sessions->JoinStartTime = 1;
    DrawFrame();
    // The slip is 760 wide and centred on the 1920 canvas, so its left edge is at 580 and the
    // heading is expected at 614.
    const float X = (1920 - 760) / 2.f;
    const FZorvDrawRecord* Head = Log.FindText("DAVOZEZU TELEGRAPH  \xC2\xB7  CREW TRANSFER");
    ASSERT_NE(Head, nullptr);
    EXPECT_NEAR(Head->X, X + 34, 0.01f);
    EXPECT_NEAR(Head->Y, 353, 0.01f);
    EXPECT_EQ(Head->Spacing, 100);
    const FZorvDrawRecord* Stop = Log.FindText("STOP.  ESC TO CANCEL.  STOP.");
    ASSERT_NE(Stop, nullptr);
    EXPECT_NEAR(Stop->Y, 487, 0.01f);
    // Without this flag the loop would pass even if the line were never drawn.
    bool bLine = false;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        // The line ends in moving dots, so the exact text depends on the moment of drawing. Only
        // its start is compared, and what follows must be zero to three dots and nothing else. The
        // label has 27 characters, so a text of 29 has two dots. The check of the start also keeps
        // the subtraction below from going under zero.
        if (Str::StartsWith(R.Text, "CONNECTING TO 10.0.0.5:7777"))
        {
            bLine = true;
            EXPECT_NEAR(R.Y, 395, 0.01f);
            EXPECT_NEAR(R.Size, 34, 1e-4f);
            const size_t Dots = R.Text.size() - strlen("CONNECTING TO 10.0.0.5:7777");
            EXPECT_LE(Dots, 3u);
            EXPECT_EQ(R.Text.find_first_not_of('.', strlen("CONNECTING TO 10.0.0.5:7777")), FString::npos);
        }
    }
    EXPECT_TRUE(bLine);
    Sessions->JoinLabel.clear();
    DrawFrame();
    EXPECT_EQ(Log.FindText("STOP.  ESC TO CANCEL.  STOP."), nullptr);
}

TEST_F(ZorvMenuJoinTest, TheSitesPageArmsAFriendsInviteThatLeavingThePageDrops)
{
    Menu->SetPage(EZorvMenuPage::Sites);
    DrawFrame();
    EXPECT_FALSE(HasBox("SI_Invite")) << "no invite button while Steam is off";
    // Takes effect on the next frame: the page looks for Steam while it draws, so it needn't be
    // opened again.
    UZorvSessionSubsystem::SetSteamService(std::make_shared<FOnlineSteam>());
    DrawFrame();
    EXPECT_TRUE(HasBox("SI_Invite"));
    EXPECT_NE(Log.FindText("INVITE STEAM FRIENDS"), nullptr);
    // The button is a toggle on one flag in the session subsystem: this click arms it, the next
    // one disarms it. The id in small letters shows that clicks ignore case.
    Menu->HandleClick("si_invite");
    EXPECT_TRUE(Sessions->bInviteWhenLobbyReady);
    EXPECT_EQ(Menu->Toast, "Pick a site: Steam's invite window opens as soon as it's up.");
    DrawFrame();
    EXPECT_NE(Log.FindText("INVITING: PICK A SITE"), nullptr);
    EXPECT_NE(Log.FindText("Steam's invite window opens when the site is up. Click again to cancel."), nullptr);
    Menu->HandleClick("SI_Invite");
    EXPECT_FALSE(Sessions->bInviteWhenLobbyReady);
    EXPECT_EQ(Menu->Toast, "Invite cancelled.");
    Menu->HandleClick("SI_Invite");
    ASSERT_TRUE(Sessions->bInviteWhenLobbyReady);
    // A tick on the SITES page must leave the flag alone. Once the page has changed, the same tick
    // has to find it dropped, or a site opened later would still bring up the invite window.
    Menu->TickSessions(0.016f);
    EXPECT_TRUE(Sessions->bInviteWhenLobbyReady) << "kept while SITES is up";
    Menu->SetPage(EZorvMenuPage::Main);
    Menu->TickSessions(0.016f);
    EXPECT_FALSE(Sessions->bInviteWhenLobbyReady) << "another page drops it";
}

// "zorvane 127.0.0.1:7791" joins at once, before any menu: the connecting label and the join's
// own time-out and sentences as for a typed address, and none of the menu's site or pages built
// first. When the join fails the menu comes with the sentence and the address in the field for
// a retry. A bad address is refused on the menu's join page.
TEST(ZorvMenuStartJoin, ACommandLineAddressJoinsAtOnceAndComesBackToTheMenuForARetry)
{
    // Label decides which half of the loop a case runs through. Toast is compared only for a
    // refused address, while a join that timed out is compared with the session's status text.
    struct FCase
    {
        const char* Address;
        const char* Label; // "" for refused
        const char* Toast;
    };
    // In the second address 256 is one more than a part of an IPv4 address can hold, so it is
    // refused before anything connects.
    const FCase Cases[] = {
        {"127.0.0.1:7791", "CONNECTING TO 127.0.0.1:7791", ""},
        {"10.0.0.256:7777", "", "\"10.0.0.256:7777\" isn't an address. Use one like 192.168.1.23."},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Address);
        UEngine* Engine = NewObject<UEngine>(nullptr, "StartJoinEngine");
        Engine->Init();
        Engine->DefaultMap = "L_Menu";
        TArray<FString> Connects;
        // Stands in for the network: it notes the target and reports success, so the join counts
        // as under way without a connection being made.
        Engine->ClientTravelHandler = [&Connects](UEngine*, const FURL& URL, FString&) {
            Connects.push_back(Str::Printf("%s:%d", URL.Host.c_str(), URL.Port));
            return true;
        };
        UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(Engine->GetGameInstance());
        ASSERT_NE(Sessions, nullptr);
        Sessions->GetLanSessions()->BeaconPort = ZorvTest::TestPort(28543);
        FString Error;
        ASSERT_TRUE(Engine->LoadStartMap(C.Address, Error)) << Error;
        // Looked up afresh at each use, since the controller comes with the menu's world. It gives
        // null while no menu is open.
        const auto MenuOf = [Engine]() { return Cast<AZorvMenuController>(Engine->GetGameInstance()->GetFirstLocalPlayerController()); };
        EXPECT_EQ(Sessions->JoinLabel, C.Label);
        AZorvMenuController* Menu = nullptr;
        if (*C.Label)
        {
            EXPECT_EQ(Connects, TArray<FString>{C.Address}) << "the engine connects at once";
            EXPECT_TRUE(Sessions->PendingStartAddress.empty()) << "nothing left for a menu to join";
            EXPECT_EQ(Engine->GetCurrentWorld(), nullptr) << "no menu map was opened before the join";
            EXPECT_EQ(MenuOf(), nullptr);
            EXPECT_GT(Sessions->JoinStartTime, 0.0) << "the 45 s time-out runs";
            // The frames wait for the host in a world of nothing, which shows whom it calls.
            UWorld* Waiting = Engine->OpenEmptyWorld(FName("Joining"), NM_Client);
            int32 Cards = 0;
            for (AZorvMenuHUD* Card : TActorRange<AZorvMenuHUD>(Waiting))
            {
                Cards += Card ? 1 : 0;
            }
            EXPECT_EQ(Cards, 1) << "the join's telegraph shows while it waits";
            // Nobody answers: the net layer opens the menu, which says why.
            Sessions->OnNetworkFailure(Engine->GetCurrentWorld(), ENetworkFailure::ConnectionTimeout, "the host did not answer");
            EXPECT_EQ(Sessions->StatusText, "No answer from 127.0.0.1:7791. Is the host's site open, and are you on the same network?");
            // The test opens the menu itself here. This menu did not exist when the join began, so
            // the address and the sentence can only reach it through the session subsystem.
            ASSERT_TRUE(Engine->LoadMap("L_Menu", Error)) << Error;
            Menu = MenuOf();
            ASSERT_NE(Menu, nullptr);
            EXPECT_EQ(Menu->JoinAddress, C.Address) << "kept for a retry";
            EXPECT_EQ(Menu->Toast, Sessions->StatusText);
        }
        else
        {
            EXPECT_TRUE(Connects.empty());
            Menu = MenuOf();
            ASSERT_NE(Menu, nullptr) << "a refused address is shown on the menu";
            Menu->TickMenu(0.016f, -1.f, -1.f);
            EXPECT_EQ(Menu->JoinAddress, C.Address);
            EXPECT_TRUE(Sessions->PendingStartAddress.empty());
            EXPECT_FALSE(Engine->HasPendingTravel());
            EXPECT_EQ(Menu->Toast, C.Toast);
        }
        Engine->Shutdown();
        Engine->MarkAsGarbage();
        // The next case makes an engine under the same name, so this one is cleared away now
        // instead of at some later collection.
        FObjectTable::Get().PurgeGarbage();
    }
}
