/*
 * Checks that a captured picture shows the frame drawn right after the request, at the promised
 * size. Each test draws a canvas with a red left half and a blue right half, asks for the capture
 * first, then renders the frame that carries the canvas. The result arrives later, so the tests
 * either keep rendering or call Flush before looking at it.
 */
#include "RenderTestUtil.h"

#include "Engine/Image/ImageUtils.h"

#include <filesystem>

namespace
{
UCanvas HalfRedHalfBlue(int32 W, int32 H)
{
    UCanvas Canvas(W, H);
    // The seam is at half the width: for W = 320, red covers x 0 to 160 and blue 160 to 320.
    Canvas.DrawRect(0, 0, float(W) / 2, float(H), {1, 0, 0, 1});
    Canvas.DrawRect(float(W) / 2, 0, float(W) / 2, float(H), {0, 0, 1, 1});
    return Canvas;
}
} // namespace

TEST(FrameCapture, HalvesUntilTheWidthFitsAndDeliversOnALaterFrame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const UCanvas Canvas = HalfRedHalfBlue(Renderer->GetWidth(), Renderer->GetHeight());
    struct FCase
    {
        int32 MaxWidth, Width, Height;
    };
    // The sizes fit a 320 x 180 frame. A limit of 960 is already met, yet one halving is still
    // made, to 160; 100 takes a second one, to 80; 80 shows that a width equal to the limit fits.
    for (const FCase& C : {FCase{960, 160, 90}, FCase{100, 80, 45}, FCase{80, 80, 45}})
    {
        TOptional<FImage> Got;
        int32 Calls = 0;
        Renderer->RequestHalvedCapture([&](FImage&& Pixels) { Got = std::move(Pixels); ++Calls; }, C.MaxWidth);
        Renderer->RenderFrame(RenderTest::DarkScene(), &Canvas);
        for (int32 Frame = 0; Frame < 61 && !Got; ++Frame)
        {
            // These frames carry no canvas, so red and blue in the result can only come from the
            // requested frame.
            Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
        }
        ASSERT_TRUE(Got) << "delivered within 60 frames";
        EXPECT_EQ(Calls, 1);
        EXPECT_EQ(Got->Width, C.Width);
        EXPECT_EQ(Got->Height, C.Height);
        // Samples the middle of each half, x = 40 and 120 at width 160, well away from the seam
        // where halving may blend the colours.
        const uint8* Left = Got->At(Got->Width / 4, Got->Height / 2);
        const uint8* Right = Got->At(Got->Width * 3 / 4, Got->Height / 2);
        EXPECT_GT(Left[0], 200);
        EXPECT_GT(Right[2], 200);
        EXPECT_EQ(Left[3], 255);
    }
}

TEST(FrameCapture, AFullCaptureIsTheFrameAtItsOwnSize)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const UCanvas Canvas = HalfRedHalfBlue(Renderer->GetWidth(), Renderer->GetHeight());
    TOptional<FImage> Got;
    Renderer->RequestFullCapture([&](FImage&& Pixels) { Got = std::move(Pixels); });
    Renderer->RenderFrame(RenderTest::DarkScene(), &Canvas);
    for (int32 Frame = 0; Frame < 61 && !Got; ++Frame)
    {
        Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
    }
    ASSERT_TRUE(Got) << "delivered within 60 frames";
    EXPECT_EQ(Got->Width, Renderer->GetWidth());
    EXPECT_EQ(Got->Height, Renderer->GetHeight());
    EXPECT_GT(Got->At(Got->Width / 4, Got->Height / 2)[0], 200);
    EXPECT_GT(Got->At(Got->Width * 3 / 4, Got->Height / 2)[2], 200);
}

TEST(FrameCapture, RequestsBeforeOneFrameShareItsPicture)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const UCanvas Canvas = HalfRedHalfBlue(Renderer->GetWidth(), Renderer->GetHeight());
    TArray<FImage> Got;
    Renderer->RequestHalvedCapture([&](FImage&& Pixels) { Got.push_back(std::move(Pixels)); });
    // Made before any frame is rendered, so it must neither replace the first request nor wait for
    // another frame.
    Renderer->RequestHalvedCapture([&](FImage&& Pixels) { Got.push_back(std::move(Pixels)); });
    Renderer->RenderFrame(RenderTest::DarkScene(), &Canvas);
    Renderer->Flush();
    ASSERT_EQ(Got.size(), 2u);
    EXPECT_EQ(Got[0].Pixels, Got[1].Pixels);
}

TEST(FrameCapture, ScreenshotIsWrittenAsPngOfTheNextFrame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // The process id keeps test processes running side by side from sharing a file.
    const FString Path = (std::filesystem::temp_directory_path() / ("zorv_shot_" + std::to_string(::getpid()) + ".png")).string();
    const UCanvas Canvas = HalfRedHalfBlue(Renderer->GetWidth(), Renderer->GetHeight());
    Renderer->RequestScreenshot(Path);
    Renderer->RenderFrame(RenderTest::DarkScene(), &Canvas);
    // The file has to be complete before it is loaded below.
    Renderer->Flush();
    const TOptional<FImage> Shot = FImageUtils::LoadFile(Path);
    ASSERT_TRUE(Shot);
    EXPECT_EQ(Shot->Width, Renderer->GetWidth());
    EXPECT_EQ(Shot->Height, Renderer->GetHeight());
    EXPECT_GT(Shot->At(10, 10)[0], 200);
    EXPECT_GT(Shot->At(Shot->Width - 10, Shot->Height - 10)[2], 200);
    std::filesystem::remove(Path);
}
