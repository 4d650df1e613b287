#pragma once
// FZorvDepthRaster: the depth map's working picture. Row-major, top row first (index
// x + y x Width): straight-alpha colours (0..1, starting transparent), the height in metres
// above zero of what covers each pixel, and the face that covers it (0 top, 1 and 2 the sides,
// 255 nothing). About 21 bytes a pixel; lives for one render.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/LinearColor.h"

#include <cstdlib>
#include <new>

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
    static constexpr uint8 NoFace = 255;

    int32 Width = 0;
    int32 Height = 0;
    std::vector<FLinearColor, TZeroedAllocator<FLinearColor>> Colour;
    std::vector<float, TZeroedAllocator<float>> HeightM;
    TArray<uint8> Face;

    FZorvDepthRaster(int32 InWidth, int32 InHeight)
        : Width(InWidth > 0 ? InWidth : 0), Height(InHeight > 0 ? InHeight : 0), Colour(size_t(Width) * size_t(Height)),
          HeightM(size_t(Width) * size_t(Height)), Face(size_t(Width) * size_t(Height), NoFace)
    {
    }

    bool Contains(int32 X, int32 Y) const { return X >= 0 && Y >= 0 && X < Width && Y < Height; }
    size_t Index(int32 X, int32 Y) const { return size_t(Y) * size_t(Width) + size_t(X); }
};
