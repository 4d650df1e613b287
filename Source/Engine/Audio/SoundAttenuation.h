#pragma once
// How a positional sound fades with distance: full volume inside the shape, then a linear
// fall to silence over the falloff distance beyond it. Only the sphere shape is drawn on;
// its radius is the X extent. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/Class.h"

enum class EAttenuationShape : uint8
{
    Sphere,
};

struct FSoundAttenuationSettings
{
    /// Off: the sound is as loud everywhere.
    bool bAttenuate = true;
    /// Off: the sound has no direction (it still fades when bAttenuate).
    bool bSpatialize = true;
    EAttenuationShape AttenuationShape = EAttenuationShape::Sphere;
    /// cm; a sphere's radius is X.
    FVector AttenuationShapeExtents = FVector(400, 0, 0);
    /// cm beyond the shape over which the volume falls to zero.
    float FalloffDistance = 3600.0f;

    /// Distance (cm) up to which the sound is at full volume.
    float GetInnerRadius() const { return float(AttenuationShapeExtents.X); }
    /// Distance (cm) from which the sound is silent.
    float GetOuterRadius() const { return GetInnerRadius() + FalloffDistance; }
    /// The volume factor at Distance cm from the sound: 1 inside, falling linearly to 0.
    float Evaluate(float Distance) const;
};

class USoundAttenuation : public UObject
{
    ZCLASS(USoundAttenuation, UObject, Engine)
public:
    FSoundAttenuationSettings Attenuation;
};
