#pragma once
// Forward declarations of the engine's math types, for headers that only pass them around.

template <typename T> struct TVector;
template <typename T> struct TVector2;

/// Position or direction in double precision: centimetres, Z up.
using FVector = TVector<double>;
/// Single-precision vector (mesh data, GPU-bound values).
using FVector3f = TVector<float>;
/// 2D vector in double precision.
using FVector2D = TVector2<double>;
/// 2D vector in single precision.
using FVector2f = TVector2<float>;

struct FIntVector;
struct FIntPoint;
struct FRotator;
struct FQuat;
struct FTransform;
struct FBox;
struct FBox2D;
struct FColor;
struct FLinearColor;
