/*
 * Builds and combines the 4 x 4 matrices that place meshes, view the scene and project it. The
 * builders start from the identity that a new matrix holds and overwrite only the entries that
 * differ, so an entry not assigned keeps its 0 or 1. Matrices act on column vectors, so in a
 * product the rightmost factor applies first.
 */
#include "Engine/Render/RenderMath.h"

#include "Engine/Core/Math/Math.h"

namespace
{
constexpr float DegToRad = UE_PI / 180.0f;
}

FRenderMatrix FRenderMatrix::operator*(const FRenderMatrix& O) const
{
    // The result is gathered in a separate matrix, as both operands are still being read.
    FRenderMatrix R;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            float Sum = 0;
            for (int32 K = 0; K < 4; ++K)
            {
                Sum += At(Row, K) * O.At(K, Col);
            }
            R.At(Row, Col) = Sum;
        }
    }
    return R;
}

FRenderVec3 FRenderMatrix::TransformPoint(const FRenderVec3& P) const
{
    const float W = At(3, 0) * P.X + At(3, 1) * P.Y + At(3, 2) * P.Z + At(3, 3);
    FRenderVec3 R{At(0, 0) * P.X + At(0, 1) * P.Y + At(0, 2) * P.Z + At(0, 3),
                  At(1, 0) * P.X + At(1, 1) * P.Y + At(1, 2) * P.Z + At(1, 3),
                  At(2, 0) * P.X + At(2, 1) * P.Y + At(2, 2) * P.Z + At(2, 3)};
    // Only a projective matrix gives a W other than 1. At W = 0 there is no finite point, and the
    // undivided coordinates are returned.
    return (W != 0 && W != 1) ? R * (1.0f / W) : R;
}

FRenderVec3 FRenderMatrix::TransformVector(const FRenderVec3& V) const
{
    // The translation column is left out, so directions and axis lengths do not depend on where
    // the frame stands.
    return {At(0, 0) * V.X + At(0, 1) * V.Y + At(0, 2) * V.Z, At(1, 0) * V.X + At(1, 1) * V.Y + At(1, 2) * V.Z,
            At(2, 0) * V.X + At(2, 1) * V.Y + At(2, 2) * V.Z};
}

FRenderMatrix FRenderMatrix::Translation(const FRenderVec3& T)
{
    FRenderMatrix R;
    R.At(0, 3) = T.X;
    R.At(1, 3) = T.Y;
    R.At(2, 3) = T.Z;
    return R;
}

FRenderMatrix FRenderMatrix::Scale(const FRenderVec3& S)
{
    FRenderMatrix R;
    R.At(0, 0) = S.X;
    R.At(1, 1) = S.Y;
    R.At(2, 2) = S.Z;
    return R;
}

FRenderMatrix FRenderMatrix::Rotation(float PitchDeg, float YawDeg, float RollDeg)
{
    const float SP = std::sin(PitchDeg * DegToRad), CP = std::cos(PitchDeg * DegToRad);
    const float SY = std::sin(YawDeg * DegToRad), CY = std::cos(YawDeg * DegToRad);
    const float SR = std::sin(RollDeg * DegToRad), CR = std::cos(RollDeg * DegToRad);
    // Columns are the rotated X (forward), Y (right) and Z (up) axes.
    FRenderMatrix R;
    // Pitch 90 with yaw 0 makes this column (0, 0, 1): forward points straight up.
    R.At(0, 0) = CP * CY;
    R.At(1, 0) = CP * SY;
    R.At(2, 0) = SP;
    R.At(0, 1) = SR * SP * CY - CR * SY;
    R.At(1, 1) = SR * SP * SY + CR * CY;
    R.At(2, 1) = -SR * CP;
    R.At(0, 2) = -(CR * SP * CY + SR * SY);
    R.At(1, 2) = CY * SR - CR * SP * SY;
    R.At(2, 2) = CR * CP;
    return R;
}

FRenderMatrix FRenderMatrix::Transform(const FRenderVec3& Location, float PitchDeg, float YawDeg, float RollDeg,
                                       const FRenderVec3& Scale3D)
{
    return Translation(Location) * Rotation(PitchDeg, YawDeg, RollDeg) * Scale(Scale3D);
}

