#pragma once
// A renderer of a test's own that draws offscreen at the size of the picture the test takes
// (the shared 320 x 180 one in RenderTestUtil.h is for the engine's own render tests). Header
// only, so every module's test binary can take pictures.

#include "Engine/Render/RenderSettings.h"
#include "Engine/Image/Image.h"
#include "Engine/Render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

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

/// How many of two pictures' channel values differ (every value of a picture of another size).
inline int32 DifferingValues(const FImage& A, const FImage& B)
{
    if (A.Pixels.size() != B.Pixels.size())
    {
        return int32(std::max(A.Pixels.size(), B.Pixels.size()));
    }
    int32 Differ = 0;
    for (size_t I = 0; I < A.Pixels.size(); ++I)
    {
        Differ += A.Pixels[I] != B.Pixels[I] ? 1 : 0;
    }
    return Differ;
}
/// The channel values a picture of a closed mesh (its shadow too) may change by when its faces
/// turned from the viewer are left out: a few pixels along its outline, where such a face drawn
/// first could win the depth test against the front face by rounding.
inline constexpr int32 SilhouetteTies = 30;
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
