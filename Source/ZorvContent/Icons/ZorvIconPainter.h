#pragma once
// FZorvIconPainter: the little rasteriser the item icons are drawn with. Shapes are given in
// icon pixels (0..64, y down) and covered at 4 x 4 samples a pixel, so edges come out smooth;
// each shape is laid over what is there. Deterministic: the same calls give the same bytes.
// Larger pictures (the title logo) are painted the same way on a wider canvas.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Image/Image.h"

class FZorvIconPainter
{
public:
    explicit FZorvIconPainter(int32 Size);
    FZorvIconPainter(int32 Width, int32 Height);

    /// Later shapes cover only samples with MinY <= y < MaxY; ClearBand lifts it.
    void SetBand(float MinY, float MaxY);
    void ClearBand();

    /// A stroke from A to B, Width thick, with round ends.
    void Line(FVector2D A, FVector2D B, float Width, const FLinearColor& Colour);
    void Circle(FVector2D Centre, float Radius, const FLinearColor& Colour);
    /// A convex or concave polygon (even-odd fill).
    void Polygon(const TArray<FVector2D>& Points, const FLinearColor& Colour);
    void Rect(float X, float Y, float W, float H, const FLinearColor& Colour);
    /// A dark outline one pixel wide around everything drawn so far, so icons read on any ground.
    void Outline(const FLinearColor& Colour);

    FImage TakeImage() { return std::move(Image); }

private:
    template <typename FInside> void Cover(float MinX, float MinY, float MaxX, float MaxY, const FLinearColor& Colour, FInside Inside);
    FImage Image;
    float BandMinY = -1.0e9f;
    float BandMaxY = 1.0e9f;
};
