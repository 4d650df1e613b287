/*
 * Checks that constructing a registration raises the count and gives the asset registry a builder
 * for its path, and that no path is registered twice.
 */
#include "ZorvContent/ZorvContentModule.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvContentModuleTest, RegistrationsReachTheAssetRegistry)
{
    const int32 Before = ZorvContent::NumRegistered();
    // A static local is constructed when control first reaches it, so after Before is read.
    static const FZorvContentRegistration Registration("/Game/Zorvane/Test/SM_Registered",
                                                       [](UObject*, FName) -> UObject* { return nullptr; });
    EXPECT_EQ(ZorvContent::NumRegistered(), Before + 1);
    EXPECT_TRUE(FAssetRegistry::Get().HasBuilder("/Game/Zorvane/Test/SM_Registered"));
}

TEST(ZorvContentModuleTest, EveryAssetPathHasOneBuilder)
{
    // Two builders on one path would leave the choice to the link order.
    for (const FString& Path : ZorvContent::PathsRegisteredTwice())
    {
        ADD_FAILURE() << Path << " is registered by two builders";
    }
    // With nothing registered, the loop above would find no duplicates and pass.
    EXPECT_GT(ZorvContent::NumRegistered(), 100);
}
} // namespace
