// The in-game HUD's CPU cost per frame: top bar, work-order tracker with a lead card and two
// more orders, shift target, four company toasts, a full hotbar of eight tools with the
// gauges, a two-line focus prompt and the crew board with four crew, built through the HUD's
// own panels at 1920 x 1080 (the game thread's share; the budget is 1.5 ms), alone and handed
// to the software rasteriser.

#include "BenchRenderer.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/TextRunCache.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/HUD/ZorvHUD.h"

#include <benchmark/benchmark.h>

namespace
{
// Build: the HUD's canvas alone. Submit: built and replayed on the software rasteriser at
// 1920 x 1080. EmptyFrame: the same frame with no canvas, what the rasteriser costs anyway.
enum class EHudBenchMode
{
    Build,
    Submit,
    EmptyFrame,
};

void RunHudFrames(benchmark::State& State, EHudBenchMode Mode)
{
    // Argument 0: lines drawn glyph by glyph, for comparison; 1 (or none): from the run page.
    const bool bRuns = State.range(0) != 0;
    FTextRunCache::Get().SetEnabled(bRuns);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_Site"), NM_ListenServer);
    AZorvGameState* GS = World->SpawnActor<AZorvGameState>();
    World->SetGameState(GS);
    World->BeginPlay();
    GS->BalanceCents = 1234567;
    GS->DeepestM = 14.2f;
    GS->ShiftSecondsRemaining = 700;
    GS->ShiftTargetLitres = 600;
    GS->ShiftHopperLitres = 240;
    GS->HostName = "Ann";
    const char* Names[] = {"Ann", "Bob", "Cleo", "Dmitri"};
    for (int32 I = 0; I < 4; ++I)
    {
        AZorvPlayerState* Player = World->SpawnActor<AZorvPlayerState>();
        Player->SetPlayerName(Names[I]);
        Player->SetPlayerId(I + 1);
        Player->EmployeeNumber = 1000 + 37 * I;
        GS->AddPlayerState(Player);
    }
    GS->HostPlayerId = 1;
    for (int32 I = 0; I < 3; ++I)
    {
        UZorvWorkOrderDef* Def = NewObject<UZorvWorkOrderDef>();
        Def->Title = FText::FromString("Shore up the north wall of the pit");
        Def->Description = FText::FromString("Place timber frames along the north face before the rain turns the clay to soup.");
        Def->Type = EZorvWorkOrderType::Construct;
        Def->Target = 6;
        Def->RewardCents = 45000;
        FZorvWorkOrderState Order;
        Order.Def = Def;
        Order.Progress = 2.5f;
        GS->ActiveOrders.push_back(Order);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        GS->RecentMessages.push_back({World->GetTimeSeconds() - 1.0, "NEW WORK ORDER: Shore up the north wall"});
    }

    AZorvCharacter* Pawn = World->SpawnActor<AZorvCharacter>();
    Pawn->Inventory->SetSlotCount(8);
    for (int32 I = 0; I < 8; ++I)
    {
        UZorvToolDef* Tool = NewObject<UZorvToolDef>();
        Tool->ToolClass = I == 2 ? EZorvToolClass::Container : EZorvToolClass::Pickaxe;
        Tool->CapacityLitres = 60;
        Tool->MaxDurability = 100;
        FZorvItemInstance Item;
        Item.Tool = Tool;
        Item.Durability = 40;
        Item.Amount = I == 2 ? 30 : 0;
        Pawn->Inventory->SetSlot(I, Item);
    }
    Pawn->FocusPrompt = FText::FromString("[E] Pick up\n[R] Rotate");
    Pawn->Air = 60;

    AZorvHUD* Hud = World->SpawnActor<AZorvHUD>();
    UCanvas Canvas(1920, 1080);
    auto Frame = [&] {
        Canvas.Reset(1920, 1080);
        Hud->UIContext.BeginFrame(Hud, &Canvas);
        Hud->DrawPanels(Pawn, GS, nullptr);
        Hud->DrawCrewBoard(nullptr, *GS, (Hud->UIContext.ContentWidth() - 560) / 2, 200, 560);
        Hud->UIContext.EndFrame();
    };
    Frame(); // glyphs rasterised once, outside the timing
    FRenderScene Scene;
    Scene.bDrawSky = false;
    IRenderer* Renderer = nullptr;
    if (Mode != EHudBenchMode::Build)
    {
        Renderer = BenchRenderer(1920, 1080);
        if (!Renderer)
        {
            State.SkipWithError("offscreen rendering unavailable");
            World->EndWorld(EEndPlayReason::Quit, true);
            FTextRunCache::Get().SetEnabled(true);
            return;
        }
        Renderer->RenderFrame(Scene, &Canvas);
    }
    for (auto _ : State)
    {
        if (Mode != EHudBenchMode::EmptyFrame)
        {
            Frame();
        }
        if (Renderer)
        {
            Renderer->RenderFrame(Scene, Mode == EHudBenchMode::EmptyFrame ? nullptr : &Canvas);
        }
        benchmark::DoNotOptimize(Canvas.GetVertices().data());
    }
    State.counters["draw_calls"] = Canvas.GetDrawCallCount();
    State.counters["canvas_triangles"] = Canvas.GetTriangleCount();
    World->EndWorld(EEndPlayReason::Quit, true);
    FTextRunCache::Get().SetEnabled(true);
}

void BM_HUDFullFrame(benchmark::State& State)
{
    RunHudFrames(State, EHudBenchMode::Build);
}
BENCHMARK(BM_HUDFullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HUDFullFrameSubmit(benchmark::State& State)
{
    RunHudFrames(State, EHudBenchMode::Submit);
}
BENCHMARK(BM_HUDFullFrameSubmit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HUDEmptyFrame(benchmark::State& State)
{
    RunHudFrames(State, EHudBenchMode::EmptyFrame);
}
BENCHMARK(BM_HUDEmptyFrame)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
