// The shaft-fit finder on made-up ground: level ground at 0 with openings cut into it, aimed at
// from the origin with the probe starting 300 cm up.

#include "Zorvane/Haulage/ZorvShaftFit.h"

#include <gtest/gtest.h>

namespace
{
/// An opening: the columns with x in [X0, X1) and y in [Y0, Y1), DepthCm deep (0: bottomless).
struct FHole
{
    double X0, X1, Y0, Y1, DepthCm;
};

TFunction<bool(const FVector&)> Ground(TArray<FHole> Holes)
{
    return [Holes](const FVector& P)
    {
        for (const FHole& H : Holes)
        {
            if (P.X >= H.X0 && P.X < H.X1 && P.Y >= H.Y0 && P.Y < H.Y1)
            {
                return H.DepthCm > 0.0 && P.Z < -H.DepthCm;
            }
        }
        return P.Z < 0.0;
    };
}
} // namespace

TEST(ZorvShaftFit, OpeningsFitOrSayWhyNot)
{
    // Level ground's first solid probe is at -25 cm, so every floor there is -13 cm: the
    // reference height, and open means a floor below -213 cm.
    struct FCase
    {
        const char* Name;
        TArray<FHole> Holes;
        bool bFits;
        const char* Reason;
        float Major, Minor;
        FVector Centre;
        int32 Passes;
    } Cases[] = {
        {"2 x 2 cells", {{-25, 75, -25, 75, 1000}}, true, "", 100, 100, FVector(25, 25, -13), 1},
        {"bottomless 2 x 2 cells", {{-25, 75, -25, 75, 0}}, true, "", 100, 100, FVector(25, 25, -13), 1},
        {"one cell", {{-25, 25, -25, 25, 1000}}, false, "Too narrow: the skip needs a shaft at least 1 m across", 50, 50, FVector(), 1},
        {"a slot one cell wide", {{-25, 25, -125, 175, 1000}}, false, "Too narrow: the skip needs a shaft at least 1 m across", 300, 50,
         FVector(), 1},
        {"seven cells across", {{-175, 175, -25, 75, 1000}}, true, "", 350, 100, FVector(0, 25, -13), 1},
        {"eight cells across", {{-175, 225, -25, 75, 1000}}, false, "Too wide: a headframe or stage frames a shaft up to 3.3 m across", 400,
         100, FVector(), 1},
        {"nothing within 260 cm", {{275, 375, -25, 75, 1000}}, false, "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)", 0, 0,
         FVector(), 1},
        {"a shallow trench", {{-25, 75, -25, 75, 150}}, false, "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)", 0, 0, FVector(), 1},
        // Three cells at x 250..350 touch the grid's edge; the second grid, centred on them,
        // holds the whole opening.
        {"followed off the edge", {{225, 375, -25, 75, 1000}}, true, "", 150, 100, FVector(300, 25, -13), 2},
        // A trench running on and on is still at the edge after the third grid.
        {"a trench past every grid", {{225, 5000, -25, 75, 1000}}, false, "Too wide: a headframe or stage frames a shaft up to 3.3 m across",
         600, 100, FVector(), 3},
    };
    for (const FCase& C : Cases)
    {
        const FZorvShaftFit Fit = FZorvShaftFit::Find(Ground(C.Holes), FVector(0, 0, 0), 300.0);
        EXPECT_EQ(Fit.bFits, C.bFits) << C.Name;
        EXPECT_EQ(Fit.Reason.ToString(), C.Reason) << C.Name;
        EXPECT_FLOAT_EQ(Fit.MajorCm, C.Major) << C.Name;
        EXPECT_FLOAT_EQ(Fit.MinorCm, C.Minor) << C.Name;
        EXPECT_EQ(Fit.Passes, C.Passes) << C.Name;
        if (C.bFits)
        {
            EXPECT_NEAR(FVector::Dist(Fit.Centre, C.Centre), 0.0, 1e-6) << C.Name;
        }
    }
}
