/*
 * Turns key names into what the engine knows about them: the kind of value a key gives and the
 * name players see. A static table describes the named keys, while letters, digits and F1 to F12
 * have no row and are handled by rule as Button keys. An FKey holds just its name, so its kind and
 * display name are looked up afresh on each call. Equality and FKeyHash both ignore case, which
 * lets keys serve in hash maps, and FindKey turns a name in any case into the engine's spelling or
 * an invalid key.
 */
#include "Engine/Input/InputKey.h"

#include "Engine/Core/StringUtil.h"

#include <cstdlib>
#include <string>

namespace
{
// One row of the table. A key that yields an axis needs a row, since GetValueKind reports Button
// for names it can't find. So does any key FindKey should accept other than a letter, digit or
// function key.
struct FKeyInfo
{
    const char* Name;
    const char* DisplayName;
    EKeyValueKind Kind;
};

// Every key the engine knows, with its player-facing name. Letters and digits show as themselves.
const FKeyInfo GKeyTable[] = {
    {"SpaceBar", "Space Bar", EKeyValueKind::Button},
    {"Enter", "Enter", EKeyValueKind::Button},
    {"Escape", "Escape", EKeyValueKind::Button},
    {"Tab", "Tab", EKeyValueKind::Button},
    {"BackSpace", "Backspace", EKeyValueKind::Button},
    {"LeftShift", "Left Shift", EKeyValueKind::Button},
    {"RightShift", "Right Shift", EKeyValueKind::Button},
    {"LeftControl", "Left Ctrl", EKeyValueKind::Button},
    {"RightControl", "Right Ctrl", EKeyValueKind::Button},
    {"LeftAlt", "Left Alt", EKeyValueKind::Button},
    {"RightAlt", "Right Alt", EKeyValueKind::Button},
    {"Up", "Up", EKeyValueKind::Button},
    {"Down", "Down", EKeyValueKind::Button},
    {"Left", "Left", EKeyValueKind::Button},
    {"Right", "Right", EKeyValueKind::Button},
    {"Delete", "Delete", EKeyValueKind::Button},
    {"Insert", "Insert", EKeyValueKind::Button},
    {"Home", "Home", EKeyValueKind::Button},
    {"End", "End", EKeyValueKind::Button},
    {"PageUp", "Page Up", EKeyValueKind::Button},
    {"PageDown", "Page Down", EKeyValueKind::Button},
    {"Tilde", "`", EKeyValueKind::Button},
    {"Period", ".", EKeyValueKind::Button},
    {"Comma", ",", EKeyValueKind::Button},
    {"Semicolon", ";", EKeyValueKind::Button},
    {"Hyphen", "-", EKeyValueKind::Button},
    {"Equals", "=", EKeyValueKind::Button},
    {"Slash", "/", EKeyValueKind::Button},
    {"Decimal", "Num .", EKeyValueKind::Button},
    {"Subtract", "Num -", EKeyValueKind::Button},
    {"Add", "Num +", EKeyValueKind::Button},
    {"NumPadZero", "Num 0", EKeyValueKind::Button},
    {"NumPadOne", "Num 1", EKeyValueKind::Button},
    {"NumPadTwo", "Num 2", EKeyValueKind::Button},
    {"NumPadThree", "Num 3", EKeyValueKind::Button},
    {"NumPadFour", "Num 4", EKeyValueKind::Button},
    {"NumPadFive", "Num 5", EKeyValueKind::Button},
    {"NumPadSix", "Num 6", EKeyValueKind::Button},
    {"NumPadSeven", "Num 7", EKeyValueKind::Button},
    {"NumPadEight", "Num 8", EKeyValueKind::Button},
    {"NumPadNine", "Num 9", EKeyValueKind::Button},
    {"LeftMouseButton", "Left Mouse Button", EKeyValueKind::Button},
    {"RightMouseButton", "Right Mouse Button", EKeyValueKind::Button},
    {"MiddleMouseButton", "Middle Mouse Button", EKeyValueKind::Button},
    {"ThumbMouseButton", "Thumb Mouse Button", EKeyValueKind::Button},
    {"ThumbMouseButton2", "Thumb Mouse Button 2", EKeyValueKind::Button},
    {"MouseX", "Mouse X", EKeyValueKind::Axis1D},
    {"MouseY", "Mouse Y", EKeyValueKind::Axis1D},
    {"Mouse2D", "Mouse XY 2D-Axis", EKeyValueKind::Axis2D},
    {"MouseWheelAxis", "Mouse Wheel Axis", EKeyValueKind::Axis1D},
    {"MouseScrollUp", "Mouse Wheel Up", EKeyValueKind::Button},
    {"MouseScrollDown", "Mouse Wheel Down", EKeyValueKind::Button},
    {"Gamepad_Left2D", "Gamepad Left Thumbstick 2D-Axis", EKeyValueKind::Axis2D},
    {"Gamepad_Right2D", "Gamepad Right Thumbstick 2D-Axis", EKeyValueKind::Axis2D},
    {"Gamepad_LeftX", "Gamepad Left Thumbstick X-Axis", EKeyValueKind::Axis1D},
    {"Gamepad_LeftY", "Gamepad Left Thumbstick Y-Axis", EKeyValueKind::Axis1D},
    {"Gamepad_RightX", "Gamepad Right Thumbstick X-Axis", EKeyValueKind::Axis1D},
    {"Gamepad_RightY", "Gamepad Right Thumbstick Y-Axis", EKeyValueKind::Axis1D},
    {"Gamepad_LeftTriggerAxis", "Gamepad Left Trigger Axis", EKeyValueKind::Axis1D},
    {"Gamepad_RightTriggerAxis", "Gamepad Right Trigger Axis", EKeyValueKind::Axis1D},
    {"Gamepad_LeftTrigger", "Gamepad Left Trigger", EKeyValueKind::Button},
    {"Gamepad_RightTrigger", "Gamepad Right Trigger", EKeyValueKind::Button},
    {"Gamepad_FaceButton_Bottom", "Gamepad Face Button Bottom", EKeyValueKind::Button},
    {"Gamepad_FaceButton_Right", "Gamepad Face Button Right", EKeyValueKind::Button},
    {"Gamepad_FaceButton_Left", "Gamepad Face Button Left", EKeyValueKind::Button},
    {"Gamepad_FaceButton_Top", "Gamepad Face Button Top", EKeyValueKind::Button},
    {"Gamepad_LeftShoulder", "Gamepad Left Shoulder", EKeyValueKind::Button},
    {"Gamepad_RightShoulder", "Gamepad Right Shoulder", EKeyValueKind::Button},
    {"Gamepad_LeftThumbstick", "Gamepad Left Thumbstick Button", EKeyValueKind::Button},
    {"Gamepad_RightThumbstick", "Gamepad Right Thumbstick Button", EKeyValueKind::Button},
    {"Gamepad_DPad_Up", "Gamepad D-pad Up", EKeyValueKind::Button},
    {"Gamepad_DPad_Down", "Gamepad D-pad Down", EKeyValueKind::Button},
    {"Gamepad_DPad_Left", "Gamepad D-pad Left", EKeyValueKind::Button},
    {"Gamepad_DPad_Right", "Gamepad D-pad Right", EKeyValueKind::Button},
    {"Gamepad_Special_Left", "Gamepad Special Left", EKeyValueKind::Button},
    {"Gamepad_Special_Right", "Gamepad Special Right", EKeyValueKind::Button},
    {"Gamepad_LeftStick_Up", "Gamepad Left Thumbstick Up", EKeyValueKind::Button},
    {"Gamepad_LeftStick_Down", "Gamepad Left Thumbstick Down", EKeyValueKind::Button},
    {"Gamepad_LeftStick_Left", "Gamepad Left Thumbstick Left", EKeyValueKind::Button},
    {"Gamepad_LeftStick_Right", "Gamepad Left Thumbstick Right", EKeyValueKind::Button},
    {"Gamepad_RightStick_Up", "Gamepad Right Thumbstick Up", EKeyValueKind::Button},
    {"Gamepad_RightStick_Down", "Gamepad Right Thumbstick Down", EKeyValueKind::Button},
    {"Gamepad_RightStick_Left", "Gamepad Right Thumbstick Left", EKeyValueKind::Button},
    {"Gamepad_RightStick_Right", "Gamepad Right Thumbstick Right", EKeyValueKind::Button},
};

// Indexed by the digit's value: GetDisplayName turns the index into the shown character, so the
// order must stay as it is.
const char* GDigitNames[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};

// A linear search, ignoring case, in which the first match wins. The result points into static
// storage and stays valid for the whole run; null is normal for letters, digits and function keys.
const FKeyInfo* FindInfo(FStringView Name)
{
    for (const FKeyInfo& Info : GKeyTable)
    {
        if (Str::EqualsIgnoreCase(Info.Name, Name))
        {
            return &Info;
        }
    }
    return nullptr;
}
} // namespace

