/*
 * Turns components into a render scene and checks that one instanced primitive comes out, once for
 * a spline piece that the renderer bends and once for fifty tinted copies. Each test builds its
 * world through the fixture, registers a component under the fixture's root, sets it up and then
 * gathers. The first test draws the gathered scene and a CPU-bent twin and compares them pixel by
 * pixel; the second reads the gathered list without drawing. The fixture has to outlive every
 * component pointer, as its destructor ends the world and purges the objects.
 */
#include "../RenderTestUtil.h"

#include "Engine/Image/Image.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

#include <cstdlib>

namespace
{
// World has to stay declared before Actor, because Actor's initializer reads it. If no world is
// made Actor is null, which is why the tests assert Actor before anything else.
struct FWorldFixture
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_InstanceTest"));
    AActor* Actor = World ? World->SpawnActor<AActor>(FVector(0, 0, 0), FRotator(0, 0, 0)) : nullptr;

    ~FWorldFixture()
    {
        if (World)
        {
            World->EndWorld(EEndPlayReason::Quit, true);
            FObjectTable::Get().PurgeGarbage();
        }
    }

    // Made on the first call and handed back on later ones, so components of one test share a
    // parent. Needs a spawned Actor.
    USceneComponent* Root()
    {
        if (!Actor->GetRootComponent())
        {
            USceneComponent* Root = NewObject<USceneComponent>(Actor, nullptr, FName("Root"));
            Actor->SetRootComponent(Root);
            Root->RegisterComponent();
        }
        return Actor->GetRootComponent();
    }
};

