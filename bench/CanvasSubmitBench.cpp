// What a canvas costs the game thread to hand to the software rasteriser, by quad count and
// size: one frame with N translucent quads of S pixels drawn over an empty scene (N = 0: no
// canvas). The difference to N = 0 over N is the driver's own price of a quad (vertex work,
// triangle setup and binning run on the calling thread); the build itself is a few
// nanoseconds a quad.

#include "BenchRenderer.h"
#include "Engine/Render/Canvas.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_CanvasQuadsSubmit(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer();
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    const int32 N = int32(State.range(0));
    const float Size = float(State.range(1));
    FRenderScene Scene;
    Scene.bDrawSky = false;
    UCanvas Canvas;
    auto Build = [&] {
        Canvas.Reset(1280, 720);
        for (int32 I = 0; I < N; ++I)
        {
            Canvas.DrawRect(float((I * 13) % 1200), float((I * 7) % 700), Size, Size, FRenderColor(0.5f, 0.5f, 0.5f, 0.5f));
        }
    };
    Build();
    Renderer->RenderFrame(Scene, N ? &Canvas : nullptr);
    for (auto _ : State)
    {
        Build();
        Renderer->RenderFrame(Scene, N ? &Canvas : nullptr);
    }
    State.counters["quads"] = N;
    State.counters["draw_calls"] = N ? Canvas.GetDrawCallCount() : 0;
}
BENCHMARK(BM_CanvasQuadsSubmit)->Args({0, 1})->Args({2500, 1})->Args({2500, 20})->Args({5000, 1})->Args({10000, 1})->Unit(benchmark::kMillisecond);
} // namespace
