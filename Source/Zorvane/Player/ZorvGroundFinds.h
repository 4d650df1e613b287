#pragma once
// ZorvGroundFinds: the geology of a voxel as the worker's focus and scanner read it. Game thread
// only.

#include "Engine/Core/CoreTypes.h"

class UWorld;
class UZorvGeoMaterial;

namespace ZorvGroundFinds
{
/// The geology material of a voxel palette index: entry index - 1 of the content set's
/// geology materials (0 is air); null out of range.
const UZorvGeoMaterial* GeoMaterialAt(const UWorld* World, uint8 PaletteIndex);
} // namespace ZorvGroundFinds
