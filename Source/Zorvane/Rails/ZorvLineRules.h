#pragma once
// FZorvLineRules: how one kind of line is laid with one kit: its words, its price, its curve,
// grade and length limits, legs and spans, and how it branches and merges. A kind fills it for
// the kit in hand; a fresh record holds the plain line every field a kind leaves alone keeps.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Text.h"

struct FZorvLineRules
{
    /// The line's noun in messages and prompts ("track").
    FText Noun;
    /// The first line of the planner's prompt panel.
    FString Title;
    float MinRadiusCm = 400.f;
    float MaxGradeDeg = 30.f;
    /// Appended to the plain too-steep message.
    FText SteepAdvice;
    int64 CostPerMetreCents = 400;
    /// Longest horizontal run between two knots.
    float KnotSpacingCm = 200.f;
    /// Longest and shortest horizontal run of one segment.
    float MaxLengthCm = 4000.f;
    float MinLengthCm = 150.f;
    /// What a branch start or a merge keeps from a line's ends.
    float EndClearanceCm = 150.f;
    /// Runs at DeckHeightCm above the ground on legs, follows the ground and has spans.
    bool bOnLegs = false;
    /// What a branch does, at a side start and in the laid message.
    FString BranchHint;
    float DeckHeightCm = 0.f;
    /// Material flows from start to end: continued only from an end, joined only into a start,
    /// branches start beside the line.
    bool bOneWay = false;
    /// Tallest leg; higher above the ground than this is a span.
    float MaxLegCm = 0.f;
    /// Longest run without a leg; 0 means no limit.
    float MaxSpanCm = 0.f;
    /// The kind's own too-steep message with {0} = degrees; empty: the plain one.
    FText SteepMessage;
    float MergeDropCm = 35.f;
    float BranchOffsetCm = 65.f;
    float BranchDropCm = 30.f;
};
