#pragma once
// ZorvSiteThumbnail: the picture of a site: the frame in which it was saved, shrunk, encoded as
// PNG and written beside the save off the game thread.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveSlot.h"

class FGameViewport;
class UWorld;

namespace ZorvSiteThumbnail
{
/// The viewport whose frames thumbnails are taken from, in place of the engine loop's own
/// (FGameViewport::GetActive); with neither (headless or dedicated runs) there are no
/// thumbnails. Tests set their own viewport here; null goes back to the engine's. Game thread.
void SetThumbnailViewport(FGameViewport* Viewport);
/// Asks for a thumbnail of the frame being drawn now, written to the slot's thumbnail file off
/// the game thread. Does nothing without a world, a viewport or on a dedicated server. Several
/// requests in one frame share one picture. Game thread.
void CaptureThumbnail(UWorld* World, const FZorvSaveSlot& Slot);
void CaptureThumbnail(UWorld* World, FStringView Slot);
/// Deletes the slot's thumbnail, and drops a picture of it still being captured, encoded or
/// written so that none is left afterwards (a new capture of the slot is written again). Never
/// waits for a write in progress. Game thread.
void DeleteThumbnail(FStringView Slot);
/// True during the frame in which a thumbnail was requested: the interface draws nothing of
/// its own then, so the picture shows the site alone. Game thread.
bool IsThumbnailCaptureFrame();
/// True while a thumbnail asked for is still to be captured, encoded or written: what waits for
/// one to land waits for this, however long the drawing or the disk takes. Game thread.
bool IsThumbnailOnItsWay();
/// Shrinks Pixels (RGBA) to at most 480 pixels wide, opaque, encodes it as PNG and writes it to
/// each path through "<path>.tmp". Writes of one path never overlap. Any thread (a pool worker
/// in play). RequestTime (FPlatformTime seconds) only feeds the log line.
void EncodeAndWriteThumbnail(TArray<uint8> Pixels, int32 Width, int32 Height, TArray<FString> Paths, double RequestTime);
/// Tests only: called by a write with the path it is about to write, once it has found the
/// picture still wanted, as a slow disk would hold it there. Empty removes it. Set it only
/// while no thumbnail is on its way.
using FWriteHook = TFunction<void(const FString& Path)>;
void SetWriteHookForTests(FWriteHook Hook);
} // namespace ZorvSiteThumbnail
