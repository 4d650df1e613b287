#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Core/RandomStream.h"
#include "PhysicsTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
FBodyCollisionSettings Profile(const char* Name)
{
    FBodyCollisionSettings S;
    EXPECT_TRUE(FCollisionProfile::Get().GetProfileSettings(FName(Name), S)) << Name;
    return S;
}

FPhysicsBodyHandle AddGround(FPhysicsScene& Scene, TSharedPtr<FPhysicsTriangleMesh> Mesh, uint64 ActorId = 1)
{
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(std::move(Mesh));
    D.Collision = Profile("BlockAll");
    D.bStatic = true;
    D.Owner.ActorId = ActorId;
    return Scene.CreateBody(D);
}

/// The loose item of the game: a 30 cm box, "PhysicsActor", damped, continuous, ignoring pawns.
FPhysicsBodyDesc ItemDesc(const FVector& Location)
{
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeBox(FVector(15, 15, 15));
    D.Transform = FTransform(Location);
    D.Collision = Profile("PhysicsActor");
    D.Collision.Responses.SetResponse(ECC_Pawn, ECR_Ignore);
    D.bSimulatePhysics = true;
    D.MassKg = 5.0;
    D.LinearDamping = 0.4;
    D.AngularDamping = 0.6;
    D.bUseCCD = true;
    return D;
}

/// Whether two runs' transforms, recorded a step at a time for the same bodies, are the same
/// bit for bit; the first difference is named.
::testing::AssertionResult SamePaths(const TArray<FTransform>& A, const TArray<FTransform>& B, size_t BodiesPerStep)
{
    if (A.size() != B.size())
    {
        return ::testing::AssertionFailure() << A.size() << " transforms against " << B.size();
    }
    for (size_t I = 0; I < A.size(); ++I)
    {
        const FQuat& QA = A[I].Rotation;
        const FQuat& QB = B[I].Rotation;
        if (!(A[I].Translation == B[I].Translation && QA.X == QB.X && QA.Y == QB.Y && QA.Z == QB.Z && QA.W == QB.W))
        {
            return ::testing::AssertionFailure() << "step " << I / BodiesPerStep << ", body " << I % BodiesPerStep << ": "
                                                 << A[I].Translation.ToString() << " against " << B[I].Translation.ToString();
        }
    }
    return ::testing::AssertionSuccess();
}

void StepSeconds(FPhysicsScene& Scene, double Seconds, double Dt = 1.0 / 60.0)
{
    for (double T = 0; T < Seconds; T += Dt)
    {
        Scene.Step(Dt);
    }
}
} // namespace

TEST(PhysicsScene, BoxDroppedOnTriangleMeshGroundComesToRest)
{
    FPhysicsScene Scene;
    AddGround(Scene, BuildFlatGround(16, 50.0, FVector(-400, -400, 0)));
    FPhysicsBodyDesc D = ItemDesc(FVector(10, 20, 300));
    D.Transform.Rotation = FQuat(FVector(1, 1, 0).GetSafeNormal(), 0.4);
    const FPhysicsBodyHandle Box = Scene.CreateBody(D);
    EXPECT_NEAR(Scene.GetMassKg(Box), 5.0, 1e-4);
    StepSeconds(Scene, 6.0);
    const FTransform T = Scene.GetBodyTransform(Box);
    EXPECT_NEAR(T.Translation.Z, 15.0, 1.5);
    EXPECT_LT(Scene.GetLinearVelocity(Box).Size(), 1.0);
    EXPECT_FALSE(Scene.IsBodyAwake(Box));
    // Resting flat: the box's up axis is one of its faces' normals, pointing up.
    const FVector Up = T.Rotation.GetUpVector(), Fwd = T.Rotation.GetForwardVector(), Right = T.Rotation.GetRightVector();
    EXPECT_NEAR(FMath::Max3(std::fabs(Up.Z), std::fabs(Fwd.Z), std::fabs(Right.Z)), 1.0, 0.01);
}

TEST(PhysicsScene, FastSmallBodyWithContinuousCollisionDoesNotTunnel)
{
    FPhysicsScene Scene;
    AddGround(Scene, BuildFlatGround(8, 100.0, FVector(-400, -400, 0)));
    FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 200));
    D.Shape = FPhysicsShapeDesc::MakeSphere(3.0);
    const FPhysicsBodyHandle Ball = Scene.CreateBody(D);
    Scene.AddImpulse(Ball, FVector(0, 0, -8000), true);
    StepSeconds(Scene, 1.0);
    EXPECT_GT(Scene.GetBodyTransform(Ball).Translation.Z, 0.0);
}

TEST(PhysicsScene, TracesAndSweepsAgainstTerrainMeshGiveHitPointAndNormal)
{
    FPhysicsScene Scene;
    // A ramp rising 1 cm per 2 cm along X: normal (-1, 0, 2) / sqrt(5).
    FTestGridMesh M = MakeGridMesh(20, 40.0, FVector(-400, -400, 0), [](double X, double) { return 0.5 * X; });
    const FPhysicsBodyHandle Ground = AddGround(Scene, FPhysicsTriangleMesh::Build(M.Positions, M.Indices), 7);
    const FVector ExpectedNormal = FVector(-1, 0, 2).GetSafeNormal();

    struct FCase
    {
        const char* Name;
        FCollisionShape Shape;
        FQuat Rotation;
        /// Distance from the shape's centre to the plane along its normal at the hit.
        double Offset;
    };
    const FCase Cases[] = {
        {"line", FCollisionShape(), FQuat::Identity, 0.0},
        {"sphere", FCollisionShape::MakeSphere(20.0), FQuat::Identity, 20.0},
        // The lower sphere of the capsule touches: its centre is 40 cm below the capsule's.
        {"capsule", FCollisionShape::MakeCapsule(20.0, 60.0), FQuat::Identity, 20.0 + 40.0 * FVector(-1, 0, 2).GetSafeNormal().Z},
        // A cube turned 45 degrees about Z still meets the X ramp with an edge at 10 * sqrt(2) ... its lowest corner.
        {"box", FCollisionShape::MakeBox(FVector(10, 10, 10)), FQuat(FVector(0, 0, 1), UE_PI / 4), -1.0},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FPhysicsHit Hit;
        const FVector Start(100, 30, 500), End(100, 30, -200);
        ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, Start, End, C.Rotation, ECC_Visibility, C.Shape, FCollisionQueryParams(FName("Test"))));
        EXPECT_TRUE(Hit.bBlockingHit);
        EXPECT_FALSE(Hit.bStartPenetrating);
        EXPECT_TRUE(Hit.Body == Ground);
        EXPECT_EQ(Hit.Owner.ActorId, 7u);
        EXPECT_NEAR(Hit.Time, Hit.Distance / 700.0, 1e-6);
        // The contact lies on the ramp.
        EXPECT_NEAR(Hit.ImpactPoint.Z, 0.5 * Hit.ImpactPoint.X, 0.6);
        if (C.Offset >= 0.0)
        {
            EXPECT_NEAR((Hit.ImpactNormal | ExpectedNormal), 1.0, 1e-3);
            const double PlaneDist = ((Hit.Location - FVector(0, 0, 0)) | ExpectedNormal);
            EXPECT_NEAR(PlaneDist, C.Offset, 0.6);
        }
        else
        {
            EXPECT_GT(Hit.Location.Z, 0.5 * Hit.Location.X);
        }
    }
    // A line along the ground misses; one from below meets the back face pointing down.
    FPhysicsHit Miss;
    EXPECT_FALSE(Scene.LineTraceSingleByChannel(Miss, FVector(0, 0, 100), FVector(300, 0, 250), ECC_Visibility));
    FPhysicsHit Below;
    ASSERT_TRUE(Scene.LineTraceSingleByChannel(Below, FVector(0, 0, -300), FVector(0, 0, 300), ECC_Visibility));
    EXPECT_LT(Below.Normal.Z, 0.0);
    EXPECT_NEAR(Below.ImpactPoint.Z, 0.0, 0.1);
}

