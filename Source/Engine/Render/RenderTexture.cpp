/*
 * Keeps a picture in memory together with a revision number and a short log of changed rectangles.
 * Each marked change raises the revision, and a holder of an older copy passes the revision it has
 * to GetChangedRect to learn which pixels to refresh. A whole-picture change empties the log,
 * which forces older copies to be refreshed in full. Render targets carry only a size, with no
 * picture.
 */
#include "Engine/Render/RenderTexture.h"
#include "Engine/Image/ImageUtils.h"

#include <algorithm>
#include <atomic>

namespace
{
// Starts at 1, so 0 is not handed out as an id.
std::atomic<uint64> GNextTextureId{1};
}

FRenderTexture::FRenderTexture()
    : Id(GNextTextureId.fetch_add(1))
{
}

FRenderTexture::FRenderTexture(FImage InImage, bool bInLinearFilter)
    : Image(std::move(InImage))
    , Id(GNextTextureId.fetch_add(1))
    , bLinearFilter(bInLinearFilter)
{
}

TSharedPtr<FRenderTexture> FRenderTexture::LoadFromFile(const FString& Path)
{
    TOptional<FImage> Loaded = FImageUtils::LoadFile(Path);
    if (!Loaded)
    {
        return nullptr;
    }
    return std::make_shared<FRenderTexture>(std::move(*Loaded));
}

TSharedPtr<FRenderTexture> FRenderTexture::CreateTransient(int32 Width, int32 Height)
{
    return std::make_shared<FRenderTexture>(FImage(Width, Height, 255, 255, 255, 255));
}

TSharedPtr<FRenderTexture> FRenderTexture::CreateRenderTarget(int32 Width, int32 Height)
{
    if (Width < 1 || Height < 1 || Width > 8192 || Height > 8192)
    {
        return nullptr;
    }
    auto Texture = std::make_shared<FRenderTexture>();
    Texture->bRenderTarget = true;
    Texture->TargetWidth = Width;
    Texture->TargetHeight = Height;
    return Texture;
}

const TSharedPtr<FRenderTexture>& FRenderTexture::White()
{
    static const TSharedPtr<FRenderTexture> Texture = std::make_shared<FRenderTexture>(FImage(4, 4, 255, 255, 255, 255), false);
    return Texture;
}

void FRenderTexture::MarkChanged()
{
    // With the log empty, GetChangedRect returns false for every earlier revision.
    ++Revision;
    Changes.clear();
}

void FRenderTexture::MarkChanged(int32 X, int32 Y, int32 W, int32 H)
{
    // Clips to the picture, a negative size counting as 0: X = -5 with W = 10 leaves columns 0 to
    // 4. An empty result does not raise the revision.
    const int32 X0 = std::max(X, 0), Y0 = std::max(Y, 0);
    const int32 X1 = std::min(X + std::max(W, 0), Image.Width), Y1 = std::min(Y + std::max(H, 0), Image.Height);
    if (X1 <= X0 || Y1 <= Y0)
    {
        return;
    }
    ++Revision;
    if (int32(Changes.size()) == ChangeLogSize)
    {
        // Folds the oldest entry into the second, so revisions 2 and 3 become one entry spanning 2
        // to 3 with no gap. The braced value is complete before the assignment, so Next's old
        // fields are still the ones read.
        FChange& Next = Changes[1];
        const FChange& Oldest = Changes[0];
        Next = {Oldest.FirstRevision, Next.Revision, std::min(Oldest.X0, Next.X0), std::min(Oldest.Y0, Next.Y0), std::max(Oldest.X1, Next.X1),
                std::max(Oldest.Y1, Next.Y1)};
        Changes.erase(Changes.begin());
    }
    Changes.push_back({Revision, Revision, X0, Y0, X1, Y1});
}

bool FRenderTexture::GetChangedRect(uint64 Since, int32& OutX, int32& OutY, int32& OutW, int32& OutH) const
{
    OutX = OutY = OutW = OutH = 0;
    // An up-to-date copy gets true with an empty rectangle; a revision from the future gets false.
    if (Since >= Revision)
    {
        return Since == Revision;
    }
    // Every revision after Since must be in the log, or some change is not known.
    if (Changes.empty() || Changes.front().FirstRevision > Since + 1)
    {
        return false;
    }
    // Starts inside out, so the first entry taken sets all four edges.
    int32 X0 = Image.Width, Y0 = Image.Height, X1 = 0, Y1 = 0;
    for (const FChange& C : Changes)
    {
        // A merged entry reaching past Since counts whole, so the result may cover more than
        // changed, never less.
        if (C.Revision > Since)
        {
            X0 = std::min(X0, C.X0);
            Y0 = std::min(Y0, C.Y0);
            X1 = std::max(X1, C.X1);
            Y1 = std::max(Y1, C.Y1);
        }
    }
    OutX = X0;
    OutY = Y0;
    OutW = X1 - X0;
    OutH = Y1 - Y0;
    return true;
}

void FRenderTexture::SetImage(FImage InImage)
{
    Image = std::move(InImage);
    // Also drops logged rectangles, which were clipped to the old picture's size.
    MarkChanged();
}
