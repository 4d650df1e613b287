// "progression" and "progressioncheck": tool progression through the catalog. Families show one
// tier at a time, locked items are listed greyed with what unlocks them, NEW IN THE CATALOG
// follows a work order and a depth, an upgrade card is bought at the terminal, and the card's
// bigger bite digs more litres per swing. "progression" saves the slot "ProgressionCheck" and
// writes down the plain shovel's litres; "progressioncheck" continues that site and checks
// that the card and the unlocks survived and still change what the shovel digs.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvToolStats.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Building/ZorvTerminal.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Written to the runner's ShotDir by the last step of ProgressionRun and read back from there by
// ProgressionCheckRun. Both scenarios therefore have to run with the same ShotDir, because
// FProgressionRun lives in memory only.
const char* const ExpectFile = "progression_base_bite.txt";
// ProgressionRun cuts its test pad here, and ProgressionCheckRun looks up the surface at the same
// X and Y. Moving the point for one scenario alone would send the other's swings to different
// ground.
const FVector PitPoint(-2900.0, 1200.0, 0.0);

// What has to outlive a single tick. The step functions are entered again on every tick and
// FindKit builds its pointers anew each time, so sums, times and the digging spot are kept here.
struct FProgressionRun
{
    // Base point handed to MeasuredSwing. Both scenarios set it on the first tick of their digging
    // step, before any swing.
    FVector Spot = FVector::ZeroVector;
    float PlainTotal = 0.f;
    float CardTotal = 0.f;
    float CheckTotal = 0.f;
    // Step time at which the awaited banner was first seen; negative means not seen yet. Steps 3
    // and 5 set it back to -1 on success and on timeout, since a leftover time would let the next
    // wait pass without looking for its own banner.
    float BannerTime = -1.f;
    // Cents, read after the test money is added, so that the difference seen later is the price of
    // the card alone.
    int64 BalanceBefore = 0;
};

// One state for the whole process. It does not reset itself, so step 0 of ProgressionRun clears
// the plain and card totals and the banner time, and the check scenario clears its own total.
FProgressionRun& Run()
{
    static FProgressionRun State;
    return State;
}

// Non-owning pointers to what the steps work on, looked up again on each call. The steps use them
// without null checks, relying on Progression having tested IsComplete() first.
struct FKit
{
    AZorvTerminal* Terminal = nullptr;
    AZorvHUD* Hud = nullptr;
    UZorvToolDef* Shovel = nullptr;
    UZorvToolDef* Spade2 = nullptr;
    UZorvToolDef* Trench = nullptr;
    UZorvToolDef* Edge1 = nullptr;
    UZorvToolDef* Edge2 = nullptr;
    bool IsComplete() const { return Terminal && Hud && Shovel && Spade2 && Trench && Edge1 && Edge2; }
};

// Takes the first terminal of the Catalog kind and passes over other kinds. Whatever is not found
// stays null, and so does the HUD without a controller; either makes the kit incomplete.
FKit FindKit(const FZorvScenarioContext& C)
{
    FKit Kit;
    for (TActorIterator<AZorvTerminal> It(C.World); It; ++It)
    {
        if (It->Kind == EZorvTerminalKind::Catalog)
        {
            Kit.Terminal = *It;
            break;
        }
    }
    Kit.Hud = C.Controller ? C.Controller->GetHUD<AZorvHUD>() : nullptr;
    Kit.Shovel = ZorvAutoTest::FindToolDef(C.Registry, FName("Shovel"));
    Kit.Spade2 = ZorvAutoTest::FindToolDef(C.Registry, FName("Spade2"));
    Kit.Trench = ZorvAutoTest::FindToolDef(C.Registry, FName("TrenchSpade"));
    Kit.Edge1 = ZorvAutoTest::FindToolDef(C.Registry, FName("CardShovelEdge1"));
    Kit.Edge2 = ZorvAutoTest::FindToolDef(C.Registry, FName("CardShovelEdge2"));
    return Kit;
}

// The tab is chosen after the terminal is opened, and the selection goes back to the first row.
// Tab 1 is the Upgrades tab, as step 2 verifies. Callers let about a second pass before they read
// the rows.
void OpenCatalog(FZorvScenarioContext& C, const FKit& Kit, int32 Tab)
{
    ZorvAutoTest::OpenTerminalAt(C.Character, C.Controller, Kit.Terminal);
    Kit.Hud->CatalogCategory = Tab;
    Kit.Hud->CatalogSelection = 0;
}

