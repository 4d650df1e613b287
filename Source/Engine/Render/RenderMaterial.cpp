/*
 * Looks up and sets a material's named scalars, vectors and textures, all through the same two
 * helpers, so the rule for matching names lives in one place. Getters return the caller's default,
 * or null for a texture, when a name is absent.
 */
#include "Engine/Render/RenderMaterial.h"

#include "Engine/Core/StringUtil.h"

namespace
{
// Parameter names are names: "Color" and "color" are one parameter. The exact spelling is
// tried first, since it is nearly always the one used.
template <typename TMapType> auto FindKey(const TMapType& Map, const FString& Key)
{
    auto It = Map.find(Key);
    if (It != Map.end())
    {
        return It;
    }
    // Reached only when the exact spelling is absent; this walks the whole map, so a missing name
    // costs a full scan.
    for (It = Map.begin(); It != Map.end(); ++It)
    {
        if (Str::EqualsIgnoreCase(It->first, Key))
        {
            return It;
        }
    }
    return Map.end();
}

template <typename TMapType, typename TValue> void SetKey(TMapType& Map, const FString& Key, TValue&& Value)
{
    auto It = FindKey(Map, Key);
    if (It != Map.end())
    {
        // The old entry goes first because its spelling may differ: with "Color" stored, setting
        // "color" leaves one entry, now spelled "color".
        Map.erase(It);
    }
    Map[Key] = std::forward<TValue>(Value);
}
} // namespace

float FRenderMaterial::GetScalar(const FString& Key, float Default) const
{
    const auto It = FindKey(Scalars, Key);
    return It == Scalars.end() ? Default : It->second;
}

FRenderColor FRenderMaterial::GetVector(const FString& Key, const FRenderColor& Default) const
{
    const auto It = FindKey(Vectors, Key);
    return It == Vectors.end() ? Default : It->second;
}

TSharedPtr<FRenderTexture> FRenderMaterial::GetTexture(const FString& Key) const
{
    const auto It = FindKey(Textures, Key);
    return It == Textures.end() ? nullptr : It->second;
}

TSharedPtr<FRenderMaterial> FRenderMaterial::CreateInstance() const
{
    // The copy has its own parameter maps, but its texture pointers still share the same textures.
    auto Instance = std::make_shared<FRenderMaterial>(*this);
    Instance->Name = Name + "_Instance";
    return Instance;
}

const TSharedPtr<FRenderMaterial>& FRenderMaterial::Default()
{
    // Built on the first call and shared by every caller, so a parameter set on it shows wherever
    // it is used.
    static const TSharedPtr<FRenderMaterial> Material =
        std::make_shared<FRenderMaterial>("DefaultMaterial", EMaterialShader::VertexColor);
    return Material;
}

void FRenderMaterial::SetScalarParameterValue(const FString& Key, float Value)
{
    SetKey(Scalars, Key, Value);
}

void FRenderMaterial::SetVectorParameterValue(const FString& Key, const FRenderColor& Value)
{
    SetKey(Vectors, Key, Value);
}

void FRenderMaterial::SetTextureParameterValue(const FString& Key, TSharedPtr<FRenderTexture> Value)
{
    SetKey(Textures, Key, std::move(Value));
}
