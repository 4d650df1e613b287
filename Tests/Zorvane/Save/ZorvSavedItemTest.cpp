#include "Zorvane/Save/ZorvSavedItem.h"

#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvSavedItem, AnItemGoesToItsIdsAndBackThroughTheRegistry)
{
    FZorvSaveTestSite Site(false);
    FZorvItemInstance Bucket;
    Bucket.Tool = Site.Shovel;
    Bucket.Resource = Site.Dirt;
    Bucket.Amount = 12.5f;
    Bucket.Durability = 7;
    Bucket.ChargeWh = 3.25f;

    const FZorvSavedItem Saved = FZorvSavedItem::FromItem(Bucket);
    EXPECT_EQ(Saved, (FZorvSavedItem{FName("Shovel"), FName("Dirt"), 12.5f, 7, 3.25f}));
    const FZorvItemInstance Back = Saved.ToItem(Site.Registry);
    EXPECT_EQ(Back.Tool.Get(), Site.Shovel);
    EXPECT_EQ(Back.Resource.Get(), Site.Dirt);
    EXPECT_FLOAT_EQ(Back.Amount, 12.5f);
    EXPECT_EQ(Back.Durability, 7);
    EXPECT_FLOAT_EQ(Back.ChargeWh, 3.25f);

    EXPECT_EQ(FZorvSavedItem::FromItem(FZorvItemInstance()), FZorvSavedItem{});
    const FZorvSavedItem Unknown{FName("Gone"), FName(), 1.f, 0, 0.f};
    EXPECT_EQ(Unknown.ToItem(Site.Registry).Tool.Get(), nullptr) << "an id the content no longer has";
    EXPECT_EQ(Saved.ToItem(nullptr).Tool.Get(), nullptr) << "no registry, no definitions";
    EXPECT_FLOAT_EQ(Saved.ToItem(nullptr).Amount, 12.5f);
}

// A kit counted as built when it was first put down keeps that mark through a save, so picking
// it up, saving and putting it down on the restored site never counts a second build.
TEST(ZorvSavedItem, AKitsBuildMarkSurvivesTheSave)
{
    FZorvSaveTestSite Site(false);
    FZorvItemInstance Kit = FZorvItemInstance::MakeTool(Site.Shovel);
    EXPECT_FALSE(FZorvSavedItem::FromItem(Kit).ToItem(Site.Registry).bBuildCounted);
    Kit.bBuildCounted = true;
    const FZorvSavedItem Saved = FZorvSavedItem::FromItem(Kit);
    EXPECT_TRUE(Saved.bBuildCounted);
    EXPECT_TRUE(Saved.ToItem(Site.Registry).bBuildCounted);
}
} // namespace
