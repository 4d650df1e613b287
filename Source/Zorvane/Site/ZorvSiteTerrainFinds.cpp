#include "Zorvane/Site/ZorvSiteTerrain.h"

// The finds embedded in the rock are the resource nodes still in the ground.
int32 AZorvSiteTerrain::CountFinds() const { return CountNodesInGround(); }
