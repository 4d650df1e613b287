// Offscreen frame costs on the software rasteriser: a site of terrain-like chunk meshes and a
// busy interface canvas, both at 1280 x 720.

#include "Engine/Core/PlatformTime.h"
#include "Engine/Render/FontAssets.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/FX/ZorvUndergroundAtmosphere.h"
#include "BenchRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
    IRenderer* Renderer = BenchRenderer(1280, 720, State.range(1) != 0 ? EAntiAliasing::Multisample : EAntiAliasing::EdgeSmoothing);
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
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["triangles_per_chunk"] = 2 * Quads * Quads;
}
// 1,152 and 4,608 triangles a chunk; with four samples a pixel (second argument 1) or not.
BENCHMARK(BM_OffscreenTerrainFrame)->Args({24, 1})->Args({48, 1})->Args({24, 0})->Args({48, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// A dug rock face filling the frame at arm's length, 20 m down, lit by the head lamp alone, at a
// quality level (0 LOW to 3 EPIC): every pixel is ground seen up close, the ground's detail at
// its dearest.
void BM_OffscreenLampLitRockWallAtQuality(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer(1280, 720, EAntiAliasing::EdgeSmoothing);
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    FImage Palette(256, 2);
    uint8* Sandstone = Palette.At(5, 0);
    Sandstone[0] = 140, Sandstone[1] = 97, Sandstone[2] = 56;
    Palette.At(5, 1)[0] = 170; // the rock look
    auto Rock = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Terrain);
    Rock->SetTextureParameterValue("BaseTexture", std::make_shared<FRenderTexture>(std::move(Palette), false));
    FRenderMeshSection Face;
    Face.Positions = {{70, -300, -300}, {70, 300, -300}, {70, -300, 300}, {70, 300, 300}};
    Face.Normals.assign(4, {-1, 0, 0});
    Face.Colors.assign(4, {1, 0, 0, 0});
    Face.UV[2].assign(4, {20, 0});
    Face.Triangles = {0, 1, 3, 0, 3, 2};
    FRenderScene Scene;
    Scene.bSunEnabled = false;
    Scene.bDrawSky = false;
    Scene.Sky.AmbientIntensity = 0;
    Scene.Quality = int32(State.range(0));
    FRenderPrimitive Wall;
    Wall.Mesh = std::make_shared<FRenderMesh>();
    Wall.Mesh->SetSection(0, std::move(Face));
    Wall.Materials = {Rock};
    Wall.CustomData[0] = 5;
    Scene.Primitives.push_back(Wall);
    Scene.Camera = FRenderCamera::FromRotation({0, 0, 0}, 0, 0, 90);
    FRenderLocalLight Lamp;
    Lamp.Type = ELocalLightType::Spot;
    Lamp.Units = ELightUnits::Lumens;
    Lamp.Position = {10, 0, 8};
    Lamp.Direction = {1, 0, 0};
    Lamp.Intensity = 800, Lamp.RadiusCm = 2600, Lamp.InnerConeDeg = 20, Lamp.OuterConeDeg = 55;
    Scene.LocalLights.push_back(Lamp);
    Renderer->RenderFrame(Scene, nullptr);
    const double CpuBefore = FPlatformTime::ProcessSeconds();
    for (auto _ : State)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
    // The rasteriser's threads' time too: on a busy machine the wall clock mostly measures the
    // wait for a core.
    State.counters["process_cpu_ms"] = 1000.0 * (FPlatformTime::ProcessSeconds() - CpuBefore) / double(std::max<int64>(State.iterations(), 1));
}
BENCHMARK(BM_OffscreenLampLitRockWallAtQuality)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The terrain test map's site (seed 1337, four strata, 648 chunks) seen from its spawn point,
// gathered from the world as the game draws it, under the game viewport's sun, sky and fog;
// with four samples a pixel (third argument 1) or edge smoothing after the tone map (0).
void BM_OffscreenSiteFrame(benchmark::State& State)
{
    IRenderer* Renderer = BenchRenderer(int32(State.range(0)), int32(State.range(1)), State.range(2) != 0 ? EAntiAliasing::Multisample : EAntiAliasing::EdgeSmoothing);
    if (!Renderer)
    {
        State.SkipWithError("offscreen rendering unavailable");
        return;
    }
    UWorld* World = UWorld::CreateWorld(nullptr, FName("RenderSiteBench"), NM_Standalone);
    World->BeginPlay();
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config.Seed = 1337;
    Terrain->Config.Strata = {{1, 1.2f, 1000.f}, {2, 4.5f, 1000.f}, {3, 14.f, 1000.f}};
    Terrain->Config.DeepMaterial = 4;
    auto Entry = [](const char* Id, float Hardness, uint8 Class, FColor Color) {
        FZorvVoxelMaterialInfo Info;
        Info.Id = FName(Id);
        Info.Hardness = Hardness;
        Info.MaterialClass = Class;
        Info.Color = Color;
        return Info;
    };
    Terrain->Palette = {Entry("Air", 10, 0, FColor(0, 0, 0, 0)), Entry("Topsoil", 5, 0, FColor(104, 76, 48, 255)),
                        Entry("Clay", 15, 1, FColor(158, 104, 62, 255)), Entry("Sandstone", 40, 2, FColor(176, 160, 124, 255)),
                        Entry("Granite", 70, 3, FColor(150, 140, 140, 255))};
    Terrain->FinishSpawning(FTransform::Identity);
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    if (State.range(3) != 0)
    {
        // The game's look at the surface: the level's grade, with the mine's volume half
        // blended in (vignette and grain), the air and light unchanged.
        FZorvUndergroundAtmosphere Air;
        Air.ApplyToScene(Scene, 0.f);
        if (FRenderPostVolume* Under = PostProcess::Find(Scene.PostVolumes, FZorvUndergroundAtmosphere::UnderPostName))
        {
            Under->BlendWeight = 0.5f;
        }
    }
    FWorldSceneGatherer::Gather(World, Scene, false, 90.0f);
    const float Ground = 100.0f * Terrain->GetDepthBelowSurfaceM(FVector(0, 0, 0));
    Scene.Camera = FRenderCamera::FromRotation({0, 0, Ground + 170.0f}, -8, 0, 90);
    Renderer->RenderFrame(Scene, nullptr);
    for (auto _ : State)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    State.counters["triangles"] = Stats.TrianglesDrawn;
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["chunks_coarse"] = Stats.LodPrimitives;
    State.counters["cells_occluded"] = Stats.PrimitivesOccluded;
    State.counters["shadow_maps"] = Stats.ShadowMapsDrawn;
    State.counters["batches_built"] = Stats.BatchesBuilt;
    World->EndWorld(EEndPlayReason::Quit, true);
}
// Arguments: width, height, multisampling, the game's grade.
BENCHMARK(BM_OffscreenSiteFrame)
    ->Args({1280, 720, 1, 0})
    ->Args({640, 360, 1, 0})
    ->Args({1280, 720, 0, 0})
    ->Args({640, 360, 0, 0})
    ->Args({1280, 720, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
