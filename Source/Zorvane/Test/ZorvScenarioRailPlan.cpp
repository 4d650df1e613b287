// "railplan" / "railplancheck": track laid with the line planner as a worker lays it, and kept by
// the site save. "railplan" puts the Track Kit in the worker's hand on the camp's level ground and
// commits two lines through the builder, the second going on from the first's end; each is paid
// for by the metre, and the two ends meet. It saves the site. "railplancheck", the next process
// on the saved site, finds both rails again with their price, length and the joint between them,
// and the track's fingerprint line the same as the one kept beside the save.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
// Lays two rails through the builder component in one process and verifies them in another.
// LayAndSave commits the first line in step 0 and the second in step 1, comparing the balance with
// the value of the rails after both, then writes the layout line to a file and saves the world.
// CheckLoaded runs after a load and compares the restored rails with fixed expectations and with
// that file. The two halves share no memory, so the save slot and the kept layout line are the
// whole link between them, and the laying run has to come first.
FVector GPlanStart = FVector::ZeroVector;
// Balance in cents after the test's own grant and before the first line, so the difference from it
// in step 1 covers both purchases.
int64 GPlanMoney = 0;

TArray<AZorvRail*> AllRails(UWorld* World)
{
    TArray<AZorvRail*> Rails;
    for (AZorvRail* Rail : TActorRange<AZorvRail>(World))
    {
        Rails.push_back(Rail);
    }
    return Rails;
}

/// Whether the end of one rail touches the start of the other.
bool Joined(const TArray<AZorvRail*>& Rails)
{
    // One link at a far end is enough: of two rails laid head to tail, the first one has a
    // neighbour there and the second may have none. An empty list gives false.
    for (const AZorvRail* Rail : Rails)
    {
        TArray<FZorvLineLink> Links;
        Rail->GetLinksAtEnd(true, Links);
        if (!Links.empty())
        {
            return true;
        }
    }
    return false;
}

// Sum of the rails' own lengths in cm; zero for an empty list.
float TotalLength(const TArray<AZorvRail*>& Rails)
{
    float Total = 0.f;
    for (const AZorvRail* Rail : Rails)
    {
        Total += Rail->GetLength();
    }
    return Total;
}

