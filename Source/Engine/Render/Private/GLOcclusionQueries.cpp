/*
 * Tests boxes against the depth drawn so far and reports which of them show a pixel. A round runs
 * in a fixed order: BeginBoxes sets the state and forgets the last round, Ask draws each box
 * inside a query and returns its index as a ticket, EndBoxes turns writing back on, and Shows
 * reads the answers. The query objects outlive the round and are used again by the next one.
 * Wherever a box cannot be tested, the answer is that it shows, so doubt costs drawing time and
 * never a missing object.
 */
#include "Engine/Render/Private/GLOcclusionQueries.h"

#include "Engine/Render/Private/GLSceneShaders.h"

#include <algorithm>

FGLOcclusionQueries::~FGLOcclusionQueries()
{
    if (!Queries.empty())
    {
        glDeleteQueries(GLsizei(Queries.size()), Queries.data());
    }
    if (BoxVao)
    {
        glDeleteVertexArrays(1, &BoxVao);
        glDeleteBuffers(1, &BoxVbo);
        glDeleteBuffers(1, &BoxEbo);
    }
}

bool FGLOcclusionQueries::Init(FString& OutError)
{
    // The boxes are drawn as the shadow maps' casters are: placed, projected and nothing else.
    if (!Program.Build(GLSceneShaders::ShadowVertex().c_str(), GLSceneShaders::ShadowFragment().c_str(), OutError))
    {
        return false;
    }
    // A unit cube, 0..1 on each axis.
    const float Corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Corner numbers carry the axes in their bits: 1 for X, 2 for Y, 4 for Z, so corner 5 is (1,
    // 0, 1). Two triangles make each face.
    const uint32 Faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    glGenVertexArrays(1, &BoxVao);
    glBindVertexArray(BoxVao);
    glGenBuffers(1, &BoxVbo);
    glBindBuffer(GL_ARRAY_BUFFER, BoxVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners, GL_STATIC_DRAW);
    glGenBuffers(1, &BoxEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoxEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(Faces), Faces, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void FGLOcclusionQueries::BeginBoxes(const FRenderMatrix& ViewProjection, const FRenderVec3& InEye, float NearCm)
{
    // Only the count goes back to zero; the query objects stay in Queries, and beginning one again
    // discards its old result.
    Used = 0;
    Answers.clear();
    Eye = InEye;
    // Nearer than this to a box, the near plane may cut into it and leave out faces it needs.
    NearMarginCm = std::max(NearCm, 0.1f) * 4.0f + 50.0f;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // With depth writes off, no box can hide another, so the answers do not depend on the order of
    // asking.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Pulled towards the camera by a few steps of depth, so that a surface lying on a box's face
    // never shows where the box did not.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    Program.Use();
    // The shader is shared with the shadow pass, hence the uniform's name; here it holds the
    // camera's matrix.
    Program.Set("uLightViewProjection", ViewProjection);
    glBindVertexArray(BoxVao);
}

void FGLOcclusionQueries::DrawBox(const FRenderMatrix& Transform, const FRenderVec3& Min, const FRenderVec3& Max)
{
    // Scales the unit cube to the box's size, then moves it to Min, then places it: with Min.X 10
    // and Max.X 30, a corner at 1 lands on 1 * 20 + 10 = 30. The program and vertex array bound by
    // BeginBoxes must still be in place.
    Program.Set("uModel", Transform * FRenderMatrix::Translation(Min) * FRenderMatrix::Scale(Max - Min));
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
}

int32 FGLOcclusionQueries::Ask(const FRenderMatrix& Transform, const FRenderVec3& Min, const FRenderVec3& Max)
{
    // The grown box in its own frame: each axis grows by the world length over that axis's scale.
    const float Scales[3] = {std::max(Transform.TransformVector({1, 0, 0}).Length(), 1e-6f),
                             std::max(Transform.TransformVector({0, 1, 0}).Length(), 1e-6f),
                             std::max(Transform.TransformVector({0, 0, 1}).Length(), 1e-6f)};
    const float Distance = (Transform.TransformPoint((Min + Max) * 0.5f) - Eye).Length();
    // At 1000 cm the box grows by 2 + 0.002 * 1000 = 4 cm on each side; under an axis scale of 2
    // that is 2 units in the box's own frame.
    const float Grow = GrowCm + GrowPerCm * Distance;
    const FRenderVec3 GrowLocal{Grow / Scales[0], Grow / Scales[1], Grow / Scales[2]};
    const FRenderVec3 Lo = Min - GrowLocal, Hi = Max + GrowLocal;
    const FRenderVec3 At = Transform.Inverse().TransformPoint(Eye);
    // The margin is a world length too, so it is divided by the scales as well: a near plane of 10
    // cm gives 90 cm, or 45 units at a scale of 2.
    const FRenderVec3 Near{NearMarginCm / Scales[0], NearMarginCm / Scales[1], NearMarginCm / Scales[2]};
    if (At.X > Lo.X - Near.X && At.X < Hi.X + Near.X && At.Y > Lo.Y - Near.Y && At.Y < Hi.Y + Near.Y && At.Z > Lo.Z - Near.Z &&
        At.Z < Hi.Z + Near.Z)
    {
        return AlwaysShows;
    }
    if (Used == int32(Queries.size()))
    {
        // The pool starts at 64 queries and doubles when full: 64, 128, 256. Used equals the old
        // size here, so the new names fill exactly the added slots.
        const size_t More = std::max<size_t>(64, Queries.size());
        Queries.resize(Queries.size() + More);
        glGenQueries(GLsizei(More), Queries.data() + Used);
    }
    const int32 Ticket = Used++;
    glBeginQuery(GL_ANY_SAMPLES_PASSED, Queries[size_t(Ticket)]);
    DrawBox(Transform, Lo, Hi);
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    return Ticket;
}

void FGLOcclusionQueries::EndBoxes()
{
    // Face culling stays off and the box program stays in use; whatever draws next sets its own.
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

bool FGLOcclusionQueries::Shows(int32 Ticket)
{
    // Takes in AlwaysShows, which has no query behind it.
    if (Ticket < 0 || Ticket >= Used)
    {
        return true;
    }
    if (Answers.empty())
    {
        // Sized once a round, from the number asked by then, so every Ask must come before the
        // first Shows.
        Answers.resize(size_t(Used), -1);
    }
    int8& Answer = Answers[size_t(Ticket)];
    if (Answer < 0)
    {
        // Starts at 1, so a box counts as showing if the driver writes no result. The answer is
        // then kept, and asking again about the same ticket does not go back to the driver.
        GLuint AnySamples = 1;
        glGetQueryObjectuiv(Queries[size_t(Ticket)], GL_QUERY_RESULT, &AnySamples);
        Answer = AnySamples != 0 ? 1 : 0;
    }
    return Answer != 0;
}
