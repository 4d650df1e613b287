/*
 * Drives the front end's controller and HUD as a player would, with keys and clicks going into the
 * controller and frames drawn onto a canvas, then checks the page, the recorded travel strings,
 * the hit boxes and the logged draw calls. The fixture swaps the process-wide site store and
 * travel sink for fakes, so deletes wait for the test's answer and no map is opened. Hit boxes and
 * the focus list come from drawing, so a test draws a frame before it looks at boxes or steps the
 * focus. Tests outside the fixture call static helpers or the store that works on real files.
 */
#include "Zorvane/UI/ZorvUITestSupport.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Engine/World/World.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/Online/ZorvSiteListing.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/Player/ZorvLookPreview.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Engine/Core/PlatformTime.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include <algorithm>

namespace
{
FZorvSiteInfo Site(const char* Slot, const char* Name)
{
    FZorvSiteInfo Info;
    Info.Slot = Slot;
    Info.DisplayName = Name;
    return Info;
}

// Gives the key that types a character. Upper and lower case letters give the same key, so the
// case of the result is decided by the field that takes it. A colon arrives as the Semicolon key,
// which the address field has to turn back into ':'.
FKey KeyFor(char C)
{
    static const char* Digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
    switch (C)
    {
    case ' ': return EKeys::SpaceBar;
    case '.': return FKey("Period");
    case ':': return FKey("Semicolon");
    case '-': return FKey("Hyphen");
    default: break;
    }
    return C >= '0' && C <= '9' ? EKeys::FindKey(Digits[C - '0']) : EKeys::FindKey(FString(1, Str::ToUpperChar(C)));
}

/// A temporary settings file in place of the player's for as long as it lives.
struct FTempSettingsFile
{
    // The order of these members matters. Config is built from Dir's path and is destroyed before
    // the directory goes. Previous takes the old pointer before the constructor body replaces it,
    // and the destructor body puts it back while Config still exists.
    FScopedTempDir Dir;
    FConfigCache Config{Dir.Get() + "/Config", Dir.Get() + "/Default"};
    FConfigCache* const Previous = GConfig;
    FTempSettingsFile() { GConfig = &Config; }
    ~FTempSettingsFile() { GConfig = Previous; }
};

// Holds one menu in its own world for each test. The store, the sink and the UI draw state are
// shared by the whole process, so they are set before a test and put back after it; otherwise one
// test's sites or focus would show up in the next.
class ZorvMenuControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        // Both hooks are copied before they are overwritten below, since TearDown can only put
        // back what was saved here.
        SavedStore = AZorvMenuController::SiteStore();
        SavedSink = AZorvMenuController::TravelSink();
        FZorvMenuSiteStore& Store = AZorvMenuController::SiteStore();
        // Stored is read at the moment of the call, so a test can change it at any time and the
        // menu sees the new list the next time it asks.
        Store.ListSites = [this] { return Stored; };
        // Records the request and keeps the callback without answering. The test decides later,
        // through PendingDone, when the answer comes and whether the delete worked. A second
        // request replaces the callback of the first.
        Store.DeleteSite = [this](const FString& Slot, TFunction<void(bool)> OnDone) {
            DeleteRequests.push_back(Slot);
            PendingDone = std::move(OnDone);
        };
        // Counts the lookups and reports that there is no picture, which lets a test see whether a
        // miss is asked for twice.
        Store.LoadThumbnail = [this](const FString&) {
            ++ThumbnailLoads;
            return TSharedPtr<FRenderTexture>();
        };
        // A fixed slot name keeps the travel strings the same on every run, so they can be
        // compared whole.
        Store.MakeNewSlotName = [] { return FString("Site_20261219_063000"); };
        // Takes the place of the map change: the map and its options are written down as one
        // string with a blank between them.
        AZorvMenuController::TravelSink() = [this](AZorvMenuController&, const FString& Map, const FString& Options) {
            Travels.push_back(Map + " " + Options);
        };
        World = UWorld::CreateWorld(nullptr, FName("MenuControllerTest"));
        World->BeginPlay();
        Menu = World->SpawnActor<AZorvMenuController>();
        ASSERT_NE(Menu, nullptr);
        Menu->SetIsLocalPlayerController(true);
        Menu->ClientSetHUD(AZorvMenuHUD::StaticClass());
        Hud = Menu->GetHUD<AZorvMenuHUD>();
        ASSERT_NE(Hud, nullptr);
        Hud->Canvas = &Canvas;
    }
    void TearDown() override
    {
        // The canvas belongs to the fixture, so the HUD lets go of it first. The world ends before
        // the hooks are put back, so anything the menu asks for while it shuts down still reaches
        // the fakes.
        Hud->Canvas = nullptr;
        World->EndWorld(EEndPlayReason::Quit, true);
        AZorvMenuController::SiteStore() = SavedStore;
        AZorvMenuController::TravelSink() = SavedSink;
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }
    /// Leaves the title for the main page the way the title clock does.
    void OnMain()
    {
        // A clock of 0 marks the title as running. Before that, a key is swallowed and the title
        // stays, as the first test shows.
        Menu->TitleClock = 0;
        Menu->LeaveTitle();
    }
    /// Draws one frame of the front end, so that its hit boxes and focus list are this frame's.
    void DrawFrame()
    {
        // Moves the three start times three seconds into the past, so that fades driven by them
        // are over. Checks of exact alpha values and of boxes that appear after a fade rely on
        // this.
        Menu->TitleClock = Menu->TitleLeftAt + 3;
        Menu->WakeTime = Menu->Now() - 3;
        Menu->PageTime = Menu->Now() - 3;
        Hud->DrawHUD();
    }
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

    TArray<FZorvSiteInfo> Stored;
    TArray<FString> DeleteRequests;
    // Empty until a delete has been requested; calling it plays the store's answer.
    TFunction<void(bool)> PendingDone;
    int32 ThumbnailLoads = 0;
    TArray<FString> Travels;
    FZorvMenuSiteStore SavedStore;
    AZorvMenuController::FTravelSink SavedSink;
    UCanvas Canvas{1920, 1080};
    UWorld* World = nullptr;
    AZorvMenuController* Menu = nullptr;
    AZorvMenuHUD* Hud = nullptr;
    FZorvDrawLog Log;
    // Declared after Log because it is built from it. Members are destroyed in reverse order, so
    // the recording ends before the log is gone.
    FZorvDrawLog::FScope Scope{Log};
};
} // namespace

TEST_F(ZorvMenuControllerTest, TitleLeavesAtFiveAndAHalfSecondsAndMainIdlesAfterThirty)
{
    EXPECT_TRUE(Menu->InputKey(EKeys::A)) << "a key before the title runs is consumed";
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Title);
    Menu->TitleClock = 0;
    // 5.4 s is still short of the limit, and 0.1 s more reaches 5.5. TitleLeftAt then keeps the
    // clock's value at that moment.
    Menu->TickMenu(5.4f, -1, -1);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Title);
    Menu->TickMenu(0.1f, -1, -1);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main);
    EXPECT_NEAR(Menu->TitleLeftAt, 5.5f, 1e-4f);

    // The pointer stays at the same place in both ticks. 29.9 s leaves the menu awake; 29.9 + 0.2
    // = 30.1 s passes the limit.
    Menu->TickMenu(29.9f, 100, 100);
    EXPECT_FALSE(Menu->bIdle);
    Menu->TickMenu(0.2f, 100, 100);
    EXPECT_TRUE(Menu->bIdle) << "more than 30 s without input on Main";
    Menu->TickMenu(0.1f, 100, 100);
    EXPECT_GT(Menu->IdleFade, 0.f);
    // A key only wakes the menu: it does not act on the page.
    EXPECT_TRUE(Menu->InputKey(EKeys::Enter));
    EXPECT_FALSE(Menu->bIdle);
    EXPECT_TRUE(Travels.empty());
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main);
}

TEST_F(ZorvMenuControllerTest, AKeyOnTheRunningTitleLeavesItEarly)
{
    Menu->TitleClock = 2;
    EXPECT_TRUE(Menu->InputKey(EKeys::SpaceBar));
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main);
    // The title records the moment it was really left, here 2 s, and not the 5.5 s of its normal
    // end.
    EXPECT_FLOAT_EQ(Menu->TitleLeftAt, 2.f);
}

