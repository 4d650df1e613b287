#pragma once
// A depth survey written as bytes ("ZVS1" blob), as the daily report and the site save carry it.

#include "Engine/Object/ScriptStruct.h"

struct FZorvSurveyBlob
{
    ZSTRUCT(FZorvSurveyBlob)

    /// The most bytes a survey may have when it travels to a peer: the shift report's copy of
    /// at most 2,500 cells is far below it; anything larger from a peer is refused.
    static constexpr size_t MaxNetBytes = 262144;

    TArray<uint8> Bytes;

    /// Whether the blob may travel (and be taken from a peer).
    bool IsWithinNetLimit() const { return Bytes.size() <= MaxNetBytes; }

    static void DeclareProperties(TPropertyBuilder<FZorvSurveyBlob>& P) { ZPROP(P, Bytes); }
};
