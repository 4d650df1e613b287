#pragma once
// One kind of value (densities or materials) of a chunk's voxels, held as a single value while
// every voxel shares it, or as short codes into a few values.

#include "Engine/Core/CoreTypes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// The 32 x 32 x 32 values of one kind of a stored chunk, by local index (see FZorvVoxelChunk).
/// Most chunks of a site lie wholly in rock (density 127) or wholly in air (density -127), and
/// a chunk's materials are a few strata: a plane is held in the least of three ways its values
/// allow, and no reader or writer can tell one from another.
/// - Compact: every voxel holds one value, kept alone instead of 32 KiB.
/// - Packed (Pack only): at most 16 values, each voxel a 2-bit (up to 4 values) or 4-bit code
///   into them: 8 or 16 KiB.
/// - Full: one byte a voxel.
/// A write of a value the plane cannot code where it stands gives it its full array first (copy
/// on write); a write of the value already there changes nothing.
///
/// Threads: reads (operator[], Data, Read, CopyRun) are free on any thread while nothing writes
/// the plane; the writes (MutableData, Set, Assign, Compact, Pack) follow the owning chunk's
/// rules, as writes to its voxels always did. T is a byte type (int8 or uint8).
template <typename T>
class TZorvVoxelPlane
{
    static_assert(sizeof(T) == 1, "a voxel plane holds one byte a voxel");

public:
    /// Values in a plane.
    static constexpr int32 NumVoxels = 32 * 32 * 32;
    /// The most values a packed plane codes.
    static constexpr int32 MaxPackedValues = 16;

    /// Every voxel 0.
    TZorvVoxelPlane() = default;
    /// Every voxel Value.
    explicit TZorvVoxelPlane(T Value) : Uniform(Value) {}

    /// The value at a local index (0 ... NumVoxels - 1).
    T operator[](int32 Index) const
    {
        if (!Values.empty())
        {
            return Values[size_t(Index)];
        }
        return Codes.empty() ? Uniform : Palette[CodeAt(Index)];
    }
    /// All NumVoxels values by local index, read only, for a plane that is not packed (null for
    /// a packed one; Read serves any plane): the plane's own array, or while compact a page of the
    /// value shared by every compact plane (valid for the life of the program). Valid until the
    /// next write to the plane.
    const T* Data() const
    {
        if (!Values.empty())
        {
            return Values.data();
        }
        return Codes.empty() ? UniformPage(Uniform) : nullptr;
    }
    /// All NumVoxels values by local index, read only: Data where it serves, else the plane's
    /// values written into Scratch. Valid until the next write to the plane or to Scratch.
    const T* Read(TArray<T>& Scratch) const
    {
        if (const T* Direct = Data())
        {
            return Direct;
        }
        Scratch.resize(size_t(NumVoxels));
        CopyRun(0, NumVoxels, Scratch.data());
        return Scratch.data();
    }
    /// Copies Count values from local index Index on into Out.
    void CopyRun(int32 Index, int32 Count, T* Out) const
    {
        if (!Values.empty())
        {
            std::memcpy(Out, Values.data() + Index, size_t(Count));
        }
        else if (Codes.empty())
        {
            std::memset(Out, static_cast<uint8>(Uniform), size_t(Count));
        }
        else
        {
            DecodeRun(Index, Count, Out);
        }
    }
    /// Copies the box of local voxels X0 ... X0 + Count - 1, Y0 ... Y1, Z0 ... Z1 into Out, voxel
    /// (X, Y, Z) at Out[(Z - Z0) * LayerStride + (Y - Y0) * RowStride + X - X0]: the way the
    /// mesher's blocks are gathered, the plane's state looked at once for the whole box.
    void CopyBox(int32 X0, int32 Count, int32 Y0, int32 Y1, int32 Z0, int32 Z1, T* Out, int32 RowStride, int32 LayerStride) const
    {
        if (!Values.empty())
        {
            const T* From = Values.data();
            ForEachRow(X0, Y0, Y1, Z0, Z1, Out, RowStride, LayerStride, [From, Count](int32 Src, T* Dst) { CopyShortRun(Dst, From + Src, Count); });
        }
        else if (Codes.empty())
        {
            const T Value = Uniform;
            ForEachRow(X0, Y0, Y1, Z0, Z1, Out, RowStride, LayerStride,
                       [Value, Count](int32, T* Dst) { std::memset(Dst, static_cast<uint8>(Value), size_t(Count)); });
        }
        else if (CodeBits == 2)
        {
            const FWideDecode Wide = MakeWideDecode<2>();
            ForEachRow(X0, Y0, Y1, Z0, Z1, Out, RowStride, LayerStride,
                       [this, Count, &Wide](int32 Src, T* Dst) { DecodeRunOf<2>(Src, Count, Dst, Wide); });
        }
        else
        {
            const FWideDecode Wide = MakeWideDecode<4>();
            ForEachRow(X0, Y0, Y1, Z0, Z1, Out, RowStride, LayerStride,
                       [this, Count, &Wide](int32 Src, T* Dst) { DecodeRunOf<4>(Src, Count, Dst, Wide); });
        }
    }
    /// Whether the plane holds one value for every voxel rather than an array.
    bool IsCompact() const { return Values.empty() && Codes.empty(); }
    /// Whether the plane holds codes into a few values.
    bool IsPacked() const { return !Codes.empty(); }
    /// The value of every voxel while compact; meaningless otherwise.
    T UniformValue() const { return Uniform; }

