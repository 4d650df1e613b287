#pragma once
// TVector: a 3D vector. FVector (double) is the engine's position/direction type, in centimetres
// with Z up, X forward and Y right. FVector3f is the single-precision form for mesh data.
// Plain value type; safe from any thread.

#include "Engine/Core/Math/Math.h"

template <typename T> struct TVector
{
    T X = T(0);
    T Y = T(0);
    T Z = T(0);

    static const TVector ZeroVector;
    static const TVector OneVector;
    static const TVector UpVector;
    static const TVector DownVector;
    static const TVector ForwardVector;
    static const TVector BackwardVector;
    static const TVector RightVector;
    static const TVector LeftVector;
    static const TVector XAxisVector;
    static const TVector YAxisVector;
    static const TVector ZAxisVector;

    constexpr TVector() = default;
    /// All three components set to V.
    explicit constexpr TVector(T V) : X(V), Y(V), Z(V) {}
    constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
    /// Conversion between precisions is explicit so a float never sneaks into world positions.
    template <typename U, typename = std::enable_if_t<!std::is_same_v<T, U>>>
    explicit constexpr TVector(const TVector<U>& V)
        : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)), Z(static_cast<T>(V.Z))
    {
    }
    /// From a 2D vector and a height.
    template <typename U> explicit constexpr TVector(const TVector2<U>& V, T InZ);
    explicit TVector(const FIntVector& V);

    // --- Arithmetic ---
    constexpr TVector operator+(const TVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    constexpr TVector operator-(const TVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    /// Component-wise product.
    constexpr TVector operator*(const TVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    /// Component-wise quotient.
    constexpr TVector operator/(const TVector& V) const { return {X / V.X, Y / V.Y, Z / V.Z}; }
    constexpr TVector operator-() const { return {-X, -Y, -Z}; }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector operator*(S Scale) const
    {
        return {static_cast<T>(X * Scale), static_cast<T>(Y * Scale), static_cast<T>(Z * Scale)};
    }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector operator/(S Scale) const
    {
        // True division per component (not a multiply by the reciprocal), so results match
        // the same formula written out on components.
        const T D = static_cast<T>(Scale);
        return {X / D, Y / D, Z / D};
    }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector operator+(S Bias) const
    {
        return {static_cast<T>(X + Bias), static_cast<T>(Y + Bias), static_cast<T>(Z + Bias)};
    }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector operator-(S Bias) const
    {
        return {static_cast<T>(X - Bias), static_cast<T>(Y - Bias), static_cast<T>(Z - Bias)};
    }
    constexpr TVector& operator+=(const TVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    constexpr TVector& operator-=(const TVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    constexpr TVector& operator*=(const TVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
    constexpr TVector& operator/=(const TVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector& operator*=(S Scale)
    {
        return *this = *this * Scale;
    }
    template <typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
    constexpr TVector& operator/=(S Scale)
    {
        return *this = *this / Scale;
    }
    /// Dot product.
    constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    /// Cross product.
    constexpr TVector operator^(const TVector& V) const
    {
        return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X};
    }
    /// Exact equality; use Equals for a tolerance.
    constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    constexpr bool operator!=(const TVector& V) const { return !(*this == V); }
    T& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    T operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

    static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
    static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }
    T Dot(const TVector& V) const { return *this | V; }
    TVector Cross(const TVector& V) const { return *this ^ V; }

    // --- Length and distance (cm for FVector) ---
    T Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
    /// Length of the horizontal part (X, Y).
    T Size2D() const { return std::sqrt(X * X + Y * Y); }
    constexpr T SizeSquared2D() const { return X * X + Y * Y; }
    static T Dist(const TVector& A, const TVector& B) { return (B - A).Size(); }
    static T Distance(const TVector& A, const TVector& B) { return (B - A).Size(); }
    static constexpr T DistSquared(const TVector& A, const TVector& B) { return (B - A).SizeSquared(); }
    /// Horizontal distance, ignoring Z.
    static T Dist2D(const TVector& A, const TVector& B) { return (B - A).Size2D(); }
    static constexpr T DistSquared2D(const TVector& A, const TVector& B) { return (B - A).SizeSquared2D(); }

    /// True when every component is within Tolerance of zero.
    bool IsNearlyZero(T Tolerance = static_cast<T>(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance && std::fabs(Z) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == T(0) && Y == T(0) && Z == T(0); }
    /// True when the length is 1 within Tolerance (on the squared length).
    bool IsNormalized(T Tolerance = static_cast<T>(0.01)) const
    {
        return std::fabs(T(1) - SizeSquared()) < Tolerance;
    }
    bool Equals(const TVector& V, T Tolerance = static_cast<T>(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance &&
               std::fabs(Z - V.Z) <= Tolerance;
    }
    bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z); }

    // --- Normals ---
    /// Unit vector in this direction, or ResultIfZero when the squared length is below Tolerance.
    TVector GetSafeNormal(T Tolerance = static_cast<T>(UE_SMALL_NUMBER), const TVector& ResultIfZero = TVector()) const
    {
        const T Sq = SizeSquared();
        if (Sq == T(1))
        {
            return *this;
        }
        if (Sq < Tolerance)
        {
            return ResultIfZero;
        }
        return *this * (T(1) / std::sqrt(Sq));
    }
    /// Unit vector of the horizontal part (Z = 0), or ResultIfZero.
    TVector GetSafeNormal2D(T Tolerance = static_cast<T>(UE_SMALL_NUMBER),
                            const TVector& ResultIfZero = TVector()) const
    {
        const T Sq = SizeSquared2D();
        if (Sq < Tolerance)
        {
            return ResultIfZero;
        }
        const T Inv = T(1) / std::sqrt(Sq);
        return {X * Inv, Y * Inv, T(0)};
    }
    /// Unit vector without a zero check: only for vectors known to be non-zero.
    TVector GetUnsafeNormal() const { return *this * (T(1) / Size()); }
    /// Normalises in place; returns false (and leaves the vector unchanged) when too short.
    bool Normalize(T Tolerance = static_cast<T>(UE_SMALL_NUMBER))
    {
        const T Sq = SizeSquared();
        if (Sq <= Tolerance)
        {
            return false;
        }
        *this *= T(1) / std::sqrt(Sq);
        return true;
    }
    /// Splits into a unit direction and a length (zero vector gives zero and length 0).
    void ToDirectionAndLength(TVector& OutDir, T& OutLength) const
    {
        OutLength = Size();
        OutDir = OutLength > static_cast<T>(UE_SMALL_NUMBER) ? *this * (T(1) / OutLength) : TVector();
    }

    // --- Components ---
    TVector GetAbs() const { return {std::fabs(X), std::fabs(Y), std::fabs(Z)}; }
    constexpr T GetMax() const { return FMath::Max3(X, Y, Z); }
    constexpr T GetMin() const { return FMath::Min3(X, Y, Z); }
    T GetAbsMax() const { return FMath::Max3(std::fabs(X), std::fabs(Y), std::fabs(Z)); }
    T GetAbsMin() const { return FMath::Min3(std::fabs(X), std::fabs(Y), std::fabs(Z)); }
    constexpr TVector ComponentMax(const TVector& V) const
    {
        return {FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z)};
    }
    constexpr TVector ComponentMin(const TVector& V) const
    {
        return {FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z)};
    }
    constexpr TVector BoundToBox(const TVector& Lo, const TVector& Hi) const
    {
        return {FMath::Clamp(X, Lo.X, Hi.X), FMath::Clamp(Y, Lo.Y, Hi.Y), FMath::Clamp(Z, Lo.Z, Hi.Z)};
    }
    /// Same direction, length at most MaxSize.
    TVector GetClampedToMaxSize(T MaxSize) const
    {
        if (MaxSize < static_cast<T>(UE_KINDA_SMALL_NUMBER))
        {
            return TVector();
        }
        const T Sq = SizeSquared();
        if (Sq > MaxSize * MaxSize)
        {
            return *this * (MaxSize / std::sqrt(Sq));
        }
        return *this;
    }
    /// Same direction, length clamped to [MinSize, MaxSize] (a zero vector stays zero).
    TVector GetClampedToSize(T MinSize, T MaxSize) const
    {
        T Len = Size();
        if (Len < static_cast<T>(UE_SMALL_NUMBER))
        {
            return TVector();
        }
        const T NewLen = FMath::Clamp(Len, MinSize, MaxSize);
        return *this * (NewLen / Len);
    }
    /// Horizontal projection (Z = 0).
    constexpr TVector GetVector2DAsXY() const { return {X, Y, T(0)}; }
    /// Part of this vector perpendicular to the unit PlaneNormal.
    constexpr TVector VectorPlaneProject(const TVector& PlaneNormal) const
    {
        return *this - PlaneNormal * (*this | PlaneNormal);
    }
    /// Projection onto the (not necessarily unit) direction V.
    constexpr TVector ProjectOnTo(const TVector& V) const { return V * ((*this | V) / (V | V)); }
    /// Mirror image across the plane with unit normal N.
    constexpr TVector MirrorByVector(const TVector& N) const { return *this - N * (T(2) * (*this | N)); }
    /// Cosine of the angle between two unit vectors is their dot; this is the angle in radians.
    static T AngleBetweenRadians(const TVector& A, const TVector& B)
    {
        return FMath::Acos(A.GetSafeNormal() | B.GetSafeNormal());
    }

    // --- Orientation ---
    /// The rotator that points the forward axis along this vector (roll 0).
    FRotator Rotation() const;
    FRotator ToOrientationRotator() const;
    FQuat ToOrientationQuat() const;

    /// Human-readable "X=... Y=... Z=..." for logs.
    FString ToString() const;
};

template <typename T, typename S, typename = std::enable_if_t<std::is_arithmetic_v<S>>>
constexpr TVector<T> operator*(S Scale, const TVector<T>& V)
{
    return V * Scale;
}

template <typename T> inline constexpr TVector<T> TVector<T>::ZeroVector{T(0), T(0), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::OneVector{T(1), T(1), T(1)};
template <typename T> inline constexpr TVector<T> TVector<T>::UpVector{T(0), T(0), T(1)};
template <typename T> inline constexpr TVector<T> TVector<T>::DownVector{T(0), T(0), T(-1)};
template <typename T> inline constexpr TVector<T> TVector<T>::ForwardVector{T(1), T(0), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::BackwardVector{T(-1), T(0), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::RightVector{T(0), T(1), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::LeftVector{T(0), T(-1), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::XAxisVector{T(1), T(0), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::YAxisVector{T(0), T(1), T(0)};
template <typename T> inline constexpr TVector<T> TVector<T>::ZAxisVector{T(0), T(0), T(1)};

#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector2D.h"

template <typename T>
template <typename U>
constexpr TVector<T>::TVector(const TVector2<U>& V, T InZ) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)), Z(InZ)
{
}

template <typename T>
inline TVector<T>::TVector(const FIntVector& V) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)), Z(static_cast<T>(V.Z))
{
}

