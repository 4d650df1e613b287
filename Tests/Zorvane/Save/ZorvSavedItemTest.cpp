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
} // namespace
