#include "Zorvane/UI/ZorvMoneyText.h"

#include "Engine/Core/StringUtil.h"

namespace ZorvUI
{
FString FormatMoney(int64 Cents, bool bWithCents)
{
    // The magnitude is unsigned: negating the smallest int64 would overflow.
    const uint64 Magnitude = Cents < 0 ? uint64(0) - uint64(Cents) : uint64(Cents);
    // A hundredth of any int64 magnitude fits an int64 again.
    const FString Dollars = Str::GroupDigits(int64(Magnitude / 100));
    const char* Sign = Cents < 0 ? "-" : "";
    if (bWithCents)
    {
        return Str::Printf("%s$%s.%02llu", Sign, Dollars.c_str(), static_cast<unsigned long long>(Magnitude % 100));
    }
    return Str::Printf("%s$%s", Sign, Dollars.c_str());
}
} // namespace ZorvUI
