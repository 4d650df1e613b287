#pragma once
// ZorvJournal: how the employee journal pages its quest cards and which page a page number
// names. Cards fill the card area of the left column, then the right, then the next page; the
// journal ends with its RADIO & NOTES and RECORDS pages, and paging past them closes it.

#include "Engine/Core/CoreTypes.h"

struct FZorvJournalPlace
{
    int32 Page = 0;
    int32 Column = 0;
    float Top = 0;
};

namespace ZorvJournal
{
inline constexpr float CardAreaTop = 334;
inline constexpr float CardAreaBottom = 906;
/// The place of each card of these heights, in order.
TArray<FZorvJournalPlace> PlaceCards(const TArray<float>& Heights);
/// Quest pages: the last card's page + 1, or 1 without cards.
int32 QuestPages(const TArray<FZorvJournalPlace>& Places);
/// What a page number shows with Q quest pages.
enum class EZorvJournalPage : uint8
{
    Quests,
    RadioNotes,
    Records,
    Closed,
};
EZorvJournalPage PageKind(int32 Page, int32 QuestPageCount);
/// A required feature as the COMING LATER line names it: a leading "The " (any case) begins
/// with a lower-case t.
FString FeatureText(FStringView Feature);
} // namespace ZorvJournal
