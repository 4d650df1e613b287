#pragma once
// IZorvScreenKeys: the screens drawn above the player controller (the pause menu's focus, the
// catalog terminal's selection, the end-of-shift report and its survey sheet) take the keys
// the controller does not use itself. The HUD implements it; the controller only forwards.

struct FKey;

class IZorvScreenKeys
{
public:
    virtual ~IZorvScreenKeys() = default;
    /// A key went down while a screen may want it; true when it was used.
    virtual bool HandleScreenKey(const FKey& Key) = 0;
};