TEST(PhysicsScene, ChannelResponsesDecideTracesAndMultiHits)
{
    FPhysicsScene Scene;
    // Three walls across X at 100, 200, 300: overlap-all, visibility-ignoring wall, block-all.
    const char* Profiles[] = {"OverlapAllDynamic", "InvisibleWall", "BlockAllDynamic"};
    FPhysicsBodyHandle Walls[3];
    for (int32 i = 0; i < 3; ++i)
    {
        FPhysicsBodyDesc D;
        D.Shape = FPhysicsShapeDesc::MakeBox(FVector(5, 100, 100));
        D.Transform = FTransform(FVector(100.0 * (i + 1), 0, 0));
        D.Collision = Profile(Profiles[i]);
        D.Owner.ActorId = 10 + i;
        Walls[i] = Scene.CreateBody(D);
    }
    const FVector Start(0, 0, 0), End(500, 0, 0);
    struct FCase
    {
        const char* Name;
        ECollisionChannel Channel;
        TArray<uint64> Ignored;
        /// Expected walls in order; the last is the block when bBlocked.
        TArray<int32> Expected;
        bool bBlocked;
    };
    const FCase Cases[] = {
        {"visibility", ECC_Visibility, {}, {0, 2}, true},
        {"camera", ECC_Camera, {}, {0, 1}, true},
        {"camera ignoring the invisible wall", ECC_Camera, {11}, {0, 2}, true},
        {"ignoring everything", ECC_Camera, {10, 11, 12}, {}, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FCollisionQueryParams Params(FName("Multi"));
        Params.IgnoredActors = C.Ignored;
        TArray<FPhysicsHit> Hits;
        EXPECT_EQ(Scene.LineTraceMultiByChannel(Hits, Start, End, C.Channel, Params), C.bBlocked);
        ASSERT_EQ(Hits.size(), C.Expected.size());
        for (size_t i = 0; i < Hits.size(); ++i)
        {
            EXPECT_TRUE(Hits[i].Body == Walls[C.Expected[i]]);
            EXPECT_EQ(Hits[i].bBlockingHit, C.bBlocked && i + 1 == Hits.size());
            EXPECT_NEAR(Hits[i].ImpactPoint.X, 100.0 * (C.Expected[i] + 1) - 5.0, 0.1);
            EXPECT_NEAR(Hits[i].Normal.X, -1.0, 1e-4);
        }
        FPhysicsHit Single;
        EXPECT_EQ(Scene.LineTraceSingleByChannel(Single, Start, End, C.Channel, Params), C.bBlocked);
        if (C.bBlocked)
        {
            EXPECT_TRUE(Single.Body == Walls[C.Expected.back()]);
        }
    }
    // By object type every listed body is reported, blocks included.
    TArray<FPhysicsHit> ByType;
    EXPECT_TRUE(Scene.LineTraceMultiByObjectType(ByType, Start, End, FCollisionObjectQueryParams(ECC_WorldDynamic)));
    EXPECT_EQ(ByType.size(), 2u);
    FPhysicsHit StaticHit;
    EXPECT_TRUE(Scene.LineTraceSingleByObjectType(StaticHit, Start, End, FCollisionObjectQueryParams(ECC_WorldStatic)));
    EXPECT_TRUE(StaticHit.Body == Walls[1]);

    // A stale handle never reaches a body made in its slot.
    Scene.DestroyBody(Walls[2]);
    EXPECT_FALSE(Scene.IsValid(Walls[2]));
    FPhysicsBodyDesc D;
    const FPhysicsBodyHandle Reused = Scene.CreateBody(D);
    EXPECT_EQ(Reused.Index, Walls[2].Index);
    EXPECT_FALSE(Scene.IsValid(Walls[2]));
    Scene.SetBodyTransform(Walls[2], FTransform(FVector(0, 0, 999)));
    EXPECT_NEAR(Scene.GetBodyTransform(Reused).Translation.Z, 0.0, 1e-6);
}

TEST(PhysicsScene, PawnIgnoringItemFallsThroughCharacterButNotGround)
{
    FPhysicsScene Scene;
    AddGround(Scene, BuildFlatGround(8, 50.0, FVector(-200, -200, 0)));
    FPhysicsBodyDesc Pawn;
    Pawn.Shape = FPhysicsShapeDesc::MakeCapsule(34, 92);
    Pawn.Transform = FTransform(FVector(0, 0, 93));
    Pawn.Collision = Profile("Pawn");
    const FPhysicsBodyHandle Character = Scene.CreateBody(Pawn);
    const FPhysicsBodyHandle Item = Scene.CreateBody(ItemDesc(FVector(0, 0, 260)));
    FPhysicsBodyDesc Blocking = ItemDesc(FVector(3, 0, 400));
    Blocking.Collision = Profile("PhysicsActor");
    const FPhysicsBodyHandle Crate = Scene.CreateBody(Blocking);
    StepSeconds(Scene, 4.0);
    EXPECT_NEAR(Scene.GetBodyTransform(Item).Translation.Z, 15.0, 1.5);
    // The crate that blocks pawns lands on the character's head (or rolls off it), never inside.
    const FVector CratePos = Scene.GetBodyTransform(Crate).Translation;
    const bool bOnHead = CratePos.Z > 180.0;
    const bool bBeside = FVector(CratePos.X, CratePos.Y, 0).Size() > 34.0 + 14.0;
    EXPECT_TRUE(bOnHead || bBeside) << CratePos.ToString();
    // Traces on the pawn channel pass the item too.
    FPhysicsHit Hit;
    ASSERT_TRUE(Scene.LineTraceSingleByChannel(Hit, FVector(-100, 0, 10), FVector(100, 0, 10), ECC_Pawn));
    EXPECT_TRUE(Hit.Body == Character);
}

TEST(PhysicsScene, OverlapsAndInitialPenetration)
{
    FPhysicsScene Scene;
    FPhysicsBodyDesc Floor;
    Floor.Shape = FPhysicsShapeDesc::MakeBox(FVector(200, 200, 10));
    Floor.Transform = FTransform(FVector(0, 0, -10));
    Floor.Collision = Profile("BlockAll");
    Floor.bStatic = true;
    const FPhysicsBodyHandle Ground = Scene.CreateBody(Floor);
    FPhysicsBodyDesc Trigger = Floor;
    Trigger.Transform = FTransform(FVector(0, 0, 100));
    Trigger.Collision = Profile("Trigger");
    const FPhysicsBodyHandle Zone = Scene.CreateBody(Trigger);

    TArray<FPhysicsOverlap> Overlaps;
    // A sphere resting on the floor touches it but does not overlap.
    EXPECT_FALSE(Scene.OverlapAnyTestByChannel(FVector(0, 0, 20), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(20)));
    EXPECT_TRUE(Scene.OverlapMultiByChannel(Overlaps, FVector(0, 0, 15), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(20)));
    ASSERT_EQ(Overlaps.size(), 1u);
    EXPECT_TRUE(Overlaps[0].Body == Ground);
    EXPECT_FALSE(Scene.OverlapMultiByChannel(Overlaps, FVector(0, 0, 100), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(5)));
    ASSERT_EQ(Overlaps.size(), 1u);
    EXPECT_TRUE(Overlaps[0].Body == Zone);
    EXPECT_FALSE(Overlaps[0].bBlockingHit);

    // A sweep that starts 5 cm inside the floor reports it at time 0 with the way out.
    FPhysicsHit Hit;
    ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, FVector(0, 0, 15), FVector(100, 0, 15), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(20)));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_EQ(Hit.Time, 0.0);
    EXPECT_NEAR(Hit.Normal.Z, 1.0, 1e-3);
    EXPECT_NEAR(Hit.PenetrationDepth, 5.0, 0.2);
    // Told to skip bodies it starts in, the same sweep is free.
    FCollisionQueryParams Skip;
    Skip.bFindInitialOverlaps = false;
    FPhysicsHit Free;
    EXPECT_FALSE(Scene.SweepSingleByChannel(Free, FVector(0, 0, 15), FVector(100, 0, 15), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(20), Skip));
    // Non-finite input is refused, not simulated.
    FPhysicsHit Bad;
    EXPECT_FALSE(Scene.LineTraceSingleByChannel(Bad, FVector(NAN, 0, 0), FVector(0, 0, 0), ECC_Visibility));
    FPhysicsBodyDesc Lost;
    Lost.Transform = FTransform(FVector(0, NAN, 0));
    const FPhysicsBodyHandle Placed = Scene.CreateBody(Lost);
    EXPECT_TRUE(Scene.GetBodyTransform(Placed).Translation.Equals(FVector::ZeroVector, 1e-9));
    Scene.SetBodyTransform(Placed, FTransform(FVector(INFINITY, 0, 0)));
    EXPECT_TRUE(Scene.GetBodyTransform(Placed).Translation.Equals(FVector::ZeroVector, 1e-9));
}

// A damping of c keeps 1 / (1 + c dt) of a body's speed each step: after a second of 60 steps,
// (1 + c / 60)^-60 of it, whether the damping came with the body or was set later.
TEST(PhysicsScene, DampingKeepsItsShareOfTheSpeedEachStep)
{
    const struct
    {
        double Damping, KeptPercent;
    } Cases[] = {{0.0, 100.0}, {0.4, 67.121}, {1.5, 22.728}, {4.0, 2.081}};
    for (const auto& C : Cases)
    {
        for (const bool bSetLater : {false, true})
        {
            FPhysicsScene Scene;
            FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 0));
            D.bEnableGravity = false;
            D.bUseCCD = false;
            D.LinearDamping = bSetLater ? 0.0 : C.Damping;
            D.AngularDamping = bSetLater ? 0.0 : C.Damping;
            const FPhysicsBodyHandle Body = Scene.CreateBody(D);
            if (bSetLater)
            {
                Scene.SetDamping(Body, C.Damping, C.Damping);
            }
            Scene.SetLinearVelocity(Body, FVector(100, 0, 0));
            Scene.SetAngularVelocityInDegrees(Body, FVector(0, 0, 100));
            for (int32 Step = 0; Step < 60; ++Step)
            {
                Scene.Step(1.0 / 60.0);
            }
            EXPECT_NEAR(Scene.GetLinearVelocity(Body).X, C.KeptPercent, 0.01) << C.Damping << (bSetLater ? ", set later" : "");
            EXPECT_NEAR(Scene.GetAngularVelocityInDegrees(Body).Z, C.KeptPercent, 0.01) << C.Damping << (bSetLater ? ", set later" : "");
        }
    }
}

// A ball pressed against another and spinning about the line between them is stopped by the
// spinning resistance when the other lies still (the ground, a resting heap), and not at all when
// the other is a moving ball: between two tumbling balls the resistances are left out.
TEST(PhysicsScene, SpinningResistanceActsAgainstStillBodiesNotBetweenMovingBalls)
{
    for (const bool bOtherMoves : {false, true})
    {
        FPhysicsScene Scene;
        FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 0));
        D.Shape = FPhysicsShapeDesc::MakeSphere(10.0);
        D.bEnableGravity = false;
        D.bUseCCD = false;
        D.LinearDamping = 0.0;
        D.AngularDamping = 0.0;
        D.MassKg = 1.0;
        const FPhysicsBodyHandle Ball = Scene.CreateBody(D);
        FPhysicsBodyDesc Other = D;
        Other.Transform = FTransform(FVector(20, 0, 0));
        Other.MassKg = 1000.0;
        Other.bStatic = !bOtherMoves;
        Other.bSimulatePhysics = bOtherMoves;
        const FPhysicsBodyHandle OtherBall = Scene.CreateBody(Other);
        Scene.SetAngularVelocityInDegrees(Ball, FVector(720, 0, 0));
        for (int32 Step = 0; Step < 60; ++Step)
        {
            // 50 N presses the two together; the moving one is held where it is by as much.
            Scene.AddForce(Ball, FVector(5000, 0, 0), false);
            if (bOtherMoves)
            {
                Scene.AddForce(OtherBall, FVector(-5000, 0, 0), false);
            }
            Scene.Step(1.0 / 60.0);
        }
        const double Spin = Scene.GetAngularVelocityInDegrees(Ball).X;
        if (bOtherMoves)
        {
            EXPECT_NEAR(Spin, 720.0, 0.5);
        }
        else
        {
            EXPECT_NEAR(Spin, 0.0, 1.0);
        }
        EXPECT_NEAR(Scene.GetBodyTransform(Ball).Translation.X, 0.0, 1.0) << "it stayed against the other";
    }
}

