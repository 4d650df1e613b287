// The processing props in the shipped content: the ingot and the glass block the furnaces lay
// on their trays and the bin on its shelves, and the moving and glowing machine parts. Each is
// built (no placeholder cube), of parts, and of the size the trays and machines place it at.
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Processing/ZorvCrusher.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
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
                           // The generator in its lifting frame with the stack above it, the parts
                           // bin round its four bays, and the status lamp's lens.
                           {"SM_Generator", {174, 90, 152}}, {"SM_PartsBin", {141, 54, 96}}, {"SM_MachineLamp", {13, 13, 15.5}},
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

/// The machine of Kit put down at At as a player's placement.
template <typename T> T* PutDown(FZorvTestSite& Site, UClass* Class, const char* Kit, const FVector& At)
{
    T* Machine = Site.World->SpawnActorDeferred<T>(Class, FTransform(At));
    Machine->SourceTool = Site.GS->ContentRegistry->FindTool(FName(Kit));
    Machine->FinishSpawning(FTransform(At));
    return Machine;
}

/// Ticks until the world time is in the lit (first) or the dark (second) half of a flash.
void RunToFlashHalf(FZorvTestSite& Site, bool bLitHalf)
{
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.05f);
        const double Phase = std::fmod(Site.World->GetTimeSeconds(), FZorvStatusLamp::FlashPeriodSeconds) / FZorvStatusLamp::FlashPeriodSeconds;
        if (bLitHalf ? (Phase > 0.1 && Phase < 0.4) : (Phase > 0.6 && Phase < 0.9))
        {
            return;
        }
    }
}

void ExpectGlow(const FZorvStatusLamp& Lamp, const FLinearColor& Want, const char* What)
{
    const FLinearColor Got = Lamp.GetGlow();
    EXPECT_NEAR(Got.R, Want.R, 1e-4f) << What;
    EXPECT_NEAR(Got.G, Want.G, 1e-4f) << What;
    EXPECT_NEAR(Got.B, Want.B, 1e-4f) << What;
}

// The glow of a lit lens: its colour times 1.2.
const FLinearColor Dark(0.f, 0.f, 0.f, 1.f);
const FLinearColor GreenGlow(0.12f, 1.08f, 0.24f, 1.f);
const FLinearColor AmberGlow(1.2f, 0.66f, 0.06f, 1.f);
const FLinearColor RedGlow(1.2f, 0.096f, 0.06f, 1.f);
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

