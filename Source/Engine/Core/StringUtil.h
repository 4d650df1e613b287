#pragma once
// String helpers over FString (a UTF-8 std::string).

#include "Engine/Core/CoreTypes.h"

#include <cstdarg>

namespace Str
{
/// printf-style formatting, checked at compile time. Pass FStrings as .c_str().
FString Printf(const char* Format, ...) ZORV_PRINTF_FORMAT(1, 2);
/// The va_list form of Printf.
FString VPrintf(const char* Format, va_list Args);

/// Removes ASCII control characters (below 0x20 and 0x7F), keeping nothing of them.
/// Used on all text that comes from outside (peer names, site names) before it is logged or shown.
FString StripControlChars(FStringView Text);
} // namespace Str
