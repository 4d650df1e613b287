// "ui": one player walks the in-game interface and each state is photographed: the two-slot
// hotbar with the starter kit, a crewmate's name tag, the swap prompt of a full hotbar, old
// four-slot saves on two and three slots, the catalog terminal and the dispenser's rack, a
// hotbar quest reward, the pause menu and settings, the journal's pages, the collector-bot
// panel, the scaffold-kit hint, an incident card with radio captions, the act card, a full-sack
// toast with low air, the tutorial card with the save notice, the end-of-shift report with a
// crew of four (as the host and as a client sees it), CONTINUE into the next day, a pinned note,
// the field handbook, and last the HUD's own cost per frame.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
/// What the steps keep from one tick to the next; one run a process.
struct FUiRun
{
    // Held for its address: RunOf compares it to tell whether the kept state belongs to the
    // present runner.
    const AZorvAutoTest* Runner = nullptr;
    // Shared by several steps in turn for the crewmate, the loose pickaxe, the soil pile and the
    // bot. Readers cast it back to the type they expect and get null if the spawn failed.
    TWeakObjectPtr<AActor> Spawned;
    // First holds the crewmate's player state, which the name tag step destroys and clears. Later
    // it is passed to the old-save replay.
    TArray<TWeakObjectPtr<AActor>> Tracked;
    // Where the worker stood before the shift step sank the shaft, to bring them back afterwards.
    FVector SavedLocation = FVector::ZeroVector;
    // Seconds left in the shift at the click on CONTINUE, compared later to see that the clock
    // moves.
    float SavedClock = 0.f;
    /// Bought on the tick after its row was photographed, so the photo shows the row unbought.
    TWeakObjectPtr<UZorvToolDef> PendingBuy;
};

// Returns the one static record and wipes it when a different runner asks, so pointers and saved
// values from an earlier runner are not carried over.
FUiRun& RunOf(const AZorvAutoTest* Runner)
{
    static FUiRun Run;
    if (Run.Runner != Runner)
    {
        Run = FUiRun();
        Run.Runner = Runner;
    }
    return Run;
}

// Skips actors already on their way out, which the world may still list. Null when none is left.
template <typename T> T* FirstActor(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        if (!Actor->IsActorBeingDestroyed())
        {
            return Actor;
        }
    }
    return nullptr;
}

bool HoldsTool(const FZorvItemInstance& Item, const char* ToolId) { return Item.Tool && Item.Tool->ToolId == FName(ToolId); }

/// The ground under Point: a world-static line from UpCm above to DownCm below; Point on a miss.
FVector GroundUnder(UWorld* World, const FVector& Point, double UpCm, double DownCm)
{
    FHitResult Hit;
    // On a hit the trace gives the height for spawning; callers add 95 cm so that the body's
    // centre is above the ground.
    if (World->LineTraceSingleByChannel(Hit, Point + FVector(0, 0, UpCm), Point - FVector(0, 0, DownCm), ECC_WorldStatic))
    {
        return Hit.ImpactPoint;
    }
    return Point;
}

// Copies the rows one for one and keeps a vanished tool as null. Dropping it would shift the rest,
// and an index found in the copy would select the wrong row in the HUD.
TArray<const UZorvToolDef*> CatalogRowsOf(const AZorvHUD& Hud)
{
    TArray<const UZorvToolDef*> Rows;
    for (const TWeakObjectPtr<UZorvToolDef>& Row : Hud.CatalogRows)
    {
        Rows.push_back(Row.Get());
    }
    return Rows;
}

/// Selects catalog row Row (0 when it is not listed). The HUD keeps its selection on a tool
/// when it rebuilds its rows, so the tool is moved along with the index.
void SelectCatalogRow(AZorvHUD& Hud, int32 Row)
{
    // A search that found nothing may hand in a negative row, and this turns it into 0.
    Hud.CatalogSelection = std::max(Row, 0);
    // The clamp has no upper bound, so the index is tested before use. Past the end, or with an
    // empty list, the selected tool becomes the empty name.
    const bool bListed = Hud.CatalogSelection < int32(Hud.CatalogRows.size());
    const UZorvToolDef* Tool = bListed ? Hud.CatalogRows[size_t(Hud.CatalogSelection)].Get() : nullptr;
    Hud.CatalogSelectedTool = Tool ? Tool->ToolId : FName();
}

// Null for an index outside the rows as well as for a tool that is gone; callers test it before
// reading the id.
UZorvToolDef* SelectedCatalogTool(const AZorvHUD& Hud)
{
    const int32 Row = Hud.CatalogSelection;
    return Row >= 0 && Row < int32(Hud.CatalogRows.size()) ? Hud.CatalogRows[size_t(Row)].Get() : nullptr;
}

void SelectCatalogTab(AZorvHUD& Hud, const FString& Name)
{
    const auto Found = std::find(Hud.CatalogCategories.begin(), Hud.CatalogCategories.end(), Name);
    // A name that is not among the categories falls back to the first tab.
    Hud.CatalogCategory = Found == Hud.CatalogCategories.end() ? 0 : int32(Found - Hud.CatalogCategories.begin());
    // The remembered tool has to go along with the index, or the HUD could hold on to a tool of
    // the tab just left.
    Hud.CatalogSelectedTool = FName();
    Hud.CatalogSelection = 0;
}

