/*
 * Drives whole worlds frame by frame and checks that actors, their components, the physics scene
 * and character movement agree. The fixture gives each test a world that has begun play; a test
 * spawns actors into it, ticks it, then reads locations, traces or counters. Simulated bodies move
 * their components, while teleports and new meshes go the other way, from component to scene.
 * Expected heights follow from the shapes: a box rests at its half extent, a walker at its half
 * height plus a small gap. Tests of background cooking tick until the cook is done, as its length
 * in frames is not fixed.
 */
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/World.h"
#include "Engine/Physics/PhysicsHandleComponent.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Physics/ProceduralMeshCollision.h"
#include "Engine/Render/MeshSectionBuilder.h"
#include "PhysicsTestActors.h"
#include "PhysicsTestMeshes.h"

#include <gtest/gtest.h>

namespace
{
// Owns one world per test. Play has begun before a test spawns anything, so actors come to life as
// they are spawned.
class PhysicsWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(nullptr, FName("PhysicsTestWorld"));
        World->BeginPlay();
    }
    void TearDown() override
    {
        // The world ends before the purge, so that its objects are already given up when the
        // garbage is collected.
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
    // The ground is cooked on the spot unless bAsync is set, so a test can drop things on it from
    // the first frame.
    APhysicsTestGround* SpawnGround(double DigDepth = 0.0, bool bAsync = false)
    {
        APhysicsTestGround* Ground = World->SpawnActor<APhysicsTestGround>(nullptr, FVector::ZeroVector, FRotator());
        SetGround(Ground, DigDepth, bAsync);
        return Ground;
    }
    static void SetGround(APhysicsTestGround* Ground, double DigDepth, bool bAsync)
    {
        // 32 cells of 25 cm cover -400 to 400 on both axes. The comparison is strict, so the first
        // lowered vertices are at 225 and the cells from 200 to 225 form the slope into the pit;
        // (300, 300) lies on its flat floor.
        FTestGridMesh M = MakeGridMesh(32, 25.0, FVector(-400, -400, 0), [=](double X, double Y) { return (X > 200 && Y > 200) ? -DigDepth : 0.0; });
        Ground->Chunk->SetTriangleMeshCollision(M.Positions, M.Indices, bAsync);
    }
    void Frames(int32 N)
    {
        for (int32 i = 0; i < N; ++i)
        {
            // A fixed step keeps the timing repeatable: 60 frames are one simulated second.
            World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
    }
    UWorld* World = nullptr;
};
} // namespace

TEST_F(PhysicsWorldTest, LooseBoxFallsOntoChunkAndTracesNameTheActor)
{
    ASSERT_NE(UPhysicsWorldSubsystem::Get(World), nullptr);
    APhysicsTestGround* Ground = SpawnGround();
    APhysicsTestBox* Item = World->SpawnActor<APhysicsTestBox>(nullptr, FVector(0, 0, 200), FRotator(0, 30, 0));
    ASSERT_NE(Item, nullptr);
    Item->Box->SetMassOverrideInKg(FName(), 5.f);
    EXPECT_NEAR(Item->Box->GetMass(), 5.f, 1e-3);
    Frames(240);
    // After four seconds the box lies flat: its centre is one half extent, 15 cm, above the
    // ground, and its top at 30.
    EXPECT_NEAR(Item->GetActorLocation().Z, 15.0, 1.5);
    EXPECT_FALSE(Item->Box->RigidBodyIsAwake());

    FHitResult Hit;
    const FVector At = Item->GetActorLocation();
    // The trace runs from 500 above the centre to 500 below it, so it meets the item's top before
    // the ground.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 500), At - FVector(0, 0, 500), ECC_Visibility,
                                                FCollisionQueryParams(FName("ZorvTest"))));
    EXPECT_EQ(Hit.GetActor(), Item);
    EXPECT_EQ(Hit.GetComponent(), Item->Box.Get());
    EXPECT_NEAR(Hit.ImpactPoint.Z, 30.0, 1.5);
    // Ignoring the item, the same trace reaches the chunk.
    FCollisionQueryParams Params(FName("ZorvTest"));
    // Queries know an actor by its unique ID plus one; the bare ID would not leave this item out.
    Params.AddIgnoredActor(uint64(Item->GetUniqueID()) + 1);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 500), At - FVector(0, 0, 500), ECC_Visibility, Params));
    EXPECT_EQ(Hit.GetActor(), Ground);
    EXPECT_NEAR(Hit.ImpactNormal.Z, 1.0, 1e-4);

    // A destroyed item's body goes with it.
    Item->Destroy();
    Frames(1);
    // The same line as before, now without an ignored actor: reaching the ground shows that the
    // body is gone.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 500), At - FVector(0, 0, 500), ECC_Visibility));
    EXPECT_EQ(Hit.GetActor(), Ground);

    // Teleporting a simulated component moves its body.
    APhysicsTestBox* Other = World->SpawnActor<APhysicsTestBox>(nullptr, FVector(100, 100, 100), FRotator());
    Other->SetActorLocation(FVector(-200, -200, 300), false, nullptr, ETeleportType::TeleportPhysics);
    // Read with no frame in between, so the teleport has to reach the body at once and not at the
    // next step.
    EXPECT_NEAR(UPhysicsWorldSubsystem::Get(World)->GetScene().GetBodyTransform(Other->Box->GetBodyHandle()).Translation.X, -200.0, 1e-3);
}

