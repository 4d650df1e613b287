#pragma once
// FZorvSurveyPanels: the depth survey on the daily site report. Section 2 of the report shows
// a small plaster-cast model of the dug hole with its legend and depth figures; clicking it (or
// M, or the gamepad's top face button) opens the full-size sheet over the report. The HUD owns
// one and keeps both survey textures alive through it; each is rendered once per report, on
// the worker pool, and swapped in on the game thread the first frame after it is done.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Image/Image.h"
#include "Zorvane/HUD/ZorvDepthMapInfo.h"

class FRenderTexture;
struct FKey;
struct FZorvShiftReport;
struct FZorvUIContext;

/// The report a panel draws: the game state's last shift report and the time it arrived.
class UObject;

struct FZorvSurveyReportView
{
    const FZorvShiftReport* Report = nullptr;
    double ReportTime = -1;
    bool bReportOpen = false;
    /// The world whose site zero and terrain the drawing is measured against (none: world zero).
    const UObject* WorldContext = nullptr;
};

class FZorvSurveyPanels
{
public:
    static constexpr int32 CardWidth = 680, CardHeight = 392, FullWidth = 1600, FullHeight = 922;

    TSharedPtr<FRenderTexture> ReportSurveyTexture;
    TSharedPtr<FZorvDepthMapInfo> ReportSurveyInfo;
    double ReportSurveyTime = -1;
    TSharedPtr<FRenderTexture> SurveyFullTexture;
    TSharedPtr<FZorvDepthMapInfo> SurveyFullInfo;
    double SurveyFullTextureTime = -1;
    bool bSurveyFullOpen = false;
    double SurveyFullReportTime = -1;
    double SurveyFullOpenTime = -1;

    /// The 680 x 392 card model, once per report: starts its render on the worker pool, and
    /// once it is done makes it the texture. True when the texture is the current report's.
    bool RefreshReportTexture(const FZorvSurveyReportView& View);
    /// The same for the 1600 x 922 model.
    bool RefreshSurveyTexture(const FZorvSurveyReportView& View);
    /// Blocks until the renders under way are done and swaps them in (pictures on request, tests).
    void FinishPendingRenders();

    /// A survey picture being rendered off the game thread.
    struct FPendingRender
    {
        struct FResult
        {
            FImage Image;
            TSharedPtr<FZorvDepthMapInfo> Info;
        };
        TFuture<FResult> Future;
        double ReportTime = -1;
    };

    /// Section 2 of the report at (X, Y, W, H); Interactive is false while the sheet is open.
    void DrawSurveySection(FZorvUIContext& Ui, const FZorvSurveyReportView& View, float X, float Y, float W, float H, double Age,
                           float Fade, bool bInteractive);
    /// The full-size sheet over the whole report; WorldTime is the animation clock.
    void DrawSurveyFull(FZorvUIContext& Ui, const FZorvSurveyReportView& View, double WorldTime);

    /// "Shift_Survey" opens the sheet while a report is open, "SurveyFull_Close" closes it.
    bool HandleSurveyClick(const FString& Id, const FZorvSurveyReportView& View, double WorldTime);
    /// Keys while a report is open: the closing keys close an open sheet, M or the top face
    /// button open it. True when the key was used.
    bool HandleSurveyKey(const FKey& Key, const FZorvSurveyReportView& View, double WorldTime);
    /// A newer report closes a sheet opened over an older one.
    void NoteReportTime(double ReportTime);

    // --- Shared pieces ---

    /// "0 M" below 0.01, "%.0f M" for whole metres (within 0.01), else "%.1f M".
    static FString DepthLabelText(float DepthM);
    /// The depth scale's tick labels: "0 M" below 0.01, "%.0f M" from 10 up, else "%.1f M".
    static FString ScaleTickText(float DepthM);
    /// The card's heights note ("HEIGHTS x1.2", "HEIGHTS 1:20"); empty within 0.15 of 1.
    static FString CardHeightsText(float HeightScale);
    /// The sheet's note: heights stretched or squeezed, and the area left out.
    static FString SheetNoteText(const FZorvDepthMapInfo& Info);
    static void DrawDepthLabels(FZorvUIContext& Ui, const FZorvDepthMapInfo& Info, float ImageX, float ImageY, float Scale, float TextSize,
                                float Alpha);
    static void DrawDugTodaySwatch(FZorvUIContext& Ui, float X, float Y, float W, float H, float Alpha);

private:
    FPendingRender PendingCard, PendingFull;
};