    /// All NumVoxels values by local index to write, giving the plane its full array first.
    T* MutableData()
    {
        Expand();
        return Values.data();
    }
    /// Writes one voxel; a compact or packed plane stays so when it can hold the value there.
    void Set(int32 Index, T Value)
    {
        if (Values.empty())
        {
            if (Codes.empty())
            {
                if (Value == Uniform)
                {
                    return;
                }
            }
            else if (const int32 Code = CodeOf(Value); Code >= 0)
            {
                SetCode(Index, Code);
                return;
            }
            Expand();
        }
        Values[size_t(Index)] = Value;
    }
    /// Takes Full (NumVoxels values by local index) as the plane's values, held whole.
    void Assign(TArray<T>&& Full)
    {
        Values = std::move(Full);
        TArray<uint8>().swap(Codes);
        TArray<uint32>().swap(Lookup);
    }
    /// Folds a full plane whose voxels all hold one value to that value, freeing its array; true
    /// when the plane is compact afterwards. Reads the whole array when full (a few
    /// microseconds): call it after a plane was filled whole, not after every edit.
    bool Compact()
    {
        if (Values.empty())
        {
            return Codes.empty();
        }
        if (!HoldsOneValue())
        {
            return false;
        }
        Uniform = Values[0];
        TArray<T>().swap(Values);
        return true;
    }
    /// Compact, or else codes a full plane of at most MaxPackedValues values: a plane that reads
    /// a value at a time (never through Data) may be packed. Reads the whole array once.
    void Pack()
    {
        if (Values.empty())
        {
            return;
        }
        const uint8* Bytes = reinterpret_cast<const uint8*>(Values.data());
        std::array<uint8, MaxPackedValues> Found{};
        const int32 NumValues = FindValues(Bytes, Found);
        if (NumValues == 0)
        {
            return;
        }
        if (NumValues == 1)
        {
            Uniform = T(Found[0]);
            TArray<T>().swap(Values);
            return;
        }
        for (int32 K = 0; K < NumValues; ++K)
        {
            Palette[size_t(K)] = T(Found[size_t(K)]);
        }
        NumPalette = uint8(NumValues);
        CodeBits = NumValues <= 4 ? 2 : 4;
        Codes.resize(size_t(NumVoxels * CodeBits / 8));
        if (CodeBits == 2)
        {
            EncodeCodes<2>(Bytes, Found, NumValues, Codes.data());
        }
        else
        {
            EncodeCodes<4>(Bytes, Found, NumValues, Codes.data());
        }
        MakeLookup();
        TArray<T>().swap(Values);
    }
    /// Whether every voxel holds the same value, however the plane holds it.
    bool HoldsOneValue() const
    {
        if (Values.empty())
        {
            return Codes.empty() || NumPalette == 1;
        }
        // Eight voxels a word and 256 voxels a step: a plane of many values is told apart at its
        // first step or two.
        const uint8* Bytes = reinterpret_cast<const uint8*>(Values.data());
        const uint64 All = Broadcast(Bytes[0]);
        for (int32 I = 0; I < NumVoxels; I += 256)
        {
            uint64 Differ = 0;
            for (int32 J = 0; J < 256; J += 8)
            {
                Differ |= LoadWord(Bytes + I + J) ^ All;
            }
            if (Differ != 0)
            {
                return false;
            }
        }
        return true;
    }
    /// Heap bytes the plane holds for its values: 0 while compact.
    size_t BytesHeld() const { return Values.capacity() * sizeof(T) + Codes.capacity() + Lookup.capacity() * sizeof(uint32); }