TEST_F(ZorvProcessingMeshes, TheStatusLampShowsWhetherAMachineRunsIdlesOrIsJammed)
{
    FZorvTestSite Site;
    Site.GS->ContentRegistry = Registry;
    Site.World->BeginPlay();
    AZorvProcessor* Washer = PutDown<AZorvProcessor>(Site, AZorvProcessor::StaticClass(), "OreWasher", FVector(0, 0, 0));
    AZorvSmelter* Smelter = PutDown<AZorvSmelter>(Site, AZorvSmelter::StaticClass(), "Smelter", FVector(0, 500, 0));
    // Every kind stands its lens on its own socket; the placeholder cube has none.
    AZorvProcessor* Crusher = PutDown<AZorvProcessor>(Site, AZorvCrusher::StaticClass(), "Crusher", FVector(0, -500, 0));
    AZorvProcessor* Kiln = PutDown<AZorvProcessor>(Site, AZorvGlassKiln::StaticClass(), "GlassKiln", FVector(0, 1000, 0));
    AZorvProcessor* Bare = Site.World->SpawnActor<AZorvProcessor>(nullptr, FVector(0, -1000, 0), FRotator());
    for (AZorvProcessor* M : {Washer, static_cast<AZorvProcessor*>(Smelter), Crusher, Kiln})
    {
        ASSERT_TRUE(M->StatusLamp.Lens->GetStaticMesh() && M->StatusLamp.Lens->IsVisible()) << M->GetName();
        EXPECT_EQ(M->StatusLamp.Lens->GetRelativeLocation(), M->LampLocation);
    }
    EXPECT_FALSE(Bare->StatusLamp.Lens->IsVisible());

    // No generator yet: every lamp is dark.
    Site.World->Tick(LEVELTICK_All, 0.05f);
    EXPECT_EQ(Washer->State, EZorvMachineState::NoPower);
    ExpectGlow(Washer->StatusLamp, Dark, "no power");

    AZorvGenerator* Generator = PutDown<AZorvGenerator>(Site, AZorvGenerator::StaticClass(), "Generator", FVector(-400, 250, 0));
    ASSERT_TRUE(Generator->StatusLamp.Lens->IsVisible());
    Generator->RefreshLamp();
    ExpectGlow(Generator->StatusLamp, RedGlow, "an empty generator stands red");
    Generator->AddBulk(Registry->FindResource("Coal"), 60.f, nullptr);
    ExpectGlow(Generator->StatusLamp, AmberGlow, "fuelled, no load yet");
    for (int32 Frame = 0; Frame < 12; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    ExpectGlow(Generator->StatusLamp, GreenGlow, "carrying the machines");
    EXPECT_EQ(Washer->State, EZorvMachineState::Idle);
    ExpectGlow(Washer->StatusLamp, AmberGlow, "idle stands amber");

    Washer->AddBulk(Registry->FindResource("IronOre"), 100.f, nullptr);
    Site.World->Tick(LEVELTICK_All, 0.05f);
    Site.World->Tick(LEVELTICK_All, 0.05f);
    EXPECT_EQ(Washer->State, EZorvMachineState::Running);
    ExpectGlow(Washer->StatusLamp, GreenGlow, "running stands green");

    // Concentrate and no coal: amber flashing. A full tray: jammed, red flashing.
    Smelter->AddBulk(Registry->FindResource("IronConc"), 50.f, nullptr);
    RunToFlashHalf(Site, true);
    EXPECT_EQ(Smelter->State, EZorvMachineState::NoFuel);
    ExpectGlow(Smelter->StatusLamp, AmberGlow, "no fuel, lit half");
    RunToFlashHalf(Site, false);
    ExpectGlow(Smelter->StatusLamp, Dark, "no fuel, dark half");
    Smelter->AddBulk(Registry->FindResource("Coal"), 40.f, nullptr);
    Smelter->OutputResource = Registry->FindResource("IronIngot");
    Smelter->OutputAmount = 40.f;
    RunToFlashHalf(Site, true);
    EXPECT_EQ(Smelter->State, EZorvMachineState::OutputFull);
    ExpectGlow(Smelter->StatusLamp, RedGlow, "jammed, lit half");
    RunToFlashHalf(Site, false);
    ExpectGlow(Smelter->StatusLamp, Dark, "jammed, dark half");
    EXPECT_EQ(Smelter->StatusLamp.Shown, EZorvLampSignal::Jammed);
    // Taking the ingots off clears the jam.
    Smelter->OutputAmount = 0.f;
    for (int32 Frame = 0; Frame < 4; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    EXPECT_EQ(Smelter->State, EZorvMachineState::Running);
    ExpectGlow(Smelter->StatusLamp, GreenGlow, "running again");
}

TEST_F(ZorvProcessingMeshes, AFurnaceMouthGlowsWithItsFire)
{
    FZorvTestSite Site;
    Site.GS->ContentRegistry = Registry;
    Site.World->BeginPlay();
    AZorvSmelter* Smelter = PutDown<AZorvSmelter>(Site, AZorvSmelter::StaticClass(), "Smelter", FVector::ZeroVector);
    ASSERT_TRUE(Smelter->MouthGlow->GetStaticMesh() && Smelter->MouthMID);
    struct FCase
    {
        float Level;
        bool bShown;
        float Red; ///< the glow's red: 120 x level x flicker (0.86 at the first frame) / 160
    };
    for (const FCase& C : {FCase{1.f, true, 0.645f}, FCase{0.5f, true, 0.3225f}, FCase{0.005f, false, 0.003225f}})
    {
        Smelter->State = C.Level > 0.5f ? EZorvMachineState::Running : EZorvMachineState::Idle;
        Smelter->GlowLevel = C.Level;
        Smelter->FlickerPhase = 0.f;
        Smelter->TickVisuals(0.f);
        EXPECT_EQ(Smelter->MouthGlow->IsVisible(), C.bShown) << C.Level;
        const FLinearColor Glow = Smelter->MouthMID->K2_GetVectorParameterValue(FName("Emissive"));
        EXPECT_NEAR(Glow.R, C.Red, 1e-4f) << C.Level;
        EXPECT_NEAR(Glow.G, 0.38f * C.Red, 1e-4f) << C.Level;
    }
}

// Each prop from three sides, a smelter's tray of 30 iron ingots (24 drawn) with the parts bin's
// first shelf, the status lamps of a running, an idle and a jammed machine by their generator,
// and a stocked parts bin, each view judged by where they stand and how much of it they fill
// (ZORV_PROC_SHOTS names a folder to keep the pictures in).
TEST_F(ZorvProcessingMeshes, TheMachinesAndTheirLampsStandInTheirViews)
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
        ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), Str::Printf("%s.png", Case.Name)),
                      {.MinCoverage = 0.0026, .MaxCoverage = 0.262, .CentreX = 0.47, .CentreY = 0.43, .Slack = 0.19}, Str::Printf("%s.png", Case.Name));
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
        ExpectSubject(Pictures.ShootSubject(Row, FRenderScene(), "machines.png"),
                      {.MinCoverage = 0.0827, .MaxCoverage = 0.264, .CentreX = 0.42, .CentreY = 0.36, .Slack = 0.08,
                       .R = 142, .G = 137, .B = 122},
                      "machines.png");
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
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "smelter_tray.png"),
                  {.MinCoverage = 0.2626, .MaxCoverage = 0.84, .CentreX = 0.51, .CentreY = 0.53, .Slack = 0.08,
                   .R = 204, .G = 194, .B = 99},
                  "smelter_tray.png");

    // The placed generator powering a running washer, an idle crusher and a jammed smelter, and
    // the parts bin with stock on its four bays, photographed while the flashing lamps are lit.
    const FVector Yard(0, 4000, 0);
    AZorvGenerator* Generator = PutDown<AZorvGenerator>(Site, AZorvGenerator::StaticClass(), "Generator", Yard);
    Generator->AddBulk(Registry->FindResource("Coal"), 60.f, nullptr);
    AZorvProcessor* Washer = PutDown<AZorvProcessor>(Site, AZorvProcessor::StaticClass(), "OreWasher", Yard + FVector(0, 300, 0));
    PutDown<AZorvProcessor>(Site, AZorvCrusher::StaticClass(), "Crusher", Yard + FVector(0, 600, 0));
    AZorvSmelter* Jammed = PutDown<AZorvSmelter>(Site, AZorvSmelter::StaticClass(), "Smelter", Yard + FVector(0, -300, 0));
    Washer->AddBulk(Registry->FindResource("IronOre"), 150.f, nullptr);
    Jammed->AddBulk(Registry->FindResource("IronConc"), 50.f, nullptr);
    Jammed->AddBulk(Registry->FindResource("Coal"), 40.f, nullptr);
    Jammed->OutputResource = Registry->FindResource("IronIngot");
    Jammed->OutputAmount = 40.f;
    Jammed->RefreshOutputVisual();
    AZorvPartsBin* Bin = PutDown<AZorvPartsBin>(Site, AZorvPartsBin::StaticClass(), "PartsBin", Yard + FVector(0, -650, 0));
    const std::pair<const char*, int32> Stock[] = {{"IronIngot", 24}, {"CopperIngot", 9}, {"GlassBlock", 14}, {"CobaltIngot", 3}};
    for (const auto& [Id, Count] : Stock)
    {
        Bin->AddStock(Registry->FindResource(FName(Id)), Count);
    }
    for (int32 Frame = 0; Frame < 12; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    RunToFlashHalf(Site, true);
    EXPECT_EQ(Jammed->State, EZorvMachineState::OutputFull);
    FRenderScene Yards;
    FWorldSceneGatherer::Gather(Site.World, Yards, false);
    Yards.Camera = FRenderCamera::FromRotation(FRenderVec3{520.f, 4000.f, 260.f}, -20.f, 180.f, 80.f);
    ExpectSubject(Pictures.ShootSubject(Yards, FRenderScene(), "lamps.png"),
                  {.MinCoverage = 0.0882, .MaxCoverage = 0.282, .CentreX = 0.48, .CentreY = 0.5, .Slack = 0.08,
                   .R = 142, .G = 136, .B = 128},
                  "lamps.png");
    Yards.Camera = FRenderCamera::FromRotation(FRenderVec3{260.f, 3550.f, 260.f}, -25.f, 160.f, 50.f);
    ExpectSubject(Pictures.ShootSubject(Yards, FRenderScene(), "lamp_jammed.png"),
                  {.MinCoverage = 0.1898, .MaxCoverage = 0.608, .CentreX = 0.32, .CentreY = 0.5, .Slack = 0.08,
                   .R = 144, .G = 120, .B = 115},
                  "lamp_jammed.png");
    FRenderScene BinScene;
    FWorldSceneGatherer::Gather(Site.World, BinScene, false);
    BinScene.Camera = FRenderCamera::FromRotation(FRenderVec3{10.f, 3350.f + 170.f, 150.f}, -30.f, -90.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(BinScene, FRenderScene(), "parts_bin.png"),
                  {.MinCoverage = 0.2038, .MaxCoverage = 0.652, .CentreX = 0.49, .CentreY = 0.52, .Width = 0.576, .Height = 0.836, .Slack = 0.08,
                   .R = 102, .G = 123, .B = 141},
                  "parts_bin.png");
}
