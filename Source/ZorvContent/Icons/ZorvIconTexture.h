#pragma once
// UZorvIconTexture: a square item icon built in code: a small flat drawing of a tool or a
// resource on a transparent ground, held as a texture the interface kit draws. Loaded by path
// ("/Game/Zorvane/UI/Icons/T_Icon_Shovel") like any other built asset. Game thread only; the
// pictures may be painted ahead on the workers. The title logo is held the same way.

#include "Engine/Object/Object.h"
#include "Engine/Render/RenderTexture.h"

class UZorvIconTexture : public UObject
{
    ZCLASS(UZorvIconTexture, UObject, ZorvContent)
public:
    /// The picture; never null on a built icon.
    TSharedPtr<FRenderTexture> Texture;

    /// Icon side in pixels.
    static constexpr int32 Size = 64;

    /// A built picture asset named AssetName in Package, holding Image.
    static UZorvIconTexture* Make(UObject* Package, FName AssetName, FImage Image);

    /// Starts painting every tool icon's picture on the workers, ahead of its first load: a
    /// load then takes the finished picture (waiting for it, or painting it itself when no
    /// worker has begun it) instead of painting it on the game thread. The pictures are the
    /// same either way. Game thread; later calls do nothing.
    static void PaintToolIconsAhead();
    /// How many tool icons were painted ahead and are still waiting for their first load.
    static int32 CountToolIconsPaintedAhead();
};
