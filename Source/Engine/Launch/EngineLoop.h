#pragma once
// The engine loop: starts the engine and its game instance, opens the start map (the first
// free command-line argument, a URL such as "L_Site?listen?seed=42", or the default map),
// ticks frames until the engine is asked to exit, and shuts down once.
//
// Command line:
//   -fixedstep=SECONDS   every frame advances exactly this much (deterministic runs)
//   -benchmark           no frame pacing (with -fixedstep: as fast as the machine allows)
//   -fps=N               target frame rate when paced (default 60)
//   -ExitAfterFrames=N   ask for exit after N frames
//   -ExitAfterSeconds=S  ask for exit after S seconds of game time
//   -ExecCmds="a;b"      console commands run after the first frame ("quit" ends the run;
//                        "wait S" runs the commands after it S seconds of game time later)
//   -ExecCmdsFile=PATH   more such commands, from a file (one or more a line, after -ExecCmds)
//   -offscreen / -nullrhi / -resx= / -resy=   how frames are shown (a window by default)
// SIGINT and SIGTERM ask for an orderly exit. Game thread only (the thread that calls Run).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Render/RenderSettings.h"

struct FEngineLoopOptions
{
    FString StartURL;
    /// Seconds per frame; 0 measures real time.
    double FixedStepSeconds = 0.0;
    bool bNoPacing = false;
    double TargetFramesPerSecond = 60.0;
    /// The target came from -fps= (a run that asks for a rate keeps it; a frame cap only lowers it).
    bool bTargetFromCommandLine = false;
    int64 ExitAfterFrames = -1;
    double ExitAfterSeconds = -1.0;
    TArray<FString> ExecCommands;
    /// Seconds between "Frame times" log lines (the work of each frame, pacing aside); 0: none.
    double LogFrameTimesSeconds = 0.0;
    /// Window, offscreen frames or no rendering at all.
    FRenderSettings Render;
};

class FEngineLoop
{
public:
    /// Reads the options above from a command line; bad values are logged and ignored.
    static FEngineLoopOptions ParseCommandLine(FStringView CommandLine);
    /// Runs the game until exit; returns the process exit code (0, or 1 when the start map
    /// could not be opened or a window was asked for and none could be opened).
    static int32 Run(const FEngineLoopOptions& Options);
    /// Seconds a paced frame may take: the frame cap (t.MaxFPS, 0 for none) sets it, except
    /// that a rate asked for with -fps= is only ever lowered by the cap, never raised.
    static double PacedFrameSeconds(const FEngineLoopOptions& Options, float MaxFramesPerSecond);
};
