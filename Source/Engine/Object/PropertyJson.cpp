/*
 * Turns property lists into JSON and back. The string functions fetch the list from a class or
 * struct and deal with the text, then call PropertiesToJson or PropertiesFromJson, which hand each
 * value to its property's type. A struct-typed value calls the same pair again, so nesting
 * recurses. A failed read is not rolled back: values accepted before or after a bad one stay
 * written.
 */
#include "Engine/Object/PropertyJson.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Property.h"
#include "Engine/Object/ScriptStruct.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

void FJsonObjectConverter::PropertiesToJson(const FPropertyList& List, const void* Container, json& Out)
{
    Out = json::object();
    for (const FProperty* Property : List.GetProperties())
    {
        if (Property->HasAnyPropertyFlags(CPF_Transient))
        {
            continue;
        }
        Property->GetType()->ToJson(Property->ContainerPtrToValuePtr(Container), Out[Property->GetName()]);
    }
}

bool FJsonObjectConverter::PropertiesFromJson(const json& In, const FPropertyList& List, void* Container, FString& OutErrors)
{
    if (!In.is_object())
    {
        OutErrors += "expected an object\n";
        return false;
    }
    bool bOk = true;
    for (auto It = In.begin(); It != In.end(); ++It)
    {
        // Find looks the key up without making a new name, so stray keys in the input do not grow
        // the process-wide name table.
        const FProperty* Property = List.FindProperty(FName::Find(It.key()));
        if (!Property || Property->HasAnyPropertyFlags(CPF_Transient))
        {
            OutErrors += "unknown property " + It.key() + "\n";
            bOk = false;
            continue;
        }
        FString Error;
        if (!Property->GetType()->FromJson(It.value(), Property->ContainerPtrToValuePtr(Container), Error))
        {
            // The key goes in front of the inner reason, so nested errors read as a path: a bad X
            // in element 1 of a vector array Points gives "Points: [1]: X: expected a number".
            OutErrors += It.key() + ": " + Error + "\n";
            bOk = false;
        }
    }
    return bOk;
}

FString FJsonObjectConverter::ObjectToJsonString(const UObject* Object, bool bPretty)
{
    if (!Object)
    {
        return "null";
    }
    json Out;
    PropertiesToJson(Object->GetClass()->GetPropertyList(), static_cast<const void*>(Object), Out);
    return Out.dump(bPretty ? 2 : -1);
}

bool FJsonObjectConverter::JsonStringToObject(FStringView Json, UObject* Object, FString& OutErrors)
{
    if (!Object)
    {
        return false;
    }
    // With no callback and exceptions turned off, bad text yields a discarded value instead of a
    // throw.
    json In = json::parse(Json.begin(), Json.end(), nullptr, false);
    if (In.is_discarded())
    {
        OutErrors += "not valid JSON\n";
        return false;
    }
    return PropertiesFromJson(In, Object->GetClass()->GetPropertyList(), static_cast<void*>(Object), OutErrors);
}

FString FJsonObjectConverter::StructToJsonString(const UScriptStruct* Struct, const void* Value, bool bPretty)
{
    json Out;
    PropertiesToJson(Struct->GetPropertyList(), Value, Out);
    return Out.dump(bPretty ? 2 : -1);
}

bool FJsonObjectConverter::JsonStringToStruct(FStringView Json, const UScriptStruct* Struct, void* Value, FString& OutErrors)
{
    json In = json::parse(Json.begin(), Json.end(), nullptr, false);
    if (In.is_discarded())
    {
        OutErrors += "not valid JSON\n";
        return false;
    }
    return PropertiesFromJson(In, Struct->GetPropertyList(), Value, OutErrors);
}
