// The interface kit's frame costs: a busy HUD of 2,040 glyphs and 500 panel tiles built
// through the UI context, alone (the game thread's share) and replayed on the software
// rasteriser at 1280 x 720; and the kit's demo screen, which shows every widget at once.
// Counters: draw calls per frame (one per atlas page and blend state) and canvas triangles. The
// busy HUD runs with its lines drawn glyph by glyph (argument 0) and from the text-run page (1).

#include "BenchRenderer.h"
#include "Engine/Render/TextRunCache.h"
#include "Engine/World/World.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/FrontEnd/ZorvUIDemoHUD.h"

#include <benchmark/benchmark.h>

namespace
{
// 500 tiles and 60 lines of 34 characters (2,040 glyphs), the workload the HUD budget names,
// interleaved as panels draw them: a few tiles, then the line of text on them.
void BuildBusyHud(FZorvUIContext& Ui, UCanvas& Canvas)
{
    Canvas.Reset(1280, 720);
    Ui.BeginFrame(nullptr, &Canvas);
    const FLinearColor Panel = ZorvPalette::WithAlpha(ZorvPalette::Night, 0.6f);
    const char* Line = "CRUSHER 2 JAMMED - clear the chute"; // 34 characters
    int32 Tile = 0;
    for (int32 I = 0; I < 60; ++I)
    {
        for (const int32 End = (I + 1) * 500 / 60; Tile < End; ++Tile)
        {
            Ui.FillRect(float(Tile % 25) * 76, float(Tile / 25) * 52, 70, 46, Panel);
        }
        Ui.DrawText(Line, float(I % 4) * 480, float(I / 4) * 70 + 12, 22, ZorvPalette::Cream, EZorvUIFont(I % 8), 30, 0, 0);
    }
    Ui.EndFrame();
}

// Argument 0: lines drawn glyph by glyph, for comparison; 1: from the text-run page.
struct FRunsSwitch
{
    explicit FRunsSwitch(const benchmark::State& State) { FTextRunCache::Get().SetEnabled(State.range(0) != 0); }
    ~FRunsSwitch() { FTextRunCache::Get().SetEnabled(true); }
};

void BM_UIKitBuildBusyHud(benchmark::State& State)
{
    const FRunsSwitch Runs(State);
    FZorvUIContext Ui;
    UCanvas Canvas;
    BuildBusyHud(Ui, Canvas); // glyphs rasterised once, outside the timing
    for (auto _ : State)
    {
        BuildBusyHud(Ui, Canvas);
        benchmark::DoNotOptimize(Canvas.GetVertices().data());
    }
    State.counters["draw_calls"] = Canvas.GetDrawCallCount();
    State.counters["canvas_triangles"] = Canvas.GetTriangleCount();
}
BENCHMARK(BM_UIKitBuildBusyHud)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A frame on the software rasteriser, with the busy HUD or without any canvas.
void RenderFrames(benchmark::State& State, bool bWithHud)
{
    IRenderer* Renderer = BenchRenderer();
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    FRenderScene Scene;
    Scene.bDrawSky = false;
    FZorvUIContext Ui;
    UCanvas Canvas;
    BuildBusyHud(Ui, Canvas);
    Renderer->RenderFrame(Scene, &Canvas);
    for (auto _ : State)
    {
        if (bWithHud)
        {
            BuildBusyHud(Ui, Canvas);
        }
        Renderer->RenderFrame(Scene, bWithHud ? &Canvas : nullptr);
    }
    State.counters["draw_calls"] = bWithHud ? Canvas.GetDrawCallCount() : 0;
    State.counters["quads"] = bWithHud ? Canvas.GetTriangleCount() / 2 : 0;
}

void BM_UIKitBusyHudFrame(benchmark::State& State)
{
    const FRunsSwitch Runs(State);
    RenderFrames(State, true);
}
BENCHMARK(BM_UIKitBusyHudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frame without the canvas: what the rasteriser costs the game thread anyway.
void BM_UIKitEmptyFrame(benchmark::State& State)
{
    RenderFrames(State, false);
}
BENCHMARK(BM_UIKitEmptyFrame)->Unit(benchmark::kMillisecond);

void BM_UIKitDemoScreen(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("UIKitBench"));
    World->BeginPlay();
    AZorvUIDemoHUD* Hud = World->SpawnActor<AZorvUIDemoHUD>();
    UCanvas Canvas(1920, 1080);
    Hud->Canvas = &Canvas;
    Hud->DrawHUD();
    for (auto _ : State)
    {
        Canvas.Reset(1920, 1080);
        Hud->DrawHUD();
        benchmark::DoNotOptimize(Canvas.GetVertices().data());
    }
    State.counters["draw_calls"] = Canvas.GetDrawCallCount();
    State.counters["canvas_triangles"] = Canvas.GetTriangleCount();
    Hud->Canvas = nullptr;
    World->EndWorld(EEndPlayReason::Quit, true);
}
BENCHMARK(BM_UIKitDemoScreen)->Unit(benchmark::kMillisecond);
} // namespace
