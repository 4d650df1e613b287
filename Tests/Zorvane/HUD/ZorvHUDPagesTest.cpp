// The in-game pages' rules: radio pacing, journal paging, the tutorial's steps, the catalog's
// lists, texts and buy states, and the preview stage's camera distance.

#include "Zorvane/UI/ZorvUITestSupport.h"

#include "../Core/ZorvTestSite.h"
#include "ZorvHUDTestSupport.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Engine/Input/InputKey.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/HUD/ZorvCatalogRules.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/HUD/ZorvJournalLayout.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/HUD/ZorvRadioPacer.h"
#include "Zorvane/HUD/ZorvTutorialSteps.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Chars counts the tag too: Line(100, 38, "b") holds "b" and 37 x's. It must not be smaller than
// the tag's length, because the unsigned subtraction would wrap round to a huge size.
FZorvRadioLogEntry Line(double Time, int32 Chars, const char* Tag = "")
{
    FZorvRadioLogEntry E;
    E.Time = Time;
    E.Message = FString(Tag) + FString(size_t(Chars) - std::strlen(Tag), 'x');
    E.Speaker = "Dispatch";
    return E;
}

TEST(ZorvRadioPacer, ThreeLinesTogetherEachGetTheirMinimumThenTheLastStays)
{
    EXPECT_DOUBLE_EQ(FZorvRadioPacer::MinShowSeconds(38), 4.0);
    EXPECT_DOUBLE_EQ(FZorvRadioPacer::MinShowSeconds(190), 7.5);
    const TArray<FZorvRadioLogEntry> Log = {Line(100, 190, "a"), Line(100, 38, "b"), Line(100, 20, "c")};
    FZorvRadioPacer P;
    struct FCase
    {
        double Now;
        int32 Index;
        float Alpha;
    };
    // First line: 7.5 s with a 0.25 s fade out; second 4 s; third 16 s with a 0.8 s fade out.
    const FCase Cases[] = {{100.0, 0, 0.0f}, {100.1, 0, 0.5f}, {107.375, 0, 0.5f}, {107.5, 1, 0.0f}, {111.4, 1, 0.4f},
                           {111.5, 2, 0.0f}, {115.0, 2, 1.0f}, {127.1, 2, 0.5f}, {127.6, -1, 0.0f}};
    // One pacer carries its state through all the cases, so their times must rise.
    for (const FCase& C : Cases)
    {
        const FZorvRadioFrame F = P.Step(Log, C.Now);
        EXPECT_EQ(F.Index, C.Index) << C.Now;
        EXPECT_NEAR(F.Alpha, C.Alpha, 1e-3f) << C.Now;
    }
}

TEST(ZorvRadioPacer, ABacklogOlderThanFortyFiveSecondsIsSkippedButNeverTheNewest)
{
    TArray<FZorvRadioLogEntry> Log = {Line(0, 10, "a"), Line(0, 10, "b"), Line(0, 10, "c"), Line(49, 10, "d")};
    FZorvRadioPacer P;
    P.PickRadioLine(Log, 0, 10);
    EXPECT_EQ(P.Step(Log, 13).Index, 0);
    EXPECT_EQ(P.Step(Log, 50).Index, 3); // b and c waited more than 45 s
    // The newest is kept even when old, until it is older than a minute.
    Log = {Line(0, 10, "a"), Line(0, 10, "b")};
    // A new pacer is needed because the old one still refers to a line of the previous log.
    P = FZorvRadioPacer();
    P.PickRadioLine(Log, 0, 50);
    // Line b is 54 s old here, past the 45 s limit, but nothing newer could replace it. At 60.5 it
    // has been up for only 6.5 s and still goes, so the one-minute limit also ends a line already
    // showing.
    EXPECT_EQ(P.Step(Log, 54).Index, 1);
    EXPECT_EQ(P.Step(Log, 60.5).Index, -1);
}

TEST(ZorvRadioPacer, ALineFromFifteenSecondsAgoShowsAndSeventyIsTooOld)
{
    FZorvRadioPacer P;
    // Refusing the old line must leave no trace, since the same pacer is asked again below with an
    // earlier time and has to accept it.
    EXPECT_EQ(P.Step({Line(0, 10)}, 70).Index, -1);
    const FZorvRadioFrame F = P.Step({Line(0, 10)}, 15);
    EXPECT_EQ(F.Index, 0);
    // The show time is that of the Step that first returned the line, not the line's own Time of
    // 0. The 16 s therefore end at 31, not at 16.
    EXPECT_DOUBLE_EQ(P.RadioLineShownAt, 15.0);
    EXPECT_EQ(P.Step({Line(0, 10)}, 30.9).Index, 0); // 16 s from when the HUD began to show it
    EXPECT_EQ(P.Step({Line(0, 10)}, 31.1).Index, -1);
}