/// The old four-slot save replayed onto the worker: how many stayed in the hotbar and how many
/// were set down at the feet.
struct FOldSave
{
    int32 Kept = 0;
    int32 SetDown = 0;
};

/// Replays the old save into Out; true when a hotbar of Slots slots kept that many of the four
/// items and set the others down.
bool OldSaveFits(FZorvScenarioContext& C, FUiRun& Run, const UZorvInventoryComponent& Inventory, int32 Slots, FOldSave& Out)
{
    ZorvAutoTest::ApplyOldFourSlotSave(C.World, C.Character, Run.Tracked, Out.Kept, Out.SetDown);
    // With 3 slots the four items must split into 3 kept and 1 set down. Testing both numbers
    // catches an item that got lost as well as one that was doubled.
    return Inventory.NumSlots == Slots && Out.Kept == Slots && Out.SetDown == 4 - Slots;
}

/// One crew record of the shift report: a name, a badge, the shift's takings and the curve
/// that led up to them.
struct FCrewRow
{
    const char* Name;
    int32 Number;
    // Takings are whole cents: 52700 is $527.00.
    int64 ValueCents;
    int64 PrevCents;
    float Litres;
    int32 Built;
    // Power and peak hour shape the curve, so the crew's lines in the report differ from one
    // another.
    float CurvePower;
    int32 PeakHour;
};

void FillCrewRecord(AZorvPlayerState& Player, const FCrewRow& Row)
{
    Player.EmployeeNumber = Row.Number;
    Player.ShiftValueCents = Row.ValueCents;
    Player.PrevShiftValueCents = Row.PrevCents;
    Player.ShiftLitres = Row.Litres;
    Player.ShiftBuilt = Row.Built;
    // The curve is built from whole dollars while the record keeps cents, so 17800 goes in as 178.
    Player.ShiftCurve = ZorvAutoTest::MakeShiftCurve(int32(Row.ValueCents / 100), Row.CurvePower, Row.PeakHour);
}

// Runs for a single tick: it checks, sets up and moves on in one call. The swap step relies on
// what is checked here, a full hotbar with the shovel in the first slot.
void StepStart(FZorvScenarioContext& C, UZorvInventoryComponent& Inventory)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    R.Check(Inventory.NumSlots == 2, Str::Printf("hotbar starts with 2 slots (%d)", Inventory.NumSlots));
    R.Check(HoldsTool(Inventory.GetSlot(0), "Shovel") && HoldsTool(Inventory.GetSlot(1), "Bucket") && !Inventory.HasFreeSlot(),
            "the starter kit (shovel, bucket) fills the 2 slots");
    AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + FVector(1000, 200, -50));
    // Puts the shovel in hand, as it is the tool that the swap must later set down.
    Worker.OnSlotKey(0);
    R.NextStep();
}

// Puts a second worker with a made-up player state beside the first, gives the HUD 1.5 seconds to
// fade the tag in, and removes both again before the next step.
void StepNameTag(FZorvScenarioContext& C, FUiRun& Run, AZorvHUD& Hud)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        const FVector Here = Worker.GetActorLocation();
        // Picks the side towards Y = 0: a worker at Y = 900 gets the crewmate at 780, one at -900
        // gets them at -780.
        const double Side = Here.Y > 0 ? -120.0 : 120.0;
        const FVector Ground = GroundUnder(C.World, Here + FVector(220, Side, 0), 120.0, 800.0);
        AZorvCharacter* Mate = ZorvAutoTest::SpawnCrewWorker(C.World, Ground + FVector(0, 0, 95), 180.f);
        if (Mate)
        {
            if (AZorvPlayerState* State = C.World->SpawnActor<AZorvPlayerState>())
            {
                State->SetPlayerName("Marguerite");
                State->EmployeeNumber = 2;
                Mate->SetPlayerState(State);
                // The state is set on the pawn and also in the worker's own pointer; both are
                // filled by hand here.
                Mate->WorkerState = State;
                Run.Tracked = {State};
            }
        }
        Run.Spawned = Mate;
    }
    AZorvCharacter* Mate = Cast<AZorvCharacter>(Run.Spawned.Get());
    if (R.AtTime(1.5f))
    {
        // With no crewmate the test matches nothing. Alpha then stays at -1 and the check fails
        // without touching a missing tag.
        const auto Tag = std::find_if(Hud.NameTags.begin(), Hud.NameTags.end(), [Mate](const FZorvNameTagState& T) { return Mate && T.Character == Mate; });
        const float Alpha = Tag == Hud.NameTags.end() ? -1.f : Tag->Alpha;
        const bool bFloatingHidden = Mate && Mate->NameTag && Mate->NameTag->bHiddenInGame;
        // The HUD tag and the floating text show the same name, so one must be visible and the
        // other hidden.
        R.Check(Alpha > 0.5f && bFloatingHidden, Str::Printf("crewmate name tag drawn by the HUD (alpha %.2f), the floating text hidden", double(Alpha)));
        R.Shot("00_plain_hud");
    }
    if (R.After(2.f))
    {
        // The player state is a separate actor, so destroying the worker alone is not relied on to
        // remove it.
        for (const TWeakObjectPtr<AActor>& Actor : Run.Tracked)
        {
            if (Actor.IsValid())
            {
                Actor->Destroy();
            }
        }
        Run.Tracked.clear();
        if (Mate)
        {
            Mate->Destroy();
        }
        R.NextStep();
    }
}

