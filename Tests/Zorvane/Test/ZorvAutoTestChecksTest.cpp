#include "Zorvane/Test/ZorvAutoTestChecks.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestChecks, LookBookViewsFrameTheHoleTheShaftTheTunnelAndTheLedges)
{
    const TArray<FZorvLookBookView> Views = ZorvAutoTest::LookBookViews(FVector(1500, 3200, 100), FVector(1200, -3600, 50), -1850.f);
    ASSERT_EQ(Views.size(), 9u);
    struct FCase
    {
        int32 Index;
        const char* Name;
        FVector Camera;
        FVector Target;
    };
    const FCase Cases[] = {
        {0, "00_hole_rim", {1330, 3130, 250}, {1510, 3200, 10}},
        {1, "", {1125, -3555, -50}, {1325, -3625, -85}},
        {5, "", {1125, -3555, -3450}, {1325, -3625, -3485}},
        {6, "06_tunnel", {1435, -3630, -985}, {2150, -3580, -1080}},
        {7, "07_ledges", {1270, -3505, -1700}, {1180, -3830, -1970}},
        {8, "08_shaft_up", {1105, -3505, -600}, {1325, -3725, -100}},
    };
    for (const FCase& Case : Cases)
    {
        const FZorvLookBookView& View = Views[Case.Index];
        EXPECT_EQ(View.Name, Case.Name) << Case.Index;
        EXPECT_TRUE(View.Camera.Equals(Case.Camera, 0.01)) << Case.Index;
        EXPECT_TRUE(View.Target.Equals(Case.Target, 0.01)) << Case.Index;
    }
}