TEST_F(ZorvMenuControllerTest, TypingLimitsPerField)
{
    OnMain();
    // Members are named by pointer so that one loop can serve all three fields. Flag switches on
    // typing into a field, Field is the text that results. The first row holds twelve digits and a
    // letter: the 'a' is dropped and the cap of nine keeps 123456789. The second loses its blank
    // and comes out in lower case; the third keeps its blank and comes out in upper case.
    struct FCase
    {
        bool AZorvMenuController::*Flag;
        FString AZorvMenuController::*Field;
        const char* Keys;
        const char* Want;
    };
    // Letters, digits, '.', ':', '-' and ' ' as their keys; each field keeps what it accepts.
    const FCase Cases[] = {
        {&AZorvMenuController::bEditingLease, &AZorvMenuController::LeaseNumberText, "12a3456789012", "123456789"},
        {&AZorvMenuController::bEditingAddress, &AZorvMenuController::JoinAddress, "AB 1.2:3-x", "ab1.2:3-x"},
        {&AZorvMenuController::bEditingName, &AZorvMenuController::NewSiteName, "my pit", "MY PIT"},
    };
    for (const FCase& Case : Cases)
    {
        Menu->SetPage(EZorvMenuPage::NewSite);
        // Emptied after the page is opened, so text that opening it may have put into the form
        // does not mix with the typed keys.
        Menu->*(Case.Field) = "";
        Menu->*(Case.Flag) = true;
        for (const char* C = Case.Keys; *C; ++C)
        {
            Menu->TypeIntoField(KeyFor(*C));
        }
        EXPECT_EQ(Menu->*(Case.Field), Case.Want) << Case.Keys;
        // Switched off before the next row, so that one field at a time takes keys.
        Menu->*(Case.Flag) = false;
    }
    // Digits by their key names: the table above types only what its keys give.
    Menu->LeaseNumberText.clear();
    Menu->bEditingLease = true;
    // Ten digits and a letter. Zero comes tenth and falls to the limit of nine, and A is not a
    // digit.
    for (const FKey* Key : {&EKeys::One, &EKeys::Two, &EKeys::Three, &EKeys::Four, &EKeys::Five, &EKeys::Six, &EKeys::Seven, &EKeys::Eight,
                            &EKeys::Nine, &EKeys::Zero, &EKeys::A})
    {
        Menu->TypeIntoField(*Key);
    }
    EXPECT_EQ(Menu->LeaseNumberText, "123456789") << "nine digits, letters dropped";
    Menu->bEditingLease = false;

    Menu->JoinAddress.clear();
    Menu->bEditingAddress = true;
    for (int32 I = 0; I < 45; ++I)
    {
        Menu->TypeIntoField(EKeys::A);
    }
    Menu->TypeIntoField(EKeys::SpaceBar);
    EXPECT_EQ(Menu->JoinAddress, FString(40, 'a')) << "forty lower-case characters, no blank";
    Menu->bEditingAddress = false;

    Menu->NewSiteName.clear();
    Menu->bEditingName = true;
    for (int32 I = 0; I < 40; ++I)
    {
        // Forty presses against a limit of 34: the last six are dropped, and the Back Space below
        // then leaves 33.
        Menu->TypeIntoField(EKeys::B);
    }
    EXPECT_EQ(Menu->NewSiteName, FString(34, 'B')) << "thirty-four upper-case characters";
    Menu->TypeIntoField(EKeys::BackSpace);
    EXPECT_EQ(Menu->NewSiteName.size(), 33u);
}

// Checks who gets a key first. Tab goes to the focus even while a field is being typed into; Space
// Bar and Enter go to the field while it is active and act on the page afterwards.
TEST_F(ZorvMenuControllerTest, KeyOrderOnTheNewSitePage)
{
    OnMain();
    Menu->SetPage(EZorvMenuPage::NewSite);
    Menu->LeaseNumberText = "42";
    Menu->NewSiteName = "PIT";
    Menu->bEditingName = true;
    // While typing, Space Bar types and Enter only ends the typing.
    EXPECT_TRUE(Menu->InputKey(EKeys::SpaceBar));
    EXPECT_EQ(Menu->NewSiteName, "PIT ");
    EXPECT_TRUE(Menu->InputKey(EKeys::Enter));
    EXPECT_FALSE(Menu->bEditingName);
    EXPECT_TRUE(Travels.empty());
    // Tab moves focus and ends typing before any key reaches the field.
    Menu->bEditingName = true;
    EXPECT_TRUE(Menu->InputKey(EKeys::Tab));
    EXPECT_FALSE(Menu->bEditingName);
    EXPECT_EQ(Menu->NewSiteName, "PIT ");
    // A second Enter with nothing focused starts the site.
    Hud->UIContext.bFocusVisible = false;
    EXPECT_TRUE(Menu->InputKey(EKeys::Enter));
    ASSERT_EQ(Travels.size(), 1u);
    // The name was "PIT " in the form and is trimmed for travel. The relaxed and slapstick options
    // are missing because both choices stand at their defaults.
    EXPECT_EQ(Travels[0], "/Game/Zorvane/Maps/L_Site listen?new?site=Site_20261219_063000?sitename=PIT?seed=42");
    // Keys the front end does not use go to the engine.
    EXPECT_FALSE(Menu->InputKey(EKeys::F5));
    // The second argument tells a press from a release; false is a release.
    EXPECT_FALSE(Menu->InputKey(EKeys::A, false)) << "releases are never consumed";
}

TEST_F(ZorvMenuControllerTest, TravelStringsAreExact)
{
    OnMain();
    struct FCase
    {
        const char* Name;
        const char* Lease;
        bool bRelaxed;
        uint8 Slapstick;
        const char* Want;
    };
    // In the first row the outer blanks go, the inner one becomes an underscore and 00042 is read
    // as the number 42. In the second, '?' and '=' are dropped because they separate options and
    // values in the travel string, so a name cannot add an option of its own. Slapstick 1 gives
    // friendly, 2 gives off and 0 adds nothing. In the third the literal is split because \x01B
    // would be read as one escape.
    const FCase Cases[] = {
        {"  MY PIT ", "00042", true, 1,
         "/Game/Zorvane/Maps/L_Site listen?new?site=Site_20261219_063000?sitename=MY_PIT?seed=42?relaxed?slapstick=friendly"},
        {"DEEP?ONE=2", "7", false, 2, "/Game/Zorvane/Maps/L_Site listen?new?site=Site_20261219_063000?sitename=DEEPONE2?seed=7?slapstick=off"},
        {"A\x01" "B", "123456789", false, 0, "/Game/Zorvane/Maps/L_Site listen?new?site=Site_20261219_063000?sitename=AB?seed=123456789"},
    };
    for (const FCase& Case : Cases)
    {
        Travels.clear();
        Menu->NewSiteName = Case.Name;
        Menu->LeaseNumberText = Case.Lease;
        Menu->bRelaxedChoice = Case.bRelaxed;
        Menu->SlapstickChoice = Case.Slapstick;
        Menu->StartNewSite();
        ASSERT_EQ(Travels.size(), 1u);
        EXPECT_EQ(Travels[0], Case.Want);
    }
    // The loop's last case is still remembered: its seed, and its name after the control character
    // was removed.
    EXPECT_EQ(AZorvMenuController::LastStartedSite.Seed, 123456789);
    EXPECT_EQ(AZorvMenuController::LastStartedSite.DisplayName, "AB");

    // A blank name takes a fresh suggestion, which stays in the form; "0" draws a random seed.
    Travels.clear();
    Menu->NewSiteName = "   ";
    Menu->LeaseNumberText = "0";
    Menu->StartNewSite();
    EXPECT_FALSE(Menu->NewSiteName.empty());
    EXPECT_EQ(AZorvMenuController::LastStartedSite.DisplayName, Menu->NewSiteName);
    // A lease of 0 is not passed on as a seed. The random one drawn in its place is at least 1.
    EXPECT_GE(AZorvMenuController::LastStartedSite.Seed, 1);

    Travels.clear();
    Menu->OpenSite("Site_A");
    Menu->OpenSite("../etc?x=1");
    // Two sites were asked for and one travel came out: a slot with slashes, dots, '?' and '=' is
    // refused before it can reach the options.
    ASSERT_EQ(Travels.size(), 1u) << "a name no save file could carry never travels";
    EXPECT_EQ(Travels[0], "/Game/Zorvane/Maps/L_Site listen?load=Site_A?site=Site_A");
}