TEST_F(PhysicsWorldTest, ABodyAsleepCostsItsComponentsNoTransformUpdatesUntilItMovesAgain)
{
    SpawnGround();
    APhysicsTestCountedBox* Item = World->SpawnActor<APhysicsTestCountedBox>(nullptr, FVector(0, 0, 200), FRotator(0, 30, 0));
    ASSERT_NE(Item, nullptr);
    Item->Box->SetMassOverrideInKg(FName(), 5.f);
    Frames(240);
    ASSERT_FALSE(Item->Box->RigidBodyIsAwake());
    const FTransform Rested = Item->Box->GetComponentTransform();
    // The count so far includes the fall and the settling; only what is added after this point
    // matters.
    const int32 Asleep = Item->Counter->Updates;
    Frames(30);
    EXPECT_EQ(Item->Counter->Updates, Asleep);
    // A tolerance of zero: half a second asleep may not shift the transform by even a rounding
    // error.
    EXPECT_TRUE(Item->Box->GetComponentTransform().Equals(Rested, 0.0));

    // Knocked up, it moves again and its child with it.
    Item->Box->AddImpulse(FVector(0, 0, 300), FName(), true);
    Frames(10);
    // At least one update for each of the ten frames in motion.
    EXPECT_GE(Item->Counter->Updates, Asleep + 10);
    EXPECT_GT(Item->GetActorLocation().Z, Rested.Translation.Z + 10.0);
    // The counter is attached without an offset, so its location must be that of the actor.
    EXPECT_TRUE(Item->Counter->GetComponentLocation().Equals(Item->GetActorLocation(), 1e-9));

    // Put somewhere else once it sleeps again, it is simulated from there.
    Frames(240);
    ASSERT_FALSE(Item->Box->RigidBodyIsAwake());
    // The target is 100 cm above the resting height. If the move did not wake the body, the box
    // would stay hanging there and the height check below would fail.
    Item->SetActorLocation(Rested.Translation + FVector(150, 0, 100), false, nullptr, ETeleportType::TeleportPhysics);
    Frames(120);
    EXPECT_NEAR(Item->GetActorLocation().X, Rested.Translation.X + 150.0, 5.0);
    EXPECT_NEAR(Item->GetActorLocation().Z, Rested.Translation.Z, 1.5);
}

TEST_F(PhysicsWorldTest, ATumblingBodysComponentTakesTheBodysRotationInOneTripThroughARotator)
{
    SpawnGround();
    APhysicsTestCountedBox* Item = World->SpawnActor<APhysicsTestCountedBox>(nullptr, FVector(0, 0, 300), FRotator(20, 30, 40));
    ASSERT_NE(Item, nullptr);
    // A spin about all three axes changes pitch, yaw and roll together. In 40 frames the box falls
    // about 218 of its 300 cm, so it is still tumbling in the air at the last check.
    Item->Box->SetPhysicsAngularVelocityInDegrees(FVector(250, -400, 130));
    const FPhysicsScene& Scene = UPhysicsWorldSubsystem::Get(World)->GetScene();
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        Frames(1);
        // A component keeps its rotation as pitch, yaw and roll: the body's quaternion goes
        // through that once, and no more.
        const FQuat Body = Scene.GetBodyTransform(Item->Box->GetBodyHandle()).GetRotation().Rotator().Quaternion();
        const FQuat Shown = Item->Box->GetComponentQuat();
        // Compared bit for bit on purpose: a second conversion could alter the last digits, which
        // a tolerance would hide.
        ASSERT_TRUE(Shown.X == Body.X && Shown.Y == Body.Y && Shown.Z == Body.Z && Shown.W == Body.W) << "frame " << Frame;
    }
}

