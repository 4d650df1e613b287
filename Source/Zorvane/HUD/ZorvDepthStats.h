#pragma once
// FZorvDepthStats: the four depth figures of a shift that the survey card and the full-size
// survey sheet both show, as captions and ready texts. A plain value.

#include "Engine/Core/CoreTypes.h"

struct FZorvShiftReport;

struct FZorvDepthStats
{
    struct FEntry
    {
        FString Caption;
        FString Value;
        /// The value is a word ("ABOVE 0 M", "NO CHANGE"), drawn in the word style.
        bool bWord = false;
    };

    /// DEEPEST TODAY, DEEPEST EVER, SINCE YESTERDAY, CLODS MOVED.
    FEntry Entries[4];
    /// The hole went deeper this shift: SINCE YESTERDAY shows in green.
    bool bDeeper = false;
};

namespace ZorvHUD
{
FZorvDepthStats MakeDepthStats(const FZorvShiftReport& Report);
} // namespace ZorvHUD
