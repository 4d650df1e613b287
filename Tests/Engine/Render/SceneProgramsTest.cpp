// The lit scene programs as the driver builds them: which of the frame's inputs each shading's
// pixels still read. A uniform the compiled program leaves inactive is work its pixels no longer do.

#include "RenderTestUtil.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Private/GLProgram.h"
#include "Engine/Render/Private/GLSceneShaders.h"

// LOW draws only the wide sun cascade, so its programs must not look the near one up at all (a
// lookup every pixel pays for, whose answer no pixel takes); MEDIUM and EPIC read both.
TEST(ScenePrograms, OnlyTheOneCascadeShadingLeavesTheNearShadowMapUnread)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // A frame drawn makes the renderer's context the one this thread builds the programs in.
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
    struct FCase
    {
        const char* Name;
        bool bCheap, bOneCascade, bReadsNear;
    };
    const FCase Cases[] = {{"EPIC", false, false, true}, {"MEDIUM", true, false, true}, {"LOW", true, true, false}};
    for (const FCase& Case : Cases)
    {
        // The vertex-coloured, the ground and the thinning-out vertex-coloured programs.
        for (const auto& [Kind, bFade] : {std::pair{0, false}, std::pair{1, false}, std::pair{0, true}})
        {
            SCOPED_TRACE(Str::Printf("%s kind %d fade %d", Case.Name, Kind, bFade ? 1 : 0));
            FGLProgram Program;
            FString Error;
            ASSERT_TRUE(Program.Build(GLSceneShaders::SceneVertex(false, Case.bCheap, Kind).c_str(),
                                      GLSceneShaders::SceneFragment(Kind, bFade, Case.bCheap, Case.bOneCascade).c_str(), Error))
                << Error;
            EXPECT_EQ(Program.Location("uShadowMap0") != -1, Case.bReadsNear);
            EXPECT_NE(Program.Location("uShadowMap1"), -1) << "the wide cascade is read at every level";
        }
    }
}
