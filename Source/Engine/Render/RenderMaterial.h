#pragma once
// Materials: one of a few shader programs plus named parameters. Assets ("/Game/.../M_Rock")
// and dynamic instances are both FRenderMaterial values; an instance is a copy whose parameters
// the game changes ("Color" and the like). Game thread only.

#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/RenderMath.h"

/// The shader programs the renderer knows.
enum class EMaterialShader : uint8
{
    VertexColor, ///< lit; base colour = vertex colour x "Color" (x "BaseTexture" on UV0 when set)
    Terrain,     ///< lit; vertex colour tinted by the primitive's look data (custom data 0..3)
    Unlit,       ///< emits vertex colour x "Color" x "EmissiveScale", no lighting
    Translucent, ///< lit, blended after opaque geometry with alpha "Opacity" x colour alpha
};

class FRenderMaterial
{
public:
    FRenderMaterial() = default;
    FRenderMaterial(FString InName, EMaterialShader InShader)
        : Name(std::move(InName))
        , Shader(InShader)
    {
    }

    /// Asset path or a readable name; for logs.
    FString Name;
    EMaterialShader Shader = EMaterialShader::VertexColor;
    /// Scalar parameters the shaders read: "Roughness" (0..1, default 0.7), "Metallic" (0..1,
    /// default 0), "EmissiveScale" (default 1), "Opacity" (default 1), and "PanTilingCm" with
    /// "Speed": above 0, the base texture slides along U at Speed / PanTilingCm repeats a second.
    TMap<FString, float> Scalars;
    /// Vector parameters: "Color" (multiplies the base colour, default white), "Emissive"
    /// (added, linear, default black).
    TMap<FString, FRenderColor> Vectors;
    /// Texture parameters: "BaseTexture" (sampled with UV0).
    TMap<FString, TSharedPtr<FRenderTexture>> Textures;
    bool bTwoSided = true;
    /// Scalar parameters that each instance of an instanced mesh scales by one of its own
    /// custom data floats ("Opacity" by float 0: every smoke puff fades on its own).
    struct FInstanceDataScalar
    {
        FString Parameter;
        int32 DataIndex = 0;
    };
    TArray<FInstanceDataScalar> InstanceDataScalars;

    /// Parameter names compare without regard to case.
    float GetScalar(const FString& Key, float Default) const;
    FRenderColor GetVector(const FString& Key, const FRenderColor& Default) const;
    TSharedPtr<FRenderTexture> GetTexture(const FString& Key) const;

    void SetScalarParameterValue(const FString& Key, float Value);
    void SetVectorParameterValue(const FString& Key, const FRenderColor& Value);
    void SetTextureParameterValue(const FString& Key, TSharedPtr<FRenderTexture> Value);

    /// A dynamic instance: an independent copy named "<Name>_Instance".
    TSharedPtr<FRenderMaterial> CreateInstance() const;
    /// The material used for primitives without one (vertex colour, white).
    static const TSharedPtr<FRenderMaterial>& Default();
};
