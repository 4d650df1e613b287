// The video settings and the screen's shape, played as a player would from the pause menu:
//   "video"      a first launch (borderless at the desktop size, the interface defaults), the
//                gamepad walk to WINDOW MODE and RESOLUTION, APPLY and the keep slip that puts
//                the old window back by itself; then a smaller window kept, render scale, sync,
//                frame cap, HUD width and the pause when the window loses focus, alone and in
//                co-op. It must run in a saved folder of its own.
//   "videocheck" the second launch in that folder: what "video" kept survived, then the HUD
//                width and the field of view on a window wider than 16:9.
//   "aspect"     the window's shape logged, and the HUD, pause menu, VIDEO tab, catalog, shift
//                report and employee file shot under the window size's name.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestVideo.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
using namespace ZorvAutoTestVideo;

// The section of the game user settings file where "video" leaves the window it kept.
constexpr const char* VideoTestSection = "ZorvVideoTest";

// What the family keeps across ticks (the process plays one scenario).
struct FVideoRun
{
    // The window as measured on the first launch, in pixels. It is the size the keep slip has to
    // bring back in step 6, so it is taken before the first resolution change.
    FIntPoint WindowSize{0, 0};
    // The size the RESOLUTION row last stepped to. Step 4 sets it for the try that is left to time
    // out, and step 7 overwrites it for the one that is kept.
    FIntPoint PickedSize{0, 0};
    /// When APPLY put the keep slip up, real seconds.
    double AppliedAtSeconds = 0.0;
    /// The step time at which the slip was first seen gone back by itself; below 0 before.
    float RevertSeenAt = -1.f;
    TWeakObjectPtr<AZorvPlayerState> Crewmate;
};
// A function static, made on the first call and alive until the process ends. FVideoTick is
// rebuilt each tick, so whatever one step measures for a later one has to be kept here.
FVideoRun& Run()
{
    static FVideoRun Instance;
    return Instance;
}

// What one tick works with, filled in by StepVideo and thrown away afterwards. Pawn and PC are not
// null, since StepVideo returns early without them. World, GameState, Hud and Engine can be null,
// and the references point at the live settings, so writing through them changes the game.
struct FVideoTick
{
    AZorvAutoTest& R;
    AZorvCharacter* Pawn;
    AZorvPlayerController* PC;
    UWorld* World;
    AZorvGameState* GameState;
    AZorvHUD* Hud;
    FZorvEngineUserSettings* Engine;
    FZorvVideoSettings& Video;
    FZorvUserSettings& User;
    // True once the terrain has its voxel world and both the game state and the HUD exist. The
    // first step of the three scenarios waits for it, which is why StepAspect can use Hud there
    // without a null test.
    bool bReady;
    bool bFirstTick;

    // Presses a button by its id straight through the HUD, with no mouse position or focus
    // involved. Without a HUD nothing is clicked, and the check that follows reports the unchanged
    // value.
    void Click(const char* Id) const
    {
        if (Hud)
        {
            Hud->NotifyHitBoxClick(FName(Id));
        }
    }
    // Compares without regard to case, so an id that differs from the code's spelling in capitals
    // still matches.
    bool FocusIs(const char* Id) const { return Str::EqualsIgnoreCase(FocusedWidgetId(PC), Id); }
    FString Focus() const { return FocusedWidgetId(PC); }
    FIntPoint EngineResolution() const { return Engine ? Engine->GetScreenResolution() : FIntPoint(0, 0); }
    // Gives -1 without engine settings. The checks compare with 1 (borderless) or 2 (windowed), so
    // a missing object fails them instead of passing as a real mode.
    int32 EngineMode() const { return Engine ? Engine->GetFullscreenMode() : -1; }
    bool Paused() const { return World && World->IsPaused(); }
};

bool Near(float A, float B, float Tolerance) { return std::fabs(A - B) <= Tolerance; }

FString SizeText(const FIntPoint& Size) { return SizeLabel(Size); }

bool FileHas(const FString& Text, const FString& Needle) { return Str::Contains(Text, Needle, ESearchCase::IgnoreCase); }

