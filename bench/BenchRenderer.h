#pragma once
// The benchmarks' offscreen renderers on the software rasteriser, one per anti-aliasing mode,
// made on first use and set to the size asked for (1280 x 720 unless told); null where this
// machine gives no EGL context.

#include "Engine/Render/Renderer.h"

inline IRenderer* BenchRenderer(int32 Width = 1280, int32 Height = 720, EAntiAliasing AntiAliasing = EAntiAliasing::Auto)
{
    static TMap<int32, TUniquePtr<IRenderer>> Renderers;
    TUniquePtr<IRenderer>& Renderer = Renderers[int32(AntiAliasing)];
    if (!Renderer)
    {
        FRenderSettings Settings;
        Settings.Mode = ERenderMode::Offscreen;
        Settings.Width = 1280;
        Settings.Height = 720;
        Settings.AntiAliasing = AntiAliasing;
        FString Error;
        Renderer = IRenderer::Create(Settings, Error);
    }
    if (Renderer && (Renderer->GetWidth() != Width || Renderer->GetHeight() != Height))
    {
        Renderer->SetResolution(Width, Height, EWindowMode::Windowed);
    }
    return Renderer.get();
}
