#pragma once
// FMath: scalar helpers, interpolation and gradient noise used all over the engine and game.
// Everything here is a pure function and safe from any thread. Angles are degrees unless the
// name says radians.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/MathFwd.h"

#include <cmath>
#include <limits>
#include <type_traits>

inline constexpr double UE_DOUBLE_PI = 3.141592653589793238462643383279502884;
inline constexpr float UE_PI = 3.14159265358979323846f;
inline constexpr double UE_DOUBLE_HALF_PI = UE_DOUBLE_PI / 2.0;
inline constexpr float UE_HALF_PI = UE_PI / 2.0f;
inline constexpr double UE_DOUBLE_TWO_PI = UE_DOUBLE_PI * 2.0;
inline constexpr float UE_TWO_PI = UE_PI * 2.0f;
/// Tolerance for "is this effectively zero" on lengths and divisors.
inline constexpr double UE_SMALL_NUMBER = 1.e-8;
/// Looser tolerance for comparing gameplay values (positions, angles).
inline constexpr double UE_KINDA_SMALL_NUMBER = 1.e-4;
inline constexpr double UE_BIG_NUMBER = 3.4e+38;

struct FMath
{
    // --- Basic arithmetic ---

    template <typename T> static constexpr T Min(T A, T B) { return (A < B) ? A : B; }
    template <typename T> static constexpr T Max(T A, T B) { return (A < B) ? B : A; }
    template <typename T> static constexpr T Min3(T A, T B, T C) { return Min(Min(A, B), C); }
    template <typename T> static constexpr T Max3(T A, T B, T C) { return Max(Max(A, B), C); }
    /// Value limited to [Lo, Hi]; Lo wins when the range is empty.
    template <typename T> static constexpr T Clamp(T Value, T Lo, T Hi)
    {
        return Value < Lo ? Lo : (Value < Hi ? Value : Hi);
    }
    /// Mixed float/double/integer arguments meet in their common floating type (a float cm
    /// value against a double limit gives a double). Mixed integer types are not accepted:
    /// signed/unsigned promotion would silently give wrong answers.
    template <typename A, typename B>
        requires(!std::is_same_v<A, B> && std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
                 (std::is_floating_point_v<A> || std::is_floating_point_v<B>))
    static constexpr std::common_type_t<A, B> Min(A X, B Y)
    {
        using C = std::common_type_t<A, B>;
        return Min<C>(static_cast<C>(X), static_cast<C>(Y));
    }
    template <typename A, typename B>
        requires(!std::is_same_v<A, B> && std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
                 (std::is_floating_point_v<A> || std::is_floating_point_v<B>))
    static constexpr std::common_type_t<A, B> Max(A X, B Y)
    {
        using C = std::common_type_t<A, B>;
        return Max<C>(static_cast<C>(X), static_cast<C>(Y));
    }
    /// Clamp with limits of another arithmetic type: the result keeps the type of Value when
    /// that is floating (FMath::Clamp(Alpha, 0, 1) stays a float).
    template <typename T, typename L, typename H>
        requires(!(std::is_same_v<T, L> && std::is_same_v<T, H>) && std::is_floating_point_v<T> &&
                 std::is_arithmetic_v<L> && std::is_arithmetic_v<H>)
    static constexpr T Clamp(T Value, L Lo, H Hi)
    {
        return Clamp<T>(Value, static_cast<T>(Lo), static_cast<T>(Hi));
    }
    template <typename T> static constexpr T Abs(T A) { return (A < T(0)) ? -A : A; }
    /// -1, 0 or 1.
    template <typename T> static constexpr T Sign(T A)
    {
        return (A > T(0)) ? T(1) : ((A < T(0)) ? T(-1) : T(0));
    }
    template <typename T> static constexpr T Square(T A) { return A * A; }
    template <typename T> static constexpr T Cube(T A) { return A * A * A; }

    /// A + Alpha * (B - A); Alpha is not clamped.
    template <typename T, typename U> static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
    {
        return static_cast<T>(A + Alpha * (B - A));
    }

    // --- Rounding (every result is an integer of the named type) ---

