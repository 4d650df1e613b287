#include "Engine/Core/Tasks/Async.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "PhysicsTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace
{
constexpr double Dt = 1.0 / 60.0;

/// The worker's movement settings.
FCharacterMoverSettings WorkerSettings()
{
    FCharacterMoverSettings S;
    S.CapsuleRadius = 34.0;
    S.CapsuleHalfHeight = 92.0;
    S.CrouchedHalfHeight = 58.0;
    S.MaxWalkSpeed = 450.0;
    S.MaxWalkSpeedCrouched = 220.0;
    S.MaxFlySpeed = 260.0;
    S.JumpZVelocity = 460.0;
    S.MaxStepHeight = 40.0;
    S.WalkableFloorAngleDegrees = 50.0;
    S.BrakingDecelerationFalling = 1200.0;
    S.BrakingDecelerationFlying = 2000.0;
    return S;
}

FPhysicsBodyHandle AddStaticBox(FPhysicsScene& Scene, const FVector& Centre, const FVector& HalfExtent, const FQuat& Rotation = FQuat::Identity)
{
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeBox(HalfExtent);
    D.Transform = FTransform(Rotation, Centre);
    FCollisionProfile::Get().GetProfileSettings(FName("BlockAll"), D.Collision);
    D.bStatic = true;
    return Scene.CreateBody(D);
}

FPhysicsBodyHandle AddMeshGround(FPhysicsScene& Scene, const FTestGridMesh& M)
{
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(FPhysicsTriangleMesh::Build(M.Positions, M.Indices));
    FCollisionProfile::Get().GetProfileSettings(FName("BlockAll"), D.Collision);
    D.bStatic = true;
    return Scene.CreateBody(D);
}

double FeetZ(const FCharacterMover& M)
{
    return M.GetLocation().Z - M.GetHalfHeight();
}

/// Distance from the vertical axis through the origin, cm.
double Horizontal2D(const FVector& V)
{
    return std::sqrt(V.X * V.X + V.Y * V.Y);
}

void Walk(FCharacterMover& M, const FVector& Input, double Seconds)
{
    for (double T = 0; T < Seconds; T += Dt)
    {
        M.Tick(Dt, Input);
    }
}
} // namespace

TEST(CharacterMover, SlopesGentleAndSteep)
{
    struct FCase
    {
        const char* Name;
        double SlopeDegrees;
        bool bClimbs;
    };
    const FCase Cases[] = {{"gentle", 20.0, true}, {"near the limit", 44.0, true}, {"steep", 62.0, false}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FPhysicsScene Scene;
        const double Rise = std::tan(C.SlopeDegrees * UE_PI / 180.0);
        // Flat up to x = 200, then the slope up to a plateau 250 cm high.
        FTestGridMesh Ground = MakeGridMesh(80, 25.0, FVector(-500, -1000, 0),
                                            [&](double X, double) { return FMath::Clamp((X - 200.0) * Rise, 0.0, 250.0); });
        AddMeshGround(Scene, Ground);
        FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));
        ASSERT_TRUE(M.IsMovingOnGround());
        EXPECT_NEAR(FeetZ(M), 2.15, 0.4);
        Walk(M, FVector(1, 0, 0), 2.5);
        if (C.bClimbs)
        {
            EXPECT_GT(FeetZ(M), 100.0);
            EXPECT_TRUE(M.IsMovingOnGround());
            // Standing on the slope (or the plateau), never sunk into it.
            const double GroundZ = FMath::Clamp((M.GetLocation().X - 200.0) * Rise, 0.0, 250.0);
            EXPECT_GT(FeetZ(M), GroundZ - 1.0);
        }
        else
        {
            EXPECT_LT(FeetZ(M), 40.0);
            EXPECT_LT(M.GetLocation().X, 200.0 + 34.0 + 40.0 / Rise);
        }
    }
}

