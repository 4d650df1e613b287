#pragma once
// FFloatInterval: a closed range of floats (Min to Max), as data files and definitions use it
// ("DepthRange": {"Min": 12, "Max": 26}). Plain reflected value; any thread.

#include "Engine/Object/ScriptStruct.h"

struct FFloatInterval
{
    ZSTRUCT(FFloatInterval)

    float Min = 0.f;
    float Max = 0.f;

    FFloatInterval() = default;
    FFloatInterval(float InMin, float InMax) : Min(InMin), Max(InMax) {}

    /// Max - Min.
    float Size() const { return Max - Min; }
    /// Min <= Value <= Max.
    bool Contains(float Value) const { return Value >= Min && Value <= Max; }
    bool operator==(const FFloatInterval& Other) const { return Min == Other.Min && Max == Other.Max; }

    static void DeclareProperties(TPropertyBuilder<FFloatInterval>& P)
    {
        ZPROP(P, Min);
        ZPROP(P, Max);
    }
};
