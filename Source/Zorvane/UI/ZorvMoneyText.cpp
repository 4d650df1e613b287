#include "Zorvane/UI/ZorvMoneyText.h"

#include "Engine/Core/StringUtil.h"

namespace ZorvUI
{
FString FormatMoney(int64 Cents, bool bWithCents)
{
    // The magnitude is unsigned: negating the smallest int64 would overflow.
    const uint64 Magnitude = Cents < 0 ? uint64(0) - uint64(Cents) : uint64(Cents);
    const FString Digits = Str::Printf("%llu", static_cast<unsigned long long>(Magnitude / 100));
    FString Dollars;
    Dollars.reserve(Digits.size() + Digits.size() / 3);
    for (size_t I = 0; I < Digits.size(); ++I)
    {
        if (I > 0 && (Digits.size() - I) % 3 == 0)
        {
            Dollars += ',';
        }
        Dollars += Digits[I];
    }
    const char* Sign = Cents < 0 ? "-" : "";
    if (bWithCents)
    {
        return Str::Printf("%s$%s.%02llu", Sign, Dollars.c_str(), static_cast<unsigned long long>(Magnitude % 100));
    }
    return Str::Printf("%s$%s", Sign, Dollars.c_str());
}
} // namespace ZorvUI
