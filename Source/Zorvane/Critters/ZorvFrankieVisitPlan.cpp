/*
 * Decides what kind of visit Frankie makes and keeps the one time at which the next is due. A
 * visit begins by being counted and parking that time at Never, and its end sets a new time from
 * the period and a random draw. Shift starts and loaded saves adjust the same counters and time.
 */
#include "Zorvane/Critters/ZorvFrankieVisitPlan.h"

#include "Zorvane/Comedy/ZorvComedyDirector.h"

#include <algorithm>

FZorvFrankieTunables& FZorvFrankieTunables::Get()
{
    static FZorvFrankieTunables Tunables;
    return Tunables;
}

EZorvFrankieVisit FZorvFrankieVisitPlan::ChooseVisit(const FZorvFrankieVisitInputs& In, float R) const
{
    if (!In.bHasDirector || VisitsThisShift >= FZorvFrankieTunables::Get().MaxVisitsPerShift)
    {
        return EZorvFrankieVisit::None;
    }
    // A return is tested before the clutter limits, so things lying about do not hold it back.
    // With a stash, two visits without a return force one; before that a draw below 0.3 does.
    if (In.StashCount > 0 && (VisitsSinceReturn >= 2 || R < 0.3f))
    {
        return EZorvFrankieVisit::Return;
    }
    // Too much of his lying about already: he does not clutter the site further; a fair bit of
    // it and he brings only a stick.
    if (In.ThingsLyingAbout >= 5)
    {
        return EZorvFrankieVisit::None;
    }
    if (In.ThingsLyingAbout >= 3)
    {
        return EZorvFrankieVisit::Stick;
    }
    return R < 0.25f ? EZorvFrankieVisit::Stick : EZorvFrankieVisit::Timber;
}

void FZorvFrankieVisitPlan::ScheduleFirst(double Now, float R, bool bLocked)
{
    NextVisitTime = bLocked ? Never : Now + FZorvComedyTunables::Get().FrankieNextVisitSeconds * (0.9 + 0.3 * R);
}

void FZorvFrankieVisitPlan::BeginVisit(double /*Now*/, EZorvFrankieVisit Kind)
{
    if (Kind == EZorvFrankieVisit::None)
    {
        return;
    }
    VisitsSinceReturn = Kind == EZorvFrankieVisit::Return ? 0 : VisitsSinceReturn + 1;
    ++VisitsThisShift;
    NextVisitTime = Never;
}

void FZorvFrankieVisitPlan::EndVisit(double Now, float R, bool bLocked)
{
    const double Base = FZorvComedyTunables::Get().FrankieVisitPeriodSeconds;
    if (bLocked)
    {
        NextVisitTime = Never;
    }
    else if (VisitsThisShift < FZorvFrankieTunables::Get().MaxVisitsPerShift)
    {
        NextVisitTime = Now + Base * (0.8 + 0.45 * R);
    }
    else
    {
        NextVisitTime = Now + Base * 3.0;
    }
}

void FZorvFrankieVisitPlan::DecideAgainIn(double Now, float Seconds)
{
    NextVisitTime = Now + std::max(Seconds, 0.f);
}

void FZorvFrankieVisitPlan::StartShift(double Now, float R)
{
    VisitsThisShift = 0;
    const double Base = FZorvComedyTunables::Get().FrankieVisitPeriodSeconds;
    // The 1e11 bound leaves Never (1e12) alone, so a visit under way is not given a new time. With
    // a period of 600 s, a visit 1500 s off moves to between 300 and 480 s from now.
    if (NextVisitTime - Now > 2.0 * Base && NextVisitTime < 1e11)
    {
        NextVisitTime = Now + Base * (0.5 + 0.3 * R);
    }
}

float FZorvFrankieVisitPlan::SavedDelay(double Now, bool bVisitUnderWay) const
{
    // A running visit has no next time to save, so a minute is stored in its place; other delays
    // are kept at 30 s or more.
    if (bVisitUnderWay || NextVisitTime >= 1e11)
    {
        return 60.f;
    }
    return static_cast<float>(std::max(NextVisitTime - Now, 30.0));
}

void FZorvFrankieVisitPlan::ApplySaved(double Now, int32 InVisitsThisShift, int32 InVisitsSinceReturn, float Delay,
                                       bool bLocked)
{
    VisitsThisShift = std::max(InVisitsThisShift, 0);
    VisitsSinceReturn = std::max(InVisitsSinceReturn, 0);
    NextVisitTime = bLocked ? Never : Now + (Delay > 0.f ? Delay : FZorvComedyTunables::Get().FrankieNextVisitSeconds);
}
