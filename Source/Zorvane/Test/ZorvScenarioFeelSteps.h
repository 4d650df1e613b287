#pragma once
// The steps of the feel scenarios, split over their files: the step bodies the step function
// calls, each given what its tick works with. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"

/// The bite direction turned 90 degrees in yaw.
FVector FeelSide();
/// One information line under LogZorvane at Display.
void FeelLog(const FString& Line);

// "pt1feel": the shovel's bite and dent, then the bucket carried, vacuuming, full, poured and
// watched on a crewmate.
void FeelDent(FZorvScenarioContext& C);
void FeelCarryEmpty(FZorvScenarioContext& C);
void FeelVacuum(FZorvScenarioContext& C);
void FeelCarryFull(FZorvScenarioContext& C);
void FeelPour(FZorvScenarioContext& C);
void FeelCrewmate(FZorvScenarioContext& C);

// "pt1pose": one tick.
void StepPt1Pose(FZorvScenarioContext& C);