TEST(CharacterMover, StepsUpLedgesNoHigherThanTheStepHeight)
{
    struct FCase
    {
        const char* Name;
        double LedgeCm;
        bool bSteps;
    };
    const FCase Cases[] = {{"kerb", 10.0, true}, {"30 cm ledge", 30.0, true}, {"60 cm wall", 60.0, false}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FPhysicsScene Scene;
        AddMeshGround(Scene, MakeGridMesh(20, 100.0, FVector(-1000, -1000, 0), [](double, double) { return 0.0; }));
        AddStaticBox(Scene, FVector(550, 0, C.LedgeCm * 0.5), FVector(350, 300, C.LedgeCm * 0.5));
        FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));
        Walk(M, FVector(1, 0, 0), 1.2);
        if (C.bSteps)
        {
            EXPECT_NEAR(FeetZ(M), C.LedgeCm + 2.15, 0.5);
            EXPECT_GT(M.GetLocation().X, 250.0);
        }
        else
        {
            EXPECT_NEAR(FeetZ(M), 2.15, 0.5);
            EXPECT_NEAR(M.GetLocation().X, 200.0 - 34.0, 1.0);
        }
        EXPECT_TRUE(M.IsMovingOnGround());
    }
}

TEST(CharacterMover, FallsOffAnEdgeAndLands)
{
    FPhysicsScene Scene;
    AddMeshGround(Scene, MakeGridMesh(20, 100.0, FVector(-1000, -1000, 0), [](double, double) { return 0.0; }));
    // A 3 m platform whose edge is at x = 100.
    AddStaticBox(Scene, FVector(-100, 0, 150), FVector(200, 200, 150));
    FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 300 + 95));
    ASSERT_TRUE(M.IsMovingOnGround());
    int32 Landings = 0;
    FVector LandingVelocity;
    M.OnLanded = [&](const FPhysicsHit& Hit, const FVector& V) {
        ++Landings;
        LandingVelocity = V;
        EXPECT_NEAR(Hit.ImpactNormal.Z, 1.0, 1e-3);
    };
    bool bFell = false;
    for (int32 i = 0; i < 120; ++i)
    {
        M.Tick(Dt, i < 40 ? FVector(1, 0, 0) : FVector::ZeroVector);
        bFell |= M.IsFalling();
        EXPECT_GT(FeetZ(M), -0.5);
    }
    EXPECT_TRUE(bFell);
    EXPECT_EQ(Landings, 1);
    // From 3 m: about sqrt(2 g h) = 767 cm/s down.
    EXPECT_NEAR(-LandingVelocity.Z, std::sqrt(2.0 * 980.0 * 300.0), 40.0);
    EXPECT_TRUE(M.IsMovingOnGround());
    EXPECT_NEAR(FeetZ(M), 2.15, 0.5);
    EXPECT_GT(M.GetLocation().X, 100.0 + 34.0);
}

TEST(CharacterMover, JumpCrouchAndFly)
{
    FPhysicsScene Scene;
    AddMeshGround(Scene, MakeGridMesh(10, 100.0, FVector(-500, -500, 0), [](double, double) { return 0.0; }));
    // A low roof over x > 200: 150 cm clear.
    AddStaticBox(Scene, FVector(400, 0, 160), FVector(200, 200, 10));
    FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));

    double Peak = 0.0;
    M.Jump();
    for (int32 i = 0; i < 90; ++i)
    {
        M.Tick(Dt, FVector::ZeroVector);
        Peak = FMath::Max(Peak, FeetZ(M));
    }
    EXPECT_NEAR(Peak, 460.0 * 460.0 / (2.0 * 980.0), 6.0);
    EXPECT_TRUE(M.IsMovingOnGround());

    // Crouched the worker fits under the roof; standing up there is refused until clear.
    M.Crouch();
    EXPECT_TRUE(M.IsCrouching());
    EXPECT_NEAR(FeetZ(M), 2.15, 0.5);
    Walk(M, FVector(1, 0, 0), 1.5);
    EXPECT_GT(M.GetLocation().X, 260.0);
    EXPECT_LE(M.GetVelocity().Size(), 220.0 + 1e-6);
    EXPECT_FALSE(M.UnCrouch());
    Walk(M, FVector(-1, 0, 0), 2.0);
    ASSERT_LT(M.GetLocation().X, 200.0 - 40.0);
    EXPECT_TRUE(M.UnCrouch());
    EXPECT_NEAR(FeetZ(M), 2.15, 0.5);

    // Flying: no gravity, the input's Z climbs, braking stops.
    M.SetMovementMode(EMoverMode::Flying);
    Walk(M, FVector(0, 0, 1), 0.5);
    const double Z = M.GetLocation().Z;
    EXPECT_GT(Z, 95.0 + 80.0);
    Walk(M, FVector::ZeroVector, 1.0);
    EXPECT_NEAR(M.GetVelocity().Size(), 0.0, 1e-6);
    EXPECT_LT(M.GetLocation().Z - Z, 60.0);
    M.SetMovementMode(EMoverMode::Falling);
    Walk(M, FVector::ZeroVector, 2.0);
    EXPECT_TRUE(M.IsMovingOnGround());
}