// Drops a pickaxe in front of a worker whose hotbar is full, reads the prompt and then makes the
// swap through the interact handler.
void StepSwap(FZorvScenarioContext& C, FUiRun& Run, UZorvInventoryComponent& Inventory)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        const FVector At = Worker.GetActorLocation() + Worker.GetActorForwardVector() * 140.0 - FVector(0, 0, 40);
        Run.Spawned = AZorvItemActor::SpawnItem(C.World, ZorvAutoTest::MakeToolItem(C.Registry, FName("Pickaxe")), At, FVector::ZeroVector);
    }
    AZorvItemActor* Item = Cast<AZorvItemActor>(Run.Spawned.Get());
    if (R.AtTime(1.2f) && Item)
    {
        // Aims at where the item is after 1.2 seconds, not where it was spawned, as it may have
        // fallen or rolled by then.
        AZorvAutoTest::LookAt(&Worker, Item->GetActorLocation());
    }
    if (R.AtTime(1.8f))
    {
        const FString Prompt = Item ? Item->GetPromptText(&Worker).ToString() : FString();
        // The prompt is lowered first, so "Swap" and "SWAP" match too.
        R.Check(Str::ToLower(Prompt).find("swap") != FString::npos, Str::Printf("full hotbar: the pickup prompt offers a swap (\"%s\")", Prompt.c_str()));
        R.Shot("01_hotbar_full_swap");
    }
    if (R.AtTime(2.4f))
    {
        Worker.HandleInteract();
        int32 Shovels = 0;
        for (AZorvItemActor* Loose : TActorRange<AZorvItemActor>(C.World))
        {
            // Counts loose shovels within 400 cm, as 160000 is 400 squared. The sum must be
            // exactly 1: 0 would mean the shovel was lost, 2 that it was doubled.
            Shovels += HoldsTool(Loose->Item, "Shovel") && FVector::DistSquared(Loose->GetActorLocation(), Worker.GetActorLocation()) < 160000.0 ? 1 : 0;
        }
        R.Check(HoldsTool(Inventory.GetActiveItem(), "Pickaxe") && Shovels == 1, "E swaps: the pickaxe is in hand, the shovel was set down");
    }
    if (R.After(2.8f))
    {
        R.NextStep();
    }
}

// Runs while the hotbar still has its first 2 slots, so two of the four items are expected on the
// ground. The catalog step after it adds the third slot.
void StepOldSave(FZorvScenarioContext& C, FUiRun& Run, UZorvInventoryComponent& Inventory)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        FOldSave Old;
        const bool bFits = OldSaveFits(C, Run, Inventory, 2, Old);
        R.Check(bFits, Str::Printf("old 4-slot save on 2 slots: %d in the hotbar, %d set down at the feet (nothing lost)", Old.Kept, Old.SetDown));
        AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + Worker.GetActorForwardVector() * 120.0 - FVector(0, 0, 160));
    }
    if (R.AtTime(1.2f))
    {
        R.Shot("02_old_save_set_down");
    }
    if (R.After(1.6f))
    {
        R.NextStep();
    }
}

