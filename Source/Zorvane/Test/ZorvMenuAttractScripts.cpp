/*
 * Drives the main-menu self-tests as step machines: a script looks at Run.Step and Run.StepTime,
 * acts on the menu controller and records what it finds through Check. Advance opens the next step
 * with its clock at zero, and At and Passed fire an action on the one tick that reaches its time.
 * The "menu" script spans several visits of the menu map, so its place is held in the global
 * GZorvMenuTestStage: MenuFirstVisit serves stage 0, MenuReturnVisit stage 2 and above. The quiet
 * script only listens, then judges the sound history with ReadHistory and the playing loops with
 * IsLoopTooLoud.
 */
#include "Zorvane/Test/ZorvMenuAttractScripts.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Online/UdpSocket.h"
#include "Engine/World/Engine.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/FrontEnd/ZorvAttractDirector.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/FrontEnd/ZorvAttractCamera.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvDrone.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

namespace ZorvAutoTestMenuQuiet
{
// Counts is a plain list in the order the keys were first heard, which is the order
// JoinSoundCounts prints. The search before the append is what keeps a key to one entry.
void CountSound(FSoundCounts& Counts, const FString& Key)
{
    for (TPair<FString, int32>& Entry : Counts)
    {
        if (Entry.first == Key)
        {
            Entry.second += 1;
            return;
        }
    }
    Counts.emplace_back(Key, 1);
}

FString JoinSoundCounts(const FSoundCounts& Counts)
{
    if (Counts.empty())
    {
        return "none";
    }
    FString Out;
    for (const TPair<FString, int32>& Entry : Counts)
    {
        // Out is still empty at the first entry, so a separator falls only between entries: "Hum
        // [loop] x1, Click [ui] x2".
        Out += (Out.empty() ? "" : ", ") + Str::Printf("%s x%d", Entry.first.c_str(), Entry.second);
    }
    return Out;
}

namespace
{
bool Begins(const FString& Text, const char* Prefix) { return Str::StartsWith(Text, Prefix, ESearchCase::IgnoreCase); }

// Tells the sounds a quiet menu may make from gameplay sounds, by name prefix or by source,
// ignoring case. The dig and drill names pass only when the source is the audio device: SFX_Drill
// from a source such as "bot" counts as gameplay.
bool IsBackground(const FZorvSoundRecord& R)
{
    if (Begins(R.Name, "AMB_") || Begins(R.Source, "loop") || Str::EqualsIgnoreCase(R.Source, "far-off dig"))
    {
        return true;
    }
    return Str::EqualsIgnoreCase(R.Source, "audio device") &&
           (Begins(R.Name, "SFX_DigSoil") || Begins(R.Name, "SFX_DigRock") || Begins(R.Name, "SFX_Drill"));
}
} // namespace

// Sorts the history into played and silent sounds, then searches the played ones for gameplay
// sounds and for far-off digs that are too loud or too close together. The records must be in
// order of time, since a dig is compared only with the audible dig before it.
FQuietReport ReadHistory(const TArray<FZorvSoundRecord>& History)
{
    FQuietReport Report;
    double LastDig = -1.0;
    for (const FZorvSoundRecord& R : History)
    {
        const FString Key = Str::Printf("%s [%s]", R.Name.c_str(), R.Source.c_str());
        CountSound(R.bAudible ? Report.Played : Report.KeptSilent, Key);
        // A silent record is counted and no more. A silent dig therefore leaves LastDig alone, and
        // the gap is measured between digs that were heard.
        if (!R.bAudible)
        {
            continue;
        }
        if (!IsBackground(R))
        {
            CountSound(Report.Gameplay, Key);
        }
        if (Str::EqualsIgnoreCase(R.Source, "far-off dig"))
        {
            if (R.Volume > 0.25f)
            {
                Report.LoudDigs.push_back(Str::Printf("%s %.2f", R.Name.c_str(), R.Volume));
            }
            // LastDig starts below zero, so the first dig has nothing to be close to. Digs at
            // 10.0, 11.5 and 13.6 s give one close pair: the gap of 1.5 s counts, the gap of 2.1 s
            // does not.
            if (LastDig >= 0.0 && R.Time - LastDig < 2.0)
            {
                Report.CloseDigs += 1;
            }
            LastDig = R.Time;
        }
    }
    return Report;
}

// The limit itself still passes. A level of 0.4 is fine for an AMB_ loop and too loud for a loop
// of another name.
bool IsLoopTooLoud(const FString& SoundName, float Level) { return Level > (Begins(SoundName, "AMB_") ? 0.5f : 0.2f); }

// Null means the component has no entry. The pointer otherwise looks into Scales itself, so it
// must not be kept past a change to that map.
const float* FindSoundEntry(const TMap<TWeakObjectPtr<UAudioComponent>, float>& Scales, UAudioComponent* Component)
{
    const auto Entry = Scales.find(TWeakObjectPtr<UAudioComponent>(Component));
    return Entry == Scales.end() ? nullptr : &Entry->second;
}
} // namespace ZorvAutoTestMenuQuiet