    static int32 FloorToInt(float V) { return static_cast<int32>(std::floor(V)); }
    static int32 FloorToInt(double V) { return static_cast<int32>(std::floor(V)); }
    static int64 FloorToInt64(double V) { return static_cast<int64>(std::floor(V)); }
    static int32 CeilToInt(float V) { return static_cast<int32>(std::ceil(V)); }
    static int32 CeilToInt(double V) { return static_cast<int32>(std::ceil(V)); }
    static int32 TruncToInt(float V) { return static_cast<int32>(V); }
    static int32 TruncToInt(double V) { return static_cast<int32>(V); }
    /// floor(V + 0.5): halves round upward, also for negatives (-2.5 -> -2, 2.5 -> 3).
    static int32 RoundToInt(float V) { return static_cast<int32>(std::floor(V + 0.5f)); }
    static int32 RoundToInt(double V) { return static_cast<int32>(std::floor(V + 0.5)); }
    static int64 RoundToInt64(double V) { return static_cast<int64>(std::floor(V + 0.5)); }
    static float FloorToFloat(float V) { return std::floor(V); }
    static double FloorToDouble(double V) { return std::floor(V); }
    static float CeilToFloat(float V) { return std::ceil(V); }
    static double CeilToDouble(double V) { return std::ceil(V); }
    static float TruncToFloat(float V) { return std::trunc(V); }
    static double TruncToDouble(double V) { return std::trunc(V); }
    static float RoundToFloat(float V) { return std::floor(V + 0.5f); }
    static double RoundToDouble(double V) { return std::floor(V + 0.5); }
    /// V - floor(V): in [0, 1) also for negatives.
    static float Frac(float V) { return V - std::floor(V); }
    static double Frac(double V) { return V - std::floor(V); }
    /// V - trunc(V): keeps the sign of V.
    static float Fractional(float V) { return V - std::trunc(V); }
    static double Fractional(double V) { return V - std::trunc(V); }
    /// Floating remainder with the sign of X; 0 when Y is (nearly) zero instead of NaN.
    static float Fmod(float X, float Y)
    {
        return (std::fabs(Y) <= 1.e-8f) ? 0.0f : std::fmod(X, Y);
    }
    static double Fmod(double X, double Y) { return (std::fabs(Y) <= 1.e-8) ? 0.0 : std::fmod(X, Y); }

    /// Integer division rounding toward negative infinity (chunk coordinates of negative cells).
    template <typename T> static constexpr T DivideAndRoundDown(T Dividend, T Divisor)
    {
        static_assert(std::is_integral_v<T>);
        const T Q = Dividend / Divisor;
        return ((Dividend % Divisor != 0) && ((Dividend < 0) != (Divisor < 0))) ? Q - 1 : Q;
    }
    /// Integer division rounding toward positive infinity.
    template <typename T> static constexpr T DivideAndRoundUp(T Dividend, T Divisor)
    {
        static_assert(std::is_integral_v<T>);
        const T Q = Dividend / Divisor;
        return ((Dividend % Divisor != 0) && ((Dividend < 0) == (Divisor < 0))) ? Q + 1 : Q;
    }
    /// Remainder in [0, |Divisor|) for any sign of Dividend.
    template <typename T> static constexpr T PositiveModulo(T Dividend, T Divisor)
    {
        static_assert(std::is_integral_v<T>);
        const T R = Dividend % Divisor;
        return R < 0 ? R + Abs(Divisor) : R;
    }
    template <typename T> static constexpr bool IsPowerOfTwo(T V)
    {
        return V > 0 && (V & (V - 1)) == 0;
    }
    /// Nearest multiple of Grid; Grid 0 returns Location unchanged.
    static double GridSnap(double Location, double Grid)
    {
        return Grid == 0.0 ? Location : std::floor((Location + 0.5 * Grid) / Grid) * Grid;
    }
    static float GridSnap(float Location, float Grid)
    {
        return Grid == 0.0f ? Location : std::floor((Location + 0.5f * Grid) / Grid) * Grid;
    }
    /// Value wrapped into [Lo, Hi] for integers, [Lo, Hi) for floats.
    template <typename T> static T Wrap(T Value, T Lo, T Hi)
    {
        if constexpr (std::is_integral_v<T>)
        {
            const T Range = Hi - Lo + 1;
            return Range <= 0 ? Lo : Lo + PositiveModulo(T(Value - Lo), Range);
        }
        else
        {
            const T Range = Hi - Lo;
            if (Range <= T(0))
            {
                return Lo;
            }
            T R = std::fmod(Value - Lo, Range);
            if (R < T(0))
            {
                R += Range;
            }
            return Lo + R;
        }
    }

