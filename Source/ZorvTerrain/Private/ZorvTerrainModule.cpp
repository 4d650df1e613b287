/*
 * Defines the log category that the terrain code writes its messages to.
 */
#include "ZorvTerrain/Private/ZorvTerrainModule.h"

DEFINE_LOG_CATEGORY(LogZorvTerrain)
