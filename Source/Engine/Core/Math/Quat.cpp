/*
 * Does rotation arithmetic on quaternions whose X, Y, Z hold the axis times the sine of half the
 * angle and W its cosine. Vector rotation and the angle queries rely on unit length without
 * checking it, so the builders from a basis or two directions, and Slerp, normalise what they
 * compute. Q and -Q are the same turn, which Equals, AngularDistance and Slerp each allow for.
 * Euler angles go through FRotator.
 */
#include "Engine/Core/Math/Quat.h"

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/StringUtil.h"

// Axis must be unit length, as it is not normalised here. A 90 degree turn gives S = W = 0.7071.
FQuat::FQuat(const FVector& Axis, double AngleRad)
{
    const double S = std::sin(AngleRad * 0.5);
    X = Axis.X * S;
    Y = Axis.Y * S;
    Z = Axis.Z * S;
    W = std::cos(AngleRad * 0.5);
}

FQuat::FQuat(const FRotator& R) { *this = R.Quaternion(); }

// Order matters: the product turns a vector by Q first, then by this quaternion.
FQuat FQuat::operator*(const FQuat& Q) const
{
    return FQuat(W * Q.X + Q.W * X + (Y * Q.Z - Z * Q.Y), W * Q.Y + Q.W * Y + (Z * Q.X - X * Q.Z),
                 W * Q.Z + Q.W * Z + (X * Q.Y - Y * Q.X), W * Q.W - (X * Q.X + Y * Q.Y + Z * Q.Z));
}

bool FQuat::Equals(const FQuat& Q, double Tolerance) const
{
    const bool bSame = std::fabs(X - Q.X) <= Tolerance && std::fabs(Y - Q.Y) <= Tolerance &&
                       std::fabs(Z - Q.Z) <= Tolerance && std::fabs(W - Q.W) <= Tolerance;
    const bool bNegated = std::fabs(X + Q.X) <= Tolerance && std::fabs(Y + Q.Y) <= Tolerance &&
                          std::fabs(Z + Q.Z) <= Tolerance && std::fabs(W + Q.W) <= Tolerance;
    return bSame || bNegated;
}

// Tolerance is compared with the squared length. Anything shorter, or NaN, becomes Identity
// instead of being divided by.
void FQuat::Normalize(double Tolerance)
{
    const double Sq = SizeSquared();
    if (Sq >= Tolerance)
    {
        const double Inv = 1.0 / std::sqrt(Sq);
        X *= Inv;
        Y *= Inv;
        Z *= Inv;
        W *= Inv;
    }
    else
    {
        *this = Identity;
    }
}

FQuat FQuat::GetNormalized(double Tolerance) const
{
    FQuat Q = *this;
    Q.Normalize(Tolerance);
    return Q;
}

// Expands Q * V * conjugate(Q) into two cross products. For 90 degrees about Z and V = (1, 0, 0),
// T is (0, 1.414, 0) and the sum is (0, 1, 0).
FVector FQuat::RotateVector(const FVector& V) const
{
    const FVector Q(X, Y, Z);
    const FVector T = (Q ^ V) * 2.0;
    return V + T * W + (Q ^ T);
}

FVector FQuat::UnrotateVector(const FVector& V) const
{
    // Negating the vector part gives the conjugate, which is the inverse only at unit length.
    const FVector Q(-X, -Y, -Z);
    const FVector T = (Q ^ V) * 2.0;
    return V + T * W + (Q ^ T);
}

FRotator FQuat::Rotator() const
{
    const FVector Fwd = GetAxisX();
    const FVector Right = GetAxisY();
    const double Horizontal = std::sqrt(Fwd.X * Fwd.X + Fwd.Y * Fwd.Y);
    const double Pitch = FMath::RadiansToDegrees(std::atan2(Fwd.Z, Horizontal));
    if (Horizontal < 1.e-8)
    {
        // Looking straight up or down: yaw and roll turn about the same axis, so all of the
        // turn is given to yaw.
        return FRotator(Pitch, FMath::RadiansToDegrees(std::atan2(-Right.X, Right.Y)), 0.0);
    }
    const FVector Up = GetAxisZ();
    const double Yaw = FMath::RadiansToDegrees(std::atan2(Fwd.Y, Fwd.X));
    const double Roll = FMath::RadiansToDegrees(std::atan2(-Right.Z, Up.Z));
    return FRotator(Pitch, Yaw, Roll);
}

FVector FQuat::Euler() const { return Rotator().Euler(); }

