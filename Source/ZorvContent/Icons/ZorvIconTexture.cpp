/*
 * Creates a named icon object, moves the painted image into its shared texture, and hands back
 * null if creation fails.
 */
#include "ZorvContent/Icons/ZorvIconTexture.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UZorvIconTexture)

UZorvIconTexture* UZorvIconTexture::Make(UObject* Package, FName AssetName, FImage Image)
{
    UZorvIconTexture* Icon = NewObject<UZorvIconTexture>(Package, nullptr, AssetName);
    if (Icon)
    {
        Icon->Texture = std::make_shared<FRenderTexture>(std::move(Image));
    }
    return Icon;
}
