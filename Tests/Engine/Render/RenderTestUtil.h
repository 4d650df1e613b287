#pragma once
// Shared set-up for the offscreen render tests: one offscreen renderer per test binary, or a
// skip with the reason when this machine cannot give an EGL context.

#include "Engine/Render/Renderer.h"

#include <gtest/gtest.h>

namespace RenderTest
{
/// The shared offscreen renderer at 320 x 180, or null (the reason in OutError).
IRenderer* Offscreen(FString& OutError);
/// A second one, at 320 x 180 too, that always takes four samples a pixel.
IRenderer* OffscreenMultisampled(FString& OutError);

/// A unit cube (-50..50 cm) with one colour per face and outward normals.
TSharedPtr<FRenderMesh> MakeCube(const FRenderColor& Color);
/// A piece of one such cube in a tan colour, unlit, standing at At.
FRenderPrimitive UnlitCubeAt(const FRenderVec3& At);
/// A mesh of the first Triangles triangles of Mesh's first section, as a stand-in for it.
TSharedPtr<FRenderMesh> FirstTriangles(const FRenderMesh& Mesh, size_t Triangles);
/// A flat quad facing -X (towards a camera on the -X side), centred on the origin, Size cm.
TSharedPtr<FRenderMesh> MakeQuadFacingMinusX(float SizeCm, const FRenderColor& Color);
/// The pixel a world point lands on for the scene's camera.
void ProjectToPixel(const FRenderCamera& Camera, const FRenderVec3& World, int32 Width, int32 Height, int32& OutX, int32& OutY);
/// A scene with no sky, no sun, black clear colour.
FRenderScene DarkScene();
/// How many parts of the start span Name were noted since FStartTimes::Begin.
int32 StartSpanParts(const char* Name);
/// The worker's head lamp at Position shining along +X: 800 lumens of warm light in a
/// 55 degree cone (its bright core 20 degrees), reaching 26 m.
FRenderLocalLight HeadLamp(const FRenderVec3& Position);
/// A volume over the whole scene that lets the eye adapt between the two exposures (EV100).
FRenderPostVolume ExposureRange(const char* Name, float MinEV100, float MaxEV100);
} // namespace RenderTest

#define ZORV_REQUIRE_OFFSCREEN(RendererVar)                                                                   \
    FString RenderSkipReason_;                                                                                \
    IRenderer* RendererVar = RenderTest::Offscreen(RenderSkipReason_);                                        \
    if (!RendererVar)                                                                                         \
    {                                                                                                         \
        GTEST_SKIP() << "offscreen rendering unavailable here: " << RenderSkipReason_;                        \
    }
