#include "RenderTestUtil.h"
#include "OffscreenTestRenderer.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/RenderWarmUp.h"
#include "Engine/Image/ImageUtils.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
struct FPixel
{
    int32 R, G, B;
    int32 Sum() const { return R + G + B; }
};

FPixel PixelAt(const FImage& Image, int32 X, int32 Y)
{
    const uint8* P = Image.At(X, Y);
    return {P[0], P[1], P[2]};
}

FRenderPrimitive Place(TSharedPtr<FRenderMesh> Mesh, TSharedPtr<FRenderMaterial> Material, const FRenderMatrix& Transform)
{
    FRenderPrimitive P;
    P.Mesh = std::move(Mesh);
    P.Materials = {std::move(Material)};
    P.LocalToWorld = Transform;
    return P;
}

TSharedPtr<FRenderMaterial> Unlit()
{
    return std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit);
}

/// Adds a head lamp's 800 lumens in a 55 degree cone at LampAt shining along +X, and the mine's
/// exposure range, then lets the eye adapt for six seconds of frames.
void LightByAHeadLampInTheMine(IRenderer& Renderer, FRenderScene& Scene, const FRenderVec3& LampAt)
{
    Scene.LocalLights.push_back(RenderTest::HeadLamp(LampAt));
    Scene.PostVolumes.push_back(RenderTest::ExposureRange("Mine", -2, 8));
    for (int32 Frame = 0; Frame < 12; ++Frame)
    {
        Scene.WorldSeconds = Frame * 0.5;
        Renderer.RenderFrame(Scene, nullptr);
    }
}

/// A brown rock face in the dark mine 110 cm ahead of the camera, lit by the head lamp a metre
/// from it, with the eye adapted to it.
FRenderScene LampLitRockFace(IRenderer& Renderer)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({-110, 0, 0}, 0, 0, 90);
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(800, {0.45f, 0.32f, 0.2f, 1}), Lit, FRenderMatrix::Identity()));
    LightByAHeadLampInTheMine(Renderer, Scene, {-100, 0, 0});
    return Scene;
}
} // namespace

TEST(SceneRenderer, UnlitTriangleCoversCentreAndLeavesCornersClear)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    FRenderMeshSection S;
    S.Positions = {{0, -200, -150}, {0, 200, -150}, {0, 0, 200}};
    S.Colors = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    S.Triangles = {0, 1, 2};
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, S);
    Scene.Primitives.push_back(Place(Mesh, Unlit(), FRenderMatrix::Identity()));
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    ASSERT_EQ(Frame.Width, 320);
    const FPixel Centre = PixelAt(Frame, 160, 90);
    EXPECT_GT(Centre.R, 200);
    EXPECT_LT(Centre.G, 20);
    EXPECT_LT(Centre.B, 20);
    for (auto [X, Y] : {std::pair{2, 2}, {317, 2}, {2, 177}, {317, 177}})
    {
        EXPECT_LT(PixelAt(Frame, X, Y).Sum(), 10) << X << "," << Y;
    }
    EXPECT_EQ(Renderer->GetLastFrameStats().TrianglesDrawn, 1);
}

TEST(SceneRenderer, WorldRightIsScreenRight)
{
    // The world is left-handed: looking along +X, +Y is to the right.
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    auto Mat = Unlit();
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(100, {0, 1, 0, 1}), Mat, FRenderMatrix::Translation({0, 250, 0})));
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    EXPECT_GT(PixelAt(Frame, 240, 90).G, 150);
    EXPECT_LT(PixelAt(Frame, 80, 90).G, 20);
}

TEST(SceneRenderer, LitCubeIsBrighterOnItsSunSide)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.bSunEnabled = true;
    Scene.Sun.Direction = {0.2f, 1.0f, -0.3f}; // light travels towards +Y: the -Y face is lit
    Scene.Sun.bCastShadows = true;
    Scene.Sky.AmbientIntensity = 0.2f;
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    Scene.Primitives.push_back(Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Transform({0, 0, 0}, 0, 45, 0)));
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    // Yawed 45 degrees, the cube shows its -Y face on the left half and its +X... face on the right.
    int32 LX, LY, RX, RY;
    RenderTest::ProjectToPixel(Scene.Camera, {-35, -20, 0}, 320, 180, LX, LY);
    RenderTest::ProjectToPixel(Scene.Camera, {-35, 20, 0}, 320, 180, RX, RY);
    const FPixel SunSide = PixelAt(Frame, LX, LY), ShadeSide = PixelAt(Frame, RX, RY);
    EXPECT_GT(SunSide.Sum(), ShadeSide.Sum() + 60) << "sun side " << SunSide.Sum() << ", shade side " << ShadeSide.Sum();
    EXPECT_GT(ShadeSide.Sum(), 0) << "the sky's ambient light still reaches the shaded face";
}

TEST(SceneRenderer, FogDarkensWithDistance)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Fog.bEnabled = true;
    Scene.Fog.Color = {0, 0, 0, 1};
    Scene.Fog.Density = 0.0004f;
    Scene.Fog.HeightFalloff = 0.00001f;
    auto Mat = Unlit();
    // Same white, near on the left and far on the right, sized to cover similar pixels.
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(100, {1, 1, 1, 1}), Mat, FRenderMatrix::Translation({0, -150, 0})));
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(1000, {1, 1, 1, 1}), Mat, FRenderMatrix::Translation({4500, 2500, 0})));
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    int32 NX, NY, FX, FY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, -150, 0}, 320, 180, NX, NY);
    RenderTest::ProjectToPixel(Scene.Camera, {4500, 2500, 0}, 320, 180, FX, FY);
    const FPixel Near = PixelAt(Frame, NX, NY), Far = PixelAt(Frame, FX, FY);
    EXPECT_GT(Far.Sum(), 0) << "the far quad is still visible";
    EXPECT_GT(Near.Sum(), Far.Sum() + 100) << "near " << Near.Sum() << ", far " << Far.Sum();
}

TEST(SceneRenderer, HiddenAndDistanceCulledPrimitivesAreNotDrawn)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    auto Mat = Unlit();
    FRenderPrimitive Hidden = Place(RenderTest::MakeQuadFacingMinusX(300, {1, 1, 1, 1}), Mat, FRenderMatrix::Identity());
    Hidden.bHiddenInGame = true;
    FRenderPrimitive Distant = Hidden;
    Distant.bHiddenInGame = false;
    Distant.MaxDrawDistanceCm = 100;
    FRenderPrimitive Behind = Place(RenderTest::MakeQuadFacingMinusX(300, {1, 1, 1, 1}), Mat, FRenderMatrix::Translation({-2000, 0, 0}));
    Scene.Primitives = {Hidden, Distant, Behind};
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().TrianglesDrawn, 0);
    EXPECT_LT(PixelAt(*Renderer->ReadLastFrame(), 160, 90).Sum(), 10);
}

TEST(SceneRenderer, TerrainMaterialReadsLookDataAndTranslucencyBlends)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Sky.AmbientIntensity = 1.0f;
    Scene.Sky.ZenithColor = Scene.Sky.GroundColor = {1, 1, 1, 1};
    auto Terrain = std::make_shared<FRenderMaterial>("M_TestTerrain", EMaterialShader::Terrain);
    FRenderPrimitive Low = Place(RenderTest::MakeQuadFacingMinusX(150, {0.5f, 0.5f, 0.5f, 1}), Terrain, FRenderMatrix::Translation({0, -120, 0}));
    FRenderPrimitive High = Low;
    High.LocalToWorld = FRenderMatrix::Translation({0, 120, 0});
    for (int32 I = 0; I < 4; ++I)
    {
        Low.CustomData[I] = 0;
        High.CustomData[I] = 255;
    }
    Scene.Primitives = {Low, High};
    Renderer->RenderFrame(Scene, nullptr);
    FImage Frame = *Renderer->ReadLastFrame();
    int32 LX, LY, HX, HY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, -120, 0}, 320, 180, LX, LY);
    RenderTest::ProjectToPixel(Scene.Camera, {0, 120, 0}, 320, 180, HX, HY);
    EXPECT_GT(PixelAt(Frame, HX, HY).Sum(), PixelAt(Frame, LX, LY).Sum() + 15);

    // A half-opaque red pane in front of the bright one lets part of it through.
    auto Glass = std::make_shared<FRenderMaterial>("M_TestGlass", EMaterialShader::Translucent);
    Glass->SetScalarParameterValue("Opacity", 0.5f);
    Glass->SetVectorParameterValue("Color", {1, 0, 0, 1});
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(150, {1, 1, 1, 1}), Glass, FRenderMatrix::Translation({-100, 120, 0})));
    Renderer->RenderFrame(Scene, nullptr);
    Frame = *Renderer->ReadLastFrame();
    RenderTest::ProjectToPixel(Scene.Camera, {0, 120, 0}, 320, 180, HX, HY);
    const FPixel Through = PixelAt(Frame, HX, HY);
    EXPECT_GT(Through.R, Through.G + 30);
    EXPECT_GT(Through.G, 20);
}

namespace
{
// The dark scene with a lit white wall 8 m square in the plane x = 0 before the camera (its
// sphere's radius is 566 cm).
FRenderScene LitWallInTheDark()
{
    FRenderScene Scene = RenderTest::DarkScene();
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(800, {1, 1, 1, 1}), Lit, FRenderMatrix::Identity()));
    return Scene;
}