// Step 0 of "video". It checks what a first launch chose, both in memory and in the settings file,
// then turns the borderless window into a plain one of the same size so the menu steps have a
// window they can shrink.
void VideoFirstLaunch(FVideoTick& T)
{
    AZorvAutoTest& R = T.R;
    if (!T.bReady || !R.After(3.f))
    {
        return;
    }
    // This has to come before the first write. Later steps change and save settings, so a run
    // without its own folder is ended here with the settings untouched.
    const bool bOwnFolder = ZorvSettings::CanWriteUserConfig();
    R.Check(bOwnFolder, "video runs in its own saved folder (-saveddirsuffix), never the player's settings");
    if (!bOwnFolder)
    {
        R.Finish();
        return;
    }
    const FIntPoint Desktop = ZorvSettings::GetDesktopResolution();
    R.Check(T.Video.bFirstLaunch && T.EngineMode() == 1 && T.EngineResolution() == Desktop,
            Str::Printf("first launch: borderless at the desktop resolution (%s, %s)", ZorvSettings::WindowModeText(T.EngineMode()).c_str(),
                        SizeText(T.EngineResolution()).c_str()));
    // Read back from disk, because the values in memory would look right even if the first launch
    // had not been saved.
    const FString File = ReadSettingsFile();
    R.Check(FileHas(File, "VideoConfigured=True") && FileHas(File, "FullscreenMode=1"),
            Str::Printf("first launch written to this run's GameUserSettings.ini (%s)", GetSettingsFilePath().c_str()));
    const float Percentage = GetConsoleFloat("r.ScreenPercentage");
    // The setting is a whole number and the console variable a float, so 0.6 leaves room for
    // rounding while a difference of one whole percent still fails.
    R.Check(T.User.RenderScale == ZorvSettings::DefaultRenderScale(Desktop) && Near(Percentage, float(T.User.RenderScale), 0.6f),
            Str::Printf("render scale defaults to ~4K worth of pixels: %d%% on %s (r.ScreenPercentage %.0f)", T.User.RenderScale,
                        SizeText(Desktop).c_str(), Percentage));
    const float Method = GetConsoleFloat("r.AntiAliasingMethod");
    R.Check(std::lround(Method) == 4, Str::Printf("TSR upscales (r.AntiAliasingMethod %.0f)", Method));
    R.Check(T.User.HudWidth == 1 && T.User.PauseOnFocusLoss, "defaults: HUD width 21:9, pause when alt-tabbed on");
    // The view is drawn with the horizontal field of view that keeps the 16:9 vertical one.
    const FIntPoint Window = GetWindowSize();
    const float Seen = GetHorizontalFov();
    R.Check(Seen > 0.f && Near(Seen, ExpectedHorizontalFov(T.User.FieldOfView, AspectOf(Window)), 0.5f),
            "Hor+: the local player keeps the vertical FOV (wider screens see more to the sides)");
    // Remembered before the mode changes. On a desktop of 2560x1440, for example, the borderless
    // window measures 2560x1440 and that becomes the windowed size that step 6 expects back.
    Run().WindowSize = Window;
    if (T.Engine)
    {
        // Mode 2 is windowed. Mode and size are both set before the one apply call, so the window
        // goes to its new state in a single change.
        T.Engine->SetFullscreenMode(2);
        T.Engine->SetScreenResolution(Window);
        T.Engine->ApplyResolutionSettings(false);
    }
    // The change above went directly to the engine, past the video settings. Step 4 expects
    // WindowMode 2 there although no button has picked it, so the current state is captured before
    // the menu opens.
    T.Video.CaptureCurrent();
    R.NextStep();
}

