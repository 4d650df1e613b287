#pragma once
// EZorvUIFont: the eight font slots of the interface. Each slot names a font asset; the
// engine's default font in the slot's fallback typeface stands in when the asset is missing.

#include "Engine/Core/CoreTypes.h"

enum class EZorvUIFont : uint8
{
    AlfaSlab = 0,           ///< rubber stamps and display badges
    CondensedSemiBold = 1,  ///< capital labels and section heads
    CondensedExtraBold = 2, ///< headlines, tabs, buttons and big values
    CondensedMedium = 3,    ///< the pause menu's buttons
    Barlow = 4,             ///< body sentences and hints
    Coustard = 5,           ///< report titles and stamps
    Typewriter = 6,         ///< typed text of forms and notes
    Marker = 7,             ///< handwritten annotations
};

inline constexpr int32 ZorvUIFontCount = 8;
