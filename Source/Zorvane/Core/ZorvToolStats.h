#pragma once
// The effective figures of a tool: its definition's figures after the installed upgrade cards
// of its family. Plain value; units as on the tool definition.

#include "Engine/Core/CoreTypes.h"

class UZorvToolDef;

struct FZorvToolStats
{
    float Power = 0.f;
    float BiteWidthCm = 0.f;
    float BiteDepthCm = 0.f;
    float BrushRadiusCm = 0.f;
    /// Seconds between uses.
    float UseInterval = 0.6f;
    float EnergyPerUseWh = 0.f;
    float BatteryCapacityWh = 0.f;
    float RangeCm = 0.f;

    /// The definition's own figures; the defaults above for a null definition.
    static FZorvToolStats FromDef(const UZorvToolDef* Def);
    /// Writes the eight figures into a definition (the game state's upgraded copies).
    void ApplyTo(UZorvToolDef& Def) const;

    bool operator==(const FZorvToolStats& Other) const = default;
};
