/*
 * Checks that a rail's visible pieces and hit boxes follow its knots, first by counting and
 * comparing them and then by looking at a rendered picture. Both tests use the same curved rail.
 * The picture test gathers component meshes into a render scene by hand, draws one offscreen frame
 * and measures how much of three regions is pale.
 */
#include "Engine/Render/Canvas.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/PictureJudge.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/Renderer.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/// A curved rail of three spans, laid as the planner lays one.
AZorvRail* CurvedRail(FZorvTestSite& Site)
{
    AZorvRail* Rail = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FVector(0, 0, 0)));
    // Four knots make three spans. The second list holds one tangent per knot, turning from +X
    // towards +Y, and must stay as long as the first.
    Rail->SetKnotsWorld({FVector(0, 0, 0), FVector(200, 20, 0), FVector(390, 90, 10), FVector(560, 200, 20)},
                        {FVector(200, 0, 0), FVector(195, 45, 5), FVector(185, 90, 10), FVector(160, 130, 10)});
    return Rail;
}
} // namespace

TEST(ZorvSplinePieces, ALaidRailShowsOneBentPieceAndOneHitBoxASpan)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvRail* Rail = CurvedRail(Site);
    ASSERT_EQ(Rail->Pieces.size(), 3u);
    ASSERT_EQ(Rail->HitBoxes.size(), 3u);
    for (size_t I = 0; I < 3; ++I)
    {
        const USplineMeshComponent* Piece = Rail->Pieces[I].Get();
        ASSERT_TRUE(Piece && Piece->GetStaticMesh());
        EXPECT_EQ(Piece->GetStartPosition(), Rail->Knots[I].P);
        EXPECT_EQ(Piece->GetEndPosition(), Rail->Knots[I + 1].P);
        // The bent mesh has to exist with at least one section, or the piece would have a position
        // but show nothing.
        ASSERT_TRUE(Piece->GetRenderMesh());
        EXPECT_FALSE(Piece->GetRenderMesh()->Sections.empty());
    }
    // Fewer knots, fewer pieces.
    Rail->MakeStraight(200.f);
    EXPECT_EQ(Rail->Pieces.size(), 1u);
    EXPECT_EQ(Rail->HitBoxes.size(), 1u);
}

// Looking at laid track: renders a curved rail from above and behind and judges the picture: the
// pale rail bends across the middle over darker ground and leaves both sides bare. With
// ZORV_LINE_SHOT set to a file name the picture is written there too.
TEST(ZorvSplinePieces, APictureOfCurvedTrackShowsTheRailAcrossTheMiddle)
{
    // Null when the variable is not set; the picture is judged either way.
    const char* Path = std::getenv("ZORV_LINE_SHOT");
    ZORV_OWN_OFFSCREEN(Renderer, 960, 540)
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvRail* Rail = CurvedRail(Site);
    FRenderScene Scene;
    // Adds one component to the scene as it stands at the moment of the call; later movement is
    // not picked up. Parts without a mesh are skipped.
    const auto Show = [&Scene](const UStaticMeshComponent* Part) {
        if (!Part || !Part->GetRenderMesh())
        {
            return;
        }
        FRenderPrimitive P;
        P.Mesh = Part->GetRenderMesh();
        P.LocalToWorld = RenderConvert::ToRender(Part->GetComponentTransform());
        for (size_t Slot = 0; Slot < P.Mesh->Sections.size(); ++Slot)
        {
            UMaterialInterface* M = Part->GetMaterial(int32(Slot));
            // Pushes one material for each section, with a default where none is set, so the
            // indices of the two lists keep matching.
            P.Materials.push_back(M ? M->GetRenderMaterial() : FRenderMaterial::Default());
        }
        Scene.Primitives.push_back(P);
    };
    for (const TObjectPtr<USplineMeshComponent>& Piece : Rail->Pieces)
    {
        Show(Piece.Get());
    }
    // A cart on the track and a switch stand beside it.
    AZorvMineCart* Cart = Site.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Rail->GetTrackSurfaceAtDistance(230.f)));
    Show(Cart->Mesh.Get());
    AZorvTrackSwitch* Switch = Site.World->SpawnActor<AZorvTrackSwitch>(AZorvTrackSwitch::StaticClass(), FTransform(FVector(260, -80, 0)));
    Switch->Throw(nullptr);
    // The lever is thrown and given a whole second to move before Show copies the transforms of
    // its parts.
    Switch->Tick(1.f);
    for (UStaticMeshComponent* Part : {Switch->Stand.Get(), Switch->Arm.Get(), Switch->Knob.Get(), Switch->Target.Get()})
    {
        Show(Part);
    }
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-250, -150, 350}, -40.f, 25.f, 60.f);
    if (Path)
    {
        // The request must come before RenderFrame, as it concerns the frame drawn next.
        Renderer->RequestScreenshot(Path);
    }
    UCanvas Canvas;
    Canvas.Reset(960, 540);
    Renderer->RenderFrame(Scene, &Canvas);
    Renderer->Flush();
    const TOptional<FImage> Frame = Renderer->ReadLastFrame();
    ASSERT_TRUE(Frame.has_value() && Frame->IsValid());
    const PictureJudge::FColourTest Pale{201, 255, 201, 255, 201, 255};
    // Regions are left, top, right, bottom in the 960 by 540 picture. This one has 300 x 450 =
    // 135000 pixels, so more than 40500 must be pale.
    EXPECT_GT(PictureJudge::Share(*Frame, {340, 0, 640, 450}, Pale), 0.3) << "no rail across the middle";
    // The side regions allow under 1 percent, here 1620 of 162000 pixels, which leaves room for a
    // few bright specks but not for a rail.
    EXPECT_LT(PictureJudge::Share(*Frame, {0, 0, 300, 540}, Pale), 0.01) << "rail on the left";
    EXPECT_LT(PictureJudge::Share(*Frame, {700, 0, 960, 540}, Pale), 0.01) << "rail on the right";
}
