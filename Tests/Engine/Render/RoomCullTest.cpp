// A room a mesh declares: from inside it, pieces wholly outside its walls are not drawn unless
// they can be seen through one of its openings.

#include "RenderTestUtil.h"

#include "Engine/Core/StringUtil.h"

namespace
{
// A room 10 m square and 3 m tall round its place, its door in the +X wall, 1 m wide, from the
// floor to 2 m.
FRenderPrimitive RoomAt(const FRenderVec3& Place)
{
    FRenderPrimitive Walls = RenderTest::UnlitCubeAt(Place);
    auto Mesh = RenderTest::MakeCube({1, 1, 1, 1});
    auto Room = std::make_shared<FRenderRoom>();
    Room->InsideMin = {-500, -500, 0};
    Room->InsideMax = {500, 500, 300};
    Room->Openings.push_back({{500, -50, 0}, {510, 50, 200}});
    Mesh->Room = Room;
    Walls.Mesh = Mesh;
    return Walls;
}
} // namespace

TEST(RoomCull, FromInsideARoomOnlyWhatLiesInItOrShowsThroughItsDoorIsDrawn)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderVec3 Place{0, 100000, 0};
    const FRenderPrimitive Walls = RoomAt(Place);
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
        Scene.Primitives = {Walls, RenderTest::UnlitCubeAt(Place + Case.Cube)};
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
        EXPECT_EQ(Stats.PrimitivesOccluded, Case.bDrawn ? 0 : 1);
    }
}

// One group of copies spread over the site holds the camera inside its bounds, so the group as a
// whole is never outside the room: its copies are left out one by one, those in the room and
// those seen through its door drawn.
TEST(RoomCull, CopiesOfAGroupOutsideTheRoomAreLeftOutOneByOne)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderVec3 Place{0, 100000, 0};
    const FRenderPrimitive Walls = RoomAt(Place);
    FRenderPrimitive Group = RenderTest::UnlitCubeAt({0, 0, 0});
    auto Copies = std::make_shared<TArray<FRenderInstance>>();
    // In the room, through the door, behind the front wall beside the door, and one on each side
    // of the room at the same distance from it as the one through the door.
    for (const FRenderVec3 At : {FRenderVec3{200, 0, 100}, FRenderVec3{2000, 0, 100}, FRenderVec3{2000, 900, 100},
                                 FRenderVec3{2000, -900, 100}, FRenderVec3{1500, 1200, 100}})
    {
        FRenderInstance& Copy = Copies->emplace_back();
        Copy.LocalToWorld = FRenderMatrix::Translation(Place + At);
        Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
    }
    Group.Instances = std::move(Copies);
    FRenderScene Scene = RenderTest::DarkScene();
    // Looking along +X from the back of the room, wide enough to have every copy in view.
    Scene.Camera = FRenderCamera::FromRotation(Place + FRenderVec3{-300, 0, 150}, 0, 0.0f, 150);
    Scene.Primitives = {Walls, Group};
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().InstancesDrawn, 2);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 3);
    // From outside the room every copy in view is drawn.
    Scene.Camera = FRenderCamera::FromRotation(Place + FRenderVec3{-3000, 0, 150}, 0, 0.0f, 150);
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().InstancesDrawn, 5);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 0);
}

// Pieces merged by place into one batch (the ground's cells, a scatter of small pieces) make one
// draw whose bounds reach into the room from outside its walls: the batch as a whole is never
// outside the room, so its members are left out one by one, those in the room drawn.
TEST(RoomCull, MembersOfAMergedBatchOutsideTheRoomAreLeftOutOneByOne)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderVec3 Place{0, 100000, 0};
    const FRenderPrimitive Walls = RoomAt(Place);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Primitives = {Walls};
    // One in the room by its front wall and one outside behind that wall beside the door, out of
    // sight through it; both in the same merging cell, wearing the same material.
    const TSharedPtr<FRenderMaterial> Material = RenderTest::UnlitCubeAt({}).Materials[0];
    for (const FRenderVec3 At : {FRenderVec3{450, 200, 100}, FRenderVec3{700, 300, 100}})
    {
        FRenderPrimitive& Piece = Scene.Primitives.emplace_back(RenderTest::UnlitCubeAt(Place + At));
        Piece.Materials = {Material};
        Piece.bMergeable = true;
    }
    const int32 CubeTriangles = RenderTest::MakeCube({1, 1, 1, 1})->NumTriangles();
    struct FCase
    {
        const char* Name;
        FRenderVec3 Eye;
        int32 Drawn;
    };
    const FCase Cases[] = {{"from inside the room", {-300, 0, 150}, 1}, {"from outside the room", {-3000, 0, 150}, 2}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Looking along +X, wide enough to have both in view.
        Scene.Camera = FRenderCamera::FromRotation(Place + Case.Eye, 0, 0.0f, 150);
        Renderer->RenderFrame(Scene, nullptr);
        // The room's own piece and the batch's members drawn; the batch is not left out whole.
        EXPECT_EQ(Renderer->GetLastFrameStats().TrianglesDrawn, CubeTriangles * (1 + Case.Drawn));
        EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 0);
    }
}
