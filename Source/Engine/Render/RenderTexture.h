#pragma once
// A texture the renderer samples: a picture in memory, uploaded on first use and again after
// each change. Used for textures loaded from PNG files at run time, transient textures the game
// fills from memory, font atlases and captured frames. Game thread only.

#include "Engine/Image/Image.h"

class FRenderTexture
{
public:
    FRenderTexture();
    explicit FRenderTexture(FImage InImage, bool bInLinearFilter = true);

    /// Loads a PNG or JPEG file; null (with a warning) when it cannot be read.
    static TSharedPtr<FRenderTexture> LoadFromFile(const FString& Path);
    /// A transient texture of the given size, filled white.
    static TSharedPtr<FRenderTexture> CreateTransient(int32 Width, int32 Height);
    /// A render target: drawn into by IRenderer::RenderToTexture and sampled like any texture.
    /// Its picture lives only on the GPU (GetImage is empty; ReadTexturePixels reads it).
    static TSharedPtr<FRenderTexture> CreateRenderTarget(int32 Width, int32 Height);
    /// The process-wide opaque white texture that backs untextured canvas items.
    static const TSharedPtr<FRenderTexture>& White();

    const FImage& GetImage() const { return Image; }
    /// Replaces the whole picture (any size); the next frame uploads it.
    void SetImage(FImage InImage);
    /// Edits the picture in place; call MarkChanged afterwards.
    FImage& EditImage() { return Image; }
    /// The whole picture changed.
    void MarkChanged();
    /// Only the rectangle (pixels, clipped to the picture) changed: the next upload sends just
    /// the part that changed since the copy on the GPU was made.
    void MarkChanged(int32 X, int32 Y, int32 W, int32 H);
    /// The smallest rectangle holding every change made after revision Since, as X, Y, W, H.
    /// False when that cannot be told (the changes are older than the short log kept, or
    /// Since is not an earlier revision): the whole picture must go up.
    bool GetChangedRect(uint64 Since, int32& OutX, int32& OutY, int32& OutW, int32& OutH) const;

    int32 GetWidth() const { return bRenderTarget ? TargetWidth : Image.Width; }
    int32 GetHeight() const { return bRenderTarget ? TargetHeight : Image.Height; }
    bool IsRenderTarget() const { return bRenderTarget; }
    uint64 GetId() const { return Id; }
    uint64 GetRevision() const { return Revision; }
    /// Bilinear sampling when true, nearest texel otherwise.
    bool IsLinearFilter() const { return bLinearFilter; }

private:
    /// The revisions FirstRevision to Revision changed only pixels within the rectangle.
    struct FChange
    {
        uint64 FirstRevision = 0, Revision = 0;
        int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    };
    static constexpr int32 ChangeLogSize = 64;

    FImage Image;
    uint64 Id;
    uint64 Revision = 1;
    /// The changes since the last whole-picture one, oldest first, the oldest two merged into
    /// one rectangle once there are ChangeLogSize (a page of new glyphs still goes up as the
    /// part they fill, not whole); a whole-picture change empties it.
    TArray<FChange> Changes;
    bool bLinearFilter = true;
    bool bRenderTarget = false;
    int32 TargetWidth = 0, TargetHeight = 0;
};
