#pragma once
// FZorvDepthRaster: the depth map's working picture. Row-major, top row first (index
// x + y x Width): the face that covers each pixel (NoFace, TopFace, LowXSide, HighYSide), the
// height in metres above zero of what covers it, and a paint word that tells the colour pass
// the rest: for a top, its colour's R, G, B bytes; for any face, whether it is hatched as dug
// today (HatchedBit). The paint words live in the picture's own bytes, 4 a pixel, which the
// colour pass then overwrites with the colours. 5 bytes a pixel of its own, starting as zero
// bytes; lives for one render.

#include "Engine/Core/CoreTypes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

/// Storage that starts as zero bytes: large blocks come from the system already cleared, so
/// the pages are first touched by whoever paints them (the render's worker bands), not by one
/// thread clearing them up front. Only for types whose zero bytes are their zero value.
template <typename T> struct TZeroedAllocator
{
    using value_type = T;
    TZeroedAllocator() = default;
    template <typename U> TZeroedAllocator(const TZeroedAllocator<U>&) {}
    T* allocate(size_t N)
    {
        if (void* P = std::calloc(N ? N : 1, sizeof(T)))
            return static_cast<T*>(P);
        throw std::bad_alloc();
    }
    void deallocate(T* P, size_t) { std::free(P); }
    /// Value-initialising an element leaves the cleared bytes as they are.
    template <typename U> void construct(U*) {}
    template <typename U, typename... Args> void construct(U* P, Args&&... Values) { ::new (static_cast<void*>(P)) U(std::forward<Args>(Values)...); }
    bool operator==(const TZeroedAllocator&) const { return true; }
};

struct FZorvDepthRaster
{
    static constexpr uint8 NoFace = 0;
    static constexpr uint8 TopFace = 1;
    static constexpr uint8 LowXSide = 2;
    static constexpr uint8 HighYSide = 3;
    static constexpr uint32 HatchedBit = 1u << 24;

    int32 Width = 0;
    int32 Height = 0;
    std::vector<uint8, TZeroedAllocator<uint8>> Face;
    std::vector<float, TZeroedAllocator<float>> HeightM;
    /// The picture's bytes (Width x Height x 4), owned by the caller; null until it is given.
    uint8* PaintWords = nullptr;

    FZorvDepthRaster(int32 InWidth, int32 InHeight)
        : Width(InWidth > 0 ? InWidth : 0), Height(InHeight > 0 ? InHeight : 0), Face(size_t(Width) * size_t(Height)),
          HeightM(size_t(Width) * size_t(Height))
    {
    }

    uint32 Paint(size_t I) const
    {
        uint32 Word;
        std::memcpy(&Word, PaintWords + I * 4, 4);
        return Word;
    }
    void SetPaint(size_t I, uint32 Word) { std::memcpy(PaintWords + I * 4, &Word, 4); }

    bool Contains(int32 X, int32 Y) const { return X >= 0 && Y >= 0 && X < Width && Y < Height; }
    size_t Index(int32 X, int32 Y) const { return size_t(Y) * size_t(Width) + size_t(X); }
};