FRenderLocalLight PointLamp(const FRenderVec3& At, float RadiusCm)
{
    FRenderLocalLight Lamp;
    Lamp.Position = At;
    Lamp.RadiusCm = RadiusCm;
    Lamp.Intensity = 4;
    return Lamp;
}
} // namespace

TEST(SceneRenderer, LocalPointLightLightsOnlyNearbySurface)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = LitWallInTheDark();
    Scene.LocalLights.push_back(PointLamp({-100, -250, 0}, 300));
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    int32 NX, NY, FX, FY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, -250, 0}, 320, 180, NX, NY);
    RenderTest::ProjectToPixel(Scene.Camera, {0, 250, 0}, 320, 180, FX, FY);
    EXPECT_GT(PixelAt(Frame, NX, NY).Sum(), 150);
    EXPECT_LT(PixelAt(Frame, FX, FY).Sum(), 10);
    EXPECT_EQ(Renderer->GetLastFrameStats().LocalLightsUsed, 1);
}

TEST(SceneRenderer, NullRendererAcceptsEverythingAndDrawsNothing)
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Null;
    FString Error;
    TUniquePtr<IRenderer> Null = IRenderer::Create(Settings, Error);
    ASSERT_TRUE(Null);
    bool bCalled = false;
    Null->RequestHalvedCapture([&bCalled](FImage&&) { bCalled = true; });
    Null->RenderFrame(RenderTest::DarkScene(), nullptr);
    Null->Flush();
    EXPECT_FALSE(bCalled);
    EXPECT_FALSE(Null->ReadLastFrame().has_value());
    EXPECT_EQ(Null->GetMode(), ERenderMode::Null);
}

TEST(RenderSettings, CommandLineChoosesModeAndSize)
{
    struct FCase
    {
        TArray<FString> Args;
        ERenderMode Mode;
        int32 Width, Height;
        EAntiAliasing AntiAliasing = EAntiAliasing::Auto;
    };
    const FCase Cases[] = {
        {{}, ERenderMode::Window, 1280, 720},
        {{"-offscreen"}, ERenderMode::Offscreen, 1280, 720},
        {{"-NullRHI"}, ERenderMode::Null, 1280, 720},
        {{"-offscreen", "-nullrhi"}, ERenderMode::Null, 1280, 720},
        {{"-resx=640", "-resy=360"}, ERenderMode::Window, 640, 360},
        {{"-resx=abc", "-resy=2"}, ERenderMode::Window, 1280, 720},
        {{"-offscreen", "-msaa"}, ERenderMode::Offscreen, 1280, 720, EAntiAliasing::Multisample},
        {{"-NOMSAA"}, ERenderMode::Window, 1280, 720, EAntiAliasing::EdgeSmoothing},
    };
    for (const FCase& C : Cases)
    {
        const FRenderSettings S = FRenderSettings::FromCommandLine(C.Args);
        EXPECT_EQ(S.Mode, C.Mode);
        EXPECT_EQ(S.Width, C.Width);
        EXPECT_EQ(S.Height, C.Height);
        EXPECT_EQ(S.AntiAliasing, C.AntiAliasing);
    }
}

TEST(SceneRenderer, WindowModeWithoutADisplayFailsWithAReason)
{
    const char* X = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    if ((X && *X) || (Wayland && *Wayland))
    {
        GTEST_SKIP() << "a display exists here";
    }
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Window;
    FString Error;
    EXPECT_FALSE(IRenderer::Create(Settings, Error));
    EXPECT_FALSE(Error.empty());
    TUniquePtr<IRenderer> Fallback = IRenderer::CreateWithFallback(Settings);
    ASSERT_TRUE(Fallback);
    EXPECT_NE(Fallback->GetMode(), ERenderMode::Window);
}

TEST(SceneRenderer, SpotLightLightsOnlyInsideItsCone)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(800, {1, 1, 1, 1}), Lit, FRenderMatrix::Identity()));
    // A head lamp 300 cm in front of the wall, aimed at a point left of centre.
    FRenderLocalLight Lamp;
    Lamp.Type = ELocalLightType::Spot;
    Lamp.Position = {-300, 0, 0};
    Lamp.Direction = FRenderVec3{300, -200, 0}.Normalized();
    Lamp.RadiusCm = 1000;
    Lamp.Intensity = 20;
    Lamp.InnerConeDeg = 10;
    Lamp.OuterConeDeg = 15;
    Scene.LocalLights.push_back(Lamp);
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    int32 AX, AY, BX, BY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, -200, 0}, 320, 180, AX, AY);
    RenderTest::ProjectToPixel(Scene.Camera, {0, 200, 0}, 320, 180, BX, BY);
    EXPECT_GT(PixelAt(Frame, AX, AY).Sum(), 150);
    EXPECT_LT(PixelAt(Frame, BX, BY).Sum(), 10);
}

// A piece's custom data 7 is the nearest a local light counts as for it: a lamp 20 cm from a
// wall that holds it at 100 cm lights the wall as the same lamp 100 cm away does (25 times less
// than at 20 cm), and a lamp already farther than that is left as it is.
TEST(SceneRenderer, ALightNearerThanAPiecesNearestLightDistanceCountsAsThatFar)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    auto Centre = [&](float LampCm, float NearestCm) {
        FRenderScene Scene = RenderTest::DarkScene();
        FRenderPrimitive Wall = Place(RenderTest::MakeQuadFacingMinusX(800, {1, 1, 1, 1}), Lit, FRenderMatrix::Identity());
        Wall.CustomData[7] = NearestCm;
        Scene.Primitives.push_back(Wall);
        FRenderLocalLight Lamp;
        Lamp.Position = {-LampCm, 0, 0};
        Lamp.RadiusCm = 5000;
        Lamp.Intensity = 0.2f;
        Scene.LocalLights.push_back(Lamp);
        Renderer->RenderFrame(Scene, nullptr);
        return PixelAt(*Renderer->ReadLastFrame(), 160, 90);
    };
    const FPixel Near = Centre(20, 0), Held = Centre(20, 100), AtArmsLength = Centre(100, 0);
    EXPECT_GT(AtArmsLength.Sum(), 60);
    EXPECT_LT(AtArmsLength.Sum(), 600);
    EXPECT_GT(Near.Sum(), AtArmsLength.Sum() + 100);
    EXPECT_NEAR(Held.R, AtArmsLength.R, 3);
    EXPECT_NEAR(Held.G, AtArmsLength.G, 3);
    EXPECT_NEAR(Held.B, AtArmsLength.B, 3);
    const FPixel Far = Centre(300, 0), FarHeld = Centre(300, 100);
    EXPECT_GT(Far.Sum(), 6);
    EXPECT_EQ(FarHeld.Sum(), Far.Sum());
}

TEST(SceneRenderer, SunShadowFollowsTheCasterBetweenFrames)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({-600, 0, 500}, -40, 0, 90);
    Scene.bSunEnabled = true;
    Scene.Sun.Direction = {0, 0, -1};
    Scene.Sky.AmbientIntensity = 0.1f;
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    FRenderPrimitive Ground = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Transform({0, 0, -60}, 0, 0, 0, {20, 20, 0.2f}));
    FRenderPrimitive Block = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Translation({0, 0, 150}));
    Scene.Primitives = {Ground, Block};
    // A ground point beside the block's foot, seen past the block, straight under its shadow.
    int32 X, Y;
    RenderTest::ProjectToPixel(Scene.Camera, {0, 75, -40}, 320, 180, X, Y);
    auto Brightness = [&] {
        Renderer->RenderFrame(Scene, nullptr);
        return PixelAt(*Renderer->ReadLastFrame(), X, Y).Sum();
    };
    Scene.Primitives[1].LocalToWorld = FRenderMatrix::Transform({0, 75, 150}, 0, 0, 0, {1, 0.5f, 1});
    const int32 Shadowed = Brightness();
    EXPECT_EQ(Brightness(), Shadowed) << "an unchanged scene draws the same";
    Scene.Primitives[1].LocalToWorld = FRenderMatrix::Translation({0, 900, 150});
    const int32 Lit2 = Brightness();
    EXPECT_GT(Lit2, Shadowed + 60) << "shadowed " << Shadowed << ", after the block moved " << Lit2;
}

TEST(SceneRenderer, TheEyeAdaptsToALampLitWallInTheDarkWithoutClipping)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = LampLitRockFace(*Renderer);
    const FImage Frame = *Renderer->ReadLastFrame();
    // Some hundred lux on the face: the eye opens six or more stops from the sunlit reference.
    EXPECT_GT(Renderer->GetLastFrameStats().ExposureEV100, 3.f);
    EXPECT_LT(Renderer->GetLastFrameStats().ExposureEV100, 8.f);
    const FPixel Middle = PixelAt(Frame, 160, 90);
    EXPECT_LT(Middle.R, 250);
    EXPECT_GT(Middle.R, Middle.G + 20); // the warm lamp on brown rock stays warm, not yellow-white
    EXPECT_GT(Middle.G, Middle.B);
    // Towards the cone's edge the face darkens.
    int32 EX, EY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, 105, 0}, 320, 180, EX, EY);
    EXPECT_LT(PixelAt(Frame, EX, EY).Sum() + 60, Middle.Sum());
}