void CloseCatalog(FZorvScenarioContext& C)
{
    if (C.Controller)
    {
        C.Controller->RestoreGameInput();
    }
}

bool Listed(const FKit& Kit, const UZorvToolDef* Tool) { return ZorvAutoTest::IsListedInCatalog(Kit.Hud, Tool); }

FString Requirements(const AZorvGameState* GS, const UZorvToolDef* Tool) { return GS->GetUnlockRequirementsText(Tool); }

// The separator goes in front of every item but the first, so {"A", "B"} gives "A, B" and an empty
// list gives an empty string.
FString Join(const TArray<FString>& Items)
{
    FString Out;
    for (size_t I = 0; I < Items.size(); ++I)
    {
        Out += (I ? ", " : "") + Items[I];
    }
    return Out;
}

// Looks the tool up by ToolId in the list of new items, which is separate from the display names
// in CatalogNewsNames that the banner messages print. A null tool counts as not new.
bool InCatalogNew(const AZorvGameState* GS, const UZorvToolDef* Tool)
{
    return Tool && std::find(GS->CatalogNew.begin(), GS->CatalogNew.end(), Tool->ToolId) != GS->CatalogNew.end();
}

bool NearlyScaled(float Effective, float Base, float Factor) { return std::fabs(Effective - Base * Factor) <= 0.05f; }

/// Waits for DisplayName in the catalog banner and answers true 0.9 s after it first showed.
bool BannerShown(FZorvScenarioContext& C, const char* DisplayName)
{
    FProgressionRun& S = Run();
    // Only the first sighting is recorded; after that the banner is not asked for again. A banner
    // first seen at 2.0 s gives true once the step time is past 2.9 s, and keeps doing so until
    // the caller resets BannerTime.
    if (S.BannerTime < 0.f && ZorvAutoTest::IsInCatalogNews(C.GameState, DisplayName))
    {
        S.BannerTime = C.Runner.StepTime;
    }
    return S.BannerTime >= 0.f && C.Runner.StepTime > S.BannerTime + 0.9f;
}

// The Spot parameter is an index, while Run().Spot is the base point. Callers never repeat a pair
// of index and row: plain swings use 0 to 2 in row 0, card swings 3 to 5 in row 0, and the check
// after loading 0 to 2 in row 1.
float Swing(FZorvScenarioContext& C, const FKit& Kit, int32 Spot, int32 Row)
{
    return ZorvAutoTest::MeasuredSwing(C.World, C.GameState, C.Character, Kit.Shovel, Run().Spot, Spot, Row);
}

// False when there is no authoritative game mode, when the name does not make a valid slot, or
// when the save itself fails; the caller reports all three as one failed check.
bool SaveSlot(const FZorvScenarioContext& C, const char* Name)
{
    AZorvGameMode* GameMode = C.World ? C.World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(Name);
    return GameMode && Slot && GameMode->SaveWorld(*Slot, true, false);
}

/// One decimal number with its trailing zeros dropped, keeping one fractional digit: 42.5, 40.0.
FString LitresText(float Litres)
{
    FString Text = Str::Printf("%.6f", Litres);
    // The text starts with six decimals. 42.500000 loses five zeros; 40.000000 also loses five and
    // stops there, because the character before the last zero is then the point.
    while (Text.size() > 2 && Text.back() == '0' && Text[Text.size() - 2] != '.')
    {
        Text.pop_back();
    }
    return Text;
}

