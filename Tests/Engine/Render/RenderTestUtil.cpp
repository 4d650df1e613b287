/*
 * Builds the renderers, meshes, scenes, lights and volumes that the render tests share. Renderers
 * are made on first request and kept in a static map, so tests see the state earlier ones left in
 * them, apart from the size, which is put back on each request. The scene and mesh helpers return
 * fresh objects that a test may change freely.
 */
#include "RenderTestUtil.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Render/RenderMaterial.h"

#include <cmath>

namespace RenderTest
{
namespace
{
// One offscreen renderer per anti-aliasing mode for the whole test binary, kept at 320 x 180.
IRenderer* SharedOffscreen(EAntiAliasing AntiAliasing, FString& OutError)
{
    struct FShared
    {
        FString Error;
        TUniquePtr<IRenderer> Renderer;
    };
    // Keyed by mode, so the automatic and the multisampled renderer exist side by side. The map
    // owns them until the program ends; callers get a plain pointer and must not delete it.
    static TMap<int32, FShared> Renderers;
    // A failed creation keeps its entry too, with a null renderer and the reason, so later calls
    // report the same error without trying again.
    auto [It, bNew] = Renderers.try_emplace(int32(AntiAliasing));
    FShared& Shared = It->second;
    if (bNew)
    {
        FRenderSettings Settings;
        Settings.Mode = ERenderMode::Offscreen;
        Settings.Width = 320;
        Settings.Height = 180;
        Settings.AntiAliasing = AntiAliasing;
        Shared.Renderer = IRenderer::Create(Settings, Shared.Error);
    }
    // An earlier test may have resized the shared renderer; pixel positions in the next one count
    // on 320 x 180.
    if (Shared.Renderer && (Shared.Renderer->GetWidth() != 320 || Shared.Renderer->GetHeight() != 180))
    {
        Shared.Renderer->SetResolution(320, 180, EWindowMode::Windowed);
    }
    OutError = Shared.Error;
    return Shared.Renderer.get();
}
} // namespace

IRenderer* Offscreen(FString& OutError) { return SharedOffscreen(EAntiAliasing::Auto, OutError); }

IRenderer* OffscreenMultisampled(FString& OutError) { return SharedOffscreen(EAntiAliasing::Multisample, OutError); }

FRenderPrimitive UnlitCubeAt(const FRenderVec3& At)
{
    FRenderPrimitive P;
    P.Mesh = MakeCube({0.8f, 0.6f, 0.4f, 1});
    P.Materials = {std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit)};
    P.LocalToWorld = FRenderMatrix::Translation(At);
    return P;
}

TSharedPtr<FRenderMesh> FirstTriangles(const FRenderMesh& Mesh, size_t Triangles)
{
    auto Part = std::make_shared<FRenderMesh>();
    FRenderMeshSection Section = Mesh.Sections[0];
    // Only the index list of the copied section is cut, three indices a triangle; the vertices all
    // stay. Triangles must not exceed what the section holds, or resize would lengthen the list
    // instead.
    Section.Triangles.resize(3 * Triangles);
    Part->SetSection(0, std::move(Section));
    return Part;
}

