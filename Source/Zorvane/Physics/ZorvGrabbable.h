#pragma once
// IZorvGrabbable: a thing that says what the grab prompt calls it ("crate", "wheelbarrow").
// Things without it are called by their kind where the grab hands know it, else "that".

#include "Engine/Core/CoreTypes.h"

class UPrimitiveComponent;

class IZorvGrabbable
{
public:
    virtual ~IZorvGrabbable() = default;
    /// The player-facing name of the thing held by Component (one of this actor's).
    virtual FString GetGrabName(const UPrimitiveComponent* Component) const = 0;
};
