#pragma once
// FZorvFontSlot: one entry of the process-wide font table (one per EZorvUIFont slot), and
// FZorvFontInfo: a slot at a pixel size, as text layout asks the font cache for it.

#include "Engine/Render/FontFace.h"

struct FZorvFontSlot
{
    FString AssetPath;        ///< "/Game/Zorvane/UI/Fonts/FF_....FF_..."
    FString FallbackTypeface; ///< typeface of the engine's default font: "Regular", "Bold", "Black"
    /// The slot's own face; empty until loaded, and for good when the asset is missing.
    TSharedPtr<FFontFace> Font;
    bool bTried = false;      ///< loading was attempted (once per process)
};

/// A font description: the face to lay text out in, at whole points (one point is 4/3 pixel).
struct FZorvFontInfo
{
    /// The slot's face, or the engine's default font in the slot's fallback typeface.
    TSharedPtr<FFontFace> Face;
    /// Characters Face lacks (·, …, —, ¢, ², ³, curly quotes in a hand-installed face) are
    /// taken from this face, the engine's default font; null when Face is that font already.
    TSharedPtr<FFontFace> Fallback;
    int32 Points = 1;
    uint8 Slot = 0;

    bool IsValid() const { return Face != nullptr; }
    /// One em in pixels.
    float EmPixels() const { return float(Points) * 4.0f / 3.0f; }
};