// One long timetable at the terminal: buy a pickaxe, buy the belt, then walk to the dispenser and
// look for the pickaxe on its rack. The gaps between the times let the HUD rebuild its rows and
// the goods arrive, so a block moved earlier can read stale rows.
void StepCatalog(FZorvScenarioContext& C, FUiRun& Run, AZorvHUD& Hud, UZorvInventoryComponent& Inventory)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    AZorvTerminal* Terminal = FirstActor<AZorvTerminal>(C.World);
    if (!Terminal)
    {
        // Without a terminal the whole scenario ends here as failed; the later steps are not
        // tried.
        R.Check(false, "terminal");
        R.Finish();
        return;
    }
    const FVector T = Terminal->GetActorLocation();
    // Placed ahead of the timed blocks, so a purchase queued further down waits for the next tick.
    // The pointer is cleared at once and the item is bought a single time.
    if (UZorvToolDef* Buy = Run.PendingBuy.Get())
    {
        C.Controller->PurchaseFromOpenTerminal(Buy);
        Run.PendingBuy = nullptr;
    }
    if (C.bFirstTickOfStep)
    {
        // Money comes first, since both purchases of this step are paid out of it.
        C.GameState->AddMoney(150000, "AutoTest");
        ZorvAutoTest::TeleportAndLook(&Worker, T + Terminal->GetActorForwardVector() * 160.0 + FVector(0, 0, 100), T + FVector(0, 0, 130));
        C.Controller->OpenTerminal(Terminal);
        SelectCatalogTab(Hud, FString());
    }
    if (R.AtTime(0.6f))
    {
        // Rows are looked up 0.6 seconds after the tab was chosen, when the HUD has had time to
        // fill them.
        SelectCatalogRow(Hud, ZorvAutoTest::CatalogIndexOfPickaxe(CatalogRowsOf(Hud), C.Registry));
    }
    if (R.AtTime(1.6f))
    {
        UZorvToolDef* Selected = SelectedCatalogTool(Hud);
        R.Check(Selected && Selected->ToolId == FName("Pickaxe"), "catalog shows one item at a time (the pickaxe, turning)");
        R.Shot("03_catalog");
        Run.PendingBuy = Selected;
    }
    if (R.AtTime(2.1f))
    {
        R.Shot("03b_catalog_purchase");
    }
    if (R.AtTime(2.3f))
    {
        // This unlock is given for free before the tab opens. The purchase itself is judged later
        // by a different one, Upgrade.Belt1.
        C.GameState->GrantUnlock(FName("Tool.UpgBelt1"));
        SelectCatalogTab(Hud, "Upgrades");
    }
    if (R.AtTime(2.6f))
    {
        SelectCatalogRow(Hud, ZorvAutoTest::CatalogIndexOfUpgBelt1(CatalogRowsOf(Hud)));
    }
    if (R.AtTime(3.f))
    {
        UZorvToolDef* Selected = SelectedCatalogTool(Hud);
        R.Check(Selected && Selected->ToolId == FName("UpgBelt1"), "catalog: the UPGRADES tab lists the Tool Belt card row");
        R.Shot("04_catalog_upgrades");
        Run.PendingBuy = Selected;
    }
    if (R.AtTime(5.2f))
    {
        // Asks for the unlock and its effect, so a purchase that is recorded but leaves the hotbar
        // at 2 slots still fails.
        R.Check(C.GameState->IsUnlocked(FName("Upgrade.Belt1")) && Inventory.NumSlots == 3,
                Str::Printf("buying the Tool Belt raises the hotbar to 3 slots (%d)", Inventory.NumSlots));
        R.Shot("05_catalog_belt_installed");
    }
    if (R.AtTime(5.5f))
    {
        SelectCatalogTab(Hud, FString());
        C.Controller->RestoreGameInput();
        // Searches from the terminal, not from the worker, who is about to be moved. The check at
        // 6.6 seconds repeats the same search.
        if (AZorvDispenser* Dispenser = AZorvDispenser::FindNearest(C.World, T, 1200.f))
        {
            const FVector D = Dispenser->GetActorLocation();
            // Stands 260 cm in front and 90 cm to the side, so the rack is seen at an angle.
            ZorvAutoTest::TeleportAndLook(&Worker, D + Dispenser->GetActorForwardVector() * 260.0 + Dispenser->GetActorRightVector() * 90.0 + FVector(0, 0, 100),
                                          D + Dispenser->GetActorForwardVector() * 30.0 + FVector(0, 0, 70));
        }
    }
    if (R.AtTime(6.6f))
    {
        AZorvDispenser* Dispenser = AZorvDispenser::FindNearest(C.World, T, 1200.f);
        bool bOnRack = false;
        for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(C.World))
        {
            // With no dispenser there is no frame to measure in. All items are passed over and the
            // check below fails.
            if (!Dispenser || !HoldsTool(Item->Item, "Pickaxe"))
            {
                continue;
            }
            const FTransform Frame = Dispenser->GetActorTransform();
            // Measured in the dispenser's own frame, so the limits hold whichever way it is turned
            // in the world.
            const FVector L = Frame.InverseTransformPosition(Item->GetActorLocation());
            const UBoxComponent* Box = Cast<UBoxComponent>(Item->GetRootComponent());
            // Size and rotation go to the log to help place a rack that misses its limits; they do
            // not affect the result.
            const FString BoxText = Box ? Box->GetUnscaledBoxExtent().ToString() : FString("-");
            UE_LOG(LogZorvane, Display, "AUTOTEST ui: pickaxe at %s in the dispenser's frame (box %s, rot %s)", L.ToString().c_str(), BoxText.c_str(),
                   Item->GetActorRotation().ToString().c_str());
            // One pickaxe inside the limits is enough, however many lie about: at most 100 cm out
            // in front, less than 42 cm to either side and below 110 cm. An item at (50, 10, 60)
            // counts, one at (50, 60, 60) has missed the rack.
            bOnRack = bOnRack || (L.X > -10.0 && L.X < 100.0 && std::fabs(L.Y) < 42.0 && L.Z < 110.0);
        }
        R.Check(Dispenser && bOnRack, "the pickaxe came out of the dispenser and rolled down its rack");
        R.Shot("05b_dispenser_rack");
    }
    if (R.After(7.f))
    {
        R.NextStep();
    }
}

