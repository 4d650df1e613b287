/*
 * Builds small worlds of components, gathers each into an FRenderScene and checks the primitives,
 * lights, materials and last-drawn times that result. A scene is a snapshot: a test changes a
 * component, gathers again into the same scene and finds the old primitives replaced, not added
 * to. Components must be registered on the fixture's actor before gathering for the world to yield
 * them. Only the first test goes on to draw a frame; the others read the gathered data and so need
 * no renderer.
 */
#include "../RenderTestUtil.h"

#include <cmath>

#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/Actor.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"

namespace
{
// A quad facing -X, as a chunk's mesh section would arrive.
void FillQuad(UProceduralMeshComponent& Mesh, const FColor& Color)
{
    // Corners run so that the first triangle's edges, (0, 200, 0) and (0, 200, 200), have a cross
    // product along +X, against the -X normal.
    const TArray<FVector> Vertices = {{0, -100, -100}, {0, 100, -100}, {0, 100, 100}, {0, -100, 100}};
    const TArray<int32> Triangles = {0, 1, 2, 0, 2, 3};
    const TArray<FVector> Normals(4, FVector(-1, 0, 0));
    const TArray<FVector2D> UV0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TArray<FColor> Colors(4, Color);
    // The closing true asks for collision on the section, which the first test reads back through
    // IsSectionCollisionEnabled.
    Mesh.CreateMeshSection(0, Vertices, Triangles, Normals, UV0, {}, {}, {}, Colors, {}, true);
}

// World has to stay declared before Actor, whose initializer reads it; a failed world leaves Actor
// null and makes the destructor do nothing.
struct FWorldFixture
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_RenderTest"));
    AActor* Actor = World ? World->SpawnActor<AActor>(FVector(0, 0, 0), FRotator(0, 0, 0)) : nullptr;

    // Other tests in this process count the objects they free: leave nothing behind.
    ~FWorldFixture()
    {
        if (World)
        {
            // The world ends first, so that its objects are garbage by the time the table is
            // purged.
            World->EndWorld(EEndPlayReason::Quit, true);
            FObjectTable::Get().PurgeGarbage();
        }
    }

    // The first chunk becomes the actor's root and later ones attach to it, so moving the actor
    // carries them all. For the root, Location therefore places the actor itself; for the others
    // it is an offset from the first chunk.
    UProceduralMeshComponent* AddChunk(const char* Name, const FVector& Location)
    {
        UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>(Actor, nullptr, FName(Name));
        if (!Actor->GetRootComponent())
        {
            Actor->SetRootComponent(Mesh);
        }
        else
        {
            Mesh->SetupAttachment(Actor->GetRootComponent());
        }
        Mesh->RegisterComponent();
        Mesh->SetRelativeLocation(Location);
        return Mesh;
    }
};
} // namespace

