#pragma once
// UZorvIconTexture: a square item icon built in code: a small flat drawing of a tool or a
// resource on a transparent ground, held as a texture the interface kit draws. Loaded by path
// ("/Game/Zorvane/UI/Icons/T_Icon_Shovel") like any other built asset. Game thread only.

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
};
