/*
 * Draws the depth survey as a card in the shift report and as a full-screen sheet, and handles the
 * input that opens and closes the sheet. Each of the two picture sizes has its own texture, info,
 * report time and pending render, all kept current by RefreshSurvey. The draw methods ask for a
 * refresh on every call and leave the picture out until it matches the report, while texts and
 * figures appear at once. HandleSurveyKey opens through HandleSurveyClick, and NoteReportTime
 * closes the sheet when the report changes.
 */
#include "Zorvane/HUD/ZorvSurveyPanels.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Render/RenderTexture.h"
#include "Zorvane/Core/ZorvShiftReport.h"
#include "Zorvane/HUD/ZorvDepthMap.h"
#include "Zorvane/HUD/ZorvDepthStats.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"

#include <algorithm>
#include <cmath>

namespace
{
const FLinearColor& SheetWhite()
{
    static const FLinearColor C = ZorvPalette::FromSrgb(0xFBF8F1);
    return C;
}

FLinearColor Ink(float Alpha)
{
    return ZorvPalette::WithAlpha(ZorvPalette::Ink, Alpha);
}

FLinearColor Ramp(float T, float Alpha)
{
    return ZorvPalette::WithAlpha(FLinearColor(ZorvHUD::DepthShade(T)), Alpha);
}

float Clamp01(double V)
{
    return float(std::clamp(V, 0.0, 1.0));
}

/// Brings one survey texture up to the report: the cells are read on the game thread (the
/// site's zero comes from the world), the picture is rendered on the worker pool, and the
/// finished picture becomes the texture here, the first call after it is done. The old
/// texture stays referenced until a new one replaces it. True when the texture is current.
bool RefreshSurvey(const FZorvSurveyReportView& View, int32 Width, int32 Height, TSharedPtr<FRenderTexture>& Texture,
                   TSharedPtr<FZorvDepthMapInfo>& Info, double& TextureTime, FZorvSurveyPanels::FPendingRender& Pending, bool bWait)
{
    // The report time is the cache key, compared exactly because it is a copy of the same value.
    // Once a texture matches, a call costs only this test.
    if (Texture && TextureTime == View.ReportTime)
        return true;
    // Starts a job when none is pending or the pending one belongs to another report. Replacing
    // the future drops the older job's result, so it can't become the texture.
    if (!Pending.Future.IsValid() || Pending.ReportTime != View.ReportTime)
    {
        TArray<FZorvSurveyCell> Cells;
        float CellSizeCm = 50.f, ZeroCm = 0.f;
        if (View.Report)
            FZorvDepthSurvey::BuildDrawModel(View.Report->Survey.Bytes, View.WorldContext, Cells, CellSizeCm, ZeroCm);
        Pending.ReportTime = View.ReportTime;
        // The job owns its cells by move and takes the rest by value. It touches neither the view,
        // the world nor the panel's members, so these may change while it runs.
        Pending.Future = Async(EAsyncExecution::ThreadPool, [Cells = std::move(Cells), CellSizeCm, ZeroCm, Width, Height] {
            FZorvSurveyPanels::FPendingRender::FResult Result;
            Result.Info = std::make_shared<FZorvDepthMapInfo>();
            Result.Image = ZorvDepthMap::RenderImage(Cells, CellSizeCm, ZeroCm, Width, Height, *Result.Info);
            return Result;
        });
    }
    // A drawing call returns here and tries again next time. With bWait set, control goes on to
    // Get even if the picture is not ready.
    if (!bWait && !Pending.Future.IsReady())
        return false;
    // Done refers to the result held by the pending future, so the info and image must be taken
    // out before Pending is reset below.
    FZorvSurveyPanels::FPendingRender::FResult& Done = Pending.Future.Get();
    TextureTime = Pending.ReportTime;
    Info = Done.Info;
    if (Done.Image.IsValid())
        Texture = std::make_shared<FRenderTexture>(std::move(Done.Image));
    Pending = FZorvSurveyPanels::FPendingRender();
    return Texture != nullptr;
}

/// One depth figure: caption, then the value in the number or the word style.
void DrawStat(FZorvUIContext& Ui, const FZorvDepthStats& Stats, int32 I, float X, float Y, float ColumnW, float CaptionSize,
              int32 CaptionSpacing, float NumberSize, float NumberDrop, float WordSize, float WordDrop, float Alpha)
{
    const FZorvDepthStats::FEntry& E = Stats.Entries[I];
    Ui.DrawText(E.Caption, X, Y, CaptionSize, Ink(0.6f * Alpha), EZorvUIFont::CondensedSemiBold, CaptionSpacing);
    // Only the third figure can turn green, and only when the stats say the hole got deeper.
    const FLinearColor Colour = (I == 2 && Stats.bDeeper) ? ZorvPalette::WithAlpha(ZorvPalette::DarkGreen, Alpha) : Ink(Alpha);
    const EZorvUIFont Font = E.bWord ? EZorvUIFont::CondensedExtraBold : EZorvUIFont::Coustard;
    const float Size = E.bWord ? WordSize : NumberSize;
    const int32 Spacing = E.bWord ? 40 : 0;
    // Words and numbers use different fonts and sizes, so each style has its own drop below the
    // caption. The value is fitted to the column width with the same size, font and spacing it is
    // drawn with.
    Ui.DrawText(Ui.FitText(E.Value, Size, Font, ColumnW, Spacing), X, Y + (E.bWord ? WordDrop : NumberDrop), Size, Colour, Font, Spacing);
}
} // namespace

