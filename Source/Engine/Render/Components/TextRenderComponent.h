#pragma once
// A line (or lines) of text placed in the world, such as a worker's floating name tag: the
// text, its colour, its height in world units and its alignment about the component's
// location. Game thread only.

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Text.h"
#include "Engine/World/SceneComponent.h"

enum class EHorizTextAligment : uint8
{
    Left,
    Center,
    Right,
};

enum class EVerticalTextAligment : uint8
{
    Top,
    Center,
    Bottom,
};

class UTextRenderComponent : public USceneComponent
{
    ZCLASS(UTextRenderComponent, USceneComponent, Engine)
public:
    UTextRenderComponent();

    void SetText(const FText& NewText) { Text = NewText; }
    void SetTextRenderColor(const FColor& NewColor) { TextRenderColor = NewColor; }
    void SetWorldSize(float NewSize) { WorldSize = NewSize; }
    void SetHorizontalAlignment(EHorizTextAligment Value) { HorizontalAlignment = Value; }
    void SetVerticalAlignment(EVerticalTextAligment Value) { VerticalAlignment = Value; }

    FText Text;
    FColor TextRenderColor = FColor(255, 255, 255, 255);
    /// Height of a line in world units (cm).
    float WorldSize = 24.f;
    EHorizTextAligment HorizontalAlignment = EHorizTextAligment::Left;
    EVerticalTextAligment VerticalAlignment = EVerticalTextAligment::Top;
    bool bCastShadow = true;
    /// Owner visibility, as for meshes.
    bool bOwnerNoSee = false;
};
