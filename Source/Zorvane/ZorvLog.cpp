/*
 * Defines the log category that the header declares for the module.
 */
#include "Zorvane/ZorvLog.h"

DEFINE_LOG_CATEGORY(LogZorvane)
