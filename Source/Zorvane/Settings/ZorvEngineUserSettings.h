#pragma once
// FZorvEngineUserSettings: the engine's video choices as the player keeps them: window mode,
// resolution (and the last confirmed pair, to go back to), vertical sync, frame-rate limit,
// overall quality level and resolution scale. Stored in the game user settings file under
// "Engine.Video"; applied to the game viewport's renderer when there is one, and through the
// engine's console values.
//
// One process-wide instance (Get). What only the platform knows (the desktop size, the
// display's modes) and the push to the renderer are virtual, so tests put in their own screen.
// Window modes use the game's numbers: 0 fullscreen, 1 borderless, 2 windowed.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

class FZorvEngineUserSettings
{
public:
    FZorvEngineUserSettings() = default;
    virtual ~FZorvEngineUserSettings() = default;
    FZorvEngineUserSettings(const FZorvEngineUserSettings&) = delete;
    FZorvEngineUserSettings& operator=(const FZorvEngineUserSettings&) = delete;

    /// The process's object, made and loaded from the file on first use; null after
    /// InstallForTests(nullptr) (a run without engine video settings).
    static FZorvEngineUserSettings* Get();
    /// Replaces the process's object (tests); null leaves the process without one.
    static void InstallForTests(TUniquePtr<FZorvEngineUserSettings> Settings);
    /// Drops a test's object: the next Get makes the ordinary one again.
    static void ResetForTests();

    int32 GetFullscreenMode() const { return WindowMode; }
    void SetFullscreenMode(int32 Mode) { WindowMode = Mode; }
    FIntPoint GetScreenResolution() const { return Resolution; }
    void SetScreenResolution(const FIntPoint& Size) { Resolution = Size; }
    int32 GetLastConfirmedFullscreenMode() const { return ConfirmedMode; }
    FIntPoint GetLastConfirmedScreenResolution() const { return ConfirmedResolution; }
    /// The running mode becomes the one to return to.
    void ConfirmVideoMode();
    /// The last confirmed mode becomes the running choice again (nothing is applied).
    void RevertVideoMode();

    bool IsVSyncEnabled() const { return bVSync; }
    void SetVSyncEnabled(bool bOn) { bVSync = bOn; }
    float GetFrameRateLimit() const { return FrameRateLimit; }
    void SetFrameRateLimit(float Limit) { FrameRateLimit = Limit; }
    int32 GetOverallScalabilityLevel() const { return QualityLevel; }
    void SetOverallScalabilityLevel(int32 Level) { QualityLevel = Level; }
    float GetResolutionScale() const { return ResolutionScale; }
    void SetResolutionScale(float Percent) { ResolutionScale = Percent; }

    /// Pushes window mode and resolution to the screen; with command-line overrides "-resx=" and
    /// "-resy=" replace a window's size (offscreen they give the virtual desktop instead).
    void ApplyResolutionSettings(bool bCheckForCommandLineOverrides);
    /// Pushes vertical sync, the frame-rate limit and the resolution scale (drawn through the
    /// upscaler) to the engine: "r.VSync", "t.MaxFPS", "r.ScreenPercentage" and
    /// "r.AntiAliasingMethod" read them back.
    void ApplyNonResolutionSettings();
    /// The anti-aliasing method the game draws with: the upscaler.
    static constexpr int32 UpscalerMethod = 4;
    /// Writes the values to the file and flushes it; false when the file could not be written.
    bool SaveSettings();
    /// Reads the values from the file (missing keys keep the current values).
    void LoadSettings();

    /// The desktop's size; (0, 0) when the platform cannot tell.
    virtual FIntPoint GetDesktopResolution() const;
    /// Sizes the display offers in fullscreen (may be empty).
    virtual TArray<FIntPoint> GetSupportedFullscreenResolutions() const;
    /// Window sizes that suit the display (may be empty).
    virtual TArray<FIntPoint> GetConvenientWindowedResolutions() const;

protected:
    /// Shows the mode on the screen. The ordinary object drives the game viewport's renderer.
    virtual void PushVideoMode(int32 Mode, const FIntPoint& Size);
    virtual void PushVSync(bool bOn);
    /// Sets an engine console value as a game setting; nothing when there is no such value.
    static void SetConsoleValue(const char* Name, const FString& Value);

private:
    int32 WindowMode = 1;
    FIntPoint Resolution{1920, 1080};
    int32 ConfirmedMode = 1;
    FIntPoint ConfirmedResolution{1920, 1080};
    bool bVSync = true;
    float FrameRateLimit = 0.f;
    int32 QualityLevel = 3;
    float ResolutionScale = 100.f;
};
