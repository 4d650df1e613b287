/*
 * Lays cards out in two columns per page and maps page numbers to kinds of page. PlaceCards gives
 * the places, QuestPages derives the page count from the last of them, and PageKind needs that
 * count.
 */
#include "Zorvane/HUD/ZorvJournalLayout.h"

#include "Engine/Core/StringUtil.h"

namespace ZorvJournal
{
TArray<FZorvJournalPlace> PlaceCards(const TArray<float>& Heights)
{
    TArray<FZorvJournalPlace> Out;
    float T = CardAreaTop;
    int32 Column = 0, Page = 0;
    for (const float H : Heights)
    {
        // The second condition puts a card taller than the area at the top of a column instead of
        // skipping columns forever empty. Two cards of 300: the second would end at 948, past 906,
        // so it opens column 1.
        if (T + H > CardAreaBottom && T > CardAreaTop)
        {
            T = CardAreaTop;
            if (++Column > 1)
            {
                Column = 0;
                ++Page;
            }
        }
        Out.push_back({Page, Column, T});
        T += H + 14;
    }
    return Out;
}

int32 QuestPages(const TArray<FZorvJournalPlace>& Places)
{
    return Places.empty() ? 1 : Places.back().Page + 1;
}

EZorvJournalPage PageKind(int32 Page, int32 QuestPageCount)
{
    if (Page >= QuestPageCount + 2)
    {
        return EZorvJournalPage::Closed;
    }
    if (Page < QuestPageCount)
    {
        return EZorvJournalPage::Quests;
    }
    return Page == QuestPageCount ? EZorvJournalPage::RadioNotes : EZorvJournalPage::Records;
}

FString FeatureText(FStringView Feature)
{
    FString Out(Feature);
    if (Str::StartsWith(Out, "The ", ESearchCase::IgnoreCase))
    {
        Out[0] = 't';
    }
    return Out;
}
} // namespace ZorvJournal