TEST_F(ZorvMenuControllerTest, ClickMap)
{
    OnMain();
    Stored = {Site("Site_B", "SITE 9"), Site("Site_A", "SITE 8")};
    struct FCase
    {
        const char* Id;
        EZorvMenuPage Page;
    };
    // The rows run in order, each click starting from the page the one before it led to. Ids are
    // matched without regard to case, as m_new and P_BACK show, and M_FieldNote leaves the page as
    // it is.
    const FCase Pages[] = {{"m_new", EZorvMenuPage::NewSite}, {"P_Back", EZorvMenuPage::Main},  {"M_Sites", EZorvMenuPage::Sites},
                           {"F_Done", EZorvMenuPage::Main},   {"M_Join", EZorvMenuPage::Join},  {"M_Settings", EZorvMenuPage::Settings},
                           {"M_File", EZorvMenuPage::Locker}, {"P_BACK", EZorvMenuPage::Main},  {"M_FieldNote", EZorvMenuPage::Main}};
    for (const FCase& Case : Pages)
    {
        Menu->HandleClick(Case.Id);
        EXPECT_EQ(Menu->Page, Case.Page) << Case.Id;
    }
    struct FSlap
    {
        const char* Id;
        uint8 Want;
    };
    Menu->SlapstickChoice = 0;
    // A number after N_Slap sets the choice and is clamped to 0..2, so 7 gives 2 and -3 gives 0.
    // Without a number the click steps on: from 1 to 2, and from 2 round to 0.
    for (const FSlap& Case : {FSlap{"N_Slap7", 2}, FSlap{"N_Slap-3", 0}, FSlap{"N_Slap1", 1}, FSlap{"N_Slap", 2}, FSlap{"N_Slap", 0}})
    {
        Menu->HandleClick(Case.Id);
        EXPECT_EQ(Menu->SlapstickChoice, Case.Want) << Case.Id;
    }
    Menu->HandleClick("N_Relaxed");
    EXPECT_TRUE(Menu->bRelaxedChoice);
    Menu->HandleClick("N_Field");
    EXPECT_TRUE(Menu->bEditingName);
    // Clicking the lease field moves the typing there from the name, so the two are not typed into
    // together.
    Menu->HandleClick("N_Seed");
    EXPECT_FALSE(Menu->bEditingName);
    EXPECT_TRUE(Menu->bEditingLease);
    Menu->LeaseNumberText.clear();
    Menu->HandleClick("N_SeedRoll");
    EXPECT_FALSE(Menu->LeaseNumberText.empty());
    EXPECT_FALSE(Menu->bEditingLease) << "any other click ends lease typing";
    // A slot arrives only as a value id; a fixed prefix never catches it.
    Menu->HandleClick(ZorvUI::MakeValueId("S_", "Site_A"));
    ASSERT_EQ(Travels.size(), 1u);
    EXPECT_EQ(Travels[0], "/Game/Zorvane/Maps/L_Site listen?load=Site_A?site=Site_A");
    Menu->HandleClick("S_Site_A");
    // Still one travel: the prefix S_ followed by plain text is not a value id and opens nothing.
    // This keeps a slot's name from being mistaken for one of the fixed button ids.
    EXPECT_EQ(Travels.size(), 1u);
    Menu->HandleClick("M_Continue");
    ASSERT_EQ(Travels.size(), 2u);
    // CONTINUE takes the first entry of the store's list, Site_B here.
    EXPECT_EQ(Travels[1], "/Game/Zorvane/Maps/L_Site listen?load=Site_B?site=Site_B") << "CONTINUE opens the newest site";
}

TEST_F(ZorvMenuControllerTest, ContinueIsDisabledWithoutSites)
{
    OnMain();
    Menu->RefreshSites();
    DrawFrame();
    EXPECT_FALSE(HasBox("M_Continue"));
    EXPECT_FALSE(HasBox("M_Sites"));
    EXPECT_TRUE(HasBox("M_New"));
    EXPECT_TRUE(HasBox("M_Quit"));
    EXPECT_TRUE(HasBox("M_FieldNote")) << "the field-note line takes clicks once it has faded in";
    // With no focus shown, Enter runs the page's own default instead of pressing a focused widget.
    Hud->UIContext.bFocusVisible = false;
    EXPECT_TRUE(Menu->InputKey(EKeys::Enter));
    EXPECT_EQ(Menu->Page, EZorvMenuPage::NewSite) << "Enter on Main without sites opens the form";

    // The store's list is changed before the page is opened again, so that the menu finds the site
    // when it lists them.
    Stored = {Site("Site_A", "SITE 8")};
    Menu->SetPage(EZorvMenuPage::Main);
    DrawFrame();
    EXPECT_TRUE(HasBox("M_Continue"));
    EXPECT_TRUE(HasBox("M_Sites"));
}

// Follows one delete from the arming click to the store's answer. The row leaves the list when the
// request is made; the answer then makes the menu read the store again, which confirms the removal
// or brings the site back.
TEST_F(ZorvMenuControllerTest, ShredArmsThenDeletesOnTheSecondClick)
{
    OnMain();
    Stored = {Site("Site_B", "SITE 9"), Site("Site_A", "SITE 8")};
    Menu->SetPage(EZorvMenuPage::Sites);
    const FString ShredA = ZorvUI::MakeValueId("D_", "Site_A"), ShredB = ZorvUI::MakeValueId("D_", "Site_B");
    Menu->HandleClick(ShredA);
    EXPECT_EQ(Menu->ShredArmedSlot, "Site_A");
    Menu->HandleClick(ShredB);
    EXPECT_EQ(Menu->ShredArmedSlot, "Site_B") << "another site's SHRED moves the arming";
    EXPECT_TRUE(DeleteRequests.empty());
    DrawFrame();
    EXPECT_NE(Log.FindText("SHRED IT? CLICK AGAIN"), nullptr);

    Menu->HandleClick(ShredB);
    ASSERT_EQ(DeleteRequests.size(), 1u);
    EXPECT_EQ(DeleteRequests[0], "Site_B");
    // The fake store still lists both sites here, so the shorter list can only come from the
    // menu's own removal.
    EXPECT_EQ(Menu->Sites.size(), 1u) << "the shredded site leaves the list at once";
    EXPECT_TRUE(Menu->Toast.empty()) << "nothing is reported before the store answers";
    // The store's list must already lack the site when the answer arrives, because the menu reads
    // it again at that point.
    Stored = {Site("Site_A", "SITE 8")};
    PendingDone(true);
    EXPECT_EQ(Menu->Toast, "Site deleted.");
    ASSERT_EQ(Menu->Sites.size(), 1u);
    EXPECT_EQ(Menu->Sites[0].Slot, "Site_A");

    // A failed delete keeps the site and says so.
    Menu->HandleClick(ShredA);
    Menu->HandleClick(ShredA);
    // The first click arms and the second one sends the request, which empties the list of its
    // last site.
    EXPECT_TRUE(Menu->Sites.empty());
    PendingDone(false);
    // Stored still holds Site_A, so reading it again after the failure brings the folder back.
    ASSERT_EQ(Menu->Sites.size(), 1u);
    EXPECT_NE(Menu->Toast, "Site deleted.");
    EXPECT_FALSE(Menu->Toast.empty());

    // Changing page disarms SHRED.
    Menu->HandleClick(ShredA);
    Menu->SetPage(EZorvMenuPage::Main);
    EXPECT_TRUE(Menu->ShredArmedSlot.empty());
}

TEST_F(ZorvMenuControllerTest, BackChain)
{
    OnMain();
    EXPECT_TRUE(Menu->InputKey(EKeys::Escape));
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main) << "Back on Main does nothing";
    Menu->SetPage(EZorvMenuPage::NewSite);
    Menu->bEditingName = true;
    Menu->InputKey(EKeys::Escape);
    EXPECT_FALSE(Menu->bEditingName);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::NewSite) << "the first Back only ends the typing";
    // The pad's right face button goes the same way as Escape. With no typing left to end, it
    // leaves the page.
    Menu->InputKey(EKeys::Gamepad_FaceButton_Right);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main);
    // A click on BACK while typing ends the typing and returns to Main.
    Menu->SetPage(EZorvMenuPage::NewSite);
    Menu->bEditingName = true;
    // Unlike the keys, which need one press to end the typing and another to leave, a click on
    // BACK does both at once.
    Menu->HandleClick("P_Back");
    EXPECT_FALSE(Menu->bEditingName);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main);
}

TEST_F(ZorvMenuControllerTest, ThumbnailsAreLookedUpOnce)
{
    EXPECT_EQ(Menu->GetThumbnail("Site_A"), nullptr);
    // The same slot in other letters finds the first lookup's entry, so the cache ignores case.
    EXPECT_EQ(Menu->GetThumbnail("site_a"), nullptr);
    EXPECT_EQ(ThumbnailLoads, 1) << "a miss is cached";
}

// The remainder is 0 to 8999, so adding 1000 gives four digits in every case. The second argument
// is the badge stored in the profile; 0 stands for none and lets the hash decide.
TEST(ZorvMenuControllerStatic, BadgeNumberIsTheNameHashModuloNineThousandPlusOneThousand)
{
    // Case-insensitive CRC-32 hash of the name (the engine's string hash), mod 9000, + 1000.
    EXPECT_EQ(AZorvMenuController::BadgeNumberFor("DIGGER", 0), 2695);
    EXPECT_EQ(AZorvMenuController::BadgeNumberFor("digger", 0), 2695);
    EXPECT_EQ(AZorvMenuController::BadgeNumberFor("MARA", 0), 5193);
    EXPECT_EQ(AZorvMenuController::BadgeNumberFor("MARA", 4321), 4321) << "the profile's last badge wins";
}

// The limit counts characters, not bytes. In the last case 'A', the middle dot and 'B' fill a
// limit of three although they take four bytes, and the lone lead byte at the end goes.
TEST(ZorvMenuControllerStatic, TypedTextIsBoundedAndCleaned)
{
    EXPECT_EQ(AZorvMenuController::CleanTypedText("AB\x01\x7F" "C\n", 10), "ABC");
    EXPECT_EQ(AZorvMenuController::CleanTypedText("ABCDEF", 4), "ABCD");
    // A middle dot counts as one character and a broken sequence is dropped.
    EXPECT_EQ(AZorvMenuController::CleanTypedText("A\xC2\xB7" "B\xC2", 3), "A\xC2\xB7" "B");
}