// X, Y and Z must be orthonormal: they are the images of the unit axes.
FQuat FQuat::MakeFromBasis(const FVector& X, const FVector& Y, const FVector& Z)
{
    const double Trace = X.X + Y.Y + Z.Z;
    FQuat Q;
    if (Trace > 0.0)
    {
        const double S = 0.5 / std::sqrt(Trace + 1.0);
        Q = FQuat((Y.Z - Z.Y) * S, (Z.X - X.Z) * S, (X.Y - Y.X) * S, 0.25 / S);
    }
    else if (X.X > Y.Y && X.X > Z.Z)
    {
        // With no positive trace, W may be near zero, so the largest diagonal entry picks the
        // component to divide by. A half turn about X gives S = 4 and (1, 0, 0, 0).
        const double S = 2.0 * std::sqrt(1.0 + X.X - Y.Y - Z.Z);
        Q = FQuat(0.25 * S, (Y.X + X.Y) / S, (Z.X + X.Z) / S, (Y.Z - Z.Y) / S);
    }
    else if (Y.Y > Z.Z)
    {
        const double S = 2.0 * std::sqrt(1.0 + Y.Y - X.X - Z.Z);
        Q = FQuat((Y.X + X.Y) / S, 0.25 * S, (Z.Y + Y.Z) / S, (Z.X - X.Z) / S);
    }
    else
    {
        const double S = 2.0 * std::sqrt(1.0 + Z.Z - X.X - Y.Y);
        Q = FQuat((Z.X + X.Z) / S, (Z.Y + Y.Z) / S, 0.25 * S, (X.Y - Y.X) / S);
    }
    return Q.GetNormalized();
}

FQuat FQuat::MakeFromEuler(const FVector& Euler) { return FRotator::MakeFromEuler(Euler).Quaternion(); }

void FQuat::ToAxisAndAngle(FVector& OutAxis, double& OutAngleRad) const
{
    OutAngleRad = 2.0 * FMath::Acos(W);
    const double S = std::sqrt(FMath::Max(1.0 - W * W, 0.0));
    // Near zero turn the axis is undefined, so X stands in rather than dividing by a tiny S.
    OutAxis = S >= 1.e-4 ? FVector(X / S, Y / S, Z / S) : FVector::XAxisVector;
}

double FQuat::AngularDistance(const FQuat& Q) const
{
    // Squaring the dot product drops its sign; 0.7071 gives acos(0), 90 degrees.
    const double Inner = Dot(*this, Q);
    return FMath::Acos(2.0 * Inner * Inner - 1.0);
}

namespace
{
FQuat HalfTurnAbout(const FVector& A)
{
    // Any axis perpendicular to A will do for a half turn.
    const FVector Axis = std::fabs(A.X) > std::fabs(A.Z) ? FVector(-A.Y, A.X, 0.0) : FVector(0.0, -A.Z, A.Y);
    return FQuat(Axis.X, Axis.Y, Axis.Z, 0.0).GetNormalized();
}
} // namespace

FQuat FQuat::FindBetweenNormals(const FVector& A, const FVector& B)
{
    // (A ^ B, 1 + A | B) is the wanted quaternion times 2cos(half angle), so normalising suffices.
    // It vanishes for opposite inputs, hence the half turn.
    const double W = 1.0 + (A | B);
    if (W < 1.e-6)
    {
        return HalfTurnAbout(A);
    }
    const FVector C = A ^ B;
    return FQuat(C.X, C.Y, C.Z, W).GetNormalized();
}

FQuat FQuat::FindBetweenVectors(const FVector& A, const FVector& B)
{
    const double NormAB = std::sqrt(A.SizeSquared() * B.SizeSquared());
    if (NormAB < UE_SMALL_NUMBER)
    {
        return Identity;
    }
    // Scaling by both lengths spares normalising A and B, and keeps the opposite test relative.
    const double W = NormAB + (A | B);
    if (W < 1.e-6 * NormAB)
    {
        return HalfTurnAbout(A);
    }
    const FVector C = A ^ B;
    return FQuat(C.X, C.Y, C.Z, W).GetNormalized();
}

FQuat FQuat::Slerp(const FQuat& A, const FQuat& B, double Alpha)
{
    double CosOmega = Dot(A, B);
    FQuat End = B;
    if (CosOmega < 0.0)
    {
        CosOmega = -CosOmega;
        // Flipping one end takes the shorter arc.
        End = B * -1.0;
    }
    double ScaleA = 1.0 - Alpha;
    double ScaleB = Alpha;
    // Closer than this, sin(Omega) nears zero, so the linear weights stay.
    if (CosOmega < 0.9999)
    {
        const double Omega = std::acos(CosOmega);
        const double InvSin = 1.0 / std::sin(Omega);
        ScaleA = std::sin((1.0 - Alpha) * Omega) * InvSin;
        ScaleB = std::sin(Alpha * Omega) * InvSin;
    }
    return (A * ScaleA + End * ScaleB).GetNormalized();
}

FString FQuat::ToString() const { return Str::Printf("X=%.6f Y=%.6f Z=%.6f W=%.6f", X, Y, Z, W); }
