#pragma once
// One kind of value (densities or materials) of a chunk's voxels, held as a single value while
// every voxel shares it.

#include "Engine/Core/CoreTypes.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

/// The 32 x 32 x 32 values of one kind of a stored chunk, by local index (see FZorvVoxelChunk).
/// Most chunks of a site lie wholly in rock (density 127, often one stratum) or wholly in air
/// (density -127, material 0): while every voxel holds the same value the plane keeps that value
/// alone instead of 32 KiB, and the first write of another value gives it its full array (copy
/// on write), so no reader or writer can tell a compact plane from a full one.
///
/// Threads: reads (operator[], Data) are free on any thread while nothing writes the plane; the
/// writes (MutableData, Set, Assign, Compact) follow the owning chunk's rules, as writes to its
/// voxels always did. T is a byte type (int8 or uint8).
template <typename T>
class TZorvVoxelPlane
{
    static_assert(sizeof(T) == 1, "a voxel plane holds one byte a voxel");

public:
    /// Values in a plane.
    static constexpr int32 NumVoxels = 32 * 32 * 32;

    /// Every voxel 0.
    TZorvVoxelPlane() = default;
    /// Every voxel Value.
    explicit TZorvVoxelPlane(T Value) : Uniform(Value) {}

    /// The value at a local index (0 ... NumVoxels - 1).
    T operator[](int32 Index) const { return Values.empty() ? Uniform : Values[size_t(Index)]; }
    /// All NumVoxels values by local index, read only: the plane's own array, or while compact
    /// a page of the value shared by every compact plane (valid for the life of the program).
    /// Valid until the next write to the plane.
    const T* Data() const { return Values.empty() ? UniformPage(Uniform) : Values.data(); }
    /// Whether the plane holds one value for every voxel rather than an array.
    bool IsCompact() const { return Values.empty(); }
    /// The value of every voxel while compact; meaningless otherwise.
    T UniformValue() const { return Uniform; }

    /// All NumVoxels values by local index to write, giving a compact plane its full array first.
    T* MutableData()
    {
        if (Values.empty())
        {
            Values.assign(size_t(NumVoxels), Uniform);
        }
        return Values.data();
    }
    /// Writes one voxel; a compact plane keeps compact when the value is the one it holds.
    void Set(int32 Index, T Value)
    {
        if (Values.empty())
        {
            if (Value == Uniform)
            {
                return;
            }
            Values.assign(size_t(NumVoxels), Uniform);
        }
        Values[size_t(Index)] = Value;
    }
    /// Takes Full (NumVoxels values by local index) as the plane's values, folded to one value
    /// when they are all the same.
    void Assign(TArray<T>&& Full)
    {
        Values = std::move(Full);
        Compact();
    }
    /// Folds a plane whose voxels all hold the same value back to that value, freeing its array;
    /// true when the plane is compact afterwards. Reads the whole array when full (a few
    /// microseconds): call it after a plane was filled whole, not after every edit.
    bool Compact()
    {
        if (!HoldsOneValue())
        {
            return false;
        }
        if (!Values.empty())
        {
            Uniform = Values[0];
            TArray<T>().swap(Values);
        }
        return true;
    }
    /// Whether every voxel holds the same value, however the plane holds it.
    bool HoldsOneValue() const
    {
        if (Values.empty())
        {
            return true;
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
    size_t BytesHeld() const { return Values.capacity() * sizeof(T); }

    /// Same values at every voxel, however each side holds them.
    friend bool operator==(const TZorvVoxelPlane& A, const TZorvVoxelPlane& B)
    {
        if (A.Values.empty() && B.Values.empty())
        {
            return A.Uniform == B.Uniform;
        }
        return std::memcmp(A.Data(), B.Data(), size_t(NumVoxels)) == 0;
    }
    friend bool operator!=(const TZorvVoxelPlane& A, const TZorvVoxelPlane& B) { return !(A == B); }

private:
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

    /// NumVoxels values while full; empty while compact.
    TArray<T> Values;
    /// The value of every voxel while compact.
    T Uniform = T(0);
};
