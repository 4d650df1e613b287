#pragma once
// FreeType's side of FFontFace; only the font sources include this.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Engine/Core/CoreTypes.h"

struct FFontFaceImpl
{
    FT_Face Face = nullptr;
    int32 CurrentPointSize = 0;

    FFontFaceImpl() = default;
    FFontFaceImpl(const FFontFaceImpl&) = delete;
    FFontFaceImpl& operator=(const FFontFaceImpl&) = delete;
    ~FFontFaceImpl()
    {
        if (Face)
        {
            FT_Done_Face(Face);
        }
    }

    /// Sets the face's size at 96 dots per inch; false when FreeType refuses it.
    bool SetPointSize(int32 PointSize)
    {
        if (CurrentPointSize == PointSize)
        {
            return true;
        }
        if (FT_Set_Char_Size(Face, 0, FT_F26Dot6(PointSize) * 64, 96, 96) != 0)
        {
            return false;
        }
        CurrentPointSize = PointSize;
        return true;
    }

    /// The one FreeType library of the process, made on first use and kept to the end.
    static FT_Library Library()
    {
        static FT_Library Lib = [] {
            FT_Library L = nullptr;
            return FT_Init_FreeType(&L) == 0 ? L : nullptr;
        }();
        return Lib;
    }
};