TEST(ZorvMenuControllerStatic, BadOrOversizedThumbnailShowsNone)
{
    // The store that works on real files, so this test writes its own thumbnails into the save
    // folder. An unreadable, a very large and a missing file all give null and not an error.
    const FZorvMenuSiteStore Store = FZorvMenuSiteStore::OnDisk();
    FFileManager& Files = FFileManager::Get();
    ASSERT_TRUE(Files.MakeDirectory(ZorvSaveSlot::SaveGamesDir(), true));
    const FString Garbage = ZorvSaveSlot::ThumbnailPath("Site_Garbage");
    ASSERT_TRUE(Files.SaveArrayToFile(TArray<uint8>{0x89, 'P', 'N', 'G', 1, 2, 3}, Garbage));
    EXPECT_EQ(Store.LoadThumbnail("Site_Garbage"), nullptr);
    const FString Huge = ZorvSaveSlot::ThumbnailPath("Site_Huge");
    ASSERT_TRUE(Files.SaveArrayToFile(TArray<uint8>(5 * 1024 * 1024, 0x42), Huge));
    EXPECT_EQ(Store.LoadThumbnail("Site_Huge"), nullptr);
    EXPECT_EQ(Store.LoadThumbnail("Site_Missing"), nullptr);
    // The save folder is shared with other tests, so the two files are taken away again.
    Files.Delete(Garbage);
    Files.Delete(Huge);
}

TEST_F(ZorvMenuControllerTest, LetterboxFramesATwoPointTwoPicture)
{
    // The letterbox is drawn here without DrawHUD, so the frame is opened by hand to set up the
    // canvas and UIScale. DrawLetterbox returns the bar in layout units; multiplying by UIScale
    // turns it into pixels.
    Hud->UIContext.BeginFrame(Hud, &Canvas);
    // 1920 x 1080: max((1080 - 1920 / 2.2) / 2, 0.06 x 1080) = 103.6 pixels once fully in.
    EXPECT_NEAR(Hud->DrawLetterbox(1.f) * Hud->UIContext.UIScale, 103.636f, 0.01f);
    EXPECT_NEAR(Hud->DrawLetterbox(0.f), 0.f, 1e-5f);
    Hud->UIContext.EndFrame();
}

// The renderer is told which rows the bars cover whole, so it lights only the band between.
TEST_F(ZorvMenuControllerTest, LetterboxTellsTheCanvasTheRowsItsBarsCoverWhole)
{
    // Rows is the bar's height with its fraction cut off, because a row the bar covers in part
    // still shows some picture: 103.6 gives 103, 69.1 gives 69 and 34.5 gives 34.
    struct FBarCase
    {
        int32 Width, Height;
        float T;
        int32 Rows;
    };
    // 1280 x 720: 69.1 pixels; halfway in, eased to half of that, 34.5; not yet in: none.
    for (const FBarCase& C : {FBarCase{1920, 1080, 1.f, 103}, FBarCase{1280, 720, 1.f, 69}, FBarCase{1280, 720, 0.5f, 34},
                              FBarCase{1280, 720, 0.f, 0}})
    {
        // Makes a different number for each case: 7202, 7201 and 7200 for the three at height 720,
        // and 10802 for the first.
        SCOPED_TRACE(C.Height * 10 + int32(C.T * 2));
        UCanvas Sized(C.Width, C.Height);
        Hud->UIContext.BeginFrame(Hud, &Sized);
        Hud->DrawLetterbox(C.T);
        Hud->UIContext.EndFrame();
        EXPECT_EQ(Sized.GetCoveredTopRows(), C.Rows);
        EXPECT_EQ(Sized.GetCoveredBottomRows(), C.Rows);
        Sized.Reset(C.Width, C.Height);
        EXPECT_EQ(Sized.GetCoveredTopRows(), 0) << "a new frame starts uncovered";
    }
}

TEST(ZorvMenuControllerStatic, ShreddingOnDiskRunsBehindTheWriterAndReportsTheResult)
{
    const FZorvMenuSiteStore Store = FZorvMenuSiteStore::OnDisk();
    FFileManager& Files = FFileManager::Get();
    ASSERT_TRUE(Files.MakeDirectory(ZorvSaveSlot::SaveGamesDir(), true));
    const FString Save = ZorvSaveSlot::SaveFilePath("Site_Shred");
    // Queued before the delete: the delete must not run until this write is in place.
    ZorvSaveWriter::QueueWrite(Save, TArray<uint8>{1, 2, 3});
    // The callbacks hold this list by reference, so the queued answers have to run before the test
    // returns.
    TArray<int32> Results;
    Store.DeleteSite("Site_Shred", [&Results](bool bDeleted) { Results.push_back(bDeleted ? 1 : 0); });
    Store.DeleteSite("Site_NeverSaved", [&Results](bool bDeleted) { Results.push_back(bDeleted ? 1 : 0); });
    // Waits for the background work alone. The files are done with after this, yet no callback has
    // run: the answers sit in the game thread's queue until it is emptied below, and arrive in the
    // order of the requests.
    ZorvSaveWriter::WaitForPendingWrite();
    EXPECT_TRUE(Results.empty()) << "answers arrive on the game thread's queue";
    RunPendingGameThreadTasks();
    ASSERT_EQ(Results.size(), 2u);
    EXPECT_EQ(Results[0], 1);
    EXPECT_EQ(Results[1], 0) << "a slot without a save reports the failure";
    EXPECT_FALSE(Files.FileExists(Save));
}

TEST_F(ZorvMenuControllerTest, FocusMovesPastTheLastShownFolderScrollTheDrawer)
{
    OnMain();
    // Six folders are more than the drawer shows at once, so moving the focus down must scroll at
    // some point.
    for (int32 I = 0; I < 6; ++I)
    {
        Stored.push_back(Site(Str::Printf("Site_%d", I).c_str(), "SITE"));
    }
    Menu->SetPage(EZorvMenuPage::Sites);
    DrawFrame();
    Hud->UIContext.bFocusVisible = true;
    Hud->UIContext.FocusedId = ZorvUI::MakeValueId("S_", "Site_0");
    int32 Steps = 0;
    // Each key is followed by a frame, because the next step looks for its target among the
    // widgets just drawn. The cap of ten ends the loop if the drawer does not scroll.
    while (Menu->SitesScroll == 0 && Steps < 10)
    {
        Menu->InputKey(EKeys::Down);
        DrawFrame();
        ++Steps;
    }
    EXPECT_EQ(Menu->SitesScroll, 1) << "one folder further once the focus leaves the last shown one";
    FString Slot;
    // The focus may land on a folder's open button or on its SHRED button. Both ids carry the
    // slot, so either will do.
    ASSERT_TRUE(ZorvUI::ReadValueId(Hud->UIContext.FocusedId, "S_", Slot) || ZorvUI::ReadValueId(Hud->UIContext.FocusedId, "D_", Slot));
    // After n presses the focus is on Site_n, so each press moved it by one folder and the scroll
    // skipped none.
    EXPECT_EQ(Slot, Str::Printf("Site_%d", Steps));
}

TEST_F(ZorvMenuControllerTest, WheelScrollsTheDrawerUpToFourFromTheEnd)
{
    OnMain();
    struct FCase
    {
        int32 Sites;
        int32 WantAfterFiveDown;
    };
    // Four folders stay in view at the end, so the furthest scroll is max(0, count - 4): 0 for
    // three sites and 2 for six. Five wheel steps stop there.
    for (const FCase& Case : {FCase{3, 0}, FCase{6, 2}})
    {
        Stored.clear();
        for (int32 I = 0; I < Case.Sites; ++I)
        {
            Stored.push_back(Site(Str::Printf("Site_%d", I).c_str(), "SITE"));
        }
        // Going to Main and back enters the page afresh, so the new list of sites is read.
        Menu->SetPage(EZorvMenuPage::Main);
        Menu->SetPage(EZorvMenuPage::Sites);
        Menu->SitesScroll = 0;
        for (int32 I = 0; I < 5; ++I)
        {
            // The wheel is consumed even when the drawer cannot scroll any further.
            EXPECT_TRUE(Menu->InputKey(EKeys::MouseScrollDown));
        }
        EXPECT_EQ(Menu->SitesScroll, Case.WantAfterFiveDown) << Case.Sites << " sites";
        Menu->InputKey(EKeys::MouseScrollUp);
        EXPECT_EQ(Menu->SitesScroll, std::max(0, Case.WantAfterFiveDown - 1));
    }
}

