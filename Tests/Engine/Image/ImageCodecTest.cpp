/*
 * Checks the PNG and JPEG codecs and the helpers that resize, save and load an FImage, which holds
 * four bytes a pixel with opacity last. PNG must return each byte unchanged, JPEG only similar
 * colours. Failure is reported by value: encoders give an empty array, and decoders and LoadFile
 * an empty optional. The file test works in the system's temporary folder and removes its files at
 * the end.
 */
#include "Engine/Image/ImageUtils.h"
#include "Engine/Image/JpegCodec.h"
#include "Engine/Image/PngCodec.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Each channel follows its own rule over X and Y, so swapped axes, swapped channels or a lost
// alpha show up as differing bytes.
FImage Pattern(int32 W, int32 H)
{
    FImage Image(W, H);
    for (int32 Y = 0; Y < H; ++Y)
    {
        for (int32 X = 0; X < W; ++X)
        {
            uint8* P = Image.At(X, Y);
            // The divisor is kept at 1 or more because a picture one pixel wide would divide by
            // zero. Across 5 pixels the values run 0, 63, 127, 191, 255.
            P[0] = uint8(X * 255 / std::max(W - 1, 1));
            P[1] = uint8(Y * 255 / std::max(H - 1, 1));
            P[2] = uint8((X * 7 + Y * 13) & 255);
            // Alpha runs from 255 down to 128 and then repeats, so the picture is never fully
            // transparent.
            P[3] = uint8(255 - (X & 127));
        }
    }
    return Image;
}

FString TempPath(const char* Name)
{
    // The process id keeps test runs that happen side by side from using the same file.
    return (std::filesystem::temp_directory_path() / (FString("zorv_image_") + std::to_string(::getpid()) + "_" + Name)).string();
}
} // namespace

TEST(PngCodec, RoundTripKeepsEveryByte)
{
    // 17 by 5 is neither square nor even, which would expose a mix-up of width and height or of
    // row lengths.
    for (auto [W, H] : {std::pair{1, 1}, {17, 5}, {64, 64}})
    {
        const FImage Source = Pattern(W, H);
        const TArray<uint8> Png = FPngCodec::Encode(Source);
        // Eight bytes are just the PNG signature, so a real picture must be longer.
        ASSERT_GT(Png.size(), 8u);
        const TOptional<FImage> Decoded = FPngCodec::Decode(Png);
        ASSERT_TRUE(Decoded);
        EXPECT_EQ(Decoded->Width, W);
        EXPECT_EQ(Decoded->Height, H);
        EXPECT_EQ(Decoded->Pixels, Source.Pixels);
    }
}

TEST(PngCodec, RejectsCorruptAndForeignData)
{
    TArray<uint8> Png = FPngCodec::Encode(Pattern(32, 32));
    const TArray<uint8> Truncated(Png.begin(), Png.begin() + ptrdiff_t(Png.size() / 2));
    TArray<uint8> Garbled = Png;
    // The signature and header chunk take the first 33 bytes. Starting at 40 leaves them readable,
    // so the damage has to be noticed further on.
    for (size_t I = 40; I < Garbled.size(); I += 3)
    {
        Garbled[I] ^= 0x5A;
    }
    const TArray<uint8> Foreign = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    // The cast gives the three entries one pointer type; Garbled is not const, and the list's type
    // could not be deduced otherwise.
    for (const TArray<uint8>* Bad : {&Truncated, static_cast<const TArray<uint8>*>(&Garbled), &Foreign})
    {
        EXPECT_FALSE(FPngCodec::Decode(*Bad).has_value());
    }
    EXPECT_FALSE(FPngCodec::Decode(nullptr, 0).has_value());
    // Pictures wider than any the game uses are refused before their pixels are allocated.
    EXPECT_FALSE(FPngCodec::Decode(FPngCodec::Encode(FImage(9000, 1))).has_value());
    // A picture without pixels encodes to nothing at all.
    EXPECT_TRUE(FPngCodec::Encode(FImage()).empty());
}