TEST(ZorvRadioPacer, SpeakerLabelsAndCharacters)
{
    EXPECT_EQ(ZorvHUD::ShortSpeakerLabel("DURUDA - SITE OFFICE"), "DURUDA");
    // A separator at the very start does not cut, as that would leave an empty label.
    EXPECT_EQ(ZorvHUD::ShortSpeakerLabel(" - X"), " - X");
    EXPECT_EQ(ZorvHUD::ShortSpeakerLabel("VALE"), "VALE");
    // The text is four bytes but three characters, since C2 B7 is one UTF-8 character. The literal
    // is split so that the b is not read as another hex digit of the escape.
    EXPECT_EQ(ZorvHUD::CountChars("a\xC2\xB7" "b"), 3);
    // Two characters are three bytes here: a cut by bytes would split the second character.
    EXPECT_EQ(ZorvHUD::FirstChars("a\xC2\xB7" "b", 2), "a\xC2\xB7");
}

TEST(ZorvJournal, CardsFillColumnsThenPagesAndPagingPastRecordsCloses)
{
    // 572 units of card area per column: two 250-high cards fit (250 + 14 + 250), a third moves on.
    const TArray<FZorvJournalPlace> P = ZorvJournal::PlaceCards({250, 250, 250, 250, 250, 700});
    ASSERT_EQ(P.size(), 6u);
    EXPECT_FLOAT_EQ(P[1].Top, 334 + 264);
    EXPECT_EQ(P[2].Column, 1);
    EXPECT_FLOAT_EQ(P[2].Top, 334);
    // A page has two columns, so four cards of 250 fill page 0 and the fifth opens page 1.
    EXPECT_EQ(P[4].Page, 1);
    EXPECT_EQ(P[4].Column, 0);
    EXPECT_EQ(P[5].Column, 1); // taller than the area: alone at the top
    EXPECT_FLOAT_EQ(P[5].Top, 334);
    EXPECT_EQ(ZorvJournal::QuestPages(P), 2);
    // An empty journal still counts one quest page, which keeps the page numbers below valid
    // without any cards.
    EXPECT_EQ(ZorvJournal::QuestPages({}), 1);
    using K = ZorvJournal::EZorvJournalPage;
    // The second argument is the number of quest pages. They come first, then radio notes, then
    // records, so page 3 is past the end with one quest page but is the records page with two.
    EXPECT_EQ(ZorvJournal::PageKind(0, 1), K::Quests);
    EXPECT_EQ(ZorvJournal::PageKind(1, 1), K::RadioNotes);
    EXPECT_EQ(ZorvJournal::PageKind(2, 1), K::Records);
    EXPECT_EQ(ZorvJournal::PageKind(3, 1), K::Closed);
    EXPECT_EQ(ZorvJournal::PageKind(3, 2), K::Records);
    EXPECT_EQ(ZorvJournal::FeatureText("THE Winch"), "tHE Winch");
    // Only the separate word THE has its first letter lowered; a longer word that begins with the
    // same letters stays as it is.
    EXPECT_EQ(ZorvJournal::FeatureText("Theodolite"), "Theodolite");
}

TEST(ZorvTutorial, StartsFromTheSavedStepOrTheOlderKeyAndNotInSelfTests)
{
    const int32 Two = 2, Four = 4, Zero = 0;
    // The older key's 2 starts one step further on, at 3, while its 0 below still starts at 0.
    // When both pointers are given, the saved step wins.
    EXPECT_EQ(ZorvTutorial::StartStep(nullptr, &Two, false, false), 3);
    EXPECT_EQ(ZorvTutorial::StartStep(&Four, &Two, false, false), 4);
    EXPECT_EQ(ZorvTutorial::StartStep(nullptr, &Zero, false, false), 0);
    EXPECT_EQ(ZorvTutorial::StartStep(nullptr, nullptr, false, false), 0);
    // With the third argument set the saved 4 is ignored: the result is 99, or 0 when the fourth
    // is set as well.
    EXPECT_EQ(ZorvTutorial::StartStep(&Four, nullptr, true, false), 99);
    EXPECT_EQ(ZorvTutorial::StartStep(&Four, nullptr, true, true), 0);
    EXPECT_STREQ(ZorvTutorial::StepText(3).Title, "GET PAID");
}

