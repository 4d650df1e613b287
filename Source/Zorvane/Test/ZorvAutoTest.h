#pragma once
// AZorvAutoTest: the self-test runner. Started with "-ZorvAutoTest=<scenario>", one runner per
// site world plays the named scenario step by step on the local player's worker and reports
// through the log, which is the whole result:
//   "AUTOTEST start scenario=%s"                    when the runner starts
//   "AUTOTEST PASS: <label>" / "AUTOTEST FAIL: <label>"   one line per check
//   "AUTOTEST shot <path>"                          one line per screenshot request
//   "AUTOTEST RESULT scenario=%s pass=%d fail=%d"   once, when the run ends
// every line under LogZorvane at Display verbosity. Screenshots and the scenarios' expectation
// files go to the "AutoTest" folder of the saved folder. "-ZorvAutoQuit" quits the game 2 s
// after the result line; "-ZorvHostWait=S" lengthens the time-out to S + 60 s when that is
// longer than the scenario's own limit (240 s, 900 s for "storeshots").
//
// Scenario names may hold only letters, digits, '_' and '-': any other name fails at once
// with one failed check, because the name becomes part of file names.
//
// Not replicated: every process that plays a scenario (both halves of a two-process pair) has
// its own runner, owned by its local player controller. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Engine/World/TimerManager.h"

class AZorvCharacter;
class AZorvPlayerController;
struct FImage;
class APlayerController;
class UWorld;

class AZorvAutoTest : public AActor
{
    ZCLASS(AZorvAutoTest, AActor, Zorvane)
public:
    AZorvAutoTest();
    ~AZorvAutoTest() override;

    // --- Start ---
    /// Starts the runner for Controller's world when Controller is local, the run mode is a
    /// self-test and the world has no runner yet; otherwise does nothing. The
    /// player controller calls it when it begins play; the self-test starter subsystem calls
    /// it as well, so a site world gets its runner either way. Returns the new runner or null.
    static AZorvAutoTest* StartFromCommandLine(APlayerController* Controller);

    void Tick(float DeltaSeconds) override;

    // --- Reporting (scenario code) ---
    /// Counts one check and logs "AUTOTEST PASS: <label>" or "AUTOTEST FAIL: <label>". For
    /// "menu" and "lanjoin" the check goes to the menu-side counters instead.
    void Check(bool bOk, const FString& Label);
    /// Requests a screenshot of the next rendered frame to ShotDir/"<scenario>_<name>.png"
    /// and logs its path. Without a renderer (headless) only the line is logged.
    void Shot(const FString& Name);
    /// Shot(Name), and the same frame read back and handed to Judge once its pixels arrive (a
    /// frame or so later), for checks of what the picture shows. Without a renderer (headless)
    /// the judge is handed an empty picture at once. Finish waits for every judgment to come.
    void JudgeShot(const FString& Name, TFunction<void(AZorvAutoTest&, const FImage&)> Judge);
    /// Logs the result line, ends the run (Step = 1000) and, with "ZorvAutoQuit", quits 2 s
    /// later (unpausing a paused game first). Later calls do nothing.
    void Finish();

    // --- Step timing (scenario code) ---
    /// Step + 1, StepTime = 0.
    void NextStep();
    /// True on the one tick on which StepTime passes T: StepTime - LastDeltaSeconds <= T < StepTime.
    bool AtTime(float T) const;
    /// True once StepTime is past T (T < StepTime).
    bool PastTime(float T) const;
    /// The same as PastTime: "after t s" in the scenarios' words.
    bool After(float T) const { return PastTime(T); }

    // --- Switches ---
    /// "-ZorvBeauty" is on the command line (looked up once per process).
    static bool IsBeautyMode();
    /// "-ZorvBeautyHUD" is on the command line (looked up once per process).
    static bool IsBeautyHudMode();
    /// The value of "ZorvHostWait=", 60 when absent; read afresh on each call.
    static float GetHostWaitSeconds();

