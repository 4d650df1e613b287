#pragma once
// The game module: its log category.

#include "Engine/Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogZorvane, Log, VeryVerbose)
