#include "Engine/Render/RenderMaterial.h"

float FRenderMaterial::GetScalar(const FString& Key, float Default) const
{
    const auto It = Scalars.find(Key);
    return It == Scalars.end() ? Default : It->second;
}

FRenderColor FRenderMaterial::GetVector(const FString& Key, const FRenderColor& Default) const
{
    const auto It = Vectors.find(Key);
    return It == Vectors.end() ? Default : It->second;
}

TSharedPtr<FRenderTexture> FRenderMaterial::GetTexture(const FString& Key) const
{
    const auto It = Textures.find(Key);
    return It == Textures.end() ? nullptr : It->second;
}

TSharedPtr<FRenderMaterial> FRenderMaterial::CreateInstance() const
{
    auto Instance = std::make_shared<FRenderMaterial>(*this);
    Instance->Name = Name + "_Instance";
    return Instance;
}

const TSharedPtr<FRenderMaterial>& FRenderMaterial::Default()
{
    static const TSharedPtr<FRenderMaterial> Material =
        std::make_shared<FRenderMaterial>("DefaultMaterial", EMaterialShader::VertexColor);
    return Material;
}
