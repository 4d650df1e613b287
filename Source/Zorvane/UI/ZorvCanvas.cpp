/*
 * Turns polygons into coloured triangles and applies the shared draw rotation just before they
 * reach the canvas. RoundedRectPoints produces an outline that FillPolygon and StrokePolygon can
 * take, and both end in DrawTriangles. Tiles do not pass through there, so RotateTile gives them
 * the same rotation by moving their centre and setting their angle.
 */
#include "Zorvane/UI/ZorvCanvas.h"
#include "Zorvane/UI/ZorvUIDrawState.h"

#include <algorithm>
#include <cmath>

namespace ZorvCanvas
{
namespace
{

// Repeated points have no direction; returning zero avoids a division by zero and lets the corner
// follow its other edge alone.
FVector2D UnitOrZero(const FVector2D& V)
{
    const double Length = std::sqrt(V.X * V.X + V.Y * V.Y);
    return Length > 0 ? FVector2D(V.X / Length, V.Y / Length) : FVector2D::ZeroVector;
}

FCanvasVertex Vertex(const FVector2D& P, const FRenderColor& Colour)
{
    return {float(P.X), float(P.Y), 0, 0, Colour};
}
} // namespace

// Rotation is written back into the caller's vertices, so submitting the same array again while
// rotation is active would turn it twice.
void DrawTriangles(UCanvas& Canvas, TArray<FCanvasTriangle>& Triangles, const TSharedPtr<FRenderTexture>& Texture)
{
    const FZorvUIDrawState& State = FZorvUIDrawState::Get();
    if (State.bRotationActive)
    {
        for (FCanvasTriangle& T : Triangles)
        {
            for (FCanvasVertex& V : T.V)
            {
                const FVector2D P = State.Rotate({V.X, V.Y});
                V.X = float(P.X);
                V.Y = float(P.Y);
            }
        }
    }
    Canvas.DrawTriangles(Triangles, Texture, ECanvasBlendMode::Translucent);
}

void FillPolygon(UCanvas& Canvas, const TArray<FVector2D>& Points, const FLinearColor& Colour)
{
    if (Points.size() < 3 || Colour.A <= 0.003f)
    {
        return;
    }
    // Every triangle shares this centre, so the fan matches the outline only if each edge can be
    // seen from it, as in a convex polygon.
    FVector2D Centre = FVector2D::ZeroVector;
    for (const FVector2D& P : Points)
    {
        Centre += P;
    }
    Centre /= double(Points.size());
    const FRenderColor C = ToRender(Colour);
    TArray<FCanvasTriangle> Triangles;
    Triangles.reserve(Points.size());
    for (size_t I = 0; I < Points.size(); ++I)
    {
        const FVector2D& A = Points[I];
        const FVector2D& B = Points[(I + 1) % Points.size()];
        Triangles.push_back({{Vertex(Centre, C), Vertex(A, C), Vertex(B, C)}});
    }
    DrawTriangles(Canvas, Triangles);
}

void StrokePolygon(UCanvas& Canvas, const TArray<FVector2D>& Points, float Thickness, const FLinearColor& Colour)
{
    const size_t N = Points.size();
    if (N < 3 || Colour.A <= 0.003f)
    {
        return;
    }
    // The winding decides which side is inside.
    double Shoelace = 0;
    for (size_t I = 0; I < N; ++I)
    {
        const FVector2D& A = Points[I];
        const FVector2D& B = Points[(I + 1) % N];
        Shoelace += A.X * B.Y - A.Y * B.X;
    }
    // With y pointing down, a positive sum means clockwise on screen, and S flips the offset for
    // the other winding so that it still points inward.
    const double S = Shoelace >= 0 ? 1.0 : -1.0;
    TArray<FVector2D> Inner(N);
    for (size_t I = 0; I < N; ++I)
    {
        const FVector2D& Prev = Points[(I + N - 1) % N];
        const FVector2D& Here = Points[I];
        const FVector2D& Next = Points[(I + 1) % N];
        const FVector2D In = UnitOrZero(Here - Prev);
        const FVector2D Out = UnitOrZero(Next - Here);
        // Along a straight edge the offset is the full thickness; at a corner the mitre grows
        // with the turn, capped so a hairpin cannot shoot off to infinity.
        const double K = double(Thickness) / std::max(1.0 + (In.X * Out.X + In.Y * Out.Y), 0.25);
        // For the square (0,0), (10,0), (10,10), (0,10) and thickness 2, the corner (10,0) has K =
        // 2 and offset (-1, 1) * 2, giving (8, 2), which is 2 pixels from both edges.
        Inner[I] = Here + FVector2D(-(In.Y + Out.Y), In.X + Out.X) * (K * S);
    }
    const FRenderColor C = ToRender(Colour);
    TArray<FCanvasTriangle> Triangles;
    Triangles.reserve(N * 2);
    for (size_t I = 0; I < N; ++I)
    {
        const size_t J = (I + 1) % N;
        // Each edge becomes a quad between outline and inner ring, split in two along the same
        // diagonal.
        Triangles.push_back({{Vertex(Points[I], C), Vertex(Points[J], C), Vertex(Inner[J], C)}});
        Triangles.push_back({{Vertex(Points[I], C), Vertex(Inner[J], C), Vertex(Inner[I], C)}});
    }
    DrawTriangles(Canvas, Triangles);
}

void RoundedRectPoints(double X, double Y, double W, double H, double Radius, TArray<FVector2D>& Out)
{
    Out.clear();
    // A 40 by 10 box with Radius 8 gets R = 5, hence 4 segments and 20 points; a negative size or
    // radius ends at 0 and gives four plain corners.
    const double R = std::max(std::min(std::min(W, H) / 2.0, Radius), 0.0);
    const int32 Segments = R < 3 ? 1 : R < 10 ? 4 : 7;
    const FVector2D Centres[4] = {{X + R, Y + R}, {X + W - R, Y + R}, {X + W - R, Y + H - R}, {X + R, Y + H - R}};
    const FVector2D Corners[4] = {{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}};
    // Centres, Corners and Starts share one corner order. Angles grow clockwise on screen, so the
    // first arc runs from the left edge to the top edge.
    const double Starts[4] = {UE_DOUBLE_PI, 3 * UE_DOUBLE_PI / 2, 0, UE_DOUBLE_PI / 2};
    Out.reserve(size_t(4 * (Segments + 1)));
    for (int32 C = 0; C < 4; ++C)
    {
        if (R <= 0.01)
        {
            Out.push_back(Corners[C]);
            continue;
        }
        // Both arc ends are included, so joining one arc's last point to the next arc's first
        // forms the straight side.
        for (int32 I = 0; I <= Segments; ++I)
        {
            const double A = Starts[C] + double(I) * (UE_DOUBLE_PI / 2) / double(Segments);
            Out.push_back(Centres[C] + FVector2D(std::cos(A), std::sin(A)) * R);
        }
    }
}

void RotateTile(FCanvasTileItem& Tile)
{
    const FZorvUIDrawState& State = FZorvUIDrawState::Get();
    if (!State.bRotationActive)
    {
        return;
    }
    const FVector2D Centre(Tile.X + Tile.W * 0.5, Tile.Y + Tile.H * 0.5);
    const FVector2D Moved = State.Rotate(Centre);
    // X and Y stay the unrotated top-left corner, so half the size is taken off the moved centre.
    // Call this once per tile: a second call would move the centre again, while the angle is
    // merely overwritten.
    Tile.X = float(Moved.X - Tile.W * 0.5);
    Tile.Y = float(Moved.Y - Tile.H * 0.5);
    Tile.PivotX = 0.5f;
    Tile.PivotY = 0.5f;
    Tile.RotationDeg = State.RotationDeg;
}
} // namespace ZorvCanvas
