// How the belts draw: many belts and their parcels in a handful of instanced calls, the incline
// belt's cleats riding with it, the splitter's own housing and its mode lamp.
#include "../../Engine/Render/OffscreenTestRenderer.h"
#include "../ZorvPictureRenderer.h"
#include "../Rails/ZorvStraightLine.h"

#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Processing/ZorvBeltSplitter.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvInclineBelt.h"

#include <gtest/gtest.h>

namespace
{
struct FBeltWorld
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_BeltLooks"), NM_ListenServer);
    UZorvResourceDef* Ore = NewObject<UZorvResourceDef>();
    UZorvResourceDef* Clay = NewObject<UZorvResourceDef>();

    FBeltWorld()
    {
        World->BeginPlay();
        Ore->ResourceId = FName("IronOre");
        Ore->PileColor = FLinearColor(0.55f, 0.2f, 0.12f, 1.f);
        Clay->ResourceId = FName("Clay");
        Clay->PileColor = FLinearColor(0.75f, 0.55f, 0.35f, 1.f);
    }
    ~FBeltWorld()
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        Ore->MarkAsGarbage();
        Clay->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
    }

    /// A running belt from A to B, a knot every 2 m, fed by hand rather than by a generator.
    template <class TBelt = AZorvConveyor>
    TBelt* Belt(const FVector& A, const FVector& B)
    {
        TBelt* Made = LayStraightLine<TBelt>(World, A, B);
        Made->PowerDemandKW = 0.f;
        Made->bPowered = true;
        return Made;
    }

    /// Forty parallel 25 m belts carrying fifty parcels each, ore and clay in turn.
    void Factory()
    {
        for (int32 I = 0; I < 40; ++I)
        {
            AZorvConveyor* B = Belt(FVector(-1250, -3000 + 150.0 * I, 90), FVector(1250, -3000 + 150.0 * I, 90));
            for (int32 K = 0; K < 50; ++K)
            {
                B->AcceptAt(K % 2 ? Clay : Ore, 15.f, 10.f + 50.f * float(K));
            }
        }
    }

    FRenderScene Scene(const FRenderCamera& Camera)
    {
        FRenderScene Out;
        FWorldSceneGatherer::Gather(World, Out, false);
        Out.Camera = Camera;
        return Out;
    }
};

TEST(ZorvBeltLooks, FortyBeltsCarrying2000ParcelsDrawAsAHandfulOfInstancedCalls)
{
    ZORV_OWN_OFFSCREEN(Renderer, 320, 180);
    FBeltWorld W;
    W.Factory();
    int32 Parcels = 0;
    for (TActorIterator<AZorvConveyor> It(W.World); It; ++It)
    {
        Parcels += It->ParcelISM->GetInstanceCount();
    }
    ASSERT_EQ(Parcels, 2000);
    // From high above, the whole factory in view.
    FRenderScene Scene = W.Scene(FRenderCamera::FromRotation({0, 0, 6000}, -89.f, 0.f, 90.f));
    Scene.Sun.bCastShadows = true;
    Renderer->RenderFrame(Scene, nullptr);
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    // The parcel clods, and the belt piece's rubber, paint and steel: one call each.
    EXPECT_LE(Stats.DrawCalls, 6);
    EXPECT_GE(Stats.InstancesDrawn, 2000 + 40 * 13 * 3);
    EXPECT_LE(Stats.ShadowDrawCalls, 2 * 6);
}