// Depends on the belt bought in the catalog step: the replay expects 3 slots, and the quest unlock
// then makes 4.
void StepQuestReward(FZorvScenarioContext& C, FUiRun& Run, UZorvInventoryComponent& Inventory)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        FOldSave Old;
        const bool bFits = OldSaveFits(C, Run, Inventory, 3, Old);
        R.Check(bFits, Str::Printf("old 4-slot save on 3 slots: %d kept, %d set down", Old.Kept, Old.SetDown));
        // Granted after the replay, which would otherwise meet a hotbar of 4 slots and set nothing
        // down.
        C.GameState->GrantUnlock(FName("Hotbar.Q08"));
        FZorvItemInstance Pickaxe = ZorvAutoTest::MakeToolItem(C.Registry, FName("Pickaxe"));
        // Worn to six tenths, so a maximum of 50 gives 30. With no tool on the item the value is
        // 0.
        Pickaxe.Durability = Pickaxe.Tool ? Pickaxe.Tool->MaxDurability * 6 / 10 : 0;
        Inventory.SetSlot(2, Pickaxe);
        ZorvAutoTest::HoldItem(&Worker, 1, ZorvAutoTest::MakeFilledItem(C.Registry, FName("Bucket"), FName("Soil"), 12.f));
        // Changes X and Y but keeps the worker's present height.
        ZorvAutoTest::PlacePawn(&Worker, FVector(-2400, 900, Worker.GetActorLocation().Z));
        if (UZorvResourceDef* Soil = C.Registry->FindResource(FName("Soil")))
        {
            Run.Spawned = AZorvPileActor::SpawnOrTopUp(C.World, Soil, 34.f, Worker.GetActorLocation() + FVector(150, 0, 0));
        }
    }
    // Aims three times because the pile may settle or merge with another after it is spawned. The
    // last turn comes 0.2 seconds before the focus check.
    if (R.AtTime(0.6f) || R.AtTime(1.2f) || R.AtTime(1.6f))
    {
        const FVector Here = Worker.GetActorLocation();
        const AZorvPileActor* Nearest = nullptr;
        double Best = 0.0;
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
        {
            const double D = FVector::Dist2D(Pile->GetActorLocation(), Here);
            // Ignores piles within 60 cm, which lie underfoot, and those from 600 cm on. Among
            // piles at 40, 150 and 300 cm the one at 150 is chosen.
            if (D > 60.0 && D < 600.0 && (!Nearest || D < Best))
            {
                Nearest = Pile;
                Best = D;
            }
        }
        if (Nearest)
        {
            AZorvAutoTest::LookAt(&Worker, Nearest->GetActorLocation());
        }
    }
    if (R.AtTime(1.8f))
    {
        // Accepts a focus on whichever pile, since the aim went to the nearest and not strictly to
        // the one spawned here.
        R.Check(Cast<AZorvPileActor>(Worker.FocusActor.Get()) != nullptr, "aiming at the pile with the bucket");
        R.Check(Inventory.NumSlots == 4, Str::Printf("a hotbar quest reward adds a slot (%d)", Inventory.NumSlots));
        R.Shot("06_bucket_scoop_more_slots");
    }
    if (R.After(2.1f))
    {
        R.NextStep();
    }
}

// Photographs the menu with the pointer pinned to a fixed spot, then the settings opened on top of
// it, and closes both.
void StepPause(FZorvScenarioContext& C, AZorvHUD& Hud)
{
    AZorvAutoTest& R = C.Runner;
    AZorvPlayerController& PC = *C.Controller;
    if (C.bFirstTickOfStep)
    {
        PC.SetPauseMenuOpen(true);
        Hud.PointerOverrideX = 170;
        Hud.PointerOverrideY = 372;
    }
    if (R.AtTime(1.f))
    {
        R.Check(PC.bPauseMenuOpen, "pause menu open");
        R.Shot("07_pause");
    }
    if (R.AtTime(1.3f))
    {
        // Takes the pin off again, so the settings page is not photographed with the pointer on a
        // spot meant for the menu.
        Hud.PointerOverrideX = -1;
        Hud.PointerOverrideY = -1;
        PC.bPauseSettingsOpen = true;
    }
    if (R.AtTime(2.2f))
    {
        R.Shot("08_settings");
    }
    if (R.After(2.5f))
    {
        // Settings are closed before the menu, leaving neither flag set when the journal opens in
        // the next step.
        PC.bPauseSettingsOpen = false;
        PC.SetPauseMenuOpen(false);
        R.NextStep();
    }
}

void StepJournal(FZorvScenarioContext& C, AZorvHUD& Hud)
{
    AZorvAutoTest& R = C.Runner;
    AZorvPlayerController& PC = *C.Controller;
    if (C.bFirstTickOfStep)
    {
        PC.bJournalOpen = true;
        PC.JournalPage = 0;
    }
    if (R.AtTime(1.f))
    {
        R.Shot("09_journal_quests");
    }
    if (R.AtTime(1.2f))
    {
        // The number of the radio page is asked of the HUD and not fixed here, so it may change
        // with the number of pages before it.
        PC.JournalPage = Hud.JournalRadioPage;
    }
    if (R.AtTime(2.f))
    {
        R.Shot("10_journal_radio");
    }
    if (R.AtTime(2.2f))
    {
        // Counts on from the radio page: if that is page 2, the records are page 3. This has to
        // follow the block that chose the radio page.
        PC.JournalPage += 1;
    }
    if (R.AtTime(3.f))
    {
        R.Shot("11_journal_records");
    }
    if (R.After(3.2f))
    {
        PC.bJournalOpen = false;
        // Sets the page back as well as closing, so the next opening starts at the front.
        PC.JournalPage = 0;
        R.NextStep();
    }
}

