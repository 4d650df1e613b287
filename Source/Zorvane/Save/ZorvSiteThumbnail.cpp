// Site thumbnails: the frame in which a site was saved, shrunk on the GPU by the renderer's
// halved capture, then resized, PNG-encoded and written on the thread pool.
#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Image/PngCodec.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/World.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"
#include "Zorvane/ZorvLog.h"

#include "Zorvane/Save/ZorvSaveSlot.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{
constexpr int32 MaxThumbnailWidth = 480;
constexpr int32 MaxWidthAfterHalving = 960;

// Game thread only.
FGameViewport* GThumbnailViewport = nullptr;
uint64 GCaptureFrame = std::numeric_limits<uint64>::max();
// The paths waiting for the capture requested in GCaptureFrame; shared with that capture's
// callback, which takes them when the pixels arrive.
TSharedPtr<TArray<FString>> GCapturePaths;

// Two thumbnails of one slot taken in different frames are encoded by independent pool tasks;
// holding this around each write keeps them from sharing "<path>.tmp" at the same time. Pool
// tasks only: it is held for as long as the disk takes, which on a busy disk is a second or more.
std::mutex GThumbnailWriteMutex;
// Thumbnails of sites deleted while their picture was still on its way: the write is dropped,
// so a deleted site leaves no picture behind. Guarded by GDiscardMutex, which the game thread
// takes too and which is never held across a file write.
TSet<FString> GDiscardedPaths;
std::mutex GDiscardMutex;
ZorvSiteThumbnail::FWriteHook GWriteHook;
// Pictures taken and not yet encoded and written.
std::atomic<int32> GPicturesOnTheirWay{0};

// The viewport thumbnails are taken from: a test's own, else the engine loop's (none headless).
FGameViewport* ThumbnailViewport()
{
    return GThumbnailViewport ? GThumbnailViewport : FGameViewport::GetActive();
}

// True when Path's site was deleted since its picture was asked for; Forget drops the mark,
// so that only the first picture on its way is dropped.
bool IsDiscarded(const FString& Path, bool bForget)
{
    const std::lock_guard<std::mutex> Lock(GDiscardMutex);
    return bForget ? GDiscardedPaths.erase(Path) > 0 : GDiscardedPaths.count(Path) > 0;
}
} // namespace