TEST(CharacterMover, RidesAMovingBase)
{
    FPhysicsScene Scene;
    AddMeshGround(Scene, MakeGridMesh(10, 200.0, FVector(-1000, -1000, -500), [](double, double) { return 0.0; }));
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeBox(FVector(150, 150, 10));
    D.Transform = FTransform(FVector(0, 0, -10));
    FCollisionProfile::Get().GetProfileSettings(FName("BlockAllDynamic"), D.Collision);
    const FPhysicsBodyHandle Platform = Scene.CreateBody(D);
    FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));
    ASSERT_TRUE(M.IsMovingOnGround());
    Walk(M, FVector::ZeroVector, 0.1);
    EXPECT_TRUE(M.GetMovementBase() == Platform);
    // The platform slides 1 m along Y and rises 50 cm over two seconds; the walker goes along.
    for (int32 i = 1; i <= 120; ++i)
    {
        const double A = i / 120.0;
        Scene.SetBodyTransform(Platform, FTransform(FVector(0, 100.0 * A, -10 + 50.0 * A)));
        M.Tick(Dt, FVector::ZeroVector);
    }
    EXPECT_NEAR(M.GetLocation().Y, 100.0, 1.0);
    EXPECT_NEAR(FeetZ(M), 50.0 + 2.15, 1.0);
    EXPECT_TRUE(M.IsMovingOnGround());
}

TEST(CharacterMover, TeleportFindsAFreeSpot)
{
    FPhysicsScene Scene;
    AddMeshGround(Scene, MakeGridMesh(10, 100.0, FVector(-500, -500, 0), [](double, double) { return 0.0; }));
    // A crate where the worker is sent.
    AddStaticBox(Scene, FVector(300, 0, 50), FVector(50, 50, 50));
    FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));
    EXPECT_TRUE(M.IsEncroached(FVector(300, 0, 95)));
    ASSERT_TRUE(M.TeleportTo(FVector(300, 0, 95)));
    EXPECT_FALSE(M.IsEncroached(M.GetLocation()));
    EXPECT_LT((M.GetLocation() - FVector(300, 0, 95)).Size(), 300.0);
    // Without the search it goes exactly there; a non-finite target is refused.
    EXPECT_TRUE(M.TeleportTo(FVector(-200, 0, 95), false));
    EXPECT_TRUE(M.GetLocation().Equals(FVector(-200, 0, 95), 2.0));
    const FVector Before = M.GetLocation();
    EXPECT_FALSE(M.TeleportTo(FVector(NAN, 0, 0)));
    EXPECT_TRUE(M.GetLocation().Equals(Before, 1e-9));
    // Walled in on every side and above: no spot, and the worker stays put.
    FPhysicsScene Sealed;
    AddStaticBox(Sealed, FVector(0, 0, 0), FVector(2000, 2000, 2000));
    FCharacterMover Stuck(Sealed, WorkerSettings(), FVector(5000, 0, 0));
    EXPECT_FALSE(Stuck.TeleportTo(FVector(0, 0, 0)));
    EXPECT_TRUE(Stuck.GetLocation().Equals(FVector(5000, 0, 0), 1e-9));
}

TEST(CharacterMover, ServerChecksClientMoves)
{
    FPhysicsScene Scene;
    AddMeshGround(Scene, MakeGridMesh(10, 100.0, FVector(-500, -500, 0), [](double, double) { return 0.0; }));
    // A wall across x = 100.
    AddStaticBox(Scene, FVector(100, 0, 150), FVector(5, 400, 150));
    FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));
    const FVector Start = M.GetLocation();
    struct FCase
    {
        const char* Name;
        FVector Offset;
        double Seconds;
        bool bAccept;
    };
    const FCase Cases[] = {
        {"a walking step", FVector(0, 7.5, 0), Dt, true},
        {"too far for the time", FVector(0, 60, 0), Dt, false},
        {"through the wall", FVector(180, 0, 0), 0.5, false},
        {"into the ground", FVector(0, 0, -40), Dt, false},
        {"not a number", FVector(NAN, 0, 0), Dt, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        M.TeleportTo(Start, false);
        EXPECT_EQ(M.ServerAcceptClientMove(Start + C.Offset, C.Seconds), C.bAccept);
        EXPECT_TRUE(M.GetLocation().Equals(C.bAccept ? Start + C.Offset : Start, 0.5));
    }
}

