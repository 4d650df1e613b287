/*
 * Checks site thumbnails from the request to the PNG on disk. Most tests call
 * EncodeAndWriteThumbnail directly with made-up pixels, to look at sizes, failed writes, threads
 * racing for one path, and deletes that overlap a write. Two go through CaptureThumbnail instead:
 * without a viewport nothing may happen, and with one a single drawn frame serves both slots. The
 * viewport and the write hook are shared by the whole process, so a test that sets one to
 * something of its own clears it before that goes away.
 */
#include "Engine/Image/PngCodec.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/World/World.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"

#include <chrono>
#include <future>
#include <thread>

namespace
{
using FZorvSiteThumbnailTest = FZorvSaveFolderTest;

// Four bytes a pixel, filled with a pattern that wraps at 256. The fourth byte varies as well (21
// in the first pixel), so the source is not opaque.
TArray<uint8> Picture(int32 Width, int32 Height)
{
    TArray<uint8> Pixels(size_t(Width) * Height * 4);
    for (size_t I = 0; I < Pixels.size(); ++I)
    {
        Pixels[I] = uint8(I * 7);
    }
    return Pixels;
}
} // namespace

TEST_F(FZorvSiteThumbnailTest, ShrinksToAtMost480PixelsWideOpaque)
{
    struct FCase
    {
        int32 Width, Height, OutWidth, OutHeight;
    };
    // 960 is halved and 640 is scaled by 0.75, while 400 is already below the limit and is not
    // enlarged. 961 x 1 scales to a height of about 0.4995, which must still come out as one row.
    for (const FCase& Case : {FCase{960, 540, 480, 270}, FCase{640, 360, 480, 270}, FCase{400, 300, 400, 300}, FCase{961, 1, 480, 1}})
    {
        const FString Path = ZorvSaveSlot::ThumbnailPath("Thumb");
        ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
        ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(Case.Width, Case.Height), Case.Width, Case.Height, {Path}, 0.0);
        const TOptional<FImage> Png = FPngCodec::Decode(ReadBytes(Path));
        ASSERT_TRUE(Png.has_value()) << Case.Width;
        EXPECT_EQ(Png->Width, Case.OutWidth);
        EXPECT_EQ(Png->Height, Case.OutHeight);
        // The source has 21 here, so the encoder has to set the alpha itself.
        EXPECT_EQ(Png->At(0, 0)[3], 255);
        EXPECT_FALSE(FFileManager::Get().FileExists(Path + ".tmp"));
    }
}

TEST_F(FZorvSiteThumbnailTest, OneCaptureServesEveryPathAndBadPathsAreReported)
{
    FZorvLogLines Log;
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    const FString A = ZorvSaveSlot::ThumbnailPath("A");
    const FString B = ZorvSaveSlot::ThumbnailPath("B");
    const FString Blocked = ZorvSaveSlot::ThumbnailPath("Blocked");
    // A folder in the place of the temporary file makes the write of this one path fail.
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(Blocked + ".tmp"));
    // The blocked path stands between the two good ones, so B shows that a failure does not end
    // the loop over the paths.
    ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(64, 32), 64, 32, {A, Blocked, B}, 0.0);
    EXPECT_EQ(ReadBytes(A), ReadBytes(B));
    EXPECT_FALSE(ReadBytes(A).empty());
    EXPECT_EQ(Log.Matching("Site thumbnail " + Blocked + " could not be written.").size(), 1u);
    EXPECT_EQ(Log.Matching("Site thumbnail " + A + " (64x32 from 64x32;").size(), 1u);

    // Five bytes cannot be a 64 x 32 picture, which needs 8192. The call has to report that the
    // file was not written.
    ZorvSiteThumbnail::EncodeAndWriteThumbnail(TArray<uint8>(5), 64, 32, {A}, 0.0);
    EXPECT_EQ(Log.Matching("Site thumbnail " + A + " could not be written.").size(), 1u);
}