namespace
{
using ZorvMenuAutoTest::Check;

// Counted on the step's clock, which starts again once the site is built, so the wait for the site
// does not shorten the listening.
constexpr float QuietListenSeconds = 100.f;

// The clock has to restart with the step, because At and Passed compare times counted from the
// step's beginning. They also expect StepTime to hold the current frame's DeltaSeconds already.
void Advance(FZorvMenuAutoTest& Run)
{
    Run.Step += 1;
    Run.StepTime = 0.f;
}

// The scripts call this on tick after tick; bStarted lets the line through once per run object.
// StepMenu calls it only at stage 0, so a return visit does not log a second start.
void LogStart(FZorvMenuAutoTest& Run)
{
    if (!Run.bStarted)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST start scenario=%s", ZorvAutoTest::CleanForLog(Run.Scenario).c_str());
    }
    Run.bStarted = true;
}

// The result is logged before the quit is asked for, and the step is parked so that the script's
// work is not repeated on a later tick.
void Finish(FZorvMenuAutoTest& Run)
{
    ZorvMenuAutoTest::LogResult(Run.Scenario);
    Run.Step = ZorvAutoTest::FinishedStep;
    Run.Menu.QuitGame();
}

/// "At t s": the one tick on which the step's clock reaches T.
bool At(const FZorvMenuAutoTest& Run, float DeltaSeconds, float T) { return Run.StepTime >= T && Run.StepTime - DeltaSeconds < T; }

// Without a viewport the label is "0x0" and OutWidth is 0, which makes the closing check of
// StepAspectMenu fail.
FString SizeLabel(int32& OutWidth)
{
    int32 W = 0, H = 0;
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        W = Viewport->GetRenderer().GetWidth();
        H = Viewport->GetRenderer().GetHeight();
    }
    OutWidth = W;
    return Str::Printf("%dx%d", W, H);
}
} // namespace

namespace
{
// --- "menu" ---

/// Real time when the join to an address where nobody hosts began. Process-wide: the failed
/// join brings the menu map back, and the visit that waits for its sentence is a new one.
double GJoinStartedAt = 0.0;

/// An address where nobody hosts, for certain: a loopback port this process holds open and
/// never reads, so no other program on a busy machine can be listening there. Held for the
/// life of the process (the failed join comes back on a new visit of the menu map).
FString SilentLoopbackAddress()
{
    static FUdpSocket Silent;
    if (!Silent.IsOpen())
    {
        FString Error;
        // Port 0 lets the system pick a free port; GetLocalPort then tells which one it was. Later
        // calls find the socket open and return the same address.
        if (!Silent.Open(FUdpAddress::Loopback(0), false, Error))
        {
            UE_LOG(LogZorvane, Warning, "menu: no silent port to dial (%s); dialling 127.0.0.1:7799", Error.c_str());
            return "127.0.0.1:7799";
        }
    }
    return Str::Printf("127.0.0.1:%d", Silent.GetLocalPort());
}

// A running total, so callers take differences. It reads 0 without a viewport, and MeasureFrame
// clamps the drop that this can cause.
double DrawnSecondsTotal()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    return Viewport ? Viewport->GetRenderer().GetDrawSeconds() : 0.0;
}

/// Passed when T falls within this tick.
bool Passed(const FZorvMenuAutoTest& Run, float DeltaSeconds, float T) { return At(Run, DeltaSeconds, T); }

// Loading and unloading count as well as the two drives, so a bot standing at the pile is hauling
// too.
int32 HaulingBots(const UWorld* World)
{
    int32 Count = 0;
    for (const AZorvCollectorBot* Bot : TActorRange<AZorvCollectorBot>(World))
    {
        const EZorvBotState S = Bot->State;
        Count += S == EZorvBotState::ToPile || S == EZorvBotState::Loading || S == EZorvBotState::ToUnload || S == EZorvBotState::Unloading ? 1 : 0;
    }
    return Count;
}

bool FontIsOwn(uint8 Slot) { return ZorvFonts::IsFontLoaded(Slot); }

// MenuFirstVisit calls this once, as it leaves step 0. BitesAtStart is the base from which step 2
// later tells that digging went on.
void MenuSiteBuilt(FZorvMenuAutoTest& Run, const AZorvAttractDirector& Site)
{
    Check(Site.Camera.Get() != nullptr, "attract site built and the cine camera is live");
    Check(Site.CollectorBots >= 3 && Site.Drones >= 1 && Site.BeltCount >= 5 && Site.Miners >= 1,
          Str::Printf("attract machines: %d collector bots, %d drone, %d belts, %d mining bot", Site.CollectorBots, Site.Drones, Site.BeltCount,
                      Site.Miners));
    Check(FontIsOwn(0) && FontIsOwn(1), "real UI fonts loaded (Alfa Slab One, Barlow Condensed)");
    Check(FontIsOwn(6) && FontIsOwn(7), "paperwork fonts loaded (Special Elite typewriter, Permanent Marker felt-tip)");
    Run.BitesAtStart = Site.BitesDug;
}

