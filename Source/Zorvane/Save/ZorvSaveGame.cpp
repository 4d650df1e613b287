#include "Zorvane/Save/ZorvSaveGame.h"

ZCLASS_IMPL(UZorvSaveGame)