// Follows procedural chunks from component to pixel: what is gathered, what is left out, and where
// the quad lands once its actor has moved.
TEST(WorldSceneGatherer, ProceduralMeshComponentsBecomePrimitives)
{
    FWorldFixture F;
    ASSERT_TRUE(F.World);
    ASSERT_TRUE(F.Actor);
    UProceduralMeshComponent* Chunk = F.AddChunk("Chunk_0_0_0", FVector(0, 0, 0));
    UProceduralMeshComponent* Hidden = F.AddChunk("Chunk_1_0_0", FVector(0, 800, 0));
    FillQuad(*Chunk, FColor(255, 0, 0));
    FillQuad(*Hidden, FColor(0, 255, 0));
    // The hidden chunk has a full quad of its own, so visibility alone can be what keeps it out of
    // the scene.
    Hidden->SetVisibility(false);
    auto Terrain = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Unlit);
    Chunk->SetMaterial(0, UMaterialInterface::Create(F.Actor, FName("M_Terrain"), Terrain));
    Chunk->SetCustomPrimitiveDataFloat(2, 77);
    Chunk->SetCustomPrimitiveDataFloat(9, 1); // out of range: ignored
    EXPECT_TRUE(Chunk->IsSectionCollisionEnabled(0));

    // Inconsistent data is refused and the section stays as it was.
    Chunk->CreateMeshSection(0, {{0, 0, 0}}, {0, 1, 2}, {}, {}, {}, {}, false);
    // The refused call gave one vertex but indices 0, 1 and 2. The section left standing is
    // FillQuad's, with its two triangles.
    ASSERT_EQ(Chunk->GetNumSections(), 1);
    EXPECT_EQ(Chunk->GetProcMeshSection(0)->NumTriangles(), 2);

    FRenderScene Scene = RenderTest::DarkScene();
    FWorldSceneGatherer::Gather(F.World, Scene, false);
    ASSERT_EQ(Scene.Primitives.size(), 1u);
    EXPECT_EQ(Scene.Primitives[0].Materials[0], Terrain);
    EXPECT_FLOAT_EQ(Scene.Primitives[0].CustomData[2], 77);

    FString Reason;
    IRenderer* Renderer = RenderTest::Offscreen(Reason);
    // Skipping only here lets the gathering checks above run on machines that cannot draw.
    if (!Renderer)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    F.Actor->SetActorLocation(FVector(0, 150, 0)); // moves its chunks with it
    // The scene still holds the transforms from before the move, so it must be gathered again
    // before drawing.
    FWorldSceneGatherer::Gather(F.World, Scene, false);
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    int32 X, Y;
    // The quad reaches 100 cm to each side, so after the move it covers y 50 to 250: the pixel at
    // 150 is red, the one at -150 background. The 320 by 180 given here must match the frame's
    // size.
    RenderTest::ProjectToPixel(Scene.Camera, {0, 150, 0}, 320, 180, X, Y);
    EXPECT_GT(Frame.At(X, Y)[0], 200);
    RenderTest::ProjectToPixel(Scene.Camera, {0, -150, 0}, 320, 180, X, Y);
    EXPECT_LT(Frame.At(X, Y)[0], 20);

    Chunk->ClearAllMeshSections();
    FWorldSceneGatherer::Gather(F.World, Scene, false);
    // A component with no sections left yields no primitive, though it is still registered and
    // visible.
    EXPECT_TRUE(Scene.Primitives.empty());
}

// Covers a static mesh with a dynamic material and a spot light attached to it, gathered together,
// then a gather with no world.
TEST(WorldSceneGatherer, StaticMeshesLightsAndDynamicMaterials)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    UStaticMeshComponent* Crate = NewObject<UStaticMeshComponent>(F.Actor, nullptr, FName("Crate"));
    F.Actor->SetRootComponent(Crate);
    Crate->RegisterComponent();
    EXPECT_TRUE(Crate->SetStaticMesh(UStaticMesh::Create(F.Actor, FName("SM_Crate"), RenderTest::MakeCube({1, 1, 1, 1}))));
    UMaterialInstanceDynamic* Paint = UMaterialInstanceDynamic::Create(nullptr, F.Actor);
    Paint->SetVectorParameterValue(FName("Color"), FLinearColor(0.2f, 0.4f, 0.6f, 1));
    Crate->SetMaterial(0, Paint);
    EXPECT_FLOAT_EQ(Paint->K2_GetVectorParameterValue(FName("Color")).G, 0.4f);
    // Paint was made without a parent, so the shared default material is the one its colour must
    // not leak into.
    EXPECT_NE(Paint->GetRenderMaterial(), FRenderMaterial::Default()) << "an instance never edits its parent";

    USpotLightComponent* Lamp = NewObject<USpotLightComponent>(F.Actor, nullptr, FName("HeadLamp"));
    Lamp->SetupAttachment(Crate);
    Lamp->RegisterComponent();
    // A yaw of 90 degrees turns the lamp's forward axis from +X to +Y, hence the gathered
    // direction's Y of 1.
    Lamp->SetRelativeRotation(FRotator(0, 90, 0));
    Lamp->SetOuterConeAngle(30);

    FRenderScene Scene;
    FWorldSceneGatherer::Gather(F.World, Scene, false);
    ASSERT_EQ(Scene.Primitives.size(), 1u);
    EXPECT_FLOAT_EQ(Scene.Primitives[0].Materials[0]->GetVector("Color", {}).B, 0.6f);
    ASSERT_EQ(Scene.LocalLights.size(), 1u);
    EXPECT_EQ(Scene.LocalLights[0].Type, ELocalLightType::Spot);
    EXPECT_NEAR(Scene.LocalLights[0].Direction.Y, 1, 1e-5f);
    EXPECT_FLOAT_EQ(Scene.LocalLights[0].OuterConeDeg, 30);
    // A null world still clears the primitives, so a scene that is reused cannot go on showing the
    // last world.
    FWorldSceneGatherer::Gather(nullptr, Scene, false);
    EXPECT_TRUE(Scene.Primitives.empty());
}

