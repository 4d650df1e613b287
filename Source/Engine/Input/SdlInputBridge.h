#pragma once
// Turns the platform's SDL events into device state: keyboard, mouse (with relative mode for
// looking) and gamepads (opened as they are plugged in). Game thread only; needs a window
// renderer (SDL video) for keyboard and mouse events.

#include "Engine/Input/InputDeviceState.h"

struct FPlatformEvents
{
    bool bQuitRequested = false;     ///< the window was closed
    bool bResized = false;           ///< the window's size changed
    bool bFocusLost = false;         ///< the window lost the keyboard focus
    bool bFocusGained = false;       ///< the window got the keyboard focus back
    TArray<FString> TextInput;       ///< typed text (UTF-8), for text fields
};

class FSdlInputBridge
{
public:
    FSdlInputBridge();
    ~FSdlInputBridge();
    FSdlInputBridge(const FSdlInputBridge&) = delete;
    FSdlInputBridge& operator=(const FSdlInputBridge&) = delete;

    /// Reads every pending event into State; reports window events in the result.
    FPlatformEvents Pump(FInputDeviceState& State);
    /// Relative mode hides the cursor and reports unbounded movement (first-person looking).
    /// NativeWindow is the renderer's window (may be null: then only the flag is kept).
    void SetRelativeMouseMode(void* NativeWindow, bool bEnabled);
    bool IsRelativeMouseMode() const { return bRelative; }

    /// The engine key of an SDL scancode (invalid for keys the game does not know).
    static FKey KeyFromScancode(int32 Scancode);

private:
    bool bRelative = false;
    bool bControllerInit = false;
};
