// Offscreen frame costs on the software rasteriser: a site of terrain-like chunk meshes and a
// busy interface canvas, both at 1280 x 720.

#include "Engine/Render/FontAssets.h"
#include "Engine/Render/Renderer.h"
#include "BenchRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// An 800 cm chunk of rolling ground: a Quads x Quads height field, two triangles a quad.
TSharedPtr<FRenderMesh> ChunkMesh(int32 ChunkX, int32 ChunkY, int32 Quads)
{
    FRenderMeshSection S;
    const float Step = 800.0f / float(Quads);
    auto Height = [&](float X, float Y) {
        const float WX = X + float(ChunkX) * 800, WY = Y + float(ChunkY) * 800;
        return 120.0f * std::sin(WX * 0.003f) * std::cos(WY * 0.004f) + 40.0f * std::sin(WX * 0.02f + WY * 0.013f);
    };
    for (int32 J = 0; J <= Quads; ++J)
    {
        for (int32 I = 0; I <= Quads; ++I)
        {
            const float X = float(I) * Step, Y = float(J) * Step;
            const float H = Height(X, Y);
            const float DX = Height(X + 1, Y) - H, DY = Height(X, Y + 1) - H;
            S.Positions.push_back({X, Y, H});
            S.Normals.push_back(FRenderVec3{-DX, -DY, 1}.Normalized());
            S.Colors.push_back({0.45f, 0.36f + 0.05f * float(I % 3), 0.25f, 1});
            S.UV[0].push_back({X / 800, Y / 800});
        }
    }
    const uint32 Row = uint32(Quads + 1);
    for (int32 J = 0; J < Quads; ++J)
    {
        for (int32 I = 0; I < Quads; ++I)
        {
            const uint32 A = uint32(J) * Row + uint32(I);
            S.Triangles.insert(S.Triangles.end(), {A, A + 1, A + Row + 1, A, A + Row + 1, A + Row});
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

void BM_OffscreenTerrainFrame(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer();
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    const int32 Quads = int32(State.range(0));
    static TMap<int32, FRenderScene> Scenes;
    FRenderScene& Scene = Scenes[Quads];
    if (Scene.Primitives.empty())
    {
        auto Terrain = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Terrain);
        // 600 chunks: 25 x 24 around the camera.
        for (int32 Y = -12; Y < 12; ++Y)
        {
            for (int32 X = -12; X < 13; ++X)
            {
                FRenderPrimitive P;
                P.Mesh = ChunkMesh(X, Y, Quads);
                P.Materials = {Terrain};
                P.LocalToWorld = FRenderMatrix::Translation({float(X) * 800, float(Y) * 800, 0});
                P.CustomData[0] = float((X * 37 + Y * 11) & 255);
                Scene.Primitives.push_back(P);
            }
        }
        Scene.Camera = FRenderCamera::FromRotation({-2000, -1500, 900}, -20, 35, 90);
        Scene.Camera.FarCm = 20000;
        Scene.Fog.bEnabled = true;
    }
    // The first frame uploads every mesh; the timed frames show the steady cost.
    Renderer->RenderFrame(Scene, nullptr);
    for (auto _ : State)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    State.counters["triangles_drawn"] = Stats.TrianglesDrawn;
    State.counters["chunks_drawn"] = Stats.PrimitivesDrawn;
    State.counters["triangles_per_chunk"] = 2 * Quads * Quads;
}
// 1,152 and 4,608 triangles a chunk.
BENCHMARK(BM_OffscreenTerrainFrame)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OffscreenCanvasFrame(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer();
    TSharedPtr<FFontFace> Face = FFontAssets::DefaultFont();
    if (!Renderer || !Face)
    {
        State.SkipWithError("offscreen rendering or the default font unavailable");
        return;
    }
    FRenderScene Scene;
    Scene.bDrawSky = false;
    UCanvas Canvas;
    const char* Line = "CRUSHER 2 JAMMED - clear the chute"; // 34 glyphs, 29 with ink
    for (auto _ : State)
    {
        // Recording is part of the cost: HUDs rebuild the canvas every frame.
        Canvas.Reset(Renderer->GetWidth(), Renderer->GetHeight());
        for (int32 I = 0; I < 500; ++I)
        {
            Canvas.DrawRect(float(I % 25) * 50, float(I / 25) * 34, 46, 30, {0.02f, 0.02f, 0.03f, 0.6f});
        }
        for (int32 I = 0; I < 60; ++I)
        {
            Canvas.DrawText(*Face, 14, Line, float(I % 4) * 320, float(I / 4) * 46 + 8, {0.95f, 0.9f, 0.8f, 1});
        }
        Renderer->RenderFrame(Scene, &Canvas);
    }
    State.counters["canvas_triangles"] = Renderer->GetLastFrameStats().CanvasTriangles;
}
BENCHMARK(BM_OffscreenCanvasFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OffscreenEmptyFrame(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer();
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    FRenderScene Scene;
    for (auto _ : State)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
}
BENCHMARK(BM_OffscreenEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