#include "Engine/Render/Components/InstancedStaticMeshComponent.h"

namespace
{
// A merged instanced component of cubes on the fixture's actor.
UInstancedStaticMeshComponent* MakeMergedGrass(FWorldFixture& F)
{
    // The root is a plain scene component that draws nothing, so every gathered primitive comes
    // from the instances. Call it once per fixture, as it gives the actor a new root.
    USceneComponent* Root = NewObject<USceneComponent>(F.Actor, nullptr, FName("Root"));
    F.Actor->SetRootComponent(Root);
    Root->RegisterComponent();
    UInstancedStaticMeshComponent* Grass = NewObject<UInstancedStaticMeshComponent>(F.Actor, nullptr, FName("Grass"));
    Grass->SetStaticMesh(UStaticMesh::Create(F.Actor, FName("SM_Cube"), RenderTest::MakeCube({1, 1, 1, 1})));
    Grass->SetupAttachment(Root);
    Grass->RegisterComponent();
    Grass->bMergeInstances = true;
    return Grass;
}

// Instances are grouped by 400 cm squares: x 10, 100 and 390 fall in the first, 410 in the next.
// Each square becomes one mesh holding a full copy of the cube for each of its instances.
TEST(WorldSceneGatherer, MergedInstancesDrawAsOneMeshPerSquare)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    UInstancedStaticMeshComponent* Grass = MakeMergedGrass(F);
    Grass->SetNumCustomDataFloats(3);
    // Three instances in the first 4 m square, one in the next.
    Grass->AddInstances({FTransform(FVector(10, 10, 0)), FTransform(FVector(100, 50, 0)), FTransform(FVector(390, 390, 0)),
                         FTransform(FVector(410, 10, 0))},
                        true);
    // Only red is set for instance 3. Its other two floats stay 0, so its white cube comes out as
    // (0.5, 0, 0).
    Grass->SetCustomDataValue(3, 0, 0.5f);
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 2u);
    const size_t CubeVertices = Grass->GetStaticMesh()->GetRenderMesh()->Sections[0].Positions.size();
    EXPECT_EQ(Scene.Primitives[0].Mesh->Sections[0].Positions.size(), 3 * CubeVertices);
    const FRenderMeshSection& Lone = Scene.Primitives[1].Mesh->Sections[0];
    ASSERT_EQ(Lone.Positions.size(), CubeVertices);
    EXPECT_FLOAT_EQ(Lone.Colors[0].R, 0.5f) << "the instance's tint is baked into its copy";
    EXPECT_FLOAT_EQ(Lone.Colors[0].G, 0.f);
    // Unchanged instances keep their meshes; a change rebuilds them.
    const TSharedPtr<FRenderMesh> Kept = Scene.Primitives[0].Mesh;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    // Kept holds on to the mesh, so an equal pointer means the same mesh and not a new one at a
    // reused address.
    EXPECT_EQ(Scene.Primitives[0].Mesh, Kept);
    Grass->ClearInstances();
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    EXPECT_TRUE(Scene.Primitives.empty());
}
} // namespace

