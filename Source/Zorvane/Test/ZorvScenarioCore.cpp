// "core" and "tour": the first minutes of the game as a new player plays them. The site comes
// up, the starter shovel digs (the spoil falls as loose piles: there is no sack yet), the
// starter bucket scoops a pile and the hopper buys it; then a pickaxe is bought at the company
// terminal, a 9 m shaft is sunk, a work light goes up underground, the journal opens and the
// site is saved to the slot "AutoTest". The closing terrain line is what "loadcheck" compares
// after reloading that site. "tour" plays only the camp view and the first dig.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Core/FileManager.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
// Kept for the whole run.
int64 GStartBalanceCents = 0;
// Read in step 2 just before the button goes down, so step 3 reports only what the shovel removed:
// a total going from 12.0 to 12.4 gives 0.400 m3.
double GStartExcavatedM3 = 0.0;

// Step 9 uses this name both to make the slot and to build the path of the file it looks for, so
// the two must stay the same.
const char* const SaveSlotName = "AutoTest";

// Moves the pawn without a sweep, so nothing on the way stops it and the caller must pick a free
// spot. Most callers add 100 units or so of height to keep the body clear of the ground.
void Teleport(AZorvCharacter& Character, const FVector& To)
{
    if (UCharacterMovementComponent* Movement = Character.GetCharacterMovement())
    {
        // Without this, speed gathered while walking or falling would carry the pawn away from the
        // new spot.
        Movement->Velocity = FVector::ZeroVector;
    }
    Character.SetActorLocation(To, false, nullptr, ETeleportType::TeleportPhysics);
}

// Gives callers a reference they can read without a null test: with no inventory it is an empty
// item, whose Amount and Tool then simply fail the checks.
const FZorvItemInstance& ActiveItem(const AZorvCharacter& Character)
{
    // Static because a reference to it is returned; an ordinary local would be gone by the time
    // the caller reads it.
    static const FZorvItemInstance NoItem;
    return Character.Inventory ? Character.Inventory->GetActiveItem() : NoItem;
}

// Returns whichever actor of the type the iteration yields first, or null when there is none. It
// suits the hopper and the terminal, where any one will do, and both callers end the run on null.
template <typename T> T* FirstActor(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}

// Scans every pile and keeps the closest, or returns null if there is none. The comparison is
// strict, so with distances 300, 120 and 120 the second pile wins and the third does not replace
// it.
AZorvPileActor* NearestPile(UWorld* World, const FVector& From)
{
    AZorvPileActor* Best = nullptr;
    double BestDist = 1e9;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        const double Dist = FVector::Dist(Pile->GetActorLocation(), From);
        if (Dist < BestDist)
        {
            Best = Pile;
            BestDist = Dist;
        }
    }
    return Best;
}

// A missing terrain or game state prints zeros, so the line keeps its layout in every case. Cents
// become dollars only here: 12345 prints as 123.45.
void LogTerrainLine(const FZorvScenarioContext& C)
{
    const AZorvTerrainActor* Terrain = C.Terrain;
    UE_LOG(LogZorvane, Display, "AUTOTEST terrain seq=%u hash=%08x modified=%d balance=%.2f", Terrain ? Terrain->LastSeq : 0u,
           Terrain ? Terrain->GetTerrainHash() : 0u, Terrain ? Terrain->GetModifiedChunkCount() : 0,
           C.GameState ? double(C.GameState->BalanceCents) / 100.0 : 0.0);
}
} // namespace

