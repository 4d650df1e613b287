#pragma once
// The menu side of the self-tests that span the front end and the site ("menu", "lanjoin",
// "charedit"): its checks are counted in process-wide counters that survive map loads, and the
// site runner folds them into its result line. The stage says where a run that goes from the
// menu to the site (and back) stands.
//
// FZorvMenuAutoTest is one menu visit's automation: the menu controller asks for it through
// IZorvMenuAutomation when it begins play in a self-test (the factory is set when the process
// starts) and ticks it; every menu visit starts from step 0 again. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/FrontEnd/ZorvMenuAutomation.h"
#include "Zorvane/Test/ZorvRealClockPace.h"

/// Menu-side passed and failed checks since the process started.
extern int32 GZorvMenuTestPasses;
extern int32 GZorvMenuTestFails;
/// Where a run across map loads stands: 0 first menu visit, 1 first site visit, 2 back on the
/// menu, 21 waiting for a join error, 22 after it, 3 the second site visit.
extern int32 GZorvMenuTestStage;

/// The look text (without the name) of the profile when the employee file's DONE was pressed.
extern FString GZorvCharEditLook;
/// Litres in the worker's spoil sack when a cross-map run left the site; the next arrival
/// compares its sack with it.
extern float GZorvMenuTestSack;

namespace ZorvMenuAutoTest
{
/// The front end gives up on a run this long after the menu map came up.
inline constexpr float StageTimeoutSeconds = 200.f;

/// Counts one menu-side check and logs "AUTOTEST PASS: <label>" or "AUTOTEST FAIL: <label>"
/// (the label cleaned of control characters) under LogZorvane at Display verbosity.
void Check(bool bOk, const FString& Label);
/// "AUTOTEST RESULT scenario=<name> pass=<menu passes> fail=<menu fails>".
void LogResult(const FString& Scenario);

} // namespace ZorvMenuAutoTest

class FZorvMenuAutoTest : public IZorvMenuAutomation
{
public:
    /// The automation of Menu's visit, for the scenario the menu read (Menu.SelfTestName).
    explicit FZorvMenuAutoTest(AZorvMenuController& InMenu);

    /// The per-tick driver: the stage time-out, then the scenario's script.
    void Tick(float DeltaSeconds) override;
    /// A screenshot of the next frame, interface included, as AutoTest/<scenario>_<Name>.png.
    void Shot(const FString& Name);

    AZorvMenuController& Menu;
    /// The scenario, as the menu read it.
    FString Scenario;
    /// The running script's step; 1000 when done.
    int32 Step = 0;
    /// Seconds in the current step; the scripts set it back to 0 when they change step.
    float StepTime = 0.f;
    /// Seconds since the test started on this menu map.
    float StageTime = 0.f;
    /// A script that runs on the menu alone has logged its start line.
    bool bStarted = false;

    // --- "menu" ---
    /// Frame times measured on the main menu (the game thread's own, and what drawing took).
    double FrameSeconds = 0.0;
    double WorstFrameSeconds = 0.0;
    double DrawMs = 0.0;
    int32 FrameCount = 0;
    double LastFrameAt = -1.0;
    double LastDrawTotal = 0.0;
    /// Holds the run to the real clock while it waits for work done against it.
    FZorvRealClockPace RealClock;
    /// The same frames by the game thread's processor clock, which the frame-rate check reads:
    /// other games on a busy machine stretch the real time between ticks, not the menu's work.
    double CpuFrameSeconds = 0.0;
    double LastCpuAt = -1.0;
    /// 0 while measuring, 1 to 4 for the focus checks, 5 when they are done.
    int32 FocusPhase = 0;
    /// The menu HUD's drawn frames when the last focus check ran.
    int32 FocusHudFrame = 0;
    /// The attract site's bites when the script first saw it built.
    int32 BitesAtStart = 0;
    /// The most collector bots seen hauling at once during the shot cycle: a bot spends
    /// seconds between loads searching, so one look at the end could find them all between.
    int32 MostHauling = 0;
};
