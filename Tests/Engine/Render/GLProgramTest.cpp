// A program's uniforms as the driver holds them after they are set through the program, which
// remembers their locations and sends only values that change.

#include "RenderTestUtil.h"

#include "Engine/Render/Private/GLProgram.h"

#include <cstring>

namespace
{
const char* Vertex = R"(#version 330 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// Two programs declaring the same uniforms in another order, so a name's location differs.
const char* FragmentAB = R"(#version 330 core
uniform float uA;
uniform vec3 uB;
uniform int uN;
uniform mat3 uM;
uniform vec4 uList[3];
out vec4 oColor;
void main() { oColor = vec4(uA + uB.x + float(uN) + uM[0][1] + uList[0].x + uList[1].y + uList[2].z); }
)";
const char* FragmentBA = R"(#version 330 core
uniform vec4 uList[3];
uniform mat3 uM;
uniform int uN;
uniform vec3 uB;
uniform float uA;
out vec4 oColor;
void main() { oColor = vec4(uB.y + uA + float(uN) + uM[1][0] + uList[0].x + uList[1].y + uList[2].z); }
)";

struct FHeld
{
    float A = 0;
    float B[3] = {};
    GLint N = 0;
    float M[9] = {};
    float List[3][4] = {};
};

// What the driver holds, found by asking the driver itself where each uniform lives.
FHeld Read(GLuint Name)
{
    FHeld Held;
    glGetUniformfv(Name, glGetUniformLocation(Name, "uA"), &Held.A);
    glGetUniformfv(Name, glGetUniformLocation(Name, "uB"), Held.B);
    glGetUniformiv(Name, glGetUniformLocation(Name, "uN"), &Held.N);
    glGetUniformfv(Name, glGetUniformLocation(Name, "uM"), Held.M);
    for (int32 I = 0; I < 3; ++I)
    {
        glGetUniformfv(Name, glGetUniformLocation(Name, "uList") + I, Held.List[I]);
    }
    return Held;
}

GLuint Current()
{
    GLint Name = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &Name);
    return GLuint(Name);
}
} // namespace

TEST(GLProgram, UniformsSetThroughTheProgramReachTheDriverAcrossRepeatsNameCopiesAndARebuild)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // A frame drawn makes the renderer's context the one this thread builds the programs in.
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
    FGLProgram Program;
    FString Error;
    for (const char* Fragment : {FragmentAB, FragmentBA})
    {
        SCOPED_TRACE(Fragment == FragmentAB ? "first build" : "rebuilt with the uniforms in another order");
        ASSERT_TRUE(Program.Build(Vertex, Fragment, Error)) << Error;
        Program.Use();
        const GLuint Name = Current();
        // Set, set again unchanged, then changed: the driver holds the last value each time.
        Program.Set("uA", 2.5f);
        Program.Set("uA", 2.5f);
        Program.Set("uB", FRenderVec3{1, 2, 3});
        Program.Set("uN", 7);
        const float Rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        Program.SetMatrix3Rows("uM", Rows);
        const float List[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        Program.Set4Array("uList", 3, List);
        FHeld Held = Read(Name);
        EXPECT_EQ(Held.A, 2.5f);
        EXPECT_EQ(Held.B[1], 2.0f);
        EXPECT_EQ(Held.N, 7);
        // Given row by row, held column by column.
        EXPECT_EQ(Held.M[1], 4.0f);
        EXPECT_EQ(Held.M[3], 2.0f);
        EXPECT_EQ(Held.List[2][3], 12.0f);
        // A name from a buffer of the caller's that later holds another name is not taken for
        // the first one.
        char Buffer[8];
        std::strcpy(Buffer, "uA");
        Program.Set(Buffer, 4.0f);
        std::strcpy(Buffer, "uN");
        Program.Set(Buffer, 9);
        // Changed values are sent, and one element of an array set over what was known.
        Program.Set("uA", 5.0f);
        Program.Set("uB", FRenderVec3{1, 8, 3});
        const float Later[4] = {20, 21, 22, 23};
        Program.Set4Array("uList", 1, Later);
        Held = Read(Name);
        EXPECT_EQ(Held.A, 5.0f);
        EXPECT_EQ(Held.B[1], 8.0f);
        EXPECT_EQ(Held.N, 9);
        EXPECT_EQ(Held.List[0][0], 20.0f);
        EXPECT_EQ(Held.List[1][1], 6.0f);
        EXPECT_EQ(Program.Location("uMissing"), -1);
    }
    glUseProgram(0);
}