namespace ZorvSiteThumbnail
{
void SetThumbnailViewport(FGameViewport* Viewport)
{
    GThumbnailViewport = Viewport;
}

void CaptureThumbnail(UWorld* World, FStringView Slot)
{
    FGameViewport* Viewport = ThumbnailViewport();
    if (!World || !Viewport || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    if (const TOptional<FZorvSaveSlot> Checked = FZorvSaveSlot::Make(Slot))
    {
        CaptureThumbnail(World, *Checked);
    }
}

void CaptureThumbnail(UWorld* World, const FZorvSaveSlot& Slot)
{
    FGameViewport* Viewport = ThumbnailViewport();
    if (!World || !Viewport || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    const FString Path = Slot.ThumbnailPath();
    {
        const std::lock_guard<std::mutex> Lock(GDiscardMutex);
        GDiscardedPaths.erase(Path);
    }
    const double RequestTime = FPlatformTime::Seconds();
    const uint64 Frame = GFrameCounter.load();
    if (GCaptureFrame == Frame && GCapturePaths)
    {
        if (std::find(GCapturePaths->begin(), GCapturePaths->end(), Path) == GCapturePaths->end())
        {
            GCapturePaths->push_back(Path);
        }
        return;
    }
    GCaptureFrame = Frame;
    GCapturePaths = std::make_shared<TArray<FString>>(TArray<FString>{Path});
    TSharedPtr<TArray<FString>> Paths = GCapturePaths;
    Viewport->GetRenderer().RequestHalvedCapture(
        [Paths, RequestTime](FImage&& Picture) {
            if (!Picture.IsValid() || Paths->empty())
            {
                return;
            }
            const int32 Width = Picture.Width;
            const int32 Height = Picture.Height;
            TArray<FString> Targets = std::move(*Paths);
            Paths->clear();
            GPicturesOnTheirWay.fetch_add(1);
            Async(EAsyncExecution::ThreadPool, [Pixels = std::move(Picture.Pixels), Width, Height, Targets = std::move(Targets), RequestTime]() mutable {
                EncodeAndWriteThumbnail(std::move(Pixels), Width, Height, std::move(Targets), RequestTime);
                GPicturesOnTheirWay.fetch_sub(1);
            });
        },
        MaxWidthAfterHalving);
}

void DeleteThumbnail(FStringView Slot)
{
    const FString Path = ZorvSaveSlot::ThumbnailPath(Slot);
    if (Path.empty())
    {
        return;
    }
    {
        const std::lock_guard<std::mutex> Lock(GDiscardMutex);
        GDiscardedPaths.insert(Path);
    }
    // A picture being written now lands after this and is deleted by its writer, which looks at
    // the list again once its file is in place.
    FFileManager::Get().Delete(Path);
}

void SetWriteHookForTests(FWriteHook Hook)
{
    GWriteHook = std::move(Hook);
}

bool IsThumbnailCaptureFrame()
{
    return GFrameCounter.load() == GCaptureFrame;
}

bool IsThumbnailOnItsWay()
{
    FGameViewport* Viewport = ThumbnailViewport();
    return GPicturesOnTheirWay.load() > 0 || (Viewport && GCapturePaths && !GCapturePaths->empty() && Viewport->GetRenderer().HasPendingCaptureRequest());
}

void EncodeAndWriteThumbnail(TArray<uint8> Pixels, int32 Width, int32 Height, TArray<FString> Paths, double RequestTime)
{
    const double Start = FPlatformTime::Seconds();
    TArray<uint8> Png;
    int32 OutWidth = 0;
    int32 OutHeight = 0;
    if (Width > 0 && Height > 0 && Pixels.size() == size_t(Width) * size_t(Height) * 4)
    {
        OutWidth = std::min(Width, MaxThumbnailWidth);
        OutHeight = std::max(1, int32(std::floor(float(Height) * float(OutWidth) / float(Width) + 0.5f)));
        FImage Source;
        Source.Width = Width;
        Source.Height = Height;
        Source.Pixels = std::move(Pixels);
        const FImage Small = FImageUtils::Resize(Source, OutWidth, OutHeight, true);
        if (Small.IsValid())
        {
            Png = FPngCodec::Encode(Small);
        }
    }
    for (const FString& Path : Paths)
    {
        bool bWritten = false;
        if (!Png.empty())
        {
            const std::lock_guard<std::mutex> Lock(GThumbnailWriteMutex);
            if (IsDiscarded(Path, true))
            {
                continue;
            }
            if (GWriteHook)
            {
                GWriteHook(Path);
            }
            const FString TempPath = Path + ".tmp";
            bWritten = FFileManager::Get().SaveArrayToFile(Png, TempPath) && FFileManager::Get().Move(Path, TempPath, true);
            // Deleted while this was written: the mark stays for a later picture still on its way.
            if (bWritten && IsDiscarded(Path, false))
            {
                FFileManager::Get().Delete(Path);
                continue;
            }
        }
        if (bWritten)
        {
            const double Now = FPlatformTime::Seconds();
            UE_LOG(LogZorvane, Log, "Site thumbnail %s (%dx%d from %dx%d; %.0f ms after the save, encoded off the game thread in %.1f ms)",
                   Path.c_str(), OutWidth, OutHeight, Width, Height, (Now - RequestTime) * 1000.0, (Now - Start) * 1000.0);
        }
        else
        {
            UE_LOG(LogZorvane, Warning, "Site thumbnail %s could not be written.", Path.c_str());
        }
    }
}
} // namespace ZorvSiteThumbnail