TEST(CharacterMover, RebuiltChunkColliderNeverLetsTheWalkerFallThrough)
{
    FPhysicsScene Scene;
    auto Chunk = [](double DigDepth) {
        // A chunk of ground 8 m across with a pit dug away from where the worker stands.
        return MakeGridMesh(32, 25.0, FVector(-400, -400, 0), [=](double X, double Y) {
            return (X > 200 && Y > 200) ? -DigDepth : 0.0;
        });
    };
    FTestGridMesh First = Chunk(0.0);
    const FPhysicsBodyHandle Ground = AddMeshGround(Scene, First);
    FCharacterMover M(Scene, WorkerSettings(), FVector(0, 0, 95));
    ASSERT_TRUE(M.IsMovingOnGround());
    for (int32 Rebuild = 1; Rebuild <= 5; ++Rebuild)
    {
        // Cook the new collider on a worker while the game keeps ticking with the old one.
        TFuture<TSharedPtr<FPhysicsTriangleMesh>> Cooked = Async(EAsyncExecution::ThreadPool, [=] {
            FTestGridMesh Next = Chunk(20.0 * Rebuild);
            return FPhysicsTriangleMesh::Build(Next.Positions, Next.Indices);
        });
        do
        {
            // Pacing back and forth about the start, well away from the pit.
            const double Pace = M.GetLocation().X > 0.0 ? -0.3 : 0.3;
            Scene.Step(Dt);
            M.Tick(Dt, FVector(Pace, 0, 0));
            ASSERT_LT(std::fabs(M.GetLocation().X), 150.0);
            ASSERT_TRUE(M.IsMovingOnGround());
            ASSERT_NEAR(FeetZ(M), 2.15, 0.5);
        } while (!Cooked.IsReady());
        Scene.SetBodyShape(Ground, FPhysicsShapeDesc::MakeTriangleMesh(Cooked.Get()));
        for (int32 i = 0; i < 5; ++i)
        {
            Scene.Step(Dt);
            M.Tick(Dt, FVector::ZeroVector);
            ASSERT_TRUE(M.IsMovingOnGround());
            ASSERT_NEAR(FeetZ(M), 2.15, 0.5);
        }
    }
}