TEST(ZorvBeltLooks, TheInclineBeltsCleatsRideWithItWhileItRuns)
{
    FBeltWorld W;
    AZorvInclineBelt* Belt = W.Belt<AZorvInclineBelt>(FVector(0, 0, 90), FVector(800, 0, 490));
    ASSERT_NEAR(Belt->GetLength(), 894.4f, 0.5f);
    // One cleat every 40 cm from the start: 0, 40, ... 880.
    ASSERT_EQ(Belt->CleatISM->GetInstanceCount(), 23);
    const FVector First = Belt->CleatISM->GetInstanceWorldTransform(0).GetTranslation();
    EXPECT_NEAR(FVector::Dist(First, FVector(0, 0, 90)), 0.0, 0.5);
    // Upright on the slope: the cleat's forward axis climbs with the belt.
    EXPECT_NEAR(Belt->CleatISM->GetInstanceWorldTransform(3).Rotator().Pitch, 26.57, 0.05);
    for (int32 F = 0; F < 6; ++F)
    {
        W.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    // A tenth of a second at 100 cm/s: every cleat 10 cm further up.
    const FVector Moved = Belt->CleatISM->GetInstanceWorldTransform(0).GetTranslation();
    EXPECT_NEAR(FVector::Dist(Moved, FVector(0, 0, 90)), 10.0, 0.6);
    // Stopped, they stay where they are.
    Belt->bPowered = false;
    W.World->Tick(LEVELTICK_All, 1.f / 60.f);
    const FVector Held = Belt->CleatISM->GetInstanceWorldTransform(0).GetTranslation();
    for (int32 F = 0; F < 6; ++F)
    {
        W.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_NEAR(FVector::Dist(Belt->CleatISM->GetInstanceWorldTransform(0).GetTranslation(), Held), 0.0, 1e-3);
}

TEST(ZorvBeltLooks, TheSplitterShowsItsOwnHousingAndALampInItsFiltersColour)
{
    FBeltWorld W;
    AZorvBeltSplitter* Splitter = W.World->SpawnActor<AZorvBeltSplitter>(AZorvBeltSplitter::StaticClass(), FTransform(FVector(0, 0, 0)));
    ASSERT_TRUE(Splitter->Mesh->GetStaticMesh());
    EXPECT_EQ(Splitter->Mesh->GetStaticMesh()->GetName(), FString("SM_BeltSplitter"));
    EXPECT_EQ(Splitter->Mesh->GetRelativeScale3D(), FVector(1.0, 1.0, 1.0));
    // The chutes reach out to the two outlets.
    FRenderVec3 Min, Max;
    Splitter->Mesh->GetStaticMesh()->GetRenderMesh()->GetLocalBounds(Min, Max);
    EXPECT_NEAR(Max.X, 102.5f, 1.f);
    EXPECT_NEAR(Max.Y, 64.f, 1.f);
    ASSERT_TRUE(Splitter->Lamp->IsVisible());
    ASSERT_TRUE(Splitter->LampMID.Get());
    const struct
    {
        uint8 Mode;
        UZorvResourceDef* Resource;
        FLinearColor Colour;
    } Cases[] = {{0, nullptr, FLinearColor(0.55f, 0.55f, 0.55f, 1.f)},
                 {1, nullptr, FLinearColor(1.0f, 0.62f, 0.08f, 1.f)},
                 {2, nullptr, FLinearColor(0.32f, 0.18f, 0.07f, 1.f)},
                 {3, W.Clay, W.Clay->PileColor}};
    for (const auto& C : Cases)
    {
        Splitter->FilterMode = C.Mode;
        Splitter->FilterResource = C.Resource;
        W.World->Tick(LEVELTICK_All, 1.f / 60.f);
        const FLinearColor Lit = Splitter->LampMID->K2_GetVectorParameterValue(FName("Color"));
        EXPECT_NEAR(Lit.R, C.Colour.R, 1e-4f) << int32(C.Mode);
        EXPECT_NEAR(Lit.G, C.Colour.G, 1e-4f) << int32(C.Mode);
        EXPECT_NEAR(Lit.B, C.Colour.B, 1e-4f) << int32(C.Mode);
    }
}

// The factory's belts, the incline beside a splitter and the splitter up close, each view judged
// by where they stand and how much of it they fill (ZORV_BELT_PICTURES names a folder to keep the
// pictures in).
TEST(ZorvBeltLooks, TheFactoryBeltsAndTheSplitterStandInTheirViews)
{
    FZorvPictureRenderer Pictures("ZORV_BELT_PICTURES", 960, 540);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FBeltWorld W;
    W.Factory();
    AZorvInclineBelt* Incline = W.Belt<AZorvInclineBelt>(FVector(-1250, 3300, 90), FVector(-250, 3300, 490));
    Incline->AcceptAt(W.Ore, 15.f, 300.f);
    W.World->SpawnActor<AZorvBeltSplitter>(AZorvBeltSplitter::StaticClass(), FTransform(FVector(-1000, 3900, 0)));
    for (int32 F = 0; F < 10; ++F)
    {
        W.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    ExpectSubject(Pictures.ShootSubject(W.Scene(FRenderCamera::FromRotation({-1700, -3400, 700}, -25.f, 50.f, 70.f)), FRenderScene(), "belts_factory.png"),
                  {.MinCoverage = 0.1946, .MaxCoverage = 0.623, .CentreX = 0.5, .CentreY = 0.5, .Slack = 0.08,
                   .R = 103, .G = 46, .B = 41},
                  "belts_factory.png");
    ExpectSubject(Pictures.ShootSubject(W.Scene(FRenderCamera::FromRotation({-1500, 2700, 450}, -22.f, 40.f, 60.f)), FRenderScene(), "belts_incline_splitter.png"),
                  {.MinCoverage = 0.067, .MaxCoverage = 0.214, .CentreX = 0.49, .CentreY = 0.5, .Slack = 0.08,
                   .R = 96, .G = 45, .B = 41},
                  "belts_incline_splitter.png");
    ExpectSubject(Pictures.ShootSubject(W.Scene(FRenderCamera::FromRotation({-1330, 3570, 230}, -22.f, 45.f, 50.f)), FRenderScene(), "belts_splitter_near.png"),
                  {.MinCoverage = 0.0571, .MaxCoverage = 0.183, .CentreX = 0.46, .CentreY = 0.44, .Width = 0.41, .Height = 0.66, .Slack = 0.08,
                   .R = 114, .G = 35, .B = 31},
                  "belts_splitter_near.png");
}
} // namespace
