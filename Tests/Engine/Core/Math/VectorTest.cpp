/*
 * Checks the vector, rotator, quaternion, transform, box and colour types against values small
 * enough to work out by hand. The types are also checked against each other: a rotator goes to a
 * quaternion and back, and a composed transform must match applying its two parts in turn.
 * Together the cases fix the conventions: X forward, Y right, Z up, rotator angles in degrees as
 * pitch, yaw, roll, and the left factor of a transform product applied first.
 */
#include "Engine/Core/Math/MathTypes.h"

#include <gtest/gtest.h>

TEST(VectorTest, DotCrossAndSize)
{
    const FVector A(1.0, 2.0, 3.0);
    const FVector B(4.0, -5.0, 6.0);
    EXPECT_DOUBLE_EQ(A | B, 12.0);
    // The X term is 2*6 - 3*(-5) = 27. Swapping the operands would flip every sign, so this also
    // fixes the order.
    EXPECT_EQ(A ^ B, FVector(27.0, 6.0, -13.0));
    EXPECT_EQ(FVector::CrossProduct(FVector::ForwardVector, FVector::RightVector), FVector::UpVector);
    EXPECT_DOUBLE_EQ(FVector(3.0, 4.0, 12.0).Size(), 13.0);
    EXPECT_DOUBLE_EQ(FVector(3.0, 4.0, 12.0).Size2D(), 5.0);
    // The differences are -3, 7 and -3, hence 9 + 49 + 9 under the root.
    EXPECT_DOUBLE_EQ(FVector::Dist(A, B), std::sqrt(9.0 + 49.0 + 9.0));
    EXPECT_EQ(2.0 * A, A * 2.0);
}

TEST(VectorTest, SafeNormalOfTinyVectorIsZero)
{
    // A length of 1e-9 counts as zero, because dividing by it would blow rounding noise up into a
    // direction.
    EXPECT_EQ(FVector(1e-9, 0.0, 0.0).GetSafeNormal(), FVector::ZeroVector);
    EXPECT_TRUE(FVector(0.0, 3.0, 4.0).GetSafeNormal().Equals(FVector(0.0, 0.6, 0.8)));
    EXPECT_TRUE(FVector(3.0, 4.0, 99.0).GetSafeNormal2D().Equals(FVector(0.6, 0.8, 0.0)));
    FVector Tiny(1e-9, 0.0, 0.0);
    // Normalize reports failure through its result and leaves the vector as it was, whereas
    // GetSafeNormal hands back zero.
    EXPECT_FALSE(Tiny.Normalize());
    EXPECT_EQ(Tiny, FVector(1e-9, 0.0, 0.0));
    // The length is 50, so the vector is scaled by 5/50 and keeps its direction.
    EXPECT_TRUE(FVector(0.0, 30.0, 40.0).GetClampedToMaxSize(5.0).Equals(FVector(0.0, 3.0, 4.0)));
}

TEST(VectorTest, RotationPointsForwardAlongVector)
{
    // The horizontal length is sqrt(1 + 1), equal to Z, so the pitch is 45 degrees just like the
    // yaw.
    const FRotator R = FVector(1.0, 1.0, std::sqrt(2.0)).Rotation();
    EXPECT_NEAR(R.Yaw, 45.0, 1e-9);
    EXPECT_NEAR(R.Pitch, 45.0, 1e-9);
    EXPECT_TRUE(R.Vector().Equals(FVector(0.5, 0.5, std::sqrt(0.5)), 1e-9));
}

TEST(VectorTest, IntVectorHashAndFloorDiv)
{
    // Division rounds down, not towards zero: -1 lands in cell -1, where plain integer division
    // would put it in cell 0 together with 31.
    EXPECT_EQ(FIntVector(-1, 31, 32).FloorDiv(32), FIntVector(-1, 0, 1));
    TSet<FIntVector> Cells{{1, 2, 3}, {3, 2, 1}, {1, 2, 3}};
    EXPECT_EQ(Cells.size(), 2u);
    // X ties, so Y decides (2 < 3) and the larger Z on the left no longer matters.
    EXPECT_TRUE(FIntVector(1, 2, 3) < FIntVector(1, 3, 0));
    EXPECT_EQ(FVector(FIntVector(1, -2, 3)), FVector(1.0, -2.0, 3.0));
    EXPECT_EQ(FVector3f(FVector(1.5, 2.5, 3.5)), FVector3f(1.5f, 2.5f, 3.5f));
}