// Two invalid keys are equal as well. FKeyHash must fold case in step with this.
bool FKey::operator==(const FKey& Other) const
{
    return Str::EqualsIgnoreCase(Name, Other.Name);
}

size_t FKeyHash::operator()(const FKey& Key) const
{
    size_t H = 1469598103934665603ull;
    for (char C : Key.Name)
    {
        // Lowered before mixing because equal keys must hash alike: a map lookup for "spacebar"
        // could otherwise miss an entry stored under "SpaceBar". The cast to uint8 keeps a
        // negative char from being sign-extended, and the multiplication wraps, as size_t is
        // unsigned.
        H = (H ^ size_t(uint8(Str::ToLowerChar(C)))) * 1099511628211ull;
    }
    return H;
}

// An unknown or invalid key also reads as Button, so the answer is no proof that the key exists.
EKeyValueKind FKey::GetValueKind() const
{
    const FKeyInfo* Info = FindInfo(Name);
    return Info ? Info->Kind : EKeyValueKind::Button;
}

bool FKey::IsMouseButton() const
{
    // The kind test leaves out axes such as MouseX and Mouse2D, whose names share the prefix.
    // MouseScrollUp and MouseScrollDown pass by the prefix; the search inside the name catches
    // LeftMouseButton and others with a word in front.
    return GetValueKind() == EKeyValueKind::Button && (Str::StartsWith(Name, "Mouse", ESearchCase::IgnoreCase) || Name.find("MouseButton") != FString::npos);
}

