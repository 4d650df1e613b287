/*
 * Reports zero finds for every site without reading any state.
 */
#include "Zorvane/World/ZorvSiteTerrain.h"

int32 AZorvSiteTerrain::CountFinds() const { return 0; }
