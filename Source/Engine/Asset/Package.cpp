/*
 * Expands ZCLASS_IMPL for UPackage, which adds no behaviour of its own.
 */
#include "Engine/Asset/Package.h"

ZCLASS_IMPL(UPackage)
