/*
 * Translates SDL's event queue into engine keys, axes and window flags. The file-local helpers and
 * KeyFromScancode are plain lookups from SDL codes to FKey values. Pump calls them for each event
 * it takes off the queue, writes input into the caller's FInputDeviceState, and returns window
 * events and typed text by value. The constructor and destructor bracket SDL's game controller
 * subsystem, while the relative mouse flag is set apart from the event path.
 */
#include "Engine/Input/SdlInputBridge.h"

#include <SDL.h>

namespace
{
// Keys follow the button's place in SDL's layout, not the label printed on the pad. Buttons
// without a case give a default FKey, which Pump still hands to InputKey.
FKey ControllerButtonKey(uint8 Button)
{
    switch (Button)
    {
    case SDL_CONTROLLER_BUTTON_A: return EKeys::Gamepad_FaceButton_Bottom;
    case SDL_CONTROLLER_BUTTON_B: return EKeys::Gamepad_FaceButton_Right;
    case SDL_CONTROLLER_BUTTON_X: return EKeys::Gamepad_FaceButton_Left;
    case SDL_CONTROLLER_BUTTON_Y: return EKeys::Gamepad_FaceButton_Top;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return EKeys::Gamepad_LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return EKeys::Gamepad_RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return EKeys::Gamepad_LeftThumbstick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return EKeys::Gamepad_RightThumbstick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return EKeys::Gamepad_DPad_Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return EKeys::Gamepad_DPad_Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return EKeys::Gamepad_DPad_Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return EKeys::Gamepad_DPad_Right;
    case SDL_CONTROLLER_BUTTON_BACK: return EKeys::Gamepad_Special_Left;
    case SDL_CONTROLLER_BUTTON_START: return EKeys::Gamepad_Special_Right;
    default: return {};
    }
}

FKey MouseButtonKey(uint8 Button)
{
    switch (Button)
    {
    case SDL_BUTTON_LEFT: return EKeys::LeftMouseButton;
    case SDL_BUTTON_RIGHT: return EKeys::RightMouseButton;
    case SDL_BUTTON_MIDDLE: return EKeys::MiddleMouseButton;
    case SDL_BUTTON_X1: return EKeys::ThumbMouseButton;
    case SDL_BUTTON_X2: return EKeys::ThumbMouseButton2;
    default: return {};
    }
}

// The int16 range is lopsided, so each side has its own divisor and both ends land exactly on the
// limits: -32768 gives -1, 32767 gives 1, and 0 stays 0. No dead zone is applied here.
float StickValue(int16 Raw)
{
    return Raw < 0 ? float(Raw) / 32768.0f : float(Raw) / 32767.0f;
}
} // namespace

