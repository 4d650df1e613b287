#pragma once
// FZorvRadioPacer: which line of the site radio the caption shows and how strongly. The radio
// log fills in bursts; the pacer gives each line its minimum time on screen, moves on to the
// next newer one, drops a backlog that waited too long and lets the newest line linger. It is
// the only HUD panel with memory; everything is plain values so tests drive it with a clock.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"

/// What the caption draws this frame.
struct FZorvRadioFrame
{
    /// Index into the log; -1: nothing is drawn.
    int32 Index = -1;
    float Alpha = 0;
    /// Seconds since the line began to show.
    double Elapsed = 0;
};

struct FZorvRadioPacer
{
    /// Time of the line being shown.
    double RadioLineTime = -1;
    /// Message of the line being shown.
    FString RadioLineText;
    /// When the HUD began to show it; below 0: no line yet.
    double RadioLineShownAt = -1;

    /// Seconds a line of N characters stays before a newer one may follow.
    static double MinShowSeconds(int32 Chars);
    /// Characters a second of the typewriter reveal.
    static constexpr double RevealPerSecond = 38;
    /// Makes the entry at Index the shown one, from Now.
    void PickRadioLine(const TArray<FZorvRadioLogEntry>& Log, int32 Index, double Now);
    /// Finds, advances and fades the shown line for this frame.
    FZorvRadioFrame Step(const TArray<FZorvRadioLogEntry>& Log, double Now);
};

namespace ZorvHUD
{
/// The part of a caption label before its first " - " (found without case from position 1);
/// the whole label when there is none.
FString ShortSpeakerLabel(FStringView Label);
/// Number of characters (UTF-8 code points) of a text.
int32 CountChars(FStringView Text);
/// The first Count characters of a text, never cutting a character in two.
FString FirstChars(FStringView Text, int32 Count);
} // namespace ZorvHUD