// The "video" scenario, one case for each step. A case waits for its time since the step began,
// acts, checks and calls NextStep. Check does not end the run, so a failed check is followed by
// the rest of the steps, and later steps build on what earlier ones left set.
void StepVideoRun(FVideoTick& T)
{
    AZorvAutoTest& R = T.R;
    FVideoRun& V = Run();
    switch (R.Step)
    {
    case 0:
        VideoFirstLaunch(T);
        break;
    case 1:
        if (R.After(0.3f))
        {
            PressKey(T.PC, "Gamepad_Special_Right");
            R.Check(T.PC->bPauseMenuOpen, "gamepad Start opens the pause menu");
            R.NextStep();
        }
        break;
    case 2:
        if (R.After(0.3f))
        {
            PressKey(T.PC, "Gamepad_DPad_Down");
            // One press has been made already, so this allows eleven in total. The limit matters
            // if SETTINGS cannot be reached: the loop ends and the check below names the widget
            // where the focus stopped.
            for (int32 I = 0; I < 10 && !T.FocusIs("P_Settings"); ++I)
            {
                PressKey(T.PC, "Gamepad_DPad_Down");
            }
            R.Check(T.FocusIs("P_Settings"), Str::Printf("the d-pad walks the pause menu to SETTINGS (at %s)", T.Focus().c_str()));
            // A key press takes effect within the call, so the line after it can already check the
            // result in the same tick.
            PressKey(T.PC, "Gamepad_FaceButton_Bottom");
            R.Check(T.PC->bPauseSettingsOpen, "A opens the settings form");
            R.NextStep();
        }
        break;
    case 3:
        if (R.After(0.3f))
        {
            PressKey(T.PC, "Gamepad_DPad_Down");
            PressKey(T.PC, "Gamepad_DPad_Right");
            R.Check(T.FocusIs("ST_Video"), Str::Printf("d-pad right reaches the VIDEO tab (at %s)", T.Focus().c_str()));
            PressKey(T.PC, "Gamepad_FaceButton_Bottom");
            R.Check(ZorvSettingsForm::ActiveTab == 1, "A opens the VIDEO tab");
            R.NextStep();
        }
        break;
    case 4:
        if (R.AtTime(0.4f))
        {
            R.Shot("01_video_tab");
        }
        // The shot at 0.4 s comes before the focus moves, so the picture shows the tab as it
        // opened. This block runs later and leaves the step.
        if (R.After(0.8f))
        {
            PressKey(T.PC, "Gamepad_DPad_Down");
            PressKey(T.PC, "Gamepad_DPad_Right");
            R.Check(T.FocusIs("V_Mode+"), Str::Printf("the d-pad reaches the WINDOW MODE row (at %s)", T.Focus().c_str()));
            // The focus stands on the right button of the WINDOW MODE row. Down keeps to the
            // right-hand side of the next row, and left then crosses to its minus button, which
            // steps the size down.
            PressKey(T.PC, "Gamepad_DPad_Down");
            PressKey(T.PC, "Gamepad_DPad_Left");
            R.Check(T.FocusIs("V_Res-"), Str::Printf("and the RESOLUTION row (at %s)", T.Focus().c_str()));
            PressKey(T.PC, "Gamepad_FaceButton_Bottom");
            // Pressing the button changes the pending choice in the video settings. The real
            // window keeps its size until APPLY, which is why the check below asks for unapplied
            // changes.
            V.PickedSize = T.Video.Resolution;
            UE_LOG(LogZorvane, Display, "AUTOTEST video: windowed sizes offered %d (desktop %s)", int32(FZorvVideoSettings::ListResolutions(2).size()),
                   SizeText(ZorvSettings::GetDesktopResolution()).c_str());
            R.Check(T.Video.HasUnappliedChanges() && V.PickedSize != V.WindowSize && T.Video.WindowMode == 2,
                    Str::Printf("RESOLUTION < picks a smaller window: %s (from %s), not applied yet", SizeText(V.PickedSize).c_str(),
                                SizeText(V.WindowSize).c_str()));
            R.NextStep();
        }
        break;
    case 5:
        if (R.After(0.3f))
        {
            PressKey(T.PC, "Gamepad_DPad_Down");
            R.Check(T.FocusIs("V_Apply"), Str::Printf("down to APPLY (at %s)", T.Focus().c_str()));
            PressKey(T.PC, "Gamepad_FaceButton_Bottom");
            // Taken from the real clock, as the game is paused behind the menu and its own time
            // would not measure the wait.
            V.AppliedAtSeconds = FPlatformTime::Seconds();
            R.Check(T.Video.KeepDeadline > 0, "APPLY: KEEP THESE SETTINGS? is up, counting down");
            R.NextStep();
        }
        break;
    case 6:
        // The window needs some time to take its new size after APPLY, so it is measured 1.5 s
        // later and not in the tick of the key press.
        if (R.AtTime(1.5f))
        {
            R.Check(GetWindowSize() == V.PickedSize, Str::Printf("the window is %s now (applied)", SizeText(GetWindowSize()).c_str()));
            R.Check(T.FocusIs("VC_Keep"), Str::Printf("the slip takes the focus: KEEP (at %s)", T.Focus().c_str()));
            R.Shot("02_keep_slip");
        }
        // The slip counts down on the real clock: the step goes on half a second after it has
        // gone back (or, should it never, 17 s on).
        if (R.After(1.5f) && T.Video.RevertCount > 0 && V.RevertSeenAt < 0.f)
        {
            // The test for a value below 0 lets this run once, so later ticks do not push the time
            // on. If the slip goes back at 15.1 s of step time, the checks below run at about 15.6
            // s, when the window has had time to resize.
            V.RevertSeenAt = R.StepTime;
        }
        // The second half is the way out if the slip stays up: at 17 s the checks run anyway and
        // fail, and the scenario does not hang in this step.
        if ((V.RevertSeenAt >= 0.f && R.After(V.RevertSeenAt + 0.5f)) || R.After(17.f))
        {
            const double Waited = FPlatformTime::Seconds() - V.AppliedAtSeconds;
            // RevertCount must be exactly 1, so a slip that went back twice fails as well.
            // AppliedAtSeconds was read just after the key press, a little later than the
            // countdown began, so half a second is allowed: with 15 s to keep, 14.5 s is the least
            // accepted.
            R.Check(T.Video.KeepDeadline <= 0 && T.Video.RevertCount == 1 && T.EngineResolution() == V.WindowSize && Waited >= T.Video.KeepSeconds - 0.5,
                    Str::Printf("no answer in 15 s: it went back by itself (%s, %.1f s after APPLY)", SizeText(T.EngineResolution()).c_str(), Waited));
            R.Check(GetWindowSize() == V.WindowSize, Str::Printf("and the window is %s again", SizeText(GetWindowSize()).c_str()));
            R.Shot("03_reverted");
            R.NextStep();
        }
        break;
    case 7:
        if (R.After(0.5f))
        {
            // The second try goes through clicks and not the d-pad. The choice starts again from
            // the size that came back, so PickedSize is read anew and not taken from step 4.
            T.Click("V_Res-");
            V.PickedSize = T.Video.Resolution;
            T.Click("V_Apply");
            R.NextStep();
        }
        break;
    case 8:
        if (R.After(1.5f))
        {
            R.Check(T.Video.KeepDeadline > 0 && T.FocusIs("VC_Keep"), "second APPLY: the slip, KEEP focused");
            R.Check(GetWindowSize() == V.PickedSize, Str::Printf("the window is %s (applied)", SizeText(GetWindowSize()).c_str()));
            // KEEP has the focus, as checked above, so this press answers the slip. The file is
            // read straight after it, which means KEEP has to confirm and write within the key
            // press to pass.
            PressKey(T.PC, "Gamepad_FaceButton_Bottom");
            const FString File = ReadSettingsFile();
            const FIntPoint Confirmed = T.Engine ? T.Engine->GetLastConfirmedScreenResolution() : FIntPoint(0, 0);
            const int32 ConfirmedMode = T.Engine ? T.Engine->GetLastConfirmedFullscreenMode() : -1;
            R.Check(T.Video.KeepDeadline <= 0 && Confirmed == V.PickedSize && ConfirmedMode == 2,
                    Str::Printf("KEEP: windowed %s confirmed", SizeText(Confirmed).c_str()));
            // The width alone is looked for in the file. The height is covered by the comparison
            // of both numbers with the confirmed size above.
            R.Check(FileHas(File, Str::Printf("ResolutionSizeX=%d", V.PickedSize.X)) && FileHas(File, "FullscreenMode=2"),
                    "and written to GameUserSettings.ini");
            if (GConfig)
            {
                // The size is left as text, such as 1920x1080, for "videocheck" to compare with
                // what the engine starts with. The flush puts it on disk, since the reader is
                // another process.
                GConfig->SetString(VideoTestSection, "Kept", SizeText(V.PickedSize), GGameUserSettingsIni);
                GConfig->Flush(GGameUserSettingsIni);
            }
            R.NextStep();
        }
        break;
    case 9:
        if (R.After(0.4f))
        {
            // Two clicks must take off 10 points, so one click is worth 5: from 100 the scale goes
            // to 95 and then 90. "videocheck" counts on the same 10 points being gone.
            const int32 OldScale = T.User.RenderScale;
            T.Click("V_Scale-");
            T.Click("V_Scale-");
            const float Percentage = GetConsoleFloat("r.ScreenPercentage");
            R.Check(T.User.RenderScale == OldScale - 10 && Near(Percentage, float(T.User.RenderScale), 0.6f),
                    Str::Printf("RENDER SCALE %d%% -> %d%%: r.ScreenPercentage %.0f (TSR upscales)", OldScale, T.User.RenderScale, Percentage));
            // The starting state is not assumed. The click must flip whatever it was, and the
            // console variable must follow.
            const bool bWasOn = FZorvVideoSettings::IsVSync();
            T.Click("V_VSync+");
            const bool bOn = FZorvVideoSettings::IsVSync();
            const float Sync = GetConsoleFloat("r.VSync");
            R.Check(bOn != bWasOn && std::lround(Sync) == (bOn ? 1 : 0), Str::Printf("VSYNC %s (r.VSync %.0f)", bOn ? "on" : "off", Sync));
            // If the click above turned VSync off, a second one turns it on again, because
            // "videocheck" expects to find it on.
            if (!bOn)
            {
                T.Click("V_VSync+");
            }
            // Steps the cap down until it reads 60, with ten clicks at most. If 60 is not among
            // the offered caps the loop still ends and the check below fails.
            for (int32 I = 0; I < 10 && FZorvVideoSettings::GetFrameCap() != 60; ++I)
            {
                T.Click("V_Cap-");
            }
            const float MaxFps = GetConsoleFloat("t.MaxFPS");
            R.Check(FZorvVideoSettings::GetFrameCap() == 60 && Near(MaxFps, 60.f, 0.5f), Str::Printf("FRAME CAP 60 (t.MaxFPS %.0f)", MaxFps));
            // From 1 (21:9) to 2 (16:9). It is left at this value, which differs from the default,
            // so the second launch can tell a saved setting from a fresh one.
            T.Click("V_Hud+");
            R.Check(T.User.HudWidth == 2, Str::Printf("HUD WIDTH steps to %s", ZorvSettings::HudWidthText(T.User.HudWidth).c_str()));
            T.Click("V_Pause+");
            R.Check(!T.User.PauseOnFocusLoss, "PAUSE WHEN ALT-TABBED: off");
            // Turns the pause back on after the click above turned it off. Step 10 needs it on,
            // and so does the check after the restart.
            T.Click("V_Pause+");
            R.Shot("04_video_set");
            R.NextStep();
        }
        break;
    case 10:
        if (R.After(0.5f))
        {
            // The menu is still open from step 1. It is closed first, so that finding it open
            // again proves that losing the focus opened it.
            T.PC->SetPauseMenuOpen(false);
            // The controller's focus handler is called directly, so no real window has to lose its
            // focus for the test.
            T.PC->HandleWindowFocus(false);
            R.Check(T.PC->bPausedBySelf && T.Paused() && T.PC->bPauseMenuOpen && T.PC->bShowMouseCursor,
                    "solo, focus lost: the game pauses, the pause menu opens, the mouse is released");
            R.NextStep();
        }
        break;
    case 11:
        if (R.AtTime(0.4f))
        {
            R.Shot("05_paused_away");
        }
        if (R.After(1.f))
        {
            T.PC->HandleWindowFocus(true);
            // Gaining the focus must not resume the game by itself. The click on RESUME below is
            // what clears the pause, the menu and the mouse cursor together.
            R.Check(T.Paused() && T.PC->bPauseMenuOpen, "back in: still paused until RESUME (nothing happens behind the notes)");
            T.Click("P_Resume");
            R.Check(!T.Paused() && !T.PC->bPauseMenuOpen && !T.PC->bShowMouseCursor && !T.PC->bPausedBySelf,
                    "RESUME: the site runs again and the mouse is captured for looking");
            // Written straight into the setting for this one check and put back to true below. The
            // save comes after that, so the file keeps the value "videocheck" looks for.
            T.User.PauseOnFocusLoss = false;
            T.PC->HandleWindowFocus(false);
            R.Check(!T.Paused() && !T.PC->bPauseMenuOpen, "pause when alt-tabbed off: the site keeps running");
            T.PC->HandleWindowFocus(true);
            T.User.PauseOnFocusLoss = true;
            T.User.Save();
            // A bare player state, with no controller or character behind it, makes the game state
            // count two players. That is enough to try the co-op rule without a second machine.
            if (AZorvPlayerState* Bev = T.World->SpawnActor<AZorvPlayerState>())
            {
                Bev->SetPlayerName("Bev");
                if (T.GameState)
                {
                    T.GameState->AddPlayerState(Bev);
                }
                V.Crewmate = Bev;
            }
            R.NextStep();
        }
        break;
    case 12:
        if (R.After(0.3f))
        {
            // The setting is on again here, so the extra player is what keeps the game from
            // pausing. The same call did pause it in step 10, when the player was alone.
            T.PC->HandleWindowFocus(false);
            const int32 Players = T.GameState ? int32(T.GameState->PlayerArray.size()) : 0;
            R.Check(Players >= 2 && !T.Paused() && !T.PC->bPausedBySelf, Str::Printf("co-op (%d on site), focus lost: the site keeps running", Players));
            T.PC->HandleWindowFocus(true);
            if (AZorvPlayerState* Bev = V.Crewmate.Get())
            {
                // Taken off the player list before it is destroyed, so the game state is not left
                // with an entry for an actor that is gone.
                if (T.GameState)
                {
                    T.GameState->RemovePlayerState(Bev);
                }
                Bev->Destroy();
            }
            T.PC->RestoreGameInput();
            R.NextStep();
        }
        break;
    case 13:
        if (R.After(0.5f))
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST video: settings in %s", GetSettingsFilePath().c_str());
            R.Finish();
        }
        break;
    default:
        break;
    }
}

