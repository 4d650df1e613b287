#pragma once
// FZorvAward: one of the comedy director's end-of-shift titles; the first of a shift's awards
// is the employee of the shift.

#include "Engine/Object/ScriptStruct.h"

struct FZorvAward
{
    ZSTRUCT(FZorvAward)

    FString Title;
    FString Winner;
    FString Note;

    static void DeclareProperties(TPropertyBuilder<FZorvAward>& P)
    {
        ZPROP(P, Title);
        ZPROP(P, Winner);
        ZPROP(P, Note);
    }
};