namespace
{
// Gathering itself stamps the components in view with the world's time; no renderer takes part.
// The stamps are then aged by ticking the world without gathering.
TEST(WorldSceneGatherer, DrawnFramesStampWhatTheirViewSees)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    USceneComponent* Root = NewObject<USceneComponent>(F.Actor, nullptr, FName("Root"));
    F.Actor->SetRootComponent(Root);
    Root->RegisterComponent();
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1});
    // All crates share one cube but get an asset and a component of their own, since the stamp
    // checked below is kept per component.
    const auto Crate = [&](const char* Name, const FVector& Where)
    {
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(F.Actor, nullptr, FName(Name));
        Mesh->SetStaticMesh(UStaticMesh::Create(F.Actor, FName(FString("SM_") + Name), Cube));
        Mesh->SetupAttachment(Root);
        Mesh->RegisterComponent();
        Mesh->SetRelativeLocation(Where);
        return Mesh;
    };
    // The camera at the origin looks along +X with a 90 degree picture.
    UStaticMeshComponent* Ahead = Crate("Ahead", FVector(1000, 0, 0));
    UStaticMeshComponent* Aside = Crate("Aside", FVector(1000, 900, 0)); // 42 degrees off: inside
    // Exactly opposite the view; Beside is 90 degrees off it, twice the 45 degrees that half the
    // picture spans.
    UStaticMeshComponent* Behind = Crate("Behind", FVector(-1000, 0, 0));
    UStaticMeshComponent* Beside = Crate("Beside", FVector(0, 2000, 0));
    EXPECT_FALSE(Ahead->WasRecentlyRendered(0.5f)) << "never drawn";
    // Time moves on before the gather, so that a stamp of the current time differs from a plain
    // zero.
    F.World->Tick(LEVELTICK_All, 2.0f);
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    for (UStaticMeshComponent* Seen : {Ahead, Aside})
    {
        EXPECT_DOUBLE_EQ(Seen->LastRenderTime, F.World->GetTimeSeconds()) << Seen->GetName();
        EXPECT_TRUE(Seen->WasRecentlyRendered(0.5f)) << Seen->GetName();
    }
    for (UStaticMeshComponent* Unseen : {Behind, Beside})
    {
        // -1000 is the value of a component never drawn, far enough back that it does not count as
        // recent even when the world has just begun.
        EXPECT_DOUBLE_EQ(Unseen->LastRenderTime, -1000.0) << Unseen->GetName();
        EXPECT_FALSE(Unseen->WasRecentlyRendered(0.5f)) << Unseen->GetName();
    }
    // Time passes without another frame: after the tolerance it no longer counts as drawn.
    F.World->Tick(LEVELTICK_All, 0.4f);
    EXPECT_TRUE(Ahead->WasRecentlyRendered(0.5f));
    F.World->Tick(LEVELTICK_All, 0.2f);
    // 0.4 + 0.2 = 0.6 s since the stamp, past the tolerance of 0.5; after the first tick 0.4 was
    // still within it.
    EXPECT_FALSE(Ahead->WasRecentlyRendered(0.5f));
}