bool FZorvSurveyPanels::RefreshReportTexture(const FZorvSurveyReportView& View)
{
    return RefreshSurvey(View, CardWidth, CardHeight, ReportSurveyTexture, ReportSurveyInfo, ReportSurveyTime, PendingCard, false);
}

bool FZorvSurveyPanels::RefreshSurveyTexture(const FZorvSurveyReportView& View)
{
    return RefreshSurvey(View, FullWidth, FullHeight, SurveyFullTexture, SurveyFullInfo, SurveyFullTextureTime, PendingFull, false);
}

void FZorvSurveyPanels::FinishPendingRenders()
{
    if (PendingCard.Future.IsValid())
    {
        // A view without a report is enough here: its time equals the pending one, so
        // RefreshSurvey starts no new job and never reads the report. It only waits for the
        // running one and stores the result.
        const FZorvSurveyReportView View{nullptr, PendingCard.ReportTime, false};
        RefreshSurvey(View, CardWidth, CardHeight, ReportSurveyTexture, ReportSurveyInfo, ReportSurveyTime, PendingCard, true);
    }
    if (PendingFull.Future.IsValid())
    {
        const FZorvSurveyReportView View{nullptr, PendingFull.ReportTime, false};
        RefreshSurvey(View, FullWidth, FullHeight, SurveyFullTexture, SurveyFullInfo, SurveyFullTextureTime, PendingFull, true);
    }
}

FString FZorvSurveyPanels::DepthLabelText(float DepthM)
{
    if (DepthM < 0.01f)
        return "0 M";
    // Depths within a centimetre above a whole metre drop the decimal: 3.004 gives "3 M" and 2.5
    // gives "2.5 M".
    if (DepthM - std::floor(DepthM) <= 0.01f)
        return Str::Printf("%.0f M", DepthM);
    return Str::Printf("%.1f M", DepthM);
}

FString FZorvSurveyPanels::ScaleTickText(float DepthM)
{
    if (DepthM < 0.01f)
        return "0 M";
    // Unlike the labels in the picture, ticks under 10 m keep their decimal even when whole. A 12
    // m scale gives 0 M, 3.0 M, 6.0 M, 9.0 M and 12 M.
    return DepthM >= 10.f ? Str::Printf("%.0f M", DepthM) : Str::Printf("%.1f M", DepthM);
}

FString FZorvSurveyPanels::CardHeightsText(float HeightScale)
{
    // A scale within 0.15 of true size counts as unscaled and yields an empty text, which the card
    // then leaves out.
    if (std::abs(HeightScale - 1.f) <= 0.15f)
        return {};
    if (HeightScale > 1.f)
        return Str::Printf("HEIGHTS x%.1f", HeightScale);
    // The floor keeps the division finite and limits the ratio to 1:1000. A scale of 0.25 gives
    // "HEIGHTS 1:4.0" and 0.05 gives "HEIGHTS 1:20".
    const float R = 1.f / std::max(HeightScale, 0.001f);
    return R < 10.f ? Str::Printf("HEIGHTS 1:%.1f", R) : Str::Printf("HEIGHTS 1:%.0f", R);
}

