/*
 * Holds only the class macro, as the save-game base defines no methods.
 */
#include "Engine/World/SaveGame.h"

ZCLASS_IMPL(USaveGame)
