#pragma once
// A mapping context: a set of key-to-action mappings switched on and off as a whole, with a
// priority given when it is added to the player's input. Game thread only.

#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputKey.h"

struct FEnhancedActionKeyMapping
{
    TSharedPtr<const UInputAction> Action;
    FKey Key;
    TArray<TSharedPtr<UInputModifier>> Modifiers; ///< applied in order to the key's raw value
    TArray<TSharedPtr<UInputTrigger>> Triggers;   ///< none: the action fires while the key is down
};

class UInputMappingContext
{
public:
    UInputMappingContext() = default;
    explicit UInputMappingContext(FString InName)
        : Name(std::move(InName))
    {
    }

    FString Name;

    /// Adds a mapping and returns it so modifiers and triggers can be attached; the reference
    /// is valid until the next MapKey or UnmapKey.
    FEnhancedActionKeyMapping& MapKey(const TSharedPtr<const UInputAction>& Action, const FKey& Key);
    /// Removes every mapping of this action to this key.
    void UnmapKey(const TSharedPtr<const UInputAction>& Action, const FKey& Key);
    void UnmapAll() { Mappings.clear(); }

    const TArray<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }
    TArray<FEnhancedActionKeyMapping>& GetMappings() { return Mappings; }

private:
    TArray<FEnhancedActionKeyMapping> Mappings;
};
