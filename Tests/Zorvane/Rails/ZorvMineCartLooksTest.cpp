// The mine cart's tipped looks: the tub turned over one end, reaching out past that end's coupler
// with its far end standing up off the bogie; and a picture of an upright loaded cart beside one
// that has just tipped its load into a bin at the end of its line.
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "ZorvRailTestSite.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvShippedContentTest.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

namespace
{
struct FBounds
{
    FRenderVec3 Min{}, Max{};
};

FBounds BoundsOf(const char* Name)
{
    FBounds B;
    const UStaticMesh* Mesh = AZorvPlaceable::LoadPropMesh(Name);
    if (Mesh)
    {
        Mesh->GetRenderMesh()->GetLocalBounds(B.Min, B.Max);
    }
    return B;
}

class ZorvMineCartLooks : public FZorvShippedContentTest
{
};
} // namespace

TEST_F(ZorvMineCartLooks, TheTippedTubReachesOutPastItsEndAndStandsUpOffTheBogie)
{
    // Upright the cart spans about -84 .. 84 cm and stands 94 cm tall; the tub turned 48 degrees
    // about the lower edge of an end puts its rim about 104 cm out that way and its far end
    // about 164 cm up.
    const FBounds Upright = BoundsOf("SM_MineCartBody");
    ASSERT_GT(Upright.Max.X, 80.f);
    EXPECT_NEAR(Upright.Max.Z, 94.f, 3.f);
    const FBounds Front = BoundsOf("SM_MineCartTipped");
    const FBounds Back = BoundsOf("SM_MineCartTippedBack");
    EXPECT_NEAR(Front.Max.X, 104.f, 4.f);
    EXPECT_NEAR(Front.Min.X, Upright.Min.X, 1.f) << "the brake lever still marks the back";
    EXPECT_NEAR(Front.Max.Z, 164.f, 5.f);
    EXPECT_NEAR(Back.Min.X, -104.f, 4.f);
    EXPECT_NEAR(Back.Max.Z, 164.f, 5.f);
    EXPECT_NEAR(Front.Min.Z, Upright.Min.Z, 0.5f) << "the wheels stay on the rails";
    EXPECT_EQ(AZorvPlaceable::LoadPropMesh("SM_MineCartTipped")->GetRenderMesh()->Sections[0].NumTriangles(),
              AZorvPlaceable::LoadPropMesh("SM_MineCartBody")->GetRenderMesh()->Sections[0].NumTriangles())
        << "the same parts, the tub turned";
}

// A loaded cart parked on a line beside one that has just tipped its soil into a bin at the end of
// its own, judged by where they stand and how much of the view they fill (ZORV_CART_SHOTS names a
// folder to keep "cart_tipped.png" in).
TEST_F(ZorvMineCartLooks, ALoadedCartAndATippedOneShowOnTheirLines)
{
    FZorvPictureRenderer Pictures("ZORV_CART_SHOTS", 900, 600);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FRailSite Site;
    Site.GS->ContentRegistry = Registry;
    UZorvResourceDef* Soil = Registry->FindResource("Soil");
    AZorvRail* Parked = Site.Rail(FVector(0, 300, 0), FVector(600, 300, 0));
    Site.Cart(Parked, 300.f)->AddBulk(Soil, 250.f, nullptr);
    AZorvRail* Line = Site.Rail(FVector(0, 0, 0), FVector(600, 0, 0));
    AZorvMineCart* Cart = Site.Cart(Line, 598.f);
    Cart->Release();
    Cart->AddBulk(Soil, 250.f, nullptr);
    const FTransform BinAt(FVector(740, 0, 0));
    AZorvStorageBin* Bin = Site.World->SpawnActorDeferred<AZorvStorageBin>(AZorvStorageBin::StaticClass(), BinAt);
    Bin->SourceTool = Registry->FindTool("StorageBin");
    Bin->FinishSpawning(BinAt);
    Cart->Speed = 100.f;
    Site.Step(0.2);
    EXPECT_NE(Cart->TipSign, 0);
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{420.f, -520.f, 280.f}, -18.f, 80.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "cart_tipped.png"),
                  {.MinCoverage = 0.0903, .MaxCoverage = 0.289, .CentreX = 0.53, .CentreY = 0.58, .Slack = 0.08,
                   .R = 107, .G = 95, .B = 86},
                  "cart_tipped.png");
}
