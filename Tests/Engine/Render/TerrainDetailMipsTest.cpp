// The ground's detail texture is given its mip levels made on the processor rather than asking
// GL to build them: the texture must hold what GL's own building would have put there.

#include "RenderTestUtil.h"

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/RenderQuality.h"
#include "Engine/Render/TerrainDetailTexture.h"

namespace
{
// The levels GL makes itself from the detail picture, read back level by level.
TArray<FImage> LevelsGLBuilds()
{
    const FImage& Base = TerrainDetail::Image();
    GLuint Texture = 0;
    glGenTextures(1, &Texture);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Base.Width, Base.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, Base.Pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    TArray<FImage> Levels;
    for (int32 Level = 0, Size = Base.Width; Size >= 1; ++Level, Size /= 2)
    {
        FImage Read(Size, Size);
        glGetTexImage(GL_TEXTURE_2D, Level, GL_RGBA, GL_UNSIGNED_BYTE, Read.Pixels.data());
        Levels.push_back(std::move(Read));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &Texture);
    return Levels;
}
} // namespace

TEST(TerrainDetailMips, TheLevelsRunFromThePictureToOneTexelAndPinTheirRounding)
{
    const TArray<FImage>& Levels = TerrainDetail::MipLevels();
    ASSERT_EQ(Levels.size(), 9u) << "256 x 256 down to 1 x 1";
    EXPECT_TRUE(Levels[0].Pixels == TerrainDetail::Image().Pixels);
    for (size_t Level = 0; Level < Levels.size(); ++Level)
    {
        EXPECT_EQ(Levels[Level].Width, TerrainDetail::Size >> Level);
        EXPECT_EQ(Levels[Level].Height, TerrainDetail::Size >> Level);
        EXPECT_TRUE(Levels[Level].IsValid());
    }
    // Soil along the top row of the first level: each the half-up mean of the row pairs' half-up
    // means (133, 151 and 147, 154 make 142 and 151, which make 147), which a plain rounded
    // mean of the four (146) would not give.
    const uint8 Soil[6] = {147, 163, 161, 168, 188, 198};
    for (int32 X = 0; X < 6; ++X)
    {
        EXPECT_EQ(Levels[1].At(X, 0)[0], Soil[X]) << "texel " << X;
    }
    EXPECT_EQ(Levels[0].At(0, 0)[0], 133);
    EXPECT_EQ(Levels[0].At(1, 0)[0], 151);
}

TEST(TerrainDetailMips, TheLevelsAreTheBytesGLBuildsFromThePicture)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // A frame drawn makes the renderer's context current on this thread.
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
    const TArray<FImage> Built = LevelsGLBuilds();
    const TArray<FImage>& Made = TerrainDetail::MipLevels();
    ASSERT_EQ(Built.size(), Made.size());
    // Other drivers round their own way; the software rasteriser the pictures are pinned on
    // must match to the byte.
    const bool bExact = FRenderQuality::IsSoftwareRasteriser(Renderer->GetDescription());
    for (size_t Level = 0; Level < Made.size(); ++Level)
    {
        ASSERT_EQ(Built[Level].Pixels.size(), Made[Level].Pixels.size());
        int32 Differ = 0, Worst = 0;
        for (size_t I = 0; I < Made[Level].Pixels.size(); ++I)
        {
            const int32 Gap = std::abs(int32(Built[Level].Pixels[I]) - int32(Made[Level].Pixels[I]));
            Differ += Gap != 0 ? 1 : 0;
            Worst = std::max(Worst, Gap);
        }
        if (bExact)
        {
            EXPECT_EQ(Differ, 0) << "level " << Level;
        }
        else
        {
            EXPECT_LE(Worst, 1) << "level " << Level;
        }
    }
}
