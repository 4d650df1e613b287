#pragma once
// ZorvCanvas: the pixel-level drawing helpers under the UI kit. Coordinates are canvas pixels
// (inside the content translation); colours are linear and are not remapped here. Every shape
// goes through DrawTriangles, which applies the process-wide draw rotation point by point.
// Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Render/Canvas.h"

namespace ZorvCanvas
{
inline FRenderColor ToRender(const FLinearColor& C)
{
    return {C.R, C.G, C.B, C.A};
}

/// Draws the triangles (rotated by the draw rotation when one is active) in one batch; an
/// empty texture means the white texture.
void DrawTriangles(UCanvas& Canvas, TArray<FCanvasTriangle>& Triangles, const TSharedPtr<FRenderTexture>& Texture = nullptr);
/// A filled polygon: a fan about the plain average of the points, in one colour. Nothing for
/// fewer than three points or an alpha of 0.003 or less.
void FillPolygon(UCanvas& Canvas, const TArray<FVector2D>& Points, const FLinearColor& Colour);
/// An outline of Thickness pixels lying inside the closed polygon's edges, with mitred
/// corners (the inward stroke every outline uses). Nothing for fewer than three points or an
/// alpha of 0.003 or less.
void StrokePolygon(UCanvas& Canvas, const TArray<FVector2D>& Points, float Thickness, const FLinearColor& Colour);
/// The outline points of a rounded rectangle (pixels) into Out (emptied first): radius
/// min(min(W, H) / 2, Radius), corners top-left, top-right, bottom-right, bottom-left with 1,
/// 4 or 7 segments by the radius (below 3, below 10, else).
void RoundedRectPoints(double X, double Y, double W, double H, double Radius, TArray<FVector2D>& Out);
/// Applies the draw rotation to a tile: its centre turns about the pivot and the tile turns
/// about its own centre by the angle.
void RotateTile(FCanvasTileItem& Tile);
} // namespace ZorvCanvas
