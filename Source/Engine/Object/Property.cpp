/*
 * Builds the flat property lists of classes and structs and converts single property values to and
 * from config text. Finish must run before FindProperty can see anything, since the search covers
 * the merged list and not the owned properties. Text conversion goes through JSON, so each value
 * type needs only its JSON routines.
 */
#include "Engine/Object/Property.h"

#include "Engine/Core/StringUtil.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

const FProperty* FPropertyList::FindProperty(FName Name) const
{
    for (const FProperty* Property : All)
    {
        // Base entries come first, so a name declared again in a derived class finds the base
        // property.
        if (Property->GetFName() == Name)
        {
            return Property;
        }
    }
    return nullptr;
}

void FPropertyList::Finish(const FPropertyList* Base)
{
    All.clear();
    Replicated.clear();
    if (Base)
    {
        All = Base->All;
        Replicated = Base->Replicated;
    }
    for (const TUniquePtr<FProperty>& Property : Owned)
    {
        // Copied base entries keep their indices because they form the prefix: after three base
        // properties, the first own one gets 3. Base must therefore be finished first and outlive
        // this list.
        Property->Index = static_cast<int32>(All.size());
        All.push_back(Property.get());
        if (Property->IsReplicated())
        {
            Property->RepIndex = static_cast<int32>(Replicated.size());
            Replicated.push_back(Property.get());
        }
    }
}

FString FProperty::ExportText(const void* Container) const
{
    const void* Value = ContainerPtrToValuePtr(Container);
    json Out;
    Type->ToJson(Value, Out);
    switch (Type->GetKind())
    {
    case EPropertyKind::Bool:
        return Out.get<bool>() ? "True" : "False";
    case EPropertyKind::String:
    case EPropertyKind::Name:
    case EPropertyKind::SoftObject:
    case EPropertyKind::Class:
    case EPropertyKind::Object:
    case EPropertyKind::Enum:
        if (Out.is_string())
        {
            // Returns the bare text; dump() would add quotes and escapes.
            return Out.get<std::string>();
        }
        return Out.is_null() ? FString() : Out.dump();
    default:
        return Out.dump();
    }
}

bool FProperty::ImportText(FStringView Text, void* Container) const
{
    void* Value = ContainerPtrToValuePtr(Container);
    FString Error;
    const FString Trimmed(Str::Trim(Text));
    switch (Type->GetKind())
    {
    case EPropertyKind::Bool:
    {
        TOptional<bool> Parsed = Str::ToBool(Trimmed);
        return Parsed && Type->FromJson(json(*Parsed), Value, Error);
    }
    case EPropertyKind::String:
        // Uses the untrimmed text, so surrounding spaces survive in strings.
        return Type->FromJson(json(FString(Text)), Value, Error);
    case EPropertyKind::Name:
    case EPropertyKind::SoftObject:
    case EPropertyKind::Class:
    case EPropertyKind::Object:
        return Type->FromJson(json(Trimmed), Value, Error);
    case EPropertyKind::Enum:
        if (!Trimmed.empty() && !Str::IsNumeric(Trimmed))
        {
            return Type->FromJson(json(Trimmed), Value, Error);
        }
        // Numeric text such as "3" is parsed as a JSON number; empty text fails to parse and
        // returns false.
        [[fallthrough]];
    default:
    {
        json Parsed = json::parse(Trimmed, nullptr, false);
        return !Parsed.is_discarded() && Type->FromJson(Parsed, Value, Error);
    }
    }
}