// The menu knows no scenario: a visit of a self-test run takes the automation the self-test code
// set and ticks it each frame; a player's visit takes none.
TEST_F(ZorvMenuControllerTest, OnlyASelfTestVisitGetsTheAutomationAndTicksIt)
{
    // The controller owns the automation, so the ticks are added up in a variable of the test,
    // reached through this pointer.
    struct FCounting : IZorvMenuAutomation
    {
        float* Seconds = nullptr;
        void Tick(float DeltaSeconds) override { *Seconds += DeltaSeconds; }
    };
    const IZorvMenuAutomation::FFactory SavedFactory = IZorvMenuAutomation::Factory();
    const FString SavedLine = FCommandLine::Get();
    int32 Made = 0;
    float Seconds = 0.f;
    // Captures the counters by reference. The earlier factory must therefore be put back before
    // they go out of scope.
    IZorvMenuAutomation::Factory() = [&](AZorvMenuController&) -> TUniquePtr<IZorvMenuAutomation> {
        ++Made;
        auto Automation = std::make_unique<FCounting>();
        Automation->Seconds = &Seconds;
        return Automation;
    };
    struct FCase
    {
        const char* Line;
        const char* SelfTestName;
        int32 Made;
        float Seconds;
    };
    // An empty scenario name counts as a player's visit. In the last line the switch merely ends
    // in the right letters, which must not be taken for a match.
    for (const FCase& Case : {FCase{"-nullrhi", "", 0, 0.f}, FCase{"-nullrhi -ZorvAutoTest=menu", "menu", 1, 0.5f},
                              FCase{"-nullrhi -ZorvAutoTest=", "", 0, 0.f}, FCase{"-nullrhi -NotZorvAutoTest=menu", "", 0, 0.f}})
    {
        FCommandLine::Set(Case.Line);
        // The run mode is worked out anew from the line just set. A new controller is spawned for
        // each case because it takes its automation once, for its own visit.
        FZorvRunMode::ResetForTests();
        Made = 0;
        Seconds = 0.f;
        AZorvMenuController* Visit = World->SpawnActor<AZorvMenuController>();
        ASSERT_NE(Visit, nullptr);
        // Two ticks of 0.25 s add up to the 0.5 s in the table.
        Visit->PlayerTick(0.25f);
        Visit->PlayerTick(0.25f);
        EXPECT_EQ(Visit->SelfTestName, Case.SelfTestName) << Case.Line;
        EXPECT_EQ(Made, Case.Made) << Case.Line;
        EXPECT_EQ(Visit->Automation != nullptr, Case.Made == 1) << Case.Line;
        EXPECT_FLOAT_EQ(Seconds, Case.Seconds) << Case.Line;
    }
    // The line is put back before the reset, so that the next reading of the run mode sees the
    // original one.
    FCommandLine::Set(SavedLine);
    FZorvRunMode::ResetForTests();
    IZorvMenuAutomation::Factory() = SavedFactory;
}

TEST_F(ZorvMenuControllerTest, HrMemoRuleAndItsButtons)
{
    // The run mode of each line, as the menu reads it when it begins play.
    const auto Armed = [](bool bSeenFile, const char* Line) {
        const FZorvRunMode Mode = FZorvRunMode::FromLine(Line);
        return AZorvMenuController::IsHrMemoArmed(bSeenFile, !Mode.Scenario.empty(), Mode.Traits.bFirstLaunchMemo);
    };
    // A player without a seen file gets the memo. A self-test gets it if its scenario asks for it,
    // as CharEdit does and newsite does not. Once the file has been seen, neither does.
    EXPECT_TRUE(Armed(false, ""));
    EXPECT_TRUE(Armed(false, "-ZorvAutoTest=CharEdit"));
    EXPECT_FALSE(Armed(false, "-ZorvAutoTest=newsite"));
    EXPECT_FALSE(Armed(true, ""));
    EXPECT_FALSE(Armed(true, "-ZorvAutoTest=charedit"));
    OnMain();
    // The flag lives in the player's settings file: a temporary one here.
    const FTempSettingsFile File;
    ZorvProfile::SetSeenFile(false);
    Menu->bShowHrMemo = true;
    // LATER closes the memo and marks the file as seen, so it does not come up again at the next
    // start. It leaves the page alone, whereas the other button opens the locker.
    Menu->HandleClick("FP_Later");
    EXPECT_FALSE(Menu->bShowHrMemo);
    EXPECT_TRUE(ZorvProfile::GetSeenFile());
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Main);
    Menu->bShowHrMemo = true;
    Menu->HandleClick("FP_Open");
    EXPECT_FALSE(Menu->bShowHrMemo);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Locker);
}

TEST_F(ZorvMenuControllerTest, TheSettingsPageShowsTheFormAndAnUnkeptModeHoldsTheClicks)
{
    ZorvSettingsTest::FVideoScope Scope;
    OnMain();
    Menu->HandleClick("M_Settings");
    ASSERT_EQ(Menu->Page, EZorvMenuPage::Settings);
    DrawFrame();
    EXPECT_TRUE(HasBox("ST_Video"));
    EXPECT_TRUE(HasBox("S_Fov+"));
    EXPECT_TRUE(HasBox("P_Back"));

    Menu->HandleClick("ST_Video");
    Menu->HandleClick("V_Mode+");
    // Applying a changed mode starts a question: the mode has to be kept or it goes back.
    Menu->HandleClick("V_Apply");
    ASSERT_TRUE(FZorvVideoSettings::Get().IsKeepPending());
    // The old boxes are cleared so that the missing ones below are known to be missing from this
    // frame. While the question is open, neither BACK nor the mode button may take a click.
    Hud->GetHitBoxes().Clear();
    DrawFrame();
    EXPECT_TRUE(HasBox("VC_Keep"));
    EXPECT_TRUE(HasBox("VC_Revert"));
    EXPECT_FALSE(HasBox("P_Back"));
    EXPECT_FALSE(HasBox("V_Mode+"));

    // The back key puts the old mode back and leaves the page where it was.
    Menu->Back();
    EXPECT_FALSE(FZorvVideoSettings::Get().IsKeepPending());
    EXPECT_EQ(FZorvVideoSettings::Get().RevertCount, 1);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Settings);

    // The active tab is shared by every use of the form, so it is set back to the first one for
    // later tests.
    ZorvSettingsForm::ActiveTab = 0;
}

TEST_F(ZorvMenuControllerTest, TheLeftStickStepsTheFocusAsTheArrowsDo)
{
    OnMain();
    for (int32 I = 0; I < 3; ++I)
    {
        Stored.push_back(Site(Str::Printf("Site_%d", I).c_str(), "SITE"));
    }
    Menu->SetPage(EZorvMenuPage::Sites);
    DrawFrame();
    Hud->UIContext.bFocusVisible = true;
    const FString Start = ZorvUI::MakeValueId("S_", "Site_0");
    const FKey Pairs[][2] = {{EKeys::Down, EKeys::Gamepad_LeftStick_Down}, {EKeys::Right, EKeys::Gamepad_LeftStick_Right}};
    for (const auto& Pair : Pairs)
    {
        FString Reached[2];
        for (int32 K = 0; K < 2; ++K)
        {
            // Each key starts from the same folder. The arrow must move the focus away from it,
            // otherwise two keys that do nothing would count as equal.
            Hud->UIContext.FocusedId = Start;
            EXPECT_TRUE(Menu->InputKey(Pair[K]));
            DrawFrame();
            Reached[K] = Hud->UIContext.FocusedId;
        }
        EXPECT_NE(Reached[0], Start) << Pair[0].Name;
        EXPECT_EQ(Reached[1], Reached[0]) << Pair[1].Name;
    }
}

TEST_F(ZorvMenuControllerTest, TheDimmedBoardsRowsNeverTakeTheFocusBehindAPage)
{
    OnMain();
    Stored.push_back(Site("Site_0", "SITE"));
    Menu->RefreshSites();
    const EZorvMenuPage Pages[] = {EZorvMenuPage::NewSite, EZorvMenuPage::Sites, EZorvMenuPage::Join};
    // The board lies left of every page: steps left, up and down from anywhere try to reach it.
    const FKey Keys[] = {EKeys::Down, EKeys::Left, EKeys::Left, EKeys::Up, EKeys::Left, EKeys::Down, EKeys::Down, EKeys::Left, EKeys::Up, EKeys::Up, EKeys::Left};
    for (const EZorvMenuPage Page : Pages)
    {
        Menu->SetPage(Page);
        Hud->UIContext.bFocusVisible = false;
        Hud->UIContext.FocusedId.clear();
        DrawFrame();
        // Makes sure the board's rows are in the focus list at all. Without them the checks below
        // would pass with nothing to avoid.
        ASSERT_TRUE(std::any_of(Hud->UIContext.FocusList.begin(), Hud->UIContext.FocusList.end(),
                                [](const FZorvFocusEntry& E) { return Str::StartsWith(E.Id, "M_", ESearchCase::IgnoreCase); }))
            << "the board's rows are registered behind page " << int32(Page);
        for (const FKey& Key : Keys)
        {
            Menu->InputKey(Key);
            Hud->GetHitBoxes().Clear();
            DrawFrame();
            EXPECT_TRUE(Hud->UIContext.bFocusVisible);
            EXPECT_FALSE(Str::StartsWith(Hud->UIContext.FocusedId, "M_", ESearchCase::IgnoreCase))
                << Hud->UIContext.FocusedId << " focused behind page " << int32(Page) << " after " << Key.Name;
        }
        // Returns to Main, so the next page is entered from there too.
        Menu->Back();
        DrawFrame();
    }
}