FString FZorvSurveyPanels::SheetNoteText(const FZorvDepthMapInfo& Info)
{
    // The two sentences are independent, so the note can hold either, both or none. The first ends
    // in a space so the second can follow directly.
    FString Note;
    if (std::abs(Info.HeightScale - 1.f) > 0.15f)
        Note = Info.HeightScale > 1.f ? Str::Printf("Heights stretched x%.1f to fit. ", Info.HeightScale)
                                      : Str::Printf("Heights squeezed 1:%.1f to fit. ", 1.f / std::max(Info.HeightScale, 0.001f));
    if (Info.HiddenCells > 0)
        Note += Str::Printf("Not shown: %.0f m\xC2\xB2 dug elsewhere on the site.", std::max(Info.HiddenAreaM2, 1.f));
    return Note;
}

void FZorvSurveyPanels::DrawDepthLabels(FZorvUIContext& Ui, const FZorvDepthMapInfo& Info, float ImageX, float ImageY, float Scale,
                                        float TextSize, float Alpha)
{
    for (const FZorvDepthLabel& L : Info.Labels)
    {
        // Label positions are in pixels of the rendered picture, and Scale converts them to the
        // drawn size. The text is raised by 0.6 of its size because Y is not its middle. The
        // ground label "0 M" is inked more strongly than the depths.
        const FString Text = DepthLabelText(L.DepthM);
        const float A = (Text == "0 M" ? 0.9f : 0.7f) * Alpha;
        Ui.DrawText(Text, ImageX + float(L.X) * Scale, ImageY + float(L.Y) * Scale - 0.6f * TextSize, TextSize, Ink(A),
                    EZorvUIFont::CondensedExtraBold, 40, 2);
    }
}

void FZorvSurveyPanels::DrawDugTodaySwatch(FZorvUIContext& Ui, float X, float Y, float W, float H, float Alpha)
{
    Ui.FillRect(X, Y, W, H, Ramp(0.5f, Alpha));
    const FLinearColor Amber(0.913f, 0.578f, 0.027f, Alpha);
    // Each stripe leans right by 0.8 of the height, and its end is clamped to the right edge. In a
    // 24 by 12 swatch the stripe starting at 16 would end at 25.6 and is cut to 24.
    for (float SX = X + 2; SX < X + W; SX += 7)
        Ui.DrawLine(SX, Y + H - 1, std::min(SX + 0.8f * H, X + W), Y + 1, 2.5f, Amber);
    Ui.StrokeRoundedRect(X, Y, W, H, 0, 1, Ink(0.45f * Alpha));
}