TEST(JpegCodec, RoundTripIsCloseAndOpaque)
{
    // One flat colour suffers little from lossy compression, which allows the narrow tolerance of
    // 4 levels below.
    FImage Source(48, 32, 200, 90, 30, 255);
    const TArray<uint8> Jpeg = FJpegCodec::Encode(Source, 95);
    ASSERT_FALSE(Jpeg.empty());
    const TOptional<FImage> Decoded = FJpegCodec::Decode(Jpeg);
    ASSERT_TRUE(Decoded);
    ASSERT_EQ(Decoded->Width, 48);
    ASSERT_EQ(Decoded->Height, 32);
    const uint8* P = Decoded->At(20, 10);
    EXPECT_NEAR(P[0], 200, 4);
    EXPECT_NEAR(P[1], 90, 4);
    EXPECT_NEAR(P[2], 30, 4);
    EXPECT_EQ(P[3], 255);
    // Twenty bytes end before any pixel data, so there is nothing to decode.
    const TArray<uint8> Truncated(Jpeg.begin(), Jpeg.begin() + 20);
    EXPECT_FALSE(FJpegCodec::Decode(Truncated).has_value());
}

TEST(ImageUtils, ResizeAveragesInLinearLight)
{
    // A black and white checker halves to the linear mid-grey (sRGB 188), not to 128.
    FImage Checker(2, 2, 0, 0, 0, 255);
    // Indices 0 and 3 are the pixels (0, 0) and (1, 1), the white diagonal of the checker.
    for (int32 I : {0, 3})
    {
        uint8* P = Checker.At(I % 2, I / 2);
        P[0] = P[1] = P[2] = 255;
    }
    const FImage Half = FImageUtils::Halve(Checker);
    ASSERT_EQ(Half.Width, 1);
    EXPECT_NEAR(Half.At(0, 0)[0], 188, 1);

    struct FCase
    {
        int32 W, H, NewW, NewH;
    };
    // Covers an exact halving, an unchanged size, and a shrink by three that repeated halving
    // could not reach.
    for (const FCase& C : {FCase{960, 540, 480, 270}, FCase{400, 300, 400, 300}, FCase{3, 1, 1, 1}})
    {
        // A flat colour must survive averaging at any scale. The alpha of 7 comes out as 255
        // because the last argument of Resize asks for an opaque result.
        FImage Source(C.W, C.H, 10, 200, 90, 7);
        const FImage Out = FImageUtils::Resize(Source, C.NewW, C.NewH, true);
        ASSERT_EQ(Out.Width, C.NewW);
        ASSERT_EQ(Out.Height, C.NewH);
        const uint8* P = Out.At(C.NewW / 2, C.NewH / 2);
        EXPECT_NEAR(P[0], 10, 1);
        EXPECT_NEAR(P[1], 200, 1);
        EXPECT_EQ(P[3], 255);
    }
    // A target size of zero gives an invalid picture.
    EXPECT_FALSE(FImageUtils::Resize(Checker, 0, 4, false).IsValid());
}

TEST(ImageUtils, SaveAndLoadFilesThroughATemporaryName)
{
    const FString Path = TempPath("save.png");
    const FImage Source = Pattern(20, 10);
    ASSERT_TRUE(FImageUtils::SavePngFile(Source, Path));
    // A finished save leaves no temporary file beside its target.
    EXPECT_FALSE(std::filesystem::exists(Path + ".tmp"));
    const TOptional<FImage> Loaded = FImageUtils::LoadFile(Path);
    ASSERT_TRUE(Loaded);
    EXPECT_EQ(Loaded->Pixels, Source.Pixels);

    const FString JpegPath = TempPath("save.jpg");
    ASSERT_TRUE(FImageUtils::WriteFileBytes(JpegPath, FJpegCodec::Encode(Source)));
    EXPECT_TRUE(FImageUtils::LoadFile(JpegPath).has_value());

    EXPECT_FALSE(FImageUtils::LoadFile(TempPath("missing.png")).has_value());
    // A missing folder makes the save fail with false; it is not created.
    EXPECT_FALSE(FImageUtils::SavePngFile(Source, "/nonexistent-folder/x.png"));
    std::filesystem::remove(Path);
    std::filesystem::remove(JpegPath);
}