void StepBotPanel(FZorvScenarioContext& C, FUiRun& Run)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        // Limits of the ground search for the kit, 500 cm up and 800 cm down, so the bot can be
        // set on a slope.
        ZorvAutoTest::FZorvKitGround Ground;
        Ground.AboveCm = 500.0;
        Ground.BelowCm = 800.0;
        Run.Spawned = ZorvAutoTest::SpawnKit(C.World, C.Registry, FName("CollectorBot"), Worker.GetActorLocation() + Worker.GetActorForwardVector() * 250.0, 0.f,
                                             Ground);
    }
    if (R.AtTime(1.f))
    {
        // If the kit was not placed the cast gives null, the panel stays shut and the check at 2
        // seconds reports it.
        if (AZorvCollectorBot* Bot = Cast<AZorvCollectorBot>(Run.Spawned.Get()))
        {
            AZorvAutoTest::LookAt(&Worker, Bot->GetActorLocation());
            C.Controller->OpenBotPanel(Bot);
        }
    }
    if (R.AtTime(2.f))
    {
        R.Check(C.Controller->BotPanelBot.IsValid(), "bot panel open");
        R.Shot("12_bot_panel");
    }
    if (R.After(2.3f))
    {
        C.Controller->RestoreGameInput();
        R.NextStep();
    }
}

void StepScaffoldKit(FZorvScenarioContext& C, UZorvInventoryComponent& Inventory)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        // Overwrites whatever the active slot holds. The item is not given back: the slot is
        // filled with a new shovel at the end of the step.
        Inventory.SetSlot(Inventory.ActiveSlot, ZorvAutoTest::MakeToolItem(C.Registry, FName("ScaffoldKit")));
        AZorvAutoTest::LookAt(&Worker, Worker.GetActorLocation() + Worker.GetActorForwardVector() * 300.0 - FVector(0, 0, 120));
    }
    if (R.AtTime(1.5f))
    {
        R.Shot("13_scaffold_kit");
    }
    if (R.After(1.8f))
    {
        Inventory.SetSlot(Inventory.ActiveSlot, ZorvAutoTest::MakeToolItem(C.Registry, FName("Shovel")));
        R.NextStep();
    }
}

void StepIncident(FZorvScenarioContext& C, double Now)
{
    AZorvAutoTest& R = C.Runner;
    AZorvGameState& GS = *C.GameState;
    if (C.bFirstTickOfStep)
    {
        // The incident is written straight into the game state, so the card appears without anyone
        // being hurt in the simulation.
        GS.LastIncidentText = "Employee Dave was struck by a bucket of topsoil thrown by a coworker. Dave describes the experience as 'mostly fine'. "
                              "Productivity impact: nil.";
        GS.LastIncidentNumber = 7;
        GS.LastIncidentAt = Now;
        FZorvRadioLogEntry Harold;
        // Dated 4 seconds back, so the log reads as two calls in order, with the older entry
        // pushed first.
        Harold.Time = Now - 4.0;
        Harold.Speaker = "HAROLD - RETIRED";
        Harold.Message = "Back in '62 we dug that with spoons. Good spoons, mind.";
        Harold.Kind = EZorvRadioSpeaker::Harold;
        GS.RadioLog.push_back(Harold);
        FZorvRadioLogEntry Duruda;
        Duruda.Time = Now;
        Duruda.Speaker = "DURUDA - SITE DISPATCH";
        Duruda.Message = "First load's in the hopper. Davozezu pays by the litre and counts every one. So do I. Logged.";
        Duruda.Kind = EZorvRadioSpeaker::Duruda;
        GS.RadioLog.push_back(Duruda);
    }
    if (R.AtTime(3.2f))
    {
        R.Shot("14_incident_and_radio");
    }
    if (R.AtTime(3.4f))
    {
        // Starts the act card at 3.4 seconds, and the photo at 5.2 catches it 1.8 seconds into its
        // showing.
        GS.ActChangedAt = Now;
    }
    if (R.AtTime(5.2f))
    {
        R.Shot("15_act_card");
    }
    if (R.After(5.4f))
    {
        // World time does not go below zero, so -100 lies before all of it and both cards count as
        // long over in the steps that follow.
        GS.ActChangedAt = -100.0;
        GS.LastIncidentAt = -100.0;
        R.NextStep();
    }
}

void StepLowAir(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    // Written on each tick, not just the first, so the gauge stays at 12 percent however the game
    // refills or drains it. The last tick overrides it with full air below.
    Worker.Air = Worker.AirMax * 0.12f;
    if (C.bFirstTickOfStep)
    {
        // Calls the receiving side of the message directly, so the toast shows without going
        // through a remote call.
        Worker.ClientMessage_Implementation(FText::FromString(
            "Spoil sack full. Empty it into a hopper, bin, skip or belt [E], pack it into the ground [R], or tip it out [E on the floor]."));
    }
    if (R.AtTime(1.f))
    {
        R.Shot("16_low_air_toast");
    }
    if (R.After(1.3f))
    {
        Worker.Air = Worker.AirMax;
        R.NextStep();
    }
}

void StepTutorial(FZorvScenarioContext& C, AZorvHUD& Hud, double Now)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep)
    {
        Hud.TutorialStep = 4;
        // Dated 2 seconds back, so the card is already 2.8 seconds old in the photo at 0.8, while
        // the save notice set just below is 0.8 seconds old.
        Hud.TutorialStepTime = Now - 2.0;
        C.Controller->SiteSavedAt = Now;
        C.Controller->SavedSiteName = "Site 42 - Tallow Moor";
    }
    if (R.AtTime(0.8f))
    {
        R.Shot("17_tutorial_saved");
    }
    if (R.After(1.f))
    {
        Hud.TutorialStep = 99;
        R.NextStep();
    }
}

