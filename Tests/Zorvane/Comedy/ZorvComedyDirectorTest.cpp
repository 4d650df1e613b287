// The comedy director as its callers find it: none on a site that has none, the live one
// otherwise, and a cameo asked for without a critter on site changes nothing.

#include "../Core/ZorvTestSite.h"

#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"

#include <gtest/gtest.h>

TEST(ZorvComedyDirector, CallersFindTheLiveDirectorOrNone)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    EXPECT_EQ(AZorvComedyDirector::Get(Site.GS), nullptr);
    EXPECT_EQ(AZorvComedyDirector::Get(nullptr), nullptr);
    AZorvComedyDirector* Director = Site.World->SpawnActor<AZorvComedyDirector>();
    ASSERT_NE(Director, nullptr);
    EXPECT_EQ(AZorvComedyDirector::Get(Site.GS), Director);
    Director->TryKevinCameo(Site.GS, "Dispenser");
    EXPECT_EQ(Site.GS->CountUnlocksWithPrefix("Kevin."), 0);
    Director->Destroy();
    EXPECT_EQ(AZorvComedyDirector::Get(Site.GS), nullptr);
}
