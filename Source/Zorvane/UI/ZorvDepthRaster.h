#pragma once
// FZorvDepthRaster: the depth map's working picture. Row-major, top row first (index
// x + y x Width): straight-alpha colours (0..1, starting transparent), the height in metres
// above zero of what covers each pixel, and the face that covers it (0 top, 1 and 2 the sides,
// 255 nothing). About 21 bytes a pixel; lives for one render.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/LinearColor.h"

struct FZorvDepthRaster
{
    static constexpr uint8 NoFace = 255;

    int32 Width = 0;
    int32 Height = 0;
    TArray<FLinearColor> Colour;
    TArray<float> HeightM;
    TArray<uint8> Face;

    FZorvDepthRaster(int32 InWidth, int32 InHeight)
        : Width(InWidth > 0 ? InWidth : 0), Height(InHeight > 0 ? InHeight : 0),
          Colour(size_t(Width) * size_t(Height), FLinearColor(0, 0, 0, 0)), HeightM(size_t(Width) * size_t(Height), 0.f),
          Face(size_t(Width) * size_t(Height), NoFace)
    {
    }

    bool Contains(int32 X, int32 Y) const { return X >= 0 && Y >= 0 && X < Width && Y < Height; }
    size_t Index(int32 X, int32 Y) const { return size_t(Y) * size_t(Width) + size_t(X); }
};
