#pragma once
// Small single-precision vector and matrix types the renderer hands to the GPU. Game code works
// in the engine's double-precision math types and converts at the render boundary; these stay
// plain so the renderer depends on nothing but the core types. Lengths are centimetres, Z up.

#include "Engine/Core/CoreTypes.h"

#include <cmath>

struct FRenderVec2
{
    float X = 0, Y = 0;
};

struct FRenderVec3
{
    float X = 0, Y = 0, Z = 0;

    FRenderVec3 operator+(const FRenderVec3& O) const { return {X + O.X, Y + O.Y, Z + O.Z}; }
    FRenderVec3 operator-(const FRenderVec3& O) const { return {X - O.X, Y - O.Y, Z - O.Z}; }
    FRenderVec3 operator*(float S) const { return {X * S, Y * S, Z * S}; }
    float Dot(const FRenderVec3& O) const { return X * O.X + Y * O.Y + Z * O.Z; }
    FRenderVec3 Cross(const FRenderVec3& O) const { return {Y * O.Z - Z * O.Y, Z * O.X - X * O.Z, X * O.Y - Y * O.X}; }
    float Length() const { return std::sqrt(Dot(*this)); }
    /// Unit vector in the same direction; zero for a (nearly) zero vector.
    FRenderVec3 Normalized() const
    {
        const float L = Length();
        return L > 1e-8f ? FRenderVec3{X / L, Y / L, Z / L} : FRenderVec3{};
    }
};

/// A linear-space colour (red, green, blue, alpha), the same meaning as the engine's FLinearColor.
struct FRenderColor
{
    float R = 0, G = 0, B = 0, A = 1;
};

/// Column-major 4 x 4 matrix acting on column vectors (M * v), the layout GL expects.
struct FRenderMatrix
{
    float M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int32 Row, int32 Col) { return M[Col * 4 + Row]; }
    float At(int32 Row, int32 Col) const { return M[Col * 4 + Row]; }

    FRenderMatrix operator*(const FRenderMatrix& O) const;
    FRenderVec3 TransformPoint(const FRenderVec3& P) const;
    FRenderVec3 TransformVector(const FRenderVec3& V) const;

    static FRenderMatrix Identity() { return {}; }
    static FRenderMatrix Translation(const FRenderVec3& T);
    static FRenderMatrix Scale(const FRenderVec3& S);
    /// Rotation from pitch (about Y, nose up positive), yaw (about Z, left turn positive) and
    /// roll (about X), in degrees, applied roll then pitch then yaw; X is forward.
    static FRenderMatrix Rotation(float PitchDeg, float YawDeg, float RollDeg);
    /// Translation * Rotation * Scale: the usual placement of a mesh in the world.
    static FRenderMatrix Transform(const FRenderVec3& Location, float PitchDeg, float YawDeg, float RollDeg,
                                   const FRenderVec3& Scale3D = {1, 1, 1});
    /// View matrix of an eye at Eye looking along Forward with Up roughly up (GL eye space: -Z ahead,
    /// +X towards the world's right, which is +Y when looking along +X).
    static FRenderMatrix LookAlong(const FRenderVec3& Eye, const FRenderVec3& Forward, const FRenderVec3& Up);
    /// GL perspective projection with a horizontal field of view in degrees.
    static FRenderMatrix PerspectiveHorizontal(float HorizontalFovDeg, float Aspect, float NearCm, float FarCm);
    static FRenderMatrix Orthographic(float Left, float Right, float Bottom, float Top, float Near, float Far);
    /// General inverse; identity for a singular matrix.
    FRenderMatrix Inverse() const;
    FRenderMatrix Transposed() const;
};
