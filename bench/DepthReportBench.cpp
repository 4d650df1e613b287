// The end-of-shift report's costs: the depth map of a 20,000-cell survey rendered at the full
// survey size (1600 x 922) and the card size (680 x 392), and one frame of the daily site
// report drawn through the UI context (its survey textures already rendered).

#include "Engine/Render/Canvas.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "Zorvane/HUD/ZorvDailyReport.h"
#include "Zorvane/HUD/ZorvDepthMap.h"
#include "Zorvane/UI/ZorvUIContext.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/// A 160 x 125 survey of a rolling pit, the far end dug deeper today.
TArray<FZorvSurveyCell> BigSurvey()
{
    TArray<FZorvSurveyCell> Cells;
    for (int32 X = 0; X < 160; ++X)
        for (int32 Y = 0; Y < 125; ++Y)
        {
            FZorvSurveyCell C;
            C.CellX = X, C.CellY = Y;
            C.SurfaceCm = 40.f * std::sin(X * 0.05f);
            C.DrawnTopCm = C.SurfaceCm;
            C.StartBottomCm = -200.f - 150.f * std::sin(X * 0.07f) * std::cos(Y * 0.09f);
            C.BottomCm = X > 120 ? C.StartBottomCm - 180.f : C.StartBottomCm;
            Cells.push_back(C);
        }
    return Cells;
}

void BM_DepthMapRender(benchmark::State& State)
{
    const TArray<FZorvSurveyCell> Cells = BigSurvey();
    const int32 W = int32(State.range(0)), H = int32(State.range(1));
    for (auto _ : State)
    {
        FZorvDepthMapInfo Info;
        benchmark::DoNotOptimize(ZorvDepthMap::Render(Cells, 50.f, 0.f, W, H, Info));
    }
    State.counters["cells"] = double(Cells.size());
}
// Wall time, and the CPU time of every thread the render keeps busy.
BENCHMARK(BM_DepthMapRender)->Args({1600, 922})->Args({680, 392})->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DailyReportFrame(benchmark::State& State)
{
    FZorvShiftReport Report;
    Report.Day = 3;
    Report.TargetLitres = 24000;
    Report.NewUnlocks = {"Trench Shovel", "Work Light"};
    TArray<FZorvShiftSummaryLine> Lines(4);
    for (int32 I = 0; I < 4; ++I)
    {
        Lines[I].Name = "Worker " + std::to_string(I);
        Lines[I].EmployeeNumber = I + 1;
        for (int32 Hour = 0; Hour < 13; ++Hour)
            Lines[I].Curve.push_back(Hour * (20 + 7 * I));
    }
    FZorvDailyReport Panel;
    FZorvDailyReportView View;
    View.Report = &Report;
    View.Lines = &Lines;
    View.ReportTime = 0;
    View.WorldTime = 5;
    View.bHost = true;
    UCanvas Canvas(1920, 1080);
    FZorvUIContext Ui;
    for (auto _ : State)
    {
        Canvas.Reset(1920, 1080);
        Ui.BeginFrame(nullptr, &Canvas);
        Panel.Draw(Ui, View);
        Ui.EndFrame();
    }
}
BENCHMARK(BM_DailyReportFrame)->Unit(benchmark::kMicrosecond);
} // namespace