TEST_F(PhysicsWorldTest, CharacterWalksOnTheChunkAndLandsAfterAFall)
{
    SpawnGround();
    // The capsule's half height is 92, so from 300 it drops about 206 cm and lands after some 0.65
    // s, within the 60 frames below.
    APhysicsTestWalker* Walker = World->SpawnActor<APhysicsTestWalker>(nullptr, FVector(0, 0, 300), FRotator());
    ASSERT_NE(Walker, nullptr);
    UCharacterMovementComponent* Move = Walker->GetCharacterMovement();
    Move->MaxWalkSpeed = 450.f;
    Move->SetWalkableFloorAngle(50.f);
    Frames(60);
    EXPECT_EQ(Walker->Landings, 1);
    EXPECT_LT(Walker->LandingVelocity.Z, -400.0);
    EXPECT_TRUE(Move->IsMovingOnGround());
    const double StandZ = Walker->GetActorLocation().Z;
    // The walker stands with its capsule 2.15 cm clear of the floor, so its centre is at 94.15.
    EXPECT_NEAR(StandZ, 92.0 + 2.15, 0.5);
    // The capsule component is the walker's one body: a trace across it names it.
    FHitResult Across;
    // The line ends at the walker's centre and so enters the capsule from the side, 34 cm before
    // its end.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Across, Walker->GetActorLocation() - FVector(200, 0, 0), Walker->GetActorLocation(), ECC_Pawn));
    EXPECT_EQ(Across.GetComponent(), Walker->Capsule.Get());
    // The mover must hold no body of its own, or the walker would be in the scene twice.
    EXPECT_FALSE(UPhysicsWorldSubsystem::Get(World)->FindMover(Move)->GetBody().IsSet());
    for (int32 i = 0; i < 30; ++i)
    {
        // Input is given again before each tick, since a tick uses it up.
        Walker->AddMovementInput(FVector(1, 0, 0));
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    // Half a second at full speed would be 225 cm; the lower bound leaves room for speeding up,
    // and the walker stays on the ground's 400 cm.
    EXPECT_GT(Walker->GetActorLocation().X, 100.0);
    EXPECT_NEAR(Move->Velocity.Size(), 450.0, 1.0);
    EXPECT_NEAR(Walker->GetActorLocation().Z, StandZ, 0.5);
    // A jump through the component leaves the ground and comes back.
    // Without input the walker brakes to a stop; a jump from there leaves the ground and lands.
    Frames(60);
    EXPECT_NEAR(Move->Velocity.Size(), 0.0, 1e-6);
    Walker->Jump();
    Frames(1);
    EXPECT_TRUE(Move->IsFalling());
    Frames(90);
    EXPECT_TRUE(Move->IsMovingOnGround());
    // One landing from the spawn drop and one from the jump; walking and braking must not add any.
    EXPECT_EQ(Walker->Landings, 2);
}

// A character's Landed sees the speed it hit the ground with, at any frame rate: a fall of
// 205.85 cm meets the ground at sqrt(2 x 980 x 205.85) = 635 cm/s, not at the speed of the
// frame before (as much as 98 cm/s slower at ten frames a second).
TEST_F(PhysicsWorldTest, LandedSeesTheSpeedOfTheImpactAtLowFrameRates)
{
    SpawnGround();
    APhysicsTestWalker* Walker = World->SpawnActor<APhysicsTestWalker>(nullptr, FVector(0, 0, 300), FRotator());
    ASSERT_NE(Walker, nullptr);
    // Stops at the first landing, or after two simulated seconds if there is none.
    for (int32 I = 0; I < 20 && Walker->Landings == 0; ++I)
    {
        World->Tick(LEVELTICK_All, 0.1f);
    }
    ASSERT_EQ(Walker->Landings, 1);
    // The last whole frame before the impact ends at 0.6 s with 588 cm/s, 47 too slow, so the
    // tolerance of 25 still tells the two speeds apart.
    EXPECT_NEAR(-Walker->LandingVelocity.Z, 635.2, 25.0);
    // After the step the movement walks again, its fall spent.
    EXPECT_TRUE(Walker->GetCharacterMovement()->IsMovingOnGround());
    EXPECT_EQ(Walker->GetCharacterMovement()->Velocity.Z, 0.0);
}

// A collider told again that it has no triangles is left as it is; one that had some, or gets
// some, changes.
TEST_F(PhysicsWorldTest, AColliderToldItHasNoTrianglesAgainIsLeftAsItIs)
{
    APhysicsTestGround* Ground = SpawnGround();
    UPrimitiveComponent& Chunk = *Ground->Chunk;
    const FPhysicsScene& Scene = UPhysicsWorldSubsystem::Get(World)->GetScene();
    FHitResult Hit;
    // Reads the scene's counter afresh at each call, so it can be compared with the value kept in
    // Before.
    const auto Changes = [&] { return Scene.GetNumShapeChanges(); };
    int64 Before = Changes();
    // The ground had triangles until now, so this first empty call does count as a change.
    Chunk.SetTriangleMeshCollision({}, {}, false);
    EXPECT_EQ(Changes(), Before + 1) << "the ground's triangles go";
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 100), FVector(0, 0, -100), ECC_Visibility));
    Before = Changes();
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Chunk.SetTriangleMeshCollision({}, {}, false);
        // Two vertices and two indices cannot form a triangle, so this input must be treated like
        // the empty one.
        Chunk.SetTriangleMeshCollision({FVector(0, 0, 0), FVector(100, 0, 0)}, {0, 1}, false);
    }
    EXPECT_EQ(Changes(), Before) << "still none";
    SetGround(Ground, 0.0, false);
    // Going from no triangles to a whole ground is a single shape change, and the trace below
    // finds it without a frame run.
    EXPECT_EQ(Changes(), Before + 1);
    EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0, 0, 100), FVector(0, 0, -100), ECC_Visibility));
}

