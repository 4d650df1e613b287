// The default site as the game opens it (L_Site with its game mode, camp, finds, grass, wall
// dressing and the worker at the spawn point), drawn offscreen on the software rasteriser by
// the game's own viewport from the player's view: the whole frame the player sees (world and
// HUD, first argument 1) or the world alone (0), at the size given, with the anti-aliasing the
// context picks by default (edge smoothing here). The render-scale variant draws the world alone
// at a percentage of the frame through the upscaler, as the game's RENDER SCALE does.

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Engine.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace
{
struct FDefaultSite
{
    UEngine* Engine = nullptr;
    TUniquePtr<FGameViewport> Viewport;
    FString Error;

    explicit FDefaultSite(const char* Map = "L_Site")
    {
        char Template[] = "/tmp/zorv_site_bench_XXXXXX";
        if (const char* Dir = mkdtemp(Template))
        {
            SavedDir = Dir;
            FPaths::SetProjectSavedDir(Dir);
        }
        FRenderSettings Settings;
        Settings.Mode = ERenderMode::Offscreen;
        Settings.Width = 1280;
        Settings.Height = 720;
        FString RenderError;
        TUniquePtr<IRenderer> Renderer = IRenderer::Create(Settings, RenderError);
        if (!Renderer)
        {
            Error = "offscreen rendering unavailable: " + RenderError;
            return;
        }
        Viewport = std::make_unique<FGameViewport>(std::move(Renderer));
        FGameViewport::SetActive(Viewport.get());
        Engine = NewObject<UEngine>(nullptr, nullptr, FName("SiteBenchEngine"));
        Engine->Init();
        if (!Engine->LoadMap(Map, Error))
        {
            Error = FString(Map) + " did not open: " + Error;
            return;
        }
        // Two seconds of play: the worker spawns, the ground's colliders and the site's
        // dressing are placed, the HUD comes up.
        for (int32 I = 0; I < 40; ++I)
        {
            Engine->Tick(0.05f);
            Viewport->Draw(Engine->GetCurrentWorld());
        }
    }

    // The engine and its world are left to the process's end: torn down from a static
    // destructor they would outlive the object tables they live in. Only the saved folder goes.
    ~FDefaultSite()
    {
        if (SavedDir.rfind("/tmp/zorv_site_bench_", 0) == 0)
        {
            std::error_code Ignored;
            std::filesystem::remove_all(SavedDir, Ignored);
        }
    }
    FString SavedDir;
    /// Ticks the played benches have given the world (the bench's own runs add up).
    int32 PlayedTicks = 0;
};

// A bench's quality level with the software rasteriser's edge smoothing, put back to the tests'
// usual (EPIC, no smoothing) when the bench ends.
class FBenchQuality
{
public:
    explicit FBenchQuality(int32 Level)
    {
        IConsoleManager::Get().ProcessConsoleCommand("r.AntiAliasingMethod 4", nullptr, ECVF_SetByCode);
        IConsoleManager::Get().ProcessConsoleCommand(Str::Printf("r.Quality %d", Level), nullptr, ECVF_SetByCode);
    }
    ~FBenchQuality()
    {
        IConsoleManager::Get().ProcessConsoleCommand("r.Quality 3", nullptr, ECVF_SetByCode);
        IConsoleManager::Get().ProcessConsoleCommand("r.AntiAliasingMethod 0", nullptr, ECVF_SetByCode);
    }
    FBenchQuality(const FBenchQuality&) = delete;
    FBenchQuality& operator=(const FBenchQuality&) = delete;
};

FDefaultSite& DefaultSite()
{
    static FDefaultSite Site;
    return Site;
}

// The main menu as the game opens it (L_Menu with its attract scene behind the menu HUD).
FDefaultSite& MainMenu()
{
    static FDefaultSite Menu("L_Menu");
    return Menu;
}

// ZORV_BENCH_PICTURES names a folder for the last frame drawn (Name.png), to look at what was
// timed.
void SavePictureOnRequest(IRenderer& Renderer, const FString& Name)
{
    if (const char* Folder = std::getenv("ZORV_BENCH_PICTURES"))
    {
        if (TOptional<FImage> Frame = Renderer.ReadLastFrame())
        {
            FImageUtils::SavePngFile(*Frame, Str::Printf("%s/%s.png", Folder, Name.c_str()));
        }
    }
}

// Draws the site's frame once to warm up, then once per iteration, and counts the process's
// CPU time per frame: the rasteriser's threads' share too, since on a busy machine the wall
// clock mostly measures the wait for a core.
void DrawFrames(benchmark::State& State, FDefaultSite& Site)
{
    UWorld* World = Site.Engine->GetCurrentWorld();
    Site.Viewport->Draw(World);
    const double CpuBefore = FPlatformTime::ProcessSeconds();
    for (auto _ : State)
    {
        Site.Viewport->Draw(World);
    }
    State.counters["process_cpu_ms"] = 1000.0 * (FPlatformTime::ProcessSeconds() - CpuBefore) / double(std::max<int64>(State.iterations(), 1));
}

void BM_OffscreenDefaultSiteFrame(benchmark::State& State)
{
    FDefaultSite& Site = DefaultSite();
    if (!Site.Error.empty())
    {
        State.SkipWithError(Site.Error.c_str());
        return;
    }
    IRenderer& Renderer = Site.Viewport->GetRenderer();
    Renderer.SetResolution(int32(State.range(0)), int32(State.range(1)), EWindowMode::Windowed);
    Site.Viewport->bDrawHUD = State.range(2) != 0;
    DrawFrames(State, Site);
    const FRenderFrameStats& Stats = Renderer.GetLastFrameStats();
    State.counters["triangles"] = Stats.TrianglesDrawn;
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["primitives"] = Stats.PrimitivesDrawn;
    State.counters["culled"] = Stats.PrimitivesCulled;
    State.counters["cells_occluded"] = Stats.PrimitivesOccluded;
    State.counters["shadow_maps"] = Stats.ShadowMapsDrawn;
    State.counters["shadow_casters"] = Stats.ShadowCasters;
    State.counters["shadow_triangles"] = Stats.ShadowTriangles;
    State.counters["canvas_triangles"] = Stats.CanvasTriangles;
}
BENCHMARK(BM_OffscreenDefaultSiteFrame)
    ->Args({1280, 720, 1})
    ->Args({640, 360, 1})
    ->Args({1280, 720, 0})
    ->Args({640, 360, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The site frame at each overall quality level the video settings offer, 0 (LOW, where a
// machine without a GPU starts) to 3 (EPIC), at the size given, with the HUD (last argument 1)
// or the world alone (0), at the player's default resolution scale through the upscaler, as
// the game draws it.
void BM_OffscreenDefaultSiteFrameAtQuality(benchmark::State& State)
{
    FDefaultSite& Site = DefaultSite();
    if (!Site.Error.empty())
    {
        State.SkipWithError(Site.Error.c_str());
        return;
    }
    IRenderer& Renderer = Site.Viewport->GetRenderer();
    Renderer.SetResolution(int32(State.range(1)), int32(State.range(2)), EWindowMode::Windowed);
    Site.Viewport->bDrawHUD = State.range(3) != 0;
    const FBenchQuality Quality(int32(State.range(0)));
    DrawFrames(State, Site);
    SavePictureOnRequest(Renderer, Str::Printf("site_still_q%d_%dx%d_hud%d", int32(State.range(0)), int32(State.range(1)), int32(State.range(2)),
                                               int32(State.range(3))));
    const FRenderFrameStats& Stats = Renderer.GetLastFrameStats();
    State.counters["triangles"] = Stats.TrianglesDrawn;
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["local_lights"] = Stats.LocalLightsUsed;
}
BENCHMARK(BM_OffscreenDefaultSiteFrameAtQuality)
    ->Args({0, 1280, 720, 1})
    ->Args({0, 1280, 720, 0})
    ->Args({0, 320, 180, 0})
    ->Args({1, 1280, 720, 1})
    ->Args({3, 1280, 720, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Plays Site at the quality level given, 1280 x 720 with the HUD: the world ticks a twentieth
// of a second before each frame, as in play. Counts the process's processor time a frame (the
// tick's too), the drawing alone (draw_ms) and the shadow maps drawn a frame; gives back the
// frames' average triangles and shadow triangles. EachFrame, when given, is called after each
// frame with the ticks Site has played in this bench so far.
struct FPlayedAverages
{
    double Triangles = 0, ShadowTriangles = 0;
};
FPlayedAverages PlayFrames(benchmark::State& State, FDefaultSite& Site, int32 Level, const std::function<void(int32)>& EachFrame = {})
{
    IRenderer& Renderer = Site.Viewport->GetRenderer();
    Renderer.SetResolution(1280, 720, EWindowMode::Windowed);
    Site.Viewport->bDrawHUD = true;
    const FBenchQuality Quality(Level);
    UWorld* World = Site.Engine->GetCurrentWorld();
    Site.Engine->Tick(0.05f);
    Site.Viewport->Draw(World);
    ++Site.PlayedTicks;
    const double CpuBefore = FPlatformTime::ProcessSeconds();
    const double DrawBefore = Renderer.GetDrawSeconds();
    double ShadowMaps = 0;
    FPlayedAverages Averages;
    for (auto _ : State)
    {
        Site.Engine->Tick(0.05f);
        Site.Viewport->Draw(World);
        ++Site.PlayedTicks;
        const FRenderFrameStats& Stats = Renderer.GetLastFrameStats();
        ShadowMaps += Stats.ShadowMapsDrawn;
        Averages.Triangles += Stats.TrianglesDrawn;
        Averages.ShadowTriangles += Stats.ShadowTriangles;
        if (EachFrame)
        {
            EachFrame(Site.PlayedTicks);
        }
    }
    const double Frames = double(std::max<int64>(State.iterations(), 1));
    State.counters["process_cpu_ms"] = 1000.0 * (FPlatformTime::ProcessSeconds() - CpuBefore) / Frames;
    State.counters["draw_ms"] = 1000.0 * (Renderer.GetDrawSeconds() - DrawBefore) / Frames;
    State.counters["shadow_maps"] = ShadowMaps / Frames;
    Averages.Triangles /= Frames;
    Averages.ShadowTriangles /= Frames;
    return Averages;
}

// The site's frame as the game plays it at the quality level given, 1280 x 720 with the HUD:
// the world ticks a twentieth of a second before each frame, so the clock, the sun and whatever
// moves change what the frame draws and the shadow cascades are drawn again, as in play. The
// process's processor time a frame holds the tick too; draw_ms is the drawing alone.
void BM_OffscreenDefaultSitePlayedFrameAtQuality(benchmark::State& State)
{
    FDefaultSite& Site = DefaultSite();
    if (!Site.Error.empty())
    {
        State.SkipWithError(Site.Error.c_str());
        return;
    }
    PlayFrames(State, Site, int32(State.range(0)));
    const FRenderFrameStats& Stats = Site.Viewport->GetRenderer().GetLastFrameStats();
    State.counters["triangles"] = Stats.TrianglesDrawn;
    State.counters["shadow_triangles"] = Stats.ShadowTriangles;
}
BENCHMARK(BM_OffscreenDefaultSitePlayedFrameAtQuality)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main menu's whole frame (the scene behind it and the menu HUD) at the quality level and
// size given.
void BM_OffscreenMenuFrameAtQuality(benchmark::State& State)
{
    FDefaultSite& Menu = MainMenu();
    if (!Menu.Error.empty())
    {
        State.SkipWithError(Menu.Error.c_str());
        return;
    }
    Menu.Viewport->GetRenderer().SetResolution(int32(State.range(1)), int32(State.range(2)), EWindowMode::Windowed);
    Menu.Viewport->bDrawHUD = true;
    const FBenchQuality Quality(int32(State.range(0)));
    DrawFrames(State, Menu);
    IRenderer& Renderer = Menu.Viewport->GetRenderer();
    SavePictureOnRequest(Renderer, Str::Printf("menu_still_q%d", int32(State.range(0))));
    const FRenderFrameStats& Stats = Renderer.GetLastFrameStats();
    State.counters["triangles"] = Stats.TrianglesDrawn;
    State.counters["draw_calls"] = Stats.DrawCalls;
    State.counters["shadow_maps"] = Stats.ShadowMapsDrawn;
    State.counters["shadow_triangles"] = Stats.ShadowTriangles;
    State.counters["canvas_triangles"] = Stats.CanvasTriangles;
}
BENCHMARK(BM_OffscreenMenuFrameAtQuality)->Args({0, 1280, 720})->Args({3, 1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

// The main menu as it plays at the quality level given, 1280 x 720 with the menu HUD: the menu
// world ticks a twentieth of a second before each frame, so the attract camera moves along its
// shots and cuts between them, the machines work and the sun's shadow is drawn again as the
// covered ground changes. draw_ms is the drawing alone; shadow_maps, shadow_triangles and
// triangles are the frames' average over the run's 400 frames. With ZORV_BENCH_PICTURES set, a
// picture every two seconds of the menu, named by its tick: the shots go by.
void BM_OffscreenMenuPlayedFrameAtQuality(benchmark::State& State)
{
    FDefaultSite& Menu = MainMenu();
    if (!Menu.Error.empty())
    {
        State.SkipWithError(Menu.Error.c_str());
        return;
    }
    const int32 Level = int32(State.range(0));
    IRenderer& Renderer = Menu.Viewport->GetRenderer();
    const FPlayedAverages Averages = PlayFrames(State, Menu, Level, [&Renderer, Level](int32 Ticks) {
        if (Ticks % 40 == 0)
        {
            SavePictureOnRequest(Renderer, Str::Printf("menu_played_q%d_%04d", Level, Ticks));
        }
    });
    State.counters["shadow_triangles"] = Averages.ShadowTriangles;
    State.counters["triangles"] = Averages.Triangles;
}
// A fixed count of frames: a faster build run for a fixed time would average over more of the
// menu's shots than a slower one, and the shots differ in what they cost.
BENCHMARK(BM_OffscreenMenuPlayedFrameAtQuality)->Arg(0)->Arg(3)->Iterations(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the frame's time goes at the quality level given, 1280 x 720 with the HUD: the site as
// played (first argument 0: ticked a twentieth of a second before each frame) or the main menu
// (1). Each pass is timed on the device (which makes the passes wait for each other, so the
// frame itself runs a little slower than in the other benches); the counters are medians of the
// frames' milliseconds.
void BM_OffscreenFramePassesAtQuality(benchmark::State& State)
{
    const bool bMenu = State.range(0) != 0;
    FDefaultSite& Site = bMenu ? MainMenu() : DefaultSite();
    if (!Site.Error.empty())
    {
        State.SkipWithError(Site.Error.c_str());
        return;
    }
    IRenderer& Renderer = Site.Viewport->GetRenderer();
    Renderer.SetResolution(1280, 720, EWindowMode::Windowed);
    Site.Viewport->bDrawHUD = true;
    const FBenchQuality Quality(int32(State.range(1)));
    UWorld* World = Site.Engine->GetCurrentWorld();
    Renderer.SetPassTiming(true);
    Site.Engine->Tick(0.05f);
    Site.Viewport->Draw(World);
    TArray<FRenderFrameStats> Frames;
    for (auto _ : State)
    {
        Site.Engine->Tick(0.05f);
        Site.Viewport->Draw(World);
        Frames.push_back(Renderer.GetLastFrameStats());
    }
    Renderer.SetPassTiming(false);
    SavePictureOnRequest(Renderer, Str::Printf("%s_q%d", bMenu ? "menu" : "site", int32(State.range(1))));
    auto Median = [&Frames](float FRenderFrameStats::*Field) {
        TArray<float> Values;
        for (const FRenderFrameStats& Frame : Frames)
        {
            Values.push_back(Frame.*Field);
        }
        std::sort(Values.begin(), Values.end());
        return Values.empty() ? 0.0 : double(Values[Values.size() / 2]);
    };
    State.counters["gather_cpu_ms"] = Median(&FRenderFrameStats::GatherCpuMs);
    State.counters["shadow_ms"] = Median(&FRenderFrameStats::ShadowGpuMs);
    State.counters["opaque_ms"] = Median(&FRenderFrameStats::OpaqueGpuMs);
    State.counters["sky_translucent_ms"] = Median(&FRenderFrameStats::SkyTranslucentGpuMs);
    State.counters["post_ms"] = Median(&FRenderFrameStats::PostGpuMs);
    State.counters["canvas_ms"] = Median(&FRenderFrameStats::CanvasGpuMs);
    State.counters["present_ms"] = Median(&FRenderFrameStats::PresentMs);
    // The process's processor time over each pass: where a frame's core-seconds go.
    State.counters["shadow_process_ms"] = Median(&FRenderFrameStats::ShadowProcessMs);
    State.counters["opaque_process_ms"] = Median(&FRenderFrameStats::OpaqueProcessMs);
    State.counters["sky_translucent_process_ms"] = Median(&FRenderFrameStats::SkyTranslucentProcessMs);
    State.counters["post_process_ms"] = Median(&FRenderFrameStats::PostProcessMs);
    State.counters["canvas_process_ms"] = Median(&FRenderFrameStats::CanvasProcessMs);
    const FRenderFrameStats& Last = Renderer.GetLastFrameStats();
    State.counters["triangles"] = Last.TrianglesDrawn;
    State.counters["shadow_triangles"] = Last.ShadowTriangles;
    State.counters["shadow_maps"] = Last.ShadowMapsDrawn;
    State.counters["canvas_triangles"] = Last.CanvasTriangles;
    // How often the shadow maps were drawn over their kept still layer rather than whole, and
    // the median of the frames' shadow triangles (the last frame's alone may be a whole map).
    double Reused = 0;
    for (const FRenderFrameStats& Frame : Frames)
    {
        Reused += Frame.ShadowLayersReused;
    }
    State.counters["shadow_layers_reused"] = Frames.empty() ? 0.0 : Reused / double(Frames.size());
    TArray<int32> ShadowTriangles;
    for (const FRenderFrameStats& Frame : Frames)
    {
        ShadowTriangles.push_back(Frame.ShadowTriangles);
    }
    std::sort(ShadowTriangles.begin(), ShadowTriangles.end());
    State.counters["shadow_triangles_median"] = ShadowTriangles.empty() ? 0.0 : double(ShadowTriangles[ShadowTriangles.size() / 2]);
}
BENCHMARK(BM_OffscreenFramePassesAtQuality)->Args({0, 0})->Args({1, 0})->Args({0, 3})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OffscreenDefaultSiteFrameAtRenderScale(benchmark::State& State)
{
    FDefaultSite& Site = DefaultSite();
    if (!Site.Error.empty())
    {
        State.SkipWithError(Site.Error.c_str());
        return;
    }
    IRenderer& Renderer = Site.Viewport->GetRenderer();
    Renderer.SetResolution(int32(State.range(0)), int32(State.range(1)), EWindowMode::Windowed);
    Site.Viewport->bDrawHUD = false;
    IConsoleManager& Console = IConsoleManager::Get();
    Console.ProcessConsoleCommand("r.AntiAliasingMethod 4", nullptr, ECVF_SetByCode);
    Console.ProcessConsoleCommand(Str::Printf("r.ScreenPercentage %d", int32(State.range(2))), nullptr, ECVF_SetByCode);
    DrawFrames(State, Site);
    Console.ProcessConsoleCommand("r.ScreenPercentage 100", nullptr, ECVF_SetByCode);
}
BENCHMARK(BM_OffscreenDefaultSiteFrameAtRenderScale)
    ->Args({3440, 1440, 100})
    ->Args({3440, 1440, 90})
    ->Args({3440, 1440, 50})
    ->Unit(benchmark::kMillisecond);
} // namespace
