#pragma once
// FIntVector: three int32 components, for voxel and chunk coordinates. Usable as a TMap/TSet
// key (std::hash is provided). Plain value type; safe from any thread.

#include "Engine/Core/Math/Math.h"

struct FIntVector
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;

    static const FIntVector ZeroValue;
    /// (INDEX_NONE, INDEX_NONE, INDEX_NONE): "no cell".
    static const FIntVector NoneValue;

    constexpr FIntVector() = default;
    explicit constexpr FIntVector(int32 V) : X(V), Y(V), Z(V) {}
    constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}

    constexpr FIntVector operator+(const FIntVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    constexpr FIntVector operator-(const FIntVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    constexpr FIntVector operator*(const FIntVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    constexpr FIntVector operator*(int32 S) const { return {X * S, Y * S, Z * S}; }
    /// Truncating division (toward zero); use FMath::DivideAndRoundDown for floor division.
    constexpr FIntVector operator/(int32 S) const { return {X / S, Y / S, Z / S}; }
    constexpr FIntVector operator-() const { return {-X, -Y, -Z}; }
    constexpr FIntVector& operator+=(const FIntVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    constexpr FIntVector& operator-=(const FIntVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    constexpr FIntVector& operator*=(int32 S) { X *= S; Y *= S; Z *= S; return *this; }
    constexpr bool operator==(const FIntVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    constexpr bool operator!=(const FIntVector& V) const { return !(*this == V); }
    /// Lexicographic order (X, then Y, then Z), for sorted containers and stable output.
    constexpr bool operator<(const FIntVector& V) const
    {
        return X != V.X ? X < V.X : (Y != V.Y ? Y < V.Y : Z < V.Z);
    }
    int32& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    int32 operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

    constexpr int32 GetMax() const { return FMath::Max3(X, Y, Z); }
    constexpr int32 GetMin() const { return FMath::Min3(X, Y, Z); }
    constexpr FIntVector ComponentMax(const FIntVector& V) const
    {
        return {FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z)};
    }
    constexpr FIntVector ComponentMin(const FIntVector& V) const
    {
        return {FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z)};
    }
    constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
    /// Each component floor-divided by D (D > 0): the containing cell of size D.
    constexpr FIntVector FloorDiv(int32 D) const
    {
        return {FMath::DivideAndRoundDown(X, D), FMath::DivideAndRoundDown(Y, D), FMath::DivideAndRoundDown(Z, D)};
    }
    FString ToString() const;
};

inline constexpr FIntVector FIntVector::ZeroValue{0, 0, 0};
inline constexpr FIntVector FIntVector::NoneValue{INDEX_NONE, INDEX_NONE, INDEX_NONE};

/// Hash for maps keyed by cell: mixes the three components.
inline uint32 GetTypeHash(const FIntVector& V)
{
    uint32 H = static_cast<uint32>(V.X) * 0x8DA6B343u;
    H ^= static_cast<uint32>(V.Y) * 0xD8163841u;
    H ^= static_cast<uint32>(V.Z) * 0xCB1AB31Fu;
    H ^= H >> 15;
    H *= 0x2C1B3C6Du;
    H ^= H >> 12;
    return H;
}

template <> struct std::hash<FIntVector>
{
    size_t operator()(const FIntVector& V) const noexcept { return GetTypeHash(V); }
};