// A material can name scalars that each instance multiplies by one of its custom floats. One
// shared material cannot show three opacities, so every instance becomes a primitive with a
// material of its own.
TEST(WorldSceneGatherer, InstancesScaleTheirMaterialsScalarsByTheirOwnData)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    USceneComponent* Root = NewObject<USceneComponent>(F.Actor, nullptr, FName("Root"));
    F.Actor->SetRootComponent(Root);
    Root->RegisterComponent();
    auto Veil = std::make_shared<FRenderMaterial>("M_Veil", EMaterialShader::Translucent);
    Veil->SetScalarParameterValue("Opacity", 0.8f);
    // Ties Opacity to custom float 0 of the instance.
    Veil->InstanceDataScalars.push_back({"Opacity", 0});
    UInstancedStaticMeshComponent* Puffs = NewObject<UInstancedStaticMeshComponent>(F.Actor, nullptr, FName("Puffs"));
    Puffs->SetStaticMesh(UStaticMesh::Create(F.Actor, FName("SM_Puff"), RenderTest::MakeCube({1, 1, 1, 1})));
    Puffs->SetMaterial(0, UMaterialInterface::Create(F.Actor, FName("M_Veil"), Veil));
    Puffs->SetupAttachment(Root);
    Puffs->RegisterComponent();
    Puffs->SetNumCustomDataFloats(1);
    Puffs->AddInstances({FTransform(FVector(500, 0, 0)), FTransform(FVector(500, 200, 0)), FTransform(FVector(500, -200, 0))}, true);
    // With the asset's 0.8 these give opacities of 0, 0.2 and 0.8, covering nothing, a part and
    // the whole.
    const float Data[] = {0.f, 0.25f, 1.f};
    for (int32 I = 0; I < 3; ++I)
    {
        Puffs->SetCustomDataValue(I, 0, Data[I]);
    }
    EXPECT_TRUE(Puffs->HasInstanceMaterials());
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 3u);
    for (int32 I = 0; I < 3; ++I)
    {
        EXPECT_NEAR(Scene.Primitives[size_t(I)].Materials[0]->GetScalar("Opacity", -1.f), 0.8f * Data[I], 1e-6f) << I;
        // Merging such primitives would put them under one material and lose their separate
        // opacities.
        EXPECT_FALSE(Scene.Primitives[size_t(I)].bMergeable) << I;
    }
    EXPECT_FLOAT_EQ(Veil->GetScalar("Opacity", -1.f), 0.8f) << "the asset itself is never edited";
    // Without a float of its own to read, every instance wears the asset.
    Puffs->SetNumCustomDataFloats(0);
    EXPECT_FALSE(Puffs->HasInstanceMaterials());
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 3u);
    // The very same material object, not an equal copy. There are still three primitives because a
    // translucent material is drawn one by one.
    EXPECT_EQ(Scene.Primitives[0].Materials[0], Veil);
}
} // namespace

namespace
{
// Checks how a component's cull distances and its own draw distance combine into the fade range
// and the distance at which the primitive is dropped.
TEST(WorldSceneGatherer, InstancesFadeOutBetweenTheirCullDistances)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    UInstancedStaticMeshComponent* Grass = MakeMergedGrass(F);
    Grass->AddInstances({FTransform(FVector(10, 10, 0))}, true);
    FRenderScene Scene;
    // Without cull distances nothing fades and the component's draw distance stands.
    Grass->CachedMaxDrawDistance = 4200.f;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 1u);
    EXPECT_FALSE(Scene.Primitives[0].Fade.IsSet());
    EXPECT_FLOAT_EQ(Scene.Primitives[0].MaxDrawDistanceCm, 4200.f);
    // OwnDraw is the component's own draw distance, 0 meaning no limit. The start is held between
    // 0 and the end, and the draw distance is the nearer of the end and OwnDraw: 1800 to 3000 with
    // OwnDraw 2500 keeps its fade but is cut at 2500. An end of 0 or NaN switches the fade off and
    // zeroes both distances.
    struct FCase
    {
        float Start, End, OwnDraw;
        float WantStart, WantEnd, WantDraw;
    };
    const FCase Cases[] = {
        {3200.f, 5200.f, 0.f, 3200.f, 5200.f, 5200.f},     // grass: culled where the fade ends
        {1800.f, 3000.f, 2500.f, 1800.f, 3000.f, 2500.f}, // an own, nearer draw distance still cuts
        {4000.f, 2500.f, 0.f, 2500.f, 2500.f, 2500.f},    // a start beyond the end: gone at the end
        {-50.f, 1000.f, 0.f, 0.f, 1000.f, 1000.f},
        {1000.f, 0.f, 0.f, 0.f, 0.f, 0.f},                // no end: no fade
        {1000.f, std::nanf(""), 0.f, 0.f, 0.f, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        // One component serves all cases, so both settings are written anew each round; otherwise
        // the 2500 of the second case would carry over into the third.
        Grass->CachedMaxDrawDistance = Case.OwnDraw;
        Grass->SetCullDistances(Case.Start, Case.End);
        FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
        ASSERT_EQ(Scene.Primitives.size(), 1u);
        const FRenderPrimitive& P = Scene.Primitives[0];
        EXPECT_EQ(P.Fade.IsSet(), Case.WantEnd > 0.f) << Case.Start << ".." << Case.End;
        EXPECT_FLOAT_EQ(P.Fade.StartCm, Case.WantStart) << Case.Start << ".." << Case.End;
        EXPECT_FLOAT_EQ(P.Fade.EndCm, Case.WantEnd) << Case.Start << ".." << Case.End;
        EXPECT_FLOAT_EQ(P.MaxDrawDistanceCm, Case.WantDraw) << Case.Start << ".." << Case.End;
    }
}
} // namespace

