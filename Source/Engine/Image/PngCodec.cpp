/*
 * Converts between FImage and PNG bytes held in memory, with libpng calling back into the small
 * functions below for its input, output and errors. Encode and Decode both create the libpng
 * structs, arm a setjmp point, install the callbacks and then process rows in place through a
 * table of row pointers. A libpng error runs OnPngError, which stores the message and jumps back
 * to that setjmp point, where the structs are freed and an empty result is returned.
 */
#include "Engine/Image/PngCodec.h"
#include "Engine/Image/ImageUtils.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{
struct FPngReadCursor
{
    const uint8* Data;
    size_t Size;
    size_t Offset;
};

void ReadFromMemory(png_structp Png, png_bytep Out, png_size_t Count)
{
    auto* Cursor = static_cast<FPngReadCursor*>(png_get_io_ptr(Png));
    // Offset never exceeds Size, so this subtraction cannot wrap, whereas Offset + Count could for
    // a huge Count. With Size 100 and Offset 90, a request for 10 passes and one for 11 fails.
    if (Cursor->Size - Cursor->Offset < Count)
    {
        png_error(Png, "truncated data");
    }
    std::memcpy(Out, Cursor->Data + Cursor->Offset, Count);
    Cursor->Offset += Count;
}

void WriteToArray(png_structp Png, png_bytep In, png_size_t Count)
{
    auto* Out = static_cast<TArray<uint8>*>(png_get_io_ptr(Png));
    Out->insert(Out->end(), In, In + Count);
}

void FlushNothing(png_structp) {}

// libpng reports through longjmp; the message is kept so the warning can name the fault.
void OnPngError(png_structp Png, png_const_charp Message)
{
    auto* Text = static_cast<FString*>(png_get_error_ptr(Png));
    if (Text)
    {
        *Text = Message ? Message : "unknown error";
    }
    // libpng requires its error callback not to return, so control leaves through the jump.
    png_longjmp(Png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}
} // namespace

TArray<uint8> FPngCodec::Encode(const FImage& Image)
{
    TArray<uint8> Out;
    if (!Image.IsValid())
    {
        return Out;
    }
    FString Error;
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Error, OnPngError, OnPngWarning);
    if (!Png)
    {
        return Out;
    }
    png_infop Info = png_create_info_struct(Png);
    // setjmp returns 0 when first armed, so the branch is skipped; a later libpng error arrives
    // here again with a nonzero value.
    if (!Info || setjmp(png_jmpbuf(Png)))
    {
        png_destroy_write_struct(&Png, &Info);
        UE_LOG(LogImage, Warning, "PNG encode failed: %s", Error.c_str());
        return {};
    }
    png_set_write_fn(Png, &Out, WriteToArray, FlushNothing);
    png_set_IHDR(Png, Info, png_uint_32(Image.Width), png_uint_32(Image.Height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 6 keeps thumbnails and screenshots quick to write at a size close to the best.
    png_set_compression_level(Png, 6);
    png_write_info(Png, Info);
    TArray<png_const_bytep> Rows(size_t(Image.Height));
    for (int32 Y = 0; Y < Image.Height; ++Y)
    {
        // The rows point straight into the image's pixels, so no pixel data is copied here.
        Rows[size_t(Y)] = Image.At(0, Y);
    }
    png_write_image(Png, const_cast<png_bytepp>(Rows.data()));
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    return Out;
}

TOptional<FImage> FPngCodec::Decode(const uint8* Data, size_t Size)
{
    if (!Data || Size < 8 || png_sig_cmp(Data, 0, 8) != 0)
    {
        UE_LOG(LogImage, Warning, "PNG decode failed: not PNG data (%zu bytes)", Size);
        return {};
    }
    FString Error;
    png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Error, OnPngError, OnPngWarning);
    if (!Png)
    {
        return {};
    }
    png_infop Info = png_create_info_struct(Png);
    FPngReadCursor Cursor{Data, Size, 0};
    // Declared before setjmp so a longjmp never skips its construction.
    FImage Image;
    if (!Info || setjmp(png_jmpbuf(Png)))
    {
        png_destroy_read_struct(&Png, &Info, nullptr);
        UE_LOG(LogImage, Warning, "PNG decode failed: %s", Error.c_str());
        return {};
    }
    png_set_read_fn(Png, &Cursor, ReadFromMemory);
    // Pictures larger than this are not something the game ever loads; refusing them keeps a
    // hostile file from asking for gigabytes.
    png_set_user_limits(Png, 8192, 8192);
    // This reads the header, so the read callback and size limits must already be set; an
    // oversized picture fails here, before any pixel memory is allocated.
    png_read_info(Png, Info);
    const png_uint_32 W = png_get_image_width(Png, Info);
    const png_uint_32 H = png_get_image_height(Png, Info);
    const int ColorType = png_get_color_type(Png, Info);
    const int Depth = png_get_bit_depth(Png, Info);
    // The steps from here to the filler bring every PNG layout to four 8-bit channels. ColorType
    // and Depth describe the file as stored and do not change as transforms are requested.
    if (ColorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(Png);
    }
    if (ColorType == PNG_COLOR_TYPE_GRAY && Depth < 8)
    {
        png_set_expand_gray_1_2_4_to_8(Png);
    }
    if (png_get_valid(Png, Info, PNG_INFO_tRNS))
    {
        png_set_tRNS_to_alpha(Png);
    }
    if (Depth == 16)
    {
        png_set_strip_16(Png);
    }
    if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(Png);
    }
    // Adds an opaque alpha byte after RGB only where the pixels have no alpha yet.
    png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    // Must follow png_read_update_info, which makes the row size reflect the transforms. A picture
    // 100 pixels wide must give 400 bytes, or the row reads would not match the FImage rows.
    if (png_get_rowbytes(Png, Info) != size_t(W) * 4)
    {
        png_error(Png, "unsupported pixel layout");
    }
    Image = FImage(int32(W), int32(H));
    TArray<png_bytep> Rows(H);
    for (png_uint_32 Y = 0; Y < H; ++Y)
    {
        Rows[Y] = Image.At(0, int32(Y));
    }
    png_read_image(Png, Rows.data());
    png_read_end(Png, nullptr);
    png_destroy_read_struct(&Png, &Info, nullptr);
    return Image;
}
