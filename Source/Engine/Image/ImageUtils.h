#pragma once
// Picture helpers around the codecs: loading and saving files by extension, and resizing.

#include "Engine/Image/Image.h"
#include "Engine/Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogImage, Log, All)

class FImageUtils
{
public:
    /// Box-filter resize to NewWidth x NewHeight, averaging in linear colour (the sRGB curve is
    /// undone before averaging and applied after), so shrunk thumbnails keep their brightness.
    /// bForceOpaque sets every output alpha to 255. Returns an empty picture for a bad size.
    static FImage Resize(const FImage& Source, int32 NewWidth, int32 NewHeight, bool bForceOpaque);

    /// Halves a picture (integer division, at least 1 pixel), averaging 2 x 2 blocks.
    static FImage Halve(const FImage& Source);

    /// Loads a ".png", ".jpg" or ".jpeg" file (decided by the content's signature). Empty on
    /// failure, with a warning naming the file.
    static TOptional<FImage> LoadFile(const FString& Path);

    /// Writes a PNG file through "<Path>.tmp" and a rename, so a reader never sees half a file.
    /// Returns false (and logs a warning) on failure.
    static bool SavePngFile(const FImage& Image, const FString& Path);

    /// Reads or writes a whole file as bytes.
    static bool ReadFileBytes(const FString& Path, TArray<uint8>& Out);
    static bool WriteFileBytes(const FString& Path, const TArray<uint8>& Bytes);
};
