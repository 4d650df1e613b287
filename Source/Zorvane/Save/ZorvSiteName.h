#pragma once
// ZorvSiteName: the display names of sites: the default name of a new site and the form a name
// takes in the travel option "sitename". Any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvSiteName
{
/// "SITE 23 · GRAVEL HOLLOW": a number from 7 to 47 and one of twenty places, fixed per seed.
FString DefaultSiteName(uint32 Seed);
/// A site name as the travel option "sitename" carries it: blanks become '_', the middle dot
/// becomes '~', letters, digits, '-', '.' and the apostrophe stay, everything else is dropped.
FString EncodeNameForUrl(FStringView Name);
/// The reverse of EncodeNameForUrl ('_' to a blank, '~' to the middle dot); control characters
/// are dropped.
FString DecodeNameFromUrl(FStringView Encoded);
} // namespace ZorvSiteName
