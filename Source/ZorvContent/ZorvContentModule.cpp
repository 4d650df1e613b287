/*
 * Passes static registrations on to the asset registry, keeping a count of them and a list of the
 * paths that already had a builder.
 */
#include "ZorvContent/ZorvContentModule.h"

namespace
{
int32& RegisteredCount()
{
    // Created on first call, so static initialisers in other sources can register in any order.
    static int32 Count = 0;
    return Count;
}

TArray<FString>& RegisteredTwice()
{
    static TArray<FString> Paths;
    return Paths;
}
} // namespace

FZorvContentRegistration::FZorvContentRegistration(const char* PackageName, FAssetBuilder Builder)
{
    if (FAssetRegistry::Get().HasBuilder(PackageName))
    {
        RegisteredTwice().push_back(FString(PackageName));
    }
    FAssetRegistry::Get().RegisterBuilder(PackageName, std::move(Builder));
    ++RegisteredCount();
}

int32 ZorvContent::NumRegistered() { return RegisteredCount(); }

const TArray<FString>& ZorvContent::PathsRegisteredTwice() { return RegisteredTwice(); }
