/*
 * Wraps angles in degrees and turns them into directions, axes and quaternions. ClampAxis reduces
 * one angle and NormalizeAxis recentres its result, which the tolerance comparisons build on.
 * Vector rotation, the local axes and the inverse all go through Quaternion(), rebuilt on each
 * call, so keep the FQuat when rotating many vectors.
 */
#include "Engine/Core/Math/Rotator.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/StringUtil.h"

FRotator::FRotator(const FQuat& Q) { *this = Q.Rotator(); }

double FRotator::ClampAxis(double Angle)
{
    // fmod keeps the sign of its input: 725 gives 5, but -90 stays -90 until the branch below
    // lifts it to 270.
    Angle = std::fmod(Angle, 360.0);
    if (Angle < 0.0)
    {
        Angle += 360.0;
        // A tiny negative angle rounds up to exactly 360.
        if (Angle >= 360.0)
        {
            Angle = 0.0;
        }
    }
    return Angle;
}

double FRotator::NormalizeAxis(double Angle)
{
    Angle = ClampAxis(Angle);
    // Strictly greater, so 180 stays 180; -180 is clamped to 180 first and also ends there, while
    // 270 becomes -90.
    if (Angle > 180.0)
    {
        Angle -= 360.0;
    }
    return Angle;
}

FRotator FRotator::GetNormalized() const { return {NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)}; }

FRotator FRotator::Clamp() const { return {ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)}; }

bool FRotator::Equals(const FRotator& R, double Tolerance) const
{
    // Wrapping the difference handles the seam: 1 - 359 = -358 wraps to 2 degrees apart.
    return std::fabs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && std::fabs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
           std::fabs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
}

bool FRotator::IsNearlyZero(double Tolerance) const
{
    return std::fabs(NormalizeAxis(Pitch)) <= Tolerance && std::fabs(NormalizeAxis(Yaw)) <= Tolerance &&
           std::fabs(NormalizeAxis(Roll)) <= Tolerance;
}

// Negating the three angles is not enough, because the turns would also have to run in reverse
// order.
FRotator FRotator::GetInverse() const { return Quaternion().Inverse().Rotator(); }

FVector FRotator::Vector() const
{
    const double P = FMath::DegreesToRadians(ClampAxis(Pitch));
    const double Y = FMath::DegreesToRadians(ClampAxis(Yaw));
    const double CP = std::cos(P);
    return {CP * std::cos(Y), CP * std::sin(Y), std::sin(P)};
}

FQuat FRotator::Quaternion() const
{
    // Yaw about +Z, then pitch and roll as the left-handed turns of the forward/right axes:
    // q = qYaw * qPitch * qRoll with the half-angle products expanded.
    const double HalfP = FMath::DegreesToRadians(ClampAxis(Pitch)) * 0.5;
    // Clamping first removes whole turns: yaw 370 gives the same quaternion as 10, where a half
    // angle of 185 would give its negation.
    const double HalfY = FMath::DegreesToRadians(ClampAxis(Yaw)) * 0.5;
    const double HalfR = FMath::DegreesToRadians(ClampAxis(Roll)) * 0.5;
    const double SP = std::sin(HalfP), CP = std::cos(HalfP);
    const double SY = std::sin(HalfY), CY = std::cos(HalfY);
    const double SR = std::sin(HalfR), CR = std::cos(HalfR);
    return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY,
                 CR * CP * CY + SR * SP * SY);
}

FVector FRotator::RotateVector(const FVector& V) const { return Quaternion().RotateVector(V); }

FVector FRotator::UnrotateVector(const FVector& V) const { return Quaternion().UnrotateVector(V); }

FVector FRotator::GetForwardVector() const { return Quaternion().GetAxisX(); }

FVector FRotator::GetRightVector() const { return Quaternion().GetAxisY(); }

FVector FRotator::GetUpVector() const { return Quaternion().GetAxisZ(); }

FString FRotator::ToString() const { return Str::Printf("P=%.3f Y=%.3f R=%.3f", Pitch, Yaw, Roll); }