// A ball lying where several of a mesh's triangles meet touches it at several points, but the
// two bodies meet one rolling and spinning resistance (three solver rows a step), as a ball on a
// single face does, and a ball rolled across the fine mesh still comes to rest on it.
TEST(PhysicsScene, ABallTouchingAMeshAtSeveralPointsMeetsOneResistance)
{
    struct FCase
    {
        const char* Name;
        int32 Cells;
        double CellCm;
    };
    const FCase Cases[] = {{"two big faces", 1, 800.0}, {"faces a hand across", 64, 12.5}};
    for (const FCase& Case : Cases)
    {
        FPhysicsScene Scene;
        AddGround(Scene, BuildFlatGround(Case.Cells, Case.CellCm, FVector(-400, -400, 0)));
        // A little off one of the fine mesh's corners, where six triangles meet.
        FPhysicsBodyDesc D = ItemDesc(FVector(2, 1, 15));
        D.Shape = FPhysicsShapeDesc::MakeSphere(15.0);
        D.MassKg = 60.0;
        D.bUseCCD = false;
        const FPhysicsBodyHandle Ball = Scene.CreateBody(D);
        StepSeconds(Scene, 0.5);
        const int64 Before = Scene.GetNumResistanceRows();
        for (int32 Step = 0; Step < 30; ++Step)
        {
            Scene.WakeBody(Ball);
            Scene.Step(1.0 / 60.0);
        }
        EXPECT_EQ(Scene.GetNumResistanceRows() - Before, 3 * 30) << Case.Name;
        // Rolled off at 60 cm/s, it stops within a few metres.
        Scene.SetLinearVelocity(Ball, FVector(60, 20, 0));
        StepSeconds(Scene, 8.0);
        EXPECT_LT(Scene.GetLinearVelocity(Ball).Size(), 1.0) << Case.Name;
        EXPECT_LT(Scene.GetBodyTransform(Ball).Translation.Size2D(), 300.0) << Case.Name;
    }
}

TEST(PhysicsScene, RigidBodyControls)
{
    FPhysicsScene Scene;
    FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 0));
    D.bEnableGravity = false;
    D.LinearDamping = 0.0;
    D.AngularDamping = 0.0;
    const FPhysicsBodyHandle Body = Scene.CreateBody(D);

    // Velocity-change impulses ignore mass; plain impulses divide by it.
    Scene.AddImpulse(Body, FVector(100, 0, 0), true);
    EXPECT_NEAR(Scene.GetLinearVelocity(Body).X, 100.0, 1e-3);
    Scene.AddImpulse(Body, FVector(500, 0, 0));
    EXPECT_NEAR(Scene.GetLinearVelocity(Body).X, 200.0, 1e-3);
    StepSeconds(Scene, 1.0);
    EXPECT_NEAR(Scene.GetBodyTransform(Body).Translation.X, 200.0, 0.5);

    // A force acts through the next step only.
    Scene.SetLinearVelocity(Body, FVector::ZeroVector);
    Scene.AddForce(Body, FVector(0, 0, 60 * 5.0), false);
    Scene.Step(1.0 / 60.0);
    EXPECT_NEAR(Scene.GetLinearVelocity(Body).Z, 1.0, 0.01);
    Scene.Step(1.0 / 60.0);
    EXPECT_NEAR(Scene.GetLinearVelocity(Body).Z, 1.0, 0.01);

    // An off-centre impulse spins the body.
    Scene.SetLinearVelocity(Body, FVector::ZeroVector);
    Scene.AddImpulseAtLocation(Body, FVector(0, 50, 0), Scene.GetCenterOfMass(Body) + FVector(15, 0, 0));
    EXPECT_GT(Scene.GetAngularVelocityInDegrees(Body).Z, 1.0);

    // Switching simulation off freezes it where it is; on again it falls with gravity.
    Scene.SetSimulatePhysics(Body, false);
    EXPECT_FALSE(Scene.IsSimulatingPhysics(Body));
    const FVector Frozen = Scene.GetBodyTransform(Body).Translation;
    StepSeconds(Scene, 0.5);
    EXPECT_TRUE(Scene.GetBodyTransform(Body).Translation.Equals(Frozen, 1e-3));
    Scene.SetSimulatePhysics(Body, true);
    Scene.SetEnableGravity(Body, true);
    Scene.SetMassOverrideKg(Body, 20.0);
    EXPECT_NEAR(Scene.GetMassKg(Body), 20.0, 1e-3);
    StepSeconds(Scene, 0.5);
    EXPECT_NEAR(Scene.GetBodyTransform(Body).Translation.Z - Frozen.Z, -0.5 * 980.0 * 0.25, 15.0);
    // A long frame runs at most the allowed number of fixed steps.
    const double ZBefore = Scene.GetBodyTransform(Body).Translation.Z;
    const double VzBefore = Scene.GetLinearVelocity(Body).Z;
    Scene.Step(5.0);
    const double Simulated = Scene.GetSettings().MaxSubSteps * Scene.GetSettings().FixedStepSeconds;
    EXPECT_NEAR(Scene.GetLinearVelocity(Body).Z - VzBefore, -980.0 * Simulated, 5.0);
    EXPECT_LT(ZBefore - Scene.GetBodyTransform(Body).Translation.Z, -VzBefore * Simulated + 980.0 * Simulated * Simulated);

    // The centre of mass moves with its offset and the body keeps its place.
    const FTransform Before = Scene.GetBodyTransform(Body);
    Scene.SetCenterOfMassOffset(Body, FVector(0, 0, -10));
    EXPECT_TRUE(Scene.GetBodyTransform(Body).Translation.Equals(Before.Translation, 1e-3));
    EXPECT_TRUE(Scene.GetCenterOfMass(Body).Equals(Before.TransformPosition(FVector(0, 0, -10)), 1e-3));

    // Sleep and wake.
    Scene.PutBodyToSleep(Body);
    EXPECT_FALSE(Scene.IsBodyAwake(Body));
    Scene.WakeBody(Body);
    EXPECT_TRUE(Scene.IsBodyAwake(Body));
}

TEST(PhysicsScene, HitNotificationsCarryNormalImpulse)
{
    FPhysicsScene Scene;
    const FPhysicsBodyHandle Ground = AddGround(Scene, BuildFlatGround(4, 100.0, FVector(-200, -200, 0)));
    FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 100));
    D.bNotifyRigidBodyCollision = true;
    const FPhysicsBodyHandle Box = Scene.CreateBody(D);
    double Largest = 0.0;
    for (int32 i = 0; i < 120; ++i)
    {
        Scene.Step(1.0 / 60.0);
        for (const FPhysicsContactEvent& E : Scene.GetContactEvents())
        {
            EXPECT_TRUE((E.BodyA == Box && E.BodyB == Ground) || (E.BodyA == Ground && E.BodyB == Box));
            EXPECT_NEAR(std::fabs(E.Normal.Z), 1.0, 0.05);
            Largest = FMath::Max(Largest, E.NormalImpulse);
        }
    }
    // About 5 kg at 4 m/s, less what bounces back.
    EXPECT_GT(Largest, 5.0 * 200.0);
    EXPECT_LT(Largest, 5.0 * 450.0 * 2.0);
}

TEST(PhysicsScene, HitNotificationsFollowTheNotifySwitchAfterTheBodyIsMade)
{
    // A box made quiet and switched to notify before it lands reports the landing; one made
    // notifying and switched off reports nothing.
    for (const bool bNotifyAtLanding : {true, false})
    {
        FPhysicsScene Scene;
        AddGround(Scene, BuildFlatGround(4, 100.0, FVector(-200, -200, 0)));
        FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 100));
        D.bNotifyRigidBodyCollision = !bNotifyAtLanding;
        const FPhysicsBodyHandle Box = Scene.CreateBody(D);
        Scene.SetNotifyRigidBodyCollision(Box, bNotifyAtLanding);
        int32 Events = 0;
        for (int32 i = 0; i < 120; ++i)
        {
            Scene.Step(1.0 / 60.0);
            Events += int32(Scene.GetContactEvents().size());
        }
        EXPECT_EQ(Events > 0, bNotifyAtLanding) << Events;
    }
}

