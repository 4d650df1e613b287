#pragma once
// One kind of value (densities or materials) of a chunk's voxels, held as a single value while
// every voxel shares it, or as short codes into a few values.

#include "Engine/Core/CoreTypes.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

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
            for (int32 I = 0; I < Count; ++I)
            {
                Out[I] = Palette[CodeAt(Index + I)];
            }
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
        if (Values.empty() || Compact())
        {
            return;
        }
        std::array<int8, 256> CodeByValue;
        CodeByValue.fill(-1);
        int32 NumValues = 0;
        std::array<T, MaxPackedValues> Found{};
        for (const T V : Values)
        {
            int8& Code = CodeByValue[static_cast<uint8>(V)];
            if (Code < 0)
            {
                if (NumValues == MaxPackedValues)
                {
                    return;
                }
                Code = int8(NumValues);
                Found[size_t(NumValues++)] = V;
            }
        }
        Palette = Found;
        NumPalette = uint8(NumValues);
        CodeBits = NumValues <= 4 ? 2 : 4;
        Codes.assign(size_t(NumVoxels) * CodeBits / 8, 0);
        for (int32 I = 0; I < NumVoxels; ++I)
        {
            SetCode(I, CodeByValue[static_cast<uint8>(Values[size_t(I)])]);
        }
        TArray<T>().swap(Values);
    }
    /// Whether every voxel holds the same value, however the plane holds it.
    bool HoldsOneValue() const
    {
        if (Values.empty())
        {
            return Codes.empty() || NumPalette == 1;
        }
        const T First = Values[0];
        for (const T V : Values)
        {
            if (V != First)
            {
                return false;
            }
        }
        return true;
    }
    /// Heap bytes the plane holds for its values: 0 while compact.
    size_t BytesHeld() const { return Values.capacity() * sizeof(T) + Codes.capacity(); }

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
        TArray<T> Full(static_cast<size_t>(NumVoxels));
        CopyRun(0, NumVoxels, Full.data());
        Values = std::move(Full);
        TArray<uint8>().swap(Codes);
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
    /// The values the codes stand for while packed (NumPalette of them).
    std::array<T, MaxPackedValues> Palette{};
    uint8 NumPalette = 0;
    uint8 CodeBits = 2;
    /// The value of every voxel while compact.
    T Uniform = T(0);
};