namespace ZorvScenarios
{
// Runs as a state machine: Runner.Step picks the case, which returns early until its time has
// come, then checks, takes its shot and moves on. Locals are lost between calls, so starting
// values live in the globals above. C.Character must be valid, as it is dereferenced at once.
void Core(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    UZorvInventoryComponent* Inventory = Character.Inventory.Get();
    const bool bTour = Str::EqualsIgnoreCase(Runner.Scenario, "tour");
    // Read again on each call, so after a teleport the next call aims from the new position.
    const FVector Here = Character.GetActorLocation();
    switch (Runner.Step)
    {
    case 0:
    {
        // Nothing is measured until this gate opens; the lines below read C.GameState without
        // testing it again.
        if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.GameState)
        {
            return;
        }
        // Taken before anything is sold, so step 5 can work out the hopper's payment as a
        // difference.
        GStartBalanceCents = C.GameState->BalanceCents;
        AZorvAutoTest::LookAt(&Character, Here + FVector(1000, 200, -50));
        const int32 Tools = C.Registry ? int32(C.Registry->Tools.size()) : 0;
        const int32 Slots = Inventory ? Inventory->NumSlots : 0;
        const bool bSlot0 = Inventory && !Inventory->GetSlot(0).IsEmpty();
        const bool bSlot1 = Inventory && !Inventory->GetSlot(1).IsEmpty();
        Runner.Check(C.Terrain->GetNumChunkComponents() > 0, Str::Printf("terrain meshed (%d chunk components)", C.Terrain->GetNumChunkComponents()));
        Runner.Check(C.Registry && Tools > 0, Str::Printf("content registry loaded (%d tools)", Tools));
        Runner.Check(bSlot0, "starter kit given");
        Runner.Check(Slots == 2 && bSlot1, Str::Printf("2-slot hotbar holds the starter kit (%d slots)", Slots));
        Runner.Check(!C.GameState->ActiveOrders.empty(), Str::Printf("work orders offered (%d)", int32(C.GameState->ActiveOrders.size())));
        Runner.Shot("00_camp");
        Runner.NextStep();
        return;
    }
    case 1:
        if (Runner.PastTime(1.5f))
        {
            FHitResult Hit;
            // The ray drops 6000 units straight down, so the landing height follows the real
            // ground instead of a fixed Z.
            C.World->LineTraceSingleByChannel(Hit, FVector(-2400, 300, 3000), FVector(-2400, 300, -3000), ECC_Visibility);
            // An unhit trace leaves the impact point at the origin.
            Teleport(Character, Hit.ImpactPoint + FVector(0, 0, 100));
            Character.OnSlotKey(0);
            Runner.NextStep();
        }
        return;
    case 2:
        if (Runner.PastTime(1.0f))
        {
            // The target lies 150 units ahead and 170 below the actor's location, roughly 49
            // degrees down, so the tool points at the ground near the feet.
            AZorvAutoTest::LookAt(&Character, Here + Character.GetActorForwardVector() * 150.0 - FVector(0, 0, 170));
            GStartExcavatedM3 = C.GameState ? C.GameState->TotalExcavatedM3 : 0.0;
            // The button stays down across the step change; step 3 releases it after its 8 seconds
            // of digging.
            Character.OnPrimaryStarted();
            Runner.NextStep();
        }
        return;
    case 3:
    {
        // Step time drives the aim: at 0 s the target is centred and 150 units down, at 8 s it is
        // about 66 units to the negative Y side and 198 down. One full sway takes about 4.8 s.
        const double T = Runner.StepTime;
        // The view sways sideways and sinks while the shovel digs.
        AZorvAutoTest::LookAt(&Character, Here + FVector(150, 80 * std::sin(1.3 * T), -150 - 6 * T));
        if (!Runner.PastTime(8.0f))
        {
            return;
        }
        Character.OnPrimaryCompleted();
        int32 Piles = 0;
        double Litres = 0.0;
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
        {
            // Counts only piles within 600 units of the pawn, so spoil lying elsewhere does not
            // add to the dig's result.
            if (FVector::Dist(Pile->GetActorLocation(), Here) < 600.0)
            {
                ++Piles;
                Litres += Pile->Litres;
            }
        }
        const double Excavated = C.GameState ? C.GameState->TotalExcavatedM3 : 0.0;
        Runner.Check(Excavated > GStartExcavatedM3, Str::Printf("shovel excavated %.3f m3", Excavated - GStartExcavatedM3));
        // The sack terms belong to the test: with no capacity and under a litre carried, the earth
        // can only be on the ground. A starter kit that included a sack would fail here.
        Runner.Check(Piles >= 1 && Litres > 10.0 && Character.GetSackLitres() < 1.f && Character.GetSackCapacity() <= 0.f,
                     Str::Printf("dug earth fell on the ground as loose chunks (%d chunks, %.0f L; no spoil sack until it's bought)", Piles, Litres));
        Runner.Shot("01_dug");
        // Both scenarios share every step up to this point; the tour ends before the bucket is
        // selected.
        if (bTour)
        {
            Runner.Finish();
            return;
        }
        // Selects the second starter item, which step 4 expects to be a container.
        Character.OnSlotKey(1);
        Runner.NextStep();
        return;
    }
    case 4:
    {
        // Looked up on each call instead of being kept, so no pointer to a pile has to outlive it.
        // If none is left before the step ends, the run stops as failed.
        AZorvPileActor* Pile = NearestPile(C.World, Here);
        if (!Pile)
        {
            Runner.Check(false, "no pile to scoop");
            Runner.Finish();
            return;
        }
        const FVector PileAt = Pile->GetActorLocation();
        if (C.bFirstTickOfStep && FVector::Dist(PileAt, Here) > 220.0)
        {
            // Stands the pawn 150 units from the pile on the side it came from: with the pile at X
            // 0 and the pawn at X 500, it lands at X 150. The distance test above rules out a zero
            // direction.
            Teleport(Character, PileAt + (Here - PileAt).GetSafeNormal() * 150.0 + FVector(0, 0, 100));
        }
        AZorvAutoTest::LookAt(&Character, PileAt + FVector(0, 0, 8));
        if (Runner.AtTime(0.5f))
        {
            Character.OnPrimaryStarted();
        }
        if (Runner.PastTime(3.5f))
        {
            Character.OnPrimaryCompleted();
            const FZorvItemInstance& Item = ActiveItem(Character);
            const FString What = Item.Resource ? Item.Resource->DisplayName.ToString() : FString("nothing");
            Runner.Check(Item.Tool && Item.Tool->ToolClass == EZorvToolClass::Container && Item.Amount > 0.f,
                         Str::Printf("bucket scooped %.1f L of %s", Item.Amount, What.c_str()));
            Runner.Shot("02_bucket");
            Runner.NextStep();
        }
        return;
    }
    case 5:
    {
        AZorvSellHopper* Hopper = FirstActor<AZorvSellHopper>(C.World);
        if (!Hopper)
        {
            Runner.Check(false, "no hopper");
            Runner.Finish();
            return;
        }
        const FVector HopperAt = Hopper->GetActorLocation();
        if (C.bFirstTickOfStep)
        {
            Teleport(Character, HopperAt + FVector(-170, 0, 110));
        }
        AZorvAutoTest::LookAt(&Character, HopperAt + FVector(0, 0, 95));
        if (Runner.AtTime(0.8f))
        {
            Character.OnPrimaryStarted();
        }
        if (Runner.PastTime(1.2f))
        {
            Character.OnPrimaryCompleted();
        }
        // The button is released from 1.2 s, and the result is judged at 5 s, which leaves almost
        // four seconds for the delivery to be paid.
        if (Runner.PastTime(5.0f))
        {
            // The difference covers every balance change since step 0, in cents: 125 more reads as
            // 1.25 dollars.
            const int64 Paid = C.GameState ? C.GameState->BalanceCents - GStartBalanceCents : 0;
            Runner.Check(Paid > 0, Str::Printf("delivery paid the company %.2f dollars", double(Paid) / 100.0));
            Runner.Check(ActiveItem(Character).Amount <= 0.f, "bucket emptied into hopper");
            Runner.Shot("03_delivered");
            Runner.NextStep();
        }
        return;
    }
    case 6:
    {
        AZorvTerminal* Terminal = FirstActor<AZorvTerminal>(C.World);
        UZorvToolDef* Pickaxe = C.Registry ? C.Registry->FindTool("Pickaxe") : nullptr;
        if (!Terminal || !Pickaxe)
        {
            Runner.Check(false, "terminal/pickaxe missing");
            Runner.Finish();
            return;
        }
        const FVector TerminalAt = Terminal->GetActorLocation();
        if (C.bFirstTickOfStep)
        {
            if (C.GameState)
            {
                // Adds 100 dollars so that the purchase does not hinge on what the bucket earned.
                // It must come after step 5 has measured the payment, and only on the first tick,
                // or the money would be added again on each call.
                C.GameState->AddMoney(10000, "AutoTest");
            }
            Teleport(Character, TerminalAt + Terminal->GetActorForwardVector() * 160.0 + FVector(0, 0, 100));
            AZorvAutoTest::LookAt(&Character, TerminalAt + FVector(0, 0, 130));
            if (C.Controller)
            {
                C.Controller->OpenTerminal(Terminal);
            }
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Shot("04_catalog");
        }
        if (Runner.AtTime(1.6f) && C.Controller)
        {
            // Buys through the terminal opened on the first tick, so it has to stay between
            // OpenTerminal and RestoreGameInput.
            C.Controller->PurchaseFromOpenTerminal(Pickaxe);
        }
        if (Runner.PastTime(3.0f))
        {
            if (C.Controller)
            {
                C.Controller->RestoreGameInput();
            }
            int32 Delivered = 0;
            for (AZorvItemActor* Loose : TActorRange<AZorvItemActor>(C.World))
            {
                // Matches by definition pointer, so only loose items made from this very pickaxe
                // definition count.
                Delivered += Loose->Item.Tool.Get() == Pickaxe ? 1 : 0;
            }
            Runner.Check(Delivered > 0, "pickaxe purchased and delivered to the pad");
            Runner.NextStep();
        }
        return;
    }
    case 7:
        if (C.bFirstTickOfStep)
        {
            Teleport(Character, FVector(-1500, -400, 400));
        }
        if (Runner.AtTime(0.5f) && C.Controller)
        {
            C.Controller->ConsoleCommand("ZorvTeleportDepth 9.0", true);
        }
        // The light goes onto the shaft's floor: its collider has to be in.
        if (Runner.PastTime(5.0f) && ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain))
        {
            const AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(C.Terrain);
            int32 Freed = 0;
            if (Site)
            {
                for (AZorvItemActor* Loose : TActorRange<AZorvItemActor>(C.World))
                {
                    // A find is a loose item with a resource and no tool. A bucket holding clay
                    // has both and is left out.
                    Freed += Loose->Item.Resource && !Loose->Item.Tool ? 1 : 0;
                }
            }
            AZorvAutoTest::LookAt(&Character, Character.GetActorLocation() + FVector(300, 0, -60));
            const float Depth = ZorvDepth::GetActorDepthBelowSurfaceM(&Character);
            // The command asks for 9 m, but the check needs only more than 4 m, which leaves room
            // for where the pawn ends up.
            Runner.Check(Depth > 4.0f, Str::Printf("player underground at %.1f m", Depth));
            // Finds are counted only on a site terrain; with another terrain type this check is
            // skipped and the step still goes on.
            if (Site)
            {
                const int32 Present = Site->CountFinds();
                Runner.Check(Present > 50, Str::Printf("embedded finds in the rock: %d present, %d freed by the shaft", Present, Freed));
            }
            Runner.Shot("05_shaft");
            Runner.NextStep();
        }
        return;
    case 8:
        if (C.bFirstTickOfStep && C.Registry && Inventory)
        {
            if (UZorvToolDef* Light = C.Registry->FindTool("WorkLight"))
            {
                // Overwrites the second slot, so the bucket is gone from here on; no later step
                // uses it.
                Inventory->SetSlot(1, FZorvItemInstance::MakeTool(Light));
                Inventory->MarkChanged();
                Character.OnSlotKey(1);
            }
        }
        if (Runner.AtTime(0.5f))
        {
            AZorvAutoTest::LookAt(&Character, Here + Character.GetActorForwardVector() * 150.0 - FVector(0, 0, 100));
            Character.OnPrimaryStarted();
        }
        if (Runner.AtTime(1.0f))
        {
            Character.OnPrimaryCompleted();
        }
        if (Runner.PastTime(2.5f))
        {
            int32 Lights = 0;
            for (AZorvWorkLight* Light : TActorRange<AZorvWorkLight>(C.World))
            {
                // Only lights that carry a source tool count, so one without it cannot satisfy the
                // check.
                Lights += Light->SourceTool ? 1 : 0;
            }
            AZorvAutoTest::LookAt(&Character, Here + Character.GetActorForwardVector() * 400.0);
            Runner.Check(Lights > 0, "work light placed underground");
            Runner.Shot("06_light");
            Runner.NextStep();
        }
        return;
    case 9:
        if (Runner.AtTime(0.3f) && C.Controller)
        {
            C.Controller->bJournalOpen = true;
        }
        if (Runner.AtTime(1.2f))
        {
            Runner.Shot("07_journal");
        }
        if (Runner.PastTime(1.8f))
        {
            if (C.Controller)
            {
                // Closed again before the save and the end of the run.
                C.Controller->bJournalOpen = false;
            }
            AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
            const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(SaveSlotName);
            // The order of the tests matters: the slot is dereferenced only once it is known to
            // hold a value.
            const bool bSaved = GameMode && Slot && GameMode->SaveWorld(*Slot, true, false);
            // Logged in the same call as the save, so the hash and balance describe the state just
            // written.
            LogTerrainLine(C);
            // Needs both the save's own result and the file, so a file left by an earlier run is
            // not enough.
            Runner.Check(bSaved && FFileManager::Get().FileExists(ZorvSaveSlot::SaveFilePath(SaveSlotName)), "world saved to slot AutoTest");
            Runner.Finish();
        }
        return;
    default: return;
    }
}
} // namespace ZorvScenarios
