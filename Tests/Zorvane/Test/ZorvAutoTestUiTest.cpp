#include "Zorvane/Test/ZorvAutoTestUi.h"

#include "Zorvane/Test/ZorvAutoTestSave.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestUi, TheBoxCentreIsTheCentreOfItsVisibleSamples)
{
    struct FCase
    {
        float X, Y, W, H;
        int32 ViewW, ViewH;
        bool bFound;
        double CX, CY;
    };
    for (const FCase& C : {
             // Samples at 2, 6, 10 ...: a box from 10 to 30 takes 10 .. 30 (edges count).
             FCase{10, 10, 20, 20, 320, 180, true, 20, 20},
             // Edges between samples: 11 .. 29 takes 14 .. 26.
             FCase{11, 11, 18, 18, 320, 180, true, 20, 20},
             // Partly off screen to the right: the visible samples only (302 .. 318, 102 .. 110).
             FCase{300, 100, 100, 10, 320, 180, true, 310, 106},
             // Narrower than the grid: falls between the samples.
             FCase{11, 11, 2, 2, 320, 180, false, 0, 0},
             // Entirely off screen.
             FCase{400, 10, 20, 20, 320, 180, false, 0, 0},
             // A viewport of 2 px has no samples.
             FCase{0, 0, 2, 2, 2, 2, false, 0, 0},
         })
    {
        FVector2D Centre;
        EXPECT_EQ(ZorvAutoTestUi::VisibleBoxCentre(C.X, C.Y, C.W, C.H, C.ViewW, C.ViewH, Centre), C.bFound) << C.X << "," << C.Y;
        if (C.bFound)
        {
            EXPECT_DOUBLE_EQ(Centre.X, C.CX);
            EXPECT_DOUBLE_EQ(Centre.Y, C.CY);
        }
    }
}

TEST(ZorvAutoTestSave, VectorsParseFromThreeCommaSeparatedNumbers)
{
    struct FCase
    {
        const char* Text;
        bool bOk;
        FVector Expected;
    };
    for (const FCase& C : {FCase{"1.5,-2,300", true, FVector(1.5, -2, 300)}, FCase{"1,,2,,3", true, FVector(1, 2, 3)},
                           FCase{",4,5,6,", true, FVector(4, 5, 6)}, FCase{"1,2", false, FVector()}, FCase{"1,2,3,4", false, FVector()},
                           FCase{"1,x,3", false, FVector()}, FCase{"", false, FVector()}})
    {
        FVector V;
        EXPECT_EQ(ZorvAutoTestSave::ParseVector(C.Text, V), C.bOk) << C.Text;
        if (C.bOk)
        {
            EXPECT_EQ(V, C.Expected) << C.Text;
        }
    }
}
