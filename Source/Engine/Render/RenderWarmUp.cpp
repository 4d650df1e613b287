#include "Engine/Render/RenderWarmUp.h"

#include "Engine/Render/RenderQuality.h"

namespace
{
// A box of Size cm centred on the origin, its faces wound and lit as the game's meshes are,
// with a colour, and texture coordinates on every channel a piece may read.
TSharedPtr<FRenderMesh> MakeBox(float Size, const FRenderColor& Color)
{
    FRenderMeshSection Section;
    const float H = Size * 0.5f;
    const FRenderVec3 Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const FRenderVec3& N : Normals)
    {
        // Two axes across the face, ordered so each face is counter-clockwise seen from outside.
        const FRenderVec3 A = std::fabs(N.Z) > 0.5f ? FRenderVec3{1, 0, 0} : FRenderVec3{0, 0, 1};
        const FRenderVec3 B = N.Cross(A);
        const uint32 First = uint32(Section.Positions.size());
        const float Corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& C : Corners)
        {
            Section.Positions.push_back((N + A * C[0] + B * C[1]) * H);
            Section.Normals.push_back(N);
            Section.Colors.push_back(Color);
            for (TArray<FRenderVec2>& UV : Section.UV)
            {
                UV.push_back({(C[0] + 1) * 0.5f, (C[1] + 1) * 0.5f});
            }
        }
        for (const uint32 I : {0u, 1u, 2u, 0u, 2u, 3u})
        {
            Section.Triangles.push_back(First + I);
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(Section));
    return Mesh;
}

// A small checker, so a sampled texture has something to filter.
TSharedPtr<FRenderTexture> MakeChecker(bool bLinear)
{
    FImage Image(16, 16);
    for (int32 Y = 0; Y < Image.Height; ++Y)
    {
        for (int32 X = 0; X < Image.Width; ++X)
        {
            const uint8 V = ((X / 4 + Y / 4) % 2) ? 200 : 60;
            uint8* P = &Image.Pixels[size_t(Y * Image.Width + X) * 4];
            P[0] = V;
            P[1] = V;
            P[2] = V;
            P[3] = 255;
        }
    }
    return std::make_shared<FRenderTexture>(std::move(Image), bLinear);
}

TSharedPtr<FRenderMaterial> MakeMaterial(EMaterialShader Shader, const TSharedPtr<FRenderTexture>& Texture, bool bTwoSided)
{
    auto Material = std::make_shared<FRenderMaterial>("M_WarmUp", Shader);
    Material->bTwoSided = bTwoSided;
    if (Texture)
    {
        Material->SetTextureParameterValue("BaseTexture", Texture);
    }
    if (Shader == EMaterialShader::Translucent)
    {
        Material->SetScalarParameterValue("Opacity", 0.5f);
    }
    return Material;
}
} // namespace

int32 FRenderWarmUp::StartLevel(bool bWindow, const FString& RendererName)
{
    return bWindow && FRenderQuality::IsSoftwareRasteriser(RendererName) ? FRenderQuality::SoftwareStartLevel : FRenderScene{}.Quality;
}

