#pragma once
// The terrain module: its log category.

#include "Engine/Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogZorvTerrain, Log, All)
