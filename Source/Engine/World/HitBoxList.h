#pragma once
// Named screen rectangles a HUD registers each frame, so clicks and cursor hover turn into
// names. Higher priority boxes are asked first; a box that consumes input stops the boxes
// below it from hearing the click. Game thread only.

#include "Engine/Core/CoreTypes.h"

struct FHudHitBox
{
    float X = 0, Y = 0, W = 0, H = 0; ///< canvas pixels
    FString Name;
    bool bConsumesInput = true;
    int32 Priority = 0;

    /// Edges included, so boxes that touch share their border pixels.
    bool Contains(float PX, float PY) const { return PX >= X && PY >= Y && PX <= X + W && PY <= Y + H; }
};

class FHitBoxList
{
public:
    /// Forgets every box; called before each frame's HUD drawing.
    void Clear() { Boxes.clear(); }
    /// Registers a box for this frame; a box without a name or with a negative size is ignored.
    void Add(const FHudHitBox& Box);
    const TArray<FHudHitBox>& GetBoxes() const { return Boxes; }
    /// The first box of that name (compared without regard to case), or null.
    const FHudHitBox* Find(FStringView Name) const;

    /// The names a click at (X, Y) reaches, in the order they are told: by priority (higher
    /// first; among equal priorities the one registered last, drawn on top, first), ending with the first consuming box.
    TArray<FString> RouteClick(float X, float Y) const;

    /// Updates which boxes the cursor is over; names the cursor entered and left since the
    /// last call are appended to the two lists. A cursor at negative coordinates is over none.
    void UpdateHover(float X, float Y, TArray<FString>& OutEntered, TArray<FString>& OutLeft);
    bool IsHovered(FStringView Name) const;

private:
    TArray<FHudHitBox> Boxes;
    TArray<FString> Hovered;
};