// Replaces the ground under a standing walker several times and checks on every frame that it
// keeps its footing while the cook is running and when the result is swapped in.
TEST_F(PhysicsWorldTest, AsyncCookedChunkColliderSwapsInWithoutAFallThrough)
{
    APhysicsTestGround* Ground = SpawnGround();
    APhysicsTestWalker* Walker = World->SpawnActor<APhysicsTestWalker>(nullptr, FVector(0, 0, 92), FRotator());
    Frames(10);
    ASSERT_TRUE(Walker->GetCharacterMovement()->IsMovingOnGround());
    const double StandZ = Walker->GetActorLocation().Z;
    for (int32 Dig = 1; Dig <= 4; ++Dig)
    {
        // Only the far corner gets deeper, by 25 cm each time. The walker stands at the origin, so
        // any change in its height comes from the swap and not from the dig.
        SetGround(Ground, 25.0 * Dig, true);
        int32 Guard = 0;
        do
        {
            World->Tick(LEVELTICK_All, 1.f / 60.f);
            ASSERT_TRUE(Walker->GetCharacterMovement()->IsMovingOnGround());
            ASSERT_NEAR(Walker->GetActorLocation().Z, StandZ, 0.5);
            // Ends the test with a failure if the cook does not finish, where the loop would
            // otherwise run on.
            ASSERT_LT(++Guard, 6000);
        } while (Ground->Chunk->IsCollisionCookPending());
    }
    // The dug pit is in the new collider.
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(300, 300, 500), FVector(300, 300, -500), ECC_Visibility));
    // The fourth dig is the last: 4 x 25 = 100 cm deep.
    EXPECT_NEAR(Hit.ImpactPoint.Z, -100.0, 0.1);
}