TEST(ZorvMenuHUDStatic, TheToastSitsInTheTopBarOrAboveTheBottomBarForEightSeconds)
{
    // The card is 58 high and needs a bar of at least 70 to sit inside it: (80 - 58) / 2 = 11 and
    // (70 - 58) / 2 = 6. Below that it stands 20 above the bottom bar: 1080 - 60 - 58 - 20 = 942.
    EXPECT_FLOAT_EQ(AZorvMenuHUD::ToastTop(60), 942) << "bars too low for the card: just above the bottom bar";
    EXPECT_FLOAT_EQ(AZorvMenuHUD::ToastTop(80), 11) << "centred in the top bar";
    EXPECT_FLOAT_EQ(AZorvMenuHUD::ToastTop(70), 6);
    // The card fades in over 0.2 s and out over the last 0.6 s of its eight: at 7.7 s, 0.3 / 0.6 =
    // 0.5 is left.
    const struct
    {
        double Age;
        float Alpha;
    } Cases[] = {{0, 0}, {0.1, 0.5f}, {0.2, 1}, {4, 1}, {7.4, 1}, {7.7, 0.50001f}, {8, 0}, {8.1, 0}};
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(AZorvMenuHUD::ToastAlpha(C.Age), C.Alpha, 1e-3f) << C.Age;
    }
}

TEST_F(ZorvMenuControllerTest, TheToastIsAPaperCardInTheTopBar)
{
    OnMain();
    Menu->ShowToast("Site deleted.");
    // Two seconds old lies between the two fades, so the alpha is full.
    Menu->ToastTime = Menu->Now() - 2;
    DrawFrame();
    const FZorvDrawRecord* Line = Log.FindText("Site deleted.");
    ASSERT_NE(Line, nullptr);
    // 1920 x 1080: bars of 103.6 px, so the 58-high card is centred in the top one.
    const float Bar = std::max((1080.f - 1920.f / 2.2f) / 2.f, 0.06f * 1080.f);
    EXPECT_NEAR(Line->Y, (Bar - 58) / 2 + 16.84f, 0.01f);
    EXPECT_NEAR(Line->Size, 19, 1e-4f);
    EXPECT_EQ(Line->Font, EZorvUIFont::Typewriter);
    // The card is 80 wider than its text, 40 on each side, and is centred on the canvas.
    EXPECT_NEAR(Line->X, (1920 - (Line->W + 80)) / 2 + 40, 0.01f);
    EXPECT_NEAR(Line->Colour.A, 1, 1e-4f);
    // The log keeps earlier frames. It is emptied so that the search below sees the new frame
    // alone.
    Log.Records.clear();
    Menu->ToastTime = Menu->Now() - 8.5;
    DrawFrame();
    EXPECT_EQ(Log.FindText("Site deleted."), nullptr) << "gone after 8 s";
}

TEST_F(ZorvMenuControllerTest, ALongRefusalWrapsInsideTheToastCardAndTheCardInsideTheBar)
{
    // Wrapping depends on measured text widths, which need a real font.
    if (!ZorvFonts::MakeFontInfo(EZorvUIFont::Typewriter, 19).IsValid())
    {
        GTEST_SKIP() << "no font installed";
    }
    FZorvSiteListing Long;
    Long.Name = "Tallow Moor Deep Excavation Cooperative - Night Crew Overflow Lot";
    Long.Build = "2026.12.19-nightly-4f1c2a9e-local";
    // A peer's name and build are cut to 96 bytes each: the longest refusal there can be, which
    // still shows whole, smaller.
    FZorvSiteListing Longest;
    Longest.Name = FString(96, 'W');
    Longest.Build = FString(96, 'm');
    // At 2560 x 1080 the picture would be 1163.6 high, more than the screen, so the bars fall back
    // to 6 % of the height, 64.8. That is under the 70 the card needs and sends it to the bottom.
    const struct
    {
        FString Message;
        int32 Width, Height;
    } Cases[] = {
        {UZorvSessionSubsystem::DifferentBuildSentence(Long), 1280, 720},
        {UZorvSessionSubsystem::DifferentBuildSentence(Long), 2560, 1080}, // low bars: above the bottom one
        {UZorvSessionSubsystem::DifferentBuildSentence(Longest), 1280, 720},
        {"Site deleted.", 1280, 720},
    };
    OnMain();
    for (const auto& C : Cases)
    {
        UCanvas Sized(C.Width, C.Height);
        Hud->Canvas = &Sized;
        Menu->ShowToast(C.Message);
        Menu->ToastTime = Menu->Now() - 2;
        Log.Records.clear();
        DrawFrame();
        const float Scale = C.Height / 1080.f;
        // Dividing by the scale gives the bar in layout units of a 1080-high screen, the units in
        // which the draw records are compared: 69.1 pixels at 720 become 103.6.
        const float Bar = std::max((C.Height - C.Width / 2.2f) / 2.f, 0.06f * C.Height) / Scale;
        const float ContentW = Hud->UIContext.ContentWidth();
        // The card is the paper sheet drawn right before the toast's first line.
        const auto First = std::find_if(Log.Records.begin(), Log.Records.end(), [&](const FZorvDrawRecord& R) {
            return R.Kind == EZorvDrawKind::Text && R.Font == EZorvUIFont::Typewriter && !R.Text.empty() &&
                   Str::StartsWith(C.Message, R.Text.substr(0, 8));
        });
        ASSERT_NE(First, Log.Records.end()) << C.Message;
        // Searches backwards from the record before the text, so the nearest paper-coloured sheet
        // is found and not some other paper drawn earlier in the frame.
        const auto Card = std::find_if(std::make_reverse_iterator(First), Log.Records.rend(), [](const FZorvDrawRecord& R) {
            return R.Kind == EZorvDrawKind::RoundedRect && std::abs(R.Colour.G - ZorvPalette::Paper.G) < 1e-3f;
        });
        ASSERT_NE(Card, Log.Records.rend()) << C.Message;
        const FString Where = C.Message.substr(0, 20) + Str::Printf(" at %dx%d", C.Width, C.Height);
        EXPECT_GE(Card->X, 0) << Where;
        EXPECT_LE(Card->X + Card->W, ContentW) << Where << ": the card runs " << Card->X + Card->W - ContentW << " past the edge";
        if (Bar >= 70)
        {
            EXPECT_GE(Card->Y, 0) << Where;
            EXPECT_LE(Card->Y + Card->H, Bar) << Where << ": the card stays in the top bar";
        }
        else
        {
            EXPECT_LE(Card->Y + Card->H, 1080 - Bar) << Where << ": the card stands above the bottom bar";
            EXPECT_GE(Card->Y, 540) << Where;
        }
        FString Shown;
        int32 Lines = 0;
        // Takes the run of typewriter lines that follow the card. Joined with single blanks they
        // must give the message again, so a line may break only at a blank and no word may be
        // lost.
        for (auto R = First; R != Log.Records.end() && R->Kind == EZorvDrawKind::Text && R->Font == EZorvUIFont::Typewriter; ++R, ++Lines)
        {
            EXPECT_GE(R->X, Card->X) << Where;
            EXPECT_LE(R->X + R->W, Card->X + Card->W) << Where << ": line " << Lines << " runs off the card";
            EXPECT_GE(R->Y, Card->Y) << Where;
            EXPECT_LE(R->Y + R->Size, Card->Y + Card->H) << Where;
            EXPECT_GE(R->Size, 15) << Where;
            Shown += (Shown.empty() ? "" : " ") + R->Text;
        }
        EXPECT_EQ(Shown, C.Message) << "nothing is cut";
        EXPECT_LE(Lines, Bar >= 70 ? 2 : 3) << Where;
    }
    // Sized is gone after each pass of the loop, so the HUD gets the fixture's canvas back.
    Hud->Canvas = &Canvas;
}