FRenderMatrix FRenderMatrix::LookAlong(const FRenderVec3& Eye, const FRenderVec3& Forward, const FRenderVec3& Up)
{
    const FRenderVec3 F = Forward.Normalized();
    // The world is left-handed (X forward, Y right, Z up): the screen's right is Up x Forward.
    // The view matrix therefore mirrors once, which is why the renderer draws both faces.
    FRenderVec3 S = Up.Cross(F).Normalized();
    // Normalized gives length 1 or 0, so 0.5 tells them apart. It is 0 when Up runs along the
    // view, as when looking straight down; world X then stands in for Up.
    if (S.Length() < 0.5f)
    {
        S = FRenderVec3{1, 0, 0}.Cross(F).Normalized();
    }
    // F and S are unit and perpendicular, so U needs no normalizing. Forward +X with Up +Z gives S
    // = +Y and U = +Z.
    const FRenderVec3 U = F.Cross(S);
    FRenderMatrix R;
    R.At(0, 0) = S.X;
    R.At(0, 1) = S.Y;
    R.At(0, 2) = S.Z;
    R.At(1, 0) = U.X;
    R.At(1, 1) = U.Y;
    R.At(1, 2) = U.Z;
    R.At(2, 0) = -F.X;
    R.At(2, 1) = -F.Y;
    R.At(2, 2) = -F.Z;
    // The last column moves the eye to the origin: a point 100 cm straight ahead of it lands at Z
    // = -100.
    R.At(0, 3) = -S.Dot(Eye);
    R.At(1, 3) = -U.Dot(Eye);
    R.At(2, 3) = F.Dot(Eye);
    return R;
}

FRenderMatrix FRenderMatrix::PerspectiveHorizontal(float HorizontalFovDeg, float Aspect, float NearCm, float FarCm)
{
    const float TanHalfX = std::tan(HorizontalFovDeg * 0.5f * DegToRad);
    // The vertical angle follows from the horizontal one: 90 degrees at 16:9 gives tangents of 1
    // and 0.5625. An aspect of 0 or less counts as square.
    const float TanHalfY = TanHalfX / (Aspect > 0 ? Aspect : 1.0f);
    FRenderMatrix R;
    R.At(0, 0) = 1.0f / TanHalfX;
    R.At(1, 1) = 1.0f / TanHalfY;
    // With the next entry this maps depth after the divide by W: Z = -NearCm goes to -1 and Z =
    // -FarCm to +1. The two distances must differ.
    R.At(2, 2) = -(FarCm + NearCm) / (FarCm - NearCm);
    R.At(2, 3) = -2.0f * FarCm * NearCm / (FarCm - NearCm);
    // W becomes the distance ahead of the eye, which makes far things small; the identity's 1 in
    // the corner must be cleared for that.
    R.At(3, 2) = -1.0f;
    R.At(3, 3) = 0.0f;
    return R;
}

FRenderMatrix FRenderMatrix::Orthographic(float Left, float Right, float Bottom, float Top, float Near, float Far)
{
    FRenderMatrix R;
    R.At(0, 0) = 2.0f / (Right - Left);
    R.At(1, 1) = 2.0f / (Top - Bottom);
    // Near and Far are distances ahead along -Z, so Z = -Near lands at -1 and Z = -Far at +1,
    // without any divide by W.
    R.At(2, 2) = -2.0f / (Far - Near);
    R.At(0, 3) = -(Right + Left) / (Right - Left);
    R.At(1, 3) = -(Top + Bottom) / (Top - Bottom);
    R.At(2, 3) = -(Far + Near) / (Far - Near);
    return R;
}

FRenderMatrix FRenderMatrix::Transposed() const
{
    FRenderMatrix R;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            R.At(Row, Col) = At(Col, Row);
        }
    }
    return R;
}

FRenderMatrix FRenderMatrix::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting on a row-major copy.
    double A[4][8];
    for (int32 R = 0; R < 4; ++R)
    {
        for (int32 C = 0; C < 4; ++C)
        {
            // The left half holds this matrix and the right half the identity. Row steps that turn
            // the left into the identity turn the right into the inverse.
            A[R][C] = At(R, C);
            A[R][C + 4] = R == C ? 1.0 : 0.0;
        }
    }
    for (int32 C = 0; C < 4; ++C)
    {
        int32 Pivot = C;
        for (int32 R = C + 1; R < 4; ++R)
        {
            if (std::fabs(A[R][C]) > std::fabs(A[Pivot][C]))
            {
                Pivot = R;
            }
        }
        // No usable pivot is left in this column, so the matrix counts as singular. The limit is
        // absolute, not relative to the size of the entries.
        if (std::fabs(A[Pivot][C]) < 1e-12)
        {
            return {};
        }
        for (int32 K = 0; K < 8; ++K)
        {
            std::swap(A[C][K], A[Pivot][K]);
        }
        const double Inv = 1.0 / A[C][C];
        for (int32 K = 0; K < 8; ++K)
        {
            A[C][K] *= Inv;
        }
        // Clearing the column above the pivot as well as below it spares a back substitution
        // afterwards.
        for (int32 R = 0; R < 4; ++R)
        {
            if (R != C)
            {
                // Kept aside because the loop zeroes A[R][C] on the way while later columns still
                // need the factor.
                const double F = A[R][C];
                for (int32 K = 0; K < 8; ++K)
                {
                    A[R][K] -= F * A[C][K];
                }
            }
        }
    }
    FRenderMatrix Out;
    for (int32 R = 0; R < 4; ++R)
    {
        for (int32 C = 0; C < 4; ++C)
        {
            Out.At(R, C) = float(A[R][C + 4]);
        }
    }
    return Out;
}