    // --- Comparison ---

    static bool IsNearlyEqual(float A, float B, float Tolerance = float(UE_SMALL_NUMBER))
    {
        return std::fabs(A - B) <= Tolerance;
    }
    static bool IsNearlyEqual(double A, double B, double Tolerance = UE_SMALL_NUMBER)
    {
        return std::fabs(A - B) <= Tolerance;
    }
    static bool IsNearlyZero(float V, float Tolerance = float(UE_SMALL_NUMBER)) { return std::fabs(V) <= Tolerance; }
    static bool IsNearlyZero(double V, double Tolerance = UE_SMALL_NUMBER) { return std::fabs(V) <= Tolerance; }
    static bool IsNaN(double V) { return std::isnan(V); }
    static bool IsFinite(double V) { return std::isfinite(V); }

    // --- Trigonometry and powers (thin wrappers so float stays float) ---

    static float Sin(float V) { return std::sin(V); }
    static double Sin(double V) { return std::sin(V); }
    static float Cos(float V) { return std::cos(V); }
    static double Cos(double V) { return std::cos(V); }
    static float Tan(float V) { return std::tan(V); }
    static double Tan(double V) { return std::tan(V); }
    /// Arc sine with the argument clamped to [-1, 1], so rounding noise never gives NaN.
    static float Asin(float V) { return std::asin(Clamp(V, -1.0f, 1.0f)); }
    static double Asin(double V) { return std::asin(Clamp(V, -1.0, 1.0)); }
    static float Acos(float V) { return std::acos(Clamp(V, -1.0f, 1.0f)); }
    static double Acos(double V) { return std::acos(Clamp(V, -1.0, 1.0)); }
    static float Atan(float V) { return std::atan(V); }
    static double Atan(double V) { return std::atan(V); }
    static float Atan2(float Y, float X) { return std::atan2(Y, X); }
    static double Atan2(double Y, double X) { return std::atan2(Y, X); }
    static void SinCos(float* OutSin, float* OutCos, float V)
    {
        *OutSin = std::sin(V);
        *OutCos = std::cos(V);
    }
    static void SinCos(double* OutSin, double* OutCos, double V)
    {
        *OutSin = std::sin(V);
        *OutCos = std::cos(V);
    }
    static float Sqrt(float V) { return std::sqrt(V); }
    static double Sqrt(double V) { return std::sqrt(V); }
    static float InvSqrt(float V) { return 1.0f / std::sqrt(V); }
    static double InvSqrt(double V) { return 1.0 / std::sqrt(V); }
    static float Pow(float A, float B) { return std::pow(A, B); }
    static double Pow(double A, double B) { return std::pow(A, B); }
    static float Exp(float V) { return std::exp(V); }
    static double Exp(double V) { return std::exp(V); }
    static float Loge(float V) { return std::log(V); }
    static double Loge(double V) { return std::log(V); }
    static float Log2(float V) { return std::log2(V); }
    static double Log2(double V) { return std::log2(V); }

