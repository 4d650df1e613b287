#pragma once
// ZorvDepthMap: the picture of the dug hole as a plaster cast hanging under a glass sheet at the
// site's zero height, seen from above at 30 degrees in an isometric view. Each survey column is a
// box from its bottom to its top, shaded by depth, the part dug this shift hatched in amber,
// outlines inked, a grid on the glass and a depth ruler on the left. Rasterised in software into
// one transient texture; no state between calls. The report renders once per shift end, never
// per frame. RenderImage may run on any thread (the survey panels run it on the worker pool);
// Render, which wraps the picture in a texture, belongs to the game thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Image/Image.h"
#include "Zorvane/HUD/ZorvDepthMapInfo.h"
#include "Zorvane/Site/ZorvSurveyCell.h"

class FRenderTexture;

namespace ZorvHUD
{
/// The depth ramp, pale blue at 0 to navy at 1 (t clamped), alpha 255.
FColor DepthShade(float T);
} // namespace ZorvHUD

namespace ZorvDepthMap
{
/// Renders the cells (heights in cm above the same zero as ZeroCm) at Width x Height. Info is
/// rewritten completely. When Pixels is given the picture's B, G, R, A colours are appended,
/// top row first. Null when no texture can be made (a size below 1).
/// The same picture as an image only (R, G, B, A bytes), for rendering off the game thread:
/// touches nothing but its arguments. An empty image for a size below 1.
FImage RenderImage(const TArray<FZorvSurveyCell>& Cells, float CellSizeCm, float ZeroCm, int32 Width, int32 Height, FZorvDepthMapInfo& Info,
                   TArray<FColor>* Pixels = nullptr);

TSharedPtr<FRenderTexture> Render(const TArray<FZorvSurveyCell>& Cells, float CellSizeCm, float ZeroCm, int32 Width, int32 Height,
                                  FZorvDepthMapInfo& Info, TArray<FColor>* Pixels = nullptr);

/// The indices of the cells of the main hole, in input order: the cells gathered around the
/// deepest one by a box that takes in every cell within GapCells of it and grows with each.
TArray<int32> MainHole(const TArray<FZorvSurveyCell>& Cells, int32 GapCells);

/// The cells' indices in painting order, back to front: ascending Y - X, then ascending Y.
void SortDrawItems(const TArray<FZorvSurveyCell>& Cells, TArray<int32>& Items);

/// The grid step (metres) for a length: the first of 0.5, 1, 2, 5 ... 500 with Length / step at
/// most PerStep, else 1000.
float NiceStep(float Length, float PerStep);

/// Source-over of a straight-alpha colour onto one pixel.
void BlendOver(FLinearColor& Pixel, const FLinearColor& Source);
/// The pixels a line of Thickness pixels covers in a Width x Height picture, as row-major
/// indices, ascending and each once, appended to Out (a line's colour is blended once a pixel).
void RasterLinePixels(int32 Width, int32 Height, double X1, double Y1, double X2, double Y2, float Thickness, TArray<size_t>& Out);
/// The dug-today stripes at pixel (X, Y): stripe, stripe edge, or the face colour.
FLinearColor HatchColor(int32 X, int32 Y, const FLinearColor& Face, float Shade);
/// A side face's colour at height HM (metres above zero) before hatching.
FLinearColor ShadeAtHeight(float HM, float ScaleDepthM, float Shade);
} // namespace ZorvDepthMap
