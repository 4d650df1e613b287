#pragma once
// A renderer of a test's own that draws offscreen at the size of the picture the test takes
// (the shared 320 x 180 one in RenderTestUtil.h is for the engine's own render tests). Header
// only, so every module's test binary can take pictures.

#include "Engine/Render/RenderSettings.h"
#include "Engine/Render/Renderer.h"

#include <gtest/gtest.h>

namespace RenderTest
{
/// A new offscreen renderer of Width x Height, or null (the reason in OutError).
inline TUniquePtr<IRenderer> MakeOffscreen(int32 Width, int32 Height, FString& OutError)
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = Width;
    Settings.Height = Height;
    return IRenderer::Create(Settings, OutError);
}
} // namespace RenderTest

/// Declares RendererVar, a TUniquePtr<IRenderer> drawing offscreen at Width x Height, or skips
/// the test with the reason when this machine cannot render offscreen.
#define ZORV_OWN_OFFSCREEN(RendererVar, Width, Height)                                                        \
    FString RendererVar##SkipReason_;                                                                         \
    TUniquePtr<IRenderer> RendererVar = RenderTest::MakeOffscreen(Width, Height, RendererVar##SkipReason_);   \
    if (!RendererVar)                                                                                         \
    {                                                                                                         \
        GTEST_SKIP() << "offscreen rendering unavailable here: " << RendererVar##SkipReason_;                 \
    }