TEST(ZorvTutorial, AStepWaitsOneAndAHalfSecondsEvenWhenAlreadyDone)
{
    int32 Step = 0;
    double Time = 10;
    // Exactly 1.5 s is not enough; the wait must be longer. A refused call leaves Step and Time
    // alone, which is why 11.6 below is still measured from 10.
    EXPECT_FALSE(ZorvTutorial::TryAdvance(Step, Time, true, 11.5));
    EXPECT_FALSE(ZorvTutorial::TryAdvance(Step, Time, false, 20));
    EXPECT_TRUE(ZorvTutorial::TryAdvance(Step, Time, true, 11.6));
    EXPECT_EQ(Step, 1);
    // Success moves Time to the current time, so the next step gets a full wait of its own.
    EXPECT_DOUBLE_EQ(Time, 11.6);
    Step = 6;
    // Step 6 does not advance even when done and long past its wait.
    EXPECT_FALSE(ZorvTutorial::TryAdvance(Step, Time, true, 100));
}

// Fills a test site's registry with tools and upgrade cards for the catalog to list. GoogleTest
// builds a new fixture for each test, so one test's tools do not show up in another's lists.
class ZorvCatalogTest : public ::testing::Test
{
protected:
    // The id doubles as the display name, and a tool without a family gets an empty family name.
    UZorvToolDef* Tool(const char* Id, int64 Price, int32 Rank = 0, const char* Family = nullptr)
    {
        UZorvToolDef* T = Site.AddTool(Id, Family ? FName(Family) : FName(), Rank);
        T->PriceCents = Price;
        T->DisplayName = FText::FromString(Id);
        return T;
    }
    // An upgrade id is what turns a tool into an upgrade card. Cards all cost 1000, so price
    // cannot decide their order and the label has to.
    UZorvToolDef* Card(const char* Id, const char* Upgrade, const char* Label)
    {
        UZorvToolDef* T = Tool(Id, 1000);
        T->UpgradeId = Upgrade;
        T->FamilyRank = 0;
        T->FamilyLabel = FText::FromString(Label);
        return T;
    }
    // Reads the registry anew on each call, so the list includes tools added since the last one.
    // The pointers are plain copies of what the registry holds.
    TArray<UZorvToolDef*> Tools() const
    {
        TArray<UZorvToolDef*> Out;
        for (const auto& T : Site.Registry->Tools)
        {
            Out.push_back(T.Get());
        }
        return Out;
    }
    FZorvTestSite Site;
};

TEST_F(ZorvCatalogTest, TabsFollowRanksAndRowsSortUnlockedFirstThenByPrice)
{
    Tool("Drill", 5000, 2);
    Tool("Shovel", 900, 1);
    UZorvToolDef* Locked = Tool("Auger", 100, 2);
    Locked->RequiredUnlock = "Flag.Never";
    Tool("Lamp", 300, 0);
    Card("Hopper1", "Upgrade.Hopper1", "Hopper");
    const ZorvCatalog::FZorvCatalogList All = ZorvCatalog::BuildList(Tools(), Site.GS, 0);
    EXPECT_EQ(All.Names, (TArray<FString>{"All", "Upgrades", "Standard", "Intermediate", "Equipment"}));
    // Five entries were added, but All has four rows: the Hopper1 card is left out of it.
    ASSERT_EQ(All.Rows.size(), 4u);
    EXPECT_EQ(All.Rows[0]->ToolId, FName("Lamp"));
    EXPECT_EQ(All.Rows[2]->ToolId, FName("Drill"));
    EXPECT_EQ(All.Rows[3]->ToolId, FName("Auger")); // locked last despite its price
    // Tab 3 is Intermediate, which holds the two tools of rank 2, Drill and the locked Auger.
    const ZorvCatalog::FZorvCatalogList Rank2 = ZorvCatalog::BuildList(Tools(), Site.GS, 3);
    EXPECT_EQ(Rank2.Rows.size(), 2u);
    // A tab number past the end falls back to the last tab, here 4 of 0 to 4.
    EXPECT_EQ(ZorvCatalog::BuildList(Tools(), Site.GS, 9).Category, 4);
}