void FZorvSurveyPanels::DrawSurveySection(FZorvUIContext& Ui, const FZorvSurveyReportView& View, float X, float Y, float W, float H,
                                          double Age, float Fade, bool bInteractive)
{
    const float CaptionP = Clamp01((Age - 0.25) / 0.22);
    // Eases out: halfway through the 0.22 s the caption is already at 0.75. The card below uses
    // the same curve but starts at 0.7 s instead of 0.25 s.
    const float CaptionA = (1.f - (1.f - CaptionP) * (1.f - CaptionP)) * Fade;
    if (CaptionA > 0)
        Ui.DrawText("2. DEPTH SURVEY", X, Y, 16, Ink(0.62f * CaptionA), EZorvUIFont::CondensedSemiBold, 220);

    const float P = Clamp01((Age - 0.7) / 0.22);
    const float T = (1.f - (1.f - P) * (1.f - P)) * Fade;
    // Returning here also means the card adds no hit box before it is visible, and no rotation has
    // been set that would need clearing.
    if (T <= 0)
        return;
    const float CardW = W, CardH = H - 30;
    const float CardX = X;
    // The card rises into place from 40 units below, with 10 left at half time.
    float Top = Y + 30 - (1.f - P) * (1.f - P) * 40;
    // Tested at the resting position, before the lift. If the lifted card were tested, a pointer
    // on its bottom edge would make it flicker between the two states.
    const bool bHover = bInteractive && Ui.IsMouseOver(CardX, Top, CardW, CardH);
    if (bHover)
        Top -= 3;
    // The rotation applies to the drawing that follows until ClearRotation at the end, so a return
    // added in between would have to clear it as well.
    Ui.SetRotation(0.6f, CardX + CardW / 2, Top + CardH / 2);
    Ui.FillRoundedRectShadowed(CardX, Top, CardW, CardH, SheetWhite(), T, 2, bHover ? 9 : 6);
    if (bHover)
        Ui.StrokeRoundedRect(CardX, Top, CardW, CardH, 2, 2, ZorvPalette::WithAlpha(ZorvPalette::StampRed, 0.7f * T));
    const float Right = CardX + CardW;
    Ui.DrawText("SURVEY MODEL: THE HOLE, CAST IN PLASTER", X + 14, Top + 10, 14, Ink(0.62f * T), EZorvUIFont::CondensedSemiBold, 110);
    if (bInteractive)
    {
        const FString Keys = "[M] [Y] FULL SIZE";
        // The first call only measures the key text, and the second draws it so that it ends 12
        // units before the card's right edge.
        const float KeysW = Ui.DrawKeyText(Keys, 0, 0, 13, T, true, true, ZorvPalette::Ink);
        Ui.DrawKeyText(Keys, Right - 12 - KeysW, Top + 7, 13, T, false, true, ZorvPalette::Ink);
        // HandleSurveyClick matches this id, so the two strings must stay the same.
        Ui.AddHitBox(CardX, Top, CardW, CardH, "Shift_Survey");
    }
    Ui.DrawLine(X + 14, Top + 30, Right - 14, Top + 30, 1, Ink(0.3f * T));

    // The model.
    const float ImageW = std::min((H - 112) * float(CardWidth) / CardHeight, W - 20);
    const float ImageH = ImageW * CardHeight / CardWidth;
    const float ImageX = CardX + (CardW - ImageW) / 2, ImageY = Top + 34;
    // Above 560 units the card borrows the full-size picture, so the sheet and the card then share
    // one texture and one render.
    const bool bFull = ImageW > 560;
    // Until this report's picture is rendered the card shows no model (not the last one's).
    const bool bCurrent = bFull ? RefreshSurveyTexture(View) : RefreshReportTexture(View);
    const TSharedPtr<FRenderTexture>& Texture = bFull ? SurveyFullTexture : ReportSurveyTexture;
    // Info stays null until the picture is current, so labels and notes of an earlier report are
    // not shown with this one.
    const FZorvDepthMapInfo* Info = bCurrent ? (bFull ? SurveyFullInfo.get() : ReportSurveyInfo.get()) : nullptr;
    if (Texture && bCurrent)
        Ui.DrawTexture(Texture, ImageX, ImageY, ImageW, ImageH, FVector2D(0, 0), FVector2D(1, 1), std::min(T, 0.98f));
    if (Info)
    {
        // The divisor must be the width of the picture the info was made with, or the labels would
        // drift off the model.
        DrawDepthLabels(Ui, *Info, ImageX, ImageY, ImageW / (bFull ? FullWidth : CardWidth), 14, T);
        if (Info->bEmpty)
            Ui.DrawText("Nothing dug below the grass yet.", ImageX + ImageW / 2, ImageY + ImageH * 0.8f, 17, Ink(0.75f * T),
                        EZorvUIFont::Barlow, 0, 1);
        if (Info->HiddenCells > 0)
            Ui.DrawText(Str::Printf("+ %.0f M\xC2\xB2 DUG ELSEWHERE", std::max(Info->HiddenAreaM2, 1.f)), ImageX + ImageW - 4, ImageY + 2, 13,
                        Ink(0.55f * T), EZorvUIFont::CondensedSemiBold, 80, 2);
    }

    // Legend.
    const float LegendY = ImageY + ImageH + 6;
    // Five patches sample the depth shading at 0, 0.25, 0.5, 0.75 and 1.
    for (int32 I = 0; I < 5; ++I)
        Ui.FillRect(X + 14 + 12 * I, LegendY, 12, 12, Ramp(0.25f * I, T));
    Ui.StrokeRoundedRect(X + 14, LegendY, 60, 12, 0, 1, Ink(0.45f * T));
    // Without info, or with a hole shallower than 1 m, the legend reads 0 to 1 m.
    const float Depth = Info ? std::max(Info->ScaleDepthM, 1.f) : 1.f;
    const float RangeW = Ui.DrawText(Str::Printf("0 TO %.0f M BELOW 0 M", Depth), X + 14 + 68, LegendY - 1, 14, Ink(0.75f * T),
                                     EZorvUIFont::CondensedSemiBold, 80);
    // Placed from the measured width of the range text, since its number of digits varies.
    const float SwatchX = X + 14 + 68 + RangeW + 16;
    DrawDugTodaySwatch(Ui, SwatchX, LegendY, 24, 12, T);
    Ui.DrawText("DUG TODAY", SwatchX + 30, LegendY - 1, 14, Ink(0.75f * T), EZorvUIFont::CondensedSemiBold, 80);
    if (Info)
    {
        const FString Heights = CardHeightsText(Info->HeightScale);
        if (!Heights.empty())
            Ui.DrawText(Heights, Right - 14, LegendY - 1, 14, Ink(0.6f * T), EZorvUIFont::CondensedSemiBold, 60, 2);
    }

    // Depth figures.
    if (View.Report)
    {
        const float StatsY = LegendY + 24;
        Ui.DrawLine(X + 14, StatsY, Right - 14, StatsY, 1, Ink(0.3f * T));
        // The figures come from the report itself, not from the picture, so they show while the
        // render is still running.
        const FZorvDepthStats Stats = ZorvHUD::MakeDepthStats(*View.Report);
        const float ColumnW = (CardW - 28) / 4;
        for (int32 I = 0; I < 4; ++I)
            DrawStat(Ui, Stats, I, X + 14 + ColumnW * I, StatsY + 8, ColumnW - 8, 12, 120, 25, 14, 18, 18, T);
    }
    FZorvUIContext::ClearRotation();
}

