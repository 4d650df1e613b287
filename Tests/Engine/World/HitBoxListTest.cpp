/*
 * Checks how a list of named boxes answers pointer positions: a click returns the names under the
 * point from the highest priority down to the first consuming box, and a hover update reports only
 * what changed since the last position.
 */
#include "Engine/World/HitBoxList.h"

#include <gtest/gtest.h>

TEST(HitBoxList, ClicksRouteByPriorityUntilAConsumingBox)
{
    FHitBoxList List;
    List.Add({0, 0, 100, 100, "Panel", false, 0});
    List.Add({10, 10, 50, 20, "P_Resume", true, 0});
    List.Add({10, 10, 50, 20, "Tooltip", false, 5});
    List.Add({0, 0, 10, 10, "", true, 9});      // no name: ignored
    List.Add({0, 0, -1, 10, "Broken", true, 9}); // negative size: ignored
    struct FCase
    {
        float X, Y;
        TArray<FString> Names;
    };
    // At 20,20 Tooltip (priority 5) comes first and does not consume. P_Resume and Panel tie at 0,
    // the later added P_Resume wins and consumes, so Panel is left out.
    const FCase Cases[] = {
        {20, 20, {"Tooltip", "P_Resume"}},
        {60, 30, {"Tooltip", "P_Resume"}}, // edges are inside
        {80, 80, {"Panel"}},
        {150, 20, {}},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(List.RouteClick(C.X, C.Y), C.Names) << C.X << "," << C.Y;
    }
    ASSERT_TRUE(List.Find("p_resume"));
    EXPECT_EQ(List.Find("p_resume")->Name, "P_Resume");
    EXPECT_FALSE(List.Find("Broken"));
}

TEST(HitBoxList, HoverReportsEnterAndLeaveOnce)
{
    FHitBoxList List;
    List.Add({0, 0, 50, 50, "A", true, 0});
    List.Add({40, 0, 50, 50, "B", true, 0});
    TArray<FString> In, Out;
    // 45 lies in A (0 to 50) and in B (40 to 90): consuming stops clicks, not hover.
    List.UpdateHover(45, 10, In, Out);
    EXPECT_EQ(In, (TArray<FString>{"A", "B"}));
    In.clear();
    List.UpdateHover(80, 10, In, Out);
    EXPECT_TRUE(In.empty());
    EXPECT_EQ(Out, (TArray<FString>{"A"}));
    EXPECT_TRUE(List.IsHovered("b"));
    Out.clear();
    List.UpdateHover(-1, -1, In, Out);
    EXPECT_EQ(Out, (TArray<FString>{"B"}));
    List.Clear();
    EXPECT_TRUE(List.RouteClick(10, 10).empty());
}
