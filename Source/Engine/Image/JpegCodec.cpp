/*
 * Encodes and decodes RGBA pictures through libjpeg, one scanline at a time. The library reports
 * fatal errors by callback, so each method installs OnJpegError and sets a jump target before
 * creating its codec object. A failure anywhere later lands in that setjmp branch, which releases
 * the codec, logs the saved message and returns an empty result.
 */
#include "Engine/Image/JpegCodec.h"
#include "Engine/Image/ImageUtils.h"

#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>

namespace
{
// Manager must stay the first member: libjpeg only knows a pointer to it, and OnJpegError casts
// that pointer back to the whole struct.
struct FJpegError
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return, so this jumps out. The message is formatted first,
// while the codec object still exists.
void OnJpegError(j_common_ptr Info)
{
    auto* Error = reinterpret_cast<FJpegError*>(Info->err);
    Info->err->format_message(Info, Error->Message);
    std::longjmp(Error->Jump, 1);
}

// Replaces the default handler, so warnings and trace messages are dropped.
void OnJpegMessage(j_common_ptr, int) {}
} // namespace

TArray<uint8> FJpegCodec::Encode(const FImage& Image, int32 Quality)
{
    if (!Image.IsValid())
    {
        return {};
    }
    jpeg_compress_struct Info{};
    FJpegError Error{};
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = OnJpegError;
    Error.Manager.emit_message = OnJpegMessage;
    unsigned char* Buffer = nullptr;
    unsigned long BufferSize = 0;
    if (setjmp(Error.Jump))
    {
        jpeg_destroy_compress(&Info);
        std::free(Buffer);
        UE_LOG(LogImage, Warning, "JPEG encode failed: %s", Error.Message);
        return {};
    }
    jpeg_create_compress(&Info);
    // libjpeg allocates Buffer with malloc and leaves it to the caller, hence the free on both
    // exits.
    jpeg_mem_dest(&Info, &Buffer, &BufferSize);
    Info.image_width = JDIMENSION(Image.Width);
    Info.image_height = JDIMENSION(Image.Height);
    Info.input_components = 4;
    Info.in_color_space = JCS_EXT_RGBA;
    // The defaults depend on in_color_space, so it must be set before this call.
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality < 1 ? 1 : (Quality > 100 ? 100 : Quality), TRUE);
    jpeg_start_compress(&Info, TRUE);
    while (Info.next_scanline < Info.image_height)
    {
        JSAMPROW Row = const_cast<JSAMPROW>(Image.At(0, int32(Info.next_scanline)));
        jpeg_write_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_compress(&Info);
    TArray<uint8> Out(Buffer, Buffer + BufferSize);
    jpeg_destroy_compress(&Info);
    std::free(Buffer);
    return Out;
}

TOptional<FImage> FJpegCodec::Decode(const uint8* Data, size_t Size)
{
    if (!Data || Size < 3 || Data[0] != 0xFF || Data[1] != 0xD8)
    {
        UE_LOG(LogImage, Warning, "JPEG decode failed: not JPEG data (%zu bytes)", Size);
        return {};
    }
    jpeg_decompress_struct Info{};
    FJpegError Error{};
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = OnJpegError;
    Error.Manager.emit_message = OnJpegMessage;
    FImage Image;
    if (setjmp(Error.Jump))
    {
        jpeg_destroy_decompress(&Info);
        UE_LOG(LogImage, Warning, "JPEG decode failed: %s", Error.Message);
        return {};
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&Info, TRUE);
    // Checked right after the header, before any pixel memory is allocated; a picture at the 8192
    // x 8192 limit already takes 256 MiB.
    if (Info.image_width > 8192 || Info.image_height > 8192)
    {
        jpeg_destroy_decompress(&Info);
        UE_LOG(LogImage, Warning, "JPEG decode failed: picture of %ux%u is too large", Info.image_width, Info.image_height);
        return {};
    }
    Info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&Info);
    Image = FImage(int32(Info.output_width), int32(Info.output_height));
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the next
    // row.
    while (Info.output_scanline < Info.output_height)
    {
        JSAMPROW Row = Image.At(0, int32(Info.output_scanline));
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return Image;
}