// Digging at a pillar of rock 60 cm ahead in a black mine: the head lamp lights a strip an
// eighth of the frame wide, the rest is darkness. An average-metered eye would open until the
// strip's mean sat at the frame's mid grey and burn its middle to flat white-orange; the pool
// must stay warm and shaded with its banding readable, and fall off up the pillar. With
// ZORV_LAMP_SHOT set to a file name the picture is written there.
TEST(SceneRenderer, ALampsPoolOnANearPillarInTheDarkKeepsItsShadingAndFallsOff)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({0, 0, 0}, 0, 0, 90);
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    // Five bands 3 cm wide, light and dark rock in turn, 2 m tall.
    const FRenderColor Light{0.45f, 0.32f, 0.2f, 1}, Dark{0.22f, 0.16f, 0.1f, 1};
    for (int32 Band = 0; Band < 5; ++Band)
    {
        Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(100, Band % 2 ? Dark : Light), Lit,
                                         FRenderMatrix::Transform({60, -6.f + 3.f * Band, 0}, 0, 0, 0, {1, 0.03f, 2})));
    }
    LightByAHeadLampInTheMine(*Renderer, Scene, {0, 0, 0});
    const FImage Frame = *Renderer->ReadLastFrame();
    if (const char* Shot = std::getenv("ZORV_LAMP_SHOT"))
    {
        FImageUtils::SavePngFile(Frame, Shot);
    }
    int32 LX, DX, Y;
    RenderTest::ProjectToPixel(Scene.Camera, {60, 0, 0}, 320, 180, LX, Y);     // a light band, on the axis
    RenderTest::ProjectToPixel(Scene.Camera, {60, -3, 0}, 320, 180, DX, Y);    // the dark band beside it
    const FPixel Middle = PixelAt(Frame, LX, Y);
    const FPixel Beside = PixelAt(Frame, DX, Y);
    EXPECT_LT(Middle.R, 235) << "the pool's middle is burnt out";
    EXPECT_GT(Middle.R, 120) << "the pool is lit";
    EXPECT_GT(Middle.R, Middle.G + 30) << "the warm lamp on brown rock stays warm, not yellow-white";
    EXPECT_GT(Middle.Sum(), Beside.Sum() + 60) << "the banding reads: " << Middle.Sum() << " beside " << Beside.Sum();
    // Up the pillar, 50 cm above the axis and outside the lamp's inner cone, the light falls off.
    int32 UX, UY;
    RenderTest::ProjectToPixel(Scene.Camera, {60, 0, 30}, 320, 180, UX, UY);
    EXPECT_LT(PixelAt(Frame, UX, UY).Sum() + 90, Middle.Sum());
    EXPECT_LT(PixelAt(Frame, 40, 90).Sum(), 15) << "beyond the pillar the mine is dark";
}

namespace
{
// Copies of a cube made by MakeCube (a metre across) at each of Places, as one instanced piece.
FRenderPrimitive PlaceCubeCopies(TSharedPtr<FRenderMesh> Cube, TSharedPtr<FRenderMaterial> Material, const TArray<FRenderMatrix>& Places)
{
    FRenderPrimitive P;
    P.Mesh = std::move(Cube);
    P.Materials = {std::move(Material)};
    auto Copies = std::make_shared<TArray<FRenderInstance>>();
    for (const FRenderMatrix& Where : Places)
    {
        FRenderInstance& Copy = Copies->emplace_back();
        Copy.LocalToWorld = Where;
        Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
    }
    P.Instances = std::move(Copies);
    return P;
}
} // namespace

// Looking along +X at a slab, the sun behind the camera and a little to its left: the light
// travels +X, a little to the right (+Y), and down.
struct FShadowReachScene
{
    FRenderScene Scene = RenderTest::DarkScene();
    TSharedPtr<FRenderMaterial> Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    FRenderPrimitive Ground;

    FShadowReachScene()
    {
        Scene.Camera = FRenderCamera::FromRotation({-500, 0, 200}, -20, 0, 90);
        Scene.bSunEnabled = true;
        Scene.Sun.Direction = FRenderVec3{0.5f, 0.1f, -1.0f}.Normalized();
        Scene.Sky.AmbientIntensity = 0.1f;
        Ground = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Transform({0, 0, -10}, 0, 0, 0, {30, 30, 0.2f}));
    }
};

TEST(SceneRenderer, ShadowMapsLeaveOutCastersWhoseShadowCannotReachTheView)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    const auto& Lit = Reach.Lit;
    const FRenderPrimitive& Ground = Reach.Ground;
    // In front: its shadow lies on the slab in view. Behind and below the camera: its shadow
    // falls on the slab behind the camera, where no pixel in view reads it. Far to the right,
    // beyond the view's edge: the light carries its shadow farther out still.
    const FRenderPrimitive InFront = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Translation({200, 0, 60}));
    const FRenderPrimitive Behind = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Translation({-900, 0, 60}));
    const FRenderPrimitive Aside = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Translation({0, 2500, 60}));
    struct FDrawn
    {
        int32 Casters;
        FImage Frame;
    };
    auto Draw = [&](const TArray<FRenderPrimitive>& Primitives) {
        Scene.Primitives = Primitives;
        Renderer->RenderFrame(Scene, nullptr);
        return FDrawn{Renderer->GetLastFrameStats().ShadowCasters, *Renderer->ReadLastFrame()};
    };
    const FDrawn Alone = Draw({Ground});
    const FDrawn WithFront = Draw({Ground, InFront});
    const FDrawn WithAll = Draw({Ground, InFront, Behind, Aside});
    ASSERT_GE(Alone.Casters, 1) << "the slab shadows what is in view";
    EXPECT_GT(WithFront.Casters, Alone.Casters) << "a block in front of the camera casts into view";
    EXPECT_EQ(WithAll.Casters, WithFront.Casters) << "blocks whose shadows land out of view are not drawn into the maps";
    EXPECT_EQ(WithAll.Frame.Pixels, WithFront.Frame.Pixels) << "and the picture is the same without them";
    EXPECT_NE(WithFront.Frame.Pixels, Alone.Frame.Pixels) << "the block in front shows with its shadow";
}

// The same rule for the copies of one instanced mesh spread over the site: each copy whose
// shadow lands out of view is left out of the maps, not only a whole group out of reach.
TEST(SceneRenderer, ShadowMapsLeaveOutInstancedCopiesWhoseShadowCannotReachTheView)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    const auto& Lit = Reach.Lit;
    const FRenderPrimitive& Ground = Reach.Ground;
    const TSharedPtr<FRenderMesh> Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    auto Blocks = [&](const TArray<FRenderVec3>& At) {
        TArray<FRenderMatrix> Places;
        for (const FRenderVec3& Where : At)
        {
            Places.push_back(FRenderMatrix::Translation(Where));
        }
        return PlaceCubeCopies(Block, Lit, Places);
    };
    auto Draw = [&](const TArray<FRenderVec3>& At) {
        Scene.Primitives = {Ground, Blocks(At)};
        Renderer->RenderFrame(Scene, nullptr);
        return std::make_pair(Renderer->GetLastFrameStats().ShadowTriangles, *Renderer->ReadLastFrame());
    };
    // In front, behind and below the camera, and far out to the right (as above).
    const auto [FrontTriangles, FrontFrame] = Draw({{200, 0, 60}});
    const auto [AllTriangles, AllFrame] = Draw({{200, 0, 60}, {-900, 0, 60}, {0, 2500, 60}});
    EXPECT_EQ(AllTriangles, FrontTriangles) << "the two copies whose shadows land out of view are not drawn into either map";
    EXPECT_EQ(AllFrame.Pixels, FrontFrame.Pixels) << "and the picture is the same without them";
}

// A block sliding across the slab while another stands still: once it has moved, the map is the still casters' kept layer with only the moving block drawn over it,
// and the picture is the one a map drawn whole gives.
TEST(SceneRenderer, AMovingCasterIsDrawnOverTheKeptLayerOfTheStillOnes)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    // One cascade, so the figures below are one map's.
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    auto Draw = [&](const TSharedPtr<FRenderMesh>& StillMesh, const TSharedPtr<FRenderMesh>& MovingMesh, float MovingY) {
        Scene.Primitives = {Reach.Ground, Place(StillMesh, Lit, FRenderMatrix::Translation({200, 150, 60})),
                            Place(MovingMesh, Lit, FRenderMatrix::Translation({150, MovingY, 60}))};
        Renderer->RenderFrame(Scene, nullptr);
        return std::make_pair(Renderer->GetLastFrameStats(), *Renderer->ReadLastFrame());
    };
    const TSharedPtr<FRenderMesh> Still = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Moving = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    Draw(Still, Moving, -200);
    const auto [Second, SecondFrame] = Draw(Still, Moving, -190);
    EXPECT_EQ(Second.ShadowLayersReused, 0) << "the block has just moved: the still layer is drawn without it";
    const auto [Third, ThirdFrame] = Draw(Still, Moving, -180);
    EXPECT_EQ(Third.ShadowMapsDrawn, 1);
    EXPECT_EQ(Third.ShadowLayersReused, 1) << "the slab and the still block are not drawn again";
    EXPECT_EQ(Third.ShadowTriangles, 12) << "only the moving block's twelve triangles are";
    const auto [Fourth, FourthFrame] = Draw(Still, Moving, -170);
    EXPECT_EQ(Fourth.ShadowLayersReused, 1);
    EXPECT_EQ(Fourth.ShadowTriangles, 12);
    // New meshes in the same places have no history: the whole map is drawn afresh.
    const auto [Whole, WholeFrame] = Draw(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), -170);
    EXPECT_EQ(Whole.ShadowLayersReused, 0);
    EXPECT_GT(Whole.ShadowTriangles, 12);
    EXPECT_EQ(FourthFrame.Pixels, WholeFrame.Pixels) << "the kept layer and the moving block make the same shadows as the whole map";
    EXPECT_NE(ThirdFrame.Pixels, FourthFrame.Pixels) << "the block and its shadow moved";
}

