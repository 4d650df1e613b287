// The processing props in the shipped content: the ingot and the glass block the furnaces lay
// on their trays and the bin on its shelves, and the moving and glowing machine parts. Each is
// built (no placeholder cube), of parts, and of the size the trays and machines place it at.
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Processing/ZorvCrusher.h"
#include "Zorvane/Processing/ZorvGlassKiln.h"
#include "Zorvane/Processing/ZorvSmelter.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

namespace
{
struct FPropCase
{
    const char* Name;
    FVector Size; ///< width of its bounds along x, y and z, cm, within 20 %
};
const FPropCase Props[] = {{"SM_Ingot", {18, 8, 5}},          {"SM_GlassBlock", {16, 11, 9}},     {"SM_OreWasher_Drum", {84, 64, 64}},
                           {"SM_Crusher_Flywheel", {92, 14, 92}}, {"SM_Smelter_Mouth", {3, 36, 30}}, {"SM_GlassKiln_Window", {3, 28, 28}},
                           // The machines themselves, about their placement boxes (the chute and the hopper stand out).
                           {"SM_OreWasher", {160, 120, 150}}, {"SM_Crusher", {190, 150, 160}}, {"SM_Smelter", {200, 150, 170}},
                           {"SM_GlassKiln", {190, 140, 170}},
                           // The bots at work and the drone's rotor.
                           {"SM_CollectorBotBody", {98, 66, 60}}, {"SM_Drone", {126, 126, 48}}, {"SM_DroneRotor", {46, 4, 3}}};

FVector SizeOf(const UStaticMesh* Mesh)
{
    FRenderVec3 Min{}, Max{};
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    return FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z);
}

class ZorvProcessingMeshes : public FZorvShippedContentTest
{
};
} // namespace

TEST_F(ZorvProcessingMeshes, EveryPropIsBuiltAtTheSizeItIsPlacedAt)
{
    for (const FPropCase& Case : Props)
    {
        SCOPED_TRACE(Case.Name);
        UStaticMesh* Mesh = AZorvPlaceable::LoadPropMesh(Case.Name);
        ASSERT_NE(Mesh, nullptr);
        EXPECT_NE(Mesh, AZorvPlaceable::DefaultCubeMesh());
        int32 Triangles = 0;
        for (const FRenderMeshSection& Section : Mesh->GetRenderMesh()->Sections)
        {
            Triangles += Section.NumTriangles();
        }
        EXPECT_GT(Triangles, 24) << "built of parts, not one box";
        const FVector Size = SizeOf(Mesh);
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            EXPECT_NEAR(Size[Axis], Case.Size[Axis], 0.2 * Case.Size[Axis] + 0.5) << "axis " << Axis;
        }
    }
    // The ingot stands on its base, so trays stack it layer on layer.
    FRenderVec3 Min{}, Max{};
    AZorvPlaceable::LoadPropMesh("SM_Ingot")->GetRenderMesh()->GetLocalBounds(Min, Max);
    EXPECT_NEAR(Min.Z, 0.f, 0.01f);
}

// With ZORV_PROC_SHOTS naming a folder: each prop from three sides, and a smelter's tray of 30
// iron ingots (24 drawn) with the parts bin's first shelf, into "<folder>/*.png".
TEST_F(ZorvProcessingMeshes, PicturesOnRequest)
{
    FZorvPictureRenderer Pictures("ZORV_PROC_SHOTS", 900, 420);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    for (const FPropCase& Case : Props)
    {
        const UStaticMesh* Mesh = AZorvPlaceable::LoadPropMesh(Case.Name);
        ASSERT_NE(Mesh, nullptr);
        const FVector Size = SizeOf(Mesh);
        const double Wide = std::max({Size.X, Size.Y, Size.Z});
        FRenderScene Scene;
        const double Yaws[3] = {30.0, 150.0, 270.0};
        for (int32 I = 0; I < 3; ++I)
        {
            FRenderPrimitive P;
            P.Mesh = Mesh->GetRenderMesh();
            P.LocalToWorld = RenderConvert::ToRender(FTransform(FQuat(FRotator(0, Yaws[I], 0)), FVector((I - 1) * 1.5 * Wide, 0, 0)));
            Scene.Primitives.push_back(P);
        }
        Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, float(3.2 * Wide), float(0.8 * Wide)}, -14.f, -90.f, 80.f);
        Pictures.Shoot(Scene, Str::Printf("%s.png", Case.Name));
    }
    FZorvTestSite Site;
    Site.GS->ContentRegistry = Registry;
    Site.World->BeginPlay();
    // The four machines put down from their kits, side by side, the smelter running.
    const char* const Kits[] = {"OreWasher", "Crusher", "Smelter", "GlassKiln"};
    UClass* const Classes[] = {AZorvProcessor::StaticClass(), AZorvCrusher::StaticClass(), AZorvSmelter::StaticClass(), AZorvGlassKiln::StaticClass()};
    for (int32 I = 0; I < 4; ++I)
    {
        const FTransform At(FVector(0, 260.0 * I - 390.0, 0));
        AZorvProcessor* Machine = Site.World->SpawnActorDeferred<AZorvProcessor>(Classes[I], At);
        Machine->SourceTool = Registry->FindTool(Kits[I]);
        Machine->FinishSpawning(At);
        Machine->State = EZorvMachineState::Running;
    }
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    {
        FRenderScene Row;
        FWorldSceneGatherer::Gather(Site.World, Row, false);
        Row.Camera = FRenderCamera::FromRotation(FRenderVec3{700.f, -100.f, 300.f}, -20.f, 180.f, 75.f);
        Pictures.Shoot(Row, "machines.png");
    }
    AZorvSmelter* Smelter = Site.World->SpawnActor<AZorvSmelter>(nullptr, FVector(0, 1200, 0), FRotator());
    Smelter->OutputResource = Registry->FindResource("IronIngot");
    Smelter->OutputAmount = 30.f;
    Smelter->RefreshOutputVisual();
    EXPECT_EQ(Smelter->GetTrayCount(), 24);
    Site.World->Tick(LEVELTICK_All, 0.05f);
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{300.f, 1350.f, 160.f}, -23.f, -144.5f, 60.f);
    Pictures.Shoot(Scene, "smelter_tray.png");
}
