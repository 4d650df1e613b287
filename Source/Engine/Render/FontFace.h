#pragma once
// Typefaces and their rasterised glyphs. FFontFace is one font file opened with FreeType;
// FFontCache rasterises glyphs at whole point sizes (96 dots per inch: one point is 4/3 pixel)
// into shared coverage atlases, and answers the metrics text layout needs: advance, kerning,
// offsets, descender and maximum height. Game thread only.

#include "Engine/Render/RenderTexture.h"

struct FFontFaceImpl;

class FFontFace
{
public:
    ~FFontFace();
    FFontFace(const FFontFace&) = delete;
    FFontFace& operator=(const FFontFace&) = delete;

    /// Opens a TrueType, OpenType or WOFF/WOFF2 file; null when it cannot be opened (no log:
    /// callers decide whether a missing face deserves a warning).
    static TSharedPtr<FFontFace> LoadFromFile(const FString& Path);

    const FString& GetPath() const { return Path; }
    FString GetFamilyName() const;
    FString GetStyleName() const;

    FFontFaceImpl& GetImpl() const { return *Impl; }

private:
    FFontFace() = default;
    FString Path;
    TUniquePtr<FFontFaceImpl> Impl;
};