// A bar 200 cm along x, cut into twenty slices so that it can follow a curve.
TSharedPtr<FRenderMesh> SlicedBar()
{
    // 21 rings of four corners give 84 vertices, and 20 slices of four sides 160 triangles; the
    // two ends stay open.
    FRenderMeshSection S;
    for (int32 I = 0; I <= 20; ++I)
    {
        const float X = 10.0f * float(I);
        for (const FRenderVec3 Corner : {FRenderVec3{X, -8, -8}, FRenderVec3{X, 8, -8}, FRenderVec3{X, 8, 8}, FRenderVec3{X, -8, 8}})
        {
            S.Positions.push_back(Corner);
            // Normals point away from the bar's axis, so the corner (8, 8) gets about (0, 0.71,
            // 0.71), shared by both sides that meet there.
            S.Normals.push_back(FRenderVec3{0, Corner.Y, Corner.Z}.Normalized());
            S.Colors.push_back({1, 1, 1, 1});
        }
    }
    for (uint32 I = 0; I < 20; ++I)
    {
        for (uint32 Side = 0; Side < 4; ++Side)
        {
            // A and B lie on one ring, C and D behind them on the next. The remainder wraps the
            // last side back to the first corner: slice 0, side 3 gives A 3, B 0, C 7, D 4.
            const uint32 A = I * 4 + Side, B = I * 4 + (Side + 1) % 4, C = A + 4, D = B + 4;
            for (const uint32 K : {A, B, D, A, D, C})
            {
                S.Triangles.push_back(K);
            }
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

TEST(SplineMeshInstance, ThePieceTheRendererBendsLooksLikeTheBentCopy)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    USplineMeshComponent* Piece = NewObject<USplineMeshComponent>(F.Actor, nullptr, FName("Piece"));
    Piece->SetStaticMesh(UStaticMesh::Create(F.Actor, FName("SM_Bar"), SlicedBar()));
    Piece->SetupAttachment(F.Root());
    Piece->RegisterComponent();
    Piece->SetRelativeLocation(FVector(0, -150, -60));
    // An S bend that climbs and swings across the view.
    Piece->SetStartAndEnd(FVector(0, 0, 0), FVector(0, 500, 200), FVector(0, 300, 120), FVector(200, 300, -100));
    Piece->SetCrossScale(FVector2D(3.0, 2.0));
    FRenderScene Instanced = RenderTest::DarkScene();
    Instanced.bSunEnabled = true;
    Instanced.Sun.bCastShadows = false;
    Instanced.Sky.AmbientIntensity = 0.3f;
    FWorldSceneGatherer::Gather(F.World, Instanced, false, 90.f);
    ASSERT_EQ(Instanced.Primitives.size(), 1u);
    ASSERT_TRUE(Instanced.Primitives[0].Instances);
    ASSERT_EQ(Instanced.Primitives[0].Instances->size(), 1u);
    // Without a bent instance in the scene, the pictures below would not test the renderer's bend
    // at all.
    EXPECT_TRUE(Instanced.Primitives[0].Instances->front().IsBent());
    // The same piece bent on the CPU, drawn as a plain mesh.
    FRenderScene Plain = Instanced;
    // Plain starts as a copy, so camera, light and material match and only the way the bar is bent
    // differs.
    Plain.Primitives[0].Instances.reset();
    Plain.Primitives[0].Mesh = Piece->GetRenderMesh();
    Plain.Primitives[0].LocalToWorld = RenderConvert::ToRender(Piece->GetComponentTransform());
    Renderer->RenderFrame(Instanced, nullptr);
    // The instance count, 1 here and 0 for the plain scene, proves that the two pictures came by
    // different routes.
    EXPECT_EQ(Renderer->GetLastFrameStats().InstancesDrawn, 1);
    // Read back before the next RenderFrame, which replaces the last frame.
    const FImage A = *Renderer->ReadLastFrame();
    Renderer->RenderFrame(Plain, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().InstancesDrawn, 0);
    const FImage B = *Renderer->ReadLastFrame();
    // The pictures are written out only when this variable names a folder, for comparing them by
    // eye.
    if (const char* Dump = std::getenv("ZORV_DUMP_PICTURES"))
    {
        FImageUtils::SavePngFile(A, FString(Dump) + "/bent_gpu.png");
        FImageUtils::SavePngFile(B, FString(Dump) + "/bent_cpu.png");
    }
    int32 Covered = 0, Different = 0;
    for (int32 Y = 0; Y < A.Height; ++Y)
    {
        for (int32 X = 0; X < A.Width; ++X)
        {
            const uint8 *Pa = A.At(X, Y), *Pb = B.At(X, Y);
            Covered += Pb[0] + Pb[1] + Pb[2] > 30 ? 1 : 0;
            // The three channel differences are summed: 8 in each makes 24 and still passes, 9, 8
            // and 8 counts as different.
            Different += std::abs(Pa[0] - Pb[0]) + std::abs(Pa[1] - Pb[1]) + std::abs(Pa[2] - Pb[2]) > 24 ? 1 : 0;
        }
    }
    EXPECT_GT(Covered, 1500) << "the bar crosses much of the view";
    // Integer division: 1501 covered pixels give a limit of 15, so 14 may differ.
    EXPECT_LT(Different, Covered / 100) << "the GPU's bend is the CPU's";
}

TEST(SplineMeshInstance, TintedInstancesBecomeOneInstancedPrimitiveWithTheirColours)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    UInstancedStaticMeshComponent* Clods = NewObject<UInstancedStaticMeshComponent>(F.Actor, nullptr, FName("Clods"));
    Clods->SetStaticMesh(UStaticMesh::Create(F.Actor, FName("SM_Clod"), RenderTest::MakeCube({1, 1, 1, 1})));
    Clods->SetupAttachment(F.Root());
    Clods->RegisterComponent();
    // Three floats per instance are read as red, green and blue; the slots must exist before
    // values are set.
    Clods->SetNumCustomDataFloats(3);
    TArray<FTransform> Places;
    for (int32 I = 0; I < 50; ++I)
    {
        Places.push_back(FTransform(FVector(500, 20.0 * I, 0)));
    }
    Clods->AddInstances(Places, true);
    Clods->SetCustomDataValue(7, 0, 0.25f);
    Clods->SetCustomDataValue(7, 1, 0.5f);
    Clods->SetCustomDataValue(7, 2, 0.75f);
    ASSERT_TRUE(Clods->CanDrawInstanced());
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 1u);
    ASSERT_TRUE(Scene.Primitives[0].Instances);
    const TArray<FRenderInstance>& Copies = *Scene.Primitives[0].Instances;
    ASSERT_EQ(Copies.size(), 50u);
    EXPECT_FLOAT_EQ(Copies[7].Tint.R, 0.25f);
    EXPECT_FLOAT_EQ(Copies[7].Tint.G, 0.5f);
    EXPECT_FLOAT_EQ(Copies[7].Tint.B, 0.75f);
    EXPECT_FLOAT_EQ(Copies[8].Tint.R, 0.f) << "an unset colour float is 0";
    // Row 1, column 3 holds the Y translation: instance 7 stands at 7 * 20 = 140.
    EXPECT_FLOAT_EQ(Copies[7].LocalToWorld.At(1, 3), 140.f);
    // Half the diagonal of a cube 100 cm wide: 50 * sqrt(3) = 86.6.
    EXPECT_NEAR(Copies[7].Radius, 86.6f, 0.1f);
    // A moved instance is drawn where it went: the list is remade after a change.
    Clods->UpdateInstanceTransform(7, FTransform(FVector(500, 0, 300)), true);
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    // The list is fetched from the scene again, as Copies refers to the one gathered before the
    // move.
    EXPECT_FLOAT_EQ((*Scene.Primitives[0].Instances)[7].LocalToWorld.At(2, 3), 300.f);
}
} // namespace
