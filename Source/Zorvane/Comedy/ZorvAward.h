#pragma once
// FZorvAward: one of the comedy director's end-of-shift titles; the first of a shift's awards
// is the employee of the shift.

#include "Engine/Core/CoreTypes.h"

struct FZorvAward
{
    FString Title;
    FString Winner;
    FString Note;
};
