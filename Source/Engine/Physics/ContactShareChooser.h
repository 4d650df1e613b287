#pragma once
// FContactShareChooser: whether a physics step shares its contacts out over the workers,
// chosen by what each way has been costing.

#include "Engine/Core/CoreTypes.h"

/// A worker that took some of a step's pairs and was then put aside by the system (a machine
/// busy with other programs) holds the step up until it runs again, many times what sharing
/// saves. So the time a pair takes is kept for each way (a running mean over recent steps),
/// the cheaper way is taken, and every ProbeEverySteps steps the other way is taken once to see
/// what it costs now: that look's time stands for the way from then on, so a machine that has
/// got quiet again is seen at the first look. Each way is tried once first, sharing first.
class FContactShareChooser
{
public:
    static constexpr int32 ProbeEverySteps = 120;
    /// The weight of a step's time in its way's running mean.
    static constexpr double Weight = 0.2;

    /// Whether this step shares its contacts out.
    bool ShouldShare();
    /// What a step took, seconds, for its pairs, run the way it was run.
    void Report(bool bShared, double Seconds, int32 Pairs);
    /// Seconds a pair has been taking run alone (bShared false) or shared out; negative until
    /// that way has run.
    double GetSecondsPerPair(bool bShared) const { return PerPair[bShared ? 1 : 0]; }

private:
    double PerPair[2] = {-1.0, -1.0};
    int32 StepsSinceProbe = 0;
    bool bProbing = false;
};