TEST_F(ZorvMenuControllerTest, TheFooterCarriesTheCompanyLineAndTheVersionLine)
{
    OnMain();
    DrawFrame();
    const FZorvDrawRecord* Company = Log.FindText("REDIVARU ZARORARUZA DO.  \xC2\xB7  EVERY CLOD COUNTS");
    ASSERT_NE(Company, nullptr);
    const float Bar = std::max((1080.f - 1920.f / 2.2f) / 2.f, 0.06f * 1080.f);
    const float Size = 0.0155f * 1080;
    EXPECT_NEAR(Company->Size, Size, 1e-3f);
    // Half a pixel of play allows for positions rounded to whole pixels. The line starts at 144,
    // and its Y sets it in the middle of the bottom bar.
    EXPECT_NEAR(Company->X, 0.075f * 1920, 0.51f);
    EXPECT_NEAR(Company->Y, 1080 - Bar / 2 - 0.6f * Size, 0.51f);
    EXPECT_EQ(Company->Font, EZorvUIFont::CondensedMedium);
    EXPECT_EQ(Company->Spacing, 200);
    EXPECT_NEAR(Company->Colour.A, 0.42f * ZorvPalette::Cream.A, 1e-3f);
    const FZorvDrawRecord* Version = Log.FindText(UZorvSessionSubsystem::GetVersionLine());
    ASSERT_NE(Version, nullptr);
    EXPECT_NEAR(Version->X, 0.925f * 1920, 0.51f) << "ends at 92.5 % of the content width";
    // Alignment 2 makes X the right end of the text, so a longer version line grows to the left
    // and stays inside the margin at 1776.
    EXPECT_EQ(Version->Alignment, 2);
}

TEST_F(ZorvMenuControllerTest, BoardRowsAreTickBoxesAndStayRegisteredBehindAPage)
{
    OnMain();
    DrawFrame();
    // Without sites CONTINUE and SITES are struck through and register nothing.
    EXPECT_FALSE(HasBox("M_Continue"));
    EXPECT_FALSE(HasBox("M_Sites"));
    EXPECT_TRUE(HasBox("M_New"));
    const FZorvDrawRecord* Label = Log.FindText("CONTINUE");
    ASSERT_NE(Label, nullptr);
    // A row that cannot be used is drawn at 0.3 of the ink's alpha.
    EXPECT_NEAR(Label->Colour.A, 0.3f * ZorvPalette::Ink.A, 1e-3f);
    EXPECT_EQ(Label->Spacing, 50);
    const FZorvDrawRecord* Sub = Log.FindText("NO SITES ON FILE YET");
    ASSERT_NE(Sub, nullptr);
    EXPECT_NEAR(Sub->Size, 15, 1e-4f);
    EXPECT_NEAR(Sub->X, Label->X + 2, 0.01f) << "sub-lines at e + 46, the label at e + 44";
    const FZorvDrawRecord* Sub2 = Log.FindText("NEW SITE STARTS ONE");
    ASSERT_NE(Sub2, nullptr);
    EXPECT_NEAR(Sub2->Size, 13, 1e-4f);
    EXPECT_NEAR(Sub2->Y - Sub->Y, 20, 0.01f);
    // Behind another page the board's enabled rows still take clicks.
    Menu->SetPage(EZorvMenuPage::NewSite);
    Hud->GetHitBoxes().Clear();
    DrawFrame();
    EXPECT_TRUE(HasBox("M_New"));
    EXPECT_TRUE(HasBox("M_Settings"));
    EXPECT_TRUE(HasBox("N_Start"));
}

// The fade eases out over 0.3 s: halfway, 1 - 0.5³ = 0.875. Its second argument is the alpha to
// end on. For the aspect, the second argument is the HUD width choice, which the locker page
// ignores.
TEST(ZorvMenuHUDStatic, ContentAspectAndPageFade)
{
    EXPECT_FLOAT_EQ(AZorvMenuHUD::MenuContentAspect(EZorvMenuPage::Main, 0), 0);
    EXPECT_FLOAT_EQ(AZorvMenuHUD::MenuContentAspect(EZorvMenuPage::Main, 1), 2.4f);
    EXPECT_FLOAT_EQ(AZorvMenuHUD::MenuContentAspect(EZorvMenuPage::Sites, 2), 1.7777778f);
    EXPECT_FLOAT_EQ(AZorvMenuHUD::MenuContentAspect(EZorvMenuPage::Locker, 0), 1.7777778f) << "the employee file is always 16:9";
    EXPECT_FLOAT_EQ(AZorvMenuHUD::PageFadeAlpha(0, 1), 0);
    EXPECT_NEAR(AZorvMenuHUD::PageFadeAlpha(0.15, 1), 0.875f, 1e-5f);
    EXPECT_NEAR(AZorvMenuHUD::PageFadeAlpha(0.3, 0.5f), 0.5f, 1e-5f);
}

TEST_F(ZorvMenuControllerTest, OnAWideScreenTheMenuSitsInTheHudWidth)
{
    UCanvas Wide{3840, 1080};
    Hud->Canvas = &Wide;
    FZorvUserSettings::Get().HudWidth = 1;
    OnMain();
    DrawFrame();
    // 2.4 x 1080 = 2592 wide, centred: 624 px in from the left edge.
    EXPECT_FLOAT_EQ(Hud->UIContext.ContentOffsetX, 624);
    float NewX = -1;
    for (const auto& Box : Hud->GetHitBoxes().GetBoxes())
    {
        if (Box.Name == "M_New")
        {
            NewX = Box.X;
        }
    }
    // The board is laid out on the centred width and then shifted: 624 + 0.06 x 2592 + 14 = 793.5.
    // Measured on the full 3840 it would stand further out.
    EXPECT_NEAR(NewX, 624 + 0.06f * 2592 + 14, 0.5f);
    Hud->Canvas = &Canvas;
}

TEST_F(ZorvMenuControllerTest, AFormPageDarkensTheSiteBetweenTheBars)
{
    OnMain();
    Menu->SetPage(EZorvMenuPage::Sites);
    DrawFrame();
    const float Bar = std::max((1080.f - 1920.f / 2.2f) / 2.f, 0.06f * 1080.f);
    bool bVeil = false;
    for (const FZorvDrawRecord& R : Log.Records)
    {
        // A plain rectangle carries no name in the log, so the veil is known by its shape: it
        // starts at the top bar's edge, is 1080 - 2 x 103.6 = 872.7 high, spans the width and has
        // an alpha of 0.38.
        bVeil = bVeil || (R.Kind == EZorvDrawKind::Rect && std::fabs(R.Y - Bar) < 0.01f && std::fabs(R.H - (1080 - 2 * Bar)) < 0.01f &&
                          std::fabs(R.Colour.A - 0.38f) < 1e-3f && R.W >= 1920 - 0.01f);
    }
    EXPECT_TRUE(bVeil);
}

TEST_F(ZorvMenuControllerTest, AMouseJitterOfFourPixelsKeepsTheFocusAndFiveHidesIt)
{
    FZorvUIContext& Ui = Hud->UIContext;
    Ui.BeginFrame(Hud, &Canvas);
    // The distance is taken diagonally: 2.8 and 2.8 make 3.96, which keeps the focus, while 3 and
    // 4.1 make 5.08 and hide it.
    const struct
    {
        double DX, DY;
        bool bHidden;
    } Cases[] = {{4, 0, false}, {0, -4, false}, {2.8, 2.8, false}, {5, 0, true}, {3, 4.1, true}};
    for (const auto& C : Cases)
    {
        // Set again for every case, since a case that hides the focus also clears its id. The
        // offsets are divided by UIScale so that the table speaks of screen pixels.
        Ui.bFocusVisible = true;
        Ui.FocusedId = "M_New";
        Ui.FocusMouseX = 500;
        Ui.FocusMouseY = 300;
        Ui.MouseX = 500 + C.DX / Ui.UIScale;
        Ui.MouseY = 300 + C.DY / Ui.UIScale;
        EXPECT_EQ(Hud->MouseTakesFocusBack(), C.bHidden) << C.DX << ", " << C.DY;
        EXPECT_EQ(Ui.bFocusVisible, !C.bHidden);
        EXPECT_EQ(Ui.FocusedId.empty(), C.bHidden);
    }
    Ui.EndFrame();
}

TEST_F(ZorvMenuControllerTest, ASwitchedPageTakesTheFocusOnItsFirstWidget)
{
    OnMain();
    DrawFrame();
    Hud->UIContext.bFocusVisible = true;
    // The focus stands on a board row that is still registered behind the new page, so it has to
    // be moved on purpose; that its id still exists is not enough.
    Hud->UIContext.FocusedId = "M_Settings";
    Menu->HandleClick("M_Settings");
    Hud->GetHitBoxes().Clear();
    DrawFrame();
    EXPECT_EQ(Hud->UIContext.FocusedId, "ST_General") << "the board's rows behind the page are passed by";
    EXPECT_TRUE(Hud->UIContext.bFocusVisible);
    // Without focus shown a page switch leaves the focus alone.
    Hud->UIContext.bFocusVisible = false;
    Hud->UIContext.FocusedId.clear();
    Menu->Back();
    DrawFrame();
    EXPECT_TRUE(Hud->UIContext.FocusedId.empty());
}

