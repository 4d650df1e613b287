/*
 * Holds the ZCLASS_IMPL that pairs with the header's ZCLASS.
 */
#include "Zorvane/Items/ZorvTestWorker.h"

ZCLASS_IMPL(AZorvTestWorker)