    /// Same values at every voxel, however each side holds them.
    friend bool operator==(const TZorvVoxelPlane& A, const TZorvVoxelPlane& B)
    {
        if (A.IsCompact() && B.IsCompact())
        {
            return A.Uniform == B.Uniform;
        }
        TArray<T> ScratchA, ScratchB;
        return std::memcmp(A.Read(ScratchA), B.Read(ScratchB), size_t(NumVoxels)) == 0;
    }
    friend bool operator!=(const TZorvVoxelPlane& A, const TZorvVoxelPlane& B) { return !(A == B); }

private:
    /// The code of voxel Index of a packed plane: CodeBits bits, the lowest bits of a byte first.
    int32 CodeAt(int32 Index) const
    {
        const int32 Bit = Index * CodeBits;
        return (Codes[size_t(Bit >> 3)] >> (Bit & 7)) & ((1 << CodeBits) - 1);
    }
    void SetCode(int32 Index, int32 Code)
    {
        const int32 Bit = Index * CodeBits;
        uint8& Byte = Codes[size_t(Bit >> 3)];
        const int32 Mask = ((1 << CodeBits) - 1) << (Bit & 7);
        Byte = uint8((Byte & ~Mask) | (Code << (Bit & 7)));
    }
    /// The code of Value in a packed plane, or -1 when it has none.
    int32 CodeOf(T Value) const
    {
        for (int32 Code = 0; Code < NumPalette; ++Code)
        {
            if (Palette[size_t(Code)] == Value)
            {
                return Code;
            }
        }
        return -1;
    }
    /// Gives a compact or packed plane its full array of the same values.
    void Expand()
    {
        if (!Values.empty())
        {
            return;
        }
        if (Codes.empty())
        {
            Values.assign(size_t(NumVoxels), Uniform);
            return;
        }
        TArray<T> Full(static_cast<size_t>(NumVoxels));
        DecodeRun(0, NumVoxels, Full.data());
        Values = std::move(Full);
        TArray<uint8>().swap(Codes);
        TArray<uint32>().swap(Lookup);
    }
    template <typename F>
    static void ForEachRow(int32 X0, int32 Y0, int32 Y1, int32 Z0, int32 Z1, T* Out, int32 RowStride, int32 LayerStride, F&& Row)
    {
        for (int32 Z = Z0; Z <= Z1; ++Z)
        {
            T* Dst = Out + (Z - Z0) * LayerStride;
            for (int32 Y = Y0; Y <= Y1; ++Y, Dst += RowStride)
            {
                Row((Z * 32 + Y) * 32 + X0, Dst);
            }
        }
    }
    /// A whole row or an apron of one or two voxels, copied without a call.
    static void CopyShortRun(T* Dst, const T* Src, int32 Count)
    {
        switch (Count)
        {
        case 32: std::memcpy(Dst, Src, 32); break;
        case 2: std::memcpy(Dst, Src, 2); break;
        case 1: std::memcpy(Dst, Src, 1); break;
        default: std::memcpy(Dst, Src, size_t(Count)); break;
        }
    }
    /// The values of a full plane in order of first sight into Found, and how many there are;
    /// 0 when there are more than MaxPackedValues.
    static int32 FindValues(const uint8* Bytes, std::array<uint8, MaxPackedValues>& Found)
    {
        int32 NumValues = 1;
        Found[0] = Bytes[0];
#if defined(__SSE2__)
        // Sixteen voxels at a time: most hold one value, found before; the rest are held
        // against every value found so far.
        std::array<bool, 256> Seen{};
        Seen[Bytes[0]] = true;
        __m128i Known[MaxPackedValues];
        Known[0] = _mm_set1_epi8(char(Bytes[0]));
        for (int32 I = 0; I < NumVoxels; I += 16)
        {
            const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes + I));
            if (Seen[Bytes[I]] && _mm_movemask_epi8(_mm_cmpeq_epi8(V, _mm_set1_epi8(char(Bytes[I])))) == 0xFFFF)
            {
                continue;
            }
            for (;;)
            {
                __m128i Hit = _mm_cmpeq_epi8(V, Known[0]);
                for (int32 K = 1; K < NumValues; ++K)
                {
                    Hit = _mm_or_si128(Hit, _mm_cmpeq_epi8(V, Known[K]));
                }
                const int32 Missed = ~_mm_movemask_epi8(Hit) & 0xFFFF;
                if (Missed == 0)
                {
                    break;
                }
                if (NumValues == MaxPackedValues)
                {
                    return 0;
                }
                const uint8 New = Bytes[I + __builtin_ctz(uint32(Missed))];
                Found[size_t(NumValues)] = New;
                Seen[New] = true;
                Known[NumValues++] = _mm_set1_epi8(char(New));
            }
        }