    template <typename T> static constexpr T DegreesToRadians(T Deg)
    {
        return Deg * static_cast<T>(UE_DOUBLE_PI / 180.0);
    }
    template <typename T> static constexpr T RadiansToDegrees(T Rad)
    {
        return Rad * static_cast<T>(180.0 / UE_DOUBLE_PI);
    }
    /// Angle brought into (-180, 180] degrees.
    template <typename T> static T UnwindDegrees(T A)
    {
        A = std::fmod(A, T(360));
        if (A > T(180))
        {
            A -= T(360);
        }
        else if (A <= T(-180))
        {
            A += T(360);
        }
        return A;
    }
    /// Angle brought into (-pi, pi] radians.
    template <typename T> static T UnwindRadians(T A)
    {
        A = std::fmod(A, static_cast<T>(UE_DOUBLE_TWO_PI));
        if (A > static_cast<T>(UE_DOUBLE_PI))
        {
            A -= static_cast<T>(UE_DOUBLE_TWO_PI);
        }
        else if (A <= static_cast<T>(-UE_DOUBLE_PI))
        {
            A += static_cast<T>(UE_DOUBLE_TWO_PI);
        }
        return A;
    }
    /// Shortest signed turn in degrees from A1 to A2, in (-180, 180].
    template <typename T> static T FindDeltaAngleDegrees(T A1, T A2) { return UnwindDegrees(A2 - A1); }

    // --- Interpolation ---

    /// Hermite 0..1 ramp: 0 at or below A, 1 at or above B, 3t^2 - 2t^3 between.
    template <typename T> static T SmoothStep(T A, T B, T X)
    {
        if (X < A)
        {
            return T(0);
        }
        if (X >= B)
        {
            return T(1);
        }
        const T F = (X - A) / (B - A);
        return F * F * (T(3) - T(2) * F);
    }
    /// Where Value lies between Min (0) and Max (1), unclamped. An empty range gives 1 for a
    /// Value at or past Max and 0 otherwise.
    template <typename T> static T GetRangePct(T MinValue, T MaxValue, T Value)
    {
        const T Divisor = MaxValue - MinValue;
        if (IsNearlyZero(static_cast<double>(Divisor)))
        {
            return (Value >= MaxValue) ? T(1) : T(0);
        }
        return (Value - MinValue) / Divisor;
    }
    /// Maps Value from InputRange (X..Y) to OutputRange (X..Y), clamped to the output range ends.
    /// Works with any 2D vector type (FVector2D, FVector2f).
    template <typename R> static double GetMappedRangeValueClamped(const R& InputRange, const R& OutputRange,
                                                                   double Value)
    {
        const double Pct = Clamp(GetRangePct<double>(InputRange.X, InputRange.Y, Value), 0.0, 1.0);
        return Lerp<double, double>(OutputRange.X, OutputRange.Y, Pct);
    }
    template <typename R> static double GetMappedRangeValueUnclamped(const R& InputRange, const R& OutputRange,
                                                                     double Value)
    {
        return Lerp<double, double>(OutputRange.X, OutputRange.Y,
                                    GetRangePct<double>(InputRange.X, InputRange.Y, Value));
    }

