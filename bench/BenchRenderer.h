#pragma once
// The benchmarks' one offscreen renderer at 1280 x 720 on the software rasteriser, made on
// first use; null where this machine gives no EGL context.

#include "Engine/Render/Renderer.h"

inline IRenderer* BenchRenderer()
{
    static TUniquePtr<IRenderer> Renderer = [] {
        FRenderSettings Settings;
        Settings.Mode = ERenderMode::Offscreen;
        Settings.Width = 1280;
        Settings.Height = 720;
        FString Error;
        return IRenderer::Create(Settings, Error);
    }();
    return Renderer.get();
}
