/*
 * Computes the linear distance fade as plain arithmetic, without touching OpenAL.
 */
#include "Engine/Audio/SoundAttenuation.h"

#include "Engine/Core/Math/Math.h"

ZCLASS_IMPL(USoundAttenuation)

float FSoundAttenuationSettings::Evaluate(float Distance) const
{
    if (!bAttenuate)
    {
        return 1.0f;
    }
    const float Inner = GetInnerRadius();
    if (Distance <= Inner)
    {
        return 1.0f;
    }
    if (FalloffDistance <= 0.0f)
    {
        return 0.0f;
    }
    // At the default settings, 2200 cm gives 1 - 1800 / 3600 = 0.5.
    return FMath::Clamp(1.0f - (Distance - Inner) / FalloffDistance, 0.0f, 1.0f);
}