namespace
{
// A hidden instance keeps its place in the list but is drawn by none of the three ways an
// instanced component reaches the frame: one instanced call, merged squares, one by one.
TEST(WorldSceneGatherer, HiddenInstancesAreLeftOutOfTheFrame)
{
    FWorldFixture F;
    ASSERT_TRUE(F.Actor);
    UInstancedStaticMeshComponent* Copies = MakeMergedGrass(F);
    // All three lie in one 400 cm square, x 400 to 800 and y 0 to 400, so the merged gather has to
    // give a single primitive.
    Copies->AddInstances({FTransform(FVector(500, 0, 0)), FTransform(FVector(500, 100, 0)), FTransform(FVector(500, 200, 0))}, true);
    const size_t CubeVertices = Copies->GetStaticMesh()->GetRenderMesh()->Sections[0].Positions.size();
    Copies->SetInstanceHidden(1, true);
    Copies->SetInstanceHidden(1, true); // twice counts once
    Copies->SetInstanceHidden(7, true); // out of range: ignored
    EXPECT_TRUE(Copies->IsInstanceHidden(1));
    EXPECT_FALSE(Copies->IsInstanceHidden(0));
    // Three instances less one hidden. The repeated call and the one for index 7 must not lower
    // the count further.
    EXPECT_EQ(Copies->GetShownInstanceCount(), 2);
    EXPECT_FLOAT_EQ(float(Copies->GetInstanceWorldTransform(1).GetTranslation().Y), 100.f) << "the hidden copy keeps its place";
    FRenderScene Scene;
    // Merged: the square holds the two shown copies.
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 1u);
    EXPECT_EQ(Scene.Primitives[0].Mesh->Sections[0].Positions.size(), 2 * CubeVertices);
    // One instanced call: the copies at y = 0 and y = 200 only.
    Copies->bMergeInstances = false;
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    ASSERT_EQ(Scene.Primitives.size(), 1u);
    ASSERT_TRUE(Scene.Primitives[0].Instances);
    ASSERT_EQ(Scene.Primitives[0].Instances->size(), 2u);
    // The list is closed up: its entry 1 is the copy at y = 200, so an index here is no longer the
    // component's instance index.
    EXPECT_NEAR((*Scene.Primitives[0].Instances)[0].Center.Y, 0.f, 1.f);
    EXPECT_NEAR((*Scene.Primitives[0].Instances)[1].Center.Y, 200.f, 1.f);
    // One by one (a translucent material): two primitives.
    auto Veil = std::make_shared<FRenderMaterial>("M_Veil", EMaterialShader::Translucent);
    Copies->SetMaterial(0, UMaterialInterface::Create(F.Actor, FName("M_Veil"), Veil));
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    // Merging is still off from the step before, and the translucent material rules out the single
    // instanced call.
    EXPECT_EQ(Scene.Primitives.size(), 2u);
    // Shown again, all three are drawn.
    Copies->SetInstanceHidden(1, false);
    EXPECT_EQ(Copies->GetShownInstanceCount(), 3);
    FWorldSceneGatherer::Gather(F.World, Scene, false, 90.f);
    // Showing the copy again must reach the next gather without the instances being added anew.
    EXPECT_EQ(Scene.Primitives.size(), 3u);
}
} // namespace