// Adds one frame to the run's sums, each as the difference from the previous call. After
// LastFrameAt has been set to -1 the next call only stores its readings and counts no frame, so a
// pause before measuring is not taken for a long frame.
void MeasureFrame(FZorvMenuAutoTest& Run)
{
    const double Now = FPlatformTime::Seconds();
    const double Cpu = FPlatformTime::ThreadSeconds();
    const double Drawn = DrawnSecondsTotal();
    if (Run.LastFrameAt >= 0.0)
    {
        const double Real = Now - Run.LastFrameAt;
        // Of 20 ms real with 15 ms drawn, 5 ms go to FrameSeconds. The clamp keeps a drawing total
        // that fell back from adding time that never passed.
        const double Draw = std::clamp(Drawn - Run.LastDrawTotal, 0.0, Real);
        Run.FrameSeconds += Real - Draw;
        Run.WorstFrameSeconds = std::max(Run.WorstFrameSeconds, Real - Draw);
        Run.DrawMs += 1000.0 * Draw;
        // The menu's frames here draw nothing (a self-test draws the frames its pictures need),
        // so the thread's processor time between two ticks is the menu's own work.
        Run.CpuFrameSeconds += std::max(Cpu - Run.LastCpuAt, 0.0);
        Run.FrameCount += 1;
    }
    Run.LastFrameAt = Now;
    Run.LastCpuAt = Cpu;
    Run.LastDrawTotal = Drawn;
}

// Runs one phase of the walk through the menu by gamepad and keys. The phases build on each other:
// phase 2 presses the item phase 1 left in focus, phase 3 reads the focus of the page phase 2
// opened, and phase 4 goes back from there. They cannot be reordered or skipped.
void FocusChecks(FZorvMenuAutoTest& Run, AZorvMenuHUD& Hud)
{
    AZorvMenuController& Menu = Run.Menu;
    FZorvUIContext& Ui = Hud.UIContext;
    switch (Run.FocusPhase)
    {
    case 1:
        // Starting with no focus and no ring makes the check prove that the d-pad press itself
        // brought them up.
        Ui.FocusedId.clear();
        Ui.bFocusVisible = false;
        Menu.InputKey(EKeys::Gamepad_DPad_Down);
        Check(Ui.bFocusVisible && Str::StartsWith(Ui.FocusedId, "M_", ESearchCase::IgnoreCase),
              Str::Printf("gamepad d-pad puts a focus ring on the job sheet (%s, %d controls)", Ui.FocusedId.c_str(), int32(Ui.FocusList.size())));
        // The cap of nine presses ends the walk when SETTINGS is never reached; the check after it
        // then fails and names the control where the walk stopped.
        for (int32 Press = 0; Press < 9 && !Str::EqualsIgnoreCase(Ui.FocusedId, "M_Settings"); ++Press)
        {
            Menu.InputKey(EKeys::Down);
        }
        Check(Str::EqualsIgnoreCase(Ui.FocusedId, "M_Settings"), Str::Printf("arrow keys walk the menu down to SETTINGS (at %s)", Ui.FocusedId.c_str()));
        Run.Shot("02a_focus_main");
        break;
    case 2:
        Menu.InputKey(EKeys::Gamepad_FaceButton_Bottom);
        Check(Menu.Page == EZorvMenuPage::Settings, "gamepad A presses the focused item (SETTINGS opens)");
        break;
    case 3:
        Check(Str::EqualsIgnoreCase(Ui.FocusedId, "ST_General"),
              Str::Printf("a page opened by keyboard puts the focus on its first control: the GENERAL tab (%s)", Ui.FocusedId.c_str()));
        Run.Shot("02b_focus_settings");
        break;
    case 4:
        Menu.InputKey(EKeys::Gamepad_FaceButton_Right);
        Check(Menu.Page == EZorvMenuPage::Main, "gamepad B goes back");
        // Leaves no ring behind for the pictures that follow.
        Ui.FocusedId.clear();
        Ui.bFocusVisible = false;
        break;
    default:
        break;
    }
}

