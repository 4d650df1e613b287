/*
 * Resizes pictures by area averaging and moves them between memory and disk. Resize turns stored
 * sRGB bytes into linear light through a table, averages them, and encodes the result again; Halve
 * is a thin call onto it. Loading reads the whole file and then picks a codec from its first
 * bytes, while saving encodes first and only replaces the target once a complete temporary file
 * exists.
 */
#include "Engine/Image/ImageUtils.h"
#include "Engine/Image/JpegCodec.h"
#include "Engine/Image/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

DEFINE_LOG_CATEGORY(LogImage);

namespace
{
// Holds the linear value of each of the 256 possible bytes, so the per-pixel loop in Resize avoids
// calling pow for every sample.
struct FSrgbTables
{
    float ToLinear[256];
    FSrgbTables()
    {
        for (int32 I = 0; I < 256; ++I)
        {
            const float C = float(I) / 255.0f;
            // The sRGB curve is a straight line near black and a power curve above it; byte 10
            // (0.039) takes the linear branch and byte 11 (0.043) the power one.
            ToLinear[I] = C <= 0.04045f ? C / 12.92f : std::pow((C + 0.055f) / 1.055f, 2.4f);
        }
    }
};

const FSrgbTables& SrgbTables()
{
    // Built on first use; C++ makes this initialisation thread-safe, and the table is read-only
    // afterwards.
    static const FSrgbTables Tables;
    return Tables;
}

uint8 LinearToSrgbByte(float L)
{
    L = std::clamp(L, 0.0f, 1.0f);
    const float C = L <= 0.0031308f ? L * 12.92f : 1.055f * std::pow(L, 1.0f / 2.4f) - 0.055f;
    // Adding 0.5 before floor rounds to the nearest byte instead of darkening by truncation.
    return uint8(std::clamp(int32(std::floor(C * 255.0f + 0.5f)), 0, 255));
}
} // namespace

FImage FImageUtils::Resize(const FImage& Source, int32 NewWidth, int32 NewHeight, bool bForceOpaque)
{
    if (!Source.IsValid() || NewWidth <= 0 || NewHeight <= 0)
    {
        return {};
    }
    const float* ToLinear = SrgbTables().ToLinear;
    FImage Out(NewWidth, NewHeight);
    const double ScaleX = double(Source.Width) / NewWidth;
    const double ScaleY = double(Source.Height) / NewHeight;
    for (int32 Y = 0; Y < NewHeight; ++Y)
    {
        // Each output pixel averages the source area it covers, weighting partly covered pixels.
        const double Y0 = Y * ScaleY, Y1 = (Y + 1) * ScaleY;
        for (int32 X = 0; X < NewWidth; ++X)
        {
            const double X0 = X * ScaleX, X1 = (X + 1) * ScaleX;
            double Sum[4] = {0, 0, 0, 0};
            double Weight = 0;
            for (int32 SY = int32(Y0); SY < std::min(int32(std::ceil(Y1)), Source.Height); ++SY)
            {
                // The weight is the overlap of the source pixel with the covered span. Going from
                // 3 pixels to 2 gives a scale of 1.5, so output 0 takes source 0 with weight 1 and
                // source 1 with weight 0.5.
                const double WY = std::min(Y1, SY + 1.0) - std::max(Y0, double(SY));
                for (int32 SX = int32(X0); SX < std::min(int32(std::ceil(X1)), Source.Width); ++SX)
                {
                    const double W = WY * (std::min(X1, SX + 1.0) - std::max(X0, double(SX)));
                    if (W <= 0)
                    {
                        continue;
                    }
                    const uint8* P = Source.At(SX, SY);
                    Sum[0] += W * ToLinear[P[0]];
                    Sum[1] += W * ToLinear[P[1]];
                    Sum[2] += W * ToLinear[P[2]];
                    // Alpha is averaged as stored, because the sRGB curve applies only to colour.
                    Sum[3] += W * P[3];
                    Weight += W;
                }
            }
            uint8* O = Out.At(X, Y);
            if (Weight > 0)
            {
                // Dividing by the summed weight normalises the average, whatever area was covered.
                O[0] = LinearToSrgbByte(float(Sum[0] / Weight));
                O[1] = LinearToSrgbByte(float(Sum[1] / Weight));
                O[2] = LinearToSrgbByte(float(Sum[2] / Weight));
                O[3] = bForceOpaque ? 255 : uint8(std::clamp(int32(std::floor(Sum[3] / Weight + 0.5)), 0, 255));
            }
        }
    }
    return Out;
}

FImage FImageUtils::Halve(const FImage& Source)
{
    // With an odd size each output pixel covers more than two source pixels: width 5 becomes 2,
    // each spanning 2.5. An empty source still yields an empty picture, since Resize checks it.
    return Resize(Source, std::max(1, Source.Width / 2), std::max(1, Source.Height / 2), false);
}

bool FImageUtils::ReadFileBytes(const FString& Path, TArray<uint8>& Out)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        return false;
    }
    File.seekg(0, std::ios::end);
    const std::streamoff Size = File.tellg();
    if (Size < 0)
    {
        return false;
    }
    File.seekg(0);
    Out.resize(size_t(Size));
    File.read(reinterpret_cast<char*>(Out.data()), Size);
    // A short read sets the stream's fail state and returns false, although Out has already been
    // resized by then.
    return bool(File) || Size == 0;
}

bool FImageUtils::WriteFileBytes(const FString& Path, const TArray<uint8>& Bytes)
{
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    if (!File)
    {
        return false;
    }
    File.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    // Closing flushes buffered bytes, so a late write error shows in the state returned below.
    File.close();
    return bool(File);
}

TOptional<FImage> FImageUtils::LoadFile(const FString& Path)
{
    TArray<uint8> Bytes;
    if (!ReadFileBytes(Path, Bytes))
    {
        UE_LOG(LogImage, Warning, "Picture %s could not be read.", Path.c_str());
        return {};
    }
    TOptional<FImage> Image;
    // FF D8 is the JPEG start marker; everything else goes to the PNG decoder, whatever the file
    // extension says.
    if (Bytes.size() >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xD8)
    {
        Image = FJpegCodec::Decode(Bytes);
    }
    else
    {
        Image = FPngCodec::Decode(Bytes);
    }
    if (!Image)
    {
        UE_LOG(LogImage, Warning, "Picture %s is not a readable PNG or JPEG file.", Path.c_str());
    }
    return Image;
}

bool FImageUtils::SavePngFile(const FImage& Image, const FString& Path)
{
    const TArray<uint8> Png = FPngCodec::Encode(Image);
    const FString Temp = Path + ".tmp";
    std::error_code Ec;
    if (Png.empty() || !WriteFileBytes(Temp, Png))
    {
        // The error_code overload does not throw, and its result is ignored because the temporary
        // file may never have been created.
        std::filesystem::remove(Temp, Ec);
        UE_LOG(LogImage, Warning, "Picture %s could not be written.", Path.c_str());
        return false;
    }
    std::filesystem::rename(Temp, Path, Ec);
    if (Ec)
    {
        std::filesystem::remove(Temp, Ec);
        UE_LOG(LogImage, Warning, "Picture %s could not be written.", Path.c_str());
        return false;
    }
    return true;
}