void FZorvSurveyPanels::DrawSurveyFull(FZorvUIContext& Ui, const FZorvSurveyReportView& View, double WorldTime)
{
    const bool bCurrent = RefreshSurveyTexture(View);
    const double Age = WorldTime - SurveyFullOpenTime;
    // The shade and sheet fade in over a sixth of a second, and the slide below takes a fifth.
    const float C = Clamp01(6 * Age);
    const float ScreenW = Ui.ContentWidth();
    // The shade and its click-anywhere box cover the whole screen, whatever the content area.
    const float ScreenLeft = -Ui.ContentOffsetX / Ui.UIScale, ScreenH = std::max(Ui.ScreenHeight(), 1080.f);
    Ui.FillRect(ScreenLeft, 0, Ui.ScreenWidth(), ScreenH, FLinearColor(0, 0, 0, 0.5f * C));
    Ui.AddHitBox(ScreenLeft, 0, Ui.ScreenWidth(), ScreenH, "SurveyFull_Close");

    const float SheetW = std::min(ScreenW - 100, 1720.f), SheetH = 940;
    const float Slide = 1.f - Clamp01(5 * Age);
    // Centres a 1080 high layout on taller screens: at 1200 the offset is 60. Within that layout
    // the 940 high sheet has 70 above and below.
    const float AreaTop = (ScreenH - 1080.f) / 2;
    const float Left = (ScreenW - SheetW) / 2, Top = AreaTop + 70 + Slide * Slide * 40, Right = Left + SheetW;
    Ui.SetRotation(-0.4f, Left + SheetW / 2, Top + SheetH / 2);
    Ui.FillRoundedRectShadowed(Left, Top, SheetW, SheetH, SheetWhite(), C, 3, 10);

    const int32 Day = View.Report ? View.Report->Day : 0;
    Ui.DrawText(Str::Printf("DAVOZEZU SURVEY OFFICE  \xC2\xB7  DEPTH SURVEY  \xC2\xB7  DAY %d", Day), Left + 36, Top + 26, 16, Ink(0.62f * C),
                EZorvUIFont::CondensedSemiBold, 200);
    Ui.DrawText("THE HOLE, CAST IN PLASTER", Left + 36, Top + 46, 46, Ink(C), EZorvUIFont::Coustard, 10);
    const FString Keys = "[Esc] [B] CLOSE";
    const float KeysW = Ui.DrawKeyText(Keys, 0, 0, 16, C, true, true, ZorvPalette::Ink);
    Ui.DrawKeyText(Keys, Right - 36 - KeysW, Top + 30, 16, C, false, true, ZorvPalette::Ink);
    Ui.DrawText("or click anywhere", Right - 36, Top + 58, 15, Ink(0.55f * C), EZorvUIFont::Barlow, 0, 2);
    Ui.DrawLine(Left + 36, Top + 110, Right - 36, Top + 110, 2.5f, Ink(0.7f * C));

    const float ImageX = Left + 36, ImageY = Top + 128;
    // Reserves 36 on each side, 360 for the right column and 24 between them. A 1720 wide sheet
    // leaves 1264 for the picture.
    const float ImageW = std::min(SheetW - 72 - 384, 1370.93f), ImageH = ImageW * FullHeight / FullWidth;
    if (SurveyFullTexture && bCurrent)
        Ui.DrawTexture(SurveyFullTexture, ImageX, ImageY, ImageW, ImageH, FVector2D(0, 0), FVector2D(1, 1), std::min(C, 0.98f));
    // A default info stands in while the render runs, so the code below needs no null checks. The
    // message for an empty hole also tests bCurrent, so it waits for a real result.
    const FZorvDepthMapInfo Info = SurveyFullInfo && bCurrent ? *SurveyFullInfo : FZorvDepthMapInfo();
    DrawDepthLabels(Ui, Info, ImageX, ImageY, ImageW / FullWidth, 18, C);
    if (Info.bEmpty && bCurrent)
        Ui.DrawText("Nothing dug below the grass yet. The survey team is unimpressed.", ImageX + ImageW / 2, ImageY + ImageH * 0.8f, 22,
                    Ink(0.75f * C), EZorvUIFont::Barlow, 0, 1);

    // The right column: the depth scale, the dug-today key, the explanations and the figures.
    const float ColX = Right - 36 - 360;
    Ui.DrawText("DEPTH BELOW 0 M", ColX, ImageY, 15, Ink(0.62f * C), EZorvUIFont::CondensedSemiBold, 180);
    const float BarY = ImageY + 26;
    // Forty strips of 5 units fill the 200 high bar. Each is coloured by the depth at its middle,
    // from 0.0125 to 0.9875.
    for (int32 I = 0; I < 40; ++I)
        Ui.FillRect(ColX, BarY + 5 * I, 30, 5, Ramp(I * 0.025f + 0.0125f, C));
    Ui.StrokeRoundedRect(ColX, BarY, 30, 200, 0, 1, Ink(0.5f * C));
    for (int32 I = 0; I < 5; ++I)
    {
        const float TickY = BarY + 50 * I;
        Ui.FillRect(ColX + 30, TickY - 1, 8, 2, Ink(0.7f * C));
        // The five ticks split the picture's depth scale into quarters, matching the 50 units
        // between them on the bar.
        Ui.DrawText(ScaleTickText(I * Info.ScaleDepthM / 4), ColX + 44, TickY - 0.64f * 17, 17, Ink(0.8f * C), EZorvUIFont::CondensedExtraBold,
                    40);
    }
    DrawDugTodaySwatch(Ui, ColX + 150, BarY, 40, 20, C);
    Ui.DrawText("DUG TODAY", ColX + 200, BarY, 17, Ink(0.85f * C), EZorvUIFont::CondensedExtraBold, 60);
    float LineY = BarY + 40;
    for (const FString& Line : Ui.WrapText("Deeper than it was this morning. The rest of the hole is shaded by depth.", 15, EZorvUIFont::Barlow, 210))
    {
        Ui.DrawText(Line, ColX + 150, LineY, 15, Ink(0.65f * C), EZorvUIFont::Barlow);
        LineY += 18.3f;
    }
    // Starts again from the bar, 24 below its end, so the length of the wrapped text beside it
    // does not matter here.
    LineY = BarY + 224;
    for (const FString& Line : Ui.WrapText("0 m is the lowest natural ground on the site. The glass sheet is 0 m; the cast hangs below it. "
                                           "Galleries hang at their own depth.",
                                           16, EZorvUIFont::Barlow, 360))
    {
        Ui.DrawText(Line, ColX, LineY, 16, Ink(0.75f * C), EZorvUIFont::Barlow);
        LineY += 19.52f;
    }
    const float RuleY = LineY + 14;
    Ui.DrawLine(ColX, RuleY, ColX + 360, RuleY, 1.5f, Ink(0.4f * C));
    const float GridY = RuleY + 12;
    if (View.Report)
    {
        const FZorvDepthStats Stats = ZorvHUD::MakeDepthStats(*View.Report);
        // Fills a two by two grid row by row: figure 3 lands in the second column of the second
        // row.
        for (int32 I = 0; I < 4; ++I)
            DrawStat(Ui, Stats, I, ColX + 180 * (I % 2), GridY + 70 * (I / 2), 172, 14, 140, 36, 18, 24, 24, C);
    }
    // The offset is fixed, so the note keeps its place when there is no report and the grid is
    // empty.
    LineY = GridY + 150;
    for (const FString& Line : Ui.WrapText(SheetNoteText(Info), 15, EZorvUIFont::Barlow, 360))
    {
        Ui.DrawText(Line, ColX, LineY, 15, Ink(0.6f * C), EZorvUIFont::Barlow);
        LineY += 18.3f;
    }
    Ui.DrawStamp("SURVEYED.", Right - 150, Top + 880, 30, 7, ZorvPalette::BlueInk, 0.9f * C);
    FZorvUIContext::ClearRotation();
}

