#pragma once
// Asks the rasteriser, in the middle of a frame, which boxes show any pixel in front of what has
// been drawn so far: each box is drawn depth-tested without writing anything, inside a sample
// query of its own. The first answer read waits for the rasteriser to finish every box asked so
// far, and the others are ready then, so a frame pays one wait however many it asks. Everything
// inside a box that shows no pixel is hidden this very frame, whatever the camera did before.
// Game thread, with the scene's framebuffer bound.

#include "Engine/Render/Private/GLProgram.h"

class FGLOcclusionQueries
{
public:
    FGLOcclusionQueries() = default;
    ~FGLOcclusionQueries();
    FGLOcclusionQueries(const FGLOcclusionQueries&) = delete;
    FGLOcclusionQueries& operator=(const FGLOcclusionQueries&) = delete;

    bool Init(FString& OutError);

    /// Starts drawing boxes seen from Eye by ViewProjection (near plane NearCm in front of it):
    /// depth tested, nothing written, both sides, each pulled a little towards the camera. The
    /// answers of the last round are let go.
    void BeginBoxes(const FRenderMatrix& ViewProjection, const FRenderVec3& Eye, float NearCm);
    /// Draws the box Min..Max of the frame Transform (a turn, an axis scale and a move) as it is.
    void DrawBox(const FRenderMatrix& Transform, const FRenderVec3& Min, const FRenderVec3& Max);
    /// Asks whether the box Min..Max of the frame Transform shows; returns the question's ticket.
    /// The box is grown first by GrowCm plus GrowPerCm of its distance, so that what lies on its
    /// faces is inside it whatever the rounding and a far box still covers every pixel its
    /// contents can reach. A box the camera is in or next to cannot be drawn whole: its ticket
    /// (AlwaysShows) shows without asking.
    int32 Ask(const FRenderMatrix& Transform, const FRenderVec3& Min, const FRenderVec3& Max);
    /// Puts the state BeginBoxes changed back (depth and colour writes on).
    void EndBoxes();
    /// Whether the ticket's box showed any pixel; the first call after boxes were asked waits.
    /// Call only after EndBoxes, and before the next BeginBoxes.
    bool Shows(int32 Ticket);

    static constexpr int32 AlwaysShows = -1;
    static constexpr float GrowCm = 2.0f;
    static constexpr float GrowPerCm = 0.002f;
    /// Questions asked since BeginBoxes.
    int32 NumAsked() const { return Used; }

private:
    FGLProgram Program;
    GLuint BoxVao = 0, BoxVbo = 0, BoxEbo = 0;
    TArray<GLuint> Queries;
    int32 Used = 0;
    /// Each ticket's answer once read (-1: not yet).
    TArray<int8> Answers;
    FRenderVec3 Eye;
    float NearMarginCm = 0;
};
