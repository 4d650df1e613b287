// A room a mesh declares: from inside it, pieces wholly outside its walls are not drawn unless
// they can be seen through one of its openings.

#include "RenderTestUtil.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/RenderMaterial.h"

namespace
{
FRenderPrimitive CubeAt(const FRenderVec3& At)
{
    FRenderPrimitive P;
    P.Mesh = RenderTest::MakeCube({0.8f, 0.6f, 0.4f, 1});
    P.Materials = {std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit)};
    P.LocalToWorld = FRenderMatrix::Translation(At);
    return P;
}
} // namespace

TEST(RoomCull, FromInsideARoomOnlyWhatLiesInItOrShowsThroughItsDoorIsDrawn)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // A room 10 m square and 3 m tall round the origin, placed 1 km along +Y, its door in the +X
    // wall, 1 m wide, from the floor to 2 m.
    const FRenderVec3 Place{0, 100000, 0};
    FRenderPrimitive Walls = CubeAt(Place);
    auto Mesh = RenderTest::MakeCube({1, 1, 1, 1});
    auto Room = std::make_shared<FRenderRoom>();
    Room->InsideMin = {-500, -500, 0};
    Room->InsideMax = {500, 500, 300};
    Room->Openings.push_back({{500, -50, 0}, {510, 50, 200}});
    Mesh->Room = Room;
    Walls.Mesh = Mesh;
    struct FCase
    {
        const char* Name;
        FRenderVec3 Eye;
        FRenderVec3 Cube; // in the room's frame
        bool bDrawn;
    };
    const FCase Cases[] = {
        {"inside the room", {-300, 0, 150}, {200, 0, 100}, true},
        {"outside, seen through the door", {-300, 0, 150}, {2000, 0, 100}, true},
        {"outside, behind the front wall beside the door", {-300, 0, 150}, {2000, 900, 100}, false},
        {"outside, behind the back wall", {-300, 0, 150}, {-2000, 0, 100}, false},
        {"outside, and so is the camera", {-3000, 0, 150}, {-2000, 0, 100}, true},
        {"outside, the camera at a wall", {-495, 0, 150}, {-2000, 0, 100}, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FRenderScene Scene = RenderTest::DarkScene();
        // Looking along +X, wide enough to have every cube in view.
        Scene.Camera = FRenderCamera::FromRotation(Place + Case.Eye, 0, Case.Cube.X < Case.Eye.X ? 180.0f : 0.0f, 150);
        Scene.Primitives = {Walls, CubeAt(Place + Case.Cube)};
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
        EXPECT_EQ(Stats.PrimitivesOccluded, Case.bDrawn ? 0 : 1);
    }
}
