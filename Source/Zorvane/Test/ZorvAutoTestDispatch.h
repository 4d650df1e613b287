#pragma once
// The scenario dispatch: which code plays a scenario name. Each tick the runner's
// TickScenario offers the frame, in this order, to
//   (a) the scenario families called by name,
//   (b) the families that recognise their own names,
//   (c) the step bookkeeping (the first tick of a step is noted),
//   (d) the online family and the physics family,
//   (e) the built-in scenarios of the name table below, compared in table order,
// and a name that none of them takes does nothing: the run then ends by the runner's time-out
// with "scenario timed out". Every name compares without regard to case. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvAutoTest;
class AZorvCharacter;
class AZorvGameState;
class AZorvPlayerController;
class AZorvTerrainActor;
class UWorld;
class UZorvContentRegistry;

/// What one tick of a scenario body works with, looked up afresh at the start of every tick.
/// Any of the world objects may be null; each body tests the ones it uses.
struct FZorvScenarioContext
{
    AZorvAutoTest& Runner;
    /// The local player's worker (never null while a body runs).
    AZorvCharacter* Character = nullptr;
    AZorvPlayerController* Controller = nullptr;
    UWorld* World = nullptr;
    AZorvGameState* GameState = nullptr;
    AZorvTerrainActor* Terrain = nullptr;
    UZorvContentRegistry* Registry = nullptr;
    /// The step differs from the one seen on the previous tick (also on the run's first tick).
    bool bFirstTickOfStep = false;

    /// The terrain is found and holds its voxel world.
    bool IsTerrainReady() const;
};

/// One tick of a built-in scenario body.
using FZorvScenarioBody = void (*)(FZorvScenarioContext& Context);

/// One row of the built-in name table: the names one body answers to.
struct FZorvScenarioEntry
{
    TArray<const char*> Names;
    /// The body. A null body would take its names and do nothing, so such a run ends by the
    /// time-out; every row of the table has one.
    FZorvScenarioBody Body = nullptr;
};

/// The phase of the dispatch that takes a scenario name.
enum class EZorvScenarioPhase : uint8
{
    NamedFamily,     ///< (a)
    SelfSelecting,   ///< (b), once that family is built
    Online,          ///< (d)
    Physics,         ///< (d)
    BuiltIn,         ///< (e)
    None,            ///< no phase: nothing runs
};

namespace ZorvAutoTestDispatch
{
/// The 56 rows of built-in scenarios (70 names) in the order in which they are compared.
const TArray<FZorvScenarioEntry>& BuiltInScenarios();
/// What a tick of Runner's scenario works with, looked up now (the first-tick flag clear).
FZorvScenarioContext MakeContext(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller);
/// The first row one of whose names equals Name (case-insensitive), or null.
const FZorvScenarioEntry* FindBuiltIn(FStringView Name);
/// The phase that takes Name when every family is built.
EZorvScenarioPhase PhaseFor(FStringView Name);
/// Whether Name reaches code that plays it today (a family or a body that is built).
bool IsPlayable(FStringView Name);
} // namespace ZorvAutoTestDispatch