// Runs one step per call, and the order of the steps matters: the plain shovel is measured in step
// 6, before step 7 buys the card that changes its stats, and the unlocks from steps 3 and 5 are
// what make the later listings and the purchase possible.
void ProgressionRun(FZorvScenarioContext& C, const FKit& Kit)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvGameState* GS = C.GameState;
    FProgressionRun& S = Run();
    switch (Runner.Step)
    {
    case 0:
    {
        // Both have to hold, the wait and the ready terrain, before the catalog is counted and
        // opened.
        if (!Runner.After(4.0f) || !C.IsTerrainReady())
        {
            break;
        }
        S.PlainTotal = 0.f;
        S.CardTotal = 0.f;
        S.BannerTime = -1.f;
        std::map<FName, int32> TopRank;
        int32 Cards = 0;
        for (const UZorvToolDef* Tool : C.Registry->Tools)
        {
            if (!Tool)
            {
                continue;
            }
            // An item with an UpgradeId is a card and is left out of the tier count. Of the rest,
            // only those with a rank of 1 or more belong to a family; rank 0 is counted nowhere.
            if (Tool->UpgradeId != FName())
            {
                ++Cards;
            }
            else if (Tool->FamilyRank >= 1)
            {
                // The map creates a missing family with rank 0, so the first item of a family
                // needs no special case and the registry's order does not matter. Ranks 2, 5 and 1
                // leave 5.
                TopRank[Tool->Family] = std::max(TopRank[Tool->Family], Tool->FamilyRank);
            }
        }
        const int32 FullFamilies = int32(std::count_if(TopRank.begin(), TopRank.end(), [](const auto& Entry) { return Entry.second >= 5; }));
        Runner.Check(FullFamilies >= 8 && Cards >= 40, Str::Printf("catalog: %d families, %d of them T1-T5; %d upgrade cards", int32(TopRank.size()), FullFamilies, Cards));
        OpenCatalog(C, Kit, 0);
        Runner.NextStep();
        break;
    }
    case 1:
        if (Runner.After(1.0f))
        {
            int32 Open = 0;
            int32 OpenAboveT1 = 0;
            std::map<FName, int32> LockedPerFamily;
            // Counts what the HUD lists, not what the registry holds. Rows are weak pointers, so a
            // row whose tool is gone is skipped, as are items without a tier.
            for (const TWeakObjectPtr<UZorvToolDef>& Row : Kit.Hud->CatalogRows)
            {
                const UZorvToolDef* Tool = Row.Get();
                if (!Tool || Tool->FamilyRank < 1)
                {
                    continue;
                }
                if (GS->IsToolUnlocked(Tool))
                {
                    ++Open;
                    OpenAboveT1 += Tool->FamilyRank != 1 ? 1 : 0;
                }
                else
                {
                    ++LockedPerFamily[Tool->Family];
                }
            }
            Runner.Check(Open >= 1 && OpenAboveT1 == 0, Str::Printf("fresh start: the %d open family items in the catalog are all T1", Open));
            const FString SpadeNeeds = Requirements(GS, Kit.Spade2);
            Runner.Check(Listed(Kit, Kit.Spade2) && !GS->IsToolUnlocked(Kit.Spade2) && Str::Contains(SpadeNeeds, "Q02", ESearchCase::IgnoreCase),
                         Str::Printf("the T2 Steel Spade is listed, greyed: 'Unlocks: %s'", SpadeNeeds.c_str()));
            // all_of is true for an empty range, so the map must be shown to hold something before
            // "one locked each" means anything.
            const bool bOneEach =
                !LockedPerFamily.empty() && std::all_of(LockedPerFamily.begin(), LockedPerFamily.end(), [](const auto& Entry) { return Entry.second == 1; });
            Runner.Check(!Listed(Kit, Kit.Trench) && bOneEach,
                         Str::Printf("only the next tier of each family shows (%d families, one locked each; T3 Trenching Spade hidden)", int32(LockedPerFamily.size())));
            Runner.Shot("01_catalog_fresh");
            Runner.NextStep();
        }
        break;
    case 2:
        if (C.bFirstTickOfStep)
        {
            // The terminal is still open from step 0, so switching the tab is enough here.
            Kit.Hud->CatalogCategory = 1;
            Kit.Hud->CatalogSelection = 0;
        }
        if (Runner.After(1.0f))
        {
            const TArray<FString>& Tabs = Kit.Hud->CatalogCategories;
            const int32 Rows = int32(Kit.Hud->CatalogRows.size());
            // The size is tested first because Tabs[1] is read right after it.
            Runner.Check(Tabs.size() >= 2 && Str::EqualsIgnoreCase(Tabs[1], "Upgrades") && Rows >= 15 && Listed(Kit, Kit.Edge1),
                         Str::Printf("Upgrades tab: %d card families, one row each (Sharpened Edge listed)", Rows));
            const FString EdgeNeeds = Requirements(GS, Kit.Edge1);
            // Compared as a whole, so depth must be the card's only requirement. The check on
            // level 2 in step 5 looks for parts of the text instead, because that card has two
            // requirements.
            Runner.Check(!GS->IsToolUnlocked(Kit.Edge1) && Str::EqualsIgnoreCase(EdgeNeeds, "reach 5 m"),
                         Str::Printf("Sharpened Edge I waits on depth: 'Unlocks: %s'", EdgeNeeds.c_str()));
            Runner.Shot("02_catalog_upgrades");
            Runner.NextStep();
        }
        break;
    case 3:
        if (C.bFirstTickOfStep)
        {
            CloseCatalog(C);
            const bool bQ01 = GS->ForceCompleteOrder(FName("Q01"));
            // Q02 is attempted only when Q01 went through, so one failure is reported once and the
            // orders complete in sequence.
            const bool bQ02 = bQ01 && GS->ForceCompleteOrder(FName("Q02"));
            Runner.Check(bQ01 && bQ02, "Q01 and Q02 completed");
        }
        if (BannerShown(C, "Steel Spade Mk II"))
        {
            S.BannerTime = -1.f;
            Runner.Check(GS->IsToolUnlocked(Kit.Spade2) && InCatalogNew(GS, Kit.Spade2) && !GS->CatalogNewsLine.empty(),
                         Str::Printf("Q02 -> NEW IN THE CATALOG: %s / Duruda: \"%s\"", Join(GS->CatalogNewsNames).c_str(), GS->CatalogNewsLine.c_str()));
            const FString TrenchNeeds = Requirements(GS, Kit.Trench);
            // The catalog was closed at the start of this step, so visibility is asked of the game
            // state; step 4 then opens the catalog and looks for the same items among its rows.
            Runner.Check(GS->IsCatalogVisible(Kit.Trench) && !GS->IsToolUnlocked(Kit.Trench),
                         Str::Printf("the road ahead moves on: Trenching Spade now listed ('Unlocks: %s')", TrenchNeeds.c_str()));
            Runner.Shot("03_new_in_catalog_quest");
            Runner.NextStep();
        }
        else if (Runner.After(10.0f))
        {
            S.BannerTime = -1.f;
            Runner.Check(false, "no catalog banner after Q02");
            Runner.NextStep();
        }
        break;
    case 4:
        if (C.bFirstTickOfStep)
        {
            OpenCatalog(C, Kit, 0);
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Check(Listed(Kit, Kit.Spade2) && Listed(Kit, Kit.Trench), "catalog lists the Steel Spade (NEW) and, greyed, the Trenching Spade");
            Runner.Shot("03b_catalog_new_tag");
        }
        // The catalog stays open 0.4 s beyond the screenshot request, so that the picture is taken
        // before it closes.
        if (Runner.After(1.4f))
        {
            CloseCatalog(C);
            Runner.NextStep();
        }
        break;
    case 5:
        if (C.bFirstTickOfStep)
        {
            GS->NoteDepth(6.f, C.Character->GetPlayerState<AZorvPlayerState>());
        }
        if (BannerShown(C, "Sharpened Edge"))
        {
            S.BannerTime = -1.f;
            Runner.Check(GS->IsToolUnlocked(Kit.Edge1) && InCatalogNew(GS, Kit.Edge1),
                         Str::Printf("reaching 6 m -> NEW IN THE CATALOG: %s", Join(GS->CatalogNewsNames).c_str()));
            const FString Next = Requirements(GS, Kit.Edge2);
            Runner.Check(Str::Contains(Next, "reach 90 m", ESearchCase::IgnoreCase) && Str::Contains(Next, "install Sharpened Edge", ESearchCase::IgnoreCase),
                         Str::Printf("the next card needs depth and the previous card: 'Unlocks: %s'", Next.c_str()));
            Runner.Shot("04_new_in_catalog_depth");
            Runner.NextStep();
        }
        else if (Runner.After(10.0f))
        {
            S.BannerTime = -1.f;
            Runner.Check(false, "no catalog banner at 6 m");
            Runner.NextStep();
        }
        break;
    case 6:
        if (C.bFirstTickOfStep)
        {
            ZorvAutoTest::CutTestPad(C.World, C.Terrain, PitPoint);
            // Read after CutTestPad, so that the swings are placed on the pad just cut.
            S.Spot = ZorvAutoTest::GPadPoint;
        }
        // Swings fall at 1, 2 and 3 s, and the total is judged at 3.5 s. The sum relies on AtTime
        // answering true on a single tick for each time; a second true would count a swing twice.
        for (int32 I = 0; I < 3; ++I)
        {
            if (Runner.AtTime(float(I + 1)))
            {
                S.PlainTotal += Swing(C, Kit, I, 0);
            }
        }
        if (Runner.After(3.5f))
        {
            Runner.Check(S.PlainTotal > 30.f, Str::Printf("plain shovel: %.1f L in three swings", S.PlainTotal));
            Runner.NextStep();
        }
        break;
    case 7:
        if (C.bFirstTickOfStep)
        {
            GS->AddMoney(100000, "AutoTest");
            S.BalanceBefore = GS->BalanceCents;
            OpenCatalog(C, Kit, 1);
        }
        if (Runner.AtTime(1.0f) && C.Controller)
        {
            // Buys through the terminal that this step opened a second earlier, by the
            // controller's own purchase call, so that price, balance and unlock are all exercised.
            C.Controller->PurchaseFromOpenTerminal(Kit.Edge1);
        }
        if (Runner.AtTime(2.0f))
        {
            // New balance plus price must equal the old balance exactly. With 100000 cents before
            // and a price of 4500, 95500 must remain; a double charge or a free card would both
            // fail.
            Runner.Check(GS->IsUnlocked(Kit.Edge1->UpgradeId) && GS->BalanceCents + Kit.Edge1->PriceCents == S.BalanceBefore && !InCatalogNew(GS, Kit.Edge1),
                         Str::Printf("bought Sharpened Edge I at the terminal ($%.2f); no longer NEW", double(Kit.Edge1->PriceCents) / 100.0));
            // A card family has one row, so buying level 1 has to replace it with level 2.
            Runner.Check(Listed(Kit, Kit.Edge2) && !Listed(Kit, Kit.Edge1), "the Upgrades row now offers level 2 (Sharpened Edge II)");
            Runner.Shot("05_upgrades_after_purchase");
        }
        if (Runner.After(2.5f))
        {
            CloseCatalog(C);
            Runner.NextStep();
        }
        break;
    case 8:
    {
        // Spots 3 to 5 continue the row behind the plain swings, so the card is not measured in
        // ground that those have already dug.
        for (int32 I = 0; I < 3; ++I)
        {
            if (Runner.AtTime(0.5f + float(I)))
            {
                S.CardTotal += Swing(C, Kit, I + 3, 0);
            }
        }
        if (!Runner.After(3.0f))
        {
            break;
        }
        // Stores the plain total, not the card total: once the saved site is loaded the card is
        // installed, and the plain shovel can no longer be measured there.
        FFileManager::Get().SaveStringToFile(LitresText(S.PlainTotal), Str::Printf("%s/%s", Runner.ShotDir.c_str(), ExpectFile));
        const FZorvToolStats Eff = GS->GetUpgradedToolStats(Kit.Shovel);
        const UZorvToolDef* Pick = ZorvAutoTest::FindToolDef(C.Registry, FName("Pickaxe"));
        // A card for the shovel must leave other tools alone, so the pickaxe's effective width has
        // to match its own definition.
        const bool bPickSame = Pick && std::fabs(GS->GetUpgradedToolStats(Pick).BiteWidthCm - Pick->BiteWidthCm) <= 1e-8f;
        // The tool definition keeps the base values and the game state returns the upgraded ones.
        // Ten percent faster means the interval is divided by 1.1: 0.55 s becomes 0.50 s.
        Runner.Check(NearlyScaled(Eff.BiteWidthCm, Kit.Shovel->BiteWidthCm, 1.25f) && NearlyScaled(Eff.BiteDepthCm, Kit.Shovel->BiteDepthCm, 1.25f) &&
                         std::fabs(Eff.UseInterval - Kit.Shovel->UseInterval / 1.1f) <= 0.01f && bPickSame,
                     Str::Printf("effective shovel stats: bite %.0f x %.0f cm (base %.0f x %.0f), swing 10%% faster, picks untouched", Eff.BiteWidthCm, Eff.BiteDepthCm,
                                 Kit.Shovel->BiteWidthCm, Kit.Shovel->BiteDepthCm));
        // Used in the message only; the test for zero avoids a division by zero when no swing dug
        // anything.
        const float Ratio = S.PlainTotal > 0.f ? S.CardTotal / S.PlainTotal : 0.f;
        // Two bite sides at 1.25 make about 1.56 times the area, but measured litres depend on the
        // ground, so only more than 1.1 times is asked: 40 L must become over 44 L. Being strict,
        // the comparison also fails when both totals are zero.
        Runner.Check(S.CardTotal > 1.1f * S.PlainTotal,
                     Str::Printf("a bigger bite measures more litres per swing: %.1f -> %.1f L for three swings (x%.2f)", S.PlainTotal, S.CardTotal, Ratio));
        // Saved last, so that the slot holds the orders, the depth and the installed card that the
        // check scenario expects.
        Runner.Check(SaveSlot(C, "ProgressionCheck"), "saved slot ProgressionCheck");
        Runner.Finish();
        break;
    }
    default:
        break;
    }
}