TEST_F(FZorvSiteThumbnailTest, TwoThumbnailsOfOneSlotAtOnceBothLandWhole)
{
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    FZorvLogLines Log;
    const FString Path = ZorvSaveSlot::ThumbnailPath("Race");
    TArray<std::thread> Threads;
    // The widths run from 200 to 203, so the four files differ, and any of them may be the last to
    // land. The height of 100 is what they share, so that is what can be checked.
    for (int32 I = 0; I < 4; ++I)
    {
        Threads.emplace_back([Path, I] { ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(200 + I, 100), 200 + I, 100, {Path}, 0.0); });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    EXPECT_TRUE(Log.Matching("could not be written").empty());
    // Decoding the result shows that the file is one whole picture and not a mix of several
    // writes.
    const TOptional<FImage> Png = FPngCodec::Decode(ReadBytes(Path));
    ASSERT_TRUE(Png.has_value());
    EXPECT_EQ(Png->Height, 100);
}

// A headless game (no window, so no viewport) saving its site: the save asks for a thumbnail
// and nothing is captured, nothing written, and the frame is not a capture frame.
TEST_F(FZorvSiteThumbnailTest, AHeadlessSiteSaveAsksForNoCapture)
{
    if (FGameViewport::GetActive())
    {
        GTEST_SKIP() << "a viewport is open in this process";
    }
    ZorvSiteThumbnail::SetThumbnailViewport(nullptr);
    UWorld* World = UWorld::CreateWorld(nullptr, "L_Site", NM_ListenServer);
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    ZorvSiteThumbnail::CaptureThumbnail(World, "Headless");
    // The request can be made with a plain name or with a slot, and both must do nothing here.
    ZorvSiteThumbnail::CaptureThumbnail(World, TestSlot("Headless"));
    EXPECT_FALSE(ZorvSiteThumbnail::IsThumbnailCaptureFrame());
    EXPECT_FALSE(FFileManager::Get().FileExists(ZorvSaveSlot::ThumbnailPath("Headless")));
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}

// The whole road: a request in one frame, the renderer's halved capture, the pool's encode.
TEST_F(FZorvSiteThumbnailTest, TwoSlotsSavedInOneFrameShareOnePicture)
{
    ZORV_OWN_OFFSCREEN(Renderer, 320, 180)
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    FGameViewport Viewport(std::move(Renderer));
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_ThumbnailTest"));
    ZorvSiteThumbnail::SetThumbnailViewport(&Viewport);

    // Starts a new frame, so that both requests below fall in the same one.
    ++GFrameCounter;
    ZorvSiteThumbnail::CaptureThumbnail(World, "A");
    ZorvSiteThumbnail::CaptureThumbnail(World, "B");
    EXPECT_TRUE(ZorvSiteThumbnail::IsThumbnailCaptureFrame());
    EXPECT_TRUE(ZorvSiteThumbnail::IsThumbnailOnItsWay()) << "asked for, not yet drawn";
    Viewport.Draw(World);
    // The capture frame is the one that asked, so the answer must be no once the counter has moved
    // on.
    ++GFrameCounter;
    EXPECT_FALSE(ZorvSiteThumbnail::IsThumbnailCaptureFrame());
    Viewport.GetRenderer().Flush();

    // Waited for as the self-tests wait for it: until it has landed, whatever the disk takes.
    const FString A = ZorvSaveSlot::ThumbnailPath("A");
    const FString B = ZorvSaveSlot::ThumbnailPath("B");
    // Gives up after 6000 waits of 10 ms, about a minute. The checks below then fail and the test
    // does not hang.
    for (int32 Wait = 0; Wait < 6000 && ZorvSiteThumbnail::IsThumbnailOnItsWay(); ++Wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(ZorvSiteThumbnail::IsThumbnailOnItsWay());
    EXPECT_TRUE(FFileManager::Get().FileExists(A) && FFileManager::Get().FileExists(B)) << "on its way no more, and not written";
    // The viewport is a local of this test, so the pointer to it is cleared before it goes out of
    // scope.
    ZorvSiteThumbnail::SetThumbnailViewport(nullptr);
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();

    const TOptional<FImage> Png = FPngCodec::Decode(ReadBytes(A));
    ASSERT_TRUE(Png.has_value());
    // Half of the renderer's 320 x 180. That is below the 480 limit, so the encoder does not
    // shrink it again.
    EXPECT_EQ(Png->Width, 160);
    EXPECT_EQ(Png->Height, 90);
    EXPECT_EQ(ReadBytes(A), ReadBytes(B));
}

// A site deleted while its picture is still being encoded leaves no picture behind; the next
// picture of that slot is written again.
TEST_F(FZorvSiteThumbnailTest, DeletedSiteDropsItsPictureOnTheWay)
{
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    const FString Path = ZorvSaveSlot::ThumbnailPath("Gone");
    ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(64, 32), 64, 32, {Path}, 0.0);
    ASSERT_TRUE(FFileManager::Get().FileExists(Path));

    ZorvSiteList::DeleteSite("Gone");
    EXPECT_FALSE(FFileManager::Get().FileExists(Path));
    // Stands for a picture that was on its way when the site was deleted. It is dropped, and the
    // drop is used up with it, so the next call writes again.
    ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(64, 32), 64, 32, {Path}, 0.0);
    EXPECT_FALSE(FFileManager::Get().FileExists(Path));

    ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(64, 32), 64, 32, {Path}, 0.0);
    EXPECT_TRUE(FFileManager::Get().FileExists(Path));
}