TEST(PhysicsScene, ConstraintsAndHandle)
{
    FPhysicsScene Scene;
    auto MakeBall = [&](const FVector& At) {
        FPhysicsBodyDesc D;
        D.Shape = FPhysicsShapeDesc::MakeSphere(10);
        D.Transform = FTransform(At);
        D.Collision = Profile("PhysicsActor");
        D.bSimulatePhysics = true;
        D.MassKg = 2.0;
        return Scene.CreateBody(D);
    };
    // Ball joint to the world: a pendulum keeps its length.
    const FPhysicsBodyHandle Bob = MakeBall(FVector(100, 0, 500));
    FPhysicsConstraintDesc Ball;
    Ball.Kind = EConstraintKind::Ball;
    Ball.BodyA = Bob;
    Ball.FrameWorld = FTransform(FVector(0, 0, 500));
    ASSERT_TRUE(Scene.CreateConstraint(Ball).IsSet());

    // Hinge about world X: the body stays in the YZ plane.
    const FPhysicsBodyHandle Door = MakeBall(FVector(1000, 100, 500));
    FPhysicsConstraintDesc Hinge;
    Hinge.Kind = EConstraintKind::Hinge;
    Hinge.BodyA = Door;
    Hinge.FrameWorld = FTransform(FVector(1000, 0, 500));
    ASSERT_TRUE(Scene.CreateConstraint(Hinge).IsSet());

    // Cone-twist with a 30 degree swing: hanging sideways it stops near 30 degrees.
    const FPhysicsBodyHandle Lamp = MakeBall(FVector(2000, 100, 500));
    FPhysicsConstraintDesc Cone;
    Cone.Kind = EConstraintKind::ConeTwist;
    Cone.BodyA = Lamp;
    Cone.FrameWorld = FTransform(FQuat(FVector(0, 0, 1), UE_PI / 2), FVector(2000, 0, 500));
    Cone.Swing1LimitDegrees = Cone.Swing2LimitDegrees = 30.0;
    ASSERT_TRUE(Scene.CreateConstraint(Cone).IsSet());

    // Six-degree with a linear drive: a weight on a spring settles where k x = m g.
    const FPhysicsBodyHandle Weight = MakeBall(FVector(3000, 0, 500));
    FPhysicsConstraintDesc Six;
    Six.Kind = EConstraintKind::SixDof;
    Six.BodyA = Weight;
    Six.FrameWorld = FTransform(FVector(3000, 0, 500));
    Six.LinearMotion[2] = EAxisMotion::Free;
    Six.LinearDriveStiffness = 400.0;
    Six.LinearDriveDamping = 40.0;
    Six.AngularMotion[0] = Six.AngularMotion[1] = Six.AngularMotion[2] = EAxisMotion::Locked;
    const FPhysicsConstraintHandle Spring = Scene.CreateConstraint(Six);
    ASSERT_TRUE(Spring.IsSet());

    // A handle lifts a free ball to a target.
    const FPhysicsBodyHandle Prop = MakeBall(FVector(4000, 0, 10));
    ASSERT_TRUE(Scene.GrabBody(42, Prop, FVector(4000, 0, 10), FQuat::Identity));
    Scene.SetHandleTarget(42, FVector(4000, 50, 150), FQuat::Identity);

    double MaxLampAngle = 0.0, MinBobZ = 1e9, MinDoorZ = 1e9;
    for (int32 i = 0; i < 300; ++i)
    {
        Scene.Step(1.0 / 60.0);
        EXPECT_NEAR((Scene.GetBodyTransform(Bob).Translation - FVector(0, 0, 500)).Size(), 100.0, 3.0);
        EXPECT_NEAR(Scene.GetBodyTransform(Door).Translation.X, 1000.0, 1.0);
        MinBobZ = FMath::Min(MinBobZ, Scene.GetBodyTransform(Bob).Translation.Z);
        MinDoorZ = FMath::Min(MinDoorZ, Scene.GetBodyTransform(Door).Translation.Z);
        const FVector L = Scene.GetBodyTransform(Lamp).Translation - FVector(2000, 0, 500);
        MaxLampAngle = FMath::Max(MaxLampAngle, std::atan2(-L.Z, L.Y) * 180.0 / UE_PI);
    }
    // Both swing through the bottom of their arcs.
    EXPECT_NEAR(MinBobZ, 400.0, 4.0);
    EXPECT_NEAR(MinDoorZ, 400.0, 4.0);
    // The lamp starts on its cone's axis, level with the pivot, and droops to the limit only.
    EXPECT_GT(MaxLampAngle, 20.0);
    EXPECT_LT(MaxLampAngle, 40.0);
    // 2 kg x 9.8 m/s^2 / 400 N/m = 4.9 cm down.
    EXPECT_NEAR(Scene.GetBodyTransform(Weight).Translation.Z, 500.0 - 4.9, 1.0);
    EXPECT_TRUE(Scene.GetBodyTransform(Prop).Translation.Equals(FVector(4000, 50, 150), 3.0)) << Scene.GetBodyTransform(Prop).Translation.ToString();

    Scene.ReleaseHandle(42);
    EXPECT_FALSE(Scene.GetGrabbedBody(42).IsSet());
    Scene.DestroyBody(Weight);
    EXPECT_FALSE(Scene.IsValid(Spring));
}

TEST(PhysicsScene, SwappedColliderWakesBodiesAndBadMeshInputIsDropped)
{
    FPhysicsScene Scene;
    const FPhysicsBodyHandle Ground = AddGround(Scene, BuildFlatGround(8, 50.0, FVector(-200, -200, 0)));
    const FPhysicsBodyHandle Box = Scene.CreateBody(ItemDesc(FVector(0, 0, 40)));
    StepSeconds(Scene, 4.0);
    ASSERT_FALSE(Scene.IsBodyAwake(Box));
    // Dig a metre down: the resting box must notice and fall.
    Scene.SetBodyShape(Ground, FPhysicsShapeDesc::MakeTriangleMesh(BuildFlatGround(8, 50.0, FVector(-200, -200, -100))));
    EXPECT_TRUE(Scene.IsBodyAwake(Box));
    StepSeconds(Scene, 3.0);
    EXPECT_NEAR(Scene.GetBodyTransform(Box).Translation.Z, -85.0, 1.5);

    // Indices out of range are dropped; nothing left means no collider.
    const TArray<FVector> Points = {FVector(0, 0, 0), FVector(100, 0, 0), FVector(0, 100, 0)};
    const TSharedPtr<FPhysicsTriangleMesh> Partly = FPhysicsTriangleMesh::Build(Points, TArray<int32>{0, 1, 2, 0, 1, 7, 2});
    ASSERT_TRUE(Partly != nullptr);
    EXPECT_EQ(Partly->GetNumTriangles(), 1);
    EXPECT_TRUE(FPhysicsTriangleMesh::Build(Points, TArray<int32>{0, 1, 9, -1, 0, 1}) == nullptr);
    EXPECT_TRUE(FPhysicsTriangleMesh::Build(Points, TArray<int32>{0, 0, 1}) == nullptr);
    // An empty mesh leaves the body in place with nothing to touch.
    Scene.SetBodyShape(Ground, FPhysicsShapeDesc::MakeTriangleMesh(nullptr));
    FPhysicsHit Hit;
    EXPECT_FALSE(Scene.LineTraceSingleByChannel(Hit, FVector(0, 0, 100), FVector(0, 0, -300), ECC_WorldStatic,
                                                FCollisionQueryParams(FName("Probe"), false, 0)) &&
                 Hit.Body == Ground);
}

TEST(CollisionProfile, NamedPresetsAndChannelNames)
{
    struct FCase
    {
        const char* Name;
        ECollisionEnabled::Type Enabled;
        ECollisionChannel ObjectType;
        ECollisionChannel Probe;
        ECollisionResponse Response;
    };
    const FCase Cases[] = {
        {"BlockAll", ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECC_Pawn, ECR_Block},
        {"blockalldynamic", ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECC_Visibility, ECR_Block},
        {"PhysicsActor", ECollisionEnabled::QueryAndPhysics, ECC_PhysicsBody, ECC_Pawn, ECR_Block},
        {"Pawn", ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECC_Visibility, ECR_Ignore},
        {"NoCollision", ECollisionEnabled::NoCollision, ECC_WorldStatic, ECC_WorldStatic, ECR_Ignore},
        {"OverlapAll", ECollisionEnabled::QueryOnly, ECC_WorldStatic, ECC_Pawn, ECR_Overlap},
        {"BlockAllQueryOnly", ECollisionEnabled::QueryOnly, ECC_WorldStatic, ECC_Pawn, ECR_Block},
        {"Ragdoll", ECollisionEnabled::QueryAndPhysics, ECC_PhysicsBody, ECC_Pawn, ECR_Ignore},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const FCollisionProfileTemplate* P = FCollisionProfile::Get().FindProfile(FName(C.Name));
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->CollisionEnabled, C.Enabled);
        EXPECT_EQ(P->ObjectType, C.ObjectType);
        EXPECT_EQ(P->Responses.GetResponse(C.Probe), C.Response);
    }
    FBodyCollisionSettings Untouched;
    Untouched.ObjectType = ECC_Vehicle;
    EXPECT_FALSE(FCollisionProfile::Get().GetProfileSettings(FName("NoSuchProfile"), Untouched));
    EXPECT_EQ(Untouched.ObjectType, ECC_Vehicle);

    EXPECT_EQ(FCollisionProfile::ChannelFromName("pawn"), ECC_Pawn);
    EXPECT_EQ(FCollisionProfile::ChannelFromName("GameTraceChannel3"), ECC_GameTraceChannel3);
    EXPECT_EQ(FCollisionProfile::ChannelFromName("GameTraceChannel19"), ECC_MAX);
    EXPECT_EQ(FCollisionProfile::ChannelFromName("GameTraceChannel1x"), ECC_MAX);
    EXPECT_EQ(FCollisionProfile::ChannelFromName(""), ECC_MAX);
}