bool FKey::IsGamepadKey() const
{
    // Goes by the prefix alone, so stick and trigger axes count as well as buttons, and a new
    // gamepad key must keep the prefix.
    return Str::StartsWith(Name, "Gamepad_", ESearchCase::IgnoreCase);
}

FString FKey::GetDisplayName() const
{
    if (const FKeyInfo* Info = FindInfo(Name))
    {
        return Info->DisplayName;
    }
    // Digits have no row, so the position gives the character: Seven is at 7, and '0' + 7 is '7'.
    for (int32 I = 0; I < 10; ++I)
    {
        if (Str::EqualsIgnoreCase(Name, GDigitNames[I]))
        {
            return FString(1, char('0' + I));
        }
    }
    // Letters and function keys show as themselves, in the case the key was built with: FKey("w")
    // shows w, while the key from FindKey("w") shows W. An invalid key gives an empty string.
    return Name;
}

namespace EKeys
{
// Makes the variable and its key name from one token, so ZORV_KEY(Tab) becomes const FKey
// Tab{"Tab"} and the two can't drift apart. The header's extern declarations give the constants
// external linkage, which a namespace-scope const lacks by default.
#define ZORV_KEY(K) const FKey K{#K};
// Constructed during static initialisation, so static initialisers in other source files can't
// rely on them being ready. FindKey doesn't read them: a named key added here also needs a row in
// GKeyTable to be found by name.
ZORV_KEY(A) ZORV_KEY(B) ZORV_KEY(C) ZORV_KEY(D) ZORV_KEY(E) ZORV_KEY(F) ZORV_KEY(G) ZORV_KEY(H) ZORV_KEY(I) ZORV_KEY(J)
ZORV_KEY(K) ZORV_KEY(L) ZORV_KEY(M) ZORV_KEY(N) ZORV_KEY(O) ZORV_KEY(P) ZORV_KEY(Q) ZORV_KEY(R) ZORV_KEY(S) ZORV_KEY(T)
ZORV_KEY(U) ZORV_KEY(V) ZORV_KEY(W) ZORV_KEY(X) ZORV_KEY(Y) ZORV_KEY(Z)
ZORV_KEY(Zero) ZORV_KEY(One) ZORV_KEY(Two) ZORV_KEY(Three) ZORV_KEY(Four) ZORV_KEY(Five) ZORV_KEY(Six) ZORV_KEY(Seven)
ZORV_KEY(Eight) ZORV_KEY(Nine)
ZORV_KEY(SpaceBar) ZORV_KEY(Enter) ZORV_KEY(Escape) ZORV_KEY(Tab) ZORV_KEY(BackSpace) ZORV_KEY(LeftShift)
ZORV_KEY(RightShift) ZORV_KEY(LeftControl) ZORV_KEY(RightControl) ZORV_KEY(LeftAlt) ZORV_KEY(RightAlt) ZORV_KEY(Up)
ZORV_KEY(Down) ZORV_KEY(Left) ZORV_KEY(Right) ZORV_KEY(F1) ZORV_KEY(F2) ZORV_KEY(F3) ZORV_KEY(F4) ZORV_KEY(F5)
ZORV_KEY(F6) ZORV_KEY(F7) ZORV_KEY(F8) ZORV_KEY(F9) ZORV_KEY(F10) ZORV_KEY(F11) ZORV_KEY(F12) ZORV_KEY(Delete)
ZORV_KEY(Insert) ZORV_KEY(Home) ZORV_KEY(End) ZORV_KEY(PageUp) ZORV_KEY(PageDown) ZORV_KEY(Tilde)
ZORV_KEY(LeftMouseButton) ZORV_KEY(RightMouseButton) ZORV_KEY(MiddleMouseButton) ZORV_KEY(ThumbMouseButton)
ZORV_KEY(ThumbMouseButton2)
ZORV_KEY(MouseX) ZORV_KEY(MouseY) ZORV_KEY(Mouse2D) ZORV_KEY(MouseWheelAxis) ZORV_KEY(MouseScrollUp)
ZORV_KEY(MouseScrollDown)
ZORV_KEY(Gamepad_Left2D) ZORV_KEY(Gamepad_Right2D) ZORV_KEY(Gamepad_LeftX) ZORV_KEY(Gamepad_LeftY)
ZORV_KEY(Gamepad_RightX) ZORV_KEY(Gamepad_RightY) ZORV_KEY(Gamepad_LeftTriggerAxis) ZORV_KEY(Gamepad_RightTriggerAxis)
ZORV_KEY(Gamepad_LeftTrigger) ZORV_KEY(Gamepad_RightTrigger) ZORV_KEY(Gamepad_FaceButton_Bottom)
ZORV_KEY(Gamepad_FaceButton_Right) ZORV_KEY(Gamepad_FaceButton_Left) ZORV_KEY(Gamepad_FaceButton_Top)
ZORV_KEY(Gamepad_LeftShoulder) ZORV_KEY(Gamepad_RightShoulder) ZORV_KEY(Gamepad_LeftThumbstick)
ZORV_KEY(Gamepad_RightThumbstick) ZORV_KEY(Gamepad_DPad_Up) ZORV_KEY(Gamepad_DPad_Down) ZORV_KEY(Gamepad_DPad_Left)
ZORV_KEY(Gamepad_DPad_Right) ZORV_KEY(Gamepad_Special_Left) ZORV_KEY(Gamepad_Special_Right)
ZORV_KEY(Period) ZORV_KEY(Comma) ZORV_KEY(Semicolon) ZORV_KEY(Hyphen) ZORV_KEY(Equals) ZORV_KEY(Slash) ZORV_KEY(Decimal)
ZORV_KEY(Subtract) ZORV_KEY(Add) ZORV_KEY(NumPadZero) ZORV_KEY(NumPadOne) ZORV_KEY(NumPadTwo) ZORV_KEY(NumPadThree)
ZORV_KEY(NumPadFour) ZORV_KEY(NumPadFive) ZORV_KEY(NumPadSix) ZORV_KEY(NumPadSeven) ZORV_KEY(NumPadEight) ZORV_KEY(NumPadNine)
ZORV_KEY(Gamepad_LeftStick_Up) ZORV_KEY(Gamepad_LeftStick_Down) ZORV_KEY(Gamepad_LeftStick_Left)
ZORV_KEY(Gamepad_LeftStick_Right) ZORV_KEY(Gamepad_RightStick_Up) ZORV_KEY(Gamepad_RightStick_Down)
ZORV_KEY(Gamepad_RightStick_Left) ZORV_KEY(Gamepad_RightStick_Right)
#undef ZORV_KEY

FKey FindKey(FStringView Name)
{
    // Returns the row's spelling, not the caller's, so "spacebar" comes back as SpaceBar.
    if (const FKeyInfo* Info = FindInfo(Name))
    {
        return FKey(Info->Name);
    }
    if (Name.size() == 1 && ((Name[0] >= 'A' && Name[0] <= 'Z') || (Name[0] >= 'a' && Name[0] <= 'z')))
    {
        // Clearing bit 0x20 makes an ASCII lower-case letter upper case and leaves an upper-case
        // one alone: 'w' is 0x77 and becomes 0x57, 'W'. This holds for letters only, hence the
        // range test above.
        return FKey(FString(1, char(Name[0] & ~0x20)));
    }
    // Digits go by their word: "seven" gives Seven, while "7" matches nothing and ends as an
    // invalid key.
    for (const char* Digit : GDigitNames)
    {
        if (Str::EqualsIgnoreCase(Name, Digit))
        {
            return FKey(Digit);
        }
    }
    if (Name.size() >= 2 && (Name[0] == 'F' || Name[0] == 'f'))
    {
        // Copied because atoi needs a terminated string, which a view doesn't promise.
        const FString Rest(Name.substr(1));
        const int32 N = std::atoi(Rest.c_str());
        // Writing the number back and comparing lets in just the plain form: "f5" gives 5 and
        // matches, but "F05" and "F5x" also parse as 5 and fail. The range drops F0 and F13.
        if (N >= 1 && N <= 12 && std::to_string(N) == Rest)
        {
            return FKey("F" + Rest);
        }
    }
    // An empty name, which the caller can tell by IsValid().
    return {};
}
} // namespace EKeys