TEST_F(ZorvCatalogTest, TheUpgradesTabOffersEachFamilysNextLevelOrItsTopOnce)
{
    for (int32 L = 1; L <= 4; ++L)
    {
        const FString Id = "Upgrade.Hopper" + std::to_string(L);
        Card(("Hopper" + std::to_string(L)).c_str(), Id.c_str(), "Hopper");
    }
    Card("Belt1", "Upgrade.Belt1", "Belt");
    Site.GS->Unlocks = {"Upgrade.Hopper1", "Upgrade.Hopper2"};
    ZorvCatalog::FZorvCatalogList L = ZorvCatalog::BuildList(Tools(), Site.GS, 1);
    // Five cards give two rows, one per family. With hopper levels 1 and 2 installed, level 3
    // stands for its family.
    ASSERT_EQ(L.Rows.size(), 2u);
    EXPECT_EQ(L.Rows[0]->UpgradeId, FName("Upgrade.Belt1"));
    EXPECT_EQ(L.Rows[1]->UpgradeId, FName("Upgrade.Hopper3"));
    int32 Installed = 0, Total = 0;
    // The counts cover the whole family of the given card, not just the levels up to it: two of
    // four are installed although the card is level 3.
    ZorvCatalog::CountUpgradeLevels(*L.Rows[1], Tools(), Site.GS, Installed, Total);
    EXPECT_EQ(Installed, 2);
    EXPECT_EQ(Total, 4);
    // With every hopper level installed there is no next one, so the top level keeps the family's
    // row and its button reads INSTALLED.
    Site.GS->Unlocks = {"Upgrade.Hopper1", "Upgrade.Hopper2", "Upgrade.Hopper3", "Upgrade.Hopper4"};
    L = ZorvCatalog::BuildList(Tools(), Site.GS, 1);
    EXPECT_EQ(L.Rows[0]->UpgradeId, FName("Upgrade.Belt1")); // by label: the belt before the hopper
    EXPECT_EQ(L.Rows[1]->UpgradeId, FName("Upgrade.Hopper4"));
    EXPECT_STREQ(ZorvCatalog::BuyLabel(ZorvCatalog::IsInstalled(*L.Rows[1], Site.GS), true, true, true), "INSTALLED");
    // Without a game state the lowest level stands.
    EXPECT_EQ(ZorvCatalog::BuildList(Tools(), nullptr, 1).Rows[1]->UpgradeId, FName("Upgrade.Hopper1"));
    // All trailing digits are dropped, not just one, so level 12 belongs to the same family as
    // level 1.
    EXPECT_EQ(ZorvCatalog::UpgradeFamilyId("Upgrade.Hopper12"), "Upgrade.Hopper");
}

TEST(ZorvCatalogTexts, ButtonLabelsPerState)
{
    struct FCase
    {
        bool bInstalled, bUnlocked, bAffordable, bParts;
        const char* Label;
    };
    // INSTALLED wins even when everything needed to buy is there. Each of the next three rows
    // lacks exactly one condition and so pins the label for it.
    const FCase Cases[] = {{true, true, true, true, "INSTALLED"},  {false, false, true, true, "LOCKED"}, {false, true, false, true, "NOT ENOUGH FUNDS"},
                           {false, true, true, false, "NEEDS PARTS"}, {false, true, true, true, "BUY"}};
    for (const FCase& C : Cases)
    {
        EXPECT_STREQ(ZorvCatalog::BuyLabel(C.bInstalled, C.bUnlocked, C.bAffordable, C.bParts), C.Label);
    }
}

TEST(ZorvCatalogTexts, MarketPricesAndChanges)
{
    UZorvResourceDef* R = NewObject<UZorvResourceDef>();
    R->BaseValueCents = 8;
    // A clod is 12 units: 8 cents each makes 96, still shown in cents, while 9 makes 108 and
    // switches to dollars.
    EXPECT_EQ(ZorvCatalog::MarketPriceText(*R, 1.0f), "96\xC2\xA2/clod");
    R->BaseValueCents = 9;
    EXPECT_EQ(ZorvCatalog::MarketPriceText(*R, 1.0f), "$1.08/clod");
    R->Form = EZorvResourceForm::Discrete;
    R->BaseValueCents = 2500;
    // A discrete resource is priced by the piece, so there is no clod factor or suffix: 2500 * 1.2
    // is 3000 cents, and whole dollars show no decimals.
    EXPECT_EQ(ZorvCatalog::MarketPriceText(*R, 1.2f), "$30");
    // The percentage has to be rounded, not cut off: 1.05f is slightly below 1.05, so truncating
    // would give 4.
    EXPECT_EQ(ZorvCatalog::MarketChangePercent(1.05f), 5);
    EXPECT_EQ(ZorvCatalog::MarketChangePercent(0.95f), -5);
    EXPECT_EQ(ZorvCatalog::MarketChangePercent(1.02f), 2);
    ZorvUITest::ExpectColour(ZorvCatalog::MarketChangeColour(5), ZorvPalette::Green, "up");
    ZorvUITest::ExpectColour(ZorvCatalog::MarketChangeColour(-5), ZorvPalette::Orange, "down");
    // A change as small as 2 percent is drawn half transparent instead of in the plain up or down
    // colour.
    EXPECT_FLOAT_EQ(ZorvCatalog::MarketChangeColour(2).A, 0.5f);
    R->MarkAsGarbage();
}

