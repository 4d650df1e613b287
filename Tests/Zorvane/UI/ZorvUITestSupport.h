#pragma once
// Shared set-up for the UI kit tests: a canvas of a given size with a context's frame begun on
// it, a draw log recording what the kit drew, and the process-wide state reset around each
// test. Optional offscreen rendering for the two raster checks.

#include "Engine/Render/Canvas.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/Renderer.h"
#include "Zorvane/UI/ZorvDrawLog.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/UI/ZorvUIDrawState.h"

#include <gtest/gtest.h>

namespace ZorvUITest
{
/// Lines drawn one tile a glyph while it lives, for tests that count glyph tiles.
struct FGlyphByGlyph
{
    FGlyphByGlyph() { FTextRunCache::Get().SetEnabled(false); }
    ~FGlyphByGlyph() { FTextRunCache::Get().SetEnabled(true); }
};

struct FFrame
{
    UCanvas Canvas;
    FZorvUIContext Ui;
    FZorvDrawLog Log;
    FZorvDrawLog::FScope Scope{Log};

    explicit FFrame(int32 Width = 1920, int32 Height = 1080)
        : Canvas(Width, Height)
    {
        FZorvUIDrawState::Get() = FZorvUIDrawState();
        Ui.BeginFrame(nullptr, &Canvas);
    }
    ~FFrame()
    {
        Ui.EndFrame();
        FZorvUIDrawState::Get() = FZorvUIDrawState();
    }
    /// Records of one kind, in order.
    TArray<FZorvDrawRecord> Of(EZorvDrawKind Kind) const
    {
        TArray<FZorvDrawRecord> Out;
        for (const FZorvDrawRecord& R : Log.Records)
        {
            if (R.Kind == Kind)
            {
                Out.push_back(R);
            }
        }
        return Out;
    }
};

/// A shared offscreen renderer at 320 x 180, or null where this machine has none.
inline IRenderer* Offscreen()
{
    static TUniquePtr<IRenderer> Renderer = [] {
        FString Error;
        return RenderTest::MakeOffscreen(320, 180, Error);
    }();
    return Renderer.get();
}

/// Draws Scene on the shared offscreen renderer at 320 x 180 and reads it back, writing the
/// picture to ShotPath too when one is given; empty without a renderer.
inline TOptional<FImage> RenderScene(const FRenderScene& Scene, const FString& ShotPath = FString())
{
    IRenderer* Renderer = Offscreen();
    if (!Renderer)
    {
        return {};
    }
    if (!ShotPath.empty())
    {
        Renderer->RequestScreenshot(ShotPath);
    }
    UCanvas Canvas;
    Canvas.Reset(320, 180);
    Renderer->RenderFrame(Scene, &Canvas);
    Renderer->Flush();
    return Renderer->ReadLastFrame();
}

/// Draws only the canvas over a black frame and reads it back; empty without a renderer.
inline TOptional<FImage> RenderCanvas(const UCanvas& Canvas)
{
    IRenderer* Renderer = Offscreen();
    if (!Renderer)
    {
        return {};
    }
    FRenderScene Scene;
    Scene.bDrawSky = false;
    Scene.bSunEnabled = false;
    Scene.Sky.AmbientIntensity = 0;
    Scene.ClearColor = {0, 0, 0, 1};
    Renderer->RenderFrame(Scene, &Canvas);
    return Renderer->ReadLastFrame();
}

inline void ExpectColour(const FLinearColor& Got, const FLinearColor& Want, const char* What)
{
    EXPECT_NEAR(Got.R, Want.R, 1e-4f) << What;
    EXPECT_NEAR(Got.G, Want.G, 1e-4f) << What;
    EXPECT_NEAR(Got.B, Want.B, 1e-4f) << What;
    EXPECT_NEAR(Got.A, Want.A, 1e-4f) << What;
}
} // namespace ZorvUITest
