#include "ZorvContent/ZorvContentModule.h"

namespace
{
int32& RegisteredCount()
{
    static int32 Count = 0;
    return Count;
}
} // namespace

FZorvContentRegistration::FZorvContentRegistration(const char* PackageName, FAssetBuilder Builder)
{
    FAssetRegistry::Get().RegisterBuilder(PackageName, std::move(Builder));
    ++RegisteredCount();
}

int32 ZorvContent::NumRegistered() { return RegisteredCount(); }
