#pragma once
// One employee's line of the end-of-shift summary, as the server sends it to every machine.

#include "Engine/Object/ScriptStruct.h"

struct FZorvShiftSummaryLine
{
    ZSTRUCT(FZorvShiftSummaryLine)

    FString Name;
    /// The comic title of the shift ("Master Digger").
    FString Title;
    /// Litres the employee dug this shift.
    float Litres = 0.f;
    /// Value delivered this shift, cents.
    int64 ValueCents = 0;
    int32 Built = 0;
    /// Co-workers launched this shift.
    int32 Launched = 0;
    /// Times knocked down this shift.
    int32 Ragdolled = 0;
    /// Badge number.
    int32 EmployeeNumber = 0;
    /// Value delivered in the previous shift, cents.
    int64 PrevValueCents = 0;
    /// 13 samples of delivered value in whole dollars, at 0/12 .. 12/12 of the shift.
    TArray<int32> Curve;

    static void DeclareProperties(TPropertyBuilder<FZorvShiftSummaryLine>& P)
    {
        ZPROP(P, Name);
        ZPROP(P, Title);
        ZPROP(P, Litres);
        ZPROP(P, ValueCents);
        ZPROP(P, Built);
        ZPROP(P, Launched);
        ZPROP(P, Ragdolled);
        ZPROP(P, EmployeeNumber);
        ZPROP(P, PrevValueCents);
        ZPROP(P, Curve);
    }
};