TEST(RotatorTest, NormalizeAndEquals)
{
    // Angles wrap into the range above -180 up to and including 180: 370 becomes 10, -190 becomes
    // 170, and 180 stays.
    EXPECT_EQ(FRotator(370.0, -190.0, 180.0).GetNormalized(), FRotator(10.0, 170.0, 180.0));
    // Adding 360 to -1e-20 rounds to exactly 360 in a double, which must still come out as 0.
    EXPECT_DOUBLE_EQ(FRotator::ClampAxis(-1e-20), 0.0);
    // The yaws differ by a full turn, so Equals has to compare the wrapped difference and not the
    // raw numbers.
    EXPECT_TRUE(FRotator(0.0, 359.99999, 0.0).Equals(FRotator(0.0, -0.00001, 0.0)));
    EXPECT_FALSE(FRotator(0.0, 10.0, 0.0).Equals(FRotator(0.0, 11.0, 0.0)));
}

TEST(RotatorTest, QuaternionRoundTrip)
{
    // At pitch 90 yaw and roll turn about the same axis, so a quaternion holds only their
    // combination. That case therefore has roll 0, the form in which the conversion back must
    // report it.
    const FRotator Cases[] = {{0, 0, 0},        {10, 20, 30},  {-45, 170, -60}, {89, -90, 5},
                              {-30, -179, 179}, {60, 0, -120}, {90, 45, 0},     {-90, -30, 0}};
    for (const FRotator& R : Cases)
    {
        const FQuat Q = R.Quaternion();
        EXPECT_NEAR(Q.Size(), 1.0, 1e-12);
        const FRotator Back = Q.Rotator();
        EXPECT_TRUE(Back.Equals(R, 1e-6)) << R.ToString() << " -> " << Back.ToString();
        // Both forms rotate vectors alike and agree with the forward vector.
        EXPECT_TRUE(Q.RotateVector(FVector::ForwardVector).Equals(R.Vector(), 1e-9)) << R.ToString();
        const FVector V(3.0, -4.0, 5.0);
        EXPECT_TRUE(Q.UnrotateVector(Q.RotateVector(V)).Equals(V, 1e-9));
    }
}

TEST(RotatorTest, AxesFollowYawPitchRoll)
{
    // Yaw 90 turns forward onto +Y; pitch 90 lifts it onto +Z; roll 90 dips right down.
    EXPECT_TRUE(FRotator(0, 90, 0).RotateVector(FVector::ForwardVector).Equals(FVector::RightVector, 1e-9));
    EXPECT_TRUE(FRotator(90, 0, 0).RotateVector(FVector::ForwardVector).Equals(FVector::UpVector, 1e-9));
    EXPECT_TRUE(FRotator(0, 0, 90).GetRightVector().Equals(FVector::DownVector, 1e-9));
    const FRotator R(20, 30, 40);
    // Three combined turns are undone in reverse order, so negating each angle would not give the
    // inverse.
    EXPECT_TRUE((R.GetInverse().Quaternion() * R.Quaternion()).IsIdentity(1e-9));
}

TEST(QuatTest, AxisAngleComposeSlerp)
{
    const FQuat Yaw90(FVector::UpVector, UE_DOUBLE_PI / 2.0);
    EXPECT_TRUE(Yaw90.RotateVector(FVector::ForwardVector).Equals(FVector::RightVector, 1e-12));
    EXPECT_TRUE(Yaw90.Equals(FRotator(0, 90, 0).Quaternion(), 1e-12));
    EXPECT_TRUE((Yaw90 * Yaw90).RotateVector(FVector::ForwardVector).Equals(FVector::BackwardVector, 1e-12));
    // Half of a 90 degree turn is 45 degrees about the same axis.
    const FQuat Half = FQuat::Slerp(FQuat::Identity, Yaw90, 0.5);
    EXPECT_TRUE(Half.Rotator().Equals(FRotator(0, 45, 0), 1e-9));
    const FQuat Between = FQuat::FindBetweenNormals(FVector::ForwardVector, FVector::UpVector);
    EXPECT_TRUE(Between.RotateVector(FVector::ForwardVector).Equals(FVector::UpVector, 1e-12));
    // Opposite directions have a zero cross product and so give no axis; any perpendicular one
    // will do, which is why only the turned vector is checked. The lengths 2 and 5 must not affect
    // the result.
    const FQuat Opposite = FQuat::FindBetweenVectors(FVector(2, 0, 0), FVector(-5, 0, 0));
    EXPECT_TRUE(Opposite.RotateVector(FVector::ForwardVector).Equals(FVector::BackwardVector, 1e-12));
}

