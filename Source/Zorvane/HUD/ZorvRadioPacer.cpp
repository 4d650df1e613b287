/*
 * Chooses one log line per call to Step and computes its fade from the time it has been on screen.
 * Step finds the remembered line again, picks a fresh one if it is gone, advances when a newer one
 * waits, and then works out the alpha. PickRadioLine is the one place that changes the remembered
 * state, so each change of line restarts its show time.
 */
#include "Zorvane/HUD/ZorvRadioPacer.h"

#include <algorithm>

double FZorvRadioPacer::MinShowSeconds(int32 Chars)
{
    return std::max(4.0, 2.5 + Chars / 38.0);
}

void FZorvRadioPacer::PickRadioLine(const TArray<FZorvRadioLogEntry>& Log, int32 Index, double Now)
{
    // Time and text are remembered rather than the index, so the line can be found again when its
    // position in the log changes.
    RadioLineTime = Log[size_t(Index)].Time;
    RadioLineText = Log[size_t(Index)].Message;
    RadioLineShownAt = Now;
}

FZorvRadioFrame FZorvRadioPacer::Step(const TArray<FZorvRadioLogEntry>& Log, double Now)
{
    FZorvRadioFrame Out;
    const int32 N = int32(Log.size());
    if (N == 0)
    {
        return Out;
    }
    int32 Shown = -1;
    if (RadioLineShownAt >= 0)
    {
        for (int32 I = N - 1; I >= 0; --I)
        {
            if (Log[size_t(I)].Time == RadioLineTime && Log[size_t(I)].Message == RadioLineText)
            {
                Shown = I;
                break;
            }
        }
    }
    if (Shown < 0)
    {
        // Takes the oldest entry under 16 s old, so a burst starts at its beginning.
        for (int32 I = 0; I < N; ++I)
        {
            const double Age = Now - Log[size_t(I)].Time;
            if (Age >= 0 && Age < 16)
            {
                Shown = I;
                PickRadioLine(Log, I, Now);
                break;
            }
        }
        if (Shown < 0)
        {
            return Out;
        }
    }
    const int32 Newest = N - 1;
    if (Shown < Newest && Now - RadioLineShownAt >= MinShowSeconds(ZorvHUD::CountChars(Log[size_t(Shown)].Message)))
    {
        int32 Next = Shown + 1;
        // Skips entries older than 45 s but stops at the newest, so Next stays a valid index.
        while (Next < Newest && Now - Log[size_t(Next)].Time > 45)
        {
            ++Next;
        }
        Shown = Next;
        PickRadioLine(Log, Shown, Now);
    }
    const bool bWaiting = Shown < Newest;
    if (!bWaiting && Now - Log[size_t(Shown)].Time > 60)
    {
        return Out;
    }
    const double F = bWaiting ? MinShowSeconds(ZorvHUD::CountChars(Log[size_t(Shown)].Message)) : 16.0;
    const double E = Now - RadioLineShownAt;
    if (E > F)
    {
        return Out;
    }
    const double K = bWaiting ? 4.0 : 1.25;
    Out.Index = Shown;
    Out.Elapsed = E;
    // Fades in over 0.2 s. The fade-out takes the last 0.25 s when another line waits, else the
    // last 0.8 s of 16.
    Out.Alpha = float(std::clamp((F - E) * K, 0.0, 1.0) * std::clamp(5 * E, 0.0, 1.0));
    return Out;
}

namespace ZorvHUD
{
FString ShortSpeakerLabel(FStringView Label)
{
    for (size_t I = 1; I + 3 <= Label.size(); ++I)
    {
        if (Label.substr(I, 3) == " - ")
        {
            return FString(Label.substr(0, I));
        }
    }
    return FString(Label);
}

int32 CountChars(FStringView Text)
{
    int32 N = 0;
    for (const char C : Text)
    {
        N += (uint8(C) & 0xC0) != 0x80;
    }
    return N;
}

FString FirstChars(FStringView Text, int32 Count)
{
    size_t I = 0;
    int32 Taken = 0;
    while (I < Text.size())
    {
        if ((uint8(Text[I]) & 0xC0) != 0x80)
        {
            if (Taken == Count)
            {
                break;
            }
            ++Taken;
        }
        ++I;
    }
    return FString(Text.substr(0, I));
}
} // namespace ZorvHUD
