#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Physics/CharacterMover.h"
#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
/// A dug 32-voxel (800 cm) chunk's mesh at the voxel size of 25 cm: the ground surface and four
/// tunnel floors and roofs below it, 32 x 32 quads each, 10,240 triangles in all.
struct FChunkMesh
{
    TArray<FVector> Positions;
    TArray<int32> Indices;
};

FChunkMesh MakeChunkMesh(int32 Seed)
{
    FChunkMesh M;
    constexpr int32 Cells = 32;
    constexpr double Cell = 25.0;
    constexpr int32 N = Cells + 1;
    for (int32 Layer = 0; Layer < 5; ++Layer)
    {
        const int32 Base = int32(M.Positions.size());
        for (int32 y = 0; y < N; ++y)
        {
            for (int32 x = 0; x < N; ++x)
            {
                const double X = x * Cell, Y = y * Cell;
                const double Z = 700.0 - Layer * 150.0 + 30.0 * std::sin(X * 0.013 + Seed + Layer) * std::cos(Y * 0.011 - Seed) +
                                 4.0 * std::sin(X * 0.21 + Y * 0.17);
                M.Positions.emplace_back(X, Y, Z);
            }
        }
        for (int32 y = 0; y < Cells; ++y)
        {
            for (int32 x = 0; x < Cells; ++x)
            {
                const int32 A = Base + y * N + x, B = A + 1, C = A + N, D = C + 1;
                M.Indices.insert(M.Indices.end(), {A, B, D, A, D, C});
            }
        }
    }
    return M;
}

FBodyCollisionSettings ProfileSettings(const char* Name)
{
    FBodyCollisionSettings S;
    FCollisionProfile::Get().GetProfileSettings(FName(Name), S);
    return S;
}
} // namespace

// Cooking one chunk's collider (done on a worker after every re-mesh).
static void BM_PhysicsChunkColliderBuild(benchmark::State& State)
{
    const FChunkMesh M = MakeChunkMesh(1);
    for (auto _ : State)
    {
        TSharedPtr<FPhysicsTriangleMesh> Mesh = FPhysicsTriangleMesh::Build(M.Positions, M.Indices);
        benchmark::DoNotOptimize(Mesh.get());
    }
    State.counters["triangles"] = double(M.Indices.size() / 3);
    State.SetItemsProcessed(State.iterations() * int64(M.Indices.size() / 3));
}
BENCHMARK(BM_PhysicsChunkColliderBuild)->Unit(benchmark::kMillisecond);