void LayAndSave(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(&Character);
    AZorvGameState* GS = C.GameState;
    if (Runner.Step == 0)
    {
        // Builder and game state are waited for here together with the terrain, and the code below
        // uses both without further tests in this step.
        if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !Builder || !GS)
        {
            return;
        }
        GPlanStart = ZorvAutoTest::SurfacePoint(C.World, -3600, -1700);
        ZorvAutoTest::TeleportAndLook(&Character, GPlanStart + FVector(-150, 120, 110), GPlanStart + FVector(600, 0, 0));
        // The check run later expects this tool, by its id, as the source of both rails.
        Character.Inventory->SetSlot(0, FZorvItemInstance::MakeTool(C.Registry->FindTool("Rail")));
        Character.Inventory->SetActiveSlot(0);
        GS->AddMoney(20000, "AutoTest");
        GPlanMoney = GS->BalanceCents;
        // The first line starts from nothing, so it passes a zero direction; the second passes the
        // direction in which the first one ends.
        const bool bLaid = Builder->SplineCommit(GPlanStart, FVector::ZeroVector, GPlanStart + FVector(600, 0, 0), false);
        const TArray<AZorvRail*> Rails = AllRails(C.World);
        const int64 Paid = GPlanMoney - GS->BalanceCents;
        // With a rail count other than one the value becomes -1, which cannot equal a positive
        // payment. Asking for a payment above zero also keeps a free rail from passing as
        // correctly priced.
        const int64 Value = Rails.size() == 1 ? Rails[0]->GetValueCents() : -1;
        Runner.Check(bLaid && Rails.size() == 1 && Paid == Value && Paid > 0,
                     Str::Printf("railplan: a 6 m line laid and paid for (%d rails, $%lld paid for $%lld of track)", int32(Rails.size()),
                                 static_cast<long long>(Paid / 100), static_cast<long long>(Value / 100)));
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 1 && Runner.AtTime(1.5f))
    {
        TArray<AZorvRail*> Rails = AllRails(C.World);
        const AZorvRail* First = Rails.empty() ? nullptr : Rails[0];
        // Without a first rail these fallbacks let the commit go ahead from the starting point,
        // and the count of two below then fails the run.
        const FVector End = First ? ZorvAutoTest::SegmentEnd(First, true) : GPlanStart;
        const FVector Dir = First ? First->GetDirectionAtDistance(First->GetLength()) : FVector(1, 0, 0);
        const bool bLaid = Builder && Builder->SplineCommit(End, Dir, End + FVector(600, 0, 0), false);
        // Collected again because the earlier list was taken before the second commit and does not
        // hold the new rail.
        Rails = AllRails(C.World);
        const float Total = TotalLength(Rails);
        // Two 6 m lines make 1200 cm. The 60 cm of play covers a line that is not exactly straight
        // and level: 1230 cm passes, 1265 cm does not.
        Runner.Check(bLaid && Rails.size() == 2 && Joined(Rails) && std::fabs(Total - 1200.f) < 60.f,
                     Str::Printf("railplan: the second line goes on from the first's end (%d rails, %.0f cm, joined %d)", int32(Rails.size()), Total,
                                 Joined(Rails) ? 1 : 0));
        int64 Value = 0;
        for (const AZorvRail* Rail : Rails)
        {
            Value += Rail->GetValueCents();
        }
        // Compared in whole cents, so the sum paid for both lines has to match exactly; the
        // division is for the message alone.
        Runner.Check(GS && GPlanMoney - GS->BalanceCents == Value, Str::Printf("railplan: the site paid $%.2f for $%.2f of track", GS ? double(GPlanMoney - GS->BalanceCents) / 100.0 : 0.0,
                                                                      double(Value) / 100.0));
        UE_LOG(LogZorvane, Display, "AUTOTEST railplan: %.1f cm of track in %d rails", Total, int32(Rails.size()));
        AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
        // The check run reads the line back under this same file name, so the two names must
        // change together.
        ZorvAutoTest::KeepLayoutLine("railplan_layout.txt", ZorvAutoTest::TrackLayoutLine(C.World));
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("RailPlan");
        // The order of the tests matters: Slot is dereferenced only after it is known to hold a
        // value.
        Runner.Check(GameMode && Slot && GameMode->SaveWorld(*Slot, true, false), "railplan: saved slot RailPlan");
        Runner.Shot("00_laid");
        Runner.Finish();
    }
}

// Waits 5 s and for the terrain, then makes its whole judgement in a single call.
void CheckLoaded(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step != 0 || !Runner.After(5.0f) || !C.IsTerrainReady())
    {
        return;
    }
    const TArray<AZorvRail*> Rails = AllRails(C.World);
    const float Total = TotalLength(Rails);
    // Starting from whether there are rails at all keeps an empty site from counting as correctly
    // priced.
    bool bPriced = !Rails.empty();
    for (const AZorvRail* Rail : Rails)
    {
        // The price is 400 cents, or $4, a metre. SourceTool is tested before its id is read, so a
        // rail that came back without its tool fails the check and is not dereferenced.
        bPriced = bPriced && Rail->CostPerMetreCents == 400 && Rail->SourceTool && Rail->SourceTool->ToolId == FName("Rail");
    }
    Runner.Check(Rails.size() == 2 && std::fabs(Total - 1200.f) < 60.f && bPriced,
                 Str::Printf("railplancheck: both rails came back with their kit and price (%d rails, %.0f cm)", int32(Rails.size()), Total));
    Runner.Check(Joined(Rails), "railplancheck: the two rails still meet end to end");
    const FString Saved = ZorvAutoTest::KeptLayoutLine("railplan_layout.txt");
    const FString Loaded = ZorvAutoTest::TrackLayoutLine(C.World);
    // A missing layout line has to fail by itself, since an empty string is no evidence of what
    // was laid.
    Runner.Check(!Saved.empty() && Str::EqualsIgnoreCase(Saved, Loaded),
                 Str::Printf("railplancheck: the track came back as it was laid (%s, saved %s)", ZorvAutoTest::LayoutLineTail(Loaded).c_str(),
                             Saved.empty() ? "none" : ZorvAutoTest::LayoutLineTail(Saved).c_str()));
    Runner.Finish();
}
} // namespace

namespace ZorvScenarios
{
// Any scenario name other than the check run's goes to the laying half.
void RailPlan(FZorvScenarioContext& C)
{
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "railplancheck"))
    {
        CheckLoaded(C);
    }
    else
    {
        LayAndSave(C);
    }
}
} // namespace ZorvScenarios