// The HUD's content area on this window and the field of view seen across it.
void CheckHudShape(FVideoTick& T)
{
    AZorvAutoTest& R = T.R;
    const FIntPoint Window = GetWindowSize();
    const float Aspect = AspectOf(Window);
    const float Width = T.Hud ? T.Hud->UIContext.ContentWidth() : 0.f;
    const float Offset = T.Hud ? T.Hud->UIContext.ContentOffsetX : 0.f;
    // The window must be wider than 2:1, or the check fails, since a 16:9 window would show
    // nothing. The width is in units of a 1080-high screen and the offset in pixels: at 3440x1440
    // the HUD is 1920 units, or 2560 px, which leaves 440 px on either side.
    R.Check(Aspect > 2.f && Near(Width, 1920.f, 2.f) && Offset > 1.f,
            Str::Printf("HUD WIDTH 16:9 on a %s window: a 1920-wide centred HUD (VW %.0f, offset %.0f px)", SizeText(Window).c_str(), Width, Offset));
    const float Seen = GetHorizontalFov();
    const float Set = T.User.FieldOfView;
    const float Expected = ExpectedHorizontalFov(Set, Aspect);
    // The second condition makes sure the view really widened. A camera that used the 16:9 setting
    // unchanged on a wide window would fail it.
    R.Check(Near(Seen, Expected, 1.f) && Seen > Set + 5.f,
            Str::Printf("Hor+: FOV %.0f set (16:9), %.1f degrees seen across this %.2f:1 window (expected %.1f)", Set, Seen, Aspect, Expected));
}