    /// Eases Current toward Target at InterpSpeed (1/s): moves the fraction DeltaTime*Speed of
    /// the remaining gap (at most all of it). Speed <= 0 jumps straight to Target. Arguments
    /// may mix float and double; the result has their common type.
    template <typename T1, typename T2, typename T3, typename T4>
    static std::common_type_t<T1, T2, T3, T4> FInterpTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
    {
        using C = std::common_type_t<T1, T2, T3, T4>;
        if (InterpSpeed <= T4(0))
        {
            return static_cast<C>(Target);
        }
        const C Dist = static_cast<C>(Target) - static_cast<C>(Current);
        if (Dist * Dist < static_cast<C>(UE_SMALL_NUMBER))
        {
            return static_cast<C>(Target);
        }
        return static_cast<C>(Current) +
               Dist * Clamp<C>(static_cast<C>(DeltaTime) * static_cast<C>(InterpSpeed), C(0), C(1));
    }
    /// Moves Current toward Target at a constant rate of InterpSpeed units per second.
    template <typename T1, typename T2, typename T3, typename T4>
    static std::common_type_t<T1, T2, T3, T4> FInterpConstantTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
    {
        using C = std::common_type_t<T1, T2, T3, T4>;
        const C Dist = static_cast<C>(Target) - static_cast<C>(Current);
        if (Dist * Dist < static_cast<C>(UE_SMALL_NUMBER))
        {
            return static_cast<C>(Target);
        }
        const C Step = static_cast<C>(InterpSpeed) * static_cast<C>(DeltaTime);
        return static_cast<C>(Current) + Clamp<C>(Dist, -Step, Step);
    }
    /// Vector form of FInterpTo (FVector, FVector3f, FVector2D).
    template <typename V, typename D, typename S>
    static V VInterpTo(const V& Current, const V& Target, D DeltaTime, S InterpSpeed)
    {
        if (InterpSpeed <= S(0))
        {
            return Target;
        }
        const V Dist = Target - Current;
        if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER * UE_KINDA_SMALL_NUMBER)
        {
            return Target;
        }
        return Current + Dist * Clamp(static_cast<double>(DeltaTime) * static_cast<double>(InterpSpeed), 0.0, 1.0);
    }
    /// Vector form of FInterpConstantTo: moves at most InterpSpeed*DeltaTime along the gap.
    template <typename V, typename D, typename S>
    static V VInterpConstantTo(const V& Current, const V& Target, D DeltaTime, S InterpSpeed)
    {
        const V Delta = Target - Current;
        const double DeltaM = static_cast<double>(Delta.Size());
        const double MaxStep = static_cast<double>(InterpSpeed) * static_cast<double>(DeltaTime);
        if (DeltaM > MaxStep)
        {
            if (MaxStep > 0.0)
            {
                return Current + Delta * (MaxStep / DeltaM);
            }
            return Current;
        }
        return Target;
    }
    /// Rotator form of FInterpTo: eases each axis along its shortest turn.
    template <typename R, typename D, typename S>
    static R RInterpTo(const R& Current, const R& Target, D DeltaTime, S InterpSpeed)
    {
        if (DeltaTime == D(0) || Current == Target)
        {
            return Current;
        }
        if (InterpSpeed <= S(0))
        {
            return Target;
        }
        const double Alpha = Clamp(static_cast<double>(DeltaTime) * static_cast<double>(InterpSpeed), 0.0, 1.0);
        const R Delta = (Target - Current).GetNormalized();
        return (Current + Delta * Alpha).GetNormalized();
    }
    /// Easing picked by argument type: FInterpTo for numbers, VInterpTo for vectors.
    template <typename V, typename D, typename S>
    static auto InterpTo(const V& Current, const V& Target, D DeltaTime, S Speed)
    {
        if constexpr (std::is_arithmetic_v<V>)
        {
            return FInterpTo(Current, Target, DeltaTime, Speed);
        }
        else
        {
            return VInterpTo(Current, Target, DeltaTime, Speed);
        }
    }

    // --- Points, segments and planes (any 3D vector type; lengths in its units) ---

    /// The point of segment [A, B] nearest to Point (A when the segment is a point).
    template <typename V> static V ClosestPointOnSegment(const V& Point, const V& A, const V& B)
    {
        const V AB = B - A;
        const auto LenSq = AB | AB;
        if (LenSq <= decltype(LenSq)(0))
        {
            return A;
        }
        const auto T = Clamp(((Point - A) | AB) / LenSq, decltype(LenSq)(0), decltype(LenSq)(1));
        return A + AB * T;
    }
    /// Distance from Point to segment [A, B].
    template <typename V> static auto PointDistToSegment(const V& Point, const V& A, const V& B)
    {
        return (Point - ClosestPointOnSegment(Point, A, B)).Size();
    }
    template <typename V> static auto PointDistToSegmentSquared(const V& Point, const V& A, const V& B)
    {
        return (Point - ClosestPointOnSegment(Point, A, B)).SizeSquared();
    }
    /// The point of the infinite line through Origin along the unit Direction nearest to Point.
    template <typename V> static V ClosestPointOnInfiniteLine(const V& Point, const V& Origin, const V& Direction)
    {
        return Origin + Direction * ((Point - Origin) | Direction);
    }
    /// Signed distance of Point from the plane through PlaneBase with unit normal PlaneNormal.
    template <typename V> static auto PointPlaneDist(const V& Point, const V& PlaneBase, const V& PlaneNormal)
    {
        return (Point - PlaneBase) | PlaneNormal;
    }
    /// Where the line through Start and End meets the plane; false (Out untouched) when the
    /// line runs parallel to it. The hit may lie outside [Start, End].
    template <typename V>
    static bool LinePlaneIntersection(const V& Start, const V& End, const V& PlaneBase, const V& PlaneNormal, V& Out)
    {
        const V Dir = End - Start;
        const auto Denominator = Dir | PlaneNormal;
        if (std::fabs(Denominator) < static_cast<decltype(Denominator)>(UE_SMALL_NUMBER))
        {
            return false;
        }
        Out = Start + Dir * (((PlaneBase - Start) | PlaneNormal) / Denominator);
        return true;
    }

    // --- Gradient noise ---
    // Improved gradient noise on the unit lattice with a fixed permutation table and the quintic
    // fade 6t^5 - 15t^4 + 10t^3. Deterministic on every machine (single precision, no FMA).
    // Zero at every integer lattice point; values lie in about -1..1.
    //  - 1D: gradients +1 / -1 picked by the hash's low bit, result doubled so it spans -1..1.
    //  - 2D: eight gradients (+-1, 0), (0, +-1), (+-1, +-1) picked by the hash's low three bits;
    //        spans -1..1.
    //  - 3D: the reference improved noise: twelve edge gradients (16 with repeats) picked by
    //        the hash's low four bits.

    static float PerlinNoise1D(float X);
    static float PerlinNoise2D(const FVector2D& Location);
    static float PerlinNoise3D(const FVector& Location);
    /// Same noise on raw coordinates (no vector needed).
    static float PerlinNoise2D(float X, float Y);
    static float PerlinNoise3D(float X, float Y, float Z);
    /// PerlinNoise3D(X, Y, Z[I]) for I < Count into Out[I], each value bit for bit the single
    /// call's: the X-Y part of the lattice is worked out once, and each Z cell's corner gradients
    /// once per run of samples in that cell. For sampling one column of ground.
    static void PerlinNoise3DAlongZ(float X, float Y, const float* Z, int32 Count, float* Out);
    /// True only when PerlinNoise3D(X, Y, Z) stays at or below Limit for every Z in [ZLo, ZHi],
    /// rounding included; worked out from the corner gradients of the few Z cells the range
    /// crosses (along one cell the noise blends two faces that change linearly in Z). False
    /// where that cannot be shown cheaply (the noise may pass Limit, a long or non-finite
    /// range). Lets a caller that only asks "above a threshold?" skip a column's samples.
    static bool PerlinNoise3DAlongZStaysAtOrBelow(float X, float Y, float ZLo, float ZHi, float Limit);
    /// PerlinNoise3DAlongZStaysAtOrBelow of Count columns (X[I], Y[I]) over [ZLo[I], ZHi[I]]
    /// at once (at most 32): bit I set where column I's answer is true. Each column gets exactly
    /// the single call's answer; neighbouring columns share the work of the Z cells they cross.
    /// With OutOpenLo and OutOpenHi, each column whose bit is clear also gets a span of Z
    /// outside which its noise is still shown to stay at or below Limit (rounding included):
    /// only its samples within [OutOpenLo[I], OutOpenHi[I]] can pass Limit. The span is the
    /// whole line where nothing narrower is shown.
    static uint32 PerlinNoise3DAlongZStaysAtOrBelowMany(const float* X, const float* Y, const float* ZLo, const float* ZHi, int32 Count, float Limit,
                                                        float* OutOpenLo = nullptr, float* OutOpenHi = nullptr);
    /// PerlinNoise2D(X[I], Y[I]) and PerlinNoise3D(X[I], Y[I], Z[I]) for I < Count into Out[I],
    /// each value bit for bit the single call's, four points at a time in vector registers (the
    /// same operations in the same order). Fastest when neighbouring points share a lattice cell.
    static void PerlinNoise2DMany(const float* X, const float* Y, int32 Count, float* Out);
    static void PerlinNoise3DMany(const float* X, const float* Y, const float* Z, int32 Count, float* Out);
};
