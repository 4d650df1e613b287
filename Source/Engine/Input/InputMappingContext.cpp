/*
 * Edits a context's list of mappings; MapKey appends without looking for duplicates, so the same
 * pair mapped twice gives two entries, and UnmapKey removes both.
 */
#include "Engine/Input/InputMappingContext.h"

#include <algorithm>

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const TSharedPtr<const UInputAction>& Action, const FKey& Key)
{
    FEnhancedActionKeyMapping Mapping;
    Mapping.Action = Action;
    Mapping.Key = Key;
    Mappings.push_back(std::move(Mapping));
    return Mappings.back();
}

void UInputMappingContext::UnmapKey(const TSharedPtr<const UInputAction>& Action, const FKey& Key)
{
    // Actions match by pointer, and the remaining mappings keep their order.
    Mappings.erase(std::remove_if(Mappings.begin(), Mappings.end(),
                                  [&](const FEnhancedActionKeyMapping& M) { return M.Action == Action && M.Key == Key; }),
                   Mappings.end());
}