// Sixteen chunks cooked across the worker pool, as a blast that re-meshes a neighbourhood does.
static void BM_PhysicsChunkColliderBuildParallel16(benchmark::State& State)
{
    const FChunkMesh M = MakeChunkMesh(2);
    TArray<TSharedPtr<FPhysicsTriangleMesh>> Out(16);
    for (auto _ : State)
    {
        ParallelFor(16, [&](int32 i) { Out[size_t(i)] = FPhysicsTriangleMesh::Build(M.Positions, M.Indices); });
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * 16);
}
BENCHMARK(BM_PhysicsChunkColliderBuildParallel16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Swapping a cooked collider into a chunk's body on the game thread.
static void BM_PhysicsChunkColliderSwap(benchmark::State& State)
{
    FPhysicsScene Scene;
    const FChunkMesh M = MakeChunkMesh(3);
    TSharedPtr<FPhysicsTriangleMesh> Meshes[2] = {FPhysicsTriangleMesh::Build(M.Positions, M.Indices),
                                                  FPhysicsTriangleMesh::Build(M.Positions, M.Indices)};
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(Meshes[0]);
    D.Collision = ProfileSettings("BlockAll");
    D.bStatic = true;
    const FPhysicsBodyHandle Chunk = Scene.CreateBody(D);
    int32 Next = 1;
    for (auto _ : State)
    {
        Scene.SetBodyShape(Chunk, FPhysicsShapeDesc::MakeTriangleMesh(Meshes[Next]));
        Next ^= 1;
    }
}
BENCHMARK(BM_PhysicsChunkColliderSwap)->Unit(benchmark::kMicrosecond);

namespace
{
/// A site: 600 chunk colliders (20 x 10 chunks, three deep), four walking workers and 200
/// loose bodies, half resting and half kept tumbling. The chunks share one cooked mesh (each at its
/// own place), which costs the simulation the same as distinct meshes and saves the set-up time.
struct FSiteScene
{
    FPhysicsScene Scene;
    TSharedPtr<FPhysicsTriangleMesh> Ground;
    TArray<TUniquePtr<FCharacterMover>> Workers;
    TArray<FPhysicsBodyHandle> Resting;
    TArray<FPhysicsBodyHandle> Tumbling;
    int64 Frame = 0;

    FSiteScene()
    {
        const FChunkMesh M = MakeChunkMesh(4);
        Ground = FPhysicsTriangleMesh::Build(M.Positions, M.Indices);
        for (int32 z = 0; z < 3; ++z)
        {
            for (int32 y = 0; y < 10; ++y)
            {
                for (int32 x = 0; x < 20; ++x)
                {
                    FPhysicsBodyDesc D;
                    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(Ground);
                    D.Transform = FTransform(FVector(x * 800.0, y * 800.0, -z * 800.0));
                    D.Collision = ProfileSettings("BlockAll");
                    D.bStatic = true;
                    Scene.CreateBody(D);
                }
            }
        }
        for (int32 i = 0; i < 200; ++i)
        {
            FPhysicsBodyDesc D;
            D.Shape = FPhysicsShapeDesc::MakeBox(FVector(15, 15, 15));
            // The resting half lies far from where the tumbling half lands, so it sleeps.
            const double OffsetX = i < 100 ? 8000.0 : 0.0;
            const int32 k = i % 100;
            D.Transform = FTransform(FVector(OffsetX + 400.0 + (k % 10) * 80.0, 400.0 + (k / 10) * 80.0, 820.0 + (k % 3) * 40.0));
            D.Collision = ProfileSettings("PhysicsActor");
            D.Collision.Responses.SetResponse(ECC_Pawn, ECR_Ignore);
            D.bSimulatePhysics = true;
            D.MassKg = 5.0;
            D.LinearDamping = 0.4;
            D.AngularDamping = 0.6;
            D.bUseCCD = true;
            (i < 100 ? Resting : Tumbling).push_back(Scene.CreateBody(D));
        }
        FCharacterMoverSettings S;
        S.MaxWalkSpeed = 450.0;
        S.MaxStepHeight = 40.0;
        S.WalkableFloorAngleDegrees = 50.0;
        for (int32 i = 0; i < 4; ++i)
        {
            Workers.push_back(std::make_unique<FCharacterMover>(Scene, S, FVector(2000.0 + i * 500.0, 3000.0, 860.0)));
        }
        // Let everything settle so the resting half is asleep.
        for (int32 i = 0; i < 240; ++i)
        {
            Scene.Step(1.0 / 60.0);
        }
    }

    void Frame60()
    {
        // Each tumbling body is flung again every 100 frames, so about all of them stay in flight.
        const FPhysicsBodyHandle Fling = Tumbling[size_t(Frame % int64(Tumbling.size()))];
        const double A = double(Frame) * 0.37;
        Scene.AddImpulse(Fling, FVector(std::cos(A) * 150.0, std::sin(A) * 150.0, 450.0), true);
        Scene.AddAngularImpulseInRadians(Fling, FVector(3.0, 2.0, 1.0), true);
        Scene.Step(1.0 / 60.0);
        for (size_t i = 0; i < Workers.size(); ++i)
        {
            const double A = double(Frame) * 0.02 + double(i);
            Workers[i]->Tick(1.0 / 60.0, FVector(std::cos(A), std::sin(A), 0.0));
        }
        ++Frame;
    }
};
} // namespace

// One 60 Hz frame of the site: the physics step plus the four workers' movement.
static void BM_PhysicsStepSite(benchmark::State& State)
{
    static FSiteScene Site;
    for (auto _ : State)
    {
        Site.Frame60();
    }
    int32 Awake = 0;
    for (const FPhysicsBodyHandle& B : Site.Tumbling)
    {
        Awake += Site.Scene.IsBodyAwake(B) ? 1 : 0;
    }
    for (const FPhysicsBodyHandle& B : Site.Resting)
    {
        Awake += Site.Scene.IsBodyAwake(B) ? 1 : 0;
    }
    State.counters["bodies"] = double(Site.Scene.GetNumBodies());
    State.counters["awake"] = double(Awake);
}
BENCHMARK(BM_PhysicsStepSite)->Unit(benchmark::kMillisecond);

// The four workers' movement alone (sweeps against the terrain colliders).
static void BM_PhysicsCharacterTick(benchmark::State& State)
{
    FPhysicsScene Scene;
    const FChunkMesh M = MakeChunkMesh(5);
    FPhysicsBodyDesc D;
    D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(FPhysicsTriangleMesh::Build(M.Positions, M.Indices));
    D.Collision = ProfileSettings("BlockAll");
    D.bStatic = true;
    Scene.CreateBody(D);
    FCharacterMover Worker(Scene, FCharacterMoverSettings(), FVector(400, 250, 860));
    int64 Frame = 0;
    for (auto _ : State)
    {
        // Round and round, steered back towards the chunk's middle so it never walks off.
        const double A = double(Frame++) * 0.05;
        const FVector Back = (FVector(400, 400, 0) - FVector(Worker.GetLocation().X, Worker.GetLocation().Y, 0)) / 300.0;
        Worker.Tick(1.0 / 60.0, FVector(std::cos(A), std::sin(A), 0.0) + Back);
    }
    // Still walking on the chunk at the end: the time is a walker's, not a faller's.
    State.counters["walking"] = Worker.GetMovementMode() == EMoverMode::Walking ? 1.0 : 0.0;
}
BENCHMARK(BM_PhysicsCharacterTick)->Unit(benchmark::kMicrosecond);

// One step of 160 pile balls lying on a 4 x 4 patch of chunk colliders and kept awake, as the
// strokes of a digging crew keep the piles beside them: Arg 1 keeps each pair's mesh
// triangles between steps, Arg 0 walks the chunk's tree every step (the library's way).
static void BM_PhysicsStepAwakePilesOnChunks(benchmark::State& State)
{
    FPhysicsSceneSettings Settings;
    Settings.bKeepMeshTriangles = State.range(0) != 0;
    FPhysicsScene Scene(Settings);
    const FChunkMesh M = MakeChunkMesh(4);
    const TSharedPtr<FPhysicsTriangleMesh> Ground = FPhysicsTriangleMesh::Build(M.Positions, M.Indices);
    for (int32 y = 0; y < 4; ++y)
    {
        for (int32 x = 0; x < 4; ++x)
        {
            FPhysicsBodyDesc D;
            D.Shape = FPhysicsShapeDesc::MakeTriangleMesh(Ground);
            D.Transform = FTransform(FVector(x * 800.0, y * 800.0, 0.0));
            D.Collision = ProfileSettings("BlockAll");
            D.bStatic = true;
            Scene.CreateBody(D);
        }
    }
    TArray<FPhysicsBodyHandle> Piles;
    for (int32 i = 0; i < 160; ++i)
    {
        FPhysicsBodyDesc D;
        // Balls of 8 to 120 litres as the piles' (0.738 of the clod radius), damped as they are.
        D.Shape = FPhysicsShapeDesc::MakeSphere(0.738 * std::cbrt((8.0 + double(i % 8) * 16.0) * 238.7324));
        D.Transform = FTransform(FVector(150.0 + (i % 16) * 190.0, 150.0 + (i / 16) * 300.0, 780.0));
        D.Collision = ProfileSettings("PhysicsActor");
        D.bSimulatePhysics = true;
        D.MassKg = 1.6 * (8.0 + double(i % 8) * 16.0);
        D.LinearDamping = 0.35;
        D.AngularDamping = 2.5;
        Piles.push_back(Scene.CreateBody(D));
    }
    for (int32 i = 0; i < 180; ++i)
    {
        Scene.Step(1.0 / 60.0);
    }
    const int64 WalksBefore = Scene.GetNumMeshTreeWalks();
    int64 Steps = 0;
    for (auto _ : State)
    {
        if (Steps % 30 == 0)
        {
            for (const FPhysicsBodyHandle& Pile : Piles)
            {
                Scene.WakeBody(Pile);
            }
        }
        Scene.Step(1.0 / 60.0);
        ++Steps;
    }
    int32 Awake = 0;
    for (const FPhysicsBodyHandle& Pile : Piles)
    {
        Awake += Scene.IsBodyAwake(Pile) ? 1 : 0;
    }
    State.counters["awake"] = double(Awake);
    State.counters["walks_per_step"] = double(Scene.GetNumMeshTreeWalks() - WalksBefore) / double(std::max<int64>(Steps, 1));
}
BENCHMARK(BM_PhysicsStepAwakePilesOnChunks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
