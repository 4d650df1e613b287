#pragma once
// FZorvDepthMapInfo: what one depth map picture shows, written by ZorvDepthMap::Render for the
// panels that frame it (depth legends, ruler labels, the "cells left out" note). Plain values.

#include "Engine/Core/CoreTypes.h"

/// A ruler label: DepthM metres below zero, drawn right-aligned with its right end and vertical
/// centre at pixel (X, Y) of the picture.
struct FZorvDepthLabel
{
    float DepthM = 0.f;
    double X = 0;
    double Y = 0;
};

struct FZorvDepthMapInfo
{
    /// No cell was drawn.
    bool bEmpty = true;
    /// Greatest depth below zero of the drawn cells' bottoms, metres, at least 0.
    float MaxDepthM = 0.f;
    /// max(MaxDepthM, 1): the depth at the end of the colour ramp and of the legends.
    float ScaleDepthM = 1.f;
    /// Vertical exaggeration used (1 when empty).
    float HeightScale = 1.f;
    /// Drawn cells whose bottom is more than 2 cm below their baseline.
    int32 DugTodayCells = 0;
    int32 ShownCells = 0;
    /// Cells left out as not belonging to the main hole, and their ground area.
    int32 HiddenCells = 0;
    float HiddenAreaM2 = 0.f;
    TArray<FZorvDepthLabel> Labels;
};
