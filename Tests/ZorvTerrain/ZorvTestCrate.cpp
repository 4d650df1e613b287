/*
 * Supplies the ZCLASS_IMPL that pairs with the ZCLASS in the crate's header.
 */
#include "ZorvTestCrate.h"

ZCLASS_IMPL(AZorvTestCrate)