// A yard of still crates, four copies each of three meshes made one after another (neighbouring
// ids), beside a block sliding across the slab: once the block has moved a while, only its
// twelve triangles are drawn over the kept layer, however the crates' ids and places among
// their copies fall.
TEST(SceneRenderer, StillCopiesOfNeighbouringMeshesStayInTheKeptLayerWhileAnotherCasterMoves)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    TArray<FRenderPrimitive> Yard = {Reach.Ground};
    for (int32 Kind = 0; Kind < 3; ++Kind)
    {
        const TSharedPtr<FRenderMesh> Crate = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
        for (int32 Copy = 0; Copy < 4; ++Copy)
        {
            Yard.push_back(Place(Crate, Lit, FRenderMatrix::Transform({300.0f + 120.0f * Copy, -300.0f + 250.0f * Kind, 30}, 0, 0, 0, {0.5f, 0.5f, 0.5f})));
        }
    }
    const TSharedPtr<FRenderMesh> Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    FRenderFrameStats Last;
    for (int32 Frame = 0; Frame < 14; ++Frame)
    {
        Scene.Primitives = Yard;
        Scene.Primitives.push_back(Place(Block, Lit, FRenderMatrix::Translation({150, -200.0f + 10.0f * Frame, 60})));
        Renderer->RenderFrame(Scene, nullptr);
        Last = Renderer->GetLastFrameStats();
    }
    EXPECT_EQ(Last.ShadowMapsDrawn, 1);
    EXPECT_EQ(Last.ShadowLayersReused, 1) << "the slab and the twelve crates are kept";
    EXPECT_EQ(Last.ShadowTriangles, 12) << "only the sliding block is drawn again";
}

// A crate put down in front of three crates of the same mesh, while a block slides: the three
// are known by their components, so they stay in the kept layer, and the new crate is drawn
// over it with the block until the layer is drawn again anyway.
TEST(SceneRenderer, ACasterPutDownAmongStillOnesIsDrawnOverTheKeptLayer)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    const TSharedPtr<FRenderMesh> Crate = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    auto CrateAt = [&](float X, uint64 Source) {
        FRenderPrimitive P = Place(Crate, Lit, FRenderMatrix::Transform({X, 300, 30}, 0, 0, 0, {0.5f, 0.5f, 0.5f}));
        P.SourceId = Source;
        return P;
    };
    FRenderFrameStats Last;
    for (int32 Frame = 0; Frame < 14; ++Frame)
    {
        Scene.Primitives = {Reach.Ground};
        if (Frame == 13)
        {
            Scene.Primitives.push_back(CrateAt(200, 9));
        }
        for (int32 Copy = 0; Copy < 3; ++Copy)
        {
            Scene.Primitives.push_back(CrateAt(400.0f + 150.0f * Copy, uint64(Copy + 1)));
        }
        Scene.Primitives.push_back(Place(Block, Lit, FRenderMatrix::Translation({150, -200.0f + 10.0f * Frame, 60})));
        Renderer->RenderFrame(Scene, nullptr);
        Last = Renderer->GetLastFrameStats();
    }
    EXPECT_EQ(Last.ShadowLayersReused, 1) << "the slab and the three crates are kept";
    EXPECT_EQ(Last.ShadowTriangles, 24) << "the new crate and the sliding block are drawn over them";
}

// A group of four hundred small stones (4,800 triangles) that comes to rest on the slab while a
// block slides, as a site's stones and finds settle after the map's first frames: it is too
// much to draw over the kept layer every frame, so the layer takes it in at once, and from the
// next frame only the block's twelve triangles are drawn again; the picture is the one a map
// drawn whole gives.
TEST(SceneRenderer, AHeavyGroupThatComesToRestIsTakenIntoTheKeptLayer)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    TArray<FRenderMatrix> StonePlaces;
    for (int32 Row = 0; Row < 20; ++Row)
    {
        for (int32 Column = 0; Column < 20; ++Column)
        {
            StonePlaces.push_back(FRenderMatrix::Transform({-100.0f + 30.0f * Row, -300.0f + 30.0f * Column, 13}, 0, 0, 0, {0.25f, 0.25f, 0.25f}));
        }
    }
    auto Draw = [&](const TSharedPtr<FRenderMesh>& Block, float BlockY, const TSharedPtr<FRenderMesh>& Stone) {
        Scene.Primitives = {Reach.Ground, Place(Block, Lit, FRenderMatrix::Translation({150, BlockY, 60}))};
        if (Stone)
        {
            Scene.Primitives.push_back(PlaceCubeCopies(Stone, Lit, StonePlaces));
        }
        Renderer->RenderFrame(Scene, nullptr);
        return std::make_pair(Renderer->GetLastFrameStats(), *Renderer->ReadLastFrame());
    };
    const TSharedPtr<FRenderMesh> Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Stone = RenderTest::MakeCube({0.6f, 0.6f, 0.6f, 1});
    for (int32 Frame = 0; Frame < 13; ++Frame)
    {
        Draw(Block, -300.0f + 10.0f * Frame, nullptr);
    }
    const auto [Settled, SettledFrame] = Draw(Block, -170, Stone);
    EXPECT_EQ(Settled.ShadowMapsDrawn, 1);
    EXPECT_GT(Settled.ShadowTriangles, 4096) << "the stones cast shadows";
    const auto [Next, NextFrame] = Draw(Block, -160, Stone);
    EXPECT_EQ(Next.ShadowLayersReused, 1) << "the slab and the stones are kept";
    EXPECT_EQ(Next.ShadowTriangles, 12) << "only the sliding block is drawn again, not the stones' 4,800 triangles";
    // New meshes in the same places have no history: the whole map is drawn afresh.
    const auto [Whole, WholeFrame] = Draw(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), -160, RenderTest::MakeCube({0.6f, 0.6f, 0.6f, 1}));
    EXPECT_EQ(Whole.ShadowLayersReused, 0);
    EXPECT_EQ(NextFrame.Pixels, WholeFrame.Pixels) << "the kept layer and the block make the same shadows as the whole map";
}

// A block that slides, stands a second and slides on, as a machine at work does, while the
// layer is drawn again under it (a crate beside it is rebuilt): the block is not taken into the
// layer while it stands, so when it goes on only its twelve triangles are drawn again.
TEST(SceneRenderer, AMachineThatStopsAndGoesOnIsDrawnOverTheKeptLayer)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    const TSharedPtr<FRenderMesh> Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    TSharedPtr<FRenderMesh> Crate = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    FRenderFrameStats Last;
    for (int32 Frame = 0; Frame <= 30; ++Frame)
    {
        if (Frame == 20)
        {
            Crate = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
        }
        // It slides for five frames, stands from the fifth to the twenty-ninth, and moves on.
        const float Y = -200.0f + 10.0f * float(std::min(Frame, 4)) + (Frame == 30 ? 10.0f : 0.0f);
        FRenderPrimitive CratePiece = Place(Crate, Lit, FRenderMatrix::Translation({400, 300, 60}));
        CratePiece.SourceId = 1;
        FRenderPrimitive BlockPiece = Place(Block, Lit, FRenderMatrix::Translation({150, Y, 60}));
        BlockPiece.SourceId = 2;
        Scene.Primitives = {Reach.Ground, CratePiece, BlockPiece};
        Renderer->RenderFrame(Scene, nullptr);
        Last = Renderer->GetLastFrameStats();
    }
    EXPECT_EQ(Last.ShadowMapsDrawn, 1);
    EXPECT_EQ(Last.ShadowLayersReused, 1) << "the slab and the rebuilt crate are kept";
    EXPECT_EQ(Last.ShadowTriangles, 12) << "only the block going on is drawn again";
}

namespace
{
/// Lowers the top face of a cube made by MakeCube to Height cm above its middle, as a bite
/// takes the top off a piece of ground, and tells the renderer its contents changed.
void LowerCubeTop(FRenderMesh& Cube, float Height)
{
    for (FRenderVec3& Position : Cube.Sections[0].Positions)
    {
        Position.Z = Position.Z > 0.0f ? Height : Position.Z;
    }
    Cube.MarkChanged();
}
} // namespace

namespace
{
/// A row of instanced posts of a mesh of their own, across the dug piece's shadow in
/// ACasterChangedOnceGoesBackIntoTheKeptLayer.
FRenderPrimitive RowOfPosts(const TSharedPtr<FRenderMaterial>& Lit)
{
    FRenderPrimitive Posts;
    Posts.Mesh = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    Posts.Materials = {Lit};
    auto Copies = std::make_shared<TArray<FRenderInstance>>();
    for (int32 I = 0; I < 8; ++I)
    {
        FRenderInstance& Copy = Copies->emplace_back();
        Copy.LocalToWorld = FRenderMatrix::Transform({220.0f + 40.0f * I, 230, 30}, 0, 0, 0, {0.2f, 0.2f, 0.6f});
        Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
    }
    Posts.Instances = std::move(Copies);
    return Posts;
}
} // namespace