TEST_F(PhysicsWorldTest, SpawnCollisionHandling)
{
    SpawnGround();
    // The crate spans 0.5 to 30.5 in height, just clear of the ground. Each item asked for at z =
    // 20 would span 5 to 35 and so overlap it.
    APhysicsTestBox* Crate = World->SpawnActor<APhysicsTestBox>(nullptr, FVector(0, 0, 15.5), FRotator());
    // Without simulation the crate stays where it is, so all cases meet the same obstacle.
    Crate->Box->SetSimulatePhysics(false);
    struct FCase
    {
        const char* Name;
        ESpawnActorCollisionHandlingMethod Handling;
        bool bSpawns;
        bool bMoved;
    };
    const FCase Cases[] = {
        {"always", ESpawnActorCollisionHandlingMethod::AlwaysSpawn, true, false},
        {"adjust, always spawn", ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn, true, true},
        {"adjust or refuse", ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButDontSpawnIfColliding, true, true},
        {"refuse", ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding, false, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = C.Handling;
        APhysicsTestBox* Item = World->SpawnActor<APhysicsTestBox>(nullptr, FVector(0, 0, 20), FRotator(), Params);
        // A refused spawn gives a null pointer, and the checks on location are then skipped.
        ASSERT_EQ(Item != nullptr, C.bSpawns);
        if (Item)
        {
            EXPECT_EQ(!Item->GetActorLocation().Equals(FVector(0, 0, 20), 0.01), C.bMoved);
            // Taken away so that the next case has just the crate to contend with.
            Item->Destroy();
        }
    }
}

TEST_F(PhysicsWorldTest, PhysicsHandleCarriesAndReleases)
{
    SpawnGround();
    APhysicsTestBox* Item = World->SpawnActor<APhysicsTestBox>(nullptr, FVector(0, 0, 16), FRotator());
    APhysicsTestBox* Holder = World->SpawnActor<APhysicsTestBox>(nullptr, FVector(-300, 0, 16), FRotator());
    // The handle is made after its owner was spawned, so it has to be registered by hand before it
    // can work.
    UPhysicsHandleComponent* Handle = NewObject<UPhysicsHandleComponent>(Holder);
    Handle->RegisterComponent();
    // Grabbed at its centre, so the target location below is where the centre should end up.
    Handle->GrabComponentAtLocation(Item->Box.Get(), FName(), Item->GetActorLocation());
    ASSERT_EQ(Handle->GetGrabbedComponent(), Item->Box.Get());
    Handle->SetTargetLocation(FVector(50, 20, 150));
    Frames(120);
    EXPECT_TRUE(Item->GetActorLocation().Equals(FVector(50, 20, 150), 3.0)) << Item->GetActorLocation().ToString();
    Handle->ReleaseComponent();
    EXPECT_EQ(Handle->GetGrabbedComponent(), nullptr);
    Frames(120);
    // Once let go, the box falls from 150 back to its resting height, which shows that the handle
    // no longer pulls.
    EXPECT_NEAR(Item->GetActorLocation().Z, 15.0, 2.0);
    // A component that does not simulate cannot be grabbed.
    Holder->Box->SetSimulatePhysics(false);
    // The handle is empty since the release above, so a null result here means that the grab was
    // refused.
    Handle->GrabComponentAtLocation(Holder->Box.Get(), FName(), Holder->GetActorLocation());
    EXPECT_EQ(Handle->GetGrabbedComponent(), nullptr);
}

TEST_F(PhysicsWorldTest, ProceduralMeshChunksGetCollidersThatFollowTheirRemeshes)
{
    // The mesh is local to the actor, so at x = 800 it covers world x from 400 to 1200. The traces
    // at (1100, 300) go through local (300, 300), on the floor of the pit.
    APhysicsTestChunkActor* Terrain = World->SpawnActor<APhysicsTestChunkActor>(nullptr, FVector(800, 0, 0), FRotator());
    auto Remesh = [&](double DigDepth, bool bCollision) {
        FTestGridMesh M = MakeGridMesh(32, 25.0, FVector(-400, -400, 0), [=](double X, double Y) { return (X > 200 && Y > 200) ? -DigDepth : 0.0; });
        Terrain->Chunk->CreateMeshSection(0, M.Positions, M.Indices, {}, {}, {}, {}, bCollision);
    };
    Remesh(0.0, true);
    // Spawned at standing height, so that it needs no fall before its footing can be checked.
    APhysicsTestWalker* Walker = World->SpawnActor<APhysicsTestWalker>(nullptr, FVector(800, 0, 92 + 2.15), FRotator());
    Frames(2);
    // Collision lives in a separate component that the physics layer makes for the mesh; it is
    // looked up by the mesh it belongs to.
    UPrimitiveComponent* Collider = UPhysicsWorldSubsystem::Get(World)->GetMeshColliders().FindCollider(Terrain->Chunk.Get());
    ASSERT_NE(Collider, nullptr);
    EXPECT_EQ(Collider->GetCollisionProfileName(), FName("BlockAll"));
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1100, 300, 500), FVector(1100, 300, -500), ECC_Visibility));
    EXPECT_EQ(Hit.GetActor(), Terrain);
    EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 0.1);
    const double StandZ = Walker->GetActorLocation().Z;
    ASSERT_TRUE(Walker->GetCharacterMovement()->IsMovingOnGround());

    // A dig re-meshes the chunk: the new collider is cooked on a worker while the old one serves.
    Remesh(120.0, true);
    int32 Guard = 0;
    do
    {
        // The loop ticks before it first asks about the cook, so at least one frame is checked
        // however fast the worker is.
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        ASSERT_TRUE(Walker->GetCharacterMovement()->IsMovingOnGround());
        ASSERT_NEAR(Walker->GetActorLocation().Z, StandZ, 0.5);
        ASSERT_LT(++Guard, 6000);
    } while (Collider->IsCollisionCookPending());
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1100, 300, 500), FVector(1100, 300, -500), ECC_Visibility));
    EXPECT_NEAR(Hit.ImpactPoint.Z, -120.0, 0.1);

    // A section without collision leaves no collider behind.
    Remesh(0.0, false);
    while (Collider->IsCollisionCookPending())
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    Frames(1);
    // Fails only for a hit on this terrain; a trace that meets nothing passes.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(1100, 300, 500), FVector(1100, 300, -500), ECC_Visibility) &&
                 Hit.GetActor() == Terrain);
}