TEST(ZorvCatalogTexts, ThePreviewCameraStandsBackByTheItemsSize)
{
    // Half of the 30 degree view angle. For size 50 the distance is 46 / 0.268 * 1.08, about
    // 185.4; for size 2 the scaled size of 1.84 is raised to 5, giving about 20.2.
    const double T15 = std::tan(15 * 3.14159265358979 / 180);
    EXPECT_NEAR(ZorvCatalog::PreviewDistance(50, 30), 0.92 * 50 / T15 * 1.08, 1e-2);
    EXPECT_NEAR(ZorvCatalog::PreviewDistance(2, 30), 5 / T15 * 1.08, 1e-3); // small items at the minimum
}

} // namespace

namespace
{
TEST_F(ZorvCatalogTest, TheControllersSpareKeysReachTheTerminalAndThePauseMenu)
{
    Site.World->BeginPlay();
    Tool("Shovel", 900);
    Tool("Pickaxe", 1500);
    AZorvPlayerController* PC = ZorvHUDTest::SpawnLocalPlayer(*Site.World);
    ASSERT_NE(PC, nullptr);
    AZorvHUD* Hud = PC->GetHUD<AZorvHUD>();
    ASSERT_NE(Hud, nullptr);
    // The list is built by hand because no screen is drawn here, and Right needs rows to step
    // through.
    Hud->BuildCatalogList(Site.Registry, Site.GS);
    EXPECT_FALSE(PC->HandleScreenKey("Right")); // no screen open: the key is not used
    // Any actor will do: the keys go to the terminal as soon as this pointer is set.
    PC->OpenTerminalActor = Site.World->SpawnActor<AActor>();
    EXPECT_TRUE(PC->HandleScreenKey("Right"));
    EXPECT_EQ(Hud->CatalogSelection, 1);
    EXPECT_TRUE(PC->HandleScreenKey("Right"));
    // There are two rows, so the second press wraps from 1 back to 0.
    EXPECT_EQ(Hud->CatalogSelection, 0);
    PC->OpenTerminalActor = nullptr;
    PC->bPauseMenuOpen = true;
    EXPECT_TRUE(PC->HandleScreenKey("Down"));   // a focus move always counts as used
    EXPECT_FALSE(PC->HandleScreenKey("Enter")); // nothing focused yet
}
} // namespace

