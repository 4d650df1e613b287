#include "Zorvane/Test/ZorvBlastFrameLook.h"

#include "Engine/Image/Image.h"
#include "Engine/Render/PictureJudge.h"

#include <gtest/gtest.h>

using PictureJudge::Paint;

// A washed-out frame is a sheet of near-white ground with no fire in it; a blast that reads as
// one keeps its ground's colours and shows a warm fireball; the ground is the lower three fifths.
TEST(ZorvBlastFrameLook, AWhiteSheetFailsAndGroundWithAFireballPasses)
{
    struct FCase
    {
        const char* Name;
        bool bWhiteGround;
        bool bFireball;
        bool bWhiteSky;
        bool bReads;
    };
    for (const FCase& C : {FCase{"white sheet", true, false, true, false}, FCase{"white sheet with fire", true, true, false, false},
                           FCase{"ground and fireball", false, true, false, true}, FCase{"ground and fireball under a white sky", false, true, true, true},
                           FCase{"ground, no fire", false, false, false, false}})
    {
        FImage Picture(100, 50, 110, 130, 170);
        Paint(Picture, 0, 20, 100, 50, C.bWhiteGround ? 250 : 120, C.bWhiteGround ? 248 : 96, C.bWhiteGround ? 240 : 70);
        if (C.bWhiteSky)
        {
            Paint(Picture, 0, 0, 100, 20, 255, 255, 255);
        }
        if (C.bFireball)
        {
            Paint(Picture, 45, 22, 55, 30, 255, 150, 40); // 80 of 5000 pixels
        }
        const FZorvBlastFrameLook Look = FZorvBlastFrameLook::Measure(Picture);
        EXPECT_EQ(Look.ReadsAsAnExplosion(), C.bReads) << C.Name << ": white " << Look.WhiteShare << ", fire " << Look.FireShare;
    }
    const FZorvBlastFrameLook Fire = FZorvBlastFrameLook::Measure([] {
        FImage Picture(100, 50, 120, 96, 70);
        Paint(Picture, 45, 22, 55, 30, 255, 150, 40);
        return Picture;
    }());
    EXPECT_FLOAT_EQ(Fire.FireShare, 80.f / 5000.f);
    EXPECT_FLOAT_EQ(Fire.WhiteShare, 0.f);
    EXPECT_FALSE(FZorvBlastFrameLook::Measure(FImage()).ReadsAsAnExplosion());
}
