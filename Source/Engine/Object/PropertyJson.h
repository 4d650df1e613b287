#pragma once
// JSON for property lists: maps, data files and tools read and write objects and structs as
// JSON objects keyed by property name. Transient properties are left out.
//
// Vectors are {"X":..,"Y":..,"Z":..} (arrays [x, y, z] are read too), rotators
// {"Pitch","Yaw","Roll"}, transforms {"Translation","Rotation","Scale3D"} (Rotation as a
// rotator or a quaternion; "Location" and "Scale" are accepted too), enums by name, names,
// strings and paths as text, maps with text-like keys as objects, other maps as [[key, value]].
//
// Reading never stops at a bad value: the property keeps its value and the reason is added to
// the error text. Unknown keys are reported too. Only .cpp files should include
// <nlohmann/json.hpp>; this header needs just its forward declarations.

#include "Engine/Core/CoreTypes.h"

#include <nlohmann/json_fwd.hpp>

class FPropertyList;
class UObject;
class UScriptStruct;

class FJsonObjectConverter
{
public:
    static void PropertiesToJson(const FPropertyList& List, const void* Container, nlohmann::json& Out);
    /// Returns false when any value was refused; OutErrors lists each problem on its own line.
    static bool PropertiesFromJson(const nlohmann::json& In, const FPropertyList& List, void* Container, FString& OutErrors);

    static FString ObjectToJsonString(const UObject* Object, bool bPretty = true);
    static bool JsonStringToObject(FStringView Json, UObject* Object, FString& OutErrors);

    static FString StructToJsonString(const UScriptStruct* Struct, const void* Value, bool bPretty = true);
    static bool JsonStringToStruct(FStringView Json, const UScriptStruct* Struct, void* Value, FString& OutErrors);

    template <typename S> static FString ToJsonString(const S& Value, bool bPretty = true)
    {
        return StructToJsonString(S::StaticStruct(), &Value, bPretty);
    }
    template <typename S> static bool FromJsonString(FStringView Json, S& Value, FString& OutErrors)
    {
        return JsonStringToStruct(Json, S::StaticStruct(), &Value, OutErrors);
    }
};
