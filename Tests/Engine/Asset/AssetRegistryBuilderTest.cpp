/*
 * Registers two builders with the process-wide asset registry, one that makes an asset and one
 * that answers null, then loads them by path. The builder counts its own runs, which shows when a
 * load was served without building again.
 */
#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Asset/DataAsset.h"
#include "Engine/Object/Object.h"

#include <gtest/gtest.h>

namespace
{
TEST(AssetRegistryBuilderTest, BuiltAssetsLoadByPathOnceAndAnswerToTheirNameOnly)
{
    FAssetRegistry& Registry = FAssetRegistry::Get();
    int32 Builds = 0;
    Registry.RegisterBuilder("/Game/BuilderTest/Sounds/SW_Ping", [&Builds](UObject* Package, FName Name) -> UObject* {
        ++Builds;
        return NewObject<UDataAsset>(Package, Name);
    });
    Registry.RegisterBuilder("/Game/BuilderTest/Sounds/SW_Broken", [](UObject*, FName) -> UObject* { return nullptr; });

    // The path is all lower case, yet the object takes the name's case from the registration.
    UObject* First = Registry.LoadObjectByPath("/game/buildertest/sounds/sw_ping");
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->GetName(), "SW_Ping");
    EXPECT_EQ(Registry.LoadObjectByPath("/Game/BuilderTest/Sounds/SW_Ping.SW_Ping"), First);
    // The part after the dot must name the asset itself; a wrong one gives null without running
    // the builder again.
    EXPECT_EQ(Registry.LoadObjectByPath("/Game/BuilderTest/Sounds/SW_Ping.Other"), nullptr);
    EXPECT_EQ(Builds, 1);

    // A builder that cannot make its asset is asked once and then answers null.
    EXPECT_EQ(Registry.LoadObjectByPath("/Game/BuilderTest/Sounds/SW_Broken"), nullptr);
    EXPECT_EQ(Registry.LoadObjectByPath("/Game/BuilderTest/Sounds/SW_Broken"), nullptr);

    EXPECT_TRUE(Registry.HasBuilder("/GAME/BuilderTest/Sounds/SW_Ping"));
    EXPECT_FALSE(Registry.HasBuilder("/Game/BuilderTest/Sounds/SW_Pong"));
    const TArray<FString> Paths = Registry.GetBuilderPaths("/Game/BuilderTest/Sounds/");
    // The paths come back sorted, since SW_Broken was registered second.
    EXPECT_EQ(Paths, (TArray<FString>{"/Game/BuilderTest/Sounds/SW_Broken", "/Game/BuilderTest/Sounds/SW_Ping"}));
}
} // namespace