// The "videocheck" scenario. Step 0 compares the loaded settings with what step 8, step 9 and step
// 11 of "video" left. Step 1 then measures the HUD at 16:9, changes it to 21:9 and measures again,
// with the change in between given time to reach the HUD.
void StepVideoCheck(FVideoTick& T)
{
    AZorvAutoTest& R = T.R;
    if (R.Step == 0)
    {
        if (!T.bReady || !R.After(3.f))
        {
            return;
        }
        // Stays empty if there is no config or no such entry. The check below asks for text first,
        // so a missing entry counts as a failure.
        FString Kept;
        if (GConfig)
        {
            GConfig->GetString(VideoTestSection, "Kept", Kept, GGameUserSettingsIni);
        }
        R.Check(ZorvSettings::CanWriteUserConfig() && !T.Video.bFirstLaunch, "second launch in the same folder: not a first launch");
        const FString Resolution = SizeText(T.EngineResolution());
        R.Check(!Kept.empty() && Str::EqualsIgnoreCase(Kept, Resolution) && T.EngineMode() == 2,
                Str::Printf("the kept window survives a restart: windowed %s (kept %s)", Resolution.c_str(), Kept.c_str()));
        const float Percentage = GetConsoleFloat("r.ScreenPercentage");
        // Worked out again from the desktop, less the 10 points the two clicks took off. It holds
        // as long as both launches run on the same desktop size.
        const int32 Wanted = ZorvSettings::DefaultRenderScale(ZorvSettings::GetDesktopResolution()) - 10;
        R.Check(T.User.RenderScale == Wanted && Near(Percentage, float(Wanted), 0.6f),
                Str::Printf("render scale %d%% back after the restart (r.ScreenPercentage %.0f)", T.User.RenderScale, Percentage));
        const bool bSync = FZorvVideoSettings::IsVSync();
        const int32 Cap = FZorvVideoSettings::GetFrameCap();
        R.Check(bSync && Cap == 60 && T.User.HudWidth == 2 && T.User.PauseOnFocusLoss,
                Str::Printf("VSync %d, cap %d, HUD %s, pause %d after the restart", bSync ? 1 : 0, Cap,
                            ZorvSettings::HudWidthText(T.User.HudWidth).c_str(), T.User.PauseOnFocusLoss ? 1 : 0));
        R.NextStep();
        return;
    }
    if (R.AtTime(0.5f))
    {
        // HUD width is still 2 here, as loaded from the first run, so this measures the 16:9
        // layout. The setting changes at 1.2 s, after the shot.
        CheckHudShape(T);
        R.Shot("00_hud_16x9");
    }
    if (R.AtTime(1.2f))
    {
        T.User.HudWidth = 1;
        T.User.Save();
    }
    if (R.AtTime(1.8f))
    {
        const float Width = T.Hud ? T.Hud->UIContext.ContentWidth() : 0.f;
        // More than 2400 units needs a window wider than about 2.22:1. A 3440x1440 window gives
        // 2.39 times 1080, about 2580.
        R.Check(Width > 2400.f, Str::Printf("HUD WIDTH 21:9: the HUD spans the window (VW %.0f)", Width));
        R.Shot("01_hud_21x9");
    }
    if (R.After(2.4f))
    {
        R.Finish();
    }
}