TSharedPtr<FRenderMesh> MakeCube(const FRenderColor& Color)
{
    FRenderMeshSection S;
    const FRenderVec3 Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const FRenderVec3& N : Normals)
    {
        // Two axes spanning the face.
        const FRenderVec3 A = std::fabs(N.Z) > 0.5f ? FRenderVec3{1, 0, 0} : FRenderVec3{0, 0, 1};
        // B follows the sign of N, so A, B and N keep the same handedness on all six faces and one
        // index order winds them all alike seen from outside.
        const FRenderVec3 B = N.Cross(A);
        // Each face has its own four vertices, 24 in all, because corners shared between faces
        // could not keep a flat normal for each.
        const uint32 Base = uint32(S.Positions.size());
        for (int32 I = 0; I < 4; ++I)
        {
            // The corners run round the face as (-,-), (+,-), (+,+), (-,+) along A and B. For the
            // +X face A is +Z and B is -Y, so the first corner is (50, 50, -50).
            const float SA = (I == 0 || I == 3) ? -1.0f : 1.0f, SB = (I < 2) ? -1.0f : 1.0f;
            S.Positions.push_back((N + A * SA + B * SB) * 50.0f);
            S.Normals.push_back(N);
            S.Colors.push_back(Color);
        }
        // Two triangles that share the diagonal from corner 0 to corner 2.
        for (uint32 I : {0u, 1u, 2u, 0u, 2u, 3u})
        {
            S.Triangles.push_back(Base + I);
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

TSharedPtr<FRenderMesh> MakeQuadFacingMinusX(float SizeCm, const FRenderColor& Color)
{
    FRenderMeshSection S;
    const float H = SizeCm * 0.5f;
    S.Positions = {{0, -H, -H}, {0, H, -H}, {0, H, H}, {0, -H, H}};
    S.Normals.assign(4, {-1, 0, 0});
    S.Colors.assign(4, Color);
    S.Triangles = {0, 1, 2, 0, 2, 3};
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

void ProjectToPixel(const FRenderCamera& Camera, const FRenderVec3& World, int32 Width, int32 Height, int32& OutX, int32& OutY)
{
    const FRenderMatrix VP = FRenderMatrix::PerspectiveHorizontal(Camera.HorizontalFovDeg, float(Width) / float(Height), Camera.NearCm,
                                                                  Camera.FarCm) *
                             FRenderMatrix::LookAlong(Camera.Location, Camera.Forward, Camera.Up);
    const FRenderVec3 Ndc = VP.TransformPoint(World);
    // Maps -1..1 to pixels, with Y turned over because row 0 is the top: at 320 x 180 the centre
    // gives (160, 90). Nothing is clamped, so a point at the right edge gives 320, one past the
    // last column.
    OutX = int32(std::floor((Ndc.X * 0.5f + 0.5f) * float(Width)));
    OutY = int32(std::floor((0.5f - Ndc.Y * 0.5f) * float(Height)));
}

FRenderScene DarkScene()
{
    FRenderScene Scene;
    // With sky, sun and ambient light off, a lit surface gets its light from what the test adds.
    Scene.bDrawSky = false;
    Scene.bSunEnabled = false;
    Scene.Sky.AmbientIntensity = 0;
    Scene.ClearColor = {0, 0, 0, 1};
    Scene.Camera = FRenderCamera::FromRotation({-500, 0, 0}, 0, 0, 90);
    return Scene;
}

FRenderLocalLight HeadLamp(const FRenderVec3& Position)
{
    FRenderLocalLight Lamp;
    Lamp.Type = ELocalLightType::Spot;
    Lamp.Units = ELightUnits::Lumens;
    Lamp.Position = Position;
    Lamp.Direction = {1, 0, 0};
    Lamp.Intensity = 800;
    Lamp.RadiusCm = 2600;
    Lamp.InnerConeDeg = 20;
    Lamp.OuterConeDeg = 55;
    Lamp.Color = {1.f, 0.54f, 0.2f, 1};
    return Lamp;
}
FRenderPostVolume ExposureRange(const char* Name, float MinEV100, float MaxEV100)
{
    FRenderPostVolume Volume;
    Volume.Name = Name;
    Volume.BlendWeight = 1;
    // Just the two exposure limits are marked as overridden; the other settings stay as
    // constructed.
    Volume.Settings.bOverride_AutoExposureMinBrightness = Volume.Settings.bOverride_AutoExposureMaxBrightness = true;
    Volume.Settings.AutoExposureMinBrightness = MinEV100;
    Volume.Settings.AutoExposureMaxBrightness = MaxEV100;
    return Volume;
}
int32 StartSpanParts(const char* Name)
{
    int32 Count = 0;
    // The returned seconds are not needed, only the count written through the pointer.
    FStartTimes::SecondsOf(Name, &Count);
    return Count;
}
} // namespace RenderTest