TEST_F(PhysicsWorldTest, AChunkMeshWithItsColliderCookedBeforehandCollidesAsSoonAsItIsSet)
{
    APhysicsTestChunkActor* Terrain = World->SpawnActor<APhysicsTestChunkActor>(nullptr, FVector(800, 0, 0), FRotator());
    // What a mesher on a worker hands over: the built section and the collider of its float
    // positions.
    auto Built = [](double DigDepth, FRenderMeshSection& OutSection) {
        FTestGridMesh M = MakeGridMesh(32, 25.0, FVector(-400, -400, 0), [=](double X, double Y) { return (X > 200 && Y > 200) ? -DigDepth : 0.0; });
        FMeshSectionInput Input;
        Input.Positions = &M.Positions;
        Input.Triangles = &M.Indices;
        // The section is built first because the collider is made from the positions it puts out.
        EXPECT_TRUE(FMeshSectionBuilder::Build(Input, OutSection, "Chunk"));
        TArray<FVector3f> Positions;
        for (const FRenderVec3& P : OutSection.Positions)
        {
            Positions.emplace_back(P.X, P.Y, P.Z);
        }
        // Joins the section's positions with the grid's own indices, which is right only as long
        // as the builder keeps the vertices in their order.
        return FPhysicsTriangleMesh::Build(Positions, M.Indices);
    };
    FRenderMeshSection Flat;
    TSharedPtr<FPhysicsTriangleMesh> FlatCollider = Built(0.0, Flat);
    // The section is moved in, but the collider's pointer is kept here so that it can be compared
    // with the one the component holds.
    ASSERT_TRUE(Terrain->Chunk->SetMeshSection(0, std::move(Flat), true, FlatCollider));
    EXPECT_EQ(Terrain->Chunk->GetCookedCollision(), FlatCollider);
    // One step lets the physics layer make the collider component; the shape itself needs no
    // cooking.
    Frames(1);
    UPrimitiveComponent* Collider = UPhysicsWorldSubsystem::Get(World)->GetMeshColliders().FindCollider(Terrain->Chunk.Get());
    ASSERT_NE(Collider, nullptr);
    EXPECT_FALSE(Collider->IsCollisionCookPending());
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1100, 300, 500), FVector(1100, 300, -500), ECC_Visibility));
    EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 0.1);

    // A re-mesh with its collider: nothing left to cook, the dug floor is there without a step.
    FRenderMeshSection Dug;
    TSharedPtr<FPhysicsTriangleMesh> DugCollider = Built(120.0, Dug);
    ASSERT_TRUE(Terrain->Chunk->SetMeshSection(0, std::move(Dug), true, DugCollider));
    EXPECT_FALSE(Collider->IsCollisionCookPending());
    // No tick since the section was set, so the new floor at -120 must already be in the scene.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1100, 300, 500), FVector(1100, 300, -500), ECC_Visibility));
    EXPECT_NEAR(Hit.ImpactPoint.Z, -120.0, 0.1);

    // The cooked collider stands only for sections as they were: a section made the usual way,
    // or a second colliding one, leaves the cooking to the physics layer again.
    FRenderMeshSection Again;
    TSharedPtr<FPhysicsTriangleMesh> AgainCollider = Built(0.0, Again);
    // A small patch of 50 x 50 cm at a height of 300, used as a second section that collides.
    FTestGridMesh Other = MakeGridMesh(2, 25.0, FVector(0, 0, 300), [](double, double) { return 0.0; });
    Terrain->Chunk->CreateMeshSection(1, Other.Positions, Other.Indices, {}, {}, {}, {}, true);
    EXPECT_EQ(Terrain->Chunk->GetCookedCollision(), nullptr);
    // The section itself is accepted, but its collider covers section 0 alone and cannot stand for
    // the whole mesh while section 1 also collides.
    ASSERT_TRUE(Terrain->Chunk->SetMeshSection(0, std::move(Again), true, AgainCollider));
    EXPECT_EQ(Terrain->Chunk->GetCookedCollision(), nullptr) << "section 1 collides too";
    EXPECT_TRUE(Collider->IsCollisionCookPending());
    // An inconsistent section is refused and changes nothing.
    FRenderMeshSection Broken;
    Broken.Positions.resize(3);
    // Three positions allow the indices 0 to 2, so 7 points past the end.
    Broken.Triangles = {0, 1, 7};
    EXPECT_FALSE(Terrain->Chunk->SetMeshSection(0, std::move(Broken), true, AgainCollider));
    // 32 cells a side need 33 x 33 = 1089 vertices: the section set before is still in place, not
    // the three vertices of the refused one.
    EXPECT_EQ(Terrain->Chunk->GetProcMeshSection(0)->Positions.size(), size_t(33 * 33));
}