// Step 0 compares unlocks and stats right after the load, and step 1 digs to show that they still
// take effect. It expects the site saved by ProgressionRun to be loaded already.
void ProgressionCheckRun(FZorvScenarioContext& C, const FKit& Kit)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvGameState* GS = C.GameState;
    FProgressionRun& S = Run();
    if (Runner.Step == 0)
    {
        if (!Runner.After(5.0f) || !C.IsTerrainReady())
        {
            return;
        }
        const FZorvToolStats Eff = GS->GetUpgradedToolStats(Kit.Shovel);
        // The step moves on before the checks so that they run once, and the return below leaves
        // step 1 to the next tick, which brings its own first-tick flag.
        Runner.NextStep();
        Runner.Check(GS->IsUnlocked(Kit.Edge1->UpgradeId), "the upgrade card survived the load (Sharpened Edge I installed)");
        const FString Next = Requirements(GS, Kit.Edge2);
        // Level 2 has to stay locked: the saved site has the previous card installed but has noted
        // only 6 m of the required 90 m.
        Runner.Check(GS->IsToolUnlocked(Kit.Spade2) && GS->IsToolUnlocked(Kit.Edge1) && !GS->IsToolUnlocked(Kit.Edge2),
                     Str::Printf("unlocks survived: Steel Spade and Sharpened Edge I open, Sharpened Edge II still says 'Unlocks: %s'", Next.c_str()));
        Runner.Check(NearlyScaled(Eff.BiteWidthCm, Kit.Shovel->BiteWidthCm, 1.25f) && NearlyScaled(Eff.BiteDepthCm, Kit.Shovel->BiteDepthCm, 1.25f),
                     Str::Printf("effective shovel bite after the load: %.0f x %.0f cm (base %.0f x %.0f)", Eff.BiteWidthCm, Eff.BiteDepthCm, Kit.Shovel->BiteWidthCm,
                                 Kit.Shovel->BiteDepthCm));
        // Restoring unlocks must not go through the path that announces them, or every load would
        // present old items as new.
        Runner.Check(GS->CatalogNewsNames.empty(), "no NEW IN THE CATALOG banner on load for what was already open");
        return;
    }
    if (Runner.Step != 1)
    {
        return;
    }
    if (C.bFirstTickOfStep)
    {
        S.CheckTotal = 0.f;
        // No pad is cut in this scenario, so the base point is the surface found at the pit's X
        // and Y in the loaded terrain.
        S.Spot = ZorvAutoTest::SurfacePoint(C.World, PitPoint.X, PitPoint.Y);
    }
    for (int32 I = 0; I < 3; ++I)
    {
        if (Runner.AtTime(float(I + 1)))
        {
            // Row 1, because the loaded site still has the six swings of the earlier scenario in
            // row 0.
            S.CheckTotal += Swing(C, Kit, I, 1);
        }
    }
    if (Runner.After(3.5f))
    {
        FString Text;
        float Plain = 0.f;
        if (FFileManager::Get().LoadFileToString(Text, Str::Printf("%s/%s", Runner.ShotDir.c_str(), ExpectFile), 4096))
        {
            Plain = std::strtof(Text.c_str(), nullptr);
            // A missing file leaves 0, text that is no number parses as 0, and infinity or NaN is
            // turned into 0, so each of them fails the Plain > 0 test below.
            Plain = std::isfinite(Plain) ? Plain : 0.f;
        }
        Runner.Check(Plain > 0.f && 1.1f * Plain < S.CheckTotal,
                     Str::Printf("after the load the shovel still bites big: %.1f L in three swings (plain shovel: %.1f L before the card)", S.CheckTotal, Plain));
        Runner.Finish();
    }
}
} // namespace

namespace ZorvScenarios
{
// Called every tick for both scenario names. Until the game state and the registry exist it
// returns without a result.
void Progression(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (!C.GameState || !C.Registry)
    {
        return;
    }
    const FKit Kit = FindKit(C);
    if (!Kit.IsComplete())
    {
        // The terminal and the HUD may appear some time after the first tick, so an incomplete kit
        // is reported as a failure only after 6 s.
        if (Runner.Step == 0 && Runner.After(6.0f))
        {
            Runner.Check(false, "terminal, HUD or progression content missing (regenerate content)");
            Runner.Finish();
        }
        return;
    }
    if (Str::EqualsIgnoreCase(Runner.Scenario, "progressioncheck"))
    {
        ProgressionCheckRun(C, Kit);
    }
    else
    {
        ProgressionRun(C, Kit);
    }
}
} // namespace ZorvScenarios