TEST_F(ZorvMenuControllerTest, TheLockerFigureFacesFrontOnEntryAndLongerAfterEachChange)
{
    const FTempSettingsFile File;
    OnMain();
    Menu->SetPage(EZorvMenuPage::Locker);
    AZorvLookPreview* Figure = Menu->LookPreview.Get();
    ASSERT_NE(Figure, nullptr);
    // HoldFrontUntil is a point in time on the platform clock, so the difference is the time left
    // to face front.
    EXPECT_GE(Figure->HoldFrontUntil - FPlatformTime::Seconds(), 1.25) << "faces front on entry";
    // Wiped so that the next value can only come from the click. The tolerance allows for time
    // passing between the click and the check.
    Figure->HoldFrontUntil = 0;
    Menu->HandleClick("F_Random");
    EXPECT_NEAR(Figure->HoldFrontUntil - FPlatformTime::Seconds(), 2.5, 0.25);
    // Leaves the locker while the temporary settings file is still in place.
    Menu->SetPage(EZorvMenuPage::Main);
}

TEST_F(ZorvMenuControllerTest, TheHrMemoIsPinnedBottomRightWithItsTwoButtons)
{
    OnMain();
    Menu->bShowHrMemo = true;
    DrawFrame();
    const float Bar = std::max((1080.f - 1920.f / 2.2f) / 2.f, 0.06f * 1080.f);
    // X is 1776 - 560 = 1216 and Y is 816 - 103.6 = 712.4. The second button stands at X + 256: 28
    // of margin, the first button's 210 and a gap of 18.
    const float X = 0.925f * 1920 - 560, Y = 816 - Bar;
    const FZorvDrawRecord* Head = Log.FindText("YOUR EMPLOYEE FILE IS BLANK");
    ASSERT_NE(Head, nullptr);
    EXPECT_NEAR(Head->X, X + 28, 0.51f);
    EXPECT_NEAR(Head->Y, Y + 48, 0.51f);
    EXPECT_NEAR(Head->Size, 30, 1e-4f);
    EXPECT_NE(Log.FindText("MEMO  \xC2\xB7  HUMAN RESOURCES"), nullptr);
    EXPECT_NE(Log.FindText("Davozezu would like a face to go with the badge number."), nullptr);
    EXPECT_NE(Log.FindText("FILL IT IN"), nullptr);
    EXPECT_NE(Log.FindText("LATER"), nullptr);
    bool bOpen = false, bLater = false;
    for (const auto& Box : Hud->GetHitBoxes().GetBoxes())
    {
        if (Box.Name == "FP_Open")
        {
            bOpen = true;
            EXPECT_NEAR(Box.X, X + 28, 0.51f);
            EXPECT_NEAR(Box.Y, 952 - Bar, 0.51f);
            EXPECT_NEAR(Box.W, 210, 0.51f);
        }
        bLater = bLater || (Box.Name == "FP_Later" && std::fabs(Box.X - (X + 256)) < 0.51f);
    }
    EXPECT_TRUE(bOpen);
    EXPECT_TRUE(bLater);
}

TEST_F(ZorvMenuControllerTest, TheSurveyorsNotesExplainEachRolledTraitAndTheInviteHintFollowsTheNotice)
{
    int32 Seed = 1;
    // Looks for the first lease number that rolls at least one trait, so the test does not depend
    // on how a given number turns out. The cap ends the search, and the assertion below catches a
    // run without a find.
    while (Seed < 5000 && AZorvSiteTerrain::RollSiteTraits(Seed) == 0)
    {
        ++Seed;
    }
    const int32 Traits = AZorvSiteTerrain::RollSiteTraits(Seed);
    ASSERT_NE(Traits, 0);
    OnMain();
    Menu->SetPage(EZorvMenuPage::NewSite);
    Menu->LeaseNumberText = Str::Printf("%d", Seed);
    DrawFrame();
    for (int32 Index = 0; Index < ZorvSitePresets::Count(); ++Index)
    {
        // Bit n of the traits stands for preset n; presets that were not rolled have no note to
        // look for.
        if (!(Traits & (1 << Index)))
        {
            continue;
        }
        const FZorvSitePreset& Preset = ZorvSitePresets::At(Index);
        const FZorvDrawRecord* Label = Log.FindText(Str::ToLower(Preset.Label));
        ASSERT_NE(Label, nullptr) << Preset.Label;
        EXPECT_EQ(Label->Font, EZorvUIFont::Marker);
        bool bBlurb = false;
        for (const FZorvDrawRecord& R : Log.TextRecords())
        {
            // The description is found by its place, 14 to the right of the label and 25 below it.
            // It may be wrapped, so just the first word of its first line is compared.
            if (R.Font == EZorvUIFont::Typewriter && std::fabs(R.Size - 13) < 1e-4f && std::fabs(R.X - (Label->X + 14)) < 0.01f &&
                std::fabs(R.Y - (Label->Y + 25)) < 0.01f)
            {
                bBlurb = true;
                EXPECT_TRUE(Str::StartsWith(Preset.Blurb, Str::Split(R.Text, " ")[0])) << R.Text;
            }
        }
        EXPECT_TRUE(bBlurb) << "the description under " << Preset.Label;
    }
    const FZorvDrawRecord* Notice = Log.FindText("NOTICE TO CREW: CO-OP IS ALWAYS ON");
    ASSERT_NE(Notice, nullptr);
    bool bHint = false;
    for (const FZorvDrawRecord& R : Log.TextRecords())
    {
        bHint = bHint || (std::fabs(R.Y - (Notice->Y + 22)) < 0.01f && std::fabs(R.X - Notice->X) < 0.01f && std::fabs(R.Size - 15) < 1e-4f &&
                          Str::StartsWith(UZorvSessionSubsystem::GetInviteHint(World), Str::Split(R.Text, " ")[0]));
    }
    EXPECT_TRUE(bHint) << "the invite hint under the notice";
}

TEST_F(ZorvMenuControllerTest, TheNewSiteFormGivesTheAddressTheSiteWillListenOn)
{
    // A site opened from this run listens on -NetPort=; the form under the notice says so,
    // with the very address the pause menu gives once the site is up.
    const FString SavedLine = FCommandLine::Get();
    // The option is needed while the form is drawn. The line is put back right after the frame,
    // before any check can end the test early.
    FCommandLine::Set(SavedLine + " -NetPort=7791");
    OnMain();
    Menu->SetPage(EZorvMenuPage::NewSite);
    DrawFrame();
    FCommandLine::Set(SavedLine);
    ASSERT_FALSE(UZorvSessionSubsystem::IsSteamOnline());
    const FString Address = UZorvSessionSubsystem::GetLocalIPv4() + ":7791";
    // The hint's lines, 20 apart under the notice.
    const FZorvDrawRecord* Notice = Log.FindText("NOTICE TO CREW: CO-OP IS ALWAYS ON");
    ASSERT_NE(Notice, nullptr);
    FString Hint;
    // The hint may be wrapped over several lines, so up to three are joined in order of their
    // place. The address can then be found even if a break falls inside the sentence.
    for (int32 Line = 0; Line < 3; ++Line)
    {
        for (const FZorvDrawRecord& R : Log.TextRecords())
        {
            const bool bAt = std::fabs(R.X - Notice->X) < 0.01f && std::fabs(R.Y - (Notice->Y + 22 + 20 * Line)) < 0.01f;
            Hint += bAt ? (Hint.empty() ? "" : " ") + R.Text : FString();
        }
    }
    EXPECT_TRUE(Str::Contains(Hint, "anyone can join at " + Address + ".")) << Hint;
    EXPECT_FALSE(Str::Contains(Hint, ":7777")) << Hint;
}

TEST_F(ZorvMenuControllerTest, TypingTheFileNameEndsOnAFocusKeyEscapeOrEnter)
{
    const FTempSettingsFile File;
    OnMain();
    Menu->SetPage(EZorvMenuPage::Locker);
    DrawFrame();
    Menu->HandleClick("F_Name");
    ASSERT_TRUE(Menu->LookEditor.bTypingName);
    EXPECT_TRUE(Menu->InputKey(EKeys::SpaceBar)) << "a space is typed, not an activation";
    EXPECT_TRUE(Menu->LookEditor.bTypingName);
    // Down is handled as a focus key before the name field sees it, so one press ends the typing
    // and moves on. The Space Bar above is taken as text and leaves the typing active.
    EXPECT_TRUE(Menu->InputKey(EKeys::Down));
    EXPECT_FALSE(Menu->LookEditor.bTypingName) << "a focus key ends the typing";
    EXPECT_TRUE(Hud->UIContext.bFocusVisible) << "and moves the focus";
    Menu->HandleClick("F_Name");
    EXPECT_TRUE(Menu->InputKey(EKeys::Escape));
    EXPECT_FALSE(Menu->LookEditor.bTypingName);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Locker) << "the first Escape only ends the typing";
    Menu->HandleClick("F_Name");
    EXPECT_TRUE(Menu->InputKey(EKeys::Enter));
    EXPECT_FALSE(Menu->LookEditor.bTypingName);
    EXPECT_EQ(Menu->Page, EZorvMenuPage::Locker);
    Menu->SetPage(EZorvMenuPage::Main);
}
