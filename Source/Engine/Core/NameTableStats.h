#pragma once
// What the global name table holds, for tests and memory reports: names are never freed, so
// its size is what outside input has made the process keep.

#include "Engine/Core/CoreTypes.h"

namespace NameTableStats
{
/// How many names the table holds (it only grows).
size_t NumNames();
} // namespace NameTableStats