TEST(PhysicsScene, SweepsOverRoughTurnedGroundMeetItsFirstTriangle)
{
    // Rough dug ground whose collider is turned and lifted, swept by every query shape along
    // paths that graze it, cross its bumps and drop onto it. The first contact of each is pinned:
    // which triangle, when, where and facing how.
    FPhysicsScene Scene;
    FTestGridMesh M = MakeGridMesh(32, 25.0, FVector(-400, -400, 0), [](double X, double Y) {
        return 30.0 * std::sin(X * 0.013) * std::cos(Y * 0.011) + 4.0 * std::sin(X * 0.21 + Y * 0.17);
    });
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(FPhysicsTriangleMesh::Build(M.Positions, M.Indices));
    D.Transform = FTransform(FQuat(FVector(0.1, 0.2, 1).GetSafeNormal(), 0.4), FVector(30, -20, 15));
    D.Collision = Profile("BlockAll");
    D.bStatic = true;
    Scene.CreateBody(D);
    struct FCase
    {
        const char* Name;
        FCollisionShape Shape;
        FQuat Rotation;
        FVector Start;
        FVector End;
        int32 Face;
        double Time;
        FVector ImpactPoint;
        FVector ImpactNormal;
        /// The nearest contact of the multi sweep: where two triangles are met at once, the
        /// first one found.
        int32 MultiFace;
    };
    const FCase Cases[] = {
        {"sphere dropped", FCollisionShape::MakeSphere(33.0), FQuat::Identity, FVector(40, 60, 120), FVector(40, 60, -200), 1186, 0.1932708,
         FVector(45.80466, 53.99879, 26.22699), FVector(-0.175899, 0.181855, 0.967465), 1186},
        {"capsule walked into a bump", FCollisionShape::MakeCapsule(34.0, 92.0), FQuat::Identity, FVector(-150, 20, 120), FVector(250, 60, 120),
         1123, 0.4633350, FVector(39.44364, 37.21793, 28.22477), FVector(-0.120695, 0.038634, 0.991938), 1186},
        {"capsule dropped on a slope", FCollisionShape::MakeCapsule(34.0, 92.0), FQuat::Identity, FVector(200, -120, 200), FVector(200, -120, 0),
         680, 0.5457031, FVector(193.44383, -114.50981, -0.04799), FVector(0.192827, -0.161475, 0.967855), 680},
        {"turned box thrown down", FCollisionShape::MakeBox(FVector(15, 25, 10)), FQuat(FVector(1, 1, 0).GetSafeNormal(), 0.7),
         FVector(-200, -200, 150), FVector(100, 50, -100), 921, 0.5218593, FVector(-37.95641, -85.19703, -5.63038),
         FVector(-0.053570, 0.229646, 0.971799), 921},
        {"small sphere skimming", FCollisionShape::MakeSphere(5.0), FQuat::Identity, FVector(-300, 100, 60), FVector(300, 80, 20), 1552, 0.1336740,
         FVector(-219.72899, 99.56864, 50.17335), FVector(-0.013299, -0.447536, 0.894167), 1552},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FPhysicsHit Hit;
        ASSERT_TRUE(Scene.SweepSingleByChannel(Hit, C.Start, C.End, C.Rotation, ECC_Visibility, C.Shape, FCollisionQueryParams(FName("Test"))));
        EXPECT_FALSE(Hit.bStartPenetrating);
        EXPECT_EQ(Hit.FaceIndex, C.Face);
        EXPECT_NEAR(Hit.Time, C.Time, 1e-6);
        EXPECT_NEAR(Hit.ImpactPoint.X, C.ImpactPoint.X, 1e-3);
        EXPECT_NEAR(Hit.ImpactPoint.Y, C.ImpactPoint.Y, 1e-3);
        EXPECT_NEAR(Hit.ImpactPoint.Z, C.ImpactPoint.Z, 1e-3);
        EXPECT_NEAR((Hit.ImpactNormal | C.ImpactNormal), 1.0, 1e-6);
        TArray<FPhysicsHit> Hits;
        Scene.SweepMultiByObjectType(Hits, C.Start, C.End, C.Rotation, FCollisionObjectQueryParams::AllObjects(), C.Shape);
        ASSERT_EQ(Hits.size(), 1u);
        EXPECT_EQ(Hits[0].FaceIndex, C.MultiFace);
        EXPECT_NEAR(Hits[0].Time, C.Time, 1e-6);
    }
}

TEST(PhysicsScene, APairWithCollisionOffPassesThroughWhileOthersStillCollide)
{
    // Three boxes stacked in free fall with no gravity: the bottom one moves up through the
    // middle one (their pair is off) and is stopped by the top one.
    FPhysicsSceneSettings Settings;
    Settings.GravityZ = 0.0;
    FPhysicsScene Scene(Settings);
    FPhysicsBodyDesc Bottom = ItemDesc(FVector(0, 0, 0));
    Bottom.LinearDamping = 0.0;
    FPhysicsBodyDesc Middle = ItemDesc(FVector(0, 0, 40));
    FPhysicsBodyDesc Top = ItemDesc(FVector(0, 0, 120));
    const FPhysicsBodyHandle A = Scene.CreateBody(Bottom);
    const FPhysicsBodyHandle B = Scene.CreateBody(Middle);
    const FPhysicsBodyHandle C = Scene.CreateBody(Top);
    Scene.SetPairCollisionEnabled(A, B, false);
    Scene.SetLinearVelocity(A, FVector(0, 0, 300));
    StepSeconds(Scene, 0.25);
    EXPECT_NEAR(Scene.GetBodyTransform(B).GetLocation().Z, 40.0, 0.5) << "the middle box was never touched";
    EXPECT_GT(Scene.GetBodyTransform(A).GetLocation().Z, 60.0) << "the bottom box went through it";
    StepSeconds(Scene, 0.5);
    EXPECT_GT(Scene.GetBodyTransform(C).GetLocation().Z, 121.0) << "but the top one was hit";
    // Destroying one of the pair leaves the other free of the exception.
    Scene.DestroyBody(B);
    EXPECT_TRUE(Scene.IsValid(A));
}

// A box spinning at 90 deg/s about Z while it slides along X at 100 cm/s: the point 200 cm out
// along +Y of its centre moves at 100 - (pi / 2) x 200 = -214.16 cm/s along X.
TEST(PhysicsScene, VelocityAtAPointCarriesTheSpin)
{
    FPhysicsScene Scene(FPhysicsSceneSettings{});
    FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 1000));
    D.bEnableGravity = false;
    D.LinearDamping = 0.0;
    D.AngularDamping = 0.0;
    const FPhysicsBodyHandle Box = Scene.CreateBody(D);
    Scene.SetLinearVelocity(Box, FVector(100, 0, 0));
    Scene.SetAngularVelocityInDegrees(Box, FVector(0, 0, 90));
    const FVector At = Scene.GetVelocityAtPoint(Box, FVector(0, 200, 1000));
    EXPECT_NEAR(At.X, 100.0 - UE_PI / 2 * 200.0, 0.05);
    EXPECT_NEAR(At.Y, 0.0, 0.05);
    const FVector Centre = Scene.GetVelocityAtPoint(Box, FVector(0, 0, 1000));
    EXPECT_NEAR(Centre.X, 100.0, 0.05);
    EXPECT_EQ(Scene.GetVelocityAtPoint(FPhysicsBodyHandle(), FVector::ZeroVector), FVector::ZeroVector);
}

TEST(PhysicsScene, ABodyInsideTheGroundIsPushedOutNoFasterThanItsCap)
{
    // A metre-wide box found 60 cm deep in a ground slab, for one 1/60 s step: the solver alone
    // pushes a fifth of the depth a step, 720 cm/s.
    struct FCase
    {
        const char* Name;
        double CapCm;
        double MinRiseCm;
        double MaxRiseCm;
    };
    const FCase Cases[] = {{"no cap: out in a jump", 0.0, 10.0, 60.0}, {"250 cm/s: a walking pace", 250.0, 1.0, 250.0 / 60.0 + 0.5}};
    for (const FCase& C : Cases)
    {
        FPhysicsScene Scene;
        FPhysicsBodyDesc Ground;
        Ground.Shape = FPhysicsShapeDesc::MakeBox(FVector(500, 500, 50));
        Ground.Transform = FTransform(FVector(0, 0, -50));
        Ground.Collision = Profile("BlockAll");
        Ground.bStatic = true;
        Scene.CreateBody(Ground);
        FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 50.0 - 60.0));
        D.Shape = FPhysicsShapeDesc::MakeBox(FVector(50, 50, 50));
        D.bUseCCD = false;
        const FPhysicsBodyHandle Box = Scene.CreateBody(D);
        Scene.SetMaxDepenetrationVelocity(Box, C.CapCm);
        Scene.Step(1.0 / 60.0);
        const double Rise = Scene.GetBodyTransform(Box).Translation.Z - (50.0 - 60.0);
        EXPECT_GT(Rise, C.MinRiseCm) << C.Name;
        EXPECT_LT(Rise, C.MaxRiseCm) << C.Name;
        EXPECT_LT(Scene.GetLinearVelocity(Box).Size(), 100.0) << C.Name << ": the push moves it without giving it speed";
    }
}

// A box resting on a kinematic slab that nobody moves falls asleep; moving the slab wakes it,
// and once the slab is left alone again both go back to sleep. While a still kinematic body
// stayed awake for good, it woke everything touching it on every step, and a heap of resting
// piles (kinematic) kept each new pile on them awake.
TEST(PhysicsScene, AStillKinematicBodyLetsWhatRestsOnItSleepAndMovingItWakesThem)
{
    FPhysicsScene Scene;
    FPhysicsBodyDesc SlabDesc;
    SlabDesc.Shape = FPhysicsShapeDesc::MakeBox(FVector(200, 200, 10));
    SlabDesc.Transform = FTransform(FVector(0, 0, -10));
    SlabDesc.Collision = Profile("BlockAll");
    const FPhysicsBodyHandle Slab = Scene.CreateBody(SlabDesc);
    FPhysicsBodyDesc D = ItemDesc(FVector(0, 0, 16));
    D.bUseCCD = false;
    const FPhysicsBodyHandle Box = Scene.CreateBody(D);
    StepSeconds(Scene, 6.0);
    EXPECT_NEAR(Scene.GetBodyTransform(Box).Translation.Z, 15.0, 1.5);
    EXPECT_FALSE(Scene.IsBodyAwake(Box));
    Scene.SetBodyTransform(Slab, FTransform(FVector(0, 0, -8)), true);
    Scene.Step(1.0 / 60.0);
    EXPECT_TRUE(Scene.IsBodyAwake(Box));
    StepSeconds(Scene, 6.0);
    EXPECT_NEAR(Scene.GetBodyTransform(Box).Translation.Z, 17.0, 1.5);
    EXPECT_FALSE(Scene.IsBodyAwake(Box)) << "the slab, moved once and left alone, kept it awake";
}

