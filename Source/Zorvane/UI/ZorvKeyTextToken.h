#pragma once
// FZorvKeyTextToken: one piece of a prompt line: a key name to draw as a key cap or mouse
// glyph, plain text, or dim text (bracketed text that names no key).

#include "Engine/Core/CoreTypes.h"

struct FZorvKeyTextToken
{
    FString Text;
    bool bKey = false;
    bool bDim = false;
};
