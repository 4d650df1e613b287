#pragma once
// The company's number rules that do not need a world: level thresholds, footage pay, the
// daily market curve of a resource, the small-crew bonus, the crew-size factor of work-order
// targets and the rank score of an employee. The game state and the player state build on
// these; they are pure and safe from any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvProgression
{
/// Cumulative company experience at which a company of level Level reaches Level + 1:
/// 250 x Level x Level, so level 2 at 250, 3 at 1000, 4 at 2250. Wide enough for every level
/// a 32-bit experience count can reach.
int64 XPToLeaveLevel(int32 Level);

/// Footage pay in cents for every new whole metre from RecordM + 1 to ReachedM:
/// the sum of floor(m x m x 0.5 + 2000.5). 0 when ReachedM <= RecordM.
int64 FootagePayCents(int32 RecordM, int32 ReachedM);

/// The daily price multiplier of a resource's curve (0.6 .. 1.6), from its id (any case), the
/// day and whether its category swings harder (Rare and Processed: 1.3 times the amplitudes).
/// Every machine computes the same value for the same id and day.
float MarketCurve(FStringView ResourceId, bool bWideSwing, int32 Day);

/// The whole percentage a market report shows for a multiplier: (M - 1) x 100 rounded to the
/// nearest whole number, halves upward (0.995 shows 0, 0.993 shows -1).
int32 MarketPercent(float Multiplier);

/// Bonus on sales for small crews before act 3: 1.5 for one player (or none), 1.2 for two,
/// 1.0 for three or more, and 1.0 for everyone from act 3 on.
float SmallCrewMultiplier(int32 CurrentAct, int32 NumPlayers);

/// The crew-size factor of scaled work-order targets: 0.40, 0.65, 0.85, 1.0 for 1 .. 4
/// players (the count clamped to 1 .. 4).
float CrewScale(int32 NumPlayers);

/// A crew-scaled target: Scale x BaseTarget rounded to a step of 50 (from 2000), 10 (from 100)
/// or 1, never below one step.
float ScaledOrderTarget(float BaseTarget, float Scale);

/// "an" before a name whose first letter is a vowel (any case), else "a" (also when empty).
const char* ArticleFor(FStringView Name);

/// An employee's rank score: cubic metres dug plus hundreds of dollars delivered.
double RankScore(float LitresExcavated, int64 ValueDeliveredCents);

/// The rank key "R1" .. "R6" of a score (see the player state's rank titles).
int32 RankIndexForScore(double Score);
} // namespace ZorvProgression
