#include "RenderTestUtil.h"

#include "OffscreenTestRenderer.h"
#include "Engine/Render/Private/CollectPacer.h"

namespace
{
// A scene of its own meshes, materials and textures, none shared with any other frame's: the
// frame before's are all gone once the next is built, as dug ground, new piles and spent
// pictures are on a host that draws a frame only when a save asks for its picture.
FRenderScene SceneOfNewThings(int32 Count)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({-600, 0, 0}, 0, 0);
    for (int32 I = 0; I < Count; ++I)
    {
        const float Y = -400.0f + 800.0f * float(I) / float(Count);
        FRenderPrimitive Plain;
        Plain.Mesh = RenderTest::MakeCube({1, 1, 1, 1});
        auto Look = std::make_shared<FRenderMaterial>("M_Look", EMaterialShader::VertexColor);
        Look->SetTextureParameterValue("BaseTexture", FRenderTexture::CreateTransient(4, 4));
        Plain.Materials = {Look};
        Plain.LocalToWorld = FRenderMatrix::Translation({0, Y, -100}) * FRenderMatrix::Scale({0.1f, 0.1f, 0.1f});
        Scene.Primitives.push_back(std::move(Plain));
        FRenderPrimitive Copies;
        Copies.Mesh = RenderTest::MakeCube({0, 1, 0, 1});
        Copies.Materials = {std::make_shared<FRenderMaterial>("M_Copy", EMaterialShader::VertexColor)};
        auto List = std::make_shared<TArray<FRenderInstance>>();
        for (const float Z : {50.0f, 150.0f})
        {
            FRenderInstance& Copy = List->emplace_back();
            Copy.LocalToWorld = FRenderMatrix::Translation({0, Y, Z}) * FRenderMatrix::Scale({0.1f, 0.1f, 0.1f});
            Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
        }
        Copies.Instances = std::move(List);
        Scene.Primitives.push_back(std::move(Copies));
    }
    return Scene;
}
} // namespace

TEST(CollectPacer, SweepsWhenTheFramesAreUpOrTheCacheGrewByAQuarter)
{
    constexpr size_t S = FCollectPacer::Slack;
    struct FCase
    {
        size_t Kept, Held;
        int32 FramesBefore;
        bool bDue, bGrew;
    };
    for (const FCase& C : {FCase{0, S, 0, false, false}, FCase{0, S + 1, 0, true, true}, FCase{400, 400 + 100 + S, 0, false, false},
                           FCase{400, 400 + 101 + S, 0, true, true}, FCase{400, 400, 9, true, false}, FCase{400, 400, 8, false, false}})
    {
        FCollectPacer Pacer(10);
        Pacer.Swept(C.Kept);
        for (int32 Frame = 0; Frame < C.FramesBefore; ++Frame)
        {
            ASSERT_FALSE(Pacer.IsDue(C.Kept));
        }
        EXPECT_EQ(Pacer.IsDue(C.Held), C.bDue) << C.Kept << " kept, " << C.Held << " held after " << C.FramesBefore << " frames";
        EXPECT_EQ(Pacer.IsDueToGrowth(), C.bGrew) << C.Kept << " kept, " << C.Held << " held";
    }
}

TEST(RenderCollect, ARendererDrawingFewFramesHoldsNoMoreThanItDraws)
{
    ZORV_OWN_OFFSCREEN(Renderer, 160, 90);
    // Fewer frames than any sweep counted in frames waits for: only the growth lets go.
    constexpr int32 Frames = 40;
    constexpr int32 PerFrame = 30;
    // A frame's own copies, the last frame's (let go a frame later: the renderer keeps the last
    // frame's primitives until the next), and what may come in before the growth is seen.
    constexpr int32 InUse = 2 * PerFrame;
    const int32 Bound = InUse + InUse / 4 + PerFrame + int32(FCollectPacer::Slack);
    int32 MostMeshes = 0, MostGroups = 0, MostTextures = 0;
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        const FRenderScene Scene = SceneOfNewThings(PerFrame);
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
        ASSERT_EQ(Stats.InstancesDrawn, 2 * PerFrame) << "frame " << Frame;
        MostMeshes = std::max(MostMeshes, Stats.MeshesHeld);
        MostGroups = std::max(MostGroups, Stats.InstanceGroupsHeld);
        MostTextures = std::max(MostTextures, Stats.TexturesHeld);
    }
    // Without the growth's sweeps each would hold every frame's: 40 x 30 and more.
    EXPECT_LE(MostMeshes, 2 * Bound) << "plain and copied meshes";
    EXPECT_LE(MostGroups, Bound);
    EXPECT_LE(MostTextures, Bound);
    EXPECT_GE(MostMeshes, 2 * PerFrame) << "the frame's own meshes are held while drawn";
}

TEST(RenderCollect, FramesTheViewportSkipsCountTowardsLettingGoOfWhatIsGone)
{
    ZORV_OWN_OFFSCREEN(Renderer, 160, 90);
    // A site that stays (kept alive here) and a few things of each frame's own, far fewer than
    // the growth that would sweep: only the frames let go of the last frame's.
    constexpr int32 Kept = 400;
    constexpr int32 Own = 40;
    static_assert(Kept + Own <= Kept + Kept / 4 + int32(FCollectPacer::Slack), "no sweep by growth");
    FRenderScene Site = RenderTest::DarkScene();
    Site.Camera = FRenderCamera::FromRotation({-600, 0, 0}, 0, 0);
    for (int32 I = 0; I < Kept; ++I)
    {
        FRenderPrimitive& P = Site.Primitives.emplace_back();
        P.Mesh = RenderTest::MakeCube({1, 1, 1, 1});
        P.LocalToWorld = FRenderMatrix::Translation({0, -400.0f + 2.0f * float(I), -100}) * FRenderMatrix::Scale({0.01f, 0.01f, 0.01f});
    }
    const auto DrawWithOwn = [&] {
        FRenderScene Frame = Site;
        for (int32 I = 0; I < Own; ++I)
        {
            FRenderPrimitive& P = Frame.Primitives.emplace_back();
            P.Mesh = RenderTest::MakeCube({1, 0, 0, 1});
            P.LocalToWorld = FRenderMatrix::Translation({0, -400.0f + 20.0f * float(I), 100}) * FRenderMatrix::Scale({0.05f, 0.05f, 0.05f});
        }
        Renderer->RenderFrame(Frame, nullptr);
        return Renderer->GetLastFrameStats().MeshesHeld;
    };
    // The site's first frame grows the copies from none: swept at the next, which keeps the site.
    DrawWithOwn();
    ASSERT_EQ(DrawWithOwn(), Kept + Own) << "the first frame's own were let go by the growth";
    // A frame drawn a second later, as a host drawing only its saves' pictures does: the frames
    // between were skipped.
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        Renderer->SkipFrame();
    }
    EXPECT_EQ(DrawWithOwn(), Kept + Own) << "the last frame's own are let go once the frames are up";
    // Without skipped frames the last frame's wait for the sweep.
    EXPECT_EQ(DrawWithOwn(), Kept + 2 * Own);
}
