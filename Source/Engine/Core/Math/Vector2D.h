/*
 * Does per-component arithmetic on a pair of values, with the named helpers built on the
 * operators: Distance subtracts and takes Size, and Normalize stores what GetSafeNormal returns.
 * Scalars of another arithmetic type are accepted and the result is brought back to T. Conversions
 * from another component type, a 3D vector or an integer point are explicit. Functions that need
 * std::sqrt, std::sin or std::fabs are not constexpr.
 */
#pragma once
// TVector2: a 2D vector. FVector2D (double) for map positions and ranges, FVector2f for UV
// and screen-space data. Plain value type; safe from any thread.

#include "Engine/Core/Math/Math.h"

template <typename T> struct TVector2
{
    T X = T(0);
    T Y = T(0);

    static const TVector2 ZeroVector;
    static const TVector2 UnitVector;

    constexpr TVector2() = default;
    explicit constexpr TVector2(T V) : X(V), Y(V) {}
    constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
    template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
    explicit constexpr TVector2(const TVector2<U>& V) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y))
    {
    }
    /// The horizontal part (X, Y) of a 3D vector.
    template <typename U> explicit constexpr TVector2(const TVector<U>& V) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y))
    {
    }
    // Only declared here, because the body reads P's members and must follow the include of
    // IntPoint.h further down.
    explicit TVector2(const FIntPoint& P);

    constexpr TVector2 operator+(const TVector2& V) const { return {X + V.X, Y + V.Y}; }
    constexpr TVector2 operator-(const TVector2& V) const { return {X - V.X, Y - V.Y}; }
    constexpr TVector2 operator*(const TVector2& V) const { return {X * V.X, Y * V.Y}; }
    constexpr TVector2 operator/(const TVector2& V) const { return {X / V.X, Y / V.Y}; }
    constexpr TVector2 operator-() const { return {-X, -Y}; }
    // S is deduced apart from T, so a float vector can be scaled by a double or an int. For
    // FVector2f times 0.5 the product is formed in double, then narrowed to float.
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector2 operator*(S Scale) const
    {
        return {static_cast<T>(X * Scale), static_cast<T>(Y * Scale)};
    }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector2 operator/(S Scale) const
    {
        // The divisor is converted to T before dividing, whereas operator* converts after
        // multiplying. With floating T, a zero divisor gives infinities or NaN.
        const T D = static_cast<T>(Scale);
        return {X / D, Y / D};
    }
    constexpr TVector2& operator+=(const TVector2& V) { X += V.X; Y += V.Y; return *this; }
    constexpr TVector2& operator-=(const TVector2& V) { X -= V.X; Y -= V.Y; return *this; }
    constexpr TVector2& operator*=(const TVector2& V) { X *= V.X; Y *= V.Y; return *this; }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector2& operator*=(S Scale)
    {
        return *this = *this * Scale;
    }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector2& operator/=(S Scale)
    {
        return *this = *this / Scale;
    }
    /// Dot product.
    constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
    /// 2D cross product (Z of the 3D cross product).
    constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }
    constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
    constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }
    T& operator[](int32 Index) { return Index == 0 ? X : Y; }
    T operator[](int32 Index) const { return Index == 0 ? X : Y; }

    static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
    static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }
    T Size() const { return std::sqrt(X * X + Y * Y); }
    constexpr T SizeSquared() const { return X * X + Y * Y; }
    static T Distance(const TVector2& A, const TVector2& B) { return (B - A).Size(); }
    static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return (B - A).SizeSquared(); }

    // Tests each axis by itself, so the accepted region is a square, not a circle: (0.9, 0.9)
    // passes a Tolerance of 1 although its length is about 1.27.
    bool IsNearlyZero(T Tolerance = static_cast<T>(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == T(0) && Y == T(0); }
    bool Equals(const TVector2& V, T Tolerance = static_cast<T>(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance;
    }
    /// Unit vector in this direction, or zero when the squared length is below Tolerance.
    TVector2 GetSafeNormal(T Tolerance = static_cast<T>(UE_SMALL_NUMBER)) const
    {
        const T Sq = SizeSquared();
        // Tolerance applies to the squared length, so 0.01 rejects vectors shorter than 0.1. For
        // (3, 4), Sq is 25 and the scale below is 0.2, giving (0.6, 0.8).
        if (Sq < Tolerance)
        {
            return TVector2();
        }
        return *this * (T(1) / std::sqrt(Sq));
    }
    /// Normalises in place; a too-short vector becomes zero.
    void Normalize(T Tolerance = static_cast<T>(UE_SMALL_NUMBER)) { *this = GetSafeNormal(Tolerance); }
    TVector2 GetAbs() const { return {std::fabs(X), std::fabs(Y)}; }
    constexpr T GetMax() const { return FMath::Max(X, Y); }
    constexpr T GetMin() const { return FMath::Min(X, Y); }
    constexpr TVector2 ComponentMax(const TVector2& V) const { return {FMath::Max(X, V.X), FMath::Max(Y, V.Y)}; }
    constexpr TVector2 ComponentMin(const TVector2& V) const { return {FMath::Min(X, V.X), FMath::Min(Y, V.Y)}; }
    // Axes are clamped separately, so the direction can change: (3, 0.5) with limits -1 and 1
    // becomes (1, 0.5).
    constexpr TVector2 ClampAxes(T Lo, T Hi) const { return {FMath::Clamp(X, Lo, Hi), FMath::Clamp(Y, Lo, Hi)}; }
    /// Rotated counter-clockwise (X toward Y) by AngleDeg degrees.
    TVector2 GetRotated(T AngleDeg) const
    {
        const T Rad = FMath::DegreesToRadians(AngleDeg);
        const T S = std::sin(Rad);
        const T C = std::cos(Rad);
        // Both results use the old X and Y. Turning (1, 0) by 90 degrees has C near 0 and S near
        // 1, which gives about (0, 1).
        return {C * X - S * Y, S * X + C * Y};
    }
    FString ToString() const;
};

template <typename T, typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
constexpr TVector2<T> operator*(S Scale, const TVector2<T>& V)
{
    return V * Scale;
}

// Defined outside the class because TVector2 is still incomplete inside its own body; inline lets
// several sources include the definition.
template <typename T> inline constexpr TVector2<T> TVector2<T>::ZeroVector{T(0), T(0)};
template <typename T> inline constexpr TVector2<T> TVector2<T>::UnitVector{T(1), T(1)};

#include "Engine/Core/Math/IntPoint.h"

template <typename T>
inline TVector2<T>::TVector2(const FIntPoint& P) : X(static_cast<T>(P.X)), Y(static_cast<T>(P.Y))
{
}