// A busy disk can hold a thumbnail's write for a second or more. Deleting the slot meanwhile
// (as the game thread does) never waits for that write, and neither the picture it lands
// afterwards nor one more asked for before the delete is left behind.
TEST_F(FZorvSiteThumbnailTest, AWriteHeldByTheDiskNeitherHoldsADeleteNorOutlivesIt)
{
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    const FString Path = ZorvSaveSlot::ThumbnailPath("Slow");
    // Entered tells the test that the write has begun, and Release lets it go on. The hook holds a
    // shared_future because that can be copied with the hook, which a plain future cannot.
    std::promise<void> Entered;
    std::promise<void> Release;
    std::shared_future<void> Released = Release.get_future().share();
    ZorvSiteThumbnail::SetWriteHookForTests([&Entered, Released](const FString&) {
        Entered.set_value();
        Released.wait();
    });
    std::thread Writer([Path] { ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(64, 32), 64, 32, {Path}, 0.0); });
    // The delete must start while the write is held, not before it.
    Entered.get_future().wait();
    // The async policy gives the delete a thread of its own. A deferred one would not start until
    // waited for, and the timed wait would say nothing about it.
    std::future<void> Deleted = std::async(std::launch::async, [] { ZorvSiteThumbnail::DeleteThumbnail("Slow"); });
    // Only a delete that waits for the held write can run into this bound.
    const bool bReturned = Deleted.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Comes after the timed wait, so bReturned tells whether the delete finished while the write
    // was held, and before the join, which could not return otherwise.
    Release.set_value();
    Writer.join();
    Deleted.wait();
    // The hook refers to locals of this test and may run just once, as a promise throws when it is
    // set a second time. It is therefore removed before the next picture is written.
    ZorvSiteThumbnail::SetWriteHookForTests({});
    EXPECT_TRUE(bReturned) << "the delete waited for the picture's write";
    EXPECT_FALSE(FFileManager::Get().FileExists(Path)) << "the picture written during the delete was left behind";

    ZorvSiteThumbnail::EncodeAndWriteThumbnail(Picture(64, 32), 64, 32, {Path}, 0.0);
    EXPECT_FALSE(FFileManager::Get().FileExists(Path)) << "a second picture asked for before the delete was written";
}