// Gives two worlds a chunk each and steps them separately, to show that a world's physics picks up
// its own meshes and leaves those of the other alone.
TEST_F(PhysicsWorldTest, CollisionSourcesAreMetThroughTheirAnnouncementsWorldByWorld)
{
    // A second world's chunk waits for its own world's step; this world's chunk, spawned
    // after play began, gets its collider on the next step.
    UWorld* Other = UWorld::CreateWorld(nullptr, FName("PhysicsOtherWorld"));
    Other->BeginPlay();
    APhysicsTestChunkActor* Far = Other->SpawnActor<APhysicsTestChunkActor>(nullptr, FVector(0, 0, 0), FRotator());
    APhysicsTestChunkActor* Near = World->SpawnActor<APhysicsTestChunkActor>(nullptr, FVector(0, 0, 0), FRotator());
    FTestGridMesh M = MakeGridMesh(4, 25.0, FVector(0, 0, 0), [](double, double) { return 0.0; });
    // Both chunks get their mesh before either world steps, so a missing collider can only be down
    // to the step.
    for (APhysicsTestChunkActor* Actor : {Far, Near})
    {
        Actor->Chunk->CreateMeshSection(0, M.Positions, M.Indices, {}, {}, {}, {}, true);
    }
    // Steps the fixture's world and not Other, so just the near chunk may have a collider
    // afterwards.
    Frames(1);
    EXPECT_NE(UPhysicsWorldSubsystem::Get(World)->GetMeshColliders().FindCollider(Near->Chunk.Get()), nullptr);
    EXPECT_EQ(UPhysicsWorldSubsystem::Get(Other)->GetMeshColliders().FindCollider(Far->Chunk.Get()), nullptr);
    Other->Tick(LEVELTICK_All, 1.f / 60.f);
    EXPECT_NE(UPhysicsWorldSubsystem::Get(Other)->GetMeshColliders().FindCollider(Far->Chunk.Get()), nullptr);
    // Further steps without a new mesh must not add a second collider for the same chunk.
    Frames(3);
    int32 Colliders = 0;
    for (UActorComponent* Component : Near->GetComponents())
    {
        // Colliders are recognised by "_Collision" in the component's name, so this count depends
        // on that naming.
        Colliders += Component->GetName().find("_Collision") != FString::npos ? 1 : 0;
    }
    EXPECT_EQ(Colliders, 1);
    // TearDown ends only the fixture's world, so the second one has to be ended here.
    Other->EndWorld(EEndPlayReason::Quit, true);
}
