/*
 * Integer pair whose arithmetic works component by component and returns new values, apart from
 * the compound assignments, which change the left side. Equality and GetTypeHash both read X and Y
 * and nothing else, so equal points hash alike, as hashed containers need. A new field would have
 * to join both, and the ordering too.
 */
#pragma once
// FIntPoint: two int32 components, for 2D cells, texture sizes and screen pixels. Usable as a
// TMap/TSet key. Plain value type; safe from any thread.

#include "Engine/Core/Math/Math.h"

struct FIntPoint
{
    int32 X = 0;
    int32 Y = 0;

    static const FIntPoint ZeroValue;
    static const FIntPoint NoneValue;

    constexpr FIntPoint() = default;
    // Sets both components to V; explicit, so a bare integer never turns into a point unnoticed.
    explicit constexpr FIntPoint(int32 V) : X(V), Y(V) {}
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}

    // Plain int32 arithmetic here and below: the caller keeps results in range, since signed
    // overflow is undefined.
    constexpr FIntPoint operator+(const FIntPoint& P) const { return {X + P.X, Y + P.Y}; }
    constexpr FIntPoint operator-(const FIntPoint& P) const { return {X - P.X, Y - P.Y}; }
    constexpr FIntPoint operator*(const FIntPoint& P) const { return {X * P.X, Y * P.Y}; }
    constexpr FIntPoint operator*(int32 S) const { return {X * S, Y * S}; }
    /// Truncating division (toward zero).
    constexpr FIntPoint operator/(int32 S) const { return {X / S, Y / S}; }
    constexpr FIntPoint operator-() const { return {-X, -Y}; }
    constexpr FIntPoint& operator+=(const FIntPoint& P) { X += P.X; Y += P.Y; return *this; }
    constexpr FIntPoint& operator-=(const FIntPoint& P) { X -= P.X; Y -= P.Y; return *this; }
    constexpr bool operator==(const FIntPoint& P) const { return X == P.X && Y == P.Y; }
    constexpr bool operator!=(const FIntPoint& P) const { return !(*this == P); }
    /// Lexicographic order (X, then Y).
    constexpr bool operator<(const FIntPoint& P) const { return X != P.X ? X < P.X : Y < P.Y; }
    // Not range-checked: every index other than 0 selects Y.
    int32& operator[](int32 Index) { return Index == 0 ? X : Y; }
    int32 operator[](int32 Index) const { return Index == 0 ? X : Y; }

    constexpr int32 GetMax() const { return FMath::Max(X, Y); }
    constexpr int32 GetMin() const { return FMath::Min(X, Y); }
    // Both squares and their sum must fit in int32; 46341 * 46341 is already past 2147483647.
    constexpr int32 SizeSquared() const { return X * X + Y * Y; }
    constexpr FIntPoint ComponentMax(const FIntPoint& P) const { return {FMath::Max(X, P.X), FMath::Max(Y, P.Y)}; }
    constexpr FIntPoint ComponentMin(const FIntPoint& P) const { return {FMath::Min(X, P.X), FMath::Min(Y, P.Y)}; }
    FString ToString() const;
};

// Defined after the struct because a constexpr member of its own type needs that type complete.
inline constexpr FIntPoint FIntPoint::ZeroValue{0, 0};
inline constexpr FIntPoint FIntPoint::NoneValue{INDEX_NONE, INDEX_NONE};

inline uint32 GetTypeHash(const FIntPoint& P)
{
    // Unsigned casts make negative coordinates and the multiplications wrap in a defined way. The
    // two multipliers differ so that (1, 2) and (2, 1) do not cancel to the same value in the XOR.
    uint32 H = static_cast<uint32>(P.X) * 0x8DA6B343u;
    H ^= static_cast<uint32>(P.Y) * 0xD8163841u;
    // The shifts fold high bits into the low ones, which pick the bucket in many tables.
    H ^= H >> 15;
    H *= 0x2C1B3C6Du;
    H ^= H >> 12;
    return H;
}

template <> struct std::hash<FIntPoint>
{
    size_t operator()(const FIntPoint& P) const noexcept { return GetTypeHash(P); }
};
