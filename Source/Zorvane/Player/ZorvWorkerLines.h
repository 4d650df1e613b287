#pragma once
// The per-player lists the HUD draws for its worker: message lines (newest last, a repeated
// line moves to the end, at most five are kept) and dig popups (at most eight). Both are kept
// on the owning client only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

struct FZorvMessageLine
{
    /// World time the line arrived, s.
    double Time = 0.0;
    FText Text;
};

struct FZorvDigPopup
{
    double Time = 0.0;
    FString Text;
    /// World location the popup rises from, cm.
    FVector Where = FVector::ZeroVector;
};

namespace ZorvWorkerLines
{
/// Adds Text at Now: the newest earlier entry with the same text (ignoring case) is removed
/// first, and when more than MaxCount entries remain the oldest one goes.
void AddMessage(TArray<FZorvMessageLine>& Lines, double Now, const FText& Text, int32 MaxCount);
/// Adds a popup; at most MaxCount remain, the oldest going first.
void AddPopup(TArray<FZorvDigPopup>& Popups, double Now, const FString& Text, const FVector& Where, int32 MaxCount);
} // namespace ZorvWorkerLines
