#pragma once
// FZorvFrankieVisitPlan: when Frankie comes next and what kind of visit it is. The server's
// bookkeeping of his visits this shift and since he last brought Kevin's loot back, kept apart
// from his actor so the rules can be followed by hand. Game thread.

#include "Engine/Core/CoreTypes.h"

enum class EZorvFrankieMode : uint8
{
    Away = 0,
    Arrive = 1,
    Greet = 2,
    Gift = 3,
    Gnaw = 4,
    Leave = 5,
    ToDumpster = 6,
    Standoff = 7,
    Deliver = 8,
    Hidden = 9,
    Exit = 10,
    Emerge = 11,
};

enum class EZorvFrankieVisit : uint8
{
    None = 0,
    Timber = 1,
    Stick = 2,
    Return = 3,
};

/// Frankie's visit limits, which the self-tests may change. His first-visit and between-visit
/// base seconds are the comedy timings (FZorvComedyTunables).
struct FZorvFrankieTunables
{
    int32 MaxVisitsPerShift = 2;
    /// Lets him come on his own during a self-test run.
    bool bVisitDuringSelfTest = false;
    static FZorvFrankieTunables& Get();
};

/// What the world looks like to the visit choice.
struct FZorvFrankieVisitInputs
{
    bool bHasDirector = false;
    /// Items in Kevin's dumpster.
    int32 StashCount = 0;
    /// Frankie's props in the world plus his last gift when it still lies about.
    int32 ThingsLyingAbout = 0;
};

struct FZorvFrankieVisitPlan
{
    /// A next-visit time that never comes: while a visit runs, or visits are off.
    static constexpr double Never = 1e12;

    double NextVisitTime = Never;
    int32 VisitsThisShift = 0;
    int32 VisitsSinceReturn = 0;

    /// The kind of visit due now; R is one uniform draw in [0, 1].
    EZorvFrankieVisit ChooseVisit(const FZorvFrankieVisitInputs& In, float R) const;
    /// The first visit after play begins; bLocked when a self-test keeps him home.
    void ScheduleFirst(double Now, float R, bool bLocked);
    /// A visit of Kind begins: counted, and no next visit until it ends.
    void BeginVisit(double Now, EZorvFrankieVisit Kind);
    /// A visit ended: the next one comes later, much later once the shift's visits are used up.
    void EndVisit(double Now, float R, bool bLocked);
    /// No visit could start: decide again later.
    void DecideAgainIn(double Now, float Seconds);
    /// A new shift: the count starts again and a far-off visit moves nearer.
    void StartShift(double Now, float R);
    /// The seconds to the next visit a save keeps.
    float SavedDelay(double Now, bool bVisitUnderWay) const;
    /// A loaded site: the saved counters and delay (a non-positive delay means the default).
    void ApplySaved(double Now, int32 InVisitsThisShift, int32 InVisitsSinceReturn, float Delay, bool bLocked);
};
