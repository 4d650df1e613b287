#pragma once
// The daily site report the server builds at the end of a shift and sends to every machine.
// Money in cents, depths in metres below site zero, volumes in litres.

#include "Engine/Object/ScriptStruct.h"
#include "Zorvane/Site/ZorvSurveyBlob.h"

struct FZorvShiftReport
{
    ZSTRUCT(FZorvShiftReport)

    /// Number of the shift that ended.
    int32 Day = 0;
    /// Money credited during the shift, bonus included.
    int64 EarningsCents = 0;
    int64 FootageCents = 0;
    /// Display names of catalog items that became available this shift.
    TArray<FString> NewUnlocks;
    FString EmployeeOfShift;
    int32 IncidentsThisShift = 0;
    int32 DaysWithoutIncident = 0;
    float TargetLitres = 0.f;
    float HopperLitres = 0.f;
    bool bTargetMet = false;
    int64 TargetBonusCents = 0;
    int32 TargetStreak = 0;
    float DeepestTodayM = 0.f;
    float DeepestEverM = 0.f;
    float DeepestAtDayStartM = 0.f;
    int32 ClodsMoved = 0;
    /// The dug ground, coarsened; empty without a survey.
    FZorvSurveyBlob Survey;

    static void DeclareProperties(TPropertyBuilder<FZorvShiftReport>& P)
    {
        ZPROP(P, Day);
        ZPROP(P, EarningsCents);
        ZPROP(P, FootageCents);
        ZPROP(P, NewUnlocks);
        ZPROP(P, EmployeeOfShift);
        ZPROP(P, IncidentsThisShift);
        ZPROP(P, DaysWithoutIncident);
        ZPROP(P, TargetLitres);
        ZPROP(P, HopperLitres);
        ZPROP(P, bTargetMet);
        ZPROP(P, TargetBonusCents);
        ZPROP(P, TargetStreak);
        ZPROP(P, DeepestTodayM);
        ZPROP(P, DeepestEverM);
        ZPROP(P, DeepestAtDayStartM);
        ZPROP(P, ClodsMoved);
        ZPROP(P, Survey);
    }
};