// Takes whichever actor of the type the range yields first and leaves the loop at once. Gives null
// when the world has none, so callers test the result.
template <typename T>
T* FirstActor(UWorld* World)
{
    for (T* Found : TActorRange<T>(World))
    {
        return Found;
    }
    return nullptr;
}

// The "aspect" scenario. Step 0 does the measuring; the later steps open one screen after another,
// wait for it to settle, take a shot and close it again before moving on.
void StepAspect(FVideoTick& T)
{
    AZorvAutoTest& R = T.R;
    AZorvPlayerController* PC = T.PC;
    switch (R.Step)
    {
    case 0:
        if (T.bReady && R.After(4.f))
        {
            const FIntPoint Window = GetWindowSize();
            UE_LOG(LogZorvane, Display, "AUTOTEST aspect: window %s (%.2f:1), HUD VW %.0f, offset %.0f, FOV seen %.1f", SizeText(Window).c_str(),
                   AspectOf(Window), T.Hud->UIContext.ContentWidth(), T.Hud->UIContext.ContentOffsetX, GetHorizontalFov());
            // The window is the size the run asked for; the HUD keeps to its HUD WIDTH (21:9 or 16:9
            // centred, never wider than the window) and the field of view widens with the window.
            int32 AskedX = 0, AskedY = 0;
            // Both numbers stay 0 if the run was started without them. The window cannot be 0
            // wide, so the check then fails and does not pass by accident.
            FParse::Value(FCommandLine::Get(), "resx=", AskedX);
            FParse::Value(FCommandLine::Get(), "resy=", AskedY);
            R.Check(Window.X > 0 && Window.X == AskedX && Window.Y == AskedY, Str::Printf("window %s (asked %dx%d)", SizeText(Window).c_str(), AskedX, AskedY));
            const float Aspect = AspectOf(Window);
            // Setting 0 uses the full window, 1 stops at 2.4 and any other value at 16:9. A
            // 5120x1440 window is 3.56:1, so setting 1 gives 2.4, while a 2560x1080 window at
            // 2.37:1 is narrower than that limit and is filled.
            const float HudAspect = T.User.HudWidth == 0 ? Aspect : std::min(Aspect, T.User.HudWidth == 1 ? 2.4f : 16.f / 9.f);
            const float Scale = float(Window.Y) / 1080.f;
            // In pixels, rounded twice: first the HUD's width, then half of what is left. For
            // 5120x1440 at 2.4 the HUD is 3456 px wide, and half of the remaining 1664 gives an
            // offset of 832.
            const float ExpectedOffset = std::floor((float(Window.X) - std::floor(HudAspect * float(Window.Y) + 0.5f)) * 0.5f + 0.5f);
            R.Check(Near(T.Hud->UIContext.ContentWidth(), HudAspect * 1080.f, 2.f) && Near(T.Hud->UIContext.ContentOffsetX, ExpectedOffset, 1.f),
                    Str::Printf("HUD WIDTH %s: the HUD is %.0f wide at offset %.0f px (expected %.0f at %.0f; scale %.2f)",
                                ZorvSettings::HudWidthText(T.User.HudWidth).c_str(), T.Hud->UIContext.ContentWidth(), T.Hud->UIContext.ContentOffsetX,
                                HudAspect * 1080.f, ExpectedOffset, Scale));
            const float Expected = ExpectedHorizontalFov(T.User.FieldOfView, Aspect);
            R.Check(Near(GetHorizontalFov(), Expected, 1.f), Str::Printf("Hor+: FOV %.0f set (16:9), %.1f degrees seen across this %.2f:1 window (expected %.1f)",
                                                                      T.User.FieldOfView, GetHorizontalFov(), Aspect, Expected));
            R.NextStep();
        }
        break;
    case 1:
        if (T.bFirstTick)
        {
            // The HUD is not drawn between shots in these runs, so it is switched on here. The two
            // long texts below give the first shot something to lay out at this width.
            T.Hud->bShowHUD = true;
            const double Now = T.World->GetTimeSeconds();
            T.Pawn->Messages.push_back({Now, FText::FromString("NEW IN YOUR LOCKER: THE GOLDEN HARD HAT (Employee File, main menu)")});
            if (T.GameState)
            {
                T.GameState->QueueRadioLine(EZorvRadioSpeaker::Duruda, "Wide screen, is it? Davozezu sees every clod either way. Logged.");
            }
        }
        if (R.AtTime(1.f))
        {
            ShotPrefixed(R, "01_hud");
        }
        if (R.After(1.4f))
        {
            PC->SetPauseMenuOpen(true);
            R.NextStep();
        }
        break;
    case 2:
        if (R.AtTime(0.8f))
        {
            ShotPrefixed(R, "02_pause");
        }
        if (R.AtTime(1.f))
        {
            // The menu state is set directly and not walked to, since "video" covers the walk. Tab
            // 1 is VIDEO.
            PC->bPauseSettingsOpen = true;
            ZorvSettingsForm::ActiveTab = 1;
        }
        if (R.AtTime(1.8f))
        {
            ShotPrefixed(R, "03_settings_video");
        }
        if (R.After(2.f))
        {
            PC->SetPauseMenuOpen(false);
            R.NextStep();
        }
        break;
    case 3:
        if (T.bFirstTick)
        {
            if (AZorvTerminal* Terminal = FirstActor<AZorvTerminal>(T.World))
            {
                // 1.6 m in front of the terminal and 1 m above its origin, which keeps the
                // character out of the floor. The aim is then set before the terminal opens.
                ZorvAutoTest::PlacePawn(T.Pawn, Terminal->GetActorLocation() + Terminal->GetActorForwardVector() * 160.0 + FVector(0.0, 0.0, 100.0));
                AZorvAutoTest::LookAt(T.Pawn, Terminal->GetActorLocation() + FVector(0.0, 0.0, 130.0));
                PC->OpenTerminal(Terminal);
            }
        }
        if (R.AtTime(1.6f))
        {
            ShotPrefixed(R, "04_catalog");
        }
        if (R.After(1.9f))
        {
            PC->RestoreGameInput();
            R.NextStep();
        }
        break;
    case 4:
        if (R.AtTime(0.5f))
        {
            PC->ConsoleCommand("ZorvEndShift");
        }
        if (R.AtTime(4.5f))
        {
            ShotPrefixed(R, "05_site_report");
        }
        if (R.After(4.8f))
        {
            PC->CloseShiftReport();
            R.NextStep();
        }
        break;
    case 5:
    {
        AZorvLocker* Locker = FirstActor<AZorvLocker>(T.World);
        if (!Locker)
        {
            R.Check(false, "a staff locker at camp");
            R.Finish();
            break;
        }
        // The locker's front is its own Y axis, not the forward X axis the terminal uses, so the
        // direction is turned by the locker's rotation.
        const FVector Front = Locker->GetActorRotation().RotateVector(FVector(0.0, 1.0, 0.0));
        if (T.bFirstTick)
        {
            ZorvAutoTest::PlacePawn(T.Pawn, Locker->GetActorLocation() + Front * 230.0 + FVector(0.0, 0.0, 100.0));
        }
        // The aim is renewed each tick until 1.5 s, so it holds after the teleport. It stops just
        // before the locker is opened at 1.6 s.
        if (!R.After(1.5f))
        {
            AZorvAutoTest::LookAt(T.Pawn, Locker->GetActorLocation() + FVector(0.0, 0.0, 110.0));
        }
        if (R.AtTime(1.6f))
        {
            PC->OpenLocker(Locker);
        }
        if (R.AtTime(3.6f))
        {
            ShotPrefixed(R, "06_employee_file");
        }
        if (R.After(3.9f))
        {
            PC->CloseLocker();
            R.NextStep();
        }
        break;
    }
    case 6:
        if (R.After(0.8f))
        {
            R.Finish();
        }
        break;
    default:
        break;
    }
}
} // namespace

