#pragma once
// A depth survey written as bytes ("ZVS1" blob), as the daily report and the site save carry it.

#include "Engine/Object/ScriptStruct.h"

struct FZorvSurveyBlob
{
    ZSTRUCT(FZorvSurveyBlob)

    TArray<uint8> Bytes;

    static void DeclareProperties(TPropertyBuilder<FZorvSurveyBlob>& P) { ZPROP(P, Bytes); }
};