// A piece of ground dug once (its mesh changes in place, as a bite changes a cell) among a row
// of instanced posts, while a block slides beside it: the dug piece goes back into the kept
// layer at once (only the texels around it are drawn again) instead of being drawn over it
// every frame, and its new, shorter shadow is the one a map drawn afresh gives, from the frame
// it was dug on.
TEST(SceneRenderer, ACasterChangedOnceGoesBackIntoTheKeptLayer)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    FRenderPrimitive Posts = RowOfPosts(Lit);
    auto Draw = [&](const TSharedPtr<FRenderMesh>& Dug, const TSharedPtr<FRenderMesh>& Block, int32 Frame) {
        FRenderPrimitive DugPiece = Place(Dug, Lit, FRenderMatrix::Translation({250, 150, 60}));
        DugPiece.SourceId = 1;
        FRenderPrimitive BlockPiece = Place(Block, Lit, FRenderMatrix::Translation({150, -200.0f + 10.0f * float(Frame), 60}));
        BlockPiece.SourceId = 2;
        Scene.Primitives = {Reach.Ground, DugPiece, Posts, BlockPiece};
        Renderer->RenderFrame(Scene, nullptr);
        return std::make_pair(Renderer->GetLastFrameStats(), *Renderer->ReadLastFrame());
    };
    const TSharedPtr<FRenderMesh> Dug = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    FImage BeforeDig, DugFrame, LastFrame;
    FRenderFrameStats DugStats, AfterDig, Last;
    for (int32 Frame = 0; Frame < 20; ++Frame)
    {
        if (Frame == 10)
        {
            LowerCubeTop(*Dug, -30.0f);
        }
        auto [Stats, Picture] = Draw(Dug, Block, Frame);
        BeforeDig = Frame == 9 ? Picture : BeforeDig;
        DugFrame = Frame == 10 ? Picture : DugFrame;
        DugStats = Frame == 10 ? Stats : DugStats;
        AfterDig = Frame == 12 ? Stats : AfterDig;
        Last = Stats;
        LastFrame = Picture;
    }
    EXPECT_EQ(DugStats.ShadowLayersPatched, 1) << "the texels around the dug piece are drawn again";
    EXPECT_GT(DugStats.ShadowTriangles, 12);
    EXPECT_EQ(AfterDig.ShadowLayersReused, 1) << "two frames after the dig the layer, dug piece and all, is kept";
    EXPECT_EQ(AfterDig.ShadowTriangles, 12) << "only the sliding block is drawn over it";
    EXPECT_EQ(Last.ShadowLayersReused, 1);
    EXPECT_EQ(Last.ShadowTriangles, 12);
    // New meshes of the same shapes in the same places have no history: their maps are drawn afresh.
    auto Fresh = [&](int32 Frame) {
        Posts = RowOfPosts(Lit);
        const TSharedPtr<FRenderMesh> FreshDug = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
        LowerCubeTop(*FreshDug, -30.0f);
        return Draw(FreshDug, RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Frame);
    };
    const auto [FreshDugStats, FreshDugFrame] = Fresh(10);
    EXPECT_EQ(FreshDugStats.ShadowLayersReused, 0);
    EXPECT_EQ(DugFrame.Pixels, FreshDugFrame.Pixels) << "the frame the piece is dug on already shows its new shadow";
    const auto [FreshLastStats, FreshLastFrame] = Fresh(19);
    EXPECT_EQ(LastFrame.Pixels, FreshLastFrame.Pixels) << "the kept layer holds the dug piece's shadow as a fresh map does";
    EXPECT_NE(BeforeDig.Pixels, DugFrame.Pixels) << "digging shortened its shadow";
}

// A piece whose mesh changes every frame (a hoist paying out its rope) is moving: it is drawn
// over the kept layer each frame, and the layer of the still ones is not drawn again for it.
TEST(SceneRenderer, ACasterChangingEveryFrameIsDrawnOverTheKeptLayer)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    const TSharedPtr<FRenderMesh> Rope = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Crate = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    FRenderFrameStats Last;
    for (int32 Frame = 0; Frame < 14; ++Frame)
    {
        LowerCubeTop(*Rope, 50.0f - 5.0f * float(Frame));
        FRenderPrimitive RopePiece = Place(Rope, Lit, FRenderMatrix::Translation({250, 150, 60}));
        RopePiece.SourceId = 1;
        FRenderPrimitive CratePiece = Place(Crate, Lit, FRenderMatrix::Translation({400, -100, 60}));
        CratePiece.SourceId = 2;
        Scene.Primitives = {Reach.Ground, RopePiece, CratePiece};
        Renderer->RenderFrame(Scene, nullptr);
        Last = Renderer->GetLastFrameStats();
    }
    EXPECT_EQ(Last.ShadowMapsDrawn, 1);
    EXPECT_EQ(Last.ShadowLayersReused, 1) << "the slab and the crate are kept";
    EXPECT_EQ(Last.ShadowTriangles, 12) << "only the changing piece is drawn again";
}

// At LOW a camera drifting slowly past a row of instanced posts, some of them crossing the
// distance where their stand-in takes over, keeps the posts' shadows: they are picked from an
// eye held while the camera stays near it, so only the sliding block is drawn again.
TEST(SceneRenderer, AtLowADriftingCameraKeepsTheInstancedCopiesInTheKeptLayer)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    const auto& Lit = Reach.Lit;
    FRenderPrimitive Posts;
    Posts.Mesh = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    Posts.LodMesh = RenderTest::MakeCube({0.6f, 0.6f, 0.6f, 1});
    Posts.LodDistanceCm = 700;
    Posts.Materials = {Lit};
    auto Copies = std::make_shared<TArray<FRenderInstance>>();
    for (int32 I = 0; I < 12; ++I)
    {
        FRenderInstance& Copy = Copies->emplace_back();
        Copy.LocalToWorld = FRenderMatrix::Transform({400.0f + 60.0f * I, 250, 30}, 0, 0, 0, {0.3f, 0.3f, 0.3f});
        Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
    }
    Posts.Instances = std::move(Copies);
    const TSharedPtr<FRenderMesh> Block = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
    const FRenderVec3 Start = Scene.Camera.Location;
    FRenderFrameStats Last;
    for (int32 Frame = 0; Frame < 14; ++Frame)
    {
        // 20 cm a frame towards the posts: 260 cm in all, so several cross the stand-in line.
        Scene.Camera.Location = Start + FRenderVec3{20.0f * Frame, 0, 0};
        Scene.Primitives = {Reach.Ground, Posts, Place(Block, Lit, FRenderMatrix::Translation({150, -200.0f + 10.0f * Frame, 60}))};
        Renderer->RenderFrame(Scene, nullptr);
        Last = Renderer->GetLastFrameStats();
    }
    EXPECT_GT(Last.LodPrimitives, 0) << "some posts are drawn by their stand-in";
    EXPECT_EQ(Last.ShadowLayersReused, 1) << "the posts' shadows are kept";
    EXPECT_EQ(Last.ShadowTriangles, 12) << "only the sliding block is drawn again";
}

// At LOW the shadow map takes the sun in half-degree steps: a sun a tenth of a degree lower
// keeps the map drawn for it, a whole degree lower draws it again; at EPIC every move does.
TEST(SceneRenderer, AtLowTheShadowMapFollowsTheSunInHalfDegreeSteps)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Primitives = {Reach.Ground, Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Reach.Lit, FRenderMatrix::Translation({200, 0, 60}))};
    // The sun 40.1 degrees high (a hair off the step's middle, 40.0), bearing due +X.
    auto SunAt = [](float HeightDeg) {
        const float H = HeightDeg * UE_PI / 180.0f;
        return FRenderVec3{std::cos(H), 0.0f, -std::sin(H)};
    };
    struct FCase
    {
        int32 Quality;
        float FromDeg, ToDeg;
        int32 MapsDrawn;
    };
    const FCase Cases[] = {{0, 40.1f, 40.2f, 0}, {0, 40.1f, 41.1f, 1}, {3, 40.1f, 40.2f, 2}};
    for (const FCase& Case : Cases)
    {
        Scene.Quality = Case.Quality;
        Scene.Sun.Direction = SunAt(Case.FromDeg);
        Renderer->RenderFrame(Scene, nullptr);
        Scene.Sun.Direction = SunAt(Case.ToDeg);
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().ShadowMapsDrawn, Case.MapsDrawn) << "quality " << Case.Quality << " to " << Case.ToDeg;
    }
}

// At LOW the shadow box lies round the camera and stays put while it wanders: turning right
// round and stepping 3 m keep the map, 12 m away it is drawn again. A preview drawn into a
// texture between two frames keeps maps of its own and leaves the frame's as they were.
TEST(SceneRenderer, AtLowTheShadowMapStaysWhileTheCameraTurnsAndWandersAndPreviewsKeepTheirOwn)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FShadowReachScene Reach;
    FRenderScene& Scene = Reach.Scene;
    Scene.Quality = 0;
    Scene.Primitives = {Reach.Ground, Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Reach.Lit, FRenderMatrix::Translation({200, 0, 60}))};
    struct FStep
    {
        FRenderVec3 Eye;
        float YawDeg;
        bool bPreviewBefore;
        int32 MapsDrawn;
    };
    const FStep Steps[] = {{{-500, 0, 200}, 0, false, 1},   {{-500, 0, 200}, 180, false, 0}, {{-200, 0, 200}, 90, true, 0},
                           {{-200, 0, 200}, 90, false, 0}, {{700, 0, 200}, 0, false, 1}};
    const TSharedPtr<FRenderTexture> Preview = FRenderTexture::CreateRenderTarget(64, 32);
    // A first frame from far off, so the first step's map is drawn for that step.
    Scene.Camera = FRenderCamera::FromRotation({-5000, 3000, 200}, -20, 0, 90);
    Renderer->RenderFrame(Scene, nullptr);
    for (const FStep& Step : Steps)
    {
        if (Step.bPreviewBefore)
        {
            FRenderScene Other = Scene;
            Other.Camera = FRenderCamera::FromRotation({-300, 600, 150}, -10, -60, 60);
            Renderer->RenderToTexture(Other, nullptr, Preview);
        }
        Scene.Camera = FRenderCamera::FromRotation(Step.Eye, -20, Step.YawDeg, 90);
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().ShadowMapsDrawn, Step.MapsDrawn) << "at " << Step.Eye.X << " facing " << Step.YawDeg;
    }
}