// Builds a crew of four, ends the shift through the console command and reads the finished report
// at 4 seconds. CONTINUE and the new day's clock come next, and the extra players are removed last
// because the report needs them until then.
void StepShiftReport(FZorvScenarioContext& C, FUiRun& Run, AZorvHUD& Hud)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    AZorvGameState& GS = *C.GameState;
    AZorvPlayerController& PC = *C.Controller;
    if (C.bFirstTickOfStep)
    {
        // Three made-up records with clearly different figures. Together with the worker's own
        // they make the four lines the report must have.
        static const FCrewRow Crew[] = {{"Dave", 1, 52700, 0, 2600.f, 2, 1.8f, 10},
                                        {"Marguerite", 2, 5300, 5100, 320.f, 12, 0.7f, 12},
                                        {"Big Tony", 3, 17800, 17400, 900.f, 0, 1.2f, 8}};
        for (const FCrewRow& Row : Crew)
        {
            if (AZorvPlayerState* Player = C.World->SpawnActor<AZorvPlayerState>())
            {
                Player->SetPlayerName(Row.Name);
                FillCrewRecord(*Player, Row);
                // Spawning the state is not enough here: it is also entered in the game state's
                // list, and taken out again at the end.
                GS.AddPlayerState(Player);
            }
        }
        if (AZorvPlayerState* Own = Cast<AZorvPlayerState>(Worker.GetPlayerState()))
        {
            Own->ShiftValueCents = 4300;
            Own->PrevShiftValueCents = 4100;
            // 43 is the worker's 4300 cents in whole dollars, the same scale as the crew's curves.
            Own->ShiftCurve = ZorvAutoTest::MakeShiftCurve(43, 1.f, 12);
        }
        // Must be read before the shaft is sunk, which may move the worker.
        Run.SavedLocation = Worker.GetActorLocation();
        // The depth gives the report something to pay footage for; the check further down wants at
        // least one cent.
        GS.SinkShaftToDepth(6.f, &Worker);
        // Granted during the shift so that the report counts them as new. It lists them by display
        // name, which is why the check looks for other words than these keys.
        for (const char* Key : {"Tool.Spade2", "Tool.BigBucket", "Tool.SupportBeam"})
        {
            GS.GrantUnlock(FName(Key));
        }
    }
    if (R.AtTime(1.f))
    {
        PC.ConsoleCommand("ZorvEndShift");
    }
    if (R.AtTime(4.f))
    {
        const FZorvShiftReport& Report = GS.LastShiftReport;
        R.Check(GS.bShiftReportOpen && PC.ReportShowing(), "the shift ends into the DAILY SITE REPORT, which waits for the host");
        // Whether the target was met does not matter to the check, only that a target and a streak
        // are there.
        R.Check(Report.TargetLitres > 0.f && Report.TargetStreak >= 0,
                Str::Printf("the report carries the shift target: %.0f / %.0f L (%s, bonus $%.2f)", double(Report.HopperLitres), double(Report.TargetLitres),
                            Report.bTargetMet ? "met" : "missed", double(Report.TargetBonusCents) / 100.0));
        const AZorvComedyDirector* Director = AZorvComedyDirector::Get(C.World);
        const int32 Awards = Director ? int32(Director->Awards.size()) : 0;
        // A missing director counts as 0 awards and fails the check. The day count has to agree
        // between the director and the report.
        R.Check(!Report.EmployeeOfShift.empty() && Director && Director->DaysWithoutIncident == Report.DaysWithoutIncident && Awards >= 1,
                Str::Printf("the report names an Employee of the Shift (%s), carries the comedy sign (%d days) and %d awards", Report.EmployeeOfShift.c_str(),
                            Report.DaysWithoutIncident, Awards));
        const bool bCurves = std::all_of(GS.ShiftSummary.begin(), GS.ShiftSummary.end(), [](const FZorvShiftSummaryLine& Line) { return Line.Curve.size() == 13; });
        // The test over all curves is true for an empty list too, so the number of lines has to be
        // checked with it.
        R.Check(GS.ShiftSummary.size() >= 4 && bCurves,
                Str::Printf("report lines for %d employees, each with 13 hourly productivity samples", int32(GS.ShiftSummary.size())));
        const auto Lists = [&Report](const char* Name) { return std::find(Report.NewUnlocks.begin(), Report.NewUnlocks.end(), FString(Name)) != Report.NewUnlocks.end(); };
        R.Check(Lists("Steel Spade Mk II") && Lists("Steel Bucket"), Str::Printf("new unlocks this shift listed (%d)", int32(Report.NewUnlocks.size())));
        R.Check(Report.FootageCents >= 1 && Report.EarningsCents >= Report.FootageCents,
                Str::Printf("earnings $%.2f include footage pay $%.2f", double(Report.EarningsCents) / 100.0, double(Report.FootageCents) / 100.0));
        R.Shot("18a_shift_complete");
    }
    if (R.AtTime(4.3f))
    {
        // Shows the client's form of the report on the host's screen for a single photo. It is
        // switched off before the click on CONTINUE, which is the host's to make.
        Hud.ClientReportPreview = true;
    }
    if (R.AtTime(5.f))
    {
        R.Shot("18b_shift_complete_client");
    }
    if (R.AtTime(5.3f))
    {
        Hud.ClientReportPreview = false;
        // Stored before the click, as the click starts the new day within this same tick.
        Run.SavedClock = GS.ShiftSecondsRemaining;
        Hud.NotifyHitBoxClick(FName("Shift_Continue"));
        // Expects day 2, so the scenario has to have started on day 1 with no other shift ended
        // before.
        R.Check(!GS.bShiftReportOpen && GS.Day == 2, Str::Printf("host's CONTINUE closes the report: day %d", GS.Day));
    }
    if (R.After(6.5f))
    {
        // The clock counts down, so a running one reads strictly less than the stored value; a
        // clock standing still fails.
        R.Check(GS.ShiftSecondsRemaining < Run.SavedClock, "the new day's clock runs again");
        // Gathered first and destroyed in a second loop, so the world's actor list is not changed
        // while it is being walked.
        TArray<AZorvPlayerState*> Extra;
        for (AZorvPlayerState* Player : TActorRange<AZorvPlayerState>(C.World))
        {
            if (Player != Worker.GetPlayerState())
            {
                Extra.push_back(Player);
            }
        }
        for (AZorvPlayerState* Player : Extra)
        {
            // Taken off the game state's list before being destroyed, so the list does not keep a
            // dead player.
            GS.RemovePlayerState(Player);
            Player->Destroy();
        }
        ZorvAutoTest::PlacePawn(&Worker, Run.SavedLocation);
        R.NextStep();
    }
}

