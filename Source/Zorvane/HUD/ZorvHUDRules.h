#pragma once
// ZorvHUD rules: the numbers the in-game HUD's panels show, as plain functions so the panels
// and their tests read the same rule: the day clock, the level span, clod counts, the heavy
// load, the prompt stack, the held-item tag width, name-tag fading, the crew board's order and
// the purchase toast's running sum. No drawing here; game thread or any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/StringUtil.h"

#include <optional>

class APlayerState;

namespace ZorvHUD
{
/// Minutes after midnight the day clock shows: a shift runs from 07:00 to 19:00 on the dial.
int32 ClockMinutes(float ShiftSecondsRemaining, float ShiftLengthSeconds);
/// "DAY %d  ·  %02d:%02d".
FString ClockText(int32 Day, int32 Minutes);
/// XP at which a company level starts: 250 (L - 1)^2, 0 below level 2.
int64 LevelStartXP(int32 Level);
/// Fraction of the current level's span reached with this XP, 0..1.
float LevelFraction(int32 Level, int64 XP);
/// Clods shown for litres: 0 at 0.01 L or less, else max(1, litres / 12 rounded half up).
int32 Clods(float Litres);
/// Kilograms carried: item weight plus 0.12 kg per sack litre.
float CarriedKilograms(float ItemWeightKg, float SackLitres);
/// A load above 60 kg is shown as heavy.
bool IsHeavyLoad(float ItemWeightKg, float SackLitres);
/// The y of the first of N prompt lines; the last line always sits at 719.34.
float PromptFirstLineY(int32 Lines);
/// Width of the held-item luggage tag from its widest content, kept within 460..620.
float LuggageTagWidth(float ContentWidth);
/// Alpha of a name tag at a distance in cm: full up to 1200, gone at 2500.
float NameTagAlpha(float DistanceCm);
/// A player name as shown: control characters removed, cut to MaxChars characters.
FString CleanName(FStringView Name, int32 MaxChars);
/// Crew board order: the host first, then by player id ascending.
bool CrewBoardOrder(const APlayerState* A, const APlayerState* B, const APlayerState* Host);
/// A count with digit grouping ("1,250").
FString GroupedCount(int64 Value);
/// The most event toasts shown at once.
inline constexpr int32 MaxEventToasts = 4;

/// The running sum of terminal purchases shown as "SHOP PURCHASE". Only purchases the host
/// reported to this player count: the HUD follows the controller's reported total, so wages,
/// fines, scaffold bills and a crewmate's purchase never show. Purchases less than 3 s apart add
/// up into one toast, and one reported more than 5 s after the terminal was last open is not shown.
struct FZorvPurchaseToast
{
    int64 SumCents = 0;
    double LastPurchaseTime = -100.0;
    double TerminalSeenTime = -100.0;
    /// The reported total seen last frame; none until the first frame with a controller, so what
    /// was reported before this HUD existed never counts.
    std::optional<int64> PrevReportedCents;

    /// This frame's reported purchase total at Now: its growth counts as a purchase when the
    /// terminal was seen open less than 5 s ago. True when it was counted.
    bool NoteReportedTotal(int64 TotalCents, double Now);

    /// The terminal page was open at this world time.
    void NoteTerminalOpen(double Now) { TerminalSeenTime = Now; }
    /// The terminal reported a purchase of Cents at Now; false when it is not shown.
    bool NotePurchase(int64 Cents, double Now);
    /// The toast's alpha at Now: 0 when hidden; fades out over its last 0.6 s of 3.5 s.
    float Alpha(double Now) const;
};
} // namespace ZorvHUD