TEST(CharacterMover, WalkOverRoughGroundFollowsItsPath)
{
    // Two chunks of rough dug ground, the second turned and lifted a little so its collider
    // has a transform of its own, a kerb, a wall to slide along and a ledge to fall from. The
    // worker walks a fixed course over them, jumps once and lands; where it is at each mark is
    // pinned, so a change in how its sweeps find the ground shows at once.
    FPhysicsScene Scene;
    auto Rough = [](double X, double Y) {
        return 30.0 * std::sin(X * 0.013) * std::cos(Y * 0.011) + 4.0 * std::sin(X * 0.21 + Y * 0.17);
    };
    AddMeshGround(Scene, MakeGridMesh(32, 25.0, FVector(-400, -400, 0), Rough));
    {
        FTestGridMesh Far = MakeGridMesh(32, 25.0, FVector(-400, -400, 0), Rough);
        FPhysicsBodyDesc D;
        D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(FPhysicsTriangleMesh::Build(Far.Positions, Far.Indices));
        D.Transform = FTransform(FQuat(FVector(0, 0, 1), 0.3), FVector(790, 0, -60));
        FCollisionProfile::Get().GetProfileSettings(FName("BlockAll"), D.Collision);
        D.bStatic = true;
        Scene.CreateBody(D);
    }
    AddStaticBox(Scene, FVector(150, 120, 0), FVector(40, 40, 45));
    AddStaticBox(Scene, FVector(0, -330, 60), FVector(400, 20, 120));
    FCharacterMover M(Scene, WorkerSettings(), FVector(-250, -150, 140));
    struct FLeg
    {
        FVector Input;
        int32 Ticks;
        bool bJump;
    };
    const FLeg Legs[] = {
        {FVector(1, 0.6, 0), 50, false},  {FVector(0.3, -1, 0), 60, false}, {FVector(1, -0.4, 0), 70, false},
        {FVector(1, 0.2, 0), 80, true},   {FVector(-0.5, 1, 0), 60, false}, {FVector(0, 0, 0), 40, false},
    };
    struct FMark
    {
        FVector Location;
        EMoverMode Mode;
    };
    // Along the wall, off the first chunk's edge in mid-fall, over the turned chunk after the
    // jump, back up its slope, and standing.
    const FMark Marks[] = {
        {FVector(-79.852062, -47.911237, 75.726085), EMoverMode::Walking},
        {FVector(76.695737, -275.904415, 72.547443), EMoverMode::Walking},
        {FVector(567.030390, -310.481638, 48.398930), EMoverMode::Falling},
        {FVector(1156.176028, -276.678667, 41.649043), EMoverMode::Walking},
        {FVector(1008.179777, 114.816444, 35.259539), EMoverMode::Walking},
        {FVector(1003.574945, 124.026214, 35.141683), EMoverMode::Walking},
    };
    static_assert(std::size(Marks) == std::size(Legs));
    for (size_t Leg = 0; Leg < std::size(Legs); ++Leg)
    {
        SCOPED_TRACE(Leg);
        for (int32 i = 0; i < Legs[Leg].Ticks; ++i)
        {
            if (Legs[Leg].bJump && i == 10)
            {
                M.Jump();
            }
            Scene.Step(Dt);
            M.Tick(Dt, Legs[Leg].Input.GetClampedToMaxSize(1.0));
        }
        EXPECT_NEAR(M.GetLocation().X, Marks[Leg].Location.X, 1e-3);
        EXPECT_NEAR(M.GetLocation().Y, Marks[Leg].Location.Y, 1e-3);
        EXPECT_NEAR(M.GetLocation().Z, Marks[Leg].Location.Z, 1e-3);
        EXPECT_EQ(M.GetMovementMode(), Marks[Leg].Mode);
    }
}

TEST(CharacterMover, StandsOnlyWhereTheGroundItTouchesIsWalkable)
{
    // A capsule put down exactly over a point of the ground touches it with its lowest point,
    // so the contact's own normal is level whatever the faces meeting there. It stands when
    // one of those faces could be walked on (a blunt knoll, a platform's edge) and slips off a
    // spike whose faces are all too steep, down to the floor around it.
    struct FCase
    {
        const char* Name;
        double PeakCm;     // the one raised grid point at (0, 0), 25 cm from its neighbours
        double PlatformX;  // > 0: a 1 m platform instead, whose edge runs at x = -PlatformX
        double StartX;
        bool bStaysUp;
    };
    const FCase Cases[] = {
        {"knoll, faces 39 degrees", 20.0, 0.0, 0.0, true},
        {"spike, faces 61 degrees", 45.0, 0.0, 0.0, false},
        {"spike, faces 70 degrees", 70.0, 0.0, 0.0, false},
        {"perched on a platform's edge", 0.0, 20.0, 0.0, true},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FPhysicsScene Scene;
        AddMeshGround(Scene, MakeGridMesh(40, 25.0, FVector(-500, -500, 0),
                                          [&](double X, double Y) { return X == 0.0 && Y == 0.0 ? C.PeakCm : 0.0; }));
        double TopZ = C.PeakCm;
        if (C.PlatformX > 0.0)
        {
            AddStaticBox(Scene, FVector(-C.PlatformX + 200.0, 0, 50), FVector(200, 200, 50));
            TopZ = 100.0;
        }
        FCharacterMover M(Scene, WorkerSettings(), FVector(C.StartX, 0, TopZ + 92.0 + 3.0));
        for (int32 i = 0; i < 120; ++i)
        {
            Scene.Step(Dt);
            M.Tick(Dt, FVector::ZeroVector);
        }
        EXPECT_TRUE(M.IsMovingOnGround());
        if (C.bStaysUp)
        {
            EXPECT_GT(FeetZ(M), TopZ - 8.0);
            EXPECT_NEAR(M.GetLocation().X, C.StartX, 0.5);
        }
        else
        {
            EXPECT_NEAR(FeetZ(M), 2.15, 0.5);
            EXPECT_GT(Horizontal2D(M.GetLocation()), 34.0);
        }
    }
}
