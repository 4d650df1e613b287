#pragma once
// UPackage: the outer of an asset loaded from content. Its name is the long package name
// ("/Game/Zorvane/Data/resources/Soil"), so the asset inside it has the object path
// "/Game/Zorvane/Data/resources/Soil.Soil", the path that references to it hold and that
// saves write. Made only by the asset registry. Game thread only.

#include "Engine/Object/Class.h"

class UPackage : public UObject
{
    ZCLASS(UPackage, UObject, Engine)
};