// LOW lights with the eight lamps nearest the camera and draws the scene at half size, mapped
// and then stretched to the frame: the lamp-lit half of the wall still shows lit, the far half
// dark, as at EPIC.
TEST(SceneRenderer, LowQualityLightsWithTheNearestEightLampsAtHalfSize)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(800, {1, 1, 1, 1}), Lit, FRenderMatrix::Identity()));
    for (int32 I = 0; I < 10; ++I)
    {
        FRenderLocalLight Lamp;
        Lamp.Position = {-100.f - 5.f * float(I), -250, 0};
        Lamp.RadiusCm = 300;
        Lamp.Intensity = 0.4f;
        Scene.LocalLights.push_back(Lamp);
    }
    int32 NX, NY, FX, FY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, -250, 0}, 320, 180, NX, NY);
    RenderTest::ProjectToPixel(Scene.Camera, {0, 250, 0}, 320, 180, FX, FY);
    struct FCase
    {
        int32 Quality, Lamps;
    };
    for (const FCase Case : {FCase{3, 10}, FCase{0, 8}})
    {
        SCOPED_TRACE(Case.Quality);
        Scene.Quality = Case.Quality;
        Renderer->RenderFrame(Scene, nullptr);
        const FImage Frame = *Renderer->ReadLastFrame();
        EXPECT_EQ(Renderer->GetLastFrameStats().LocalLightsUsed, Case.Lamps);
        EXPECT_GT(PixelAt(Frame, NX, NY).Sum(), 150);
        EXPECT_LT(PixelAt(Frame, FX, FY).Sum(), 10);
    }
}

TEST(SceneRenderer, AMaterialsTextureRepeatsAcrossASurfaceWhoseCoordinatesRunPastOne)
{
    // A black-and-white texture two texels wide across a quad whose U runs 0 to 2: the stripes
    // come round again in the right half instead of the edge texel smearing over it.
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    FRenderMeshSection S;
    S.Positions = {{0, -400, -150}, {0, 400, -150}, {0, 400, 150}, {0, -400, 150}};
    S.Normals.assign(4, {-1, 0, 0});
    S.UV[0] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    S.Triangles = {0, 1, 2, 0, 2, 3};
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, S);
    FImage Stripes(2, 1);
    for (int32 X = 0; X < 2; ++X)
    {
        uint8* P = Stripes.At(X, 0);
        P[0] = P[1] = P[2] = X == 0 ? 0 : 255;
        P[3] = 255;
    }
    auto Material = Unlit();
    Material->SetTextureParameterValue("BaseTexture", std::make_shared<FRenderTexture>(std::move(Stripes), false));
    Scene.Primitives.push_back(Place(Mesh, Material, FRenderMatrix::Identity()));
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    // Screen x = 160 + y / 500 x 160 on the quad's plane; U = (y + 400) / 400.
    struct FCase
    {
        int32 X;
        bool bWhite;
    };
    for (const FCase& C : {FCase{64, false}, FCase{128, true}, FCase{192, false}, FCase{256, true}})
    {
        const int32 Sum = PixelAt(Frame, C.X, 90).Sum();
        EXPECT_EQ(Sum > 300, C.bWhite) << "x " << C.X << " sum " << Sum;
    }
}

TEST(SceneRenderer, EachPieceIsLitByTheLightsThatReachItWhateverTheirPlaceInTheFrame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    // Two walls 5 m apart, each with its own lamp: a blue one before the left wall, nearer to
    // the camera's reach and so first in the frame, and a red one before the right wall, second.
    // Only the red one reaches the right wall, so that wall's only light is the frame's second.
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(200, {1, 1, 1, 1}), Lit, FRenderMatrix::Translation({0, -250, 0})));
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(200, {1, 1, 1, 1}), Lit, FRenderMatrix::Translation({0, 250, 0})));
    FRenderLocalLight Blue;
    Blue.Position = {-100, -250, 0};
    Blue.RadiusCm = 300;
    Blue.Intensity = 4;
    Blue.Color = {0, 0, 1, 1};
    FRenderLocalLight Red = Blue;
    Red.Position = {-100, 250, 0};
    Red.RadiusCm = 280;
    Red.Color = {1, 0, 0, 1};
    Scene.LocalLights = {Red, Blue};
    int32 LX, LY, RX, RY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, -250, 0}, 320, 180, LX, LY);
    RenderTest::ProjectToPixel(Scene.Camera, {0, 250, 0}, 320, 180, RX, RY);
    for (const int32 Quality : {3, 0})
    {
        SCOPED_TRACE(Quality);
        Scene.Quality = Quality;
        Renderer->RenderFrame(Scene, nullptr);
        const FImage Frame = *Renderer->ReadLastFrame();
        EXPECT_EQ(Renderer->GetLastFrameStats().LocalLightsUsed, 2);
        const FPixel Left = PixelAt(Frame, LX, LY), Right = PixelAt(Frame, RX, RY);
        EXPECT_GT(Left.B, 100);
        EXPECT_LT(Left.R, 10);
        EXPECT_GT(Right.R, 100);
        EXPECT_LT(Right.B, 10);
    }
}

// A light whose reach touches the sphere round a wide flat wall but not the wall itself is not
// looped over for the wall's pixels (it would add nothing to any of them).
TEST(SceneRenderer, ALightThatReachesAWallsSphereButNotItsBoxIsLeftOutOfItsDraw)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = LitWallInTheDark();
    Scene.LocalLights = {PointLamp({-200, 0, 0}, 250), PointLamp({-300, 0, 0}, 250)};
    for (const int32 Quality : {3, 0})
    {
        SCOPED_TRACE(Quality);
        Scene.Quality = Quality;
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().LocalLightsUsed, 2);
        EXPECT_EQ(Renderer->GetLastFrameStats().DrawLights, 1) << "only the light 2 m before the wall reaches it";
    }
}

TEST(SceneRenderer, TheCheapLevelsStillCastTheSunsShadow)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({-600, 0, 500}, -40, 0, 90);
    Scene.bSunEnabled = true;
    Scene.Sun.Direction = {0, 0, -1};
    Scene.Sky.AmbientIntensity = 0.1f;
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    FRenderPrimitive Ground = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Transform({0, 0, -60}, 0, 0, 0, {20, 20, 0.2f}));
    FRenderPrimitive Block = Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Transform({0, 75, 150}, 0, 0, 0, {1, 0.5f, 1}));
    Scene.Primitives = {Ground, Block};
    // A ground point straight under the block, seen past it; and the ground beside the block.
    int32 X, Y, OX, OY;
    RenderTest::ProjectToPixel(Scene.Camera, {0, 75, -40}, 320, 180, X, Y);
    RenderTest::ProjectToPixel(Scene.Camera, {0, -300, -40}, 320, 180, OX, OY);
    for (const int32 Quality : {1, 0})
    {
        SCOPED_TRACE(Quality);
        Scene.Quality = Quality;
        Renderer->RenderFrame(Scene, nullptr);
        const FImage Frame = *Renderer->ReadLastFrame();
        const int32 Shadowed = PixelAt(Frame, X, Y).Sum(), Open = PixelAt(Frame, OX, OY).Sum();
        EXPECT_GT(Open, Shadowed + 60) << "in the shadow " << Shadowed << ", in the open " << Open;
    }
    Scene.Quality = 3;
}

// The frame's view follows the meter a frame late, so a frame never waits for its own drawing to
// be read back: the frame after the lamp dims is still exposed for the lit wall, the next one
// starts to open, and the eye settles where a cut to the dim wall puts it at once.
TEST(SceneRenderer, TheEyeFollowsTheMeterAFrameLateAndSettlesWhereACutPutsIt)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = LampLitRockFace(*Renderer);
    double Seconds = Scene.WorldSeconds;
    const auto Frame = [&](double Step) {
        Seconds += Step;
        Scene.WorldSeconds = Seconds;
        Renderer->RenderFrame(Scene, nullptr);
        return Renderer->GetLastFrameStats().ExposureEV100;
    };
    for (int32 I = 0; I < 30; ++I)
    {
        Frame(0.5);
    }
    const float Lit100 = Frame(0.5);
    Scene.LocalLights[0].Intensity *= 0.1f;
    const float FirstDim = Frame(0.5);
    const float SecondDim = Frame(0.5);
    for (int32 I = 0; I < 60; ++I)
    {
        Frame(0.5);
    }
    const float Settled = Frame(0.5);
    // A cut (time going back) meters its own frame and takes the target at once.
    const float Cut = Frame(-100.0);
    EXPECT_LT(Cut, Lit100 - 2.0f) << "a tenth of the light is more than three stops darker";
    EXPECT_NEAR(FirstDim, Lit100, 0.02f);
    EXPECT_LT(SecondDim, FirstDim - 0.2f);
    EXPECT_NEAR(Settled, Cut, 0.01f);
}