#else
        std::array<bool, 256> Seen{};
        Seen[Bytes[0]] = true;
        for (int32 I = 1; I < NumVoxels; ++I)
        {
            if (!Seen[Bytes[I]])
            {
                if (NumValues == MaxPackedValues)
                {
                    return 0;
                }
                Seen[Bytes[I]] = true;
                Found[size_t(NumValues++)] = Bytes[I];
            }
        }
#endif
        return NumValues;
    }
    /// Codes of Bits bits for every voxel of a full plane, value Found[K] coded K, into Out.
    template <int32 Bits>
    static void EncodeCodes(const uint8* Bytes, const std::array<uint8, MaxPackedValues>& Found, int32 NumValues, uint8* Out)
    {
#if defined(__SSE2__)
        // Sixteen voxels at a time: each voxel's code in its byte, then the bytes' codes folded
        // together, the first voxel lowest (four to a byte in 32-bit lanes, or two in 16-bit lanes).
        __m128i Known[MaxPackedValues];
        __m128i Code[MaxPackedValues];
        for (int32 K = 0; K < NumValues; ++K)
        {
            Known[K] = _mm_set1_epi8(char(Found[size_t(K)]));
            Code[K] = _mm_set1_epi8(char(K));
        }
        for (int32 I = 0; I < NumVoxels; I += 16)
        {
            const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes + I));
            __m128i C = _mm_setzero_si128();
            for (int32 K = 1; K < NumValues; ++K)
            {
                C = _mm_or_si128(C, _mm_and_si128(_mm_cmpeq_epi8(V, Known[K]), Code[K]));
            }
            if constexpr (Bits == 2)
            {
                const __m128i Y = _mm_or_si128(C, _mm_srli_epi32(C, 6));
                const __m128i Z = _mm_and_si128(_mm_or_si128(Y, _mm_srli_epi32(Y, 12)), _mm_set1_epi32(0xFF));
                const __m128i Packed = _mm_packus_epi16(_mm_packs_epi32(Z, Z), Z);
                const int32 Four = _mm_cvtsi128_si32(Packed);
                std::memcpy(Out + I / 4, &Four, 4);
            }
            else
            {
                const __m128i Y = _mm_and_si128(_mm_or_si128(C, _mm_srli_epi16(C, 4)), _mm_set1_epi16(0xFF));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + I / 2), _mm_packus_epi16(Y, Y));
            }
        }
