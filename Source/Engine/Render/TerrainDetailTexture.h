#pragma once
// The ground's small-scale detail: one tileable 256 x 256 picture whose four channels are the
// grain of the four kinds of ground the terrain material knows (soil, clay, rock, gravel). Made
// from a fixed seed the first time it is asked for and kept for the life of the process; the
// renderer samples it from three sides (triplanar) with mipmaps so it reads the same on floors
// and walls and calms down with distance.

#include "Engine/Image/Image.h"

/// The kinds of ground look, in the detail picture's channel order.
enum class ETerrainLook : uint8
{
    Soil = 0,   ///< crumbly fine grain with darker clods
    Clay = 1,   ///< smooth, with faint smeared streaks
    Rock = 2,   ///< hard blotches crossed by dark cracks
    Gravel = 3, ///< packed round pebbles of different shades
};

namespace TerrainDetail
{
constexpr int32 Size = 256;
/// The detail picture (RGBA = soil, clay, rock, gravel grain; 128 is the mean). Thread safe.
const FImage& Image();
/// The picture's mip levels, Image() first and 1 x 1 last. Each texel of a level is the mean
/// of a 2 x 2 block of the level above, taken as GL's own mipmap generation takes it on the
/// software rasteriser: the two pairs of a block's rows are halved first, then those halves,
/// each rounding half up. So a texture given these levels holds the bytes one that built its
/// own would, without a draw to build them (which costs the software rasteriser a program
/// compiled at the start). Made once from Image(); thread safe.
const TArray<FImage>& MipLevels();
/// The look a palette material wears, from its class byte (Loose 0, Soft 1, Rock 2, Hard 3,
/// Special 4) and its name: loose ground named like gravel or pebbles is gravel.
ETerrainLook LookFor(uint8 MaterialClass, const FString& MaterialName);
} // namespace TerrainDetail
