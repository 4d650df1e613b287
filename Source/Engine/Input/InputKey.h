#pragma once
// Keys by the engine's key names ("W", "SpaceBar", "LeftMouseButton", "Gamepad_Left2D", ...).
// A key is a name; EKeys holds the keys the game binds. Compared without regard to case.

#include "Engine/Core/CoreTypes.h"

/// The kind of value a key produces.
enum class EKeyValueKind : uint8
{
    Button, ///< 0 or 1
    Axis1D, ///< a float (gamepad stick axis, trigger, mouse axis)
    Axis2D, ///< two floats (mouse movement, a gamepad stick)
};

struct FKey
{
    FKey() = default;
    explicit FKey(FString InName)
        : Name(std::move(InName))
    {
    }

    FString Name;

    bool IsValid() const { return !Name.empty(); }
    bool operator==(const FKey& Other) const;
    bool operator!=(const FKey& Other) const { return !(*this == Other); }

    EKeyValueKind GetValueKind() const;
    bool IsMouseButton() const;
    bool IsGamepadKey() const;
    /// The name shown to players: "Space Bar", "Left Mouse Button", "Mouse Wheel Up", "A".
    FString GetDisplayName() const;
};

struct FKeyHash
{
    size_t operator()(const FKey& Key) const;
};

/// The engine's keys.
namespace EKeys
{
extern const FKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
extern const FKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
extern const FKey SpaceBar, Enter, Escape, Tab, BackSpace, LeftShift, RightShift, LeftControl, RightControl, LeftAlt,
    RightAlt, Up, Down, Left, Right, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Delete, Insert, Home, End,
    PageUp, PageDown, Tilde;
extern const FKey LeftMouseButton, RightMouseButton, MiddleMouseButton, ThumbMouseButton, ThumbMouseButton2;
extern const FKey MouseX, MouseY, Mouse2D, MouseWheelAxis, MouseScrollUp, MouseScrollDown;
extern const FKey Gamepad_Left2D, Gamepad_Right2D, Gamepad_LeftX, Gamepad_LeftY, Gamepad_RightX, Gamepad_RightY;
extern const FKey Gamepad_LeftTriggerAxis, Gamepad_RightTriggerAxis, Gamepad_LeftTrigger, Gamepad_RightTrigger;
extern const FKey Gamepad_FaceButton_Bottom, Gamepad_FaceButton_Right, Gamepad_FaceButton_Left, Gamepad_FaceButton_Top;
extern const FKey Gamepad_LeftShoulder, Gamepad_RightShoulder, Gamepad_LeftThumbstick, Gamepad_RightThumbstick;
extern const FKey Gamepad_DPad_Up, Gamepad_DPad_Down, Gamepad_DPad_Left, Gamepad_DPad_Right;
extern const FKey Gamepad_Special_Left, Gamepad_Special_Right;
extern const FKey Period, Comma, Semicolon, Hyphen, Equals, Slash, Decimal, Subtract, Add;
extern const FKey NumPadZero, NumPadOne, NumPadTwo, NumPadThree, NumPadFour, NumPadFive, NumPadSix, NumPadSeven, NumPadEight,
    NumPadNine;
/// Buttons the sticks press when pushed past half way (menus step focus with them).
extern const FKey Gamepad_LeftStick_Up, Gamepad_LeftStick_Down, Gamepad_LeftStick_Left, Gamepad_LeftStick_Right;
extern const FKey Gamepad_RightStick_Up, Gamepad_RightStick_Down, Gamepad_RightStick_Left, Gamepad_RightStick_Right;

/// A key by name (case-insensitive); an invalid key for an unknown name.
FKey FindKey(FStringView Name);
} // namespace EKeys