#else
        constexpr int32 PerByte = 8 / Bits;
        std::array<uint8, 256> CodeByValue{};
        for (int32 K = 0; K < NumValues; ++K)
        {
            CodeByValue[Found[size_t(K)]] = uint8(K);
        }
        for (int32 I = 0; I < NumVoxels; I += PerByte)
        {
            int32 Byte = 0;
            for (int32 K = 0; K < PerByte; ++K)
            {
                Byte |= CodeByValue[Bytes[I + K]] << (K * Bits);
            }
            Out[I / PerByte] = uint8(Byte);
        }
#endif
    }
    static uint64 LoadWord(const uint8* At)
    {
        uint64 Word;
        std::memcpy(&Word, At, sizeof(Word));
        return Word;
    }
    static uint64 Broadcast(uint8 Byte) { return uint64(Byte) * 0x0101010101010101ull; }
    /// The values of every code byte, the first voxel's lowest: four of them (2-bit codes) or two.
    void MakeLookup()
    {
        Lookup.resize(256);
        const int32 PerByte = 8 / CodeBits;
        for (int32 Byte = 0; Byte < 256; ++Byte)
        {
            uint32 Entry = 0;
            for (int32 K = 0; K < PerByte; ++K)
            {
                Entry |= uint32(static_cast<uint8>(Palette[size_t((Byte >> (K * CodeBits)) & ((1 << CodeBits) - 1))])) << (8 * K);
            }
            Lookup[size_t(Byte)] = Entry;
        }
    }
    /// What the sixteen-voxel decode holds codes against, made once for a run or a box: each
    /// code as it lies in its byte, and the value it stands for.
    struct FWideDecode
    {
#if defined(__SSE2__)
        __m128i Pattern[MaxPackedValues];
        __m128i Value[MaxPackedValues];
#endif
        int32 Num = 0;
    };
    template <int32 Bits> FWideDecode MakeWideDecode() const
    {
        FWideDecode Wide;
        Wide.Num = NumPalette;
#if defined(__SSE2__)
        for (int32 K = 0; K < Wide.Num; ++K)
        {
            Wide.Value[K] = _mm_set1_epi8(char(Palette[size_t(K)]));
            // 2-bit codes are compared in place, voxel J of four at bits 2J of its byte.
            Wide.Pattern[K] = Bits == 2 ? _mm_set1_epi32(int32(uint32(K) * 0x40100401u)) : _mm_set1_epi8(char(K));
        }
#endif
        return Wide;
    }
    /// CopyRun of a packed plane.
    void DecodeRun(int32 Index, int32 Count, T* Out) const
    {
        if (CodeBits == 2)
        {
            DecodeRunOf<2>(Index, Count, Out, MakeWideDecode<2>());
        }
        else
        {
            DecodeRunOf<4>(Index, Count, Out, MakeWideDecode<4>());
        }
    }
    /// Sixteen voxels at a time where the machine can, else a code byte at a time through
    /// Lookup; at either end of the run a code byte's voxels are decoded whole and the wanted
    /// ones copied.
    template <int32 Bits> void DecodeRunOf(int32 Index, int32 Count, T* Out, const FWideDecode& Wide) const
    {
        constexpr int32 PerByte = 8 / Bits;
        constexpr int32 Shift = Bits == 2 ? 2 : 1;
        const uint32* Values = Lookup.data();
        int32 I = Index;
        const int32 End = Index + Count;
        const uint8* Code = Codes.data() + (I >> Shift);
        if (const int32 Into = I & (PerByte - 1); Into != 0)
        {
            const uint32 Group = Values[*Code++];
            const int32 Take = std::min(PerByte - Into, End - I);
            std::memcpy(Out, reinterpret_cast<const uint8*>(&Group) + Into, size_t(Take));
            Out += Take;
            I += Take;
        }
#if defined(__SSE2__)
        for (; I + 16 <= End; I += 16, Out += 16, Code += 16 / PerByte)
        {
            __m128i C;
            if constexpr (Bits == 2)
            {
                // Each of four code bytes spread over four bytes, each keeping its own field.
                int32 Four;
                std::memcpy(&Four, Code, 4);
                __m128i V = _mm_cvtsi32_si128(Four);
                V = _mm_unpacklo_epi8(V, V);
                V = _mm_unpacklo_epi16(V, V);
                C = _mm_and_si128(V, _mm_set1_epi32(int32(0xC0300C03u)));
            }
            else
            {
                // The low and high nibbles of eight code bytes, interleaved.
                const __m128i V = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Code));
                const __m128i Low = _mm_set1_epi8(0x0F);
                C = _mm_unpacklo_epi8(_mm_and_si128(V, Low), _mm_and_si128(_mm_srli_epi16(V, 4), Low));
            }
            __m128i R = _mm_and_si128(_mm_cmpeq_epi8(C, Wide.Pattern[0]), Wide.Value[0]);
            for (int32 K = 1; K < Wide.Num; ++K)
            {
                R = _mm_or_si128(R, _mm_and_si128(_mm_cmpeq_epi8(C, Wide.Pattern[K]), Wide.Value[K]));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), R);
        }
