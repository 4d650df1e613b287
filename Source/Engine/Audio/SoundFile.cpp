/*
 * Turns encoded sounds into 16-bit PCM, and PCM into WAV files, through libsndfile. Decode reads
 * from memory by giving the library callbacks over an FMemoryImage cursor, while DecodeFile lets
 * it open the path itself; both then hand the open handle to ReadAll, which checks the layout in
 * the header and pulls the samples. Failures come back as false with a text in OutError, and
 * OutPCM is assigned only on success.
 */
#include "Engine/Audio/SoundFile.h"

#include "Engine/Core/StringUtil.h"

#include <sndfile.h>

#include <cstring>

namespace
{
// A read-only memory image the library reads through its virtual file interface.
struct FMemoryImage
{
    const uint8* Data = nullptr;
    sf_count_t Size = 0;
    sf_count_t Pos = 0;
};

sf_count_t ImageLength(void* User) { return static_cast<FMemoryImage*>(User)->Size; }

sf_count_t ImageSeek(sf_count_t Offset, int Whence, void* User)
{
    FMemoryImage& Image = *static_cast<FMemoryImage*>(User);
    sf_count_t Base = Whence == SEEK_CUR ? Image.Pos : Whence == SEEK_END ? Image.Size : 0;
    const sf_count_t Next = Base + Offset;
    // Size itself is a valid position, the end of the image, where a read yields 0 bytes. With
    // Size 100, SEEK_END and Offset -20 give 80, while -101 is refused and leaves Pos unchanged.
    if (Next < 0 || Next > Image.Size)
    {
        return -1;
    }
    Image.Pos = Next;
    return Image.Pos;
}

sf_count_t ImageRead(void* Ptr, sf_count_t Count, void* User)
{
    FMemoryImage& Image = *static_cast<FMemoryImage*>(User);
    const sf_count_t Left = Image.Size - Image.Pos;
    // At Pos 90 of 100, a request for 64 bytes copies 10, and the next call returns 0.
    const sf_count_t N = Count < Left ? Count : Left;
    if (N > 0)
    {
        std::memcpy(Ptr, Image.Data + Image.Pos, size_t(N));
        Image.Pos += N;
    }
    return N;
}

sf_count_t ImageWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t ImageTell(void* User) { return static_cast<FMemoryImage*>(User)->Pos; }

// Longest sound the game decodes: ten minutes of stereo; anything longer is not one of ours.
constexpr sf_count_t MaxFrames = sf_count_t(48000) * 600;

bool ReadAll(SNDFILE* File, const SF_INFO& Info, FSoundPCM& OutPCM, FString& OutError)
{
    // Checked before the resize because the header's numbers set its size: the largest accepted
    // case, 28,800,000 stereo frames, takes 115.2 million bytes.
    if (Info.channels < 1 || Info.channels > 2 || Info.samplerate <= 0 || Info.frames <= 0 || Info.frames > MaxFrames)
    {
        OutError = Str::Printf("unsupported layout (%d channels, %d Hz, %lld frames)", Info.channels, Info.samplerate,
                               static_cast<long long>(Info.frames));
        return false;
    }
    FSoundPCM PCM;
    PCM.SampleRate = Info.samplerate;
    PCM.NumChannels = Info.channels;
    PCM.Samples.resize(size_t(Info.frames) * size_t(Info.channels));
    const sf_count_t Read = sf_readf_short(File, PCM.Samples.data(), Info.frames);
    if (Read <= 0)
    {
        OutError = "no samples could be read";
        return false;
    }
    // Read counts frames, not single samples. If 1000 stereo frames were promised and 900 arrive,
    // 1800 samples stay and no silent tail is left.
    PCM.Samples.resize(size_t(Read) * size_t(Info.channels));
    OutPCM = std::move(PCM);
    return true;
}
} // namespace

namespace SoundFile
{
bool Decode(const uint8* Data, int64 Size, FSoundPCM& OutPCM, FString& OutError)
{
    if (!Data || Size <= 0)
    {
        OutError = "empty file";
        return false;
    }
    // The library holds a pointer to Image, so Image must outlive File; the handle is closed
    // before this function returns.
    FMemoryImage Image{Data, sf_count_t(Size), 0};
    SF_VIRTUAL_IO Io{&ImageLength, &ImageSeek, &ImageRead, &ImageWrite, &ImageTell};
    SF_INFO Info{};
    SNDFILE* File = sf_open_virtual(&Io, SFM_READ, &Info, &Image);
    if (!File)
    {
        // A failed open leaves no handle to ask, so null fetches the library's own last error.
        OutError = sf_strerror(nullptr);
        return false;
    }
    const bool bOk = ReadAll(File, Info, OutPCM, OutError);
    sf_close(File);
    return bOk;
}

bool DecodeFile(FStringView Path, FSoundPCM& OutPCM, FString& OutError)
{
    SF_INFO Info{};
    SNDFILE* File = sf_open(FString(Path).c_str(), SFM_READ, &Info);
    if (!File)
    {
        OutError = sf_strerror(nullptr);
        return false;
    }
    const bool bOk = ReadAll(File, Info, OutPCM, OutError);
    sf_close(File);
    return bOk;
}

bool WriteWav(FStringView Path, const FSoundPCM& PCM, FString& OutError)
{
    if (!PCM.IsValid())
    {
        OutError = "nothing to write";
        return false;
    }
    SF_INFO Info{};
    Info.samplerate = PCM.SampleRate;
    Info.channels = PCM.NumChannels;
    Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* File = sf_open(FString(Path).c_str(), SFM_WRITE, &Info);
    if (!File)
    {
        OutError = sf_strerror(nullptr);
        return false;
    }
    const sf_count_t Frames = PCM.NumFrames();
    const sf_count_t Written = sf_writef_short(File, PCM.Samples.data(), Frames);
    // Closing completes the file on disk, and comes before the count is judged so that a short
    // write releases the handle too.
    sf_close(File);
    if (Written != Frames)
    {
        OutError = "short write";
        return false;
    }
    return true;
}
} // namespace SoundFile
