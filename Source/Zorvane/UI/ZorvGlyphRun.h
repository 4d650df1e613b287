#pragma once
// FZorvGlyph and FZorvGlyphRun: one line of text laid out in pixels, ready to draw as one
// textured tile per glyph.

#include "Engine/Render/RenderTexture.h"

struct FZorvGlyph
{
    int32 CharIndex = 0;                 ///< index of the character (code point) in the text
    float X = 0, Y = 0;                  ///< pixels, relative to the line's top left
    float Width = 0, Height = 0;         ///< pixels
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0; ///< atlas corners: left u, top v, right u, bottom v
    TSharedPtr<FRenderTexture> Atlas;    ///< the coverage atlas page holding the glyph
};

struct FZorvGlyphRun
{
    TArray<FZorvGlyph> Glyphs;
    float Width = 0;      ///< pixels, without trailing letter spacing
    float LineHeight = 0; ///< the font's maximum glyph height, pixels
    float Ascent = 0;     ///< baseline below the line's top, pixels
    float Top = 0;        ///< smallest glyph y; 0 without glyphs

    void Reset()
    {
        Glyphs.clear();
        Width = LineHeight = Ascent = Top = 0;
    }
};