namespace
{
// A cube whose six faces each wear a colour of their own (the view of its inside would show
// other colours than its outside), wound to face out; a new mesh each call.
TSharedPtr<FRenderMesh> ColouredCube(bool bClosed)
{
    TSharedPtr<FRenderMesh> Mesh = RenderTest::MakeCube({1, 1, 1, 1});
    const FRenderColor Faces[6] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.9f, 0.2f, 1}, {0.2f, 0.2f, 0.9f, 1},
                                   {0.9f, 0.9f, 0.2f, 1}, {0.2f, 0.9f, 0.9f, 1}, {0.9f, 0.2f, 0.9f, 1}};
    TArray<FRenderColor>& Colors = Mesh->Sections[0].Colors;
    for (size_t I = 0; I < Colors.size(); ++I)
    {
        Colors[I] = Faces[I / 4];
    }
    Mesh->bClosed = bClosed;
    return Mesh;
}

// A quad of 100 cm at the origin in the plane x = 0, wound (by the right-hand rule on its
// corners' order) to face +X or -X, its normals along the same way.
TSharedPtr<FRenderMesh> WoundQuad(float FacingX, bool bClosed)
{
    TSharedPtr<FRenderMesh> Mesh = RenderTest::MakeQuadFacingMinusX(100, {0.9f, 0.9f, 0.9f, 1});
    FRenderMeshSection& S = Mesh->Sections[0];
    if (FacingX < 0)
    {
        S.Triangles = {0, 2, 1, 0, 3, 2};
    }
    S.Normals.assign(4, {FacingX, 0, 0});
    Mesh->bClosed = bClosed;
    return Mesh;
}

// A mesh placed once by Transform: alone, or as the one copy of an instanced primitive.
FRenderPrimitive PlaceOnce(TSharedPtr<FRenderMesh> Mesh, TSharedPtr<FRenderMaterial> Material, const FRenderMatrix& Transform, bool bInstanced)
{
    if (!bInstanced)
    {
        return Place(std::move(Mesh), std::move(Material), Transform);
    }
    FRenderPrimitive P = Place(Mesh, std::move(Material), FRenderMatrix::Identity());
    FRenderVec3 Min, Max;
    Mesh->GetLocalBounds(Min, Max);
    auto Copies = std::make_shared<TArray<FRenderInstance>>(1);
    (*Copies)[0].LocalToWorld = Transform;
    (*Copies)[0].SetBoundsFromMesh(Min, Max);
    P.Instances = std::move(Copies);
    return P;
}
} // namespace

// A closed mesh's faces turned from the camera are left out, alone or as copies: a quad wound
// away from the camera vanishes once its mesh says it is closed, and one wound towards it stays.
TEST(SceneRenderer, AClosedMeshLeavesOutTheFacesTurnedFromTheCamera)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    struct FCase
    {
        float FacingX;
        bool bClosed;
        bool bInstanced;
        bool bShows;
    };
    // The camera stands at -X looking along +X.
    const FCase Cases[] = {
        {+1, false, false, true}, {+1, true, false, false}, {-1, true, false, true}, {-1, false, false, true},
        {+1, false, true, true},  {+1, true, true, false},  {-1, true, true, true},  {-1, false, true, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "facing " << Case.FacingX << (Case.bClosed ? " closed" : " open") << (Case.bInstanced ? " copy" : " alone"));
        Scene.Primitives = {PlaceOnce(WoundQuad(Case.FacingX, Case.bClosed), Unlit(), FRenderMatrix::Identity(), Case.bInstanced)};
        Renderer->RenderFrame(Scene, nullptr);
        const FPixel Centre = PixelAt(*Renderer->ReadLastFrame(), 160, 90);
        if (Case.bShows)
        {
            EXPECT_GT(Centre.Sum(), 500);
        }
        else
        {
            EXPECT_EQ(Centre.Sum(), 0);
        }
    }
}

// Leaving a closed mesh's back faces out changes nothing in the picture or in its shadow, alone
// or as copies, and a mirrored placement (which turns its faces inside out on screen) still
// shows its outside.
TEST(SceneRenderer, AClosedMeshDrawsTheSamePictureAndShadowAsAnOpenOneEvenMirrored)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({-450, -150, 250}, -25, 15, 90);
    Scene.bSunEnabled = true;
    Scene.Sun.Direction = {0.3f, 0.5f, -0.8f};
    Scene.Sky.AmbientIntensity = 0.3f;
    auto Lit = std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor);
    const FRenderPrimitive Ground =
        Place(RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1}), Lit, FRenderMatrix::Transform({0, 0, -110}, 0, 0, 0, {12, 12, 0.2f}));
    for (const bool bInstanced : {false, true})
    {
        for (const float MirrorY : {1.0f, -1.0f})
        {
            SCOPED_TRACE(testing::Message() << (bInstanced ? "copy" : "alone") << (MirrorY < 0 ? " mirrored" : ""));
            const FRenderMatrix Placed = FRenderMatrix::Transform({0, 0, 0}, 20, 30, 10, {1, MirrorY, 1});
            FImage Pictures[2];
            for (const bool bClosed : {false, true})
            {
                Scene.Primitives = {Ground, PlaceOnce(ColouredCube(bClosed), Lit, Placed, bInstanced)};
                Renderer->RenderFrame(Scene, nullptr);
                Pictures[bClosed ? 1 : 0] = *Renderer->ReadLastFrame();
            }
            int32 CX, CY;
            RenderTest::ProjectToPixel(Scene.Camera, {0, 0, 0}, 320, 180, CX, CY);
            EXPECT_GT(PixelAt(Pictures[0], CX, CY).Sum(), 60) << "the cube is in the picture";
            EXPECT_LE(RenderTest::DifferingValues(Pictures[0], Pictures[1]), RenderTest::SilhouetteTies)
                << "only where a face turned away once won a depth tie along an outline";
        }
    }
}

namespace
{
// A fresh renderer at LOW (whose sun's map holds every caster around the camera) over a floor,
// a lit cube in view, and a row of cubes behind the camera whose shadows fall away from the view.
FRenderScene CubesAroundTheCamera()
{
    FRenderScene Scene;
    Scene.Quality = 0;
    Scene.Camera.Location = {-300, 0, 120};
    Scene.Camera.Forward = {1, 0, -0.25f};
    FRenderPrimitive Floor;
    Floor.Mesh = RenderTest::MakeCube({0.5f, 0.5f, 0.45f, 1.0f});
    Floor.LocalToWorld = FRenderMatrix::Translation({0, 0, -50}) * FRenderMatrix::Scale({40, 40, 0.5f});
    Scene.Primitives.push_back(Floor);
    for (int32 I = 0; I < 6; ++I)
    {
        FRenderPrimitive Cube;
        // Each its own mesh, so the frame uploads several at once.
        Cube.Mesh = RenderTest::MakeCube({0.8f, 0.3f + 0.1f * float(I), 0.2f, 1.0f});
        Cube.LocalToWorld = FRenderMatrix::Translation(I == 0 ? FRenderVec3{200, 0, 50} : FRenderVec3{-1200, -600 + 240.0f * float(I), 50});
        Scene.Primitives.push_back(Cube);
    }
    return Scene;
}

// A renderer of its own, which has drawn nothing yet.
TUniquePtr<IRenderer> NewOffscreen320x180(FString& OutError)
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = 320;
    Settings.Height = 180;
    return IRenderer::Create(Settings, OutError);
}
} // namespace

// The view's first frame, which a start waits for, draws into the sun's map only the casters
// whose shadow lands in view; the next frame draws the whole box round the camera, as every
// frame after it keeps it. The picture is the same either way.
TEST(SceneRenderer, AViewsFirstFrameDrawsOnlyTheShadowCastersItsViewShowsAndTheNextTheWholeBox)
{
    FString Error;
    TUniquePtr<IRenderer> Renderer = NewOffscreen320x180(Error);
    if (!Renderer)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
    }
    const FRenderScene Scene = CubesAroundTheCamera();
    Renderer->RenderFrame(Scene, nullptr);
    const FRenderFrameStats First = Renderer->GetLastFrameStats();
    const FImage FirstPicture = *Renderer->ReadLastFrame();
    Renderer->RenderFrame(Scene, nullptr);
    const FRenderFrameStats Second = Renderer->GetLastFrameStats();
    const FImage SecondPicture = *Renderer->ReadLastFrame();
    Renderer->RenderFrame(Scene, nullptr);
    const FRenderFrameStats Third = Renderer->GetLastFrameStats();

    EXPECT_EQ(First.ShadowMapsDrawn, 1);
    EXPECT_EQ(First.ShadowCasters, 2) << "the floor and the cube in view";
    EXPECT_EQ(Second.ShadowMapsDrawn, 1) << "the whole box, drawn the frame after";
    EXPECT_EQ(Second.ShadowCasters, 7) << "the floor and every cube round the camera";
    EXPECT_EQ(Third.ShadowMapsDrawn, 0) << "and kept from then on";
    EXPECT_TRUE(FirstPicture.Pixels == SecondPicture.Pixels) << "the casters left out shadow nothing in view";
}