FSdlInputBridge::FSdlInputBridge()
{
    // A failed start is only remembered. Keyboard and mouse events do not depend on this
    // subsystem.
    bControllerInit = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

FSdlInputBridge::~FSdlInputBridge()
{
    // SDL counts subsystem starts, so a quit must pair with a start that succeeded; an extra one
    // could end another user's.
    if (bControllerInit)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// Scancodes name physical key positions, so the result does not change with the keyboard layout;
// typed characters come through TextInput instead.
FKey FSdlInputBridge::KeyFromScancode(int32 Scancode)
{
    if (Scancode >= SDL_SCANCODE_A && Scancode <= SDL_SCANCODE_Z)
    {
        // SDL numbers the letters in alphabetical order without gaps: SDL_SCANCODE_D is 3 past A,
        // and 'A' + 3 gives "D".
        return FKey(FString(1, char('A' + (Scancode - SDL_SCANCODE_A))));
    }
    // Zero stands last because SDL's digit scancodes run 1 to 9 and then 0. The order must match,
    // as the offset from SDL_SCANCODE_1 is the index.
    static const FKey* const Digits[] = {&EKeys::One, &EKeys::Two, &EKeys::Three, &EKeys::Four, &EKeys::Five,
                                         &EKeys::Six, &EKeys::Seven, &EKeys::Eight, &EKeys::Nine, &EKeys::Zero};
    if (Scancode >= SDL_SCANCODE_1 && Scancode <= SDL_SCANCODE_0)
    {
        return *Digits[Scancode - SDL_SCANCODE_1];
    }
    static const FKey* const PadDigits[] = {&EKeys::NumPadOne, &EKeys::NumPadTwo, &EKeys::NumPadThree, &EKeys::NumPadFour,
                                            &EKeys::NumPadFive, &EKeys::NumPadSix, &EKeys::NumPadSeven, &EKeys::NumPadEight,
                                            &EKeys::NumPadNine, &EKeys::NumPadZero};
    if (Scancode >= SDL_SCANCODE_KP_1 && Scancode <= SDL_SCANCODE_KP_0)
    {
        return *PadDigits[Scancode - SDL_SCANCODE_KP_1];
    }
    if (Scancode >= SDL_SCANCODE_F1 && Scancode <= SDL_SCANCODE_F12)
    {
        // The offset starts at 0, hence the + 1: SDL_SCANCODE_F5 is 4 past F1 and gives "F5".
        return FKey("F" + std::to_string(Scancode - SDL_SCANCODE_F1 + 1));
    }
    switch (Scancode)
    {
    case SDL_SCANCODE_SPACE: return EKeys::SpaceBar;
    case SDL_SCANCODE_RETURN: return EKeys::Enter;
    // Both Enter keys become one engine key, so code reading the device state cannot tell them
    // apart.
    case SDL_SCANCODE_KP_ENTER: return EKeys::Enter;
    case SDL_SCANCODE_ESCAPE: return EKeys::Escape;
    case SDL_SCANCODE_TAB: return EKeys::Tab;
    case SDL_SCANCODE_BACKSPACE: return EKeys::BackSpace;
    case SDL_SCANCODE_LSHIFT: return EKeys::LeftShift;
    case SDL_SCANCODE_RSHIFT: return EKeys::RightShift;
    case SDL_SCANCODE_LCTRL: return EKeys::LeftControl;
    case SDL_SCANCODE_RCTRL: return EKeys::RightControl;
    case SDL_SCANCODE_LALT: return EKeys::LeftAlt;
    case SDL_SCANCODE_RALT: return EKeys::RightAlt;
    case SDL_SCANCODE_UP: return EKeys::Up;
    case SDL_SCANCODE_DOWN: return EKeys::Down;
    case SDL_SCANCODE_LEFT: return EKeys::Left;
    case SDL_SCANCODE_RIGHT: return EKeys::Right;
    case SDL_SCANCODE_DELETE: return EKeys::Delete;
    case SDL_SCANCODE_INSERT: return EKeys::Insert;
    case SDL_SCANCODE_HOME: return EKeys::Home;
    case SDL_SCANCODE_END: return EKeys::End;
    case SDL_SCANCODE_PAGEUP: return EKeys::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return EKeys::PageDown;
    case SDL_SCANCODE_GRAVE: return EKeys::Tilde;
    case SDL_SCANCODE_PERIOD: return EKeys::Period;
    case SDL_SCANCODE_COMMA: return EKeys::Comma;
    case SDL_SCANCODE_SEMICOLON: return EKeys::Semicolon;
    case SDL_SCANCODE_MINUS: return EKeys::Hyphen;
    case SDL_SCANCODE_EQUALS: return EKeys::Equals;
    case SDL_SCANCODE_SLASH: return EKeys::Slash;
    case SDL_SCANCODE_KP_PERIOD: return EKeys::Decimal;
    case SDL_SCANCODE_KP_MINUS: return EKeys::Subtract;
    case SDL_SCANCODE_KP_PLUS: return EKeys::Add;
    default: return {};
    }
}

void FSdlInputBridge::SetRelativeMouseMode(void* NativeWindow, bool bEnabled)
{
    // The flag is stored before the window test, so IsRelativeMouseMode reports what was last
    // asked for even without a window. NativeWindow is only tested for null; SDL's call takes no
    // window.
    bRelative = bEnabled;
    if (NativeWindow)
    {
        SDL_SetRelativeMouseMode(bEnabled ? SDL_TRUE : SDL_FALSE);
    }
}

// Drains the queue in arrival order, so a press and its release in one call both reach State.
// Flags in the result are set at most once however often their event occurs, while text pieces are
// appended in order.
FPlatformEvents FSdlInputBridge::Pump(FInputDeviceState& State)
{
    FPlatformEvents Out;
    SDL_Event E;
    while (SDL_PollEvent(&E))
    {
        switch (E.type)
        {
        case SDL_QUIT: Out.bQuitRequested = true; break;
        case SDL_WINDOWEVENT:
            if (E.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            {
                Out.bResized = true;
            }
            else if (E.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                Out.bFocusLost = true;
                // A key let go while another window has the focus may send no key-up here, and
                // would otherwise stay held.
                State.ReleaseAll();
            }
            else if (E.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            {
                Out.bFocusGained = true;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The system's auto-repeat is dropped so a held key counts as one press. Repeated
            // characters still arrive as SDL_TEXTINPUT.
            if (!E.key.repeat)
            {
                State.InputKey(KeyFromScancode(E.key.keysym.scancode), E.type == SDL_KEYDOWN);
            }
            break;
        case SDL_TEXTINPUT: Out.TextInput.emplace_back(E.text.text); break;
        case SDL_MOUSEMOTION:
            State.InputMouseDelta(float(E.motion.xrel), float(E.motion.yrel));
            State.SetMousePosition(float(E.motion.x), float(E.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            State.InputKey(MouseButtonKey(E.button.button), E.type == SDL_MOUSEBUTTONDOWN);
            // The click carries its own coordinates, so the position is right even when no motion
            // event came before it.
            State.SetMousePosition(float(E.button.x), float(E.button.y));
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports its amounts with the opposite sign; negating brings both
            // kinds to one direction, so a flipped -0.5 becomes 0.5.
            State.InputMouseWheel(E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -E.wheel.preciseY : E.wheel.preciseY);
            break;
        // SDL sends button and axis events only for opened controllers. In this event "which" is a
        // device index, the value the open call takes.
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(E.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The controller's id is not looked at, so all pads feed the same State.
            State.InputKey(ControllerButtonKey(E.cbutton.button), E.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
        {
            // SDL's stick Y grows downwards; the engine's grows upwards.
            const float V = StickValue(E.caxis.value);
            switch (E.caxis.axis)
            {
            case SDL_CONTROLLER_AXIS_LEFTX: State.InputAxis(EKeys::Gamepad_LeftX, V); break;
            case SDL_CONTROLLER_AXIS_LEFTY: State.InputAxis(EKeys::Gamepad_LeftY, -V); break;
            case SDL_CONTROLLER_AXIS_RIGHTX: State.InputAxis(EKeys::Gamepad_RightX, V); break;
            case SDL_CONTROLLER_AXIS_RIGHTY: State.InputAxis(EKeys::Gamepad_RightY, -V); break;
            // Triggers rest at 0 and go up to 32767, so V runs from 0 to 1 and needs no sign
            // change.
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: State.InputAxis(EKeys::Gamepad_LeftTriggerAxis, V); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: State.InputAxis(EKeys::Gamepad_RightTriggerAxis, V); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
    return Out;
}
