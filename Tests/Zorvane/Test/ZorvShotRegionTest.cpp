#include "Zorvane/Test/ZorvShotRegion.h"

#include "Engine/Image/Image.h"
#include "Engine/Render/PictureJudge.h"

#include <gtest/gtest.h>

using PictureJudge::Paint;

// A meadow picture: sky over the top quarter, grass below, a gold slot and a tin bucket in the
// lower half; each part reads as what it shows, by shares of the part asked for.
TEST(ZorvShotRegion, EachPartReadsAsTheKindOfThingItShows)
{
    FImage Picture(200, 100, 90, 140, 60);
    Paint(Picture, 0, 0, 200, 25, 135, 148, 161);
    Paint(Picture, 100, 50, 150, 100, 160, 160, 155);
    Paint(Picture, 20, 80, 40, 100, 230, 200, 60);
    const FZorvShotRegion Sky = FZorvShotRegion::Measure(Picture, 0.f, 0.f, 1.f, 0.25f);
    EXPECT_FLOAT_EQ(Sky.SkyShare, 1.f);
    EXPECT_FLOAT_EQ(Sky.GreenShare, 0.f);
    const FZorvShotRegion Top = FZorvShotRegion::Measure(Picture, 0.f, 0.f, 1.f, 0.5f);
    EXPECT_FLOAT_EQ(Top.SkyShare, 0.5f);
    EXPECT_FLOAT_EQ(Top.GreenShare, 0.5f);
    const FZorvShotRegion Bucket = FZorvShotRegion::Measure(Picture, 0.5f, 0.5f, 1.f, 1.f);
    EXPECT_FLOAT_EQ(Bucket.MetalShare, 0.5f);
    EXPECT_FLOAT_EQ(Bucket.GreenShare, 0.5f);
    EXPECT_NEAR(Bucket.R, (160.f + 90.f) / 2.f, 1e-3f);
    const FZorvShotRegion Slot = FZorvShotRegion::Measure(Picture, 0.1f, 0.8f, 0.2f, 1.f);
    EXPECT_FLOAT_EQ(Slot.GoldShare, 1.f);
    EXPECT_FLOAT_EQ(Slot.PaleShare, 0.f);
    // A dark picture is dark and nothing else; an empty part or picture measures nothing.
    const FZorvShotRegion Night = FZorvShotRegion::Measure(FImage(10, 10, 8, 8, 10), 0.f, 0.f, 1.f, 1.f);
    EXPECT_FLOAT_EQ(Night.DarkShare, 1.f);
    EXPECT_FLOAT_EQ(Night.SkyShare + Night.GreenShare + Night.MetalShare, 0.f);
    EXPECT_FLOAT_EQ(FZorvShotRegion::Measure(Picture, 0.5f, 0.5f, 0.5f, 1.f).Luma(), 0.f);
    EXPECT_FLOAT_EQ(FZorvShotRegion::Measure(FImage(), 0.f, 0.f, 1.f, 1.f).Luma(), 0.f);
}

// What a subject adds to a view: the pixels unlike the bare view, their box in shares of the
// picture and their mean colour; a lone speck stretches no box.
TEST(ZorvShotRegion, ASubjectIsWhatDiffersFromTheBareView)
{
    FImage Bare(100, 50, 90, 140, 60);
    FImage With = Bare;
    Paint(With, 40, 10, 60, 30, 200, 120, 40);
    Paint(With, 95, 45, 96, 46, 0, 0, 0);
    const PictureJudge::FSubject Subject = PictureJudge::Subject(With, Bare);
    EXPECT_NEAR(Subject.Coverage, (400.0 + 1.0) / 5000.0, 1e-9);
    EXPECT_NEAR(Subject.MinX, 0.4, 1e-9);
    EXPECT_NEAR(Subject.MaxX, 0.6, 1e-9);
    EXPECT_NEAR(Subject.MinY, 0.2, 1e-9);
    EXPECT_NEAR(Subject.MaxY, 0.6, 1e-9);
    EXPECT_NEAR(Subject.R, 200.0 * 400.0 / 401.0, 1e-6);
    const PictureJudge::FSubject Nothing = PictureJudge::Subject(Bare, Bare);
    EXPECT_EQ(Nothing.Coverage, 0.0);
    EXPECT_EQ(Nothing.Width(), 0.0);
}
