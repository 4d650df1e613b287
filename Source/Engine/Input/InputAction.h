#pragma once
// An input action: something the player does ("IA_Jump", "IA_Move"), with the kind of value it
// carries. Created at run time by the game and shared with the mapping contexts that bind keys
// to it. Game thread only.

#include "Engine/Input/InputModifiers.h"
#include "Engine/Input/InputTriggers.h"

class UInputAction
{
public:
    UInputAction() = default;
    UInputAction(FString InName, EInputActionValueType InValueType)
        : Name(std::move(InName))
        , ValueType(InValueType)
    {
    }

    FString Name;
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
    /// While a mapping of this action is active, lower-priority contexts do not see its key.
    bool bConsumeInput = true;
    /// Applied to the combined value of all mappings, after their own modifiers and triggers.
    TArray<TSharedPtr<UInputModifier>> Modifiers;
    TArray<TSharedPtr<UInputTrigger>> Triggers;
};