bool FZorvSurveyPanels::HandleSurveyClick(const FString& Id, const FZorvSurveyReportView& View, double WorldTime)
{
    if (Str::EqualsIgnoreCase(Id, "Shift_Survey"))
    {
        if (!View.bReportOpen)
            return false;
        // Starts the full-size render on the click itself, ahead of the sheet's first drawing. The
        // result is not needed yet, so it is ignored.
        RefreshSurveyTexture(View);
        bSurveyFullOpen = true;
        // Remembers which report the sheet was opened for, which NoteReportTime compares later.
        // The open time drives the fade and slide in DrawSurveyFull.
        SurveyFullReportTime = View.ReportTime;
        SurveyFullOpenTime = WorldTime;
        return true;
    }
    if (Str::EqualsIgnoreCase(Id, "SurveyFull_Close"))
    {
        bSurveyFullOpen = false;
        return true;
    }
    return false;
}

bool FZorvSurveyPanels::HandleSurveyKey(const FKey& Key, const FZorvSurveyReportView& View, double WorldTime)
{
    if (!View.bReportOpen)
        return false;
    if (bSurveyFullOpen)
    {
        // M and the top face button are in this list and also open the sheet below, so they act as
        // toggles. Other keys return false and stay unhandled even while the sheet is open.
        static const FKey* const Closing[] = {&EKeys::M,     &EKeys::Gamepad_FaceButton_Top, &EKeys::Escape,
                                              &EKeys::Gamepad_FaceButton_Right, &EKeys::Enter, &EKeys::SpaceBar,
                                              &EKeys::Gamepad_FaceButton_Bottom, &EKeys::Gamepad_Special_Right};
        for (const FKey* K : Closing)
            if (Key == *K)
            {
                bSurveyFullOpen = false;
                return true;
            }
        return false;
    }
    if (Key == EKeys::M || Key == EKeys::Gamepad_FaceButton_Top)
        return HandleSurveyClick("Shift_Survey", View, WorldTime);
    return false;
}

void FZorvSurveyPanels::NoteReportTime(double ReportTime)
{
    // The sheet belongs to the report it was opened for, so any other report time closes it rather
    // than swapping its contents.
    if (bSurveyFullOpen && ReportTime != SurveyFullReportTime)
        bSurveyFullOpen = false;
}