// Returns false for a scenario that does not belong to this family, so the caller can tell that it
// was not handled. For the three names here it returns true even on ticks where it can only wait.
bool AZorvAutoTest::StepVideo(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bVideo = Str::EqualsIgnoreCase(Scenario, "video");
    const bool bCheck = Str::EqualsIgnoreCase(Scenario, "videocheck");
    if (!bVideo && !bCheck && !Str::EqualsIgnoreCase(Scenario, "aspect"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    AZorvHUD* Hud = Controller ? Cast<AZorvHUD>(Controller->GetHUD()) : nullptr;
    // Compared before LastSeenStep is updated, so it is true on the first tick a step is seen and
    // false until the step changes. That tick is the one used for teleports and other one-time
    // setup.
    const bool bFirstTick = LastSeenStep != Step;
    LastSeenStep = Step;
    // The menus and the slip answer the gamepad while the game is paused. The HUD lays out its
    // buttons and its content area every frame, drawn or not, so offscreen frames are drawn only
    // for the shots, as in every self-test: the desktop-sized frames of "video" are costly.
    PrimaryActorTick.bTickEvenWhenPaused = true;
    // The scenario is ours but the player is not in the world yet. Returning true keeps it claimed
    // until a later tick can begin.
    if (!Controller || !Character)
    {
        return true;
    }
    // The values are matched to the fields by position, so a field added to FVideoTick or moved
    // there needs the same change here.
    FVideoTick T{*this,
                 Character,
                 Controller,
                 World,
                 GameState,
                 Hud,
                 FZorvEngineUserSettings::Get(),
                 FZorvVideoSettings::Get(),
                 FZorvUserSettings::Get(),
                 Terrain && Terrain->VoxelWorld && GameState && Hud,
                 bFirstTick};
    if (bVideo)
    {
        StepVideoRun(T);
    }
    else if (bCheck)
    {
        StepVideoCheck(T);
    }
    else
    {
        StepAspect(T);
    }
    return true;
}