namespace
{
// Opens a UI frame on a test canvas and records what is drawn, so a test can call one page's draw
// method and look through the log. DrawHUD begins a frame of its own; the focus tests therefore
// end this one first and begin another before TearDown ends it.
class ZorvHUDPageDrawTest : public ZorvCatalogTest
{
protected:
    void SetUp() override
    {
        // The draw state is shared by the whole process, so it is reset both here and in TearDown
        // to keep one test's state out of the next.
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        Site.World->BeginPlay();
        PC = ZorvHUDTest::SpawnLocalPlayer(*Site.World);
        ASSERT_NE(PC, nullptr);
        Hud = PC->GetHUD<AZorvHUD>();
        ASSERT_NE(Hud, nullptr);
        Hud->Canvas = &Canvas;
        Hud->UIContext.BeginFrame(Hud, &Canvas);
    }
    void TearDown() override
    {
        Hud->UIContext.EndFrame();
        // Site belongs to the base class and is destroyed after Canvas, so the HUD must not be
        // left pointing at it.
        Hud->Canvas = nullptr;
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }
    UCanvas Canvas{1920, 1080};
    AZorvPlayerController* PC = nullptr;
    AZorvHUD* Hud = nullptr;
    FZorvDrawLog Log;
    // Declared after Log because it refers to it: members are destroyed in reverse order, so the
    // scope ends while the log still exists.
    FZorvDrawLog::FScope Scope{Log};
};

TEST_F(ZorvHUDPageDrawTest, TheLeftStickStepsThePauseFocusAsTheArrowsDo)
{
    PC->bPauseMenuOpen = true;
    Hud->UIContext.EndFrame();
    // Drawing the menu fills the list of focusable entries that HandleFocusKey moves through.
    Hud->DrawHUD();
    const auto After = [&](const FKey& Key, int32 Presses)
    {
        // Every run starts without focus, so the arrow and the stick make their three presses from
        // the same place.
        Hud->UIContext.FocusedId.clear();
        Hud->UIContext.bFocusVisible = false;
        for (int32 I = 0; I < Presses; ++I)
        {
            EXPECT_TRUE(Hud->HandleFocusKey(Key)) << Key.Name;
        }
        return Hud->UIContext.FocusedId;
    };
    const FKey Pairs[][2] = {{EKeys::Down, EKeys::Gamepad_LeftStick_Down},
                             {EKeys::Up, EKeys::Gamepad_LeftStick_Up},
                             {EKeys::Left, EKeys::Gamepad_LeftStick_Left},
                             {EKeys::Right, EKeys::Gamepad_LeftStick_Right}};
    for (const auto& Pair : Pairs)
    {
        const FString Arrow = After(Pair[0], 3);
        // Without this check two empty ids would count as a match.
        ASSERT_FALSE(Arrow.empty());
        EXPECT_EQ(After(Pair[1], 3), Arrow) << Pair[1].Name;
    }
    Hud->UIContext.BeginFrame(Hud, &Canvas);
}

TEST_F(ZorvHUDPageDrawTest, OverTheKeepSlipTheRingSitsOnKeepAndEnterKeeps)
{
    // This local hides the fixture's Scope by name only; that one stays alive, so drawing is still
    // recorded in Log.
    ZorvSettingsTest::FVideoScope Scope;
    FZorvVideoSettings& Video = FZorvVideoSettings::Get();
    Video.CaptureCurrent();
    PC->bPauseMenuOpen = true;
    Hud->UIContext.EndFrame();
    Hud->DrawHUD();
    // Puts a visible focus on the pause menu first, so the test shows that the slip takes the
    // focus over.
    ASSERT_TRUE(Hud->HandleFocusKey(EKeys::Down));
    ASSERT_TRUE(Hud->UIContext.bFocusVisible);
    Video.StepWindowMode(1);
    Video.ApplyPending();
    // Applying the changed window mode leaves it waiting for an answer, which is what brings up
    // the slip in the next draw.
    ASSERT_TRUE(Video.IsKeepPending());
    Hud->DrawHUD();
    EXPECT_EQ(Hud->UIContext.FocusedId, "VC_Keep");
    const auto Keep = std::find_if(Hud->UIContext.FocusList.begin(), Hud->UIContext.FocusList.end(),
                                   [](const FZorvFocusEntry& E) { return E.Id == "VC_Keep"; });
    ASSERT_NE(Keep, Hud->UIContext.FocusList.end());
    // The ring is drawn in the frame that focused KEEP, around KEEP's box.
    bool bRing = false;
    for (const FZorvDrawRecord& R : Log.Records)
    {
        // The ring's corner lies 8 left of and 7 above the entry's box: a box at 100, 50 has its
        // ring at 92, 43.
        bRing |= R.Kind == EZorvDrawKind::Stroke && std::abs(R.X - (float(Keep->Rect.Min.X) - 8)) < 1e-3f &&
                 std::abs(R.Y - (float(Keep->Rect.Min.Y) - 7)) < 1e-3f;
    }
    EXPECT_TRUE(bRing);
    EXPECT_TRUE(Hud->HandleFocusKey(EKeys::Enter));
    EXPECT_FALSE(Video.IsKeepPending());
    Hud->UIContext.BeginFrame(Hud, &Canvas);
}

TEST_F(ZorvHUDPageDrawTest, TheReportShowsTheLeadOrderAndTheNewItemsIcons)
{
    Tool("Pickaxe", 1500);
    UZorvWorkOrderDef* Deep = Site.AddOrder("Deep", EZorvWorkOrderType::ReachDepth, 4);
    Deep->Title = FText::FromString("Sink the shaft");
    Deep->RewardCents = 5000;
    FZorvWorkOrderState Missing; // no definition: passed over
    FZorvWorkOrderState Lead;
    Lead.Def = Deep;
    // Progress is rounded down for display: 2.5 of 4 reads as 2 / 4 and as two stamps.
    Lead.Progress = 2.5f;
    Site.GS->ActiveOrders = {Missing, Lead};
    // The first name differs from the tool's in case and must still find it.
    Site.GS->LastShiftReport.NewUnlocks = {"PICKAXE", "Mystery Crate"};
    Site.GS->bShiftReportOpen = true;
    Site.GS->ShiftSummaryAt = Site.World->GetTimeSeconds() - 5;
    Hud->DrawShiftReport(*Site.GS, PC);
    EXPECT_NE(Log.FindText("SINK THE SHAFT"), nullptr);
    EXPECT_NE(Log.FindText("2 / 4 m deep"), nullptr);
    EXPECT_NE(Log.FindText("2 OF 4 STAMPED"), nullptr);
    EXPECT_EQ(Log.FindText("No work order. Enjoy it while it lasts."), nullptr);
    // The pickaxe's note carries its icon; the crate that names no tool gets the placeholder.
    int32 Icons = 0;
    for (const FZorvDrawRecord& R : Log.Records)
    {
        // The width of 56 tells the new items' icons from icons of other sizes.
        Icons += R.Kind == EZorvDrawKind::Icon && R.W == 56;
    }
    EXPECT_EQ(Icons, 1);
}

TEST_F(ZorvHUDPageDrawTest, TheClientsViewOfTheReportWaitsForTheHostAndLeavesItOpen)
{
    // The report is for day 1, so both texts below name day 2.
    Site.GS->LastShiftReport.Day = 1;
    Site.GS->bShiftReportOpen = true;
    Site.GS->ShiftSummaryAt = Site.World->GetTimeSeconds() - 5;
    for (const bool bPreview : {false, true})
    {
        SCOPED_TRACE(bPreview ? "as a client sees it" : "as the host");
        // Without clearing, the host's text from the first pass would still be found in the
        // second.
        Log.Records.clear();
        Hud->ClientReportPreview = bPreview;
        Hud->DrawShiftReport(*Site.GS, PC);
        EXPECT_EQ(Log.FindText("CLOCK IN: DAY 2") != nullptr, !bPreview);
        // The waiting line grows its dots with the clock.
        const bool bWaits = std::any_of(Log.Records.begin(), Log.Records.end(), [](const FZorvDrawRecord& R) {
            return Str::StartsWith(R.Text, "WAITING FOR THE FOREMAN TO CLOCK IN DAY 2");
        });
        EXPECT_EQ(bWaits, bPreview);
        EXPECT_TRUE(Site.GS->bShiftReportOpen);
    }
}

TEST_F(ZorvHUDPageDrawTest, WithoutOrdersTheJournalHasThreePagesAndTheFourthCloses)
{
    PC->bJournalOpen = true;
    PC->JournalPage = 0;
    Hud->DrawJournal(*PC, *Site.GS);
    EXPECT_NE(Log.FindText("No work orders right now."), nullptr);
    // No orders still take one page, and radio notes and records make it three. JournalPage counts
    // from 0, the printed number from 1.
    EXPECT_NE(Log.FindText("PAGE 1 / 3"), nullptr);
    Log.Records.clear();
    PC->JournalPage = 2;
    Hud->DrawJournal(*PC, *Site.GS);
    EXPECT_NE(Log.FindText("PAGE 3 / 3"), nullptr);
    EXPECT_NE(Log.FindText("INCIDENTS"), nullptr);
    Log.Records.clear();
    // Page 3 is past the records: the draw call itself closes the journal, sets the page back to 0
    // and writes no text.
    PC->JournalPage = 3;
    Hud->DrawJournal(*PC, *Site.GS);
    EXPECT_FALSE(PC->bJournalOpen);
    EXPECT_EQ(PC->JournalPage, 0);
    EXPECT_TRUE(Log.TextRecords().empty());
}

TEST_F(ZorvHUDPageDrawTest, TheCaptionRecordsItsBoxAndTheWholeMessage)
{
    // Moves the clock to about 2.5 s, so that the times one second back are not negative.
    for (int32 I = 0; I < 5; ++I)
    {
        Site.World->Tick(LEVELTICK_All, 0.5f);
    }
    const double Now = Site.World->GetTimeSeconds();
    Site.GS->RadioLog.push_back({Now - 1, "Duruda - Site Office", "Clock in at the poster, then dig.", false, EZorvRadioSpeaker::Duruda, FName()});
    Hud->Radio.PickRadioLine(Site.GS->RadioLog, 0, Now - 1); // on screen for a second already
    Hud->DrawRadioCalls(*Site.GS, PC);
    EXPECT_TRUE(Hud->bCaptionShown);
    EXPECT_EQ(Hud->CaptionMessage, "Clock in at the poster, then dig.");
    EXPECT_FLOAT_EQ(Hud->CaptionBottom, 904.0f);
    EXPECT_NEAR(Hud->CaptionTop, 904 - (54 + 25.62f), 1e-3f);
    // The journal, terminal or pause menu hide it.
    Hud->bCaptionShown = false;
    PC->bPauseMenuOpen = true;
    Hud->DrawRadioCalls(*Site.GS, PC);
    EXPECT_FALSE(Hud->bCaptionShown);
}

TEST_F(ZorvHUDPageDrawTest, TheSelectionAndTheBuyIdStayOnTheirToolAfterAReSort)
{
    Tool("Shovel", 900);
    UZorvToolDef* Pick = Tool("Pickaxe", 1500);
    Tool("Lamp", 3000);
    Hud->BuildCatalogList(Site.Registry, Site.GS);
    // The click stores the tool's id along with the row, and that id lets the selection follow the
    // tool when the rows change places.
    Hud->NotifyHitBoxClick(FName("Sel_1"));
    EXPECT_EQ(Hud->CatalogSelectedTool, FName("Pickaxe"));
    Pick->PriceCents = 5000; // now sorts last
    Hud->BuildCatalogList(Site.Registry, Site.GS);
    // The order is now Shovel, Lamp, Pickaxe, so the selected tool has moved from row 1 to row 2.
    EXPECT_EQ(Hud->CatalogSelection, 2);
    EXPECT_EQ(Hud->CatalogRows[2].Get(), Pick);
    Hud->StepCatalogSelection(1);
    EXPECT_EQ(Hud->CatalogSelection, 0); // wraps
    Hud->StepCatalogSelection(-1);
    EXPECT_EQ(Hud->CatalogSelectedTool, FName("Pickaxe"));
    // Tab numbers out of range are brought to the nearest end: 7 to the last tab, -1 to the first.
    Hud->NotifyHitBoxClick(FName("Cat_7"));
    EXPECT_EQ(Hud->CatalogCategory, int32(Hud->CatalogCategories.size()) - 1);
    Hud->NotifyHitBoxClick(FName("Cat_-1"));
    EXPECT_EQ(Hud->CatalogCategory, 0);
}

TEST_F(ZorvHUDPageDrawTest, TheHudWidthSettingPicksTheContentArea)
{
    // The settings are shared by the whole process, so the old value is put back at the end.
    const int32 Saved = FZorvUserSettings::Get().HudWidth;
    struct FCase
    {
        int32 HudWidth, CanvasW;
        float Content;
    };
    // 21:9 of a 1080-high canvas is 2592 units: narrower canvases use their whole width.
    const FCase Cases[] = {{1, 2560, 2560}, {1, 3840, 2592}, {2, 3840, 1920}, {0, 3840, 3840}, {2, 1920, 1920}};
    for (const FCase& C : Cases)
    {
        FZorvUserSettings::Get().HudWidth = C.HudWidth;
        UCanvas Wide(C.CanvasW, 1080);
        Hud->Canvas = &Wide;
        Hud->DrawHUD();
        EXPECT_NEAR(Hud->UIContext.ContentWidth(), C.Content, 0.5f) << C.HudWidth << " " << C.CanvasW;
    }
    // Wide exists only inside the loop, so the HUD has to return to the fixture's canvas.
    Hud->Canvas = &Canvas;
    FZorvUserSettings::Get().HudWidth = Saved;
}

TEST_F(ZorvHUDPageDrawTest, TheHostsSlapstickButtonCyclesTheModeAndTellsTheCrew)
{
    // Drops messages from the setup, so the count of three below comes from the clicks alone.
    Site.Messages.clear();
    for (int32 I = 0; I < 3; ++I)
    {
        Hud->NotifyHitBoxClick(FName("P_Slap"));
    }
    EXPECT_EQ(Site.GS->SlapstickMode, EZorvSlapstickMode::Full);
    ASSERT_EQ(Site.Messages.size(), 3u);
    EXPECT_EQ(Site.Messages[0], "Host set slapstick to FRIENDLY.");
    EXPECT_EQ(Site.Messages[2], "Host set slapstick to FULL.");
    PC->SetIsLocalPlayerController(false); // not the host's own controller: nothing happens
    Hud->NotifyHitBoxClick(FName("P_Slap"));
    EXPECT_EQ(Site.GS->SlapstickMode, EZorvSlapstickMode::Full);
    EXPECT_EQ(Site.Messages.size(), 3u);
}
} // namespace
