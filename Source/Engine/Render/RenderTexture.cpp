#include "Engine/Render/RenderTexture.h"
#include "Engine/Image/ImageUtils.h"

#include <atomic>

namespace
{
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

void FRenderTexture::SetImage(FImage InImage)
{
    Image = std::move(InImage);
    MarkChanged();
}