    // --- Shared helpers ---
    /// Turns Character's controller so that its view faces Point (world cm): yaw and pitch of
    /// the direction from the character's eye, roll 0. Nothing without a controller.
    static void LookAt(AZorvCharacter* Character, const FVector& Point);
    /// On the authority: grants "Upgrade.Sack1" .. "Upgrade.Sack<Count>" (each once). Nothing on a
    /// client, without a site game state, or for Count below 1.
    static void GrantSackUpgrades(UWorld* World, int32 Count);

    /// One tick of the scenario named by Scenario (the dispatch): called by Tick while the run
    /// is going and has a pawn. A name it does not know does nothing.
    void TickScenario(AZorvCharacter* Character, AZorvPlayerController* Controller);

    // --- Scenario families reached by name or by their own choice of name. Each answers
    // whether the tick was its own: true when the scenario's name is one of its names. ---
    bool StepComedy(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepFrankie(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepCritters(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepFieldNote(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepSigns(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepSetPieces(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepDepth(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepProcessing(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepCamp(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepGate(AZorvCharacter* Character, AZorvPlayerController* Controller);
    /// "hudhost" and "hudclient": a joined player's own HUD, drawn and with its pause menu.
    bool StepHudPair(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepStoreShots(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepVideo(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepPt1Ui(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepPolishTour(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepPt1Props(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepCritters3(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepPolish(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepSave(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepFeel(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepHaul(AZorvCharacter* Character, AZorvPlayerController* Controller);
    bool StepOnline(AZorvCharacter* Character, AZorvPlayerController* Controller);
    /// "physprops" or "cloth" (any letter case); "ragdoll" and "grab" are built-in scenarios.
    bool IsPhysicsScenario() const;
    bool StepPhysics(AZorvCharacter* Character, AZorvPlayerController* Controller);
    /// "cloth": a cape on the worker standing, walking, sprinting, jumping, knocked down, far
    /// away, switched off and on the Employee File preview (ZorvAutoTestCloth).
    void StepCloth(AZorvCharacter* Character, AZorvPlayerController* Controller);
    /// "physprops": the lamp, the blast on crates and a barrel, the boulder and the cape, one
    /// step each (ZorvScenarioPhysProps).
    void StepPhysProps(AZorvCharacter* Character, AZorvPlayerController* Controller);

    // --- State ---
    /// The scenario name as typed after "ZorvAutoTest=".
    FString Scenario = "core";
    /// How long the field handbook was still due to show by itself when the runner started,
    /// seconds (zero or negative: nothing was pending).
    double StartTimeOffset = 0.0;
    bool bAutoQuit = false;
    /// A beauty shot hid the HUD; the next tick shows it again.
    bool bRestoreHud = false;
    bool bBeautyApplied = false;
    /// The scenario's step; FinishedStep (1000) or more: the run is over.
    int32 Step = 0;
    /// Seconds spent in the current step (this tick's delta included while the scenario runs).
    float StepTime = 0.f;
    /// This tick's delta, seconds.
    float LastDeltaSeconds = 0.f;
    /// The step seen on the previous tick (kept by the dispatch); -1 before the first.
    int32 LastSeenStep = -1;
    /// Seconds since the runner's first tick (unpaused, with a pawn or not).
    float Elapsed = 0.f;
    int32 PassCount = 0;
    int32 FailCount = 0;
    /// The "AutoTest" folder of the saved folder: screenshots and expectation files.
    FString ShotDir;
    /// The worker the scenario drives.
    TWeakObjectPtr<AZorvCharacter> Pawn;
    /// Set once the name was refused at start: the run failed at once and stays finished.
    bool bRefusedName = false;
    /// Judged shots whose pixels have not come back yet, and whether Finish was asked for
    /// meanwhile (the run then ends on the first tick with none left).
    int32 JudgmentsDue = 0;
    bool bFinishWhenJudged = false;

    // --- The crewmate knock-down trial (ZorvAutoTestCrewmate) ---
    /// StepTime when the crewmate was first seen down this trial; negative until then.
    float DownAt = -1.f;
    /// Where the crewmate's root was when first seen down, and its body on the last tick down.
    FVector KnockLocation = FVector::ZeroVector;
    FVector BodyLocation = FVector::ZeroVector;

private:
    void QuitAfterFinish();
    FTimerHandle QuitTimer;
};