// Takes the first visit from the built site to the start of a new one. Step 0 waits for the site,
// step 1 covers the title, the frame times and the focus walk, step 2 the camera shots and the
// machines, step 3 the remaining pages. It ends by setting stage 1 and starting a site, and the
// run is picked up again in MenuReturnVisit.
void MenuFirstVisit(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    AZorvMenuController& Menu = Run.Menu;
    UWorld* World = Menu.GetWorld();
    AZorvAttractDirector* Site = AZorvAttractDirector::Find(World);
    AZorvMenuHUD* Hud = Menu.GetHUD<AZorvMenuHUD>();
    UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(&Menu);
    const float T = Run.StepTime;
    switch (Run.Step)
    {
    case 0:
        // However long the site takes to build, Advance sets the clock to zero afterwards, so the
        // title times of step 1 count from a finished site.
        if (Site && Site->bBuilt)
        {
            MenuSiteBuilt(Run, *Site);
            Advance(Run);
        }
        break;
    case 1:
        if (Passed(Run, DeltaSeconds, 2.6f))
        {
            Run.Shot("00_title_rising");
        }
        if (Passed(Run, DeltaSeconds, 4.6f))
        {
            Run.Shot("01_title");
        }
        if (Passed(Run, DeltaSeconds, 7.5f))
        {
            Check(Menu.Page == EZorvMenuPage::Main, "menu revealed by itself after the title");
            Run.Shot("02_main");
            // Clears the sums and, through LastFrameAt, the base as well, so the measured frames
            // are only those of the revealed menu.
            Run.FrameSeconds = Run.WorstFrameSeconds = Run.DrawMs = Run.CpuFrameSeconds = 0.0;
            Run.FrameCount = 0;
            Run.LastFrameAt = -1.0;
        }
        // The window runs from 8 s to the first tick past 18 s. That tick is still measured; it
        // then sets FocusPhase to 1, which closes the window for good.
        if (T > 8.f && Run.FocusPhase == 0)
        {
            MeasureFrame(Run);
        }
        if (T > 18.f && Run.FocusPhase == 0)
        {
            // 1.2 s of processor time over 600 frames is 2 ms a frame, or 500 fps. The floors of
            // one frame and one microsecond keep both divisions from dividing by zero.
            const double Average = Run.CpuFrameSeconds / std::max(Run.FrameCount, 1);
            const double Fps = 1.0 / std::max(Average, 0.000001);
            const double RealAverage = Run.FrameSeconds / std::max(Run.FrameCount, 1);
            UE_LOG(LogZorvane, Display,
                   "AUTOTEST menu perf: avg %.2f ms (%.0f fps) of the game thread's processor time over %d frames; real time less drawing avg %.2f ms, "
                   "worst %.1f ms; render %.2f ms",
                   1000.0 * Average, Fps, Run.FrameCount, 1000.0 * RealAverage, 1000.0 * Run.WorstFrameSeconds, Run.DrawMs / std::max(Run.FrameCount, 1));
            // The frames here are not drawn, so this is the menu's own work on the game thread, not
            // a drawn frame's rate: the check says so.
            UE_LOG(LogZorvane, Display, "AUTOTEST menu 120 fps target of the game thread's work, drawing not counted: %s (%.0f fps)",
                   Fps >= 120.0 ? "met" : "NOT met", Fps);
            // Only the 60 fps bound, about 16.7 ms a frame, can fail the run; missing the 120 fps
            // target is just logged.
            Check(Fps >= 60.0, Str::Printf("the menu's game-thread work fits a 60 fps frame, drawing not counted (%.2f ms of processor time a frame, "
                                           "%.0f fps; target 120)",
                                           1000.0 * Average, Fps));
            Run.FocusPhase = 1;
            Run.FocusHudFrame = Hud ? Hud->DrawnFrames : 0;
        }
        {
            // The earliest time of each phase, indexed by FocusPhase; entry 0 only fills the place
            // of the measuring phase.
            static const float PhaseAt[] = {0.f, 18.1f, 18.2f, 18.7f, 18.9f};
            // Time alone is not enough: the HUD must also have drawn at least two frames since the
            // last phase. From frame 500 the next phase waits for 502, so that it reads the focus
            // and controls of a page already drawn.
            if (Run.FocusPhase >= 1 && Run.FocusPhase <= 4 && T > PhaseAt[Run.FocusPhase] && Hud && Hud->DrawnFrames > Run.FocusHudFrame + 1)
            {
                FocusChecks(Run, *Hud);
                Run.FocusPhase += 1;
                Run.FocusHudFrame = Hud->DrawnFrames;
            }
        }
        // FocusPhase reaches 5 only after all four phases have run, so slow frames delay this step
        // and do not cut the walk short.
        if (T > 19.2f && Run.FocusPhase == 5)
        {
            Advance(Run);
        }
        break;
    case 2:
    {
        // Six windows of 3.5 s, each cut to one shot: collector, belt, shaft, pit, drone, horizon.
        const float W = std::fmod(T, 3.5f);
        // Index counts the windows from 1. T = 8 s gives W = 1 and Index 3; T = 18 s gives W = 0.5
        // and Index 6, which the remainder below turns into shot 0. The horizon therefore comes
        // last.
        const int32 Index = int32(std::floor(T / 3.5f)) + 1;
        // The best moment of the whole step is kept, since on the tick of the check the bots may
        // all be between hauls.
        Run.MostHauling = std::max(Run.MostHauling, HaulingBots(World));
        if (Site && Index <= 6 && T <= 21.f)
        {
            const int32 Shot = Index % 6;
            // On the first tick of a window W is less than one frame, so the margin of one and a
            // half frames catches it. The condition can hold on two ticks running, and the jump is
            // then made again.
            const bool bFirst = W < 1.5f * DeltaSeconds || T < 1.5f * DeltaSeconds;
            if (bFirst)
            {
                if (AZorvAttractCamera* Cam = Site->Camera.Get())
                {
                    Cam->StopCameraFade();
                }
                // The camera's fade and the director's own flag are both ended before the jump, so
                // that the shot is not photographed through a fade.
                Site->bFading = false;
                Site->JumpToShot(Shot, false);
                Site->bFreezeShots = false;
                if (Hud)
                {
                    Hud->bShowHUD = true;
                }
            }
            // The place in the window one tick ago. Together with W it does for a window what At
            // does for the step; on a window's first tick it is below zero, so no time is missed.
            const float Before = W - DeltaSeconds;
            if (Before < 1.6f && W >= 1.6f)
            {
                Run.Shot(Str::Printf("03_menu_shot%d_%s", Shot, ZorvAttract::ShotName(Shot)));
            }
            // The first picture of a shot has the menu over it. The HUD then goes off until the
            // next window starts, which leaves the second picture with the bare scene.
            if (Before < 2.f && W >= 2.f && Hud)
            {
                Hud->bShowHUD = false;
            }
            // Both times lie inside the window of 3.5 s, so the picture is taken before the cut to
            // the next shot.
            const float Late = Shot == 3 ? 3.35f : 2.8f;
            if (Before < Late && W >= Late)
            {
                Run.Shot(Str::Printf("03_shot%d_%s", Shot, ZorvAttract::ShotName(Shot)));
            }
        }
        // The windows are over at 21 s. The HUD was last switched off in the sixth and has to come
        // back on before the pages of step 3 are photographed.
        if (T > 21.2f)
        {
            if (Hud)
            {
                Hud->bShowHUD = true;
            }
            if (Site)
            {
                Check(Site->BitesDug > Run.BitesAtStart + 10,
                      Str::Printf("the pit is being dug live (%d bites, %.0f L)", Site->BitesDug - Run.BitesAtStart, Site->LitresDug));
                Check(Site->FedLitres > 50.f, Str::Printf("belts carry parcels (%.0f L fed)", Site->FedLitres));
                Check(Run.MostHauling >= 1, Str::Printf("%d machines hauling", Run.MostHauling));
                // Puts the cursor at the end of the digging plan instead of waiting for it to get
                // there. Step 3 looks 0.6 s later and expects a low cursor again, the sign that
                // the plan has started over.
                Site->StepIndex = int32(Site->ExcavationSteps.size());
            }
            Menu.SetPage(EZorvMenuPage::Sites);
            Advance(Run);
        }
        break;
    }
    case 3:
        if (Passed(Run, DeltaSeconds, 0.6f) && Site)
        {
            Check(Site->StepIndex >= 1 && Site->StepIndex <= 98,
                  Str::Printf("attract pits backfill and digging restarts when the plan runs out (cursor %d)", Site->StepIndex));
        }
        if (Passed(Run, DeltaSeconds, 1.2f))
        {
            Run.Shot("04_sites");
            UE_LOG(LogZorvane, Display, "AUTOTEST menu: %d site(s) listed", int32(Menu.Sites.size()));
        }
        if (Passed(Run, DeltaSeconds, 1.5f))
        {
            Menu.SetPage(EZorvMenuPage::Join);
        }
        if (Passed(Run, DeltaSeconds, 7.5f))
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST menu: LAN search found %d site(s)", Sessions ? int32(Sessions->LanSites.size()) : -1);
            // The page's search answers after a second of real time, which a slow machine's
            // frames may not have reached yet: a search under way counts as much as its answer.
            Check(Sessions && (Sessions->LanListTime > 0.0 || Sessions->bLanSearching), "JOIN searches the LAN");
            Run.Shot("05_join");
        }
        if (Passed(Run, DeltaSeconds, 7.8f))
        {
            // Not an IPv4 address in either way: it has three parts, and 999 is above 255. The
            // join has to end in a message on the page.
            Menu.JoinAddress = "999.12.1";
            Menu.JoinTypedAddress();
        }
        if (Passed(Run, DeltaSeconds, 8.5f))
        {
            // The age limit keeps an old message from passing for this one; the join was tried 0.7
            // s earlier.
            Check(!Menu.Toast.empty() && Menu.Now() - Menu.ToastTime < 3.0,
                  Str::Printf("a bad address gets a clear error (\"%s\")", Menu.Toast.c_str()));
            Run.Shot("06_join_error");
        }
        if (Passed(Run, DeltaSeconds, 8.8f))
        {
            Menu.SetPage(EZorvMenuPage::NewSite);
            Check(Menu.Toast.empty(), "a page change clears the JOIN error (NEW SITE opens clean)");
            Menu.NewSiteName = "AUTOTEST QUARRY";
            // MenuReturnVisit looks for this choice again in the saved site's entry.
            Menu.bRelaxedChoice = true;
        }
        if (Passed(Run, DeltaSeconds, 10.f))
        {
            Run.Shot("07_newsite");
        }
        if (Passed(Run, DeltaSeconds, 11.f))
        {
            Menu.SetPage(EZorvMenuPage::Settings);
        }
        if (Passed(Run, DeltaSeconds, 12.2f))
        {
            Run.Shot("08_settings");
        }
        if (Passed(Run, DeltaSeconds, 13.f))
        {
            Menu.SetPage(EZorvMenuPage::NewSite);
            // Set before the start, because the travel leaves this menu and the next visit learns
            // only from the stage where the run stands.
            GZorvMenuTestStage = 1;
            UE_LOG(LogZorvane, Display, "AUTOTEST menu: New Site (relaxed) '%s'", Menu.NewSiteName.c_str());
            Menu.StartNewSite();
            Advance(Run);
        }
        break;
    default:
        break;
    }
}