FRenderWarmUp FRenderWarmUp::Make(int32 Quality)
{
    FRenderWarmUp Out;
    const TSharedPtr<FRenderTexture> Nearest = MakeChecker(false), Linear = MakeChecker(true);

    FRenderScene Scene;
    Scene.Quality = Quality;
    Scene.Camera = FRenderCamera::FromRotation({0, 0, 150}, -10.0f, 0.0f);
    Scene.Fog.bEnabled = true;
    Scene.Fog.bMatchSky = true;
    Scene.Fog.EndDistanceCm = 50000.0f;
    FRenderLocalLight Lamp;
    Lamp.Position = {300, -100, 200};
    Scene.LocalLights.push_back(Lamp);
    FRenderLocalLight Spot = Lamp;
    Spot.Type = ELocalLightType::Spot;
    Spot.Position = {300, 100, 200};
    Spot.Direction = {0, 0, -1};
    Scene.LocalLights.push_back(Spot);
    // The eye adapts, so the frame is metered, and the tone pass grades the picture and adds
    // film touches (vignette, grain), as a site's volumes have it.
    FRenderPostVolume Volume;
    FPostProcessSettings& Post = Volume.Settings;
    Post.bOverride_AutoExposureMinBrightness = true;
    Post.AutoExposureMinBrightness = -2.0f;
    Post.bOverride_AutoExposureMaxBrightness = true;
    Post.AutoExposureMaxBrightness = 14.0f;
    Post.bOverride_WhiteTemp = true;
    Post.WhiteTemp = 5500.0f;
    // The site's grades bend the shadows' gamma alone of the ranges' powers, which picks the
    // tone program their frames use.
    Post.bOverride_ColorGammaShadows = true;
    Post.ColorGammaShadows = FLinearColor(0.94f, 0.98f, 1.06f, 1.0f);
    Post.bOverride_VignetteIntensity = true;
    Post.VignetteIntensity = 0.4f;
    Post.bOverride_FilmGrainIntensity = true;
    Post.FilmGrainIntensity = 0.1f;
    Scene.PostVolumes.push_back(Volume);

    // The floor every picture stands its piece on, casting its shadow onto it; it draws the
    // plain ground, the shadow maps and the visibility query of a merged batch.
    FRenderPrimitive Floor;
    Floor.Mesh = MakeBox(1000.0f, {0.4f, 0.4f, 0.35f, 1.0f});
    Floor.Materials = {MakeMaterial(EMaterialShader::Terrain, nullptr, false)};
    Floor.LocalToWorld = FRenderMatrix::Translation({500, 0, -480});
    Scene.Primitives.push_back(Floor);

    // One picture a piece, the commonest first, so that a start with little time to spare
    // warms what matters most: each way a piece is drawn differently (which program, with or
    // without the distance fade, instanced or not, whether it samples a texture) that a site's
    // first frames show. Each costs the start a few milliseconds (far more the first time a
    // machine compiles it); a textured prop compiles when one first shows.
    const TSharedPtr<FRenderMesh> Box = MakeBox(30.0f, {0.6f, 0.5f, 0.4f, 1.0f});
    FRenderDistanceFade Fade;
    // The camera stands inside the fade's band.
    Fade.StartCm = 100.0f;
    Fade.EndCm = 5000.0f;
    struct FKind
    {
        EMaterialShader Shader;
        TSharedPtr<FRenderTexture> Texture;
        bool bFade;
        bool bInstanced;
        // Copies bent along a span (rails, belts) draw with programs of their own.
        bool bBent = false;
    };
    const FKind Kinds[] = {
        {EMaterialShader::Terrain, Nearest, false, false},
        {EMaterialShader::VertexColor, nullptr, false, false},
        {EMaterialShader::VertexColor, nullptr, true, true},
        {EMaterialShader::VertexColor, nullptr, false, true},
        {EMaterialShader::Unlit, nullptr, false, false},
        {EMaterialShader::Translucent, nullptr, false, false},
        {EMaterialShader::Unlit, nullptr, false, true},
        {EMaterialShader::Unlit, nullptr, true, true},
        {EMaterialShader::VertexColor, nullptr, true, false},
        {EMaterialShader::VertexColor, nullptr, false, true, true},
    };
    for (const FKind& Kind : Kinds)
    {
        FRenderPrimitive Piece;
        // Ground is closed and one-sided, and merged by place.
        const bool bGround = Kind.Shader == EMaterialShader::Terrain;
        Piece.Mesh = bGround ? MakeBox(30.0f, {0.5f, 0.4f, 0.3f, 1.0f}) : Box;
        Piece.Materials = {MakeMaterial(Kind.Shader, Kind.Texture, !bGround)};
        Piece.LocalToWorld = FRenderMatrix::Translation({500, 0, 60});
        // Only copies cast a shadow of their own kind; the others leave the maps as they were.
        Piece.bCastShadow = Kind.bInstanced;
        if (Kind.bFade)
        {
            Piece.Fade = Fade;
        }
        if (Kind.bInstanced)
        {
            // Copies drawn by one instanced call.
            auto Copies = std::make_shared<TArray<FRenderInstance>>();
            FRenderVec3 Min, Max;
            Box->GetLocalBounds(Min, Max);
            for (int32 I = 0; I < 3; ++I)
            {
                FRenderInstance Copy;
                Copy.LocalToWorld = FRenderMatrix::Translation({500, -40.0f + 40.0f * float(I), 60});
                if (Kind.bBent)
                {
                    // The span is given in the copy's frame.
                    Copy.SetBend({0, 0, 0}, {0, 30, 0}, {0, 30, 0}, {0, 30, 0}, {0, 0, 1}, 1.0f, 1.0f, Min, Max);
                }
                else
                {
                    Copy.SetBoundsFromMesh(Min, Max);
                }
                Copies->push_back(Copy);
            }
            Piece.Instances = Copies;
        }
        FRenderScene Picture = Scene;
        Picture.Primitives.push_back(std::move(Piece));
        Out.Pictures.push_back(std::move(Picture));
    }

    // A site's daylight is not metered: its first frames draw at a fixed exposure, so the first
    // picture, the one a start short of time still draws, does too, and the meter is warmed by
    // the next.
    FPostProcessSettings& First = Out.Pictures.front().PostVolumes[0].Settings;
    First.AutoExposureMaxBrightness = First.AutoExposureMinBrightness;

    // And the plain tone pass, without grade or film touches.
    Scene.PostVolumes[0].Settings = FPostProcessSettings{};
    Out.Pictures.push_back(std::move(Scene));

    Out.Canvas.Reset(Width, Height);
    for (const ECanvasBlendMode Mode : {ECanvasBlendMode::Opaque, ECanvasBlendMode::Translucent, ECanvasBlendMode::AlphaOnly,
                                        ECanvasBlendMode::Additive})
    {
        for (const TSharedPtr<FRenderTexture>& Texture : {Nearest, Linear, TSharedPtr<FRenderTexture>()})
        {
            // An untextured tile large enough to be drawn without reading a texture, as a
            // panel or a dimmed screen is.
            const float Size = Texture ? 16.0f : 64.0f;
            FCanvasTileItem Tile;
            Tile.X = 4;
            Tile.Y = 4;
            Tile.W = Size;
            Tile.H = Size;
            Tile.Texture = Texture;
            Tile.BlendMode = Mode;
            Out.Canvas.DrawTile(Tile);
        }
    }
    return Out;
}