// A frame's new meshes are laid out together in one pass over the workers, and make the
// buffers they would have made one frame at a time: the picture is the same.
TEST(SceneRenderer, AFramesNewMeshesAreLaidOutTogetherAndDrawWhatOneAtATimeDraws)
{
    FString Error;
    TUniquePtr<IRenderer> Together = NewOffscreen320x180(Error);
    if (!Together)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
    }
    FRenderScene Scene = CubesAroundTheCamera();
    Scene.Quality = 3;
    Scene.Camera.Forward = {-1, 0, -0.25f};
    FStartTimes::Begin();
    Together->RenderFrame(Scene, nullptr);
    int32 Passes = 0;
    FStartTimes::SecondsOf("vertices laid out", &Passes);
    EXPECT_EQ(Passes, 1) << "the seven new meshes in one pass";
    EXPECT_EQ(Together->GetLastFrameStats().PrimitivesDrawn, 6);
    Together->RenderFrame(Scene, nullptr);
    const FImage Expected = *Together->ReadLastFrame();
    Together.reset();

    TUniquePtr<IRenderer> OneAtATime = NewOffscreen320x180(Error);
    ASSERT_TRUE(OneAtATime) << Error;
    FRenderScene Growing = Scene;
    Growing.Primitives.clear();
    for (const FRenderPrimitive& P : Scene.Primitives)
    {
        Growing.Primitives.push_back(P);
        OneAtATime->RenderFrame(Growing, nullptr);
    }
    OneAtATime->RenderFrame(Growing, nullptr);
    EXPECT_TRUE(OneAtATime->ReadLastFrame()->Pixels == Expected.Pixels);
}

// A new renderer builds only the scene programs of the level its first frames draw at (a
// software rasteriser takes milliseconds a program, and the start waits for them); another
// level's are built when a frame first draws at it, and only then.
TEST(SceneRenderer, ANewRendererBuildsTheProgramsOfOneLevelAndTheOthersWhenAFrameDrawsAtThem)
{
    FStartTimes::Begin();
    FString Error;
    TUniquePtr<IRenderer> Renderer = NewOffscreen320x180(Error);
    if (!Renderer)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
    }
    const auto Builds = [] { return RenderTest::StartSpanParts("scene programs built"); };
    EXPECT_EQ(Builds(), 1) << "the default level's shading alone";
    FRenderScene Scene = CubesAroundTheCamera();
    struct FStep
    {
        int32 Quality;
        int32 BuildsAfter;
    };
    // LOW, MEDIUM and HIGH/EPIC each shade apart; HIGH shares EPIC's shading.
    const FStep Steps[] = {{3, 1}, {0, 2}, {0, 2}, {1, 3}, {2, 3}, {0, 3}, {3, 3}};
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Str::Printf("quality %d", Step.Quality));
        Scene.Quality = Step.Quality;
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Builds(), Step.BuildsAfter);
        EXPECT_GT(Renderer->GetLastFrameStats().PrimitivesDrawn, 0);
    }
}

// A renderer warmed at the start places a frame's new meshes and ground batches in the shared
// buffers it made then, instead of making buffers for each: the frames are the same as those
// of a renderer with buffers of their own, also when a mesh changes (its old ranges given
// back) and when the view comes back to it.
TEST(SceneRenderer, MeshesInTheSharedBuffersDrawWhatMeshesInBuffersOfTheirOwnDraw)
{
    FString Error;
    TUniquePtr<IRenderer> Shared = NewOffscreen320x180(Error);
    if (!Shared)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
    }
    TUniquePtr<IRenderer> Own = NewOffscreen320x180(Error);
    ASSERT_TRUE(Own) << Error;
    // No pictures to draw: only the buffers (and the capture path) are readied.
    Shared->WarmUp(FRenderWarmUp{}, [] { return false; });
    FRenderScene Scene = CubesAroundTheCamera();
    // The piece in view a quad (whose indices are not the floor's), and two pieces of ground
    // beside it, quads too, merged into batches: a section drawn from the wrong place in the
    // shared indices would draw another's triangles.
    Scene.Primitives[1].Mesh = RenderTest::MakeQuadFacingMinusX(120, {0.8f, 0.3f, 0.2f, 1.0f});
    // The floor, first in the shared indices, lists its faces last to first: its first
    // indices name vertices no quad has.
    {
        auto Floor = std::make_shared<FRenderMesh>();
        FRenderMeshSection Section = Scene.Primitives[0].Mesh->Sections[0];
        TArray<uint32> Reversed;
        for (size_t T = Section.Triangles.size() / 3; T-- > 0;)
        {
            Reversed.insert(Reversed.end(), Section.Triangles.begin() + ptrdiff_t(T * 3), Section.Triangles.begin() + ptrdiff_t(T * 3 + 3));
        }
        Section.Triangles = std::move(Reversed);
        Floor->SetSection(0, std::move(Section));
        Scene.Primitives[0].Mesh = Floor;
    }
    for (int32 I = 0; I < 2; ++I)
    {
        FRenderPrimitive Ground;
        Ground.Mesh = RenderTest::MakeQuadFacingMinusX(150, {0.4f, 0.35f + 0.2f * float(I), 0.3f, 1.0f});
        Ground.Materials = {std::make_shared<FRenderMaterial>("M_TestGround", EMaterialShader::Terrain)};
        Ground.LocalToWorld = FRenderMatrix::Translation({150, -170 + 340.0f * float(I), 60});
        Scene.Primitives.push_back(Ground);
    }
    const FRenderVec3 Forward = Scene.Camera.Forward;
    for (int32 Frame = 0; Frame < 6; ++Frame)
    {
        SCOPED_TRACE(Str::Printf("frame %d", Frame));
        if (Frame == 2)
        {
            // The piece in view changes: its new sections go in, its old ranges wait.
            Scene.Primitives[1].Mesh = RenderTest::MakeQuadFacingMinusX(90, {0.2f, 0.9f, 0.9f, 1.0f});
        }
        // Turned away and back: the cubes behind are uploaded on the way.
        Scene.Camera.Forward = Frame == 3 ? FRenderVec3{-1, 0, -0.25f} : Forward;
        Shared->RenderFrame(Scene, nullptr);
        Own->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& S = Shared->GetLastFrameStats();
        const FRenderFrameStats& O = Own->GetLastFrameStats();
        EXPECT_EQ(S.SectionsMade, O.SectionsMade);
        EXPECT_EQ(S.SectionsShared, S.SectionsMade) << "every section fits the shared buffers";
        EXPECT_EQ(O.SectionsShared, 0);
        if (Frame == 0)
        {
            EXPECT_GE(S.SectionsMade, 3) << "the floor, the piece in view and a ground batch";
            EXPECT_GE(S.BatchesBuilt, 1);
        }
        EXPECT_EQ(S.TrianglesDrawn, O.TrianglesDrawn);
        EXPECT_TRUE(Shared->ReadLastFrame()->Pixels == Own->ReadLastFrame()->Pixels);
    }
}

// A wide piece up close has its depth laid before anything is shaded, so that what it hides is
// not shaded whatever the draws' order: a roof whose middle is nearer than the wall in front of
// its far side is drawn first. The picture stays as drawn without it: the first drawn of two
// pieces at the same depth still wins, and each piece still shows where it lies in front.
TEST(SceneRenderer, AWidePieceUpCloseHasItsDepthLaidFirstAndTheFirstDrawnOfTwoAtOneDepthStillWins)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Camera = FRenderCamera::FromRotation({-100, 0, 0}, 0, 0, 90);
    // The wall 100 cm ahead fills the view below 100 cm; its middle lies 906 cm away.
    Scene.Primitives.push_back(
        Place(RenderTest::MakeQuadFacingMinusX(2000, {0.9f, 0, 0, 1}), Unlit(), FRenderMatrix::Translation({0, 0, -900})));
    // The roof 40 cm up runs from the camera to 500 cm beyond the wall; its middle lies 303 cm away.
    FRenderMeshSection Roof;
    Roof.Positions = {{-100, -300, 40}, {500, -300, 40}, {500, 300, 40}, {-100, 300, 40}};
    Roof.Colors.assign(4, {0, 0.9f, 0, 1});
    Roof.Triangles = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    auto RoofMesh = std::make_shared<FRenderMesh>();
    RoofMesh->SetSection(0, std::move(Roof));
    Scene.Primitives.push_back(Place(RoofMesh, Unlit(), FRenderMatrix::Identity()));
    // A small tile on the wall's plane, drawn first (its middle is the nearest): it ties with
    // the wall in depth and wins.
    Scene.Primitives.push_back(Place(RenderTest::MakeQuadFacingMinusX(20, {0, 0, 0.9f, 1}), Unlit(), FRenderMatrix::Identity()));
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().DepthLaidPieces, 2) << "the wall and the roof; not the small tile";
    const FImage Frame = *Renderer->ReadLastFrame();
    const auto Colour = [&](const FRenderVec3& At) {
        int32 X, Y;
        RenderTest::ProjectToPixel(Scene.Camera, At, 320, 180, X, Y);
        return PixelAt(Frame, X, Y);
    };
    const FPixel Tile = Colour({0, 0, 0}), Wall = Colour({0, 60, -30}), RoofInFront = Colour({-15, 40, 40});
    EXPECT_GT(Tile.B, 150);
    EXPECT_LT(Tile.R + Tile.G, 40);
    EXPECT_GT(Wall.R, 150);
    EXPECT_LT(Wall.G + Wall.B, 40);
    EXPECT_GT(RoofInFront.G, 150);
    EXPECT_LT(RoofInFront.R + RoofInFront.B, 40);
}