// Serves the visits after the new site was left, by stage. Stage 2 goes through the switch at the
// end: the saved site, its pages, the screensaver, then a join that must fail. Stage 21 waits for
// that join's message, and stage 22 goes on to CONTINUE. Those two are tested first and return
// early, so their ticks never reach the switch and can use Step for themselves.
void MenuReturnVisit(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    AZorvMenuController& Menu = Run.Menu;
    const AZorvAttractDirector* Site = AZorvAttractDirector::Find(Menu.GetWorld());
    // A static of the controller class, so it outlives the menu object from which the site was
    // started.
    const FZorvStartedSite& Made = AZorvMenuController::LastStartedSite;
    if (GZorvMenuTestStage == 21)
    {
        // The network gives up on a silent host after seconds of real time: the run keeps to
        // the real clock while it waits, so that the menu's own clocks (and its time-out) see
        // the wait as it is.
        Run.RealClock.Keep(DeltaSeconds);
        // The message must also have stood for more than 0.6 s, which keeps the picture below
        // clear of the banner's first moments.
        if (Run.StepTime > 1.f && Str::Contains(Menu.Toast, "No answer", ESearchCase::IgnoreCase) && Menu.Now() - Menu.ToastTime > 0.6)
        {
            Check(true, Str::Printf("joining an address with no host fails with a clear message after %.0f s (\"%s\")", Run.StageTime,
                                    Menu.Toast.c_str()));
            Run.Shot("12_join_failed");
            GZorvMenuTestStage = 22;
            // Stage 22 counts its own steps from 0, and this visit may have come here with the
            // step of stage 2 still set.
            Run.Step = 0;
            Run.StepTime = 0.f;
        }
        else if (FPlatformTime::Seconds() - GJoinStartedAt > 45.0)
        {
            // A missing message fails the check but does not end the run: it goes on to stage 22
            // just as after a good answer.
            Check(false, Str::Printf("joining an address with no host reports an error within 45 s (banner: \"%s\")", Menu.Toast.c_str()));
            GZorvMenuTestStage = 22;
            Run.Step = 0;
            Run.StepTime = 0.f;
        }
        return;
    }
    if (GZorvMenuTestStage == 22)
    {
        if (Run.Step == 0 && Run.StepTime > 1.5f && Site && Site->bBuilt)
        {
            Menu.SetPage(EZorvMenuPage::Main);
            Advance(Run);
        }
        else if (Run.Step == 1 && Run.StepTime > 1.2f)
        {
            GZorvMenuTestStage = 3;
            UE_LOG(LogZorvane, Display, "AUTOTEST menu: Continue");
            // The click lands on the next frame, and the travel it starts unloads this menu at
            // once: the check is made where the menu travels.
            AZorvMenuController::FTravelSink& Sink = AZorvMenuController::TravelSink();
            // The new sink keeps a copy of the old one and calls it after the check, so the travel
            // still takes place. It has to be in place before the click below.
            Sink = [Travel = Sink](AZorvMenuController& Controller, const FString& Map, const FString& Options) {
                Check(Str::Contains(Options, "load=", ESearchCase::IgnoreCase), "main menu: a mouse click on CONTINUE loads the site");
                Travel(Controller, Map, Options);
            };
            ZorvAutoTestUi::ClickHitBox(Menu.GetHUD(), FName("M_Continue"));
            Advance(Run);
        }
        else if (Run.Step == 2 && Run.StepTime > 1.f)
        {
            // Still here: the click started no travel. CONTINUE's own action goes on with the run.
            Check(false, "main menu: a mouse click on CONTINUE loads the site");
            Menu.HandleClick("M_Continue");
            Run.Step = ZorvAutoTest::FinishedStep;
        }
        return;
    }
    switch (Run.Step)
    {
    case 0:
        // The quit's thumbnail lands on the thread pool as fast as the disk allows; the run
        // keeps to the real clock meanwhile.
        if (ZorvSiteThumbnail::IsThumbnailOnItsWay())
        {
            Run.RealClock.Keep(DeltaSeconds);
        }
        // The wait for the thumbnail ends after 600 s at the latest. The run then goes on, and the
        // thumbnail check below tells whether the file is there.
        if (Site && Site->bBuilt && Run.StepTime > 1.f && (!ZorvSiteThumbnail::IsThumbnailOnItsWay() || Run.StepTime > 600.f))
        {
            Menu.LeaveTitle();
            // The list is read again before NewestSite is looked at, so that the checks judge the
            // site saved by the quit.
            Menu.RefreshSites();
            const bool bHas = Menu.bHasSites;
            const FZorvSiteInfo& Newest = Menu.NewestSite;
            // Testing bHas first keeps whatever NewestSite holds from counting when no site was
            // found.
            Check(bHas && Str::EqualsIgnoreCase(Newest.Slot, Made.Slot),
                  Str::Printf("quitting to the menu saved the site; CONTINUE offers it (%s)", bHas ? Newest.Slot.c_str() : "none"));
            Check(bHas && Str::EqualsIgnoreCase(Newest.DisplayName, Made.DisplayName) && Newest.bRelaxed,
                  Str::Printf("site list shows its name and settings (\"%s\", %s)", Newest.DisplayName.c_str(), Newest.CardLine().c_str()));
            Check(FFileManager::Get().FileExists(ZorvSaveSlot::ThumbnailPath(Made.Slot)), "the site has a thumbnail");
            Check(bHas && Newest.Seed == Made.Seed && Newest.Gen >= 2,
                  Str::Printf("the site list keeps the site's seed (%s, picked %d)", bHas ? Newest.GroundLine().c_str() : "-", Made.Seed));
            Advance(Run);
        }
        break;
    case 1:
        if (Passed(Run, DeltaSeconds, 1.5f))
        {
            Run.Shot("09_continue");
        }
        if (Passed(Run, DeltaSeconds, 2.f))
        {
            Menu.SetPage(EZorvMenuPage::Sites);
        }
        if (Passed(Run, DeltaSeconds, 3.5f))
        {
            Run.Shot("10_sites_thumbnail");
        }
        if (Passed(Run, DeltaSeconds, 4.f))
        {
            Menu.SetPage(EZorvMenuPage::Main);
            Menu.bTestAllowScreensaver = true;
            // Puts the idle time just past 30 s instead of waiting for it. The check follows 3.5 s
            // later, which leaves the fade time to run.
            Menu.IdleSeconds = 31.f;
        }
        if (Passed(Run, DeltaSeconds, 7.5f))
        {
            Check(Menu.bIdle && Site && Site->bTitleMode, "idle 30 s: screensaver (menu fades, title returns, horizon shot back in the cycle)");
            Run.Shot("11_screensaver");
        }
        if (Passed(Run, DeltaSeconds, 8.f))
        {
            // The screensaver is forbidden again and ended here, before the JOIN page opens, so it
            // cannot come up during the wait for the network.
            Menu.bTestAllowScreensaver = false;
            Menu.bIdle = false;
            // The stage, like GJoinStartedAt below, is set before the join is sent: the failure
            // may bring up a new menu, and these two globals are what it goes by.
            GZorvMenuTestStage = 21;
            Menu.SetPage(EZorvMenuPage::Join);
            Menu.JoinAddress = SilentLoopbackAddress();
            // The host's silence is timed by the network on the real clock, not in game time.
            GJoinStartedAt = FPlatformTime::Seconds();
            Menu.JoinTypedAddress();
            Advance(Run);
        }
        break;
    default:
        break;
    }
}
} // namespace