void StepNoteAndCost(FZorvScenarioContext& C, AZorvHUD& Hud)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    if (C.bFirstTickOfStep)
    {
        Worker.ClientShowNote_Implementation("Notice to staff", "The 1962 time capsule is NOT to be opened before 2062.\nIt is also not a seat.\n\n- Management");
    }
    if (R.AtTime(1.f))
    {
        R.Shot("19_note");
    }
    if (R.AtTime(1.2f))
    {
        // Ages the note out and opens the handbook on the same tick, so the two do not share a
        // photograph.
        Worker.NoteShownAt = -100.0;
        C.Controller->bHandbookOpen = true;
    }
    if (R.AtTime(2.f))
    {
        R.Shot("20_help");
    }
    if (R.After(2.2f))
    {
        C.Controller->bHandbookOpen = false;
        // 450 ms over 600 draws gives 0.75 ms, within the limit of 1.5. The test for at least one
        // draw keeps the division from dividing by zero.
        const double Average = Hud.DrawCount >= 1 ? Hud.DrawMsTotal / Hud.DrawCount : 0.0;
        UE_LOG(LogZorvane, Display, "AUTOTEST ui: HUD draw %.3f ms avg, %.3f ms worst over %d frames", Average, Hud.DrawMsMax, Hud.DrawCount);
        // Judges the average alone. The worst frame is logged but cannot fail the run, so a single
        // hitch does no harm.
        R.Check(Average < 1.5, Str::Printf("HUD stays cheap: %.2f ms a frame on average", Average));
        R.Finish();
    }
}
} // namespace

namespace ZorvScenarios
{
// Fetches what the steps share and hands the tick to the step that is due. The order is part of
// the test: the swap needs the starter kit, the quest reward needs the belt from the catalog, and
// the steps clear up after themselves for the next photo.
void Ui(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Worker = *C.Character;
    AZorvHUD* Hud = C.Controller ? Cast<AZorvHUD>(C.Controller->GetHUD()) : nullptr;
    UZorvInventoryComponent* Inventory = Worker.Inventory.Get();
    FUiRun& Run = RunOf(&Runner);
    // The step functions use these without testing them again, so a new step may do the same.
    // While one is missing the tick does nothing and the step does not advance.
    if (!Hud || !Inventory || !C.GameState || !C.Registry || !C.Controller)
    {
        return;
    }
    // Read once per tick and passed on, so time stamps written in the same step agree exactly.
    const double Now = C.World->GetTimeSeconds();
    switch (Runner.Step)
    {
    case 0:
        // The ground must exist before the walk begins, as the very next step traces down to it to
        // place the crewmate.
        if (Runner.After(4.f) && C.IsTerrainReady())
        {
            StepStart(C, *Inventory);
        }
        break;
    case 1: StepNameTag(C, Run, *Hud); break;
    case 2: StepSwap(C, Run, *Inventory); break;
    case 3: StepOldSave(C, Run, *Inventory); break;
    case 4: StepCatalog(C, Run, *Hud, *Inventory); break;
    case 5: StepQuestReward(C, Run, *Inventory); break;
    case 6: StepPause(C, *Hud); break;
    case 7: StepJournal(C, *Hud); break;
    case 8: StepBotPanel(C, Run); break;
    case 9: StepScaffoldKit(C, *Inventory); break;
    case 10: StepIncident(C, Now); break;
    case 11: StepLowAir(C); break;
    case 12: StepTutorial(C, *Hud, Now); break;
    case 13: StepShiftReport(C, Run, *Hud); break;
    case 14: StepNoteAndCost(C, *Hud); break;
    default: break;
    }
}
} // namespace ZorvScenarios
