/*
 * Turns canvas points about a pivot held in one shared state; Rotate reads the stored cosine and
 * sine, so whoever sets an angle must set those too.
 */
#include "Zorvane/UI/ZorvUIDrawState.h"

FZorvUIDrawState& FZorvUIDrawState::Get()
{
    static FZorvUIDrawState State;
    return State;
}

void FZorvUIDrawState::ClearRotation()
{
    bRotationActive = false;
    RotationDeg = 0;
    RotationCos = 1;
    RotationSin = 0;
    RotationPivot = FVector2D::ZeroVector;
}

FVector2D FZorvUIDrawState::Rotate(const FVector2D& Point) const
{
    if (!bRotationActive)
    {
        return Point;
    }
    // Canvas y points down, so a positive angle turns clockwise on screen.
    const double DX = Point.X - RotationPivot.X, DY = Point.Y - RotationPivot.Y;
    // At 90 degrees about (10, 10), the point (20, 10) lands on (10, 20).
    return {RotationPivot.X + DX * RotationCos - DY * RotationSin, RotationPivot.Y + DX * RotationSin + DY * RotationCos};
}
