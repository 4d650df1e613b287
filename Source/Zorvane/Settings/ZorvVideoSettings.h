#pragma once
// FZorvVideoSettings: the window mode and resolution the player is choosing in the settings
// form, and the countdown after an applied change: unless the player keeps the new mode within
// KeepSeconds it goes back by itself. One process-wide record. Everything that changes the
// screen goes through the engine's user settings (FZorvEngineUserSettings); without them the
// operations do nothing and the queries answer borderless, 1920 x 1080, no frame cap and no
// vertical sync. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

struct FZorvVideoSettings
{
    int32 WindowMode = 1;         ///< pending: 0 fullscreen, 1 borderless, 2 windowed
    FIntPoint Resolution{0, 0};   ///< pending resolution in pixels
    bool bFirstLaunch = false;    ///< this run did the first-launch setup
    double KeepDeadline = 0;      ///< platform seconds at which an unconfirmed mode reverts; 0 = none
    double KeepSeconds = 15.0;
    int32 RevertCount = 0;        ///< modes reverted in this run
    bool bCaptured = false;       ///< the pending values were captured at least once
    bool bFirstLaunchChecked = false;

    /// The process's record; the first call also has an unconfirmed mode put back at exit.
    static FZorvVideoSettings& Get();
    /// A fresh record (tests).
    static void ResetForTests();
    /// The clock the countdown reads: platform seconds, or the given time when one is set (tests).
    static double Now();
    static void SetTimeForTests(TOptional<double> Seconds);

    /// First launch: borderless at the desktop size (windowed and LOW at the software start size,
    /// FRenderQuality::SoftwareStartSize, in a window drawn by a software rasteriser), defaults
    /// written once; a later launch puts the kept mode on the window. Acts once a run: at once,
    /// or as a renderer still being made beside the start is handed over.
    void EnsureConfigured();
    /// The setup itself, with the renderer in hand (or none to be had).
    void Configure();
    void CaptureCurrent();
    bool HasUnappliedChanges() const;
    void StepWindowMode(int32 Direction);
    void StepResolution(int32 Direction);
    void ApplyPending();
    void Keep();
    void Revert();
    void Tick();
    /// At least 0; 0 when no countdown runs.
    float KeepSecondsLeft() const;
    bool IsKeepPending() const { return KeepDeadline > 0; }

    static int32 GetWindowMode();
    static FIntPoint GetResolution();
    static FIntPoint GetViewportSize();
    static TArray<FIntPoint> ListResolutions(int32 Mode);
    static int32 GetFrameCap();
    static const TArray<int32>& GetFrameCapList();
    static void StepFrameCap(int32 Direction);
    static bool IsVSync();
    static void SetVSync(bool bOn);
    static void SaveEngineSettings();

    /// When a countdown still runs the confirmed mode is what the engine keeps.
    static void RevertUnconfirmedOnExit();
};
