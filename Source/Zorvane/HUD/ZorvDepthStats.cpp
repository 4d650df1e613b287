/*
 * Turns a shift report's depths and clod count into four caption and value pairs, with words in
 * place of figures that would read as zero.
 */
#include "Zorvane/HUD/ZorvDepthStats.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvShiftReport.h"

#include <algorithm>

namespace ZorvHUD
{
FZorvDepthStats MakeDepthStats(const FZorvShiftReport& Report)
{
    FZorvDepthStats Stats;
    // 0.05 is where one decimal starts to print 0.1, so 0.04 reads ABOVE 0 M instead of 0.0 M.
    const bool bBelowZero = Report.DeepestTodayM >= 0.05f;
    Stats.Entries[0] = {"DEEPEST TODAY", bBelowZero ? Str::Printf("%.1f M", Report.DeepestTodayM) : FString("ABOVE 0 M"), !bBelowZero};
    Stats.Entries[1] = {"DEEPEST EVER", Str::Printf("%.1f M", std::max(Report.DeepestEverM, 0.f)), false};
    const float Gain = Report.DeepestEverM - Report.DeepestAtDayStartM;
    Stats.bDeeper = Gain >= 0.05f;
    Stats.Entries[2] = {"SINCE YESTERDAY", Stats.bDeeper ? Str::Printf("+%.1f M", Gain) : FString("NO CHANGE"), !Stats.bDeeper};
    Stats.Entries[3] = {"CLODS MOVED", Str::GroupDigits(Report.ClodsMoved), false};
    return Stats;
}
} // namespace ZorvHUD
