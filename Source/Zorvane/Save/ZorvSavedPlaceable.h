#pragma once
// One placed machine, structure or vehicle in a site save. Settings is the class's own settings
// text ("key=value;key=value", see ZorvSettingsText).

#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/ScriptStruct.h"
#include "Engine/Object/SoftObjectPath.h"

struct FZorvSavedPlaceable
{
    ZSTRUCT(FZorvSavedPlaceable)

    /// The actor's class. Restoring spawns it only when it is a registered subclass of the
    /// expected base class.
    FSoftClassPath Class;
    /// The tool definition the object was built from.
    FName ToolId;
    FTransform Transform = FTransform::Identity;
    /// The resource held; none when empty.
    FName ContentsId;
    float ContentsLitres = 0.f;
    FString Settings;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedPlaceable>& P)
    {
        ZPROP(P, Class);
        ZPROP(P, ToolId);
        ZPROP(P, Transform);
        ZPROP(P, ContentsId);
        ZPROP(P, ContentsLitres);
        ZPROP(P, Settings);
    }
};