namespace ZorvMenuScripts
{
// Photographs the title and the main, new-site, video settings and locker pages in turn, then ends
// the run. The window's size leads each picture's name, so runs in different window shapes keep
// their pictures apart.
void StepAspectMenu(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    AZorvMenuController& Menu = Run.Menu;
    int32 Width = 0;
    const FString Size = SizeLabel(Width);
    LogStart(Run);
    switch (Run.Step)
    {
    case 0:
        // This step goes by the menu's title clock, not by StepTime, so the picture shows the same
        // moment of the title however late the script began.
        if (Menu.TitleClock >= 5.3f)
        {
            Run.Shot(Size + "_00_title");
            Advance(Run);
        }
        break;
    case 1:
        if (Menu.Page != EZorvMenuPage::Main)
        {
            // Holds the clock at zero until the main page is up, so the 2.5 s count from the
            // page's appearance.
            Run.StepTime = 0.f;
        }
        else if (Run.StepTime > 2.5f)
        {
            Run.Shot(Size + "_01_main");
            Advance(Run);
        }
        break;
    case 2:
        // The times count from the start of this step. Each page is opened at least 0.8 s before
        // its picture, which gives it time to settle.
        if (At(Run, DeltaSeconds, 2.8f))
        {
            Menu.SetPage(EZorvMenuPage::NewSite);
        }
        if (At(Run, DeltaSeconds, 3.6f))
        {
            Run.Shot(Size + "_02_newsite");
        }
        if (At(Run, DeltaSeconds, 3.8f))
        {
            // The tab is chosen before the page opens, so the page comes up on it.
            ZorvSettingsForm::ActiveTab = 1;
            Menu.SetPage(EZorvMenuPage::Settings);
        }
        if (At(Run, DeltaSeconds, 4.6f))
        {
            Run.Shot(Size + "_03_settings_video");
        }
        if (At(Run, DeltaSeconds, 4.8f))
        {
            Menu.SetPage(EZorvMenuPage::Locker);
        }
        if (At(Run, DeltaSeconds, 7.f))
        {
            Run.Shot(Size + "_04_employee_file");
        }
        if (At(Run, DeltaSeconds, 7.3f))
        {
            Menu.SetPage(EZorvMenuPage::Main);
        }
        if (Run.StepTime > 7.8f)
        {
            // Asks only for a menu HUD and a viewport with some width; the look of the pages is
            // left to the pictures.
            Check(Menu.GetHUD<AZorvMenuHUD>() && Width > 0, Str::Printf("aspectmenu at %s", Size.c_str()));
            Finish(Run);
        }
        break;
    default:
        break;
    }
}

// Picks the visit by the global stage. Stage 1, the time between starting the site and coming
// back, matches neither branch, so nothing is done in it.
void StepMenu(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    if (GZorvMenuTestStage == 0)
    {
        LogStart(Run);
        MenuFirstVisit(Run, DeltaSeconds);
    }
    else if (GZorvMenuTestStage >= 2)
    {
        MenuReturnVisit(Run, DeltaSeconds);
    }
}

// Leaves the menu alone for QuietListenSeconds, then judges it in two ways: the FX history tells
// what was played up to then, and the audio components of the world's actors tell which loops
// sound at that moment and how loud.
void StepMenuQuiet(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    (void)DeltaSeconds;
    AZorvMenuController& Menu = Run.Menu;
    UWorld* World = Menu.GetWorld();
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(&Menu);
    const AZorvAttractDirector* Site = AZorvAttractDirector::Find(World);
    FAudioDevice* Device = FAudioDevice::Get();
    LogStart(Run);
    switch (Run.Step)
    {
    case 0:
        if (Site && Site->bBuilt && FX && Run.StepTime > 2.f)
        {
            if (Device)
            {
                // The checks read the history and the components' own levels, not what leaves the
                // device, so the run can be mute.
                Device->SetTransientPrimaryVolume(0.f);
            }
            Check(FX->IsMenuWorld(), "the FX subsystem knows this is the menu's attract site");
            UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet: watching %.0f s of the main menu (%s)", QuietListenSeconds,
                   Device ? "audio device on" : "no audio device: -nosound");
            Advance(Run);
        }
        break;
    case 1:
    {
        if (Run.StepTime <= QuietListenSeconds || !FX)
        {
            break;
        }
        using namespace ZorvAutoTestMenuQuiet;
        const FQuietReport Report = ReadHistory(FX->SoundHistory);
        UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet played: %s", ZorvAutoTest::CleanForLog(JoinSoundCounts(Report.Played)).c_str());
        UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet kept silent: %s", ZorvAutoTest::CleanForLog(JoinSoundCounts(Report.KeptSilent)).c_str());
        Check(Report.Gameplay.empty(), Str::Printf("ZORV-26 no gameplay event sound plays behind the main menu in %.0f s (played: %s)",
                                                   QuietListenSeconds, JoinSoundCounts(Report.Gameplay).c_str()));
        TArray<FString> Loops, TooLoud;
        int32 Ambient = 0;
        for (AActor* Actor : TActorRange<AActor>(World))
        {
            TArray<UAudioComponent*> Audio;
            Actor->GetComponents(Audio);
            for (UAudioComponent* Component : Audio)
            {
                USoundBase* Sound = Component->GetSound();
                if (!Sound || !Component->IsPlaying())
                {
                    continue;
                }
                const float* Kept = ZorvAutoTestMenuQuiet::FindSoundEntry(FX->MenuLoopVolumes, Component);
                // A stored scale of 0.8 with a multiplier of 0.5 gives 0.4, fine for an ambient
                // loop and too loud for another. A component without an entry counts by its
                // multiplier alone.
                const float Level = (Kept ? *Kept : 1.f) * Component->VolumeMultiplier;
                Loops.push_back(Str::Printf("%s %.2f", Sound->GetName().c_str(), Level));
                Ambient += Str::StartsWith(Sound->GetName(), "AMB_", ESearchCase::IgnoreCase) ? 1 : 0;
                if (IsLoopTooLoud(Sound->GetName(), Level))
                {
                    TooLoud.push_back(Sound->GetName());
                }
            }
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet loops now: %s", Loops.empty() ? "none" : Str::Join(Loops, ", ").c_str());
        // Loops are judged only when there is a device; the checks on the history run without one
        // too.
        if (Device)
        {
            Check(Ambient > 0, "ZORV-26 the menu keeps a soft ambient bed (forest / river loop playing)");
            Check(TooLoud.empty(), Str::Printf("ZORV-26 the background loops are quiet (ambient at most 0.5, machinery 0.2): %s",
                                               TooLoud.empty() ? "all quiet" : Str::Join(TooLoud, ", ").c_str()));
        }
        // One dig above the limit, or one pair too close together, is enough to fail.
        Check(Report.LoudDigs.empty() && Report.CloseDigs == 0,
              Str::Printf("ZORV-26 far-off digging stays quiet (at most 0.25) and occasional (2 s apart): %d loud, %d too close",
                          int32(Report.LoudDigs.size()), Report.CloseDigs));
        Finish(Run);
        break;
    }
    default:
        break;
    }
}
} // namespace ZorvMenuScripts
