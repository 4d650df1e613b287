#pragma once
// FZorvFocusEntry: one widget registered this frame, its id and its box in virtual units
// (without the content offset), in registration order.

#include "Engine/Core/Math/Box2D.h"

struct FZorvFocusEntry
{
    FString Id;
    FBox2D Rect;
};