namespace
{
// Ground that is the skin of solid rock, wound as the ground mesher winds its faces (fronts up).
void AddSolidGround(FPhysicsScene& Scene, FTestGridMesh Mesh)
{
    for (size_t Corner = 0; Corner + 2 < Mesh.Indices.size(); Corner += 3)
    {
        std::swap(Mesh.Indices[Corner + 1], Mesh.Indices[Corner + 2]);
    }
    FPhysicsBodyDesc Ground;
    Ground.Shape = FPhysicsShapeDesc::MakeTriangleMesh(FPhysicsTriangleMesh::Build(Mesh.Positions, Mesh.Indices));
    Ground.Collision = Profile("BlockAll");
    Ground.bStatic = true;
    Ground.bSolidBehindFaces = true;
    Scene.CreateBody(Ground);
}
} // namespace

// Thin loose finds thrown into a dug hollow land on its bowl-shaped floor, often tipped onto an
// edge that a hard landing leaves deep in the floor's triangles. Over ground that is the skin of
// solid rock every one of them is pushed back out on the open side and stays in the hollow:
// none goes out through the back of the floor into the rock, which has no collider inside.
TEST(PhysicsScene, ThinBodiesLandingInAHollowOfSolidGroundStayOnItsFloor)
{
    constexpr double Radius = 150.0;
    const auto FloorAt = [](double X, double Y) { return Radius - std::sqrt(Radius * Radius - FMath::Min(X * X + Y * Y, Radius * Radius * 0.999)); };
    const FTestGridMesh Bowl = MakeGridMesh(14, 25.0, FVector(-175, -175, 0), FloorAt);
    // An ammonite, a trilobite and a bone fragment: a few centimetres thick, a hand across.
    const FVector Finds[] = {FVector(12.8, 10.1, 3.5), FVector(4.2, 7.8, 3.0), FVector(9.0, 3.0, 3.0)};
    FRandomStream Throws(70);
    for (const FVector& Half : Finds)
    {
        int32 Sunk = 0;
        for (int32 Drop = 0; Drop < 80; ++Drop)
        {
            FPhysicsScene Scene;
            AddSolidGround(Scene, Bowl);
            // Let go up to 2.5 m over the floor and thrown as a dig throws them: 120 cm/s any way, 150 up.
            FPhysicsBodyDesc D = ItemDesc(FVector(Throws.FRandRange(-100.0, 100.0), Throws.FRandRange(-100.0, 100.0), Throws.FRandRange(150.0, 250.0)));
            D.Shape = FPhysicsShapeDesc::MakeBox(Half);
            D.Transform.Rotation = FQuat(FVector(0, 0, 1), Throws.FRandRange(0.0, 6.28));
            const FPhysicsBodyHandle Find = Scene.CreateBody(D);
            Scene.AddImpulse(Find, FVector(Throws.FRandRange(-120.0, 120.0), Throws.FRandRange(-120.0, 120.0), Throws.FRandRange(-120.0, 120.0) + 150), true);
            // The host's slow frames: six fixed steps each.
            for (int32 Frame = 0; Frame < 30; ++Frame)
            {
                Scene.Step(0.1);
            }
            const FVector At = Scene.GetBodyTransform(Find).Translation;
            Sunk += At.Z < FloorAt(At.X, At.Y) - 1.0 ? 1 : 0;
        }
        EXPECT_EQ(Sunk, 0) << "finds of half extent " << Half.X << " x " << Half.Y << " x " << Half.Z << " went through the floor";
    }
}

// A body at rest on a ledge of solid ground near its edge stays where it lies: it is behind
// the plane of the steep face below the edge, but not in it, and nothing pushes it over.
TEST(PhysicsScene, ABodyAtRestBesideALedgesEdgeIsNotPushedOverIt)
{
    const auto Ledge = [](double X, double) { return X < 0.0 ? 100.0 : 0.0; };
    const FTestGridMesh Step = MakeGridMesh(14, 25.0, FVector(-175, -175, 0), Ledge);
    const struct
    {
        FPhysicsShapeDesc Shape;
        double HalfX, HalfZ;
    } Bodies[] = {{FPhysicsShapeDesc::MakeSphere(10.0), 10.0, 10.0}, {FPhysicsShapeDesc::MakeBox(FVector(12.8, 10.1, 3.5)), 12.8, 3.5}};
    for (const auto& Body : Bodies)
    {
        for (const double Gap : {0.5, 2.0, 4.0})
        {
            FPhysicsScene Scene;
            AddSolidGround(Scene, Step);
            // The edge's top is at x = -25 (the grid's step falls over one cell).
            const double X = -25.0 - Body.HalfX - Gap;
            FPhysicsBodyDesc D = ItemDesc(FVector(X, 0.0, 100.0 + Body.HalfZ + 0.2));
            D.Shape = Body.Shape;
            const FPhysicsBodyHandle Item = Scene.CreateBody(D);
            for (int32 Frame = 0; Frame < 60; ++Frame)
            {
                Scene.Step(1.0 / 60.0);
            }
            const FVector At = Scene.GetBodyTransform(Item).Translation;
            EXPECT_NEAR(At.X, X, 1.0) << "half " << Body.HalfX << " gap " << Gap;
            EXPECT_GT(At.Z, 99.0) << "half " << Body.HalfX << " gap " << Gap;
        }
    }
}

namespace
{
/// Bumpy ground sloping down along +X, as two colliders side by side (two chunks).
void AddBumpyGround(FPhysicsScene& Scene)
{
    const auto Height = [](double X, double Y) { return 18.0 * std::sin(X / 55.0) * std::cos(Y / 40.0) - 0.25 * X; };
    for (uint64 Chunk = 0; Chunk < 2; ++Chunk)
    {
        const FTestGridMesh M = MakeGridMesh(16, 25.0, FVector(-400.0 + 400.0 * double(Chunk), -200, 0), Height);
        AddGround(Scene, FPhysicsTriangleMesh::Build(M.Positions, M.Indices), Chunk + 1);
    }
}

/// Three plates placed as copies of one mesh (a compound of meshes), lying side by side down the
/// bumpy slope at Y: a body on two of them at once has a manifold with each, for the same pair
/// of bodies.
FPhysicsBodyHandle AddPlatesDownTheSlope(FPhysicsScene& Scene, double Y)
{
    const FTestGridMesh Plate = MakeGridMesh(2, 30.0, FVector::ZeroVector, [](double, double) { return 0.0; });
    const TSharedPtr<const FPhysicsTriangleMesh> Part = FPhysicsTriangleMesh::Build(Plate.Positions, Plate.Indices);
    TArray<FTransform> Places;
    for (int32 I = 0; I < 3; ++I)
    {
        const double X = -236.0 + 60.0 * std::cos(std::atan(0.25)) * double(I);
        Places.push_back(FTransform(FQuat(FVector(0, 1, 0), std::atan(0.25)), FVector(X, Y, 70.0 - 0.25 * (X + 236.0))));
    }
    return AddGround(Scene, FPhysicsTriangleMesh::BuildPlacedCopies(Part, Places), 3);
}
} // namespace