TEST(TransformTest, PositionRoundTripAndComposition)
{
    // Both scales are uniform on purpose. An uneven scale combined with a rotation cannot in
    // general be inverted or composed into another scale, rotation and translation.
    const FTransform Child(FRotator(10, 20, 30), FVector(100, -50, 25), FVector(2.0));
    const FTransform Parent(FRotator(-5, 90, 0), FVector(-1000, 0, 300), FVector(0.5));
    const FVector P(12.0, -7.0, 3.0);
    EXPECT_TRUE(Child.InverseTransformPosition(Child.TransformPosition(P)).Equals(P, 1e-9));
    EXPECT_TRUE(Child.Inverse().TransformPosition(Child.TransformPosition(P)).Equals(P, 1e-9));
    const FTransform World = Child * Parent;
    EXPECT_TRUE(World.TransformPosition(P).Equals(Parent.TransformPosition(Child.TransformPosition(P)), 1e-9));
    EXPECT_TRUE(World.GetRelativeTransform(Parent).Equals(Child, 1e-9));
    // A direction is scaled and rotated but not moved, so the translation of (100, -50, 25) must
    // not show up.
    EXPECT_TRUE(Child.TransformVector(FVector::ForwardVector).Equals(Child.GetRotation().GetAxisX() * 2.0, 1e-12));
}

TEST(TransformTest, ZeroScaleAxisDoesNotBlowUp)
{
    const FTransform Flat(FQuat::Identity, FVector(1, 2, 3), FVector(1, 1, 0));
    // The offset from the translation is (4, 3, 2). The zero scale on Z has no reciprocal, so that
    // axis yields 0 instead of infinity.
    const FVector Local = Flat.InverseTransformPosition(FVector(5, 5, 5));
    EXPECT_EQ(Local, FVector(4, 3, 0));
}

TEST(BoxTest, GrowIntersectInside)
{
    FBox Box;
    EXPECT_FALSE(Box.IsValid);
    // The first point must replace the empty box's bounds. If zeros were merged in, the minimum Y
    // would end up 0 and not 2.
    Box += FVector(1, 2, 3);
    Box += FVector(-1, 5, 0);
    EXPECT_EQ(Box, FBox(FVector(-1, 2, 0), FVector(1, 5, 3)));
    EXPECT_TRUE(Box.IsInside(FVector(0, 3, 1)));
    EXPECT_FALSE(Box.IsInside(FVector(1, 3, 1)));
    EXPECT_TRUE(Box.IsInsideOrOn(FVector(1, 3, 1)));
    // Shares only the face X = 1 with the box. That counts as intersecting, and the overlap is a
    // box with no thickness in X.
    const FBox Touching(FVector(1, 2, 0), FVector(4, 4, 4));
    EXPECT_TRUE(Box.Intersect(Touching));
    EXPECT_FALSE(Box.Intersect(FBox(FVector(1.1, 2, 0), FVector(4, 4, 4))));
    // An invalid box meets nothing, and growing one further down does not make it valid.
    EXPECT_FALSE(Box.Intersect(FBox()));
    EXPECT_EQ(Box.Overlap(Touching), FBox(FVector(1, 2, 0), FVector(1, 4, 3)));
    EXPECT_EQ(Box.ExpandBy(1.0), FBox(FVector(-2, 1, -1), FVector(2, 6, 4)));
    EXPECT_FALSE(FBox().ExpandBy(1.0).IsValid);
    // Only X lies outside, by 3 - 1 = 2, so the squared distance is 4.
    EXPECT_DOUBLE_EQ(Box.ComputeSquaredDistanceToPoint(FVector(3, 3, 1)), 4.0);
    const FBox Moved = Box.TransformBy(FTransform(FVector(10, 0, 0)));
    EXPECT_EQ(Moved, FBox(FVector(9, 2, 0), FVector(11, 5, 3)));
}

TEST(BoxTest, Box2DOverlap)
{
    const FBox2D A(FVector2D(0, 0), FVector2D(10, 10));
    const FBox2D B(FVector2D(5, -5), FVector2D(15, 5));
    // The overlap takes the larger minimum and the smaller maximum per axis: X from 5 to 10, Y
    // from 0 to 5.
    EXPECT_EQ(A.Overlap(B), FBox2D(FVector2D(5, 0), FVector2D(10, 5)));
    EXPECT_FALSE(A.Intersect(FBox2D(FVector2D(11, 0), FVector2D(12, 1))));
    EXPECT_TRUE(A.IsInside(FVector2D(5, 5)));
}

