#include "ZorvContent/Icons/ZorvIconTexture.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UZorvIconTexture)