TEST(PhysicsScene, KeptMeshTrianglesGiveTheContactsOfATreeWalkEveryStep)
{
    struct FCase
    {
        const char* Name;
        FPhysicsShapeDesc Shape;
        FVector Start;
        FVector Velocity;
        /// Bodies dropped together, a little apart, so that they land on each other too.
        int32 Count = 1;
    };
    const FCase Cases[] = {
        {"ball rolling down across both colliders", FPhysicsShapeDesc::MakeSphere(12.0), FVector(-330, 10, 120), FVector(260, 35, 0)},
        {"slow ball", FPhysicsShapeDesc::MakeSphere(20.0), FVector(-250, -60, 110), FVector(30, 0, 0)},
        {"heap of balls", FPhysicsShapeDesc::MakeSphere(14.0), FVector(-200, 0, 110), FVector(60, 10, 0), 9},
        {"box tumbling", FPhysicsShapeDesc::MakeBox(FVector(15, 10, 7)), FVector(-300, 40, 140), FVector(180, -20, 0)},
        {"flat finds landing on each other", FPhysicsShapeDesc::MakeBox(FVector(6.5, 6.5, 3)), FVector(-310, -20, 120), FVector(200, 20, 0), 4},
        {"capsule", FPhysicsShapeDesc::MakeCapsule(8.0, 22.0), FVector(-280, -30, 150), FVector(150, 60, 0)},
        {"hull", FPhysicsShapeDesc::MakeConvex({FVector(-12, -9, -6), FVector(14, -8, -5), FVector(0, 13, -7), FVector(2, 1, 11), FVector(-5, 4, 9)}),
         FVector(-320, 0, 130), FVector(200, 0, 0)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TArray<FTransform> Paths[2];
        int64 Walks[2] = {0, 0};
        for (int32 Run = 0; Run < 2; ++Run)
        {
            FPhysicsSceneSettings Settings;
            Settings.bKeepMeshTriangles = Run == 0;
            FPhysicsScene Scene(Settings);
            AddBumpyGround(Scene);
            TArray<FPhysicsBodyHandle> Bodies;
            for (int32 I = 0; I < Case.Count; ++I)
            {
                FPhysicsBodyDesc D = ItemDesc(Case.Start + FVector(double(I % 3) * 30.0, double(I / 3) * 30.0, double(I) * 25.0));
                D.Shape = Case.Shape;
                D.bUseCCD = false;
                D.Transform.Rotation = FQuat(FVector(0.3, 1, 0.2).GetSafeNormal(), 0.7);
                Bodies.push_back(Scene.CreateBody(D));
                Scene.SetLinearVelocity(Bodies.back(), Case.Velocity);
            }
            for (int32 Step = 0; Step < 300; ++Step)
            {
                Scene.Step(1.0 / 60.0);
                for (const FPhysicsBodyHandle& Body : Bodies)
                {
                    Paths[Run].push_back(Scene.GetBodyTransform(Body));
                }
            }
            Walks[Run] = Scene.GetNumMeshTreeWalks();
        }
        // Bit for bit the same motion, step by step.
        ASSERT_TRUE(SamePaths(Paths[0], Paths[1], size_t(Case.Count)));
        // The bodies did meet the ground and travel over it, and the kept triangles were used:
        // far fewer walks than the 300 steps of each body (and each collider).
        const FVector End = Paths[0].back().Translation;
        EXPECT_GT(End.X - Case.Start.X, 60.0);
        EXPECT_LT(End.Z, Case.Start.Z - 40.0);
        EXPECT_GT(Walks[0], 0);
        EXPECT_LT(Walks[0], 150 * Case.Count);
        EXPECT_EQ(Walks[1], 0);
    }
}

TEST(PhysicsScene, TheSolverIsHandedOnlyTheManifoldsThatHaveContacts)
{
    // Two balls lying on the ground 3 cm apart: each touches the ground, and their bounds (each
    // grown by the contact distance) overlap, so the two have a pair and a manifold, but it holds
    // no point. That manifold is no work for the solver.
    FPhysicsScene Scene;
    AddGround(Scene, BuildFlatGround(16, 50.0, FVector(-400, -400, 0)));
    TArray<FPhysicsBodyHandle> Balls;
    for (const double X : {-21.5, 21.5})
    {
        FPhysicsBodyDesc D = ItemDesc(FVector(X, 0, 20.2));
        D.Shape = FPhysicsShapeDesc::MakeSphere(20.0);
        D.bUseCCD = false;
        Balls.push_back(Scene.CreateBody(D));
    }
    for (int32 Step = 0; Step < 60; ++Step)
    {
        Scene.Step(1.0 / 60.0);
    }
    EXPECT_EQ(Scene.GetNumEmptyManifoldsSolved(), 0);
    // The ground's contacts were solved: both balls lie on it where they were put.
    for (size_t I = 0; I < Balls.size(); ++I)
    {
        const FVector At = Scene.GetBodyTransform(Balls[I]).Translation;
        EXPECT_NEAR(At.Z, 20.0, 0.5);
        EXPECT_NEAR(At.X, I == 0 ? -21.5 : 21.5, 0.5);
    }
}

TEST(PhysicsScene, ContactsSharedOutOverTheWorkersGiveTheMotionOfContactsMadeOneAfterAnother)
{
    // A heap of mixed loose bodies (balls, boxes, capsules, hulls and boxes weighted off
    // centre, whose contacts with each other and with the ground are made by different
    // algorithms, some shared out and some not) tipped onto two ground colliders; more are
    // dropped on it later and some taken away, so that pairs and their manifolds are made and
    // dropped during the run.
    const FPhysicsShapeDesc Shapes[] = {
        FPhysicsShapeDesc::MakeSphere(11.0),
        FPhysicsShapeDesc::MakeBox(FVector(9, 7, 5)),
        FPhysicsShapeDesc::MakeSphere(8.0),
        FPhysicsShapeDesc::MakeCapsule(6.0, 15.0),
        FPhysicsShapeDesc::MakeConvex({FVector(-9, -7, -5), FVector(10, -6, -4), FVector(0, 10, -5), FVector(2, 1, 8)}),
        FPhysicsShapeDesc::MakeBox(FVector(12, 6, 4)),
    };
    const auto Drop = [&](FPhysicsScene& Scene, int32 I, double Z) {
        FPhysicsBodyDesc D = ItemDesc(FVector(-260.0 + double(I % 8) * 26.0, -90.0 + double((I / 8) % 8) * 26.0, Z + double(I / 64) * 30.0));
        const size_t Kind = size_t(I) % std::size(Shapes);
        D.Shape = Shapes[Kind];
        D.CenterOfMassOffsetCm = Kind == 5 ? FVector(6, 0, -2) : FVector::ZeroVector;
        D.bUseCCD = false;
        D.Transform.Rotation = FQuat(FVector(0.3, 1, 0.2 * double(I % 5)).GetSafeNormal(), 0.1 * double(I));
        return Scene.CreateBody(D);
    };
    constexpr int32 Steps = 300;
    TArray<FTransform> Paths[2];
    int64 Shared[2] = {0, 0};
    for (int32 Run = 0; Run < 2; ++Run)
    {
        FPhysicsSceneSettings Settings;
        Settings.bConcurrentContacts = Run == 0;
        Settings.bAlwaysShareContacts = Run == 0;
        FPhysicsScene Scene(Settings);
        AddBumpyGround(Scene);
        AddPlatesDownTheSlope(Scene, -4.0);
        TArray<FPhysicsBodyHandle> Bodies;
        for (int32 I = 0; I < 128; ++I)
        {
            Bodies.push_back(Drop(Scene, I, 90.0));
        }
        for (int32 Step = 0; Step < Steps; ++Step)
        {
            if (Step == 100)
            {
                for (int32 I = 0; I < 24; ++I)
                {
                    Bodies.push_back(Drop(Scene, I * 3 + 1, 160.0));
                }
            }
            if (Step == 180)
            {
                for (size_t I = 0; I < Bodies.size(); I += 7)
                {
                    Scene.DestroyBody(Bodies[I]);
                }
            }
            Scene.Step(1.0 / 60.0);
            for (const FPhysicsBodyHandle& Body : Bodies)
            {
                Paths[Run].push_back(Scene.IsValid(Body) ? Scene.GetBodyTransform(Body) : FTransform());
            }
        }
        Shared[Run] = Scene.GetNumConcurrentContactPairs();
    }
    // Bit for bit the same motion, step by step, whichever threads made the contacts.
    ASSERT_EQ(Paths[0].size(), Paths[1].size());
    EXPECT_TRUE(SamePaths(Paths[0], Paths[1], 152));
    // Most steps shared out well over a hundred pairs; the comparison run shared none.
    EXPECT_GT(Shared[0], int64(Steps) * 100);
    EXPECT_EQ(Shared[1], 0);
    // The heap did land and slide down the slope.
    EXPECT_LT(Paths[0][Paths[0].size() - 152 + 5].Translation.Z, 60.0);
}

TEST(PhysicsScene, IslandsSolvedSideBySideGiveTheMotionOfTheLibrarysOwnPass)
{
    // Eight heaps of balls and boxes tipped down the bumpy slope, each an island of its own
    // until they run into each other. Across their way lie kinematic bars: three still (as
    // resting piles are) and one pushed along a little every step (as a machine placed by code),
    // each touched by several islands at once. Two boxes of one heap are joined (the library
    // gives every island solved with them the joint's passes), a box hangs by a joint from the
    // pushed bar, and two balls lying apart are one island only through the joint holding them.
    // During the run bodies are dropped in, taken away, put to rest (kinematic) and woken again,
    // so that islands are made and unmade and the bodies that are not static change.
    constexpr int32 Steps = 240;
    constexpr size_t PerStep = 8 * 14 + 2 + 1 + 1 + 12;
    // Run 0 shares the islands out on every step, run 1 leaves them to the library, and run 2
    // shares them out on the steps where that has been cheaper, solving the rest in one call.
    TArray<FTransform> Paths[3];
    int64 Shared[3] = {0, 0, 0};
    for (int32 Run = 0; Run < 3; ++Run)
    {
        FPhysicsSceneSettings Settings;
        Settings.bConcurrentContacts = false;
        Settings.bConcurrentIslands = Run != 1;
        Settings.bAlwaysShareIslands = Run == 0;
        FPhysicsScene Scene(Settings);
        AddBumpyGround(Scene);
        // Bodies lying across two plates have two manifolds for one pair, which the island pass
        // must order as the library does.
        AddPlatesDownTheSlope(Scene, -90.0);
        AddPlatesDownTheSlope(Scene, 90.0);
        const auto Bar = [&](const FVector& At, double Yaw) {
            FPhysicsBodyDesc D = ItemDesc(At);
            D.Shape = FPhysicsShapeDesc::MakeBox(FVector(12, 170, 6));
            D.Transform.Rotation = FQuat(FVector(0, 0, 1), Yaw);
            D.bSimulatePhysics = false;
            D.bUseCCD = false;
            return Scene.CreateBody(D);
        };
        for (int32 I = 0; I < 3; ++I)
        {
            Bar(FVector(-240.0 + 170.0 * double(I), 0.0, 50.0 - 0.25 * (-240.0 + 170.0 * double(I))), 0.2 * double(I - 1));
        }
        const FVector PushedFrom(-330.0, 0.0, 160.0);
        const FPhysicsBodyHandle Pushed = Bar(PushedFrom, 0.0);
        TArray<FPhysicsBodyHandle> Bodies;
        for (int32 Heap = 0; Heap < 8; ++Heap)
        {
            const FVector Centre(-300.0 + 80.0 * double(Heap / 2), Heap % 2 == 0 ? -90.0 : 90.0, 150.0 - 0.25 * (-300.0 + 80.0 * double(Heap / 2)));
            for (int32 I = 0; I < 14; ++I)
            {
                FPhysicsBodyDesc D = ItemDesc(Centre + FVector(double(I % 3) * 24.0 - 24.0, double((I / 3) % 2) * 24.0 - 12.0, double(I / 6) * 24.0));
                D.Shape = I % 2 == 0 ? FPhysicsShapeDesc::MakeSphere(10.0) : FPhysicsShapeDesc::MakeBox(FVector(9, 7, 6));
                D.Transform.Rotation = FQuat(FVector(0.3, 1, 0.2 * double(I % 5)).GetSafeNormal(), 0.1 * double(I + Heap));
                D.bUseCCD = false;
                Bodies.push_back(Scene.CreateBody(D));
            }
        }
        FPhysicsConstraintDesc Pair;
        Pair.BodyA = Bodies[2 * 14];
        Pair.BodyB = Bodies[2 * 14 + 1];
        Pair.FrameWorld = FTransform(Scene.GetBodyTransform(Pair.BodyA).Translation);
        ASSERT_TRUE(Scene.CreateConstraint(Pair).IsSet());
        // Two balls held apart by a joint, touching nothing but the ground: only the joint
        // makes them one island.
        for (const double Y : {-40.0, 40.0})
        {
            FPhysicsBodyDesc D = ItemDesc(FVector(250.0, Y, 40.0));
            D.Shape = FPhysicsShapeDesc::MakeSphere(12.0);
            D.bUseCCD = false;
            Bodies.push_back(Scene.CreateBody(D));
        }
        FPhysicsConstraintDesc Bell;
        Bell.BodyA = Bodies[Bodies.size() - 2];
        Bell.BodyB = Bodies.back();
        Bell.FrameWorld = FTransform(FVector(250.0, 0.0, 40.0));
        ASSERT_TRUE(Scene.CreateConstraint(Bell).IsSet());
        // A box hanging by a joint from a static beam: making and unmaking a joint wakes its
        // bodies, and a static one must not stay awake for it.
        FPhysicsBodyDesc Beam = ItemDesc(FVector(120.0, -150.0, 120.0));
        Beam.Shape = FPhysicsShapeDesc::MakeBox(FVector(40, 6, 6));
        Beam.bSimulatePhysics = false;
        Beam.bStatic = true;
        const FPhysicsBodyHandle BeamBody = Scene.CreateBody(Beam);
        FPhysicsBodyDesc Swinging = ItemDesc(FVector(150.0, -150.0, 90.0));
        Swinging.bUseCCD = false;
        Bodies.push_back(Scene.CreateBody(Swinging));
        FPhysicsConstraintDesc Swing;
        Swing.BodyA = Bodies.back();
        Swing.BodyB = BeamBody;
        Swing.FrameWorld = FTransform(FVector(150.0, -150.0, 114.0));
        ASSERT_TRUE(Scene.CreateConstraint(Swing).IsSet());
        FPhysicsBodyDesc Hanging = ItemDesc(PushedFrom + FVector(0, 100, -30));
        Hanging.bUseCCD = false;
        Bodies.push_back(Scene.CreateBody(Hanging));
        FPhysicsConstraintDesc Hook;
        Hook.BodyA = Bodies.back();
        Hook.BodyB = Pushed;
        Hook.FrameWorld = FTransform(PushedFrom + FVector(0, 100, -6));
        ASSERT_TRUE(Scene.CreateConstraint(Hook).IsSet());
        // Ground put in after the bodies and taken out again (as chunk colliders are, all the
        // time), which moves bodies about in the world's own list of its objects.
        FPhysicsBodyHandle LatePlates;
        for (int32 Step = 0; Step < Steps; ++Step)
        {
            if (Step == 30)
            {
                LatePlates = AddPlatesDownTheSlope(Scene, 0.0);
            }
            if (Step == 60)
            {
                for (int32 I = 0; I < 12; ++I)
                {
                    FPhysicsBodyDesc D = ItemDesc(FVector(-280.0 + 40.0 * double(I % 6), I < 6 ? -60.0 : 60.0, 200.0));
                    D.Shape = FPhysicsShapeDesc::MakeSphere(9.0);
                    D.bUseCCD = false;
                    Bodies.push_back(Scene.CreateBody(D));
                }
            }
            if (Step == 90)
            {
                Scene.DestroyBody(LatePlates);
            }
            for (size_t I = 3; I < 8 * 14; I += 9)
            {
                if (Step == 120 && I % 2 == 0)
                {
                    Scene.DestroyBody(Bodies[I]);
                }
                Scene.SetSimulatePhysics(Bodies[I], Step < 150 || Step >= 200);
            }
            Scene.SetBodyTransform(Pushed, FTransform(FQuat::Identity, PushedFrom + FVector(0.5 * double(Step), 0, -0.2 * double(Step))));
            Scene.Step(1.0 / 60.0);
            for (size_t I = 0; I < PerStep; ++I)
            {
                Paths[Run].push_back(I < Bodies.size() && Scene.IsValid(Bodies[I]) ? Scene.GetBodyTransform(Bodies[I]) : FTransform());
            }
        }
        Shared[Run] = Scene.GetNumConcurrentIslands();
    }
    // The same motion, step by step, whichever lanes solved which islands.
    EXPECT_TRUE(SamePaths(Paths[0], Paths[1], PerStep));
    EXPECT_TRUE(SamePaths(Paths[2], Paths[1], PerStep));
    // Every step shared out several islands; the comparison run shared none.
    EXPECT_GT(Shared[0], int64(Steps) * 4);
    EXPECT_EQ(Shared[1], 0);
    // The heaps did land and run down the slope: the first heap's first ball, put at
    // (-324, -102, 225), for one.
    const FVector End = Paths[0][Paths[0].size() - PerStep].Translation;
    EXPECT_GT(End.X, -324.0 + 40.0);
    EXPECT_LT(End.Z, 225.0 - 60.0);
}

TEST(PhysicsScene, BodyOnAMeshWalksTheMeshTreeAgainOnlyOnceItLeavesTheTrianglesItKept)
{
    FPhysicsScene Scene;
    AddGround(Scene, BuildFlatGround(32, 25.0, FVector(-400, -400, 0)));
    FPhysicsBodyDesc D = ItemDesc(FVector(-300, 0, 30));
    D.Shape = FPhysicsShapeDesc::MakeSphere(15.0);
    const FPhysicsBodyHandle Ball = Scene.CreateBody(D);
    StepSeconds(Scene, 1.0);
    const int64 Settled = Scene.GetNumMeshTreeWalks();
    EXPECT_GE(Settled, 1);
    // At rest and kept awake: the triangles kept on the first walk serve every step.
    for (int32 Step = 0; Step < 120; ++Step)
    {
        Scene.WakeBody(Ball);
        Scene.Step(1.0 / 60.0);
    }
    EXPECT_TRUE(Scene.IsBodyAwake(Ball));
    EXPECT_EQ(Scene.GetNumMeshTreeWalks(), Settled);
    // Rolled a few metres across: a new walk each time it has moved on beyond the kept box,
    // which reaches 10 cm past the ball's own on every side.
    Scene.SetLinearVelocity(Ball, FVector(400, 0, 0));
    StepSeconds(Scene, 1.0);
    const double Rolled = Scene.GetBodyTransform(Ball).Translation.X + 300.0;
    const int64 Walks = Scene.GetNumMeshTreeWalks() - Settled;
    EXPECT_GT(Rolled, 150.0);
    EXPECT_GE(Walks, int64(Rolled / 20.0));
    EXPECT_LE(Walks, int64(Rolled / 10.0) + 1);
}

TEST(PhysicsScene, ABodyOverAMeshsEmptyMiddleWalksItsTreeOnlyEveryTwoMetres)
{
    // A ring of rising land round an empty middle twenty-four metres across, whose box holds the
    // middle: a weightless ball crosses it and runs up the far slope.
    FTestGridMesh Ring = MakeGridMesh(64, 75.0, FVector(-2400, -2400, 0),
                                      [](double X, double Y) { return std::max(0.0, std::max(std::abs(X), std::abs(Y)) - 1200.0) * 0.6; });
    TArray<int32> Outside;
    for (size_t I = 0; I + 2 < Ring.Indices.size(); I += 3)
    {
        const FVector Middle = (Ring.Positions[size_t(Ring.Indices[I])] + Ring.Positions[size_t(Ring.Indices[I + 1])] +
                                Ring.Positions[size_t(Ring.Indices[I + 2])]) /
                               3.0;
        if (std::max(std::abs(Middle.X), std::abs(Middle.Y)) > 1200.0)
        {
            Outside.insert(Outside.end(), {Ring.Indices[I], Ring.Indices[I + 1], Ring.Indices[I + 2]});
        }
    }
    const TSharedPtr<FPhysicsTriangleMesh> RingMesh = FPhysicsTriangleMesh::Build(Ring.Positions, Outside);
    TArray<FTransform> Paths[2];
    int64 Walks[2] = {0, 0};
    int64 WalksOverMiddle = -1;
    for (int32 Run = 0; Run < 2; ++Run)
    {
        FPhysicsSceneSettings Settings;
        Settings.bKeepMeshTriangles = Run == 0;
        FPhysicsScene Scene(Settings);
        AddGround(Scene, RingMesh);
        FPhysicsBodyDesc D = ItemDesc(FVector(-900, 20, 40));
        D.Shape = FPhysicsShapeDesc::MakeSphere(13.0);
        D.bUseCCD = false;
        D.bEnableGravity = false;
        D.LinearDamping = 0.0;
        const FPhysicsBodyHandle Ball = Scene.CreateBody(D);
        Scene.SetLinearVelocity(Ball, FVector(900, 0, 0));
        for (int32 Step = 0; Step < 200; ++Step)
        {
            Scene.WakeBody(Ball);
            Scene.Step(1.0 / 60.0);
            Paths[Run].push_back(Scene.GetBodyTransform(Ball));
            if (Run == 0 && WalksOverMiddle < 0 && Paths[Run].back().Translation.X > 900.0)
            {
                WalksOverMiddle = Scene.GetNumMeshTreeWalks();
            }
        }
        Walks[Run] = Scene.GetNumMeshTreeWalks();
    }
    ASSERT_TRUE(SamePaths(Paths[0], Paths[1], 1));
    // It crossed the middle and ran up the slope.
    EXPECT_GT(Paths[0].back().Translation.X, 1220.0);
    EXPECT_GT(Paths[0].back().Translation.Z, 60.0);
    // Over the eighteen metres of the middle, two walks (the kept box and the wider one) for every
    // two metres or so of the ball's travel, where the kept box alone would have walked once
    // every ten centimetres; then one each time it leaves the triangles it kept on the slope.
    EXPECT_EQ(Walks[1], 0);
    EXPECT_GT(WalksOverMiddle, 0);
    EXPECT_LE(WalksOverMiddle, 2 * (1800 / 200 + 1));
    EXPECT_GT(Walks[0], WalksOverMiddle);
}