#else
        (void)Wide;
#endif
        for (; I + PerByte <= End; I += PerByte, Out += PerByte)
        {
            std::memcpy(Out, Values + *Code++, PerByte);
        }
        if (I < End)
        {
            const uint32 Group = Values[*Code];
            std::memcpy(Out, &Group, size_t(End - I));
        }
    }
    /// The shared read-only page of NumVoxels copies of Value, made on first need and kept for
    /// the life of the program (a few of the 256 values are ever asked for).
    static const T* UniformPage(T Value)
    {
        struct FPages
        {
            std::array<std::atomic<const T*>, 256> Ready{};
            std::array<TUniquePtr<T[]>, 256> Owned;
            std::mutex Mutex;
        };
        static FPages Pages;
        const size_t Slot = size_t(static_cast<uint8>(Value));
        if (const T* Page = Pages.Ready[Slot].load(std::memory_order_acquire))
        {
            return Page;
        }
        std::lock_guard<std::mutex> Lock(Pages.Mutex);
        if (!Pages.Owned[Slot])
        {
            Pages.Owned[Slot] = std::make_unique<T[]>(size_t(NumVoxels));
            std::memset(Pages.Owned[Slot].get(), static_cast<uint8>(Value), size_t(NumVoxels));
            Pages.Ready[Slot].store(Pages.Owned[Slot].get(), std::memory_order_release);
        }
        return Pages.Owned[Slot].get();
    }

    /// NumVoxels values while full; empty otherwise.
    TArray<T> Values;
    /// NumVoxels codes of CodeBits bits while packed; empty otherwise.
    TArray<uint8> Codes;
    /// While packed, the voxels' values by code byte (MakeLookup): a run is read a byte at a time.
    TArray<uint32> Lookup;
    /// The values the codes stand for while packed (NumPalette of them).
    std::array<T, MaxPackedValues> Palette{};
    uint8 NumPalette = 0;
    uint8 CodeBits = 2;
    /// The value of every voxel while compact.
    T Uniform = T(0);
};
