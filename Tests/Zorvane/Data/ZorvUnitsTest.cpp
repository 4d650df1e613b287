/*
 * Checks how litres are turned into clod counts as text, and the name given for a null resource.
 */
#include "Zorvane/Data/ZorvUnits.h"

#include <gtest/gtest.h>

TEST(ZorvUnits, LitresReadAsClodsOfTwelveRoundedHalfUp)
{
    const struct
    {
        // 17.9 l is 1.49 clods and reads 1.
        float Litres;
        const char* Text;
    } Cases[] = {{0.f, "0"}, {0.01f, "0"}, {0.011f, "1"}, {6.f, "1"}, {17.9f, "1"}, {18.f, "2"}, {30.f, "3"}, {12000.f, "1,000"}, {-5.f, "0"}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZorvUnits::ClodCountText(Case.Litres), Case.Text) << Case.Litres;
    }
    EXPECT_EQ(ZorvUnits::ResourceName(nullptr), "?");
}
