/*
 * Defines the log category that the module's header declares.
 */
#include "Zorvane/Core/ZorvaneModule.h"

DEFINE_LOG_CATEGORY(LogZorvane)
