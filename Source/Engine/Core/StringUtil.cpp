#include "Engine/Core/StringUtil.h"

#include <cstdio>

namespace Str
{
FString VPrintf(const char* Format, va_list Args)
{
    va_list Copy;
    va_copy(Copy, Args);
    char Small[256];
    const int Needed = std::vsnprintf(Small, sizeof(Small), Format, Copy);
    va_end(Copy);
    if (Needed < 0)
    {
        return FString();
    }
    if (static_cast<size_t>(Needed) < sizeof(Small))
    {
        return FString(Small, static_cast<size_t>(Needed));
    }
    FString Result(static_cast<size_t>(Needed), '\0');
    std::vsnprintf(Result.data(), Result.size() + 1, Format, Args);
    return Result;
}

FString Printf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Result = VPrintf(Format, Args);
    va_end(Args);
    return Result;
}

FString StripControlChars(FStringView Text)
{
    FString Result;
    Result.reserve(Text.size());
    for (const char C : Text)
    {
        const unsigned char U = static_cast<unsigned char>(C);
        if (U >= 0x20 && U != 0x7F)
        {
            Result.push_back(C);
        }
    }
    return Result;
}
} // namespace Str
