#pragma once
// The game module's log category. It sits at the module root, below every folder, so a folder
// that only logs includes nothing of another.

#include "Engine/Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogZorvane, Log, VeryVerbose)