TEST(ColorTest, LayoutAndHex)
{
    const FColor C(0x12, 0x34, 0x56, 0x78);
    const uint8* Bytes = reinterpret_cast<const uint8*>(&C);
    EXPECT_EQ(Bytes[0], 0x56); // B first in memory
    EXPECT_EQ(Bytes[2], 0x12);
    // Read as a little-endian integer, the bytes B, G, R, A become 0xAARRGGBB, while the hex text
    // puts alpha last.
    EXPECT_EQ(C.ToPackedARGB(), 0x78123456u);
    EXPECT_EQ(C.ToHex(), "12345678");
    EXPECT_EQ(FColor::FromHex("#123456"), FColor(0x12, 0x34, 0x56, 255));
    // Three digits are doubled one by one, so A becomes AA, and a missing alpha means 255.
    EXPECT_EQ(FColor::FromHex("fA0"), FColor(0xFF, 0xAA, 0x00, 255));
    EXPECT_EQ(FColor::FromHex("12345678"), C);
    for (const char* Bad : {"", "#", "12345", "12G456", "123456789"})
    {
        EXPECT_FALSE(FColor::FromHex(Bad).has_value()) << Bad;
    }
}

TEST(ColorTest, SRGBRoundTripAndKnownValues)
{
    for (int32 V = 0; V < 256; ++V)
    {
        // The channels run through different values at once, so a mix-up between them would show
        // as well as a rounding loss.
        const FColor C(uint8(V), uint8(255 - V), uint8(V / 2), uint8(V));
        EXPECT_EQ(FLinearColor(C).ToFColor(true), C) << V;
    }
    EXPECT_NEAR(FLinearColor(FColor(128, 128, 128)).R, 0.2158605f, 1e-6f);
    EXPECT_EQ(FLinearColor(0.5f, 0.5f, 0.5f).ToFColor(true), FColor(188, 188, 188, 255));
    // Without the sRGB curve 0.5 * 255 = 127.5 rounds up to 128, and values outside 0 to 1 are
    // clamped.
    EXPECT_EQ(FLinearColor(0.5f, 2.0f, -1.0f).ToFColor(false), FColor(128, 255, 0, 255));
}

TEST(ColorTest, HSVRoundTripAndLerp)
{
    const FLinearColor C(0.2f, 0.6f, 0.4f, 0.5f);
    EXPECT_TRUE(C.LinearRGBToHSV().HSVToLinearRGB().Equals(C, 1e-6f));
    const FLinearColor Red = FLinearColor::Red;
    const FLinearColor Blue = FLinearColor::Blue;
    // Red (0) to blue (240) goes the short way through magenta (300).
    const FLinearColor Mid = FLinearColor::LerpUsingHSV(Red, Blue, 0.5f);
    EXPECT_TRUE(Mid.Equals(FLinearColor(1.0f, 0.0f, 1.0f, 1.0f), 1e-5f)) << Mid.ToString();
}

TEST(VectorTest, SegmentAndPlaneHelpers)
{
    const FVector A(0, 0, 0);
    const FVector B(10, 0, 0);
    EXPECT_EQ(FMath::ClosestPointOnSegment(FVector(4, 3, 0), A, B), FVector(4, 0, 0));
    EXPECT_EQ(FMath::ClosestPointOnSegment(FVector(-4, 3, 0), A, B), A);
    EXPECT_EQ(FMath::ClosestPointOnSegment(FVector(14, 3, 0), A, B), B);
    // With both ends equal the segment's squared length is zero, so the projection must not divide
    // by it.
    EXPECT_EQ(FMath::ClosestPointOnSegment(FVector(1, 1, 1), A, A), A);
    // The nearest point is the end at X = 10, leaving offsets of 3 and 4.
    EXPECT_DOUBLE_EQ(FMath::PointDistToSegment(FVector(13, 4, 0), A, B), 5.0);
    EXPECT_DOUBLE_EQ(FMath::PointPlaneDist(FVector(1, 2, 7), FVector(0, 0, 2), FVector::UpVector), 5.0);
    FVector Hit;
    // The second argument is another point on the line, not a direction. Stop on failure, since
    // the check below reads Hit.
    ASSERT_TRUE(FMath::LinePlaneIntersection(FVector(0, 0, 10), FVector(0, 10, 0), FVector::ZeroVector,
                                             FVector::UpVector, Hit));
    EXPECT_TRUE(Hit.Equals(FVector(0, 10, 0)));
    // The line runs parallel to the plane at height 1 and never meets it.
    EXPECT_FALSE(FMath::LinePlaneIntersection(FVector(0, 0, 1), FVector(5, 0, 1), FVector::ZeroVector,
                                              FVector::UpVector, Hit));
}
